// The protocol chapters through the document builder: the load protocol's parts and order, the
// system type's planes, the equilibrium check against loads summed here and against a solved
// cantilever, the eigenfrequencies of a cantilever against Euler-Bernoulli, and the spectra's
// mass shares and direction angles.
#include "output/protocol_chapters.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/rtf/rtf_text.h"
#include "platform/sections/section_picture.h"
#include "platform/translate/translate.h"
#include "tests/engine/model_fixture.h"
#include "tests/output/document_items.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

const double PI = std::acos(-1.0);

// Base of the document tests here. A test builds a model in the store, names output codes, and
// gets back the written RTF file as text lines, so the store, the chapter writers and the RTF
// layer are exercised together. In the expected lines a "#" with a number opens a paragraph, the
// number being its heading level, and "|" opens a table cell; the RTF control words stay in the
// text.
class ProtocolChapters : public LinearFixture {
  public:
    // For the model builders of the parameter tables.
    using LinearFixture::add_load;
    using LinearFixture::edit_system;
    using LinearFixture::member_line_load;
    using LinearFixture::node_force;

  protected:
    // The base class prepares the store first. The chapters are registered again for each test
    // because TearDown empties the writer table.
    void SetUp() override {
        LinearFixture::SetUp();
        host_set_config_dir(dir.path() / "config");
        rtf_register_protocol_chapters();
    }
    // Runs in reverse of SetUp. The document is discarded first, since a failed assertion can
    // leave it open. The writer table and the cancel state outlive a test object, so a writer
    // replaced by one test or a cancel raised by another would otherwise reach the next one.
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        status_cancel_reset();
        LinearFixture::TearDown();
    }

    // Stores the output list in CHAP_DOKU under record numbers from 1, lets the document builder
    // work it off into a file, and parses that file. Clearing the chapter first keeps records of
    // an earlier call in the same test out of the new list.
    DocumentItems document(const std::vector<int32_t>& codes) {
        dbm_clear(CHAP_DOKU);
        int r = 0;
        for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
        const auto path = dir.path() / "doc.rtf";
        // EXPECT and not ASSERT: the fatal assertions of GoogleTest return without a value and do
        // not compile in a function that returns one.
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        EXPECT_EQ(rtf_write_document(), 1);
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path);
    }
    std::vector<std::string> lines(const std::vector<int32_t>& codes) {
        return document(codes).lines;
    }

    // Steel section 1 (53.8 cm², 78.5 kN/m³); member 1 from (0,0,0) to (4,0,0), member 2 on to
    // (4,0,3), both of one segment.
    static void two_members() {
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 4, 0, 0);
        node(3, 4, 0, 3);
        for (int nr : {1, 2}) {
            StabRecord s = member_record(nr, nr, nr + 1, 1, 0, 0);
            s.nseg = 1;
            // The lengths are entered by hand and must agree with the node coordinates: 4 m along
            // X and 3 m along Z, the 7 m behind the expected total weight.
            s.seg_len[0] = nr == 1 ? 4.0f : 3.0f;
            dbm_put(CHAP_STAB, nr, &s);
        }
    }

    TempDir dir;
};

// The load protocol's lines for a model made by `build`.
struct ProtocolLoadRow {
    const char* name;
    // Runs after two_members(), so it can change the members and the system record made there.
    std::function<void()> build;
    std::vector<std::string> lines;
};

// GoogleTest finds PrintTo by argument-dependent lookup and shows the row's name in its messages;
// without it the row would appear as raw bytes.
void PrintTo(const ProtocolLoadRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadProtocol : public ProtocolChapters,
                     public ::testing::WithParamInterface<ProtocolLoadRow> {};

TEST_P(LoadProtocol, WritesItsParts) {
    two_members();
    GetParam().build();
    // The copy must follow build(), which edits the system record; taken earlier, the header would
    // lack the self-weight case, the gravity vector and the group.
    g_calc_header = system();
    EXPECT_EQ(lines({OUT_LOAD_PROTOCOL}), GetParam().lines);
}

// The two heading rows of the load table. Their trailing unit list serves the differing value
// columns of the load types, so it is the same in each model.
const std::string kLoadHead[2] = {
    "| Last- | Typ | KNOT | Lastabstand | Lastlänge | \\qc Lastwerte",
    "| \\qc fall |   | STAB | [m] | [m] | \\qc [m], [rad], [kN], [kNm], [kN/m], [°C]"};

// The group number is printed counting from one and with three digits: current_group = 0 in the
// row below gives "001".
const std::string kGroupNote = "#0 \\b\\cf6 Die Ausgabe erfolgt nur für Gruppe 001 !\\keepn";

// G of 53.8 cm² at 78.5 kN/m³: 0.42233 kN/m; over 4 m 1.69 kN, over 7 m 2.96 kN.
INSTANTIATE_TEST_SUITE_P(
    Models, LoadProtocol,
    ::testing::Values(
        ProtocolLoadRow{
            "WithoutLoadsOnlyCountAndSelfWeight",
            [] {
                ProtocolChapters::edit_system([](SystemRecord& s) {
                    s.self_weight_lc = 1;
                    s.gravity[0] = 0;
                    s.gravity[1] = 0;
                    // A vector of length 2 shows that gravity is a direction and not a factor: the
                    // input column keeps -2.00, the normalised one has -1.00, and the weight stays
                    // 2.96 kN instead of doubling.
                    s.gravity[2] = -2;
                });
            },
            {"#2 Lastprotokoll",
             "#0 Es wurden insgesamt \\b 0\\b0  Lasten in \\b 0\\b0  Lastfällen "
             "berücksichtigt.",
             "#3 Eigengewicht", "| Lastfall | {\\f2 S} G | Richtungsvektor | wirksame Komponenten",
             "|   | [kN] |   | Eingabe | normiert |   | [kN]",
             "| 1 | 2.96 | f{\\sub X} = | 0.00 | 0.00 | {\\f2 S} G{\\sub X} = | 0.00",
             "|   |   | f{\\sub Y} = | 0.00 | 0.00 | {\\f2 S} G{\\sub Y} = | 0.00",
             "|   |   | f{\\sub Z} = | -2.00 | -1.00 | {\\f2 S} G{\\sub Z} = | -2.96"}},
        ProtocolLoadRow{
            "GroupLeavesOutLoadsOfOthersButWeighsAllMembers",
            [] {
                ProtocolChapters::edit_system([](SystemRecord& s) {
                    // Group 0 is the selected group. The note about it appears under both the
                    // weight and the load heading, although the weight is not reduced by it.
                    s.current_group = 0;
                    s.self_weight_lc = 2;
                    s.gravity[2] = -1;
                });
                StabRecord s;
                dbm_get(CHAP_STAB, 2, &s);
                // The set bit takes member 2 out of the output for group 0. Its line load of -4 is
                // missing from the expected table, while the count still says 3 loads and the
                // weight still covers both members.
                s.grp.bits[0] |= 1u;
                dbm_put(CHAP_STAB, 2, &s);
                ProtocolChapters::node_force(2, 1, 1.5, 0, -10);
                ProtocolChapters::member_line_load(2, 1, 2, -4);
                ProtocolChapters::member_line_load(1, 2, 2, -2);
            },
            {"#2 Lastprotokoll",
             "#0 Es wurden insgesamt \\b 3\\b0  Lasten in \\b 0\\b0  Lastfällen "
             "berücksichtigt.",
             "#3 Eigengewicht", kGroupNote,
             "| Lastfall | {\\f2 S} G | Richtungsvektor | wirksame Komponenten",
             "|   | [kN] |   | Eingabe | normiert |   | [kN]",
             "| 2 | 2.96 | f{\\sub X} = | 0.00 | 0.00 | {\\f2 S} G{\\sub X} = | 0.00",
             "|   |   | f{\\sub Y} = | 0.00 | 0.00 | {\\f2 S} G{\\sub Y} = | 0.00",
             "|   |   | f{\\sub Z} = | -1.00 | -1.00 | {\\f2 S} G{\\sub Z} = | -2.96", "#3 Lasten",
             kGroupNote, kLoadHead[0], kLoadHead[1],
             "| 1 | FGK | 2 |   |   |   |   | F{\\sub XG}= | 1.500 | F{\\sub YG}= | 0.000 | "
             "F{\\sub ZG}= | -10.000",
             "| 2 | SGZ | 1 | a{\\sub rel}= | 0.000 | b{\\sub rel}= | 0.000 | g{\\sub Za}= | "
             "-2.000 | g{\\sub Ze}= | -2.000 |   |  ",
             "#3 Lasttypen", "| Typ |   | Typ |  ",
             "| \\ql  FGK | \\ql  Kräfte, global im Knoten | \\ql  SGZ | \\ql  Streckenlast, "
             "global in z"}},
        ProtocolLoadRow{
            "WrongTargetsAndPointLoadsByCaseAndPosition",
            [] {
                // The three point loads go in as case 2, then case 1 at 0.75, then case 1 at 0.25.
                // The expected rows run by case first and by position within it: 0.25, 0.75, then
                // case 2.
                ProtocolChapters::add_load(LOAD_ON_MEMBER, 1, 2, 11, 0, 0, -1, 0.5, 0, 8);
                ProtocolChapters::add_load(LOAD_ON_MEMBER, 1, 1, 11, 0, 0, -3, 0.75, 0, 8);
                ProtocolChapters::add_load(LOAD_ON_MEMBER, 1, 1, 11, 0, 0, -2, 0.25, 0, 8);
                // Type 9 (FLS) is a member load but is put on a node, and type 3 (FLK) on the next
                // line is a nodal load put on a member. Both rows keep case, type and object
                // number and show "Bezug!" in place of values; both types still enter the legend.
                ProtocolChapters::add_load(LOAD_ON_NODE, 2, 1, 9, 0, 0, 1);
                ProtocolChapters::add_load(LOAD_ON_MEMBER, 2, 1, 3, 0, 0, 1);
            },
            {"#2 Lastprotokoll",
             "#0 Es wurden insgesamt \\b 5\\b0  Lasten in \\b 0\\b0  Lastfällen "
             "berücksichtigt.",
             "#0 Das Konstruktionsgewicht wird in der Berechnung nicht berücksichtigt", "#3 Lasten",
             kLoadHead[0], kLoadHead[1],
             "| 1 | FLS | 2 |   | \\cf6\\b Bezug! |  |  |  |  |  |  |  | ",
             "| 1 | FGS | 1 | a{\\sub rel}= | 0.250 |   |   | F{\\sub XG}= | 0.000 | "
             "F{\\sub YG}= | 0.000 | F{\\sub ZG}= | -2.000",
             "| 1 | FGS | 1 | a{\\sub rel}= | 0.750 |   |   | F{\\sub XG}= | 0.000 | "
             "F{\\sub YG}= | 0.000 | F{\\sub ZG}= | -3.000",
             "| 1 | FLK | 2 |   | \\cf6\\b Bezug! |  |  |  |  |  |  |  | ",
             "| 2 | FGS | 1 | a{\\sub rel}= | 0.500 |   |   | F{\\sub XG}= | 0.000 | "
             "F{\\sub YG}= | 0.000 | F{\\sub ZG}= | -1.000",
             "#3 Lasttypen", "| Typ |   | Typ |  ",
             "| \\ql  FLK | \\ql  Kräfte, lokal im Knoten | \\ql  FLS | \\ql  Kräfte, "
             "lokal im Stab",
             "| \\ql  FGS | \\ql  Kräfte,  global im Stab |  | "}}),
    [](const ::testing::TestParamInfo<ProtocolLoadRow>& p) { return std::string(p.param.name); });

// The count sentence in the chosen language: a translation is filled by us, and one whose
// conversions are not the source's gives way to the source text.
struct SentenceRow {
    const char* name;
    // A printf format for the number of loads and the number of load cases, in that order.
    std::string translation;
    std::string line;
};

void PrintTo(const SentenceRow& row, std::ostream* os) {
    *os << row.name;
}

class CountSentence : public ProtocolChapters, public ::testing::WithParamInterface<SentenceRow> {
  protected:
    // Language, catalogue folder and loaded texts are held outside the test object. They are put
    // back to German before the base class tears down, so that later tests find the source texts
    // again.
    void TearDown() override {
        host_set("setp/LOC/Brix Ausgabe", "deutsch");
        loc_set_folder({});
        LOC_Clear();
        ProtocolChapters::TearDown();
    }
};

TEST_P(CountSentence, IsFilledByUs) {
    std::filesystem::create_directories(dir.path() / "loc");
    // The entry's key between the angle brackets has to equal the source sentence, its RTF codes
    // and closing line break included, or the lookup misses it. Binary mode keeps the line ends as
    // written here on every platform. The language in the file name is the one chosen below.
    std::ofstream(dir.path() / "loc" / "rumo_o.englisch.loc", std::ios::binary)
        << "[rumo_rtf]\n<Es wurden insgesamt \\b %i\\b0  Lasten in \\b %i\\b0  Lastfällen "
           "berücksichtigt.\n>"
        << GetParam().translation << "\n";
    loc_set_folder(dir.path() / "loc");
    ASSERT_TRUE(host_set("setp/LOC/Brix Ausgabe", "englisch"));
    // Drops texts loaded under the previous language, so that the sentence is looked up in the
    // file just written.
    LOC_Clear();
    two_members();
    node_force(2, 1, 0, 0, 1);
    node_force(3, 1, 0, 0, 1);
    // Brings the load cases in line with the loads. Both loads are in case 1, hence "2 loads in 1
    // load cases"; the models of the load table above skip this call and print 0 cases.
    lastfall_sync(0);
    const std::vector<std::string> doc = lines({OUT_LOAD_PROTOCOL});
    // Stops before doc[1] is read when the chapter wrote less than a title and the sentence.
    ASSERT_GE(doc.size(), 2u);
    EXPECT_EQ(doc[1], GetParam().line);
}

// The source text sets its numbers in bold, so the \b codes also show that this text was used and
// not one of the English ones.
const std::string kGermanCount =
    "#0 Es wurden insgesamt \\b 2\\b0  Lasten in \\b 1\\b0  Lastfällen berücksichtigt.";

// The first row matches the source's two %i, and its %% comes out as a single percent sign. In the
// second, %s would take a number for a pointer; in the third, the last %i has no argument. Both
// must fall back to the German sentence.
INSTANTIATE_TEST_SUITE_P(
    Translations, CountSentence,
    ::testing::Values(SentenceRow{"SameConversions", "%i loads (100%%) in %i load cases.",
                                  "#0 2 loads (100%) in 1 load cases."},
                      SentenceRow{"TextForANumber", "%s loads in %i load cases.", kGermanCount},
                      SentenceRow{"OneConversionMore", "%i loads in %i load cases of %i.",
                                  kGermanCount}),
    [](const ::testing::TestParamInfo<SentenceRow>& p) { return std::string(p.param.name); });

// The load protocol's own sort of the loads does not outlive it, a cancel in its rows included.
class LoadOrder : public ProtocolChapters, public ::testing::WithParamInterface<bool> {};

// Raises a cancel from inside the running chapter: the sink reacts to the chapter's own title in
// the status bar, so the request arrives after rtf_load_protocol has begun and not before.
class CancelOnText final : public StatusBarSink {
  public:
    void set_text(int, int, std::string_view text) override {
        if (text == "Lastprotokoll") status_out(STATUS_CANCEL);
    }
    void clear() override {}
};

TEST_P(LoadOrder, IsPutBack) {
    const bool cancel = GetParam();
    two_members();
    // The cases are entered as 3, 1, 2, an order that sorting by case would change.
    for (int lc : {3, 1, 2}) node_force(2, lc, 0, 0, lc);
    // Sets the order that has to survive. dbm_sget below reads by position in the current order,
    // not by record number.
    dbm_sort(CHAP_LAST, "pack");
    std::vector<int> before;
    for (int lr = 1; lr <= 3; ++lr) {
        LastRecord l;
        dbm_sget(CHAP_LAST, lr, &l);
        before.push_back(l.lc);
    }
    CancelOnText bar;
    if (cancel) status_attach(&bar, nullptr);
    const auto path = dir.path() / "doc.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    // The chapter is called directly, without the document builder. run_worker_body turns the
    // cancel into a return code, so the test goes on and can look at the order left behind.
    EXPECT_EQ(run_worker_body([] { rtf_load_protocol(2); }), cancel ? WORKER_CANCELLED : 0);
    // The status bar was given the address of a local object, so it is detached before that object
    // goes out of scope.
    status_attach(nullptr, nullptr);
    EXPECT_EQ(RTFX_CloseDoc(0), 1);
    std::vector<int> after;
    for (int lr = 1; lr <= 3; ++lr) {
        LastRecord l;
        dbm_sget(CHAP_LAST, lr, &l);
        after.push_back(l.lc);
    }
    EXPECT_EQ(after, before);
    // Guards the comparison above: had the loads already stood in the order 1, 2, 3, a sort left
    // in place would go unnoticed.
    EXPECT_EQ(before, (std::vector<int>{3, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Ends, LoadOrder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "Cancelled" : "Finished");
                         });

struct ProtocolSystemRow {
    const char* name;
    int type;
    std::string line;
};

void PrintTo(const ProtocolSystemRow& row, std::ostream* os) {
    *os << row.name;
}

class SystemProtocol : public ProtocolChapters,
                       public ::testing::WithParamInterface<ProtocolSystemRow> {};

TEST_P(SystemProtocol, ShowsThePlanesOfTheSystemType) {
    use_system(GetParam().type);
    two_members();
    // No calculation runs here, so the band width that a run would supply is entered by hand. The
    // other numbers in the expected rows are counts of what the model holds.
    edit_system([](SystemRecord& s) { s.half_band = 12; });
    EXPECT_EQ(lines({OUT_SYSTEM_PROTOCOL}),
              (std::vector<std::string>{
                  "#2 Systemprotokoll", GetParam().line,
                  "| \\ql Ko.-Systeme | 0 |   | \\ql Gelenktypen | 1 |   | \\ql Materialtypen | 1 "
                  "|   | \\ql Querschnitte | 1",
                  "| \\ql Knoten | 3 |   | \\ql Stäbe | 2 |   | \\ql Kopplungen | 0 |   | "
                  "\\ql Bandbreite | 12"}));
}

INSTANTIATE_TEST_SUITE_P(
    Types, SystemProtocol,
    ::testing::Values(
        ProtocolSystemRow{"PlaneFrame", SYS_PLANE_FRAME,
                          "| \\ql System | \\qc\\b Ebenes Stabwerk |   | \\ql Geometrie | XZ "
                          "|   | \\ql Belastung | XZ"},
        ProtocolSystemRow{"Grillage", SYS_GRILLAGE,
                          "| \\ql System | \\qc\\b Trägerrost |   | \\ql Geometrie | XY |  "
                          " | \\ql Belastung | Z"},
        ProtocolSystemRow{"SpaceFrame", SYS_SPACE_FRAME,
                          "| \\ql System | \\qc\\b Räumliches Stabwerk |   | \\ql Geometrie "
                          "| XYZ |   | \\ql Belastung | XYZ"}),
    [](const ::testing::TestParamInfo<ProtocolSystemRow>& p) { return std::string(p.param.name); });

// A plane cantilever fixed at the origin, L = 4 m, with Fz = 10 kN at its tip.
TEST_F(ProtocolChapters, CantileverReactionsBalanceItsTipLoad) {
    use_system(SYS_PLANE_FRAME);
    const double L = 4.0, Fz = 10.0;
    section(1, Section{});
    // The six entries are the displacements along X, Y, Z and the rotations about X, Y, Z. A plane
    // frame in XZ needs X, Z and the rotation about Y held for a full clamp.
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, Fz);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    // Components 0 to 2 are the forces along X, Y, Z and 3 to 5 the moments about them.
    const std::array<double, 6> r = equilibrium_reaction_sums(1, 1);
    // The records hold what the supports take, in the sense of the loads.
    EXPECT_NEAR(r[2], Fz, 1e-9);
    // Compares the size alone. The sign is settled by the printed row below: My = z·Fx - x·Fz = -4
    // · 10 = -40.
    EXPECT_NEAR(std::fabs(r[4]), Fz * L, 1e-9);
    EXPECT_NEAR(r[0], 0.0, 1e-9);

    const DocumentItems doc = document({OUT_LB_EQUILIBRIUM});
    // Title, two heading rows, then one row for the loads and one for the reactions; the indices
    // below rely on this count.
    ASSERT_EQ(doc.lines.size(), 5u) << ::testing::PrintToString(doc.lines);
    EXPECT_EQ(doc.lines[0], "#2 Gleichgewichtskontrolle");
    EXPECT_EQ(doc.lines[1],
              "| \\ql Lastfall |   | {\\f2 S} F{\\sub X} | {\\f2 S} F{\\sub Z} | "
              "{\\f2 S} M{\\sub Y} | ");
    EXPECT_EQ(doc.lines[2], "|   |   | [kN] | [kN] | [kNm] | ");
    EXPECT_EQ(doc.lines[3], "| 1 | \\ql  | \\ql {\\f2 S} Belastung | 0 | 10 | -40 | ");
    EXPECT_EQ(doc.lines[4], "|   |   | \\ql {\\f2 S} Reaktionen | 0 | 10 | -40 | ");
    // A header of 6 columns over a body of 7.
    EXPECT_EQ(doc.cellx[1].size(), 6u);
    EXPECT_EQ(doc.cellx[3].size(), 7u);
}

// Load and reaction sums on either side of a rounding boundary: sums that agree but for noise
// print alike, a real difference still shows.
struct EquilibriumRoundingRow {
    const char* name;
    // What is stored for the loads and for the support before the chapter is written; the two
    // lines below are the whole table rows expected from them.
    double load_z, reaction_z;    // Fz
    double load_my, reaction_my;  // My
    const char* load_line;
    const char* reaction_line;
};

void PrintTo(const EquilibriumRoundingRow& row, std::ostream* os) {
    *os << row.name;
}

class EquilibriumRounding : public ProtocolChapters,
                            public ::testing::WithParamInterface<EquilibriumRoundingRow> {};

// A staircase's landing: a plane cantilever of 3 m with 17.5 kN at its tip (My = -52.5 kNm). The
// run's sums are then set to the row's, as a solution may leave them a few ulps apart.
TEST_P(EquilibriumRounding, SumsThatAgreePrintAlike) {
    const EquilibriumRoundingRow& row = GetParam();
    use_system(SYS_PLANE_FRAME);
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    node(1, 0, 0, 0, 1);
    node(2, 3.0, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, 17.5);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    // Confirms that the entries about to be replaced are Fz and My, with My = -3 · 17.5 = -52.5.
    // If the layout of the sums changed, the test would stop here instead of altering other
    // components.
    ASSERT_NEAR(lc.sums[2], 17.5, 1e-9);
    ASSERT_NEAR(lc.sums[4], -52.5, 1e-9);
    lc.sums[2] = row.load_z;
    lc.sums[4] = row.load_my;
    dbm_put(CHAP_STLB, 1, &lc);
    KnotRecord k;
    ASSERT_GT(dbm_get(CHAP_KNOT, 1, &k), 0);
    ResultRecord r;
    // The node record holds the position of its first record in the result chapter; the object
    // number checked below makes sure that the record found is node 1's.
    const int at = k.res_first[RES_EVLB];
    ASSERT_GT(dbm_get(CHAP_EVLB, at, &r), 0);
    ASSERT_EQ(r.obj, 1);
    // The support reactions start at val[6], in the same order of components as the load sums.
    // Node 1 is the sole support, so its record alone makes up the reaction sum.
    r.val[6 + 2] = row.reaction_z;
    r.val[6 + 4] = row.reaction_my;
    dbm_put(CHAP_EVLB, at, &r);

    const std::vector<std::string> out = lines({OUT_LB_EQUILIBRIUM});
    ASSERT_EQ(out.size(), 5u) << ::testing::PrintToString(out);
    EXPECT_EQ(out[3], row.load_line);
    EXPECT_EQ(out[4], row.reaction_line);
}

// 17.5 is exact in binary, so these are its direct neighbours. Rounded on their own they would
// give 18 and 17.
const double kHalfUp = std::nextafter(17.5, 18.0), kHalfDown = std::nextafter(17.5, 17.0);
// 52.5 · 4e-16 is about 2.1e-14, some three steps of a double at this size. The upper value rounds
// to -52 and the lower to -53.
const double kMomentUp = -52.5 + 52.5 * 4e-16, kMomentDown = -52.5 - 52.5 * 4e-16;

// In the first two rows load and reaction lie on opposite sides of the half, and both must print
// as the load rounds: 18 and -52, then 17 and -53. Exact halves go to the even number, 17.5 to 18
// and -52.5 to -52. In the last row 17.49 and -52.6 differ by more than noise and keep their own
// rounding, 17 and -53.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, EquilibriumRounding,
    ::testing::Values(
        EquilibriumRoundingRow{"LoadAboveReactionBelow", kHalfUp, kHalfDown, kMomentUp, kMomentDown,
                               "| 1 | \\ql  | \\ql {\\f2 S} Belastung | 0 | 18 | -52 | ",
                               "|   |   | \\ql {\\f2 S} Reaktionen | 0 | 18 | -52 | "},
        EquilibriumRoundingRow{"LoadBelowReactionAbove", kHalfDown, kHalfUp, kMomentDown, kMomentUp,
                               "| 1 | \\ql  | \\ql {\\f2 S} Belastung | 0 | 17 | -53 | ",
                               "|   |   | \\ql {\\f2 S} Reaktionen | 0 | 17 | -53 | "},
        EquilibriumRoundingRow{"ExactHalvesRoundToEven", 17.5, 17.5, -52.5, -52.5,
                               "| 1 | \\ql  | \\ql {\\f2 S} Belastung | 0 | 18 | -52 | ",
                               "|   |   | \\ql {\\f2 S} Reaktionen | 0 | 18 | -52 | "},
        EquilibriumRoundingRow{"RealDifferenceShows", 17.5, 17.49, -52.5, -52.6,
                               "| 1 | \\ql  | \\ql {\\f2 S} Belastung | 0 | 18 | -52 | ",
                               "|   |   | \\ql {\\f2 S} Reaktionen | 0 | 17 | -53 | "}),
    [](const ::testing::TestParamInfo<EquilibriumRoundingRow>& p) {
        return std::string(p.param.name);
    });

// A space frame of four columns and a ring of beams, fixed at the feet, under random node forces
// and moments: the supports take the loads summed here, moments about the origin.
TEST_F(ProtocolChapters, SpaceFrameReactionsBalanceRandomLoads) {
    section(1, Section{});
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    const double xy[4][2] = {{0, 0}, {5, 0}, {5, 4}, {0, 4}};
    const double h = 3.5;
    // Indexed by node number, so entry 0 stays unused and nodes 1 to 8 need nine entries.
    std::vector<std::array<double, 3>> at(9);
    // Nodes 1 to 4 are the feet and 5 to 8 the heads above them; members 1 to 4 are the columns
    // and 5 to 8 the ring.
    for (int i = 0; i < 4; ++i) {
        node(i + 1, xy[i][0], xy[i][1], 0, 1);
        node(i + 5, xy[i][0], xy[i][1], h);
        at[static_cast<size_t>(i + 1)] = {xy[i][0], xy[i][1], 0};
        at[static_cast<size_t>(i + 5)] = {xy[i][0], xy[i][1], h};
        member(i + 1, i + 1, i + 5);
        // The remainder closes the ring: for i = 3 member 8 runs from node 8 to (3 + 1) % 4 + 5 =
        // node 5.
        member(i + 5, i + 5, (i + 1) % 4 + 5);
    }
    // A fixed seed repeats the loads from run to run. The distribution may still give other
    // numbers with another standard library, which does no harm because the expected sums are
    // formed from the same draws.
    std::mt19937 random(58);
    std::uniform_real_distribution<double> value(-20.0, 20.0);
    double F[3] = {}, M[3] = {};
    // Adds a force and a moment acting at p to the totals about the origin. The force brings the
    // moment p × f, for example y·Fz - z·Fy about X; the free moment is added without a lever arm.
    auto add = [&](const std::array<double, 3>& p, const double f[3], const double m[3]) {
        for (int k = 0; k < 3; ++k) F[k] += f[k];
        M[0] += m[0] + p[1] * f[2] - p[2] * f[1];
        M[1] += m[1] + p[2] * f[0] - p[0] * f[2];
        M[2] += m[2] + p[0] * f[1] - p[1] * f[0];
    };
    const double none[3] = {};
    for (int n = 5; n <= 8; ++n) {
        // Braced initialisers are evaluated from left to right, so the draws fall to the
        // components in a defined order.
        const double f[3] = {value(random), value(random), value(random)};
        const double m[3] = {value(random), value(random), value(random)};
        node_force(n, 1, f[0], f[1], f[2]);
        node_moment(n, 1, m[0], m[1], m[2]);
        add(at[static_cast<size_t>(n)], f, none);
        add(at[static_cast<size_t>(n)], none, m);
    }
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    g_output_header = system();
    const std::array<double, 6> r = equilibrium_reaction_sums(1, 1);
    const double loads[6] = {F[0], F[1], F[2], M[0], M[1], M[2]};
    // The tolerance follows the largest of the six sums, because round-off grows with the loads:
    // with a largest sum of 200 it is 2e-7. A component that happens to be near zero is measured
    // by the same scale.
    double scale = 0;
    for (double v : loads) scale = std::max(scale, std::fabs(v));
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(r[static_cast<size_t>(k)], loads[k], 1e-9 * scale) << "component " << k;
}

// The failure rows of collectives and the kinds without a check.
struct ProtocolFailureRow {
    const char* name;
    // Selects both the field that receives the code and the chapter that is written: 4 uses
    // first_code, the others nl_code.
    int kind;
    int code;
    std::vector<std::string> lines;
};

void PrintTo(const ProtocolFailureRow& row, std::ostream* os) {
    *os << row.name;
}

class EquilibriumFailure : public ProtocolChapters,
                           public ::testing::WithParamInterface<ProtocolFailureRow> {};

// Writes a collective's record by hand instead of calculating one, so that a chosen failure code
// reaches the table without a model that really fails.
TEST_P(EquilibriumFailure, ShowsItsRow) {
    use_system(SYS_PLANE_FRAME);
    StnbRecord c;
    c.nr = 1;
    // Printed as a letter counting from zero: 1 gives "Gruppe B".
    c.letter = 1;
    c.sums[2] = 12.4;
    // Object and component in one number: 123 is number 12 and component 3. The rows below show
    // "Stab 12" or "Knoten 12", and for the node the component appears as w with index Z.
    c.nl_pos = 123;
    c.nl_value = 0.5;
    c.factor_reached = -1.0;
    (GetParam().kind == 4 ? c.first_code : c.nl_code) = GetParam().code;
    dbm_put(CHAP_STNB, 1, &c);
    const int code = GetParam().kind == 2   ? OUT_NB_EQUILIBRIUM
                     : GetParam().kind == 4 ? OUT_N1_EQUILIBRIUM
                                            : OUT_LB_EQUILIBRIUM;
    // Puts a writer that passes on the row's kind in place of the registered one. Kind 3 has no
    // chapter code in the choice above and so runs under the load-case one. GetParam() is static,
    // so the lambda needs no capture; TearDown resets the table.
    rtf_writers().chapters[code] = [](int level) { rtf_equilibrium(level, GetParam().kind); };
    EXPECT_EQ(lines({code}), GetParam().lines);
}

// Includes the row of the loads, with 12.4 printed as 12. The failure row follows it where the
// reactions would stand.
const std::vector<std::string> kCollectiveHead = {
    "#2 Gleichgewichtskontrolle",
    "| \\ql Kollektiv |   | {\\f2 S} F{\\sub X} | {\\f2 S} F{\\sub Z} | {\\f2 S} M{\\sub Y} | ",
    "|   |   | [kN] | [kN] | [kNm] | ",
    "| 1 | \\ql Gruppe B | \\ql {\\f2 S} Belastung | 0 | 12 | 0 | "};

std::vector<std::string> with_head(std::string row) {
    std::vector<std::string> out = kCollectiveHead;
    out.push_back(std::move(row));
    return out;
}

// A known code names the check, the object and the broken limit in red. An unknown one leaves "?"
// and empty cells, and kind 3 writes nothing, not even the title.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EquilibriumFailure,
    ::testing::Values(
        ProtocolFailureRow{
            "ValidityOfNonlinear", 2, 5,
            with_head("|   |   | \\ql\\b\\cf6 Gültigkeit | \\b\\cf6 Stab | \\b\\cf6 12 | "
                      "\\b\\cf6 {|\\f2 e}{\\super 2} | > | \\b\\cf6 ( 10 {\\f2 p} "
                      "){\\super 2}")},
        ProtocolFailureRow{
            "StabilityOfFirstOrder", 4, 3,
            with_head("|   |   | \\ql\\b\\cf6 Stabilität | \\b\\cf6 Knoten | \\b\\cf6 12 | "
                      "\\b\\cf6 w{\\sub Z} =\\f2 ¥ | ")},
        ProtocolFailureRow{"UnknownCode", 2, 9, with_head("|   |   | ? |  |  |  | ")},
        ProtocolFailureRow{"KindThreeWritesNothing", 3, 5, {}}),
    [](const ::testing::TestParamInfo<ProtocolFailureRow>& p) {
        return std::string(p.param.name);
    });

// A plane cantilever of 20 members, its weight of 10 kN/m lumped at the nodes (mass 1 t/m): the
// first bending frequency of Euler-Bernoulli, f1 = 1.8751² / (2π) √(EI / (m L⁴)).
TEST_F(ProtocolChapters, EigenfrequencyTableListsTheCantileversFirstBendingFrequency) {
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const int n = 20;
    // The load's mass is its weight divided by 10 m/s², so 10 kN/m becomes 1 t/m.
    const double L = 4.0, w = 10.0, m = w / 10.0;
    section(1, s);
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    node(1, 0, 0, 0, 1);
    for (int i = 1; i <= n; ++i) {
        node(i + 1, L * i / n, 0, 0);
        member(i, i, i + 1);
        // An inner node carries the weight of one member length, 10 · 4 / 20 = 2 kN, and the tip
        // half of that, 1 kN. The other half length belongs to the clamped node, where mass would
        // not move.
        node_force(i + 1, 1, 0, 0, w * L / n * (i == n ? 0.5 : 1.0));
    }
    edit_system([](SystemRecord& sys) { sys.nfreq = 4; });
    lastfall_sync(0);
    // Load case 1 enters collective 0 in full; the loads of this collective supply the mass for
    // the dynamic run.
    koll_set_factor(0, 1, 1.0);
    ASSERT_EQ(calc_run(RUN_DYNAMIC), RUN_OK) << ::testing::PrintToString(texts());
    // Set after the run, so that four modes are found but two are printed, as the sentence in
    // doc[1] states.
    edit_system([](SystemRecord& sys) { sys.nfreq_used = 2; });
    const std::vector<std::string> doc = lines({OUT_EIGENFREQUENCIES});
    ASSERT_EQ(doc.size(), 7u) << ::testing::PrintToString(doc);
    EXPECT_EQ(doc[0], "#2 Eigenfrequenzen");
    EXPECT_EQ(doc[1], "#0 Ausgabe der ersten 2 von 4 ermittelten Eigenfrequenzen");
    // Title, sentence and two heading rows come first, so the first mode is at index 4 and the
    // sums at index 6.
    const std::string first = doc[4];
    ASSERT_TRUE(first.starts_with("| \\qc 1 | ")) << first;
    // The document's number, read whatever the locale.
    const std::string number = first.substr(std::strlen("| \\qc 1 | "));
    double f1 = 0;
    // from_chars takes a decimal point in any locale and stops at the blank before the next cell.
    // If nothing can be read, f1 stays 0 and the comparison below fails.
    std::from_chars(number.data(), number.data() + number.size(), f1);
    const double closed = 1.875104068711961 * 1.875104068711961 / (2 * PI) *
                          std::sqrt(s.ei1() / (m * std::pow(L, 4)));
    // One per cent leaves room for what separates the model from the formula, such as the mass
    // gathered at 20 nodes instead of spread along the beam.
    EXPECT_NEAR(f1, closed, 0.01 * closed);
    EXPECT_TRUE(doc[5].starts_with("| \\qc 2 | ")) << doc[5];
    EXPECT_TRUE(doc[6].starts_with("|   |   | \\f2 S | \\b ")) << doc[6];
}

// More modes used than found: the missing one writes "?" and adds nothing to the sums.
TEST_F(ProtocolChapters, EigenfrequencyOfAModeNotFoundIsUnknown) {
    DynaRecord d;
    d.freq = 2.5;
    d.rm = 1.0;
    d.part[0] = 0.5;
    d.part_all = 0.5;
    // One mode is stored while two are to be used, which gives "2 von 1" in the sentence and "?"
    // in the second row. The sums repeat the first mode's shares.
    dbm_put(CHAP_DYNA, 1, &d);
    edit_system([](SystemRecord& sys) { sys.nfreq_used = 2; });
    EXPECT_EQ(
        lines({OUT_EIGENFREQUENCIES}),
        (std::vector<std::string>{
            "#2 Eigenfrequenzen", "#0 Ausgabe der ersten 2 von 1 ermittelten Eigenfrequenzen",
            "| \\qc Eigefrequenz | general. | \\qc Ersatzmassenfaktoren",
            "| \\qc Nr. | [Hz] | Masse | {\\f2 e}\\sub  X | {\\f2 e}\\sub  Y | {\\f2 e}\\sub  Z "
            "| {\\f2 e}\\sub  {\\f2 S}",
            "| \\qc 1 | 2.5000 | 1.00 | 0.50000 | 0.00000 | 0.00000 | 0.50000",
            "| \\qc 2 | ? |  |  |  |  | ",
            "|   |   | \\f2 S | \\b 0.50000 | \\b 0.00000 | \\b 0.00000 | \\b 0.50000"}));
}

// The pictures are the engine's plot of each direction on 400 x 150 pixels, drawn in grey.
TEST(SpectrumLinesPng, DrawsEachDirectionOn400By150Pixels) {
    // These tests run without the fixture, so the global header is started afresh and does not
    // depend on what an earlier test left in it.
    g_output_header = SystemRecord{};
    g_output_header.quake_zone = 2;
    g_output_header.importance = 1.0;
    for (double& q : g_output_header.behaviour) q = 1.0;
    g_output_header.vertical_share = 0.7;
    // A white picture of the same size from the same encoder: a result that differs from it has
    // something drawn on it.
    const std::vector<unsigned char> blank =
        png_encode_grey(400, 150, std::vector<std::uint8_t>(400 * 150, 255));
    std::vector<std::vector<unsigned char>> pictures;
    // The directions are bit values: 1 horizontal, 2 orthogonal, 4 vertical.
    for (int direction : {1, 2, 4}) {
        const std::vector<unsigned char> png = spectrum_lines_png(direction);
        const auto size = png_size(png);
        ASSERT_TRUE(size) << direction;
        EXPECT_EQ(size->width, 400u);
        EXPECT_EQ(size->height, 150u);
        EXPECT_NE(png, blank) << direction;
        pictures.push_back(png);
    }
    // Compares the horizontal with the vertical spectrum. The two horizontal directions have equal
    // behaviour factors here and are not compared with each other.
    EXPECT_NE(pictures[0], pictures[2]);
}

TEST(SpectrumMassShares, SplitTheModesRatiosByTheDirectionAngle) {
    // With cos² 30° = 0.75 and sin² 30° = 0.25 the orthogonal share is 0.6 · 0.25 + 0.2 · 0.75 =
    // 0.30. Turning the axes keeps the sum of both, 0.50 + 0.30 = 0.6 + 0.2, and leaves the
    // vertical share alone.
    const SpectrumMassShares s = spectrum_mass_shares(30.0, {{0.6, 0.2, 0.1}});
    EXPECT_NEAR(s.h, 0.6 * 0.75 + 0.2 * 0.25, 1e-12);
    EXPECT_NEAR(s.h, 0.50, 1e-12);
    EXPECT_NEAR(s.o, 0.30, 1e-12);
    EXPECT_NEAR(s.v, 0.10, 1e-12);
}

// One mode (mass ratios 0.6, 0.2, 0.1) used of two, the three directions at 30°.
struct ProtocolSpectrumRow {
    const char* name;
    // Zone and soil are positions counted from zero in the tables of the chosen code: zone 1
    // prints as 2, soil 2 as C-R under DIN 4149.
    int code, zone, soil;
    std::string heading;
    std::string ground;
};

void PrintTo(const ProtocolSpectrumRow& row, std::ostream* os) {
    *os << row.name;
}

class Spectra : public ProtocolChapters,
                public ::testing::WithParamInterface<ProtocolSpectrumRow> {};

TEST_P(Spectra, ShowGroundDataSharesAndAngles) {
    const ProtocolSpectrumRow& row = GetParam();
    edit_system([&row](SystemRecord& s) {
        s.quake_code = row.code;
        s.quake_zone = row.zone;
        s.ground_class = row.soil;
        s.importance = 1.2;
        s.quake_angle = 30;
        // 1 + 2 + 4, so the three directions are written.
        s.quake_dirs = 7;
        s.vertical_share = 0.7;
        s.behaviour[0] = 1.5;
        s.behaviour[1] = 1.6;
        s.behaviour[2] = 1.0;
        // One of the two modes stored below counts, so the shares are 50, 30 and 10 %; with both,
        // whose ratios are equal, they would double.
        s.nfreq_used = 1;
        // Ground acceleration, soil factor, the factor β and the periods TB, TC and TD. They
        // appear in the expected text for code 2 alone, though they are set for each row.
        s.spectrum_en[0] = 2.5;
        s.spectrum_en[1] = 1.2;
        s.spectrum_en[2] = 0.2;
        s.spectrum_en[3] = 0.15;
        s.spectrum_en[4] = 0.5;
        s.spectrum_en[5] = 2.0;
    });
    for (int i = 1; i <= 2; ++i) {
        DynaRecord d;
        d.freq = i;
        d.mass_ratio[0] = 0.6;
        d.mass_ratio[1] = 0.2;
        d.mass_ratio[2] = 0.1;
        dbm_put(CHAP_DYNA, i, &d);
    }
    koll_set_factor(0, 1, 1.0);
    // Too small to be listed: the last expected row names cases 1 and 3 and leaves case 2 out.
    koll_set_factor(0, 2, 0.005);
    koll_set_factor(0, 3, -0.5);
    std::vector<std::string> expected = {
        row.heading,
        row.ground,
        "|   |   |  ",
        "| \\ql\\b Antwortspektrum R1: |   | \\b horizontal",
        "| \\ql beteiligte Masse | 50.00 | \\ql %",
        "| \\ql Verhaltensbeiwert q = | 1.50 |  ",
        "| \\ql globale Richtung  {\\f2 f}{\\sub Z} = | 30.00 | \\ql °"};
    // The three periods belong to code 2 and stand once, under the horizontal spectrum R1; R2 and
    // R3 do not repeat them.
    if (row.code == 2)
        expected.insert(expected.end(),
                        {"| T{\\sub B} = | 0.15 | \\ql s", "| T{\\sub C} = | 0.50 | \\ql s",
                         "| T{\\sub D} = | 2.00 | \\ql s"});
    // R2 stands at right angles to R1, so its angle is 30 + 90 = 120°. R3 has no angle and shows
    // the vertical share of 0.7 as 70 %.
    expected.insert(
        expected.end(),
        {"|   |   |  ", "| \\ql\\b Antwortspektrum R2: |   | \\b orthogonal",
         "| \\ql beteiligte Masse | 30.00 | \\ql %", "| \\ql Verhaltensbeiwert q = | 1.60 |  ",
         "| \\ql globale Richtung  {\\f2 f}{\\sub Z} = | 120.00 | \\ql °", "|   |   |  ",
         "| \\ql\\b Antwortspektrum R3: |   | \\b vertikal",
         "| \\ql beteiligte Masse | 10.00 | \\ql %", "| \\ql Verhaltensbeiwert q = | 1.00 |  ",
         "| \\ql abgemindert auf | 70.00 | \\ql %",
         "| \\ql Die Auswertung erfolgt für die ersten 1 von 2 ermittelten Eigenformen",
         "| \\ql Die Masse resultiert aus den in Richtung des Eigengewichtes wirkenden "
         "Anteilen des Kollektivs:",
         "| \\qc\\b 0 | \\ql  1.00*(1) -0.50*(3)"});
    EXPECT_EQ(lines({OUT_SPECTRA}), expected);
}

// Positions outside a table, zone 4 under SIA 261 and soil 6 under DIN EN 1998-1/NA, must print
// "?" and leave the rest of the line intact. EN 1998-1 prints its parameters in place of zone and
// soil class.
INSTANTIATE_TEST_SUITE_P(
    Codes, Spectra,
    ::testing::Values(
        ProtocolSpectrumRow{"Din4149", 0, 1, 2, "#2 Antwortspektren nach DIN 4149:2005",
                            "| \\ql\\b Erdbebenzone 2 | \\b Bau-, Untergrundklasse C-R | \\b "
                            "Bedeutungsbeiwert {\\f2 g}{\\sub  I} = 1.20"},
        ProtocolSpectrumRow{
            "SiaZoneOutsideItsTable", 1, 4, 4, "#2 Antwortspektren nach SIA 261:2003",
            "| \\ql\\b Erdbebenzone ? | \\b Baugrundklasse E | \\b Bedeutungsfaktor "
            "{\\f2 g}{\\sub  f} = 1.20"},
        ProtocolSpectrumRow{"DinEnSoilOutsideItsTable", 3, 2, 6,
                            "#2 Antwortspektren nach DIN EN 1998-1/NA:2011-01",
                            "| \\ql\\b Erdbebenzone 3 | \\b Bau-, Untergrundklasse ? | \\b "
                            "Bedeutungsbeiwert {\\f2 g}{\\sub  I} = 1.20"},
        ProtocolSpectrumRow{
            "En1998", 2, 0, 0, "#2 Antwortspektren EN 1998-1:2004",
            "| \\ql\\b a{\\sub gR} = 2.50 m/s² | \\b S = 1.20, {\\f2 b} = 0.20 | \\b "
            "Bedeutungsbeiwert {\\f2 g}{\\sub  I} = 1.20"}),
    [](const ::testing::TestParamInfo<ProtocolSpectrumRow>& p) {
        return std::string(p.param.name);
    });

}  // namespace
}  // namespace rumo::test
