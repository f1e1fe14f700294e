// The support and hinge, node and coupling pages without a window: sign and spring columns and
// their precision, reference colours, renumbering into the dependent chapters, the generators
// against hand-computed points, names and group masks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "tables/gele_table.h"
#include "tables/knot_table.h"
#include "tables/kopp_table.h"
#include "tables/sheet_state.h"
#include "tests/support/recording_sinks.h"
#include "tests/tables/table_test_helpers.h"

namespace rumo::tables {
namespace {

// Tests the support, node and coupling pages as plain objects. A test puts records into the
// chapters, calls open() to pack them and load a page, types into the grid, and calls
// grid_to_model() to write the page back; only then do the records, and the references to a
// changed number in other chapters, show the edit. The generators are the exception and write to
// the store directly. The chapters and g_tabHeader are global, so each test starts from a fresh
// model and frees the chapters at its end.
class Tables : public ::testing::Test {
  protected:
    void SetUp() override { start(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
    // SetUp starts a space frame. A test for another system type calls this again before it puts
    // records or opens a page, since hidden columns and generator lines follow the type.
    void start(int type) {
        model_init(type);
        set_system_type(g_tabHeader, type);
        g_testFlags = 0;
    }
    template <class Page>
    std::unique_ptr<Page> open() {
        // The dependent chapters are packed too, because renumbering on a page rewrites members
        // and loads as well. Records have to be put before this call to appear in the grid.
        for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_KNOT, CHAP_KOPP, CHAP_STAB, CHAP_LAST})
            dbm_sort(ic, "pack");
        auto page = std::make_unique<Page>();
        page->init_grid();
        page->model_to_grid();
        return page;
    }
    static std::uint32_t interior(GridModel& g, int row, int col) {
        // A cell without an interior colour of its own reads as 0.
        return g.style(row, col).interior.value_or(0);
    }
    test::RecordingMessages messages;
};

// ---- supports and hinges ----------------------------------------------------------------------

struct SignRow {
    const char* name;
    const char* text;
    int flag;
};

void PrintTo(const SignRow& row, std::ostream* os) {
    *os << row.name;
}

// Parsing needs neither store nor page, so this stays clear of the Tables fixture.
class ParseSignRows : public ::testing::TestWithParam<SignRow> {};

// Only the first non-blank character counts: "+12" gives 1, while "a-" gives 0 because the minus
// comes too late.
TEST_P(ParseSignRows, FirstCharacterAfterBlanks) {
    EXPECT_EQ(ParseSign(GetParam().text), GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Rows, ParseSignRows,
                         ::testing::Values(SignRow{"minus", "-", -1}, SignRow{"plus", "+", 1},
                                           SignRow{"minus_after_blanks", "   -", -1},
                                           SignRow{"plus_with_digits", "+12", 1},
                                           SignRow{"letter", "x", 0}, SignRow{"blank", " ", 0},
                                           SignRow{"empty", "", 0},
                                           SignRow{"minus_inside", "a-", 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SignText, FlagsOutsideTheThreeStringsShowABlank) {
    EXPECT_STREQ(sign_text(-1), "-");
    EXPECT_STREQ(sign_text(0), " ");
    EXPECT_STREQ(sign_text(1), "+");
    // The extremes are those of the 16-bit flag in the record, so whatever a stored flag holds
    // must give a blank and never read past the three strings.
    for (int flag : {-32768, -2, 2, 5, 32767}) EXPECT_STREQ(sign_text(flag), " ") << flag;
    // Anything below -1 is shown as -1.0, the plain rigid mark.
    EXPECT_EQ(spring_text(-5), "-1.0");
    EXPECT_EQ(spring_text(-1000), "-1.0");
    // Rounding to one decimal keeps the minus, so a rigid -0.01 is still told apart from a free
    // 0.0.
    EXPECT_EQ(spring_text(-0.01), "-0.0");
    EXPECT_EQ(spring_text(2500), "2500.0");
}

GeleRecord gele(int nr, std::vector<double> springs, std::vector<int> flags) {
    GeleRecord g;
    g.nr = nr;
    // Both vectors need six entries, one for each degree of freedom. flex gets 100 to 105, values
    // the page does not show, so a test can see whether they survive a save.
    for (int i = 0; i < GELE_DOFS; ++i) {
        g.spring[i] = springs[static_cast<size_t>(i)];
        g.one_sided[i] = static_cast<int16_t>(flags[static_cast<size_t>(i)]);
        g.flex[i] = 100 + i;
    }
    return g;
}

TEST_F(Tables, SupportPageShowsSignsAndClampsRigidValues) {
    GeleRecord g = gele(2, {-5, 0, 0.04, -0.01, 1500, 0}, {0, 1, -1, 5, 0, 0});
    dbm_put(CHAP_GELE, 2, &g);
    auto page = open<GeleTable>();
    GridModel& grid = page->grid();
    ASSERT_EQ(grid.data_row_count(), 1);
    EXPECT_EQ(grid.value(1, gele_value_column(0)), "-1.0");  // stored -5
    // The stored 0.04 is a spring, yet one decimal shows it as 0.0. The cell text therefore cannot
    // be what an unedited spring is saved from.
    EXPECT_EQ(grid.value(1, gele_value_column(2)), "0.0");
    EXPECT_EQ(grid.value(1, gele_sign_column(1)), "+");
    EXPECT_EQ(grid.value(1, gele_sign_column(2)), "-");
    EXPECT_EQ(grid.value(1, gele_sign_column(3)), " ");  // stored 5
    EXPECT_EQ(grid.style(1, gele_sign_column(0)).text_colour, grid_rgb(120, 0, 0));
    EXPECT_TRUE(grid.style(1, gele_sign_column(0)).bold.value_or(false));
    // The number column and a sign and a value column for each of six degrees of freedom: 1 + 2 *
    // 6.
    EXPECT_EQ(grid.col_count(), 13);
}

// The values are chosen to be lost if the shown text were read back: 1e-7 would become 0.0, -1000
// would become -1.0, and the flags 5 and -3 would become blanks. Only edited cells may change a
// record.
TEST_F(Tables, SupportPageOpenedAndClosedKeepsEverySpringByteForByte) {
    const std::vector<GeleRecord> before = {
        gele(1, {0.04, -0.01, -1000, 1e-7, 12345.6789, 0}, {0, 1, -1, 5, -3, 0}),
        gele(2, {-1, 0.05, 0.049999, -0.05, 3.25, 1e12}, {1, 1, 1, -1, -1, -1})};
    for (const GeleRecord& g : before) dbm_put(CHAP_GELE, g.nr, &g);
    auto page = open<GeleTable>();
    ASSERT_TRUE(page->grid_to_model());
    const auto after = all<GeleRecord>(CHAP_GELE);
    ASSERT_EQ(after.size(), 2u);
    // memcmp also covers flex and every other field that has no column.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof(GeleRecord)), 0) << "type " << i + 1;
}

TEST_F(Tables, SupportPageTakesEditedSpringsAsTypedAndNormalisesSigns) {
    GeleRecord g = gele(1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    dbm_put(CHAP_GELE, 1, &g);
    auto page = open<GeleTable>();
    GridModel& grid = page->grid();
    type(grid, 1, gele_value_column(0), "0.04");
    type(grid, 1, gele_value_column(1), "-0.01");
    type(grid, 1, gele_sign_column(0), "  -");
    type(grid, 1, gele_sign_column(1), "+12");
    type(grid, 1, gele_sign_column(2), "x");
    EXPECT_EQ(grid.value(1, gele_sign_column(0)), "-");
    // The cell keeps "+12" as typed, and only the stored flag is reduced to 1; text without a sign
    // is replaced by a blank at once.
    EXPECT_EQ(grid.value(1, gele_sign_column(1)), "+12");
    EXPECT_EQ(grid.value(1, gele_sign_column(2)), " ");
    ASSERT_TRUE(page->grid_to_model());
    const auto r = stored<GeleRecord>(CHAP_GELE, 1);
    EXPECT_EQ(r.spring[0], 0.04);   // still a spring
    EXPECT_EQ(r.spring[1], -0.01);  // still rigid
    EXPECT_EQ(r.one_sided[0], -1);
    EXPECT_EQ(r.one_sided[1], 1);
    EXPECT_EQ(r.one_sided[2], 0);
    EXPECT_EQ(r.flex[5], 105);  // the derived values stay with their record
}

TEST_F(Tables, FirstSupportRowGetsFreeSpringsAndBlankSigns) {
    auto page = open<GeleTable>();
    GridModel& grid = page->grid();
    // Typing into the empty first row creates the record: it gets number 1, and the untouched
    // cells take their defaults. The edited cell keeps "-1" as typed and not the formatted "-1.0".
    type(grid, 1, gele_value_column(2), "-1");
    EXPECT_EQ(grid.value(1, 1), "1");
    EXPECT_EQ(grid.value(1, gele_value_column(0)), "0.0");
    EXPECT_EQ(grid.value(1, gele_sign_column(0)), " ");
    EXPECT_EQ(grid.value(1, gele_value_column(2)), "-1");
}

struct HiddenDofs {
    const char* name;
    int type;
    std::vector<int> hidden;  // degrees of freedom 0 ux .. 5 rz
};

void PrintTo(const HiddenDofs& row, std::ostream* os) {
    *os << row.name;
}

// Joins the parameter interface to the Tables fixture, which is already a googletest Test.
class SupportColumns : public Tables, public ::testing::WithParamInterface<HiddenDofs> {};

// A sign column left visible without its value, or the reverse, would offer half of a degree of
// freedom, so both are checked against the same list. In the plane frame uy, rx and rz go, which
// leaves ux, uz and ry.
TEST_P(SupportColumns, SignAndValueHiddenTogether) {
    start(GetParam().type);
    auto page = open<GeleTable>();
    for (int i = 0; i < GELE_DOFS; ++i) {
        const bool hidden = std::count(GetParam().hidden.begin(), GetParam().hidden.end(), i) > 0;
        EXPECT_EQ(page->grid().is_col_hidden(gele_sign_column(i)), hidden) << "dof " << i;
        EXPECT_EQ(page->grid().is_col_hidden(gele_value_column(i)), hidden) << "dof " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, SupportColumns,
    ::testing::Values(HiddenDofs{"plane_frame_uy_rx_rz", SYS_PLANE_FRAME, {1, 3, 5}},
                      HiddenDofs{"grillage_ux_uy_rz", SYS_GRILLAGE, {0, 1, 5}},
                      HiddenDofs{"space_frame_none", SYS_SPACE_FRAME, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Tables, RenumberingASupportTypeRewritesNodesMembersAndCouplings) {
    GeleRecord g = gele(2, {-1, -1, -1, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    dbm_put(CHAP_GELE, 2, &g);
    KnotRecord n;
    n.nr = 1;
    n.support = 2;
    dbm_put(CHAP_KNOT, 1, &n);
    n.nr = 2;
    // Refers to a type other than the renumbered one and must keep its 3, even though no such
    // support exists.
    n.support = 3;
    dbm_put(CHAP_KNOT, 2, &n);
    StabRecord s;
    s.nr = 1;
    s.hinge_a = 2;
    s.hinge_b = 2;
    dbm_put(CHAP_STAB, 1, &s);
    s.nr = 2;
    // Hinge 0 means none and must stay 0, while the other end of the same member is rewritten.
    s.hinge_a = 0;
    s.hinge_b = 2;
    dbm_put(CHAP_STAB, 2, &s);
    KoppRecord k;
    k.nr = 1;
    k.hinge = 2;
    dbm_put(CHAP_KOPP, 1, &k);
    auto page = open<GeleTable>();
    // Column 1 holds the type's number. References change only when grid_to_model() runs.
    type(page->grid(), 1, 1, "5");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 1).support, 5);
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 2).support, 3);
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).hinge_a, 5);
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).hinge_b, 5);
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 2).hinge_a, 0);
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 2).hinge_b, 5);
    EXPECT_EQ(stored<KoppRecord>(CHAP_KOPP, 1).hinge, 5);
}

TEST_F(Tables, SupportSelectorShowsNoneAsFreeForNodesAndRigidForHinges) {
    GeleRecord g = gele(4, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0});
    dbm_put(CHAP_GELE, 4, &g);
    dbm_sort(CHAP_GELE, "pack");
    // The second argument is the value shown for entry 0: no support leaves a node free (0), no
    // hinge leaves a joint rigid (-1).
    const SelectorForm node = GeleTable::selector(0, 0.0);
    const SelectorForm hinge = GeleTable::selector(0, -1.0);
    EXPECT_EQ(node.numbers, (std::vector<int>{0, 4}));
    EXPECT_EQ(node.values(0), std::vector<double>(6, 0.0));
    EXPECT_EQ(hinge.values(0), std::vector<double>(6, -1.0));
    EXPECT_EQ(hinge.values(4), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The unit follows the position: index 0 is a displacement in kN/m, index 3 a rotation in
    // kNm/rad.
    EXPECT_EQ(selector_value_text(hinge, 0, -1.0), "-1.0  kN/m");
    EXPECT_EQ(selector_value_text(hinge, 3, 4.0), "4.0  kNm/rad");
}

// ---- nodes ------------------------------------------------------------------------------------

KnotRecord node(int nr, double x, double y, double z, int kosy = 0, int support = 0) {
    KnotRecord n;
    n.nr = nr;
    n.x = x;
    n.y = y;
    n.z = z;
    n.kosy = kosy;
    n.support = support;
    return n;
}

// The page has no columns for mass, load links, result links, mark or groups. Saving must merge
// the edited cells into the stored record and not build a new one, or these would be lost.
TEST_F(Tables, ANodeWrittenFromThePageKeepsItsMassLoadAndResultLinks) {
    KnotRecord n = node(3, 1.23456789, 2, 3);
    n.mass = 12.5;
    n.load_count = 2;
    n.load_first = 17;
    for (int i = 0; i < RES_SLOTS; ++i) n.res_first[i] = 40 + i;
    n.mark = -1;
    // Group 7 is switched off and 8 left alone, so the check below sees both a removed and a kept
    // membership.
    n.grp.set_member(7, false);
    dbm_put(CHAP_KNOT, 3, &n);
    KnotRecord other = node(4, 0, 0, 0);
    other.mass = 99;  // read after node 3: nothing of it may reach node 3
    dbm_put(CHAP_KNOT, 4, &other);
    auto page = open<KnotTable>();
    type(page->grid(), row_of(page->grid(), 3), KNOT_Z, "4.5");
    ASSERT_TRUE(page->grid_to_model());
    const auto r = stored<KnotRecord>(CHAP_KNOT, 3);
    EXPECT_EQ(r.mass, 12.5);
    EXPECT_EQ(r.load_count, 2);
    EXPECT_EQ(r.load_first, 17);
    for (int i = 0; i < RES_SLOTS; ++i) EXPECT_EQ(r.res_first[i], 40 + i);
    EXPECT_EQ(r.mark, -1);
    EXPECT_FALSE(r.grp.contains(7));
    EXPECT_TRUE(r.grp.contains(8));
    EXPECT_EQ(r.x, 1.23456789);  // not edited: every digit
    EXPECT_EQ(r.z, 4.5);
    // A new row starts zeroed, whatever the row above holds besides its cells.
    type(page->grid(), 3, KNOT_X, "7");
    ASSERT_TRUE(page->grid_to_model());
    const auto fresh = stored<KnotRecord>(CHAP_KNOT, 1);
    EXPECT_EQ(fresh.mass, 0);
    EXPECT_EQ(fresh.load_first, 0);
    EXPECT_EQ(fresh.x, 7);
}

// Three cases in each reference column: 0 means none and stays white, an existing number stays
// white, a missing one turns red. Red is only a notice and does not block saving.
TEST_F(Tables, NodeReferencesAreRedWhenSetAndMissing) {
    KosyRecord kosy;
    kosy.nr = 2;
    dbm_put(CHAP_KOSY, 2, &kosy);
    for (const KnotRecord& n :
         {node(1, 0, 0, 0, 0, 0), node(2, 0, 0, 0, 2, 7), node(3, 0, 0, 0, 4, 0)})
        dbm_put(CHAP_KNOT, n.nr, &n);
    auto page = open<KnotTable>();
    GridModel& g = page->grid();
    EXPECT_EQ(interior(g, 1, KNOT_KOSY), GRID_WHITE);  // 0: none
    EXPECT_EQ(interior(g, 1, KNOT_SUPPORT), GRID_WHITE);
    EXPECT_EQ(interior(g, 2, KNOT_KOSY), GRID_WHITE);
    EXPECT_EQ(interior(g, 2, KNOT_SUPPORT), REF_MISSING);  // support 7 does not exist
    EXPECT_EQ(interior(g, 3, KNOT_KOSY), REF_MISSING);
    // The colour follows the edit at once, without a reload: system 2 exists, 4 did not.
    type(g, 3, KNOT_KOSY, "2");
    EXPECT_EQ(interior(g, 3, KNOT_KOSY), GRID_WHITE);
    // Shown red, stored all the same.
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 2).support, 7);
    // "wählen" only in a reference column whose chapter has records.
    g.set_current_cell(1, KNOT_KOSY);
    EXPECT_TRUE(page->select_enabled());
    // No supports were put, so there is nothing to select from, although this is a reference
    // column.
    g.set_current_cell(1, KNOT_SUPPORT);
    EXPECT_FALSE(page->select_enabled());
    g.set_current_cell(1, KNOT_X);
    EXPECT_FALSE(page->select_enabled());
}

TEST_F(Tables, RenumberingANodeRewritesMembersCouplingsAndNodeLoadsOnly) {
    for (int nr : {3, 4}) {
        const KnotRecord n = node(nr, nr, 0, 0);
        dbm_put(CHAP_KNOT, nr, &n);
    }
    StabRecord s;
    s.nr = 1;
    s.node_a = 3;
    s.node_b = 4;
    dbm_put(CHAP_STAB, 1, &s);
    // Its own number 3 must survive; only its node_b of 3 refers to the node. A rewrite that
    // matched plain numbers would damage this member.
    s.nr = 3;  // a member numbered like the node
    s.node_a = 4;
    s.node_b = 3;
    dbm_put(CHAP_STAB, 3, &s);
    KoppRecord k;
    k.nr = 1;
    k.node_a = 4;
    k.node_b = 3;
    dbm_put(CHAP_KOPP, 1, &k);
    LastRecord on_node;
    on_node.target_kind = LOAD_ON_NODE;
    on_node.target = 3;
    // Number 0 leaves the numbering to the chapter: both loads are put with 0 and become two
    // separate records.
    dbm_put(CHAP_LAST, 0, &on_node);
    LastRecord on_member;
    on_member.target_kind = LOAD_ON_MEMBER;
    on_member.target = 3;
    dbm_put(CHAP_LAST, 0, &on_member);
    auto page = open<KnotTable>();
    type(page->grid(), row_of(page->grid(), 3), KNOT_NR, "30");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).node_a, 30);
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).node_b, 4);
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 3).node_b, 30);
    EXPECT_EQ(stored<KoppRecord>(CHAP_KOPP, 1).node_b, 30);
    const auto loads = all<LastRecord>(CHAP_LAST);
    ASSERT_EQ(loads.size(), 2u);
    // Both loads have target 3, and only target_kind tells them apart: the node load moves to 30,
    // the member load keeps 3.
    for (const LastRecord& l : loads)
        EXPECT_EQ(l.target, l.target_kind == LOAD_ON_NODE ? 30 : 3) << l.target_kind;
    // The x of 3 comes from node(nr, nr, 0, 0) and shows that the record itself moved to 30.
    EXPECT_EQ(stored<KnotRecord>(CHAP_KNOT, 30).x, 3);
}

TEST(PolarPoint, QuarterTurnsAboutYInThePlaneFrame) {
    // r = 5 about the origin: cos/sin of 0, 90, 180, 270 degrees by hand.
    const double expected[4][3] = {{5, 0, 0}, {0, 0, -5}, {-5, 0, 0}, {0, 0, 5}};
    for (int i = 0; i < 4; ++i) {
        // The arguments are centre, radius, angle about y and angle about z, in degrees. A
        // positive turn about y takes +x towards -z, so 90 degrees gives (0, 0, -5).
        const auto p = polar_point({0, 0, 0}, 5, 90.0 * i, 0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[i][c], 1e-12) << i << "," << c;
    }
    // About z with a centre: (xm + r cos az, ym + r sin az, zm).
    const auto q = polar_point({1, 2, 3}, 2, 0, 30);
    // 2 * cos 30 is the root of 3, and 2 * sin 30 is 1, added to the centre's y of 2. With no turn
    // about y, z stays at the centre's 3.
    EXPECT_NEAR(q[0], 1 + std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(q[1], 3, 1e-12);
    EXPECT_NEAR(q[2], 3, 1e-12);
}

TEST_F(Tables, PolarGeneratorGivesTheFourPointsAndNewNodesInEveryGroup) {
    start(SYS_PLANE_FRAME);
    // Sits in the way of the second generated node, with a mass and a left group that a
    // replacement must not inherit.
    KnotRecord old = node(2, 9, 9, 9);
    old.mass = 5;
    old.grp.set_member(3, false);
    dbm_put(CHAP_KNOT, 2, &old);
    auto page = open<KnotTable>();
    // The count, then the first values (number, system, support, radius, angle about y, angle
    // about z), their steps in the same order, and the centre. Four nodes 90 degrees apart make a
    // full circle.
    GeneratorValues v{4, {1, 0, 0, 5, 0, 0}, {1, 0, 0, 0, 90, 0}, {0, 0, 0}};
    ASSERT_TRUE(page->generate_polar(v));
    const double expected[4][3] = {{5, 0, 0}, {0, 0, -5}, {-5, 0, 0}, {0, 0, 5}};
    for (int i = 0; i < 4; ++i) {
        const auto n = stored<KnotRecord>(CHAP_KNOT, i + 1);
        EXPECT_NEAR(n.x, expected[i][0], 1e-12);
        EXPECT_NEAR(n.y, expected[i][1], 1e-12);
        EXPECT_NEAR(n.z, expected[i][2], 1e-12);
    }
    const auto replaced = stored<KnotRecord>(CHAP_KNOT, 2);
    EXPECT_EQ(replaced.mass, 0);
    EXPECT_TRUE(replaced.grp.contains(3));
    // The generator refreshes the grid itself: node 2 lies at 90 degrees and shows z = -5.000
    // without another load.
    EXPECT_EQ(page->grid().value(2, KNOT_Z), "-5.000");
}

TEST_F(Tables, LinearGeneratorAddsEachStepAsTypedAndSkipsInvalidIndexes) {
    auto page = open<KnotTable>();
    // Numbers 99999, 100000, 100001 (skipped); systems 9999, 10000, 10001; steps 0.1 / -2 / 1e-3.
    GeneratorValues v{3, {99999, 9999, 0, 1, 2, 3}, {1, 1, 1, 0.1, -2, 1e-3}, {}};
    // Succeeds even though the third node is left out: a bad index skips that one node and does
    // not stop the run.
    ASSERT_TRUE(page->generate_linear(v));
    ASSERT_EQ(dbm_nrec(CHAP_KNOT), 2);
    const auto a = stored<KnotRecord>(CHAP_KNOT, 99999);
    const auto b = stored<KnotRecord>(CHAP_KNOT, 100000);
    EXPECT_EQ(a.kosy, 9999);
    EXPECT_EQ(b.kosy, 10000);
    EXPECT_EQ(b.support, 1);
    // Compared exactly, against the same sum in double: a step rounded to the grid's three
    // decimals or passed through text would risk a difference.
    EXPECT_EQ(b.x, 1 + 0.1);
    EXPECT_EQ(b.y, 2 - 2.0);
    EXPECT_EQ(b.z, 3 + 1e-3);
    // A system index out of range skips the node even with a valid number.
    ASSERT_TRUE(
        page->generate_linear(GeneratorValues{1, {5, 10001, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {}}));
    EXPECT_EQ(dbm_get(CHAP_KNOT, 5, nullptr), 0);
}

TEST_F(Tables, NodeGeneratorDialogsHideWhatTheSystemTypeLeavesOut) {
    start(SYS_GRILLAGE);
    const GeneratorForm lin = KnotTable::linear_generator();
    EXPECT_TRUE(lin.lines[4].shown);   // y
    EXPECT_FALSE(lin.lines[5].shown);  // z
    const GeneratorForm pol = KnotTable::polar_generator();
    EXPECT_FALSE(pol.lines[4].shown);   // alfa.y
    EXPECT_TRUE(pol.lines[5].shown);    // alfa.z
    EXPECT_FALSE(pol.fields[2].shown);  // z.m
    EXPECT_EQ(pol.lines[3].first, 1.0);
    EXPECT_EQ(pol.fields[0].edit_id, 1484);
}

TEST_F(Tables, NodeSelectorHasNoZeroAndFallsBackToTheFirstNode) {
    for (int nr : {7, 9}) {
        const KnotRecord n = node(nr, nr, 1, 2, 3, 4);
        dbm_put(CHAP_KNOT, nr, &n);
    }
    dbm_sort(CHAP_KNOT, "pack");
    const SelectorForm s = KnotTable::selector(8);
    EXPECT_EQ(s.numbers, (std::vector<int>{7, 9}));
    // The preset 8 lies between the two nodes and does not exist, so the selection falls back to
    // index 0, node 7.
    EXPECT_EQ(selector_index(s.numbers, 8), 0);
    // The order is system, support, x, y, z, which is not the argument order of node(): the 3 and
    // 4 passed last come first here.
    EXPECT_EQ(s.values(9), (std::vector<double>{3, 4, 9, 1, 2}));
    // System and support are whole numbers without a unit, and the blank before the unit remains.
    // Coordinates have three decimals.
    EXPECT_EQ(selector_value_text(s, 0, 3), "3 ");
    EXPECT_EQ(selector_value_text(s, 2, 9), "9.000  m");
}

// ---- the group-mask text ----------------------------------------------------------------------

TEST(GroupMaskText, RoundTripAndBoundedReading) {
    GroupMask m;
    m.bits[0] = 5;
    m.bits[9] = 0xFFFFFFFFu;
    const std::string text = group_mask_text(m);
    // The text is the count of words and then the words themselves, written as signed 32-bit
    // numbers, which is why 0xFFFFFFFF appears as -1.
    EXPECT_EQ(text, "10 5 0 0 0 0 0 0 0 0 -1");
    GroupMask back;
    EXPECT_TRUE(group_mask_from_text(text, back));
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);

    struct Row {
        const char* text;
        // The expected return value. False does not mean untouched: "3 1" still writes word 0, and
        // a count of 12 fills all ten words before it is reported as incomplete.
        bool complete;
        std::uint32_t word0, word9;
    };
    const Row rows[] = {
        {"0", true, 7, 7},                                // a new row: no word set
        {"2 1 2", true, 1, 7},                            // fewer than ten: the rest kept
        {"12 1 2 3 4 5 6 7 8 9 10 11 12", false, 1, 10},  // at most ten words
        {"3 1", false, 1, 7},                             // fewer numbers than the count
        {"-4 1", false, 7, 7},
        {"1 99999999999", false, 7, 7},  // no 32-bit word
        {"", true, 7, 7},
    };
    for (const Row& r : rows) {
        GroupMask g;
        // Filled with 7 beforehand, so a word the reader did not touch still shows 7 in the
        // checks.
        for (auto& w : g.bits) w = 7;
        EXPECT_EQ(group_mask_from_text(r.text, g), r.complete) << r.text;
        EXPECT_EQ(g.bits[0], r.word0) << r.text;
        EXPECT_EQ(g.bits[9], r.word9) << r.text;
    }
}

// ---- couplings --------------------------------------------------------------------------------

TEST_F(Tables, CouplingColoursNodesZeroAsMissingAndDdAboveOne) {
    // The only record a coupling can refer to here: there are no systems and no supports, so each
    // non-zero reference to those must come out red.
    const KnotRecord n1 = node(1, 0, 0, 0);
    dbm_put(CHAP_KNOT, 1, &n1);
    KoppRecord k;
    k.nr = 1;
    k.node_a = 1;
    k.node_b = 0;
    k.kosy = 0;
    k.hinge = 0;
    // Exactly the limit, which is still allowed; the next record's 1.001 is the smallest step
    // beyond it that three decimals can show.
    k.hinge_pos = 1.0;
    dbm_put(CHAP_KOPP, 1, &k);
    k.nr = 2;
    k.node_b = 5;
    k.kosy = 3;
    k.hinge = 3;
    k.hinge_pos = 1.001;
    dbm_put(CHAP_KOPP, 2, &k);
    k.nr = 3;
    // Record 3 keeps the rest of record 2. Only its position is checked: a negative value is valid
    // and stays white.
    k.hinge_pos = -0.5;
    dbm_put(CHAP_KOPP, 3, &k);
    auto page = open<KoppTable>();
    GridModel& g = page->grid();
    EXPECT_EQ(interior(g, 1, KOPP_NODE_A), GRID_WHITE);
    EXPECT_EQ(interior(g, 1, KOPP_NODE_B), REF_MISSING);  // 0 is no node
    EXPECT_EQ(interior(g, 1, KOPP_KOSY), GRID_WHITE);     // 0 is no system
    EXPECT_EQ(interior(g, 1, KOPP_HINGE), GRID_WHITE);
    EXPECT_EQ(interior(g, 1, KOPP_POSITION), GRID_WHITE);  // 1.000
    EXPECT_EQ(interior(g, 2, KOPP_NODE_B), REF_MISSING);
    EXPECT_EQ(interior(g, 2, KOPP_KOSY), REF_MISSING);
    EXPECT_EQ(interior(g, 2, KOPP_HINGE), REF_MISSING);
    EXPECT_EQ(interior(g, 2, KOPP_POSITION), REF_MISSING);  // 1.001
    EXPECT_EQ(interior(g, 3, KOPP_POSITION), GRID_WHITE);
}

TEST_F(Tables, NewCouplingRowsTakeTheRowAboveAndANameOfTheirOwn) {
    auto page = open<KoppTable>();
    GridModel& g = page->grid();
    // Typing one cell of the empty grid creates the coupling, and the other cells take their
    // defaults: nodes 1 and 1, hinge 1 and a name made from the number.
    type(g, 1, KOPP_POSITION, "0.25");
    EXPECT_EQ(g.value(1, KOPP_NR), "1");
    EXPECT_EQ(g.value(1, KOPP_NODE_A), "1");
    EXPECT_EQ(g.value(1, KOPP_NODE_B), "1");
    EXPECT_EQ(g.value(1, KOPP_HINGE), "1");
    EXPECT_EQ(g.value(1, KOPP_NAME), "K 1");
    EXPECT_EQ(g.value(1, KOPP_SHOW), "0");
    // The default node 1 does not exist in this model, so the new row starts with a red node cell.
    EXPECT_EQ(interior(g, 1, KOPP_NODE_A), REF_MISSING);
    // Rows 2 to 4 are created by their second node: 12, 13, 14. Row 5 below then takes 14 from row
    // 4, and 0.25 handed down from row 1, but its name from its own number.
    for (int i = 2; i <= 4; ++i) type(g, i, KOPP_NODE_B, std::to_string(i + 10));
    type(g, 5, KOPP_KOSY, "0");
    EXPECT_EQ(g.value(5, KOPP_NR), "5");
    EXPECT_EQ(g.value(5, KOPP_NODE_B), "14");
    EXPECT_EQ(g.value(5, KOPP_POSITION), "0.25");
    EXPECT_EQ(g.value(5, KOPP_NAME), "K 5");
    ASSERT_TRUE(page->grid_to_model());
    const auto k5 = stored<KoppRecord>(CHAP_KOPP, 5);
    EXPECT_STREQ(k5.name, "K 5");
    EXPECT_EQ(k5.hinge_pos, 0.25);
    EXPECT_EQ(k5.res_first[0], 0);
}

TEST_F(Tables, CouplingNamesAreCutAtFifteenWindows1252Bytes) {
    auto page = open<KoppTable>();
    GridModel& g = page->grid();
    type(g, 1, KOPP_NODE_A, "1");
    type(g, 1, KOPP_NAME, "Überführung-Süd-Nord");  // 20 characters, 20 bytes in Windows-1252
    ASSERT_TRUE(page->grid_to_model());
    const auto k = stored<KoppRecord>(CHAP_KOPP, 1);
    // The literal is split after \xDC and \xFC because a following b or d is a hex digit and would
    // be read as part of the escape.
    EXPECT_EQ(std::string(k.name),
              "\xDC"
              "berf\xFChrung-S\xFC"
              "d");
    // The name field has 16 bytes, so fifteen characters leave room for the terminator.
    EXPECT_EQ(k.name[15], '\0');
    // Reloading shows what was stored, cut to fifteen characters and converted back to UTF-8.
    page->model_to_grid();
    EXPECT_EQ(g.value(1, KOPP_NAME), "Überführung-Süd");
}

TEST_F(Tables, RenumberingACouplingRewritesNothingElse) {
    for (int nr : {1, 2}) {
        const KnotRecord n = node(nr, nr, 0, 0);
        dbm_put(CHAP_KNOT, nr, &n);
    }
    KoppRecord k;
    k.nr = 1;
    k.node_a = 1;
    k.node_b = 2;
    dbm_put(CHAP_KOPP, 1, &k);
    StabRecord s;
    s.nr = 1;
    s.node_a = 1;
    s.node_b = 2;
    // Hinge 1, node 1 and the load's target 1 all share the coupling's old number; none of them
    // refers to a coupling, so none may follow it to 2.
    s.hinge_a = 1;
    dbm_put(CHAP_STAB, 1, &s);
    LastRecord l;
    l.target_kind = LOAD_ON_NODE;
    l.target = 1;
    dbm_put(CHAP_LAST, 0, &l);
    auto page = open<KoppTable>();
    // Copied after open(), because packing the chapters there could reorder records and spoil the
    // byte comparison.
    const auto members = all<StabRecord>(CHAP_STAB);
    const auto nodes = all<KnotRecord>(CHAP_KNOT);
    const auto loads = all<LastRecord>(CHAP_LAST);
    type(page->grid(), 1, KOPP_NR, "2");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(std::memcmp(all<StabRecord>(CHAP_STAB).data(), members.data(), sizeof(StabRecord)),
              0);
    EXPECT_EQ(std::memcmp(all<KnotRecord>(CHAP_KNOT).data(), nodes.data(), 2 * sizeof(KnotRecord)),
              0);
    EXPECT_EQ(std::memcmp(all<LastRecord>(CHAP_LAST).data(), loads.data(), sizeof(LastRecord)), 0);
    EXPECT_EQ(stored<KoppRecord>(CHAP_KOPP, 2).node_b, 2);
}

TEST_F(Tables, CouplingGeneratorSkipsEqualNodesAndNamesNewRecords) {
    KoppRecord old;
    old.nr = 3;
    // An existing record in the generator's path: its name and its result link of 9 must both be
    // gone once coupling 3 is generated.
    set_field_text(old.name, sizeof old.name, "alt");
    old.res_first[1] = 9;
    dbm_put(CHAP_KOPP, 3, &old);
    auto page = open<KoppTable>();
    // Ten couplings from node 1 to 2, both nodes stepping by 1: (1,2) .. (10,11).
    ASSERT_TRUE(page->generate(GeneratorValues{10, {1, 1, 2, 0, 0, 0.5}, {1, 1, 1, 0, 0, 0}, {}}));
    ASSERT_EQ(dbm_nrec(CHAP_KOPP), 10);
    for (int i = 1; i <= 10; ++i) {
        const auto k = stored<KoppRecord>(CHAP_KOPP, i);
        EXPECT_EQ(k.node_a, i);
        EXPECT_EQ(k.node_b, i + 1);
        EXPECT_EQ(k.hinge_pos, 0.5);
        EXPECT_EQ(std::string(k.name), "K " + std::to_string(i));
        EXPECT_EQ(k.res_first[1], 0);
    }
    // Equal nodes: the first step gives (5,5) and is skipped; (6,7) follows with d/D unchanged.
    ASSERT_TRUE(page->generate(GeneratorValues{2, {20, 5, 5, 0, 0, -1}, {1, 1, 2, 0, 0, 0}, {}}));
    EXPECT_EQ(dbm_get(CHAP_KOPP, 20, nullptr), 0);
    EXPECT_EQ(stored<KoppRecord>(CHAP_KOPP, 21).node_b, 7);
    const GeneratorForm setup = KoppTable::generator();
    EXPECT_EQ(setup.count_min, 1);
    // The position is the same for the whole series, so its step text may be empty below.
    EXPECT_FALSE(setup.lines[5].has_step);
    GeneratorValues out;
    const auto check = read_generator(setup, "1", {"1", "1", "2", "0", "0", "1.5"},
                                      {"1", "0", "0", "0", "0", ""}, out);
    EXPECT_EQ(check.message, "Geben Sie eine Zahl zwischen -1 und 1 ein.");
    EXPECT_EQ(check.field, 11);
}

// The node generators keep every node within the coordinate limit: the first value, the last one
// the steps reach, and for the polar nodes centre and radius each within half of it. A refusal
// names the field to go back to; the last value is quoted short.
struct NodeGeneratorLimitRow {
    const char* name;
    bool polar;
    const char* count;
    const char* first;    // x, or the radius
    const char* step;     // of x or the radius
    const char* centre;   // x.m of the polar generator
    const char* message;  // empty: accepted
    int field;
};

void PrintTo(const NodeGeneratorLimitRow& row, std::ostream* os) {
    *os << row.name;
}

// The limits themselves are allowed. Two nodes from 9e36 in steps of 1e36 end at exactly 1e37 and
// pass, as do a centre and radius of 5e36 each. With 99999 nodes the step is applied 99998 times,
// so 1e33 reaches 9.9998e37 and is refused at the step.
const NodeGeneratorLimitRow kNodeGeneratorLimitRows[] = {
    {"first_past_the_limit", false, "1", "1e38", "0", "0",
     "Geben Sie eine Zahl zwischen -1e+37 und 1e+37 ein.", 7},
    {"last_past_the_limit", false, "99999", "0", "1e33", "0",
     "Der letzte erzeugte Wert 9.9998e+37 liegt außerhalb des zulässigen Bereichs.", 8},
    {"last_just_inside", false, "2", "9e36", "1e36", "0", "", -1},
    {"radius_past_half_the_limit", true, "1", "6e36", "0", "0",
     "Geben Sie eine Zahl zwischen -5e+36 und 5e+36 ein.", 7},
    {"centre_past_half_the_limit", true, "1", "1", "0", "-6e36",
     "Geben Sie eine Zahl zwischen -5e+36 und 5e+36 ein.", 13},
    {"polar_just_inside", true, "1", "5e36", "0", "5e36", "", -1},
};

// Needs the Tables fixture because accepted rows are also generated into the store.
class NodeGeneratorLimit : public Tables,
                           public ::testing::WithParamInterface<NodeGeneratorLimitRow> {};

TEST_P(NodeGeneratorLimit, KeepsEveryNodeWithinTheCoordinateLimit) {
    const NodeGeneratorLimitRow& row = GetParam();
    const GeneratorForm setup =
        row.polar ? KnotTable::polar_generator() : KnotTable::linear_generator();
    GeneratorValues out;
    // Values go in as text, as a dialog delivers them. The number starts at 1 and steps by 1; the
    // angles are 0, so the whole radius falls on x and adds to the centre's x.
    const auto check =
        read_generator(setup, row.count, {"1", "0", "0", row.first, "0", "0"},
                       {"1", "0", "0", row.step, "0", "0"}, out, {row.centre, "0", "0"});
    EXPECT_EQ(check.message, row.message);
    EXPECT_EQ(check.field, row.field);
    // Refused rows end here; only accepted values are passed to a generator.
    if (!check.accepted()) return;
    auto page = open<KnotTable>();
    ASSERT_TRUE(row.polar ? page->generate_polar(out) : page->generate_linear(out));
    // Runs up to the highest node number and steps over numbers that hold no record.
    for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, nr, &k) < 1) continue;
        EXPECT_LE(std::fabs(k.x), INPUT_COORD_MAX) << "node " << nr;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NodeGeneratorLimit, ::testing::ValuesIn(kNodeGeneratorLimitRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::tables
