// Member-design positions written from small models and read back by xmllint, an independent
// reader: the material block, the fields and node indexes of a chain, load thresholds and limits,
// the design-code rows, the section database beside the file, the self weight of the chain's own
// material, and the questions and paths around the file.
#include "handover/member_design.h"
#include "platform/host/atomic_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "handover/material_block.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Collects what the command prints until the pipe ends. The status is the one pclose gives, 0 for
// a command that succeeded; if the pipe cannot be opened, the output is empty and the caller's
// status keeps its old value.
std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int rc = ::pclose(pipe);
    if (status) *status = rc;
    return out;
}

// The tests write their files first and ask this afterwards, so without xmllint the writer still
// runs and only the reading back is skipped.
bool have_xmllint() {
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

// The value of an XPath expression over the file, as xmllint prints it.
std::string xpath(const fs::path& file, const std::string& expr) {
    // The shell gets the expression in single quotes, so an expression may hold double quotes but
    // no single ones. Error output is dropped: a query that fails gives an empty string, which
    // then differs from the expected text.
    std::string out = run("xmllint --xpath '" + expr + "' '" + file.string() + "' 2>/dev/null");
    // xmllint ends its output with a line break; one is removed so that results compare with plain
    // literals.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool well_formed(const fs::path& file) {
    // Starting from -1 makes a pipe that never opened count as not well formed.
    int status = -1;
    run("xmllint --noout '" + file.string() + "' 2>&1", &status);
    return status == 0;
}

// A number as xmllint prints it, read in the "C" form whatever the test's locale.
double number(const std::string& text) {
    // NaN is near no number, so a text that sets no value fails the comparison instead of passing
    // as 0.
    double v = std::nan("");
    kvdom_parse_double(text, v);
    return v;
}

// Returns the bytes unchanged; a file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works for row types that have a name field; googletest accepts only letters, digits and
// underscores there, so row names must keep to them.
template <class P>
std::string row_name(const ::testing::TestParamInfo<P>& p) {
    return p.param.name;
}

// ---------------------------------------------------------------------------------------------
// The material block.

struct FloorRow {
    const char* name;
    // The strengths as entered; the line below holds what the file must show for them.
    double fykt, fuk;
    double fykt_written, fuk_written;
};

void PrintTo(const FloorRow& row, std::ostream* os) {
    *os << row.name;
}

class MaterialFloors : public ::testing::TestWithParam<FloorRow> {};

// The floors are 215 for fykt and 360 for fuk. A smaller entry, including the 0 of a field not
// entered, is raised to the floor, and a larger one is written as it is.
TEST_P(MaterialFloors, ThickPartsAndTensileStrengthHaveTheirFloors) {
    const FloorRow& row = GetParam();
    test::TempDir dir;
    const fs::path file = dir / "m.kvx";
    // Both kinds must give the same numbers, so the floors do not depend on the kind of material.
    for (const int kind : {MAT_STEEL, MAT_ALUMINIUM}) {
        MateRecord m;
        m.kind = kind;
        m.E = 210000;
        // The order within strength is fyk, fykt, fuk, as the property names queried below show.
        m.strength[0] = 235;
        m.strength[1] = row.fykt;
        m.strength[2] = row.fuk;
        const int doc = KVDOM_CreateDoc(file.c_str());
        position_write_material(KVDOM_GetRootElement(doc), m);
        ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
        KVDOM_CloseDoc(doc);
        if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
        // number() prints a whole value without decimals, so the expected double is cut to an int
        // to give the same text, 215 and not 215.000000.
        EXPECT_EQ(xpath(file, "number(/root/Eigenschaft[@Kurzname=\"fykt\"]/@Wert01)"),
                  std::to_string(static_cast<int>(row.fykt_written)))
            << "kind " << kind;
        EXPECT_EQ(xpath(file, "number(/root/Eigenschaft[@Kurzname=\"fuk\"]/@Wert01)"),
                  std::to_string(static_cast<int>(row.fuk_written)))
            << "kind " << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MaterialFloors,
                         ::testing::Values(FloorRow{"not_entered", 0, 0, 215, 360},
                                           FloorRow{"at_the_floors", 215, 360, 215, 360},
                                           FloorRow{"above_the_floors", 225, 510, 225, 510}),
                         row_name<FloorRow>);

// Only the first strength is entered here, so the rows for fykt and fuk show their floors of 215
// and 360.
TEST(MaterialBlock, EightPropertiesWithTheirTextsInOrder) {
    test::TempDir dir;
    const fs::path file = dir / "m.kvx";
    MateRecord m;
    m.E = 210000;
    m.G = 81000;
    m.strength[0] = 235;
    m.alpha_t = 1.2e-5;
    m.gamma_m = 1.1;
    m.gamma = 78.5;
    const int doc = KVDOM_CreateDoc(file.c_str());
    KvdomElement root = KVDOM_GetRootElement(doc);
    position_write_material(root, m);
    position_write_material(nullptr, m);  // nothing below nothing
    ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
    KVDOM_CloseDoc(doc);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    ASSERT_TRUE(well_formed(file));
    // Also shows that the call with a null element added nothing to this document.
    EXPECT_EQ(xpath(file, "count(/root/Eigenschaft)"), "8");
    // Compared character by character, spelling and units included, so a change to a text in the
    // writer has to be made here too.
    const char* rows[8][5] = {
        {"Elastizitätsmodul", "E", "F/L2", "N/mm²", "210000"},
        {"Schubmodul", "G", "F/L2", "MN/m²", "81000"},
        {"Sreckgrenze", "fyk", "F/L2", "MN/m²", "235"},
        {"Sreckgrenze t>40mm", "fykt", "F/L2", "MN/m²", "215"},
        {"Zugfestigkeit", "fuk", "F/L2", "MN/m²", "360"},
        {"Temperatur-Beiwert", "alpha_t", "", "", "1.2e-05"},
        {"Teilsicherheitsbeiwert", "gamma_m", "", "", "1.1"},
        {"spezifisches Gewicht", "gamma", "F/L3", "kN/m³", "78.5"},
    };
    const char* attrs[5] = {"Name", "Kurzname", "Dimension", "Einheit", "Wert01"};
    // XPath counts from 1, hence i + 1. Addressing properties by position and not by short name is
    // what checks their order.
    for (int i = 0; i < 8; ++i)
        for (int a = 0; a < 5; ++a)
            EXPECT_EQ(xpath(file, "string(/root/Eigenschaft[" + std::to_string(i + 1) + "]/@" +
                                      attrs[a] + ")"),
                      rows[i][a])
                << "property " << i + 1 << " " << attrs[a];
}

// ---------------------------------------------------------------------------------------------
// Positions.

// A chain along x of three members with 1, 2 and 1 segments (2 m, 1.5 + 1.5 m, 2 m) of an IPE 300
// in steel, with the position "pos.rmo" in a folder of its own and the shipped template.
class MemberDesign : public ::testing::Test {
  protected:
    // The order matters: the folders and the current file come first, then the empty model and the
    // section databases, and build_model last, because it stores records and updates the sections.
    void SetUp() override {
        host_set_config_dir(dir_ / "config");
        fs::create_directories(dir_ / "projekt");
        position_ = dir_ / "projekt" / "pos.rmo";
        RTFX_SetCurrentFile(("\"" + position_.string() + "\"").c_str());
        host_set_suite_value("vorlagendir", RUMO_TEMPLATE_SOURCE);
        model_init(SYS_SPACE_FRAME);
        section_db_connect();
        // The project database is created new beside the position, while the profile database is
        // opened as it stands.
        g_section_db.project = TEQ_DB_Open((dir_ / "projekt" / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        // A fatal failure in SetUp keeps the test body from running, so no test works without the
        // profiles.
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
        g_collective_marks.fill(0);
        build_model();
    }
    // Undoes SetUp in reverse: section objects go before the databases are closed, and the handles
    // are reset so that the next test does not find closed ones in the global.
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
    }

    // Stores material 1 again under the same number. The section refers to it by number, so a test
    // can call this after SetUp to give the whole chain another material.
    void material(int kind, double gamma) {
        MateRecord m;
        m.nr = 1;
        m.kind = kind;
        std::strcpy(m.name, kind == MAT_STEEL ? "S 235" : "EN AW-6082 T6");
        m.E = kind == MAT_STEEL ? 210000 : 70000;
        m.G = kind == MAT_STEEL ? 81000 : 27000;
        m.gamma = gamma;
        m.gamma_m = 1.1;
        m.strength[0] = 235;
        dbm_put(CHAP_MATE, 1, &m);
    }

    // Builds bottom up: the material, the section that refers to it, the nodes, the members with
    // their segments, and then the load cases and system settings.
    void build_model() {
        material(MAT_STEEL, 78.5);
        QuerRecord q;
        q.nr = 1;
        q.material = 1;
        q.npro = 1;
        std::strcpy(q.name, "IPE 300");
        for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
        for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        dbm_put(CHAP_QUER, 1, &q);
        sections_update();
        // The nodes lie where the member lengths add up: 0, 2, 2 + 3 = 5 and 5 + 2 = 7.
        const double xs[4] = {0, 2, 5, 7};
        for (int i = 0; i < 4; ++i) {
            KnotRecord k;
            k.nr = i + 1;
            k.x = xs[i];
            dbm_put(CHAP_KNOT, k.nr, &k);
        }
        // One, two and one segments make four fields behind the start, so node indexes in the
        // written file run from 0 to 4, although the model has only four nodes.
        const std::vector<std::vector<float>> segments = {{2}, {1.5f, 1.5f}, {2}};
        for (int m = 0; m < 3; ++m) {
            StabRecord s;
            s.nr = m + 1;
            // Each member starts at the node where the one before it ends, which lets the three
            // join into one chain.
            s.node_a = m + 1;
            s.node_b = m + 2;
            s.nseg = static_cast<int>(segments[m].size());
            for (int k = 0; k < s.nseg; ++k) {
                s.seg_quer[k] = 1;
                s.seg_len[k] = segments[m][k];
            }
            // Taken from the nodes, so xs and the segment lengths have to agree: member 2 has 5 -
            // 2 = 3 = 1.5 + 1.5.
            s.length = xs[m + 1] - xs[m];
            dbm_put(CHAP_STAB, s.nr, &s);
        }
        // The numbers after the name are action, load group, category and kled. Load case 2 has
        // action 0 and so belongs to none, which makes load case 3 the second one that is handed
        // over.
        load_case(1, "Eigengewicht", 1, 0, 0, 0);
        load_case(2, "ohne Einwirkung", 0, 0, 0, 0);
        load_case(3, "Schnee", 2, 3, 5, 2);
        SystemRecord sys;
        // Reads the record first so that the settings not touched here keep the values model_init
        // gave them.
        dbm_get(CHAP_RUMO, 1, &sys);
        sys.self_weight_lc = 1;
        sys.gravity[0] = 0;
        sys.gravity[1] = 0;
        // The length of 2 lets the tests see whether the direction is normalised: the file must
        // show -1, not -2.
        sys.gravity[2] = -2;  // not of unit length
        sys.norm = 100;
        sys.superposition = 3;
        sys.gamma_g = 1.35;
        dbm_put(CHAP_RUMO, 1, &sys);
    }

    // Stores one load case; an action of 0 keeps it and its loads out of the linear position.
    static void load_case(int nr, const char* name, int action, int group, int cat, int kled) {
        StlbRecord l;
        l.nr = nr;
        std::strcpy(l.name, name);
        l.action = action;
        l.load_group = group;
        l.load_cat = cat;
        l.kled = kled;
        dbm_put(CHAP_STLB, nr, &l);
    }

    // A prepared member load: start and end on the axis and the two component triples.
    void member_load(int member, int lc, int type, double a, double b, std::array<double, 6> c) {
        // A member finds its loads through load_first and load_count, that is as one unbroken run
        // of record numbers. All loads of one member must therefore be added one after another;
        // switching to another member and back would make the run cover foreign loads.
        LastRecord l;
        l.target_kind = LOAD_ON_MEMBER;
        l.target = member;
        l.lc = lc;
        l.type = type;
        l.pos_start = a;
        l.pos_end = b;
        for (int i = 0; i < 6; ++i) l.comp[i] = c[static_cast<size_t>(i)];
        // loads_ numbers the records across all members, starting at 1.
        const int nr = dbm_put(CHAP_LAST, ++loads_, &l);
        StabRecord s;
        dbm_get(CHAP_STAB, member, &s);
        // Only the first load sets the start of the run; later ones lengthen it.
        if (s.load_count == 0) s.load_first = nr;
        ++s.load_count;
        dbm_put(CHAP_STAB, member, &s);
    }

    // Linear end forces of member `member` for the load case at sorted position p (0-based) of
    // the three load cases: start forces S and end forces E (N, Vy, Vz, Mx, My, Mz).
    void member_result(int member, int p, int lc, std::array<double, 6> start,
                       std::array<double, 6> end) {
        StabRecord s;
        dbm_get(CHAP_STAB, member, &s);
        // Three records per member, one per load case: member 1 starts at 1, member 2 at 4, member
        // 3 at 7. With p = 2, load case 3 of member 2 becomes record 6.
        s.res_first[RES_EVLB] = (member - 1) * 3 + 1;
        dbm_put(CHAP_STAB, member, &s);
        ResultRecord r;
        r.source = RESULT_LINEAR;
        r.kind = RESULT_MEMBER;
        r.obj = member;
        r.case_nr = lc;
        for (int i = 0; i < 6; ++i) {
            // The six start forces begin at val[6] and the six end forces at val[18].
            r.val[6 + i] = start[static_cast<size_t>(i)];
            r.val[18 + i] = end[static_cast<size_t>(i)];
        }
        dbm_put(CHAP_EVLB, s.res_first[RES_EVLB] + p, &r);
    }

    // Results of load case 3: joints at node indexes 0 (force 10 = the limit), 1 (moment 5 = its
    // limit, force 5 below), 3 (force 20) and 4 (force 15).
    void joint_results() {
        // Load cases 1 and 2 get zero forces for every member, which fills the records in front of
        // load case 3 and gives no joint loads.
        for (int m = 1; m <= 3; ++m)
            for (int p = 0; p < 2; ++p) member_result(m, p, p + 1, {}, {});
        // The load at a joint is the negated sum of the end forces meeting there. Node index 0:
        // 10. Index 1: 2 + 3 = 5 of force and 5 of moment. Index 3: 20 + 0. Index 4: 15. Index 2
        // is the segment boundary inside member 2 and no joint.
        member_result(1, 2, 3, {0, 0, -10, 0, 0, 0}, {0, 0, -2, 0, 0, 0});
        member_result(2, 2, 3, {0, 0, -3, 0, -5, 0}, {0, 0, -20, 0, 0, 0});
        member_result(3, 2, 3, {0, 0, 0, 0, 0, 0}, {0, 0, -15, 0, 0, 0});
    }

    // Fills the global chain that the writers read, so each test calls it before writing. Group -1
    // stands for the whole system.
    int chain(int group = -1) {
        std::string message;
        g_member_chain_count = chain_build(group, CHAIN_DESIGN, g_member_chain, message);
        EXPECT_EQ(g_member_chain_count, 3) << message;
        return g_member_chain_count;
    }

    // Group -1 appears as 000 in the name; the file of a nonlinear letter carries that letter
    // behind the number.
    fs::path lb_file() const { return dir_ / "projekt" / "pos~BD-000.kvx"; }

    // Declared first and so destroyed last, after the other members.
    test::TempDir dir_;
    fs::path position_;
    int loads_ = 0;
    // Records the message boxes and answers questions with what the test has set through answer().
    test::RecordingMessages boxes_;
};

TEST_F(MemberDesign, ChainFieldsSectionsAndJointNodeIndexes) {
    joint_results();
    chain();
    // The last two arguments are the joint limits for force and moment, chosen to match
    // joint_results: a value equal to its limit is still written.
    ASSERT_EQ(member_design_write_lb(-1, 0, 0, 10.0, 5.0), MEMBER_DESIGN_WRITTEN);
    const fs::path f = lb_file();
    ASSERT_TRUE(fs::exists(f));
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    ASSERT_TRUE(well_formed(f));

    // The second argument is 0 here and gives S3; the next test passes 1 and gets S4.
    EXPECT_EQ(xpath(f, "string(/root/@modulename)"), "S3");
    EXPECT_EQ(xpath(f, "string(/root/rumo_bd/@Stabzug)"), "-1");
    EXPECT_EQ(xpath(f, "string(/root/input/@freeText)"), "Stabzug, Gruppe 000 Gesamtsystem");
    const fs::path teq = dir_ / "projekt" / "pos~BD-000.teq";
    EXPECT_EQ(xpath(f, "string(/root/input/@additionalTEQ)"), teq.string());

    // Fields: the start, then one per segment; the supports at both ends.
    EXPECT_EQ(xpath(f, "string(/root/input/system/@numOfFields)"), "5");
    EXPECT_EQ(xpath(f, "count(/root/input/system/*)"), "5");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(xpath(f, "name(/root/input/system/*[" + std::to_string(i + 1) + "])"),
                  "field_" + std::to_string(i));
    EXPECT_EQ(xpath(f, "string(/root/input/system/field_0/support/@cx)"), "-1");
    EXPECT_EQ(xpath(f, "string(/root/input/system/field_4/support/@cx)"), "0");
    EXPECT_EQ(xpath(f, "string(/root/input/system/field_4/support/@cmx)"), "-1");
    EXPECT_EQ(xpath(f, "count(/root/input/system/*/support)"), "2");
    // field_1 is member 1, so field_2 is the first half of the middle member.
    EXPECT_EQ(xpath(f, "string(/root/input/system/field_2/@length)"), "1.5");
    const std::string section = "/root/input/system/field_3/section";
    // Names carry the record number in brackets, which keeps them apart in the file and is the key
    // under which the section database is asked at the end of this test.
    EXPECT_EQ(xpath(f, "string(" + section + "/@profName)"), "(1)IPE 300");
    EXPECT_EQ(xpath(f, "string(" + section + "/@bVoute)"), "0");
    EXPECT_EQ(xpath(f, "string(" + section + "/@profFamily)"),
              (dir_ / "projekt" / "pos~BD-000").string());
    EXPECT_EQ(xpath(f, "string(" + section + "/@strMaterial)"), "(1)S 235");
    EXPECT_EQ(xpath(f, "string(" + section + "/mate/Objekt/@Name)"), "(1)S 235");
    EXPECT_EQ(xpath(f, "count(" + section + "/mate/Objekt/Eigenschaft)"), "8");

    // Joint loads of load case 3 (the second action): force at its limit, moment alone at its
    // limit, two forces; nothing where both stay below.
    const std::string joints = "/root/input/loads/*[@LCGen=2 and @ltype=10]";
    // Load case 3 is found under 2, because it has the second action and load case 2 is not handed
    // over.
    EXPECT_EQ(xpath(f, "count(" + joints + ")"), "4");
    std::string nodes;
    for (int i = 1; i <= 4; ++i)
        nodes += xpath(f, "string(" + joints + "[" + std::to_string(i) + "]/@node)") + " ";
    // Index 2 is missing, since the chain has no joint there. These are indexes along the fields,
    // whereas the descriptions checked below name model nodes: index 0 is node 1.
    EXPECT_EQ(nodes, "0 1 3 4 ");
    // The start force of member 1 was -10, so the joint load has the opposite sign.
    EXPECT_EQ(xpath(f, "string(" + joints + "[1]/@val0)"), "10");
    EXPECT_EQ(xpath(f, "string(" + joints + "[1]/@direction)"), "2");
    EXPECT_EQ(xpath(f, "string(" + joints + "[1]/@lc)"), "2");
    EXPECT_EQ(xpath(f, "string(" + joints + "[1]/@desc)"), "3: Schnee (Knoten 1)");
    // The limits apply to force and moment separately: the force of 5 stays below 10 and leaves no
    // attribute, while the moment of 5 reaches its limit.
    EXPECT_EQ(xpath(f, "count(" + joints + "[2]/@val0)"), "0");
    EXPECT_EQ(xpath(f, "string(" + joints + "[2]/@val1)"), "5");
    EXPECT_EQ(xpath(f, "string(" + joints + "[3]/@val0)"), "20");
    EXPECT_EQ(xpath(f, "string(" + joints + "[4]/@val0)"), "15");
    EXPECT_EQ(xpath(f, "string(" + joints + "[4]/@desc)"), "3: Schnee (Knoten 4)");

    // The section database beside the file holds the profile under the name the file gives.
    const int db = TEQ_DB_Open(teq.string(), TEQ_DB_OPEN);
    ASSERT_GE(db, 0) << TEQ_DB_LastError();
    SectionEntry entry;
    // The key is the profile name from the file with a backslash in front; 0 means it was found.
    EXPECT_EQ(TEQ_DB_GetProject(db, "\\(1)IPE 300", entry), 0);
    EXPECT_FALSE(entry.data.empty());
    TEQ_DB_Close(db);
}

TEST_F(MemberDesign, LoadCasesActionsAndMemberLoads) {
    // Load case 2 has no action: its load is never handed over.
    member_load(2, 2, LOAD_SLZ, 0, 3, {0, 0, -7, 0, 0, 0});
    // A distributed load along the whole middle member, varying linearly.
    member_load(2, 3, LOAD_SLZ, 0.5, 2.5, {0, 0, -4, 0, 0, -1});
    // A point force whose x component is at the threshold and y just above it.
    member_load(3, 3, LOAD_FLS, 1.0, 1.0, {0.001, 0.0011, -0.001, 0, 0, 0});
    // A point moment about z, and a temperature difference across z.
    member_load(1, 3, LOAD_MLS, 0.5, 0.5, {0, 0, 0, 0, 0, 2.5});
    member_load(1, 3, LOAD_TMZ, 0, 2, {0, 0, 10, 0, 0, 1});
    chain();
    // Joint limits this high keep joint loads out, so the loads counted below come from self
    // weight and member loads alone.
    ASSERT_EQ(member_design_write_lb(-1, 1, 0, 1e9, 1e9), MEMBER_DESIGN_WRITTEN);
    const fs::path f = lb_file();
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    ASSERT_TRUE(well_formed(f));
    EXPECT_EQ(xpath(f, "string(/root/@modulename)"), "S4");

    // The load cases with an action, and one action element per action in action order.
    EXPECT_EQ(xpath(f, "count(/root/input/lastUeberlagerung/lastfaelle/lastfall)"), "2");
    EXPECT_EQ(xpath(f, "string(/root/input/lastUeberlagerung/lastfaelle/lastfall[2]/@einw)"), "2");
    const std::string act = "/root/input/lastUeberlagerung/einwirkungen/einwirkung";
    EXPECT_EQ(xpath(f, "count(" + act + ")"), "2");
    EXPECT_EQ(xpath(f, "string(" + act + "[2]/@indexGruppe)"), "3");
    EXPECT_EQ(xpath(f, "string(" + act + "[2]/@indexKategorie)"), "5");
    EXPECT_EQ(xpath(f, "string(" + act + "[2]/@indexKLED)"), "2");
    EXPECT_EQ(xpath(f, "string(/root/input/lastUeberlagerung/@GInfFactor)"), "1");

    const std::string loads = "/root/input/loads";
    // The count attribute has to agree with the number of child elements.
    EXPECT_EQ(xpath(f, "string(" + loads + "/@numOfLoads)"), xpath(f, "count(" + loads + "/*)"));
    // Self weight in load case 1: gravity of unit length in the first member's axes.
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_0/@ltype)"), "11");
    // One load spans the whole chain: 2 + 3 + 2 = 7.
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_0/@length)"), "7");
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_0/@val0)"), "78.5");
    // The stored gravity of -2 is brought to unit length, and the specific weight stands
    // separately in val0.
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_0/@val3)"), "-1");
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_0/@desc)"), "1: Eigengewicht");
    EXPECT_EQ(xpath(f, "count(" + loads + "/*[@LCGen=1])"), "1");

    // Load case 3: distributed load at node 1 (after the one field of member 1).
    const std::string dist = loads + "/*[@ltype=1]";
    EXPECT_EQ(xpath(f, "count(" + dist + ")"), "1");
    EXPECT_EQ(xpath(f, "string(" + dist + "/@node)"), "1");
    EXPECT_EQ(xpath(f, "string(" + dist + "/@direction)"), "2");
    EXPECT_EQ(xpath(f, "string(" + dist + "/@offset)"), "0.5");
    EXPECT_EQ(xpath(f, "string(" + dist + "/@length)"), "2");
    // The second triple is the slope per metre: -4 - 1 * 0.5 = -4.5 at the start and -4 - 1 * 2.5
    // = -6.5 at the end. The length is 2.5 - 0.5 = 2.
    EXPECT_EQ(xpath(f, "string(" + dist + "/@val0)"), "-4.5");
    EXPECT_EQ(xpath(f, "string(" + dist + "/@val1)"), "-6.5");
    EXPECT_EQ(xpath(f, "string(" + dist + "/@lc)"), "2");
    EXPECT_EQ(xpath(f, "string(" + dist + "/@desc)"), "3: Schnee");
    // Point force at node 3: only the y component (0.0011) passes; 0.001 is no load.
    const std::string point = loads + "/*[@ltype=10 and @node=3]";
    // The z component of -0.001 is at the threshold as well and is left out like x, so one element
    // remains of three components.
    EXPECT_EQ(xpath(f, "count(" + point + ")"), "1");
    EXPECT_EQ(xpath(f, "string(" + point + "/@direction)"), "1");
    EXPECT_EQ(xpath(f, "string(" + point + "/@val0)"), "0.0011");
    // Point moment on member 1 in val1, temperature with its mean value.
    const std::string moment = loads + "/*[@ltype=10 and @node=0]";
    // Directions count from 0 for x, so 2 is the z axis of the moment.
    EXPECT_EQ(xpath(f, "string(" + moment + "/@direction)"), "2");
    EXPECT_EQ(xpath(f, "string(" + moment + "/@val0)"), "0");
    EXPECT_EQ(xpath(f, "string(" + moment + "/@val1)"), "2.5");
    // The mean over the 2 m of member 1: it runs from 10 to 10 + 1 * 2 = 12, which gives 11.
    EXPECT_EQ(xpath(f, "string(" + loads + "/*[@ltype=4]/@val1)"), "11");
    // Looks for the value itself, so the load of load case 2 would be found under whatever case it
    // was written.
    EXPECT_EQ(xpath(f, "count(" + loads + "/*[@val0=-7])"), "0");
}

struct CodeRow {
    const char* name;
    // What is stored in the system record; the two texts are what the info element must show for
    // it.
    int rule, norm;
    const char* lknorm;
    const char* info_norm;
};

void PrintTo(const CodeRow& row, std::ostream* os) {
    *os << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one of MemberDesign.
class MemberDesignCodes : public MemberDesign, public ::testing::WithParamInterface<CodeRow> {};

TEST_P(MemberDesignCodes, CombinationRuleAndDesignCode) {
    const CodeRow& row = GetParam();
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = row.rule;
    sys.norm = row.norm;
    dbm_put(CHAP_RUMO, 1, &sys);
    chain();
    ASSERT_EQ(member_design_write_lb(-1, 0, 0, 1, 1), MEMBER_DESIGN_WRITTEN);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    EXPECT_EQ(xpath(lb_file(), "string(/root/info/@lknorm)"), row.lknorm);
    EXPECT_EQ(xpath(lb_file(), "string(/root/info/@norm)"), row.info_norm);
    EXPECT_EQ(xpath(lb_file(), "string(/root/info/@laendercode)"), "0");
}

// lknorm follows the combination rule and norm the design code. Both mappings join cases: rules 2
// and 3 give 3, and codes 300 and 100 give 8.
INSTANTIATE_TEST_SUITE_P(Rows, MemberDesignCodes,
                         ::testing::Values(CodeRow{"din18800_din", 0, 200, "1", "7"},
                                           CodeRow{"din1055_ec_de", 1, 1100, "0", "31"},
                                           CodeRow{"sia_sia", 2, 300, "3", "8"},
                                           CodeRow{"ec_ec", 3, 100, "3", "8"}),
                         row_name<CodeRow>);

struct WeightRow {
    const char* name;
    int kind;
    double gamma;
    const char* written;
};

void PrintTo(const WeightRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberDesignWeight : public MemberDesign, public ::testing::WithParamInterface<WeightRow> {};

TEST_P(MemberDesignWeight, SelfWeightOfTheChainsOwnMaterial) {
    // Replaces the steel that SetUp stored, before the chain is built from the section using it.
    material(GetParam().kind, GetParam().gamma);
    chain();
    ASSERT_EQ(member_design_write_lb(-1, 0, 0, 1, 1), MEMBER_DESIGN_WRITTEN);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    EXPECT_EQ(xpath(lb_file(), "string(/root/input/loads/*[@ltype=11]/@val0)"), GetParam().written);
}

// The aluminium row would fail if the weight of steel were written for every material.
INSTANTIATE_TEST_SUITE_P(Rows, MemberDesignWeight,
                         ::testing::Values(WeightRow{"steel", MAT_STEEL, 78.5, "78.5"},
                                           WeightRow{"aluminium", MAT_ALUMINIUM, 27, "27"}),
                         row_name<WeightRow>);

// A zero vector has no direction, and bringing it to unit length would divide by zero. The load is
// left out instead, and the text search makes sure no other number in the file became NaN.
TEST_F(MemberDesign, ZeroGravityWritesNoSelfWeight) {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.gravity[2] = 0;
    dbm_put(CHAP_RUMO, 1, &sys);
    chain();
    ASSERT_EQ(member_design_write_lb(-1, 0, 0, 1, 1), MEMBER_DESIGN_WRITTEN);
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    ASSERT_TRUE(well_formed(lb_file()));
    EXPECT_EQ(xpath(lb_file(), "count(/root/input/loads/*[@ltype=11])"), "0");
    EXPECT_EQ(read_file(lb_file()).find("nan"), std::string::npos);
}

// The template has its own root name and extra elements, attributes and comments. The writer has
// to find its places by element and keep the rest, which is why the paths below start with
// /kvquil.
TEST_F(MemberDesign, ForeignTemplateContentStaysInOrder) {
    const fs::path templates = dir_ / "vorlagen";
    fs::create_directories(templates);
    std::ofstream(templates / MEMBER_DESIGN_TEMPLATE)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Vorlage des Programms -->\n"
           "<kvquil version=\"7\" modulename=\"S3\">\n"
           "  <vorne a=\"1\"/>\n"
           "  <info norm=\"0\" eigen=\"bleibt\"/>\n"
           "  <input>\n"
           "    <!-- Einstellungen -->\n"
           "    <lastUeberlagerung schneeHoehe=\"400\"><lastfaelle><lastfall lf=\"9\"/>"
           "</lastfaelle><einwirkungen/></lastUeberlagerung>\n"
           "    <calcSettings profOrientation=\"0\" fremd=\"x\"/>\n"
           "    <system numOfFields=\"1\"><field_0 alt=\"1\"/></system>\n"
           "    <mitte b=\"2\"/>\n"
           "    <loads numOfLoads=\"0\"/>\n"
           "  </input>\n"
           "  <hinten/>\n"
           "</kvquil>\n";
    host_set_suite_value("vorlagendir", templates.string());
    chain();
    ASSERT_EQ(member_design_write_lb(-1, 0, 0, 1, 1), MEMBER_DESIGN_WRITTEN);
    const fs::path f = lb_file();
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    ASSERT_TRUE(well_formed(f));
    const std::string text = read_file(f);
    const size_t c1 = text.find("<!-- Vorlage des Programms -->");
    const size_t c2 = text.find("<!-- Einstellungen -->");
    EXPECT_NE(c1, std::string::npos);
    EXPECT_NE(c2, std::string::npos);
    EXPECT_LT(c1, c2);
    // The root's children: the template's in their order, then what the writer added.
    std::string names;
    for (int i = 1; i <= 5; ++i)
        names += xpath(f, "name(/kvquil/*[" + std::to_string(i) + "])") + " ";
    // rumo_bd is not in the template and is appended behind the last child.
    EXPECT_EQ(names, "vorne info input hinten rumo_bd ");
    std::string input;
    for (int i = 1; i <= 5; ++i)
        input += xpath(f, "name(/kvquil/input/*[" + std::to_string(i) + "])") + " ";
    // lastUeberlagerung and calcSettings are filled in place. system and loads are written anew at
    // the end, which is why mitte now stands in front of both.
    EXPECT_EQ(input, "lastUeberlagerung calcSettings mitte system loads ");
    EXPECT_EQ(xpath(f, "string(/kvquil/@version)"), "7");
    EXPECT_EQ(xpath(f, "string(/kvquil/info/@eigen)"), "bleibt");
    EXPECT_EQ(xpath(f, "string(/kvquil/input/calcSettings/@fremd)"), "x");
    // Set by the writer over the template's 0, while the unknown attribute beside it stays.
    EXPECT_EQ(xpath(f, "string(/kvquil/input/calcSettings/@profOrientation)"), "1");
    EXPECT_EQ(xpath(f, "string(/kvquil/input/lastUeberlagerung/@schneeHoehe)"), "400");
    // The template's own load case and field are sample content and must not mix with those of the
    // model.
    EXPECT_EQ(xpath(f, "count(//lastfall[@lf=9])"), "0");
    EXPECT_EQ(xpath(f, "count(//field_0/@alt)"), "0");
}

// Declining and agreeing run against the same file, so the second half starts from the content
// that the first half must have left untouched.
TEST_F(MemberDesign, AnExistingPositionIsReplacedOnlyWhenTheUserAgrees) {
    chain();
    const fs::path f = lb_file();
    std::ofstream(f) << "<eigene/>";
    // The answer has to be set before the call that asks.
    boxes_.answer(0);
    EXPECT_EQ(member_design_write_lb(-1, 0, 0, 1, 1), MEMBER_DESIGN_DECLINED);
    EXPECT_EQ(read_file(f), "<eigene/>");
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].kind, BoxKind::question);
    EXPECT_NE(boxes_.boxes[0].text.find("pos~BD-000.kvx"), std::string::npos);
    boxes_.answer(1);
    EXPECT_EQ(member_design_write_lb(-1, 0, 0, 1, 1), MEMBER_DESIGN_WRITTEN);
    // The own content had no rumo_bd, so finding it shows that the file was replaced.
    EXPECT_NE(read_file(f).find("rumo_bd"), std::string::npos);
}

TEST_F(MemberDesign, FilesGoBesideThePositionWhateverTheWorkingFolder) {
    chain();
    const fs::path elsewhere = dir_ / "anderswo";
    fs::create_directories(elsewhere);
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process. It is set back before the first check, so
    // that a failure cannot leave later tests in a folder that is gone.
    fs::current_path(elsewhere);
    const int written = member_design_write_lb(-1, 0, 0, 1, 1);
    fs::current_path(before);
    EXPECT_EQ(written, MEMBER_DESIGN_WRITTEN);
    EXPECT_TRUE(fs::exists(lb_file()));
    EXPECT_TRUE(fs::exists(dir_ / "projekt" / "pos~BD-000.teq"));
    // A file written with a relative path would turn up here.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The folder is never created. The refusal comes without a message box, and the return value alone
// tells the caller.
TEST_F(MemberDesign, AMissingTemplateWritesNothing) {
    chain();
    host_set_suite_value("vorlagendir", (dir_ / "keine").string());
    EXPECT_EQ(member_design_write_lb(-1, 0, 0, 1, 1), MEMBER_DESIGN_NOT_WRITTEN);
    EXPECT_FALSE(fs::exists(lb_file()));
    EXPECT_TRUE(boxes_.boxes.empty());
}

// A section database that the disk or a file-size limit refuses: why names it with the system's
// reason, and no position file is left.
TEST_F(MemberDesign, ASectionDatabaseThatCannotBeWrittenIsSaidWithItsReason) {
    chain();
    // Every write through AtomicFile now fails the way the system reports a file that grew too
    // large, without filling a disk.
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = EFBIG;
        return -1;
    });
    std::string why;
    const int written = member_design_write_lb(-1, 0, 0, 1, 1, &why);
    // The hook is static and would make the writes of later tests fail too, so it goes before the
    // checks.
    AtomicFile::set_write_hook(nullptr);
    EXPECT_EQ(written, MEMBER_DESIGN_NOT_WRITTEN);
    EXPECT_NE(why.find("pos~BD-000.teq"), std::string::npos) << why;
    // The reason is the German text for EFBIG, so errno has to survive from the failed write up to
    // the message.
    EXPECT_NE(why.find("Datei zu groß"), std::string::npos) << why;
    // The position refers to the section database, so it must not stand there without one.
    EXPECT_FALSE(fs::exists(lb_file()));
}

// A folder, a pipe nobody writes into or a link to an endless device in place of the template:
// nothing is asked or written, and why names the template and what stands there; an existing
// position stays as it was.
class MemberDesignOddTemplate : public MemberDesign,
                                public ::testing::WithParamInterface<test::OddFile> {};

TEST_P(MemberDesignOddTemplate, WritesNothingAndSaysWhy) {
    chain();
    const fs::path templates = dir_ / "vorlagen";
    fs::create_directories(templates);
    const fs::path file = templates / MEMBER_DESIGN_TEMPLATE;
    test::make_odd_file(file, GetParam());
    host_set_suite_value("vorlagendir", templates.string());
    const fs::path f = lb_file();
    // With a position already there, a writer that asked before reading the template would show
    // its question; the empty box list below rules that out.
    std::ofstream(f) << "<eigene/>";
    std::string why;
    EXPECT_EQ(member_design_write_lb(-1, 0, 0, 1, 1, &why), MEMBER_DESIGN_NOT_WRITTEN);
    EXPECT_EQ(why,
              "Die Vorlage " + file.string() + " kann nicht gelesen werden.\n" + kNotPlainFile);
    EXPECT_TRUE(boxes_.boxes.empty()) << "no question before the refusal";
    EXPECT_EQ(read_file(f), "<eigene/>");
    // The template is checked before the section database is created, so no half of the pair is
    // left behind.
    EXPECT_FALSE(fs::exists(dir_ / "projekt" / "pos~BD-000.teq"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MemberDesignOddTemplate, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

struct LoadPointRow {
    const char* name;
    // Two digits: the tens digit chooses the point in y, the ones digit in z. 0 is the centroid, 1
    // the shear centre, 2 the minimum edge and 3 the maximum edge. Code 23 gives ey = -7.5 and ez
    // = 15.
    int code;
    double x;  // position along member 2 [m]
    double ey, ez;
};

void PrintTo(const LoadPointRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberDesignLoadPoint : public MemberDesign,
                              public ::testing::WithParamInterface<LoadPointRow> {};

TEST_P(MemberDesignLoadPoint, EccentricitiesOfTheSectionAtThePosition) {
    // IPE 300, doubly symmetric: shear centre in the centroid, edges at b/2 = 7.5 cm and
    // h/2 = 15 cm from it.
    StabRecord s;
    dbm_get(CHAP_STAB, 2, &s);
    // Values that no row expects, so a call that leaves one of them unset fails.
    double ey = -99, ez = -99;
    member_design_section_values(GetParam().code, GetParam().x, s, ey, ez);
    EXPECT_NEAR(ey, GetParam().ey, 1e-9);
    EXPECT_NEAR(ez, GetParam().ez, 1e-9);
}

// Member 2 is 3 m long: 3.0 still finds the section, while 3.5 lies beyond it and gives zeros
// although code 33 asks for edges. The position 2.0 falls into the second segment.
INSTANTIATE_TEST_SUITE_P(Rows, MemberDesignLoadPoint,
                         ::testing::Values(LoadPointRow{"centroid", 0, 1.0, 0, 0},
                                           LoadPointRow{"shear_centre", 11, 1.0, 0, 0},
                                           LoadPointRow{"minimum_edges", 22, 2.0, -7.5, -15},
                                           LoadPointRow{"maximum_edges", 33, 3.0, 7.5, 15},
                                           LoadPointRow{"mixed", 23, 0.0, -7.5, 15},
                                           LoadPointRow{"beyond_the_end", 33, 3.5, 0, 0}),
                         row_name<LoadPointRow>);

TEST_F(MemberDesign, NonlinearCollectivesOfOneLetterWithFactoredLoads) {
    // Collectives 1 and 2 of letter A are calculated; 1 is picked, 2 only listed; 3 is of B.
    for (int nr = 1; nr <= 3; ++nr) {
        StnbRecord c;
        c.nr = nr;
        c.nl_code = 1;
        c.letter = nr == 3 ? 1 : 0;
        dbm_put(CHAP_STNB, nr, &c);
    }
    // Only collective 1 is both taken and of the letter written. Collective 3 is taken as well,
    // but belongs to the other letter.
    g_collective_marks[1] = COLLECTIVE_TAKEN;
    g_collective_marks[2] = COLLECTIVE_LISTED;
    g_collective_marks[3] = COLLECTIVE_TAKEN;
    // The second argument is the load case, and 0 stands for the collective's own factor, which
    // multiplies all the others.
    koll_set_factor(1, 0, 1.1);
    koll_set_factor(1, 1, 1.35);
    koll_set_factor(1, 2, 0.009);  // left out
    koll_set_factor(1, 3, 1.5);
    member_load(2, 2, LOAD_SLZ, 0, 3, {0, 0, -7, 0, 0, 0});
    member_load(2, 3, LOAD_SLZ, 0, 3, {0, 0, -2, 0, 0, 0});
    chain();
    // The first argument is the letter, 0 for A, and gives the file name its final A. The group
    // follows it.
    ASSERT_EQ(member_design_write_nb(0, -1, 0, 0, 1, 1), MEMBER_DESIGN_WRITTEN);
    const fs::path f = dir_ / "projekt" / "pos~BD-000A.kvx";
    if (!have_xmllint()) GTEST_SKIP() << "xmllint missing";
    ASSERT_TRUE(well_formed(f));
    // The loads in this file already contain their factors.
    EXPECT_EQ(xpath(f, "string(/root/input/calcSettings/@bNoGammaPsi)"), "1");
    // The model's combination rule is 3, which gives 3 in a linear position; here the text is 1.
    EXPECT_EQ(xpath(f, "string(/root/info/@lknorm)"), "1");
    EXPECT_EQ(xpath(f, "string(/root/rumo_bd/@Llnb)"), "1");
    // One picked collective becomes one load case, whatever number of model load cases it
    // combines.
    EXPECT_EQ(xpath(f, "count(/root/input/lastUeberlagerung/lastfaelle/lastfall)"), "1");
    const std::string act = "/root/input/lastUeberlagerung/einwirkungen/einwirkung";
    EXPECT_EQ(xpath(f, "count(" + act + ")"), "1");
    EXPECT_EQ(xpath(f, "string(" + act + "/@indexGruppe)"), "2");
    EXPECT_EQ(xpath(f, "string(" + act + "/@indexKategorie)"), "1");
    const std::string loads = "/root/input/loads";
    // Self weight and load case 3. The load of -7 is missing because the factor 0.009 drops load
    // case 2.
    EXPECT_EQ(xpath(f, "count(" + loads + "/*)"), "2");
    // Self weight times the load case's factor and the collective's own.
    EXPECT_NEAR(number(xpath(f, "string(" + loads + "/load_0/@val0)")), 78.5 * 1.35 * 1.1, 1e-9);
    // The description shows the product, 1.35 * 1.1 = 1.485, with three decimals, and the model's
    // load case number in brackets.
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_0/@desc)"), "A1: 1.485 x (1) Eigengewicht");
    // Compared as a number, since the product -2 * 1.5 * 1.1 = -3.3 need not be exact in double.
    EXPECT_NEAR(number(xpath(f, "string(" + loads + "/load_1/@val0)")), -2 * 1.5 * 1.1, 1e-9);
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_1/@desc)"), "A1: 1.650 x (3) Schnee");
    EXPECT_EQ(xpath(f, "string(" + loads + "/load_1/@lc)"), "1");
}

}  // namespace
}  // namespace rumo
