// The input-data chapters through the document builder: columns by system type, spring values,
// segment rows, couplings whose eccentricity is neglected, the group filter and the node masses.
#include "output/input_chapters.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "tests/output/document_items.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

// Each test fills the store's chapters with dbm_put, calls document() with the output codes it
// wants, and compares the text lines read back from the written RTF file. Chapters and registered
// writers live outside the fixture object, so SetUp registers the writers anew and TearDown
// empties both; otherwise one test's nodes or sections would show up in the next test's tables.
class InputChapters : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        rtf_register_input_chapters();
    }
    // Discarding comes first and covers a document that is still open because closing it failed.
    // Assigning an empty RtfWriters drops what SetUp registered, so other suites in the same
    // program start without these chapters.
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        dbm_free_chapters();
    }

    // Writes the chapters named by the codes to a file and reads that file back, so the comparison
    // covers the whole way through the RTF and not just the writers' calls. The model must be
    // stored before the call. The checks are EXPECT because gtest's ASSERT needs a function
    // returning void; after a failure the remaining steps still run.
    DocumentItems document(const std::vector<int32_t>& codes) {
        dbm_clear(CHAP_DOKU);
        int r = 0;
        // The output list is cleared first and numbered from 1, so a second call in one test would
        // not inherit entries of a longer earlier list.
        for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
        const auto path = dir.path() / "doc.rtf";
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        EXPECT_EQ(rtf_write_document(), 1);
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path);
    }
    // The node refers to coordinate system 2 and support type 1 whether or not the test stores
    // them; only the test by system type does, and its node row shows both numbers. Nodes with the
    // same number share one key.
    static void knot(int nr, double x, double y, double z, double mass = 0) {
        KnotRecord k;
        k.nr = nr;
        k.kosy = 2;
        k.support = 1;
        k.x = x;
        k.y = y;
        k.z = z;
        k.mass = mass;
        dbm_put(CHAP_KNOT, nr, &k);
    }

    // gtest builds a new fixture object for each test, so no two tests share doc.rtf or the config
    // folder. The member outlives TearDown, which still has the directory at hand.
    TempDir dir;
};

// One case per system type: the type goes to model_init, and lines is the complete expected text
// of the three chapters, apart from the notes the test filters out. An additional row in the
// output therefore fails the case.
struct SystemRow {
    const char* name;
    int type;
    std::vector<std::string> lines;
};

// gtest finds this overload by argument-dependent lookup and prints the name in failure messages
// in place of the object's raw bytes.
void PrintTo(const SystemRow& row, std::ostream* os) {
    *os << row.name;
}

class InputChaptersBySystem : public InputChapters,
                              public ::testing::WithParamInterface<SystemRow> {};

// One coordinate system rotated 10°, 20°, 30° about x'', y', z; one support type with
// springs -1, 0, 1250.4, 0, 0, 5 and one-sided marks; one node at (1, 2, 3).
TEST_P(InputChaptersBySystem, ShowTheSystemTypesComponents) {
    model_init(GetParam().type);
    KosyRecord c;
    c.nr = 2;
    // Three different angles show which axis a column takes: the plane frame prints only 20 (Y),
    // the grillage only 30 (Z), and the space frame all three in the order Z, Y', X'', hence 30,
    // 20, 10.
    c.phi_x = 10;
    c.phi_y = 20;
    c.phi_z = 30;
    dbm_put(CHAP_KOSY, 2, &c);
    GeleRecord g;
    g.nr = 1;
    // Indices 0 to 2 are the displacements X, Y, Z and 3 to 5 the rotations. -1 prints as "starr",
    // 0 as "frei", and 1250.4 is rounded to 1250. The plane frame picks 0, 2 and 4, the grillage
    // 2, 3 and 4. In sides, -1 becomes the mark n, 1 the mark p, and 0 leaves the cell blank.
    const double springs[6] = {-1, 0, 1250.4, 0, 0, 5};
    const int16_t sides[6] = {-1, 0, 1, 0, 0, 0};
    for (int d = 0; d < 6; ++d) {
        g.spring[d] = springs[d];
        g.one_sided[d] = sides[d];
    }
    dbm_put(CHAP_GELE, 1, &g);
    knot(1, 1, 2, 3);
    std::vector<std::string> lines = document({OUT_KOSY, OUT_GELE, OUT_KNOT}).lines;
    // Notes beginning with "Bei" are dropped before the comparison, so the expected lists do not
    // hold them and this test does not notice a change in their wording.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.starts_with("#0 Bei"); }),
                lines.end());
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Types, InputChaptersBySystem,
    ::testing::Values(
        SystemRow{"PlaneFrameInXZ",
                  SYS_PLANE_FRAME,
                  {"#3 Koordinatensysteme", "| KOSY | Drehung", "|   | {\\f2 a}{\\sub Y}[°]",
                   "| 2 | 20.000", "#3 Lager- und Gelenktypen",
                   "| GELE | C\\sub X | C\\sub Z | C\\sub mY", "|   | [kN/m] | [kN/m] | [kNm/rad]",
                   "| 1 | starr | \\b n | 1250 | \\b p | frei |  ", "#3 Knoten",
                   "| KNOT | KOSY | GELE | {x\\sub G} [m] | {z\\sub G} [m]",
                   "| 1 | 2 | 1 | 1.000 | 3.000"}},
        SystemRow{
            "GrillageInXY",
            SYS_GRILLAGE,
            {"#3 Koordinatensysteme", "| KOSY | Drehung", "|   | {\\f2 a}{\\sub Z}[°]",
             "| 2 | 30.000", "#3 Lager- und Gelenktypen",
             "| GELE | C\\sub Z | C\\sub mX | C\\sub mY", "|   | [kN/m] | [kNm/rad] | [kNm/rad]",
             "| 1 | 1250 | \\b p | frei |   | frei |  ", "#3 Knoten",
             "| KNOT | KOSY | GELE | {x\\sub G} [m] | {y\\sub G} [m]",
             "| 1 | 2 | 1 | 1.000 | 2.000"}},
        SystemRow{
            "SpaceFrame",
            SYS_SPACE_FRAME,
            {"#3 Koordinatensysteme", "| KOSY | 1.Drehung | 2.Drehung | 3.Drehung",
             "|   | {\\f2 j}{\\sub Z} [°] | {\\f2 j}{\\sub Y'} [°] | {\\f2 j}{\\sub X''} [°]",
             "| 2 | 30.000 | 20.000 | 10.000", "#3 Lager- und Gelenktypen",
             "| GELE | C\\sub X | C\\sub Y | C\\sub Z | C\\sub mX | C\\sub mY | C\\sub mZ",
             "|   | [kN/m] | [kN/m] | [kN/m] | [kNm/rad] | [kNm/rad] | [kNm/rad]",
             "| 1 | starr | \\b n | frei |   | 1250 | \\b p | frei |   | frei |   | 5 |  ",
             "#3 Knoten", "| KNOT | KOSY | GELE | {x\\sub G} [m] | {y\\sub G} [m] | {z\\sub G} [m]",
             "| 1 | 2 | 1 | 1.000 | 2.000 | 3.000"}}),
    [](const ::testing::TestParamInfo<SystemRow>& p) { return std::string(p.param.name); });

// Member 4 of three segments (2, 1.5, 0.5 m of sections 1, 2, 1) and member 5 outside the
// current group 0.
TEST_F(InputChapters, MemberWithSegmentsHasGreyRowsAndOthersGroupsAreLeftOut) {
    model_init(SYS_SPACE_FRAME);
    SystemRecord s;
    // The record is read, changed and put back so that the other values set by model_init survive.
    // The group number counts from 0, whereas the document's note counts from 1 and names group
    // 001.
    dbm_get(CHAP_RUMO, 1, &s);
    s.current_group = 0;
    dbm_put(CHAP_RUMO, 1, &s);
    StabRecord m;
    m.nr = 4;
    m.node_a = 1;
    m.node_b = 2;
    m.hinge_b = 3;
    m.nseg = 3;
    // The lengths add up to the member's 4.0 m. The first segment shares the row with nodes,
    // hinges and rotations; the second and third get rows of their own that repeat only the member
    // number and leave the cells up to the total length blank.
    const float lengths[3] = {2.0f, 1.5f, 0.5f};
    const int sections[3] = {1, 2, 1};
    for (int k = 0; k < 3; ++k) {
        m.seg_len[k] = lengths[k];
        m.seg_quer[k] = sections[k];
    }
    m.length = 4.0;
    // The record holds the rotation in radians and the table prints degrees, so this has to come
    // out as 90.000 in the third rotation column.
    m.phi_x = 90 * DEG_TO_RAD_MEMBER;
    // Copies the 13 characters without the terminating zero. The braces are there on purpose: they
    // delimit groups in RTF and must come back escaped, as \{ and \}.
    std::memcpy(m.name, "Stiel {links}", 13);
    dbm_put(CHAP_STAB, 4, &m);
    // Member 5 reuses the whole record and differs only in number and group, so nothing but the
    // group filter can explain its absence from the table.
    m.nr = 5;
    m.grp.set_member(0, false);
    dbm_put(CHAP_STAB, 5, &m);
    const std::vector<std::string> lines = document({OUT_STAB}).lines;
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "#3 Stäbe",
                  "#0 \\b\\cf6 Die Ausgabe erfolgt nur für Gruppe 001 !\\keepn",
                  "| STAB | Knoten | Gelenktyp | Drehung (global=>lokal) |   | Querschnitt",
                  "|   | A | E | A | E | 1.{\\f2 a}{\\sub Z} [°] | 2.{\\f2 a}{\\sub Y'} [°] | "
                  "3.{\\f2 a}{\\sub X''} [°] | {\\f2 S} L [m] | L{\\sub i} [m] | QUER",
                  "| \\b 4 | \\b\\ql  Stiel \\{links\\}",
                  "| \\cf16 4 | 1 | 2 | 0 | 3 | 0.000 | 0.000 | 90.000 | 4.000 | 2.000 | 1",
                  "| \\cf16 4 |   |   |   |   |   |   |   |   | 1.500 | 2",
                  "| \\cf16 4 |   |   |   |   |   |   |   |   | 0.500 | 1",
              }));
}

// Coupling 1 of nodes 1 and 2, 5 m apart, hinge at 0.4 D; coupling 2 with its eccentricity
// neglected (-1).
TEST_F(InputChapters, CouplingLengthsHingesAndTheNoteOnNeglectedLengths) {
    model_init(SYS_SPACE_FRAME);
    // The nodes are 3 m apart in x and 4 m in z, which gives the length 5.000. The hinge position
    // 0.4 is a fraction of it: 0.4 x 5 = 2.000 m. The value -1 is not multiplied but printed as
    // -1.000, and it brings up the note below the table.
    knot(1, 0, 0, 0);
    knot(2, 3, 0, 4);
    const double positions[2] = {0.4, -1.0};
    for (int nr : {1, 2}) {
        KoppRecord k;
        k.nr = nr;
        k.node_a = 1;
        k.node_b = 2;
        k.hinge = 1;
        k.hinge_pos = positions[nr - 1];
        dbm_put(CHAP_KOPP, nr, &k);
    }
    const std::vector<std::string> lines = document({OUT_KOPP}).lines;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{
                  "| 1 | \\b\\ql   | 1 | 2 | 5.000 | 2.000 | 1 | 0",
                  "| 2 | \\b\\ql   | 1 | 2 | 5.000 | -1.000 | 1 | 0",
                  "#0 \\b => für a<0 wird die Länge der Kopplung vernachlässigt!",
              }));
}

// Steel S235 of the Eurocode and a concrete whose name fills its part of the field: the concrete's
// and the reinforcing steel's names stay apart.
TEST_F(InputChapters, MaterialBlocksByKind) {
    model_init(SYS_SPACE_FRAME);
    MateRecord steel;
    steel.nr = 1;
    steel.kind = 101;
    std::memcpy(steel.name, "S235", 4);
    steel.E = 210000;
    steel.G = 81000;
    steel.alpha_t = 0.000012;
    steel.gamma = 78.5;
    steel.gamma_m = 1.1;
    steel.strength[0] = 235;
    dbm_put(CHAP_MATE, 1, &steel);
    MateRecord concrete;
    concrete.nr = 2;
    concrete.kind = 203;
    // The literal without its terminator must be exactly as long as the concrete's part of the
    // name field. Then no blank or zero byte separates the two names, and only the fixed offset
    // tells where the steel's name starts. If the constant changes, this stops the build instead
    // of letting the case lose its point.
    static_assert(sizeof "C30/37-XC4-WU{1}" - 1 == MATE_CONCRETE_NAME);
    std::memcpy(concrete.name, "C30/37-XC4-WU{1}", MATE_CONCRETE_NAME);
    // Written directly behind the concrete's name. The document has to join the two with " + " and
    // must not run them together as one name.
    std::memcpy(concrete.name + MATE_CONCRETE_NAME, "B500", 4);
    dbm_put(CHAP_MATE, 2, &concrete);
    const std::vector<std::string> lines = document({OUT_MATE}).lines;
    const std::string nmm2 = "\\ql N/mm\\super 2";
    // Both materials take eight lines each. The ASSERT guards the accesses below, which reach up
    // to index 8 and would run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 16u) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
              (std::vector<std::string>{
                  "#3 Materialkonstanten",
                  "| \\ql Material | 1 | Stahl | EN 1993 | S235",
                  "| \\ql Elastizitätsmodul | \\ql E | = | 210000 | " + nmm2 +
                      " | \\ql Streckgrenze | \\ql f\\sub  Y, k | = | 235.00 | " + nmm2,
                  "| \\ql Schubmodul | \\ql G | = | 81000 | " + nmm2 + " |  |  |  |  | ",
                  "| \\ql Temp.-koeffizient | \\ql {\\f2 a}\\sub  T | = | 0.000012 | \\ql 1/°C "
                  "|  |  |  |  | ",
                  "| \\ql spezif. Gewicht | \\ql \\f2 g | = | 78.50 | \\ql kN/m\\super 3 |  |  |  "
                  "|  | ",
                  "| \\ql Sicherheitsbeiwert | \\ql {\\f2 g}\\sub  M | = | 1.10 |   |  |  |  |  | ",
                  "#0  ",
              }));
    EXPECT_EQ(lines[8], "| \\ql Material | 2 | Beton | DIN 1045-1 | C30/37-XC4-WU\\{1\\} + B500");
}

// Section 1 (100 cm², steel of 78.5 kN/m³) in two segments of 6 and 4 m: w = 0.785 kN/m and
// 785 kg. Section 2 serves only a member outside the group, section 3 of another material none.
TEST_F(InputChapters, MassDeterminationWeighsTheMembersOfTheGroup) {
    model_init(SYS_SPACE_FRAME);
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.current_group = 0;
    dbm_put(CHAP_RUMO, 1, &s);
    for (int nr : {1, 2}) {
        MateRecord m;
        m.nr = nr;
        // Material 1 is the steel that counts; material 2 belongs only to section 3, which no
        // member uses, so neither of them may appear in the table.
        m.kind = nr == 1 ? 101 : 102;
        m.gamma = nr == 1 ? 78.5 : 5.0;
        std::memcpy(m.name, nr == 1 ? "S235" : "C24", nr == 1 ? 4 : 3);
        dbm_put(CHAP_MATE, nr, &m);
    }
    for (int nr : {1, 2, 3}) {
        QuerRecord q;
        q.nr = nr;
        q.IQT = IQT_STATIC;
        q.material = nr == 3 ? 2 : 1;
        // 100 cm² are 0.01 m²; times 78.5 kN/m³ that is 0.785 kN/m, and over 10 m 7.85 kN, which
        // the table writes times 100 as 785.0 kg.
        q.Ax = 100;
        std::memcpy(q.name, "Q100", 4);
        dbm_put(CHAP_QUER, nr, &q);
    }
    StabRecord m;
    m.nr = 1;
    m.nseg = 2;
    m.seg_len[0] = 6.0f;
    m.seg_len[1] = 4.0f;
    // Both segments use section 1, so the table must merge them into a single row with the length
    // 10.000 and not list 6 and 4 m separately.
    m.seg_quer[0] = m.seg_quer[1] = 1;
    dbm_put(CHAP_STAB, 1, &m);
    // The record is reused, so member 2 keeps the first segment's 6 m. Section 2 has the same
    // material and area as section 1; without the group filter it would add 6 x 0.785 = 4.71 kN,
    // or 471 kg, to the total.
    m.nr = 2;
    m.nseg = 1;
    m.seg_quer[0] = 2;
    m.grp.set_member(0, false);
    dbm_put(CHAP_STAB, 2, &m);

    const std::vector<std::string> lines = document({OUT_MASS_DETERMINATION}).lines;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{
                  "| QUER | \\qc Typ | \\ql Querschnitt | Verlauf | Länge | Gewicht",
                  "| MATE |   | \\ql Material |   | [m] | [kg]",
                  "| 1 | \\qc Statische Werte | \\ql Q100 | konstant | 10.000 | 785.0",
                  "| 1 | \\qc EN 1993 | \\ql S235 |   | \\f2 S | 785.0",
                  "|   |  |  |  |  | ",
                  "|   |   | \\ql\\b Gesamtgewicht der Konstruktion |   | \\b\\f2 S S | \\b 785.0",
              }));
    // Writing the document also leaves the total in the output header, in kN and not in the
    // table's kg, so this has to be read after document().
    EXPECT_DOUBLE_EQ(g_output_header.self_weight, 7.85);
}

// A haunch from a 10 x 20 cm to a 10 x 40 cm rectangle weighs by the mean of its end areas,
// 300 cm²: 2 m of 25 kN/m³ give 0.75 kN/m and 150 kg.
TEST_F(InputChapters, HaunchWeighsByTheMeanOfItsEndAreas) {
    model_init(SYS_SPACE_FRAME);
    MateRecord m;
    m.nr = 1;
    m.kind = 203;
    m.gamma = 25.0;
    dbm_put(CHAP_MATE, 1, &m);
    QuerRecord q;
    q.nr = 1;
    q.IQT = IQT_RECTANGLE;
    q.material = 1;
    // By this area the member would weigh 0.0001 m² x 25 x 2 m = 0.005 kN, or 0.5 kg, so a result
    // taken from the stored value cannot be mistaken for the expected 150.
    q.Ax = 1.0;  // not what weighs
    q.npro = SECTION_POSITIONS;
    // Handles start at -1, meaning no profile. Only the first and the last position get a shape;
    // those between stay empty.
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    q.pro[0] = section_object_add(make_solid_rectangle(10, 20));
    q.pro[SECTION_POSITIONS - 1] = section_object_add(make_solid_rectangle(10, 40));
    dbm_put(CHAP_QUER, 1, &q);
    StabRecord b;
    b.nr = 1;
    b.nseg = 1;
    b.seg_len[0] = 2.0f;
    b.seg_quer[0] = 1;
    dbm_put(CHAP_STAB, 1, &b);
    const std::vector<std::string> lines = document({OUT_MASS_DETERMINATION}).lines;
    // The profiles have to exist while the document is written, and they are deleted before the
    // ASSERT because that would leave the function early and skip the deletion.
    TEQ_PRO_Delete(q.pro[0]);
    TEQ_PRO_Delete(q.pro[SECTION_POSITIONS - 1]);
    ASSERT_GE(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[3], "| 1 | \\qc Rechteck | \\ql  | gevoutet | 2.000 | 150.0");
}

// Cross-sections: a section given by its values, the library's block of a profile or of both
// ends of a haunch, the reinforcement data of a designed concrete section, and records whose
// profiles cannot be reached, which fall back on their stored values with a note.
struct QuerRow {
    const char* name;
    // A function and not a finished record, because the parameters are created when the suite is
    // registered, before a model exists. The test calls it once the model and materials are
    // stored. Profiles it creates are reported in handles, and the test deletes them.
    std::function<QuerRecord(std::vector<int>& handles)> section;
    std::vector<std::string> present;  // lines that must appear, in this order
    std::vector<std::string> absent;   // beginnings of lines that must not appear
};

void PrintTo(const QuerRow& row, std::ostream* os) {
    *os << row.name;
}

class InputChaptersQuer : public InputChapters, public ::testing::WithParamInterface<QuerRow> {};

// The number is 1, the key under which the test stores the record. All profile handles start at
// -1, so a case has to set those it wants to be found.
QuerRecord quer(int material, int iqt, int npro) {
    QuerRecord q;
    q.nr = 1;
    q.material = material;
    q.IQT = iqt;
    q.npro = npro;
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    return q;
}

// IPE 200 from its table dimensions, with the table's values (A 28.48 cm², Iy 1943 cm⁴,
// Iz 142.4 cm⁴, It 6.98 cm⁴, Iw 12990 cm⁶).
int ipe200() {
    SectionObject o = make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2);
    // The table's values take precedence over those computed from the plates; the expected rows
    // show exactly these numbers.
    o.published = PublishedValues{28.48, 1943.0, 142.4, 0.0, 6.98, 12990.0};
    return section_object_add(o);
}

const std::string kNote =
    "#0 Die Profildaten sind nicht verfügbar; ausgegeben werden die "
    "gespeicherten Querschnittswerte.";
// Stored values: 40 cm², 25 kN/m³ give g = 0.10 kN/m.
const std::vector<std::string> kStaticRows = {
    "| g  | = | 0.10 | \\ql kN/m | A\\sub X  | = | 40.0 | \\ql cm\\super 2 | I\\sub X  | = | 3.0 "
    "| \\ql cm\\super 4",
    "| h\\sub Y  | = | 5.00 | \\ql cm | A\\sub Y  | = | 0.0 | \\ql cm\\super 2 | I\\sub Y  | = | "
    "333.3 | \\ql cm\\super 4",
    "| h\\sub Z  | = | 8.00 | \\ql cm | A\\sub Z  | = | 0.0 | \\ql cm\\super 2 | I\\sub Z  | = | "
    "83.3 | \\ql cm\\super 4"};

// Takes and returns a copy, so it can wrap quer() in one expression. The values match kStaticRows:
// hy and hz in cm, I1 in the row of I Y and I2 in that of I Z. The shear areas are not set and
// print as 0.0.
QuerRecord stored_values(QuerRecord q) {
    std::memcpy(q.name, "Q40", 3);
    q.Ax = 40;
    q.Ix = 3;
    q.hy = 5;
    q.hz = 8;
    q.I1 = 333.3;
    q.I2 = 83.3;
    return q;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_P(InputChaptersQuer, WriteTheSectionsHeadAndItsValues) {
    model_init(SYS_SPACE_FRAME);
    // Material 1 is steel with 78.5 kN/m³ and material 2 concrete with 25; the cases choose
    // between them by number, and the expected weights g follow from that.
    for (int nr : {1, 2}) {
        MateRecord m;
        m.nr = nr;
        m.kind = nr == 1 ? 101 : 203;
        m.gamma = nr == 1 ? 78.5 : 25.0;
        std::memcpy(m.name, nr == 1 ? "S235" : "C30/37", nr == 1 ? 4 : 6);
        dbm_put(CHAP_MATE, nr, &m);
    }
    std::vector<int> handles;
    const QuerRecord q = GetParam().section(handles);
    dbm_put(CHAP_QUER, 1, &q);
    const std::vector<std::string> lines = document({OUT_QUER}).lines;
    // Deleted as soon as the lines are read, ahead of the first ASSERT, so a failing case leaves
    // no profiles behind.
    for (int h : handles) TEQ_PRO_Delete(h);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "#3 Querschnittswerte");
    auto at = lines.begin();
    for (const std::string& want : GetParam().present) {
        // The search goes on from the last match, so the lines must appear in the given order
        // while others may stand between them. For the haunch this ties each weight to its own
        // end: 1.570 has to follow the heading x/l = 0.0 and 3.140 the heading x/l = 1.0.
        at = std::find(at, lines.end(), want);
        ASSERT_NE(at, lines.end()) << want << "\n" << ::testing::PrintToString(lines);
    }
    for (const std::string& not_wanted : GetParam().absent)
        for (const std::string& l : lines) EXPECT_FALSE(l.starts_with(not_wanted)) << l;
}

INSTANTIATE_TEST_SUITE_P(
    Sections, InputChaptersQuer,
    ::testing::Values(
        QuerRow{"GivenByItsValues",
                [](std::vector<int>&) {
                    QuerRecord q = stored_values(quer(2, IQT_STATIC, 0));
                    q.material = 2;
                    // The document shows -1 as "nur Druck"; the IPE case's 501 comes out as "Zug +
                    // Druck<0.50Nki".
                    q.DBZ = -1;
                    return q;
                },
                with({"| \\ql Querschnitt | 1 | Statische Werte | nur Druck | Q40",
                      "| \\ql Material | 2 | Beton | DIN 1045-1 | C30/37 + "},
                     kStaticRows),
                {kNote, "| \\ql Längsbewehrung:"}},
        QuerRow{"Ipe200ShowsTheLibrarysValues",
                [](std::vector<int>& handles) {
                    QuerRecord q = quer(1, IQT_THIN_WALLED, 1);
                    std::memcpy(q.name, "IPE 200", 7);
                    q.DBZ = 501;
                    // The stored value equals the profile's published one, so the row for I X
                    // reads 6.98 whichever of the two it is taken from.
                    q.Ix = 6.98;
                    q.pro[0] = ipe200();
                    handles.push_back(q.pro[0]);
                    return q;
                },
                // g = 78.5 kN/m³ x 28.48 cm² = 0.224 kN/m.
                {"| \\ql Querschnitt | 1 | Dünnwandig | Zug + Druck<0.50Nki | IPE 200",
                 "| \\ql g  | \\qc = | 0.224 | \\ql kN/m | \\ql A\\sub X  | \\qc = | 28.48 | \\ql "
                 "cm\\super 2",
                 "| \\ql I\\sub 1  | \\qc = | 1943.0 | \\ql cm\\super 4 | \\ql {I\\sub X}* | \\qc "
                 "= | 6.98 | \\ql cm\\super 4",
                 "| \\ql I\\sub 2  | \\qc = | 142.4 | \\ql cm\\super 4 | \\ql I\\sub w  | \\qc = | "
                 "12990 | \\ql cm\\super 6"},
                {kNote, "| g  | =", "| \\ql Längsbewehrung:", "#0 \\ql\\b Voute"}},
        QuerRow{"DesignedConcreteAddsItsReinforcement",
                [](std::vector<int>& handles) {
                    QuerRecord q = quer(2, IQT_RECTANGLE, 1);
                    q.btyp = BTYP_DESIGN | BTYP_SYMMETRIC;
                    // brnz appears as the edge distance d n and brny as d m, both in cm: 4.0 and
                    // 5.0 in the expected rows.
                    q.brnz = 4;
                    q.brny = 5;
                    q.pro[0] = section_object_add(make_solid_rectangle(30, 50));
                    handles.push_back(q.pro[0]);
                    return q;
                },
                // 30 x 50 cm: A 1500 cm², I1 = 30·50³/12, I2 = 50·30³/12; g = 3.75 kN/m.
                {"| \\ql g  | \\qc = | 3.750 | \\ql kN/m | \\ql A\\sub X  | \\qc = | 1500.00 | "
                 "\\ql cm\\super 2",
                 "| \\ql I\\sub 1  | \\qc = | 312500.0 | \\ql cm\\super 4 | \\ql {I\\sub X}* | "
                 "\\qc = | 0.00 | \\ql cm\\super 4",
                 "| \\ql I\\sub 2  | \\qc = | 112500.0 | \\ql cm\\super 4 | \\ql I\\sub w  | \\qc "
                 "= | 0 | \\ql cm\\super 6",
                 "| \\ql d\\sub n  | \\qc = | 4.0 | \\ql cm | \\ql d\\sub m  | \\qc = | 5.0 | \\ql "
                 "cm",
                 "| \\ql Längsbewehrung: | symmetrisch | \\ql  A{\\sub so} = A{\\sub su} | "
                 "Randabstand | d{\\sub n} = 4.0cm | d{\\sub m} = 5.0cm",
                 "| \\ql Schubbewehrung: | Druckstrebe | für Querkraft | \\ql  {\\f2 q} optimiert "
                 "für min.A\\sub sw | für Torsion | \\ql  {\\f2 q} = 45.0°"},
                {kNote}},
        QuerRow{"HaunchShowsBothEnds",
                [](std::vector<int>& handles) {
                    QuerRecord q = quer(1, IQT_RECTANGLE, SECTION_POSITIONS);
                    q.pro[0] = section_object_add(make_solid_rectangle(10, 20));
                    q.pro[SECTION_POSITIONS - 1] = section_object_add(make_solid_rectangle(10, 40));
                    handles = {q.pro[0], q.pro[SECTION_POSITIONS - 1]};
                    return q;
                },
                {"#0 \\ql\\b Voute x/l = 0.0: ",
                 "| \\ql g  | \\qc = | 1.570 | \\ql kN/m | \\ql A\\sub X  | \\qc = | 200.00 | \\ql "
                 "cm\\super 2",
                 "#0 \\ql\\b Voute x/l = 1.0: ",
                 "| \\ql g  | \\qc = | 3.140 | \\ql kN/m | \\ql A\\sub X  | \\qc = | 400.00 | \\ql "
                 "cm\\super 2"},
                {kNote, "| \\ql Längsbewehrung:"}},
        QuerRow{
            "LargePictureWithPlateListByTheDocumentsSetting",
            [](std::vector<int>& handles) {
                // Changes the document's setting from within the case, since no other case needs
                // it. This works because the test calls the function after model_init and before
                // document().
                ListRecord list;
                dbm_get(CHAP_LIST, 1, &list);
                list.section_view = 111;
                dbm_put(CHAP_LIST, 1, &list);
                QuerRecord q = quer(1, IQT_RECTANGLE, 1);
                q.pro[0] = section_object_add(make_solid_rectangle(10, 20));
                handles.push_back(q.pro[0]);
                return q;
            },
            {"| \\ql g  | \\qc = | 1.570 | \\ql kN/m | \\ql A\\sub X  | \\qc = | 200.00 | \\ql "
             "cm\\super 2",
             "| Nr | y\\sub 1 [cm] | z\\sub 1 [cm] | y\\sub 2 [cm] | z\\sub 2 [cm] | t [cm] | L "
             "[cm]"},
            {kNote}},
        QuerRow{"ProfileCountNoRecordHoldsFallsBackOnStoredValues",
                [](std::vector<int>& handles) {
                    QuerRecord q = stored_values(quer(2, IQT_RECTANGLE, 7));
                    // With a valid profile in each slot, only the count of 7 can cause the
                    // fallback. All of them go into handles, because the test deletes them even
                    // though the document does not use them.
                    for (int& h : q.pro) h = section_object_add(make_solid_rectangle(10, 20));
                    handles.assign(std::begin(q.pro), std::end(q.pro));
                    return q;
                },
                with({kNote}, kStaticRows),
                {"| \\ql g "}},
        QuerRow{"UnknownHandleFallsBackOnStoredValues",
                [](std::vector<int>&) { return stored_values(quer(2, IQT_THIN_WALLED, 1)); },
                with({kNote}, kStaticRows),
                {"| \\ql g "}}),
    [](const ::testing::TestParamInfo<QuerRow>& p) { return std::string(p.param.name); });

// Masses 0.05 (left out), 1.2 and 0.8 (kN of weight, written ×100 as kg).
TEST_F(InputChapters, NodeMassesBelowATenthAreLeftOut) {
    model_init(SYS_SPACE_FRAME);
    // The total confirms that node 1 is left out of the sum as well as of the table: 120 + 80 =
    // 200 kg, where its 5 kg would make 205. Both remaining nodes share one row, which has room
    // for five pairs of number and mass.
    knot(1, 0, 0, 0, 0.05);
    knot(2, 0, 0, 0, 1.2);
    knot(3, 0, 0, 0, 0.8);
    DynaRecord d;
    dbm_put(CHAP_DYNA, 1, &d);
    const std::vector<std::string> lines = document({OUT_NODE_MASSES}).lines;
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[3], "| 2 | 120.0 | 3 | 80.0 |  |  |  |  |  | ");
    EXPECT_EQ(lines[4], "| \\ql\\b Gesamtmasse: {\\f2 S} m = 200.0 kg");
}

}  // namespace
}  // namespace rumo::test
