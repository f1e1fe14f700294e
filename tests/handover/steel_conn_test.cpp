// Steel-connection detection on small structures of rolled profiles: the connection rules as
// rows, the cap of member ends per node, the table of positions, stored position files read back
// and dropped when the model no longer fits them, and the highlight colours.
#include "handover/steel_conn.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_state.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/xml/kvdom.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Section numbers of the fixture.
constexpr int IPE300 = 1;
constexpr int HEB200 = 2;
// TIMBER and ALU are stored with the same profile name as IPE300, "IPE 300", and differ from it
// only in material, so a test that swaps them checks the material rule alone.
constexpr int TIMBER = 3;
constexpr int ALU = 4;
// Hinge types.
constexpr int PINNED = 2;

// Each test starts from an empty space frame in its own temporary folder, adds nodes and members,
// and calls build() before it asks for candidates, because the queries read the table of member
// ends and not the records. Member ends are signed throughout: plus for the end at node_b, minus
// for the start at node_a, so member 2 running from b to c appears at b as -2.
class SteelConnFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir_ / "config");
        position_ = dir_ / "pos.rmo";
        // stored() writes its files into this folder under the stem "pos", so they count as
        // belonging to this position.
        RTFX_SetCurrentFile(("\"" + position_.string() + "\"").c_str());
        model_init(SYS_SPACE_FRAME);
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir_ / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        // A fatal failure here keeps the test body from running, so no test goes on without the
        // profile database.
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
        material(1, MAT_STEEL);
        material(2, MAT_TIMBER);
        material(3, MAT_ALUMINIUM);
        section(IPE300, "IPE 300", 1);
        section(HEB200, "HEB 200", 1);
        section(TIMBER, "IPE 300", 2);
        section(ALU, "IPE 300", 3);
        // Comes last among the section steps: by now both databases are open and the materials and
        // sections are stored.
        sections_update();
        GeleRecord g;
        g.nr = PINNED;
        // All springs start at -1 and only the two rotations DOF_RY and DOF_RZ drop to 0. That is
        // the whole difference from record 1 below, where each spring stays -1.
        for (double& s : g.spring) s = -1;
        g.spring[DOF_RY] = 0;
        g.spring[DOF_RZ] = 0;
        dbm_put(CHAP_GELE, PINNED, &g);
        // Supports and hinges share the numbering of this chapter: node(..., 1) refers to this
        // record, a member end with PINNED to record 2.
        GeleRecord sup;
        sup.nr = 1;
        for (double& s : sup.spring) s = -1;
        dbm_put(CHAP_GELE, 1, &sup);
    }
    // The databases, chapters and positions are globals that outlive the fixture object, so they
    // are reset here to keep one test's model out of the next. The section objects go before the
    // databases are closed.
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
        g_steel_conn_positions.fill({});
    }

    static void material(int nr, int kind) {
        MateRecord m;
        m.nr = nr;
        m.kind = kind;
        m.E = 210000;
        m.G = 81000;
        dbm_put(CHAP_MATE, nr, &m);
    }
    static void section(int nr, const char* name, int mat) {
        QuerRecord q;
        q.nr = nr;
        q.material = mat;
        q.npro = 1;
        std::strcpy(q.name, name);
        for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
        for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        dbm_put(CHAP_QUER, nr, &q);
    }
    // Nodes are numbered from 1 in the order of the calls, and tests rely on it: the first node
    // made is the "Knoten 1" looked for in a message.
    int node(double x, double y, double z, int support = 0) {
        KnotRecord k;
        k.nr = ++nodes_;
        k.x = x;
        k.y = y;
        k.z = z;
        k.support = support;
        dbm_put(CHAP_KNOT, k.nr, &k);
        return k.nr;
    }
    // Member from a to b with the direction angles the program keeps in the record.
    int member(int a, int b, int quer = IPE300, int hinge_a = 0, int hinge_b = 0) {
        // Both nodes must already be stored and lie apart, since the length divides dz below.
        KnotRecord ka, kb;
        dbm_get(CHAP_KNOT, a, &ka);
        dbm_get(CHAP_KNOT, b, &kb);
        const double dx = kb.x - ka.x, dy = kb.y - ka.y, dz = kb.z - ka.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        StabRecord s;
        s.nr = ++members_;
        s.node_a = a;
        s.node_b = b;
        s.hinge_a = hinge_a;
        s.hinge_b = hinge_b;
        s.nseg = 1;
        s.seg_quer[0] = quer;
        s.seg_len[0] = static_cast<float>(len);
        s.length = len;
        // A column going up from z = 0 to z = 4 has dz / len = 1 and gets phi_y = -pi/2; a
        // horizontal beam gets 0.
        s.phi_y = -std::asin(dz / len);
        // A vertical member has no direction in plan, so its angle is set to 0. A beam towards -x
        // gets pi, one towards +y gets pi/2.
        s.phi_z = std::hypot(dx, dy) > 1e-9 ? std::atan2(dy, dx) : 0;
        dbm_put(CHAP_STAB, s.nr, &s);
        return s.nr;
    }
    // The tolerances are fixed here and handed over directly, without storing the list record.
    // Returns the numbers of the nodes where more member ends meet than are kept. Call it again
    // after changing a member.
    std::vector<int> build(int flags = 0) {
        ListRecord list;
        list.tol_hinged = 5;
        list.tol_splice = 90;
        list.tol_corner = 45;
        return steel_conn_build_ends(list, flags);
    }
    // Signed member ends offered at `node` for the type's first slot, and for `slot` beside the
    // first of them.
    std::vector<int> firsts(int node_nr, int type) {
        // The node must have an entry from the last build(), because the returned pointer is
        // dereferenced. The order of the candidates is kept, and tests compare it.
        std::vector<int> out;
        for (const int i : steel_conn_first_candidates(*steel_conn_node(node_nr), type))
            out.push_back(g_steel_conn_ends[static_cast<size_t>(i)].member);
        return out;
    }
    // `first` is a signed member number, which is turned into its index in the table of ends
    // before the partners are looked up.
    std::vector<int> partners(int node_nr, int type, int first, int slot) {
        std::vector<int> out;
        for (const int i :
             steel_conn_partners(*steel_conn_node(node_nr), type, steel_conn_find_end(first), slot))
            out.push_back(g_steel_conn_ends[static_cast<size_t>(i)].member);
        return out;
    }

    // A stored position file beside the position.
    void stored(const std::string& name, int typ, std::array<int, 4> slots, bool with_rumo = true) {
        const fs::path file = dir_ / ("pos~S" + name + ".kvx");
        const int doc = KVDOM_CreateDoc(file.c_str());
        KvdomElement input = KVDOM_AddChildElement(KVDOM_GetRootElement(doc), "input");
        // Without this element the file is well-formed XML but carries no type and no slots.
        if (with_rumo) {
            KvdomElement r = KVDOM_AddChildElement(input, "rumo");
            KVDOM_SetInt(r, "typ", typ);
            // The slots run left, right, bottom, top, the same order as the arrays given to
            // steel_conn_check().
            KVDOM_SetInt(r, "links", slots[0]);
            KVDOM_SetInt(r, "rechts", slots[1]);
            KVDOM_SetInt(r, "unten", slots[2]);
            KVDOM_SetInt(r, "oben", slots[3]);
        }
        // A failure leaves only this helper; the calling test carries on.
        ASSERT_EQ(KVDOM_SaveDoc(doc), 1);
        KVDOM_CloseDoc(doc);
    }

    test::TempDir dir_;
    fs::path position_;
    int nodes_ = 0, members_ = 0;
};

TEST_F(SteelConnFixture, ColumnOnASupportIsAColumnBase) {
    const int base = node(0, 0, 0, 1);
    const int top = node(0, 0, 4);
    const int column = member(base, top, HEB200);
    build();
    EXPECT_EQ(firsts(base, CONN_COLUMN_BASE), std::vector<int>{-column});
    EXPECT_TRUE(firsts(top, CONN_COLUMN_BASE).empty()) << "no support at the top";
    EXPECT_TRUE(steel_conn_check(CONN_COLUMN_BASE, {0, 0, -column, 0}));
    // The plus sign names the column's upper end, where there is no support.
    EXPECT_FALSE(steel_conn_check(CONN_COLUMN_BASE, {0, 0, column, 0}));
}

TEST_F(SteelConnFixture, TwoCollinearBeamsAreASplice) {
    const int a = node(0, 0, 0), b = node(3, 0, 0), c = node(6, 0, 0);
    const int m1 = member(a, b), m2 = member(b, c);
    build();
    // Either end may be chosen first, so both are offered; once m1 is taken, only -m2 remains as
    // its partner.
    EXPECT_EQ(firsts(b, CONN_SPLICE), (std::vector<int>{m1, -m2}));
    EXPECT_EQ(partners(b, CONN_SPLICE, m1, SLOT_RIGHT), std::vector<int>{-m2});
    EXPECT_TRUE(steel_conn_check(CONN_SPLICE, {m1, -m2, 0, 0}));
    EXPECT_TRUE(firsts(b, CONN_COLUMN_BASE).empty());
}

TEST_F(SteelConnFixture, ABeamAtRightAnglesToAColumnIsAFrameCorner) {
    const int foot = node(0, 0, 0, 1), head = node(0, 0, 4);
    // The column ends at the head and the other three members start there, so their ends are +1,
    // -2, -3 and -4.
    const int column = member(foot, head, HEB200);
    const int left = member(head, node(5, 0, 4));
    const int right = member(head, node(-5, 0, 4));
    const int above = member(head, node(0, 0, 7), HEB200);
    build();
    const std::vector<int> bottoms = firsts(head, CONN_CORNER);
    ASSERT_FALSE(bottoms.empty());
    // Only the leading candidate is fixed; the list may hold others.
    EXPECT_EQ(bottoms.front(), column);
    EXPECT_EQ(partners(head, CONN_CORNER, column, SLOT_LEFT), std::vector<int>{-left});
    EXPECT_EQ(partners(head, CONN_CORNER, column, SLOT_RIGHT), std::vector<int>{-right});
    EXPECT_EQ(partners(head, CONN_CORNER, column, SLOT_TOP), std::vector<int>{-above});
    EXPECT_TRUE(steel_conn_check(CONN_CORNER, {-left, -right, column, -above}));
    // The right and top slots may stay empty, but the column alone is refused below.
    EXPECT_TRUE(steel_conn_check(CONN_CORNER, {-left, 0, column, 0}));
    EXPECT_FALSE(steel_conn_check(CONN_CORNER, {0, 0, column, 0})) << "no girder";
}

TEST_F(SteelConnFixture, ASecondaryBeamOnAGirderIsABeamConnection) {
    const int a = node(0, 0, 0), b = node(3, 0, 0), c = node(6, 0, 0);
    const int g1 = member(a, b), g2 = member(b, c);
    // Each secondary beam is hinged at b, one at its start and one at its end, so both signs
    // occur: -3 and +4. Looking along the girder towards +x, the beam on the +y side is the left
    // one.
    const int left = member(b, node(3, 4, 0), IPE300, PINNED);
    const int right = member(node(3, -4, 0), b, IPE300, 0, PINNED);
    build();
    // Only the girder's two ends are offered first, not the hinged ends of the secondary beams.
    EXPECT_EQ(firsts(b, CONN_BEAM), (std::vector<int>{g1, -g2}));
    EXPECT_EQ(partners(b, CONN_BEAM, g1, SLOT_LEFT), std::vector<int>{-left});
    EXPECT_EQ(partners(b, CONN_BEAM, g1, SLOT_RIGHT), std::vector<int>{right});
    EXPECT_TRUE(steel_conn_check(CONN_BEAM, {-left, right, g1, 0}));
    EXPECT_FALSE(steel_conn_check(CONN_BEAM, {right, -left, g1, 0})) << "sides swapped";
    // The rigid ends of the secondary beams at their far nodes connect nothing.
    EXPECT_TRUE(firsts(a, CONN_BEAM).empty());
}

struct KindRow {
    const char* name;
    int quer;
    int flags;
    bool takes_part;
};

void PrintTo(const KindRow& row, std::ostream* os) {
    *os << row.name;
}

class SteelConnKinds : public SteelConnFixture, public ::testing::WithParamInterface<KindRow> {};

TEST_P(SteelConnKinds, OnlySteelAndWithItsTestBitAluminiumTakePart) {
    const int a = node(0, 0, 0), b = node(3, 0, 0), c = node(6, 0, 0);
    member(a, b, GetParam().quer);
    member(b, c, GetParam().quer);
    build(GetParam().flags);
    EXPECT_EQ(!firsts(b, CONN_SPLICE).empty(), GetParam().takes_part);
    // Both members have the same section, so one end is enough to check the kind. The timber row
    // shows that the profile name alone does not make a double T.
    const int kind = g_steel_conn_ends[1].section_kind;
    EXPECT_EQ(kind == STEEL_CONN_DOUBLE_T, GetParam().takes_part) << kind;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SteelConnKinds,
    ::testing::Values(KindRow{"steel", IPE300, 0, true}, KindRow{"timber", TIMBER, 0, false},
                      KindRow{"aluminium", ALU, 0, false},
                      KindRow{"aluminium_test_bit", ALU, TEST_FLAG_ALUMINIUM_CONNECTIONS, true}),
    [](const ::testing::TestParamInfo<KindRow>& p) { return std::string(p.param.name); });

TEST_F(SteelConnFixture, ANodeWithTwentyOneEndsKeepsTwentyAndSaysSo) {
    const int centre = node(0, 0, 0);
    for (int i = 0; i < 21; ++i) {
        // Equal steps of 2 pi / 21 give each member a direction of its own.
        const double t = 2 * std::numbers::pi * i / 21;
        member(centre, node(3 * std::cos(t), 3 * std::sin(t), 0));
    }
    const std::vector<int> overfull = build();
    EXPECT_EQ(overfull, std::vector<int>{centre});
    const SteelConnNode* n = steel_conn_node(centre);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->count, STEEL_CONN_MAX_ENDS);
    // The first twenty in member order: the starts of members 1..20.
    EXPECT_EQ(g_steel_conn_ends[static_cast<size_t>(n->ends[19])].member, -20);
    const std::string text = steel_conn_overfull_text(overfull);
    EXPECT_NE(text.find("Knoten 1"), std::string::npos) << text;
    EXPECT_NE(text.find("20"), std::string::npos) << text;
    EXPECT_TRUE(steel_conn_overfull_text({}).empty());
}

TEST_F(SteelConnFixture, StoredPositionsAreReadBackAndDroppedWhenTheModelChanged) {
    const int a = node(0, 0, 0), b = node(3, 0, 0), c = node(6, 0, 0);
    const int m1 = member(a, b), m2 = member(b, c);
    // Of the five files only this one yields an entry. The others have a type that is not accepted
    // here, no "rumo" element, broken XML, or the stem of another position.
    stored("1-1el-2ar", 2, {m1, -m2, 0, 0});
    stored("9-typ4", 4, {m1, -m2, 0, 0});
    stored("9-ohne", 2, {m1, -m2, 0, 0}, false);
    std::ofstream(dir_ / "pos~Skaputt.kvx") << "<kein xml";
    std::ofstream(dir_ / "andere~S1-1el-2ar.kvx") << "<root/>";
    build();
    EXPECT_EQ(steel_conn_scan_positions(), 1);
    EXPECT_EQ(g_steel_conn_positions[0].type, CONN_SPLICE);
    EXPECT_EQ(g_steel_conn_positions[0].slots, (std::array<int, 4>{m1, -m2, 0, 0}));

    // The second member now has another profile: the splice no longer fits, its file stays.
    StabRecord s;
    dbm_get(CHAP_STAB, m2, &s);
    s.seg_quer[0] = HEB200;
    dbm_put(CHAP_STAB, m2, &s);
    // The table of ends still holds the old profile until it is rebuilt, and the scan checks the
    // stored slots against it.
    build();
    EXPECT_EQ(steel_conn_scan_positions(), 0);
    // The scan starts the table afresh: the entry found before is gone from place 0, though its
    // file remains on disk.
    EXPECT_EQ(g_steel_conn_positions[0].type, CONN_NONE);
    EXPECT_TRUE(fs::exists(dir_ / "pos~S1-1el-2ar.kvx"));
}

// No model is built here: the table takes entries without checking that their members exist, so
// made-up numbers serve to fill it.
TEST_F(SteelConnFixture, TheTableKeepsOneEntryPerPositionAndAtMostTwoHundred) {
    SteelConnEntry e{CONN_SPLICE, {1, -2, 0, 0}};
    EXPECT_EQ(steel_conn_add_position(e), 0);
    // An equal entry is not added twice; the index of the existing one is returned.
    EXPECT_EQ(steel_conn_add_position(e), 0);
    for (int i = 1; i < STEEL_CONN_MAX_POSITIONS; ++i)
        EXPECT_EQ(steel_conn_add_position({CONN_BEAM, {0, 0, i, 0}}), i);
    EXPECT_EQ(steel_conn_add_position({CONN_BEAM, {0, 0, 999, 0}}), -1);
    // Deleting frees place 5 without moving the later entries, so the next new entry gets index 5
    // again.
    steel_conn_delete_position(5);
    EXPECT_EQ(steel_conn_add_position({CONN_BEAM, {0, 0, 999, 0}}), 5);

    // Each slot takes six characters and a tab: +1 becomes "1e", -2 becomes "2a", and an empty
    // slot is six blanks.
    EXPECT_EQ(steel_conn_position_line(e), "    1e\t    2a\t      \t      \t");
    // The argument lists table indices. Empty slots give no highlight, so this splice yields two,
    // and the colour follows the slot: left first, then right.
    const std::vector<SteelConnHighlight> h = steel_conn_highlights({0});
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].member, 1);
    EXPECT_EQ(h[0].rgb, (std::array<float, 3>{0.7f, 0.7f, 0.0f}));
    EXPECT_EQ(h[1].member, -2);
    EXPECT_EQ(h[1].rgb, (std::array<float, 3>{0.0f, 0.7f, 0.0f}));
    // Entry 1 is the beam connection from the loop with only its bottom slot filled, which shows
    // the third colour.
    const std::vector<SteelConnHighlight> base = steel_conn_highlights({1});
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0].rgb, (std::array<float, 3>{0.8f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace rumo
