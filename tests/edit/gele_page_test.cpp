// The support and hinge type page's presenter without a window: the "+"/"-" flags, free, rigid
// and spring values with their transitions, the rows of the active degrees of freedom, the spring
// field's range, and picks that select a type or put it on nodes, member ends and couplings.
#include "edit/gele_page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Each test stores hinge types, fills a page with them, acts on the page as a user would, and then
// checks the stored records, the page's state and the calls logged by the fake view. A type has
// one spring value per degree of freedom: -1 is rigid, 0 is free and a positive number is a
// stiffness.
class GelePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        GelePage::reset_current();
    }
    // The current type outlives the page, so it is also reset at the end and does not reach tests
    // that do not use this fixture.
    void TearDown() override { GelePage::reset_current(); }

    // Gives all degrees of freedom the same value, so a test can change one of them and compare it
    // with an untouched one; the default is fully rigid.
    static void gele(int nr, double value = -1) {
        GeleRecord g;
        g.nr = nr;
        for (double& v : g.spring) v = value;
        dbm_put(CHAP_GELE, nr, &g);
    }
    static GeleRecord stored(int nr) {
        GeleRecord g;
        dbm_get(CHAP_GELE, nr, &g);
        return g;
    }

    FakeEditServices services;
};

// `clicks` are applied one after the other to a single degree of freedom, and `stored` is the
// value after the last one.
struct GeleHoldingRow {
    const char* name;
    double start;
    std::vector<Holding> clicks;
    double stored;
};

void PrintTo(const GeleHoldingRow& row, std::ostream* os) {
    *os << row.name;
}

class GeleHolding : public GelePageTest, public ::testing::WithParamInterface<GeleHoldingRow> {};

TEST_P(GeleHolding, RadioButtonsSetTheValue) {
    const GeleHoldingRow& r = GetParam();
    gele(1, r.start);
    GelePage page(services);
    page.refill();
    for (const Holding h : r.clicks) page.choose_holding(DOF_UZ, h);
    EXPECT_DOUBLE_EQ(stored(1).spring[DOF_UZ], r.stored);
    // The clicks went to DOF_UZ alone, so DOF_UX must still hold the starting value.
    EXPECT_DOUBLE_EQ(stored(1).spring[DOF_UX], r.start);
    EXPECT_TRUE(services.view_sink.saw("build hinge type 1"));
}

// Choosing a spring keeps a stiffness above 1e-4 and puts 1000 in place of anything else: 250 and
// 2e-4 stay, while -1 and 1e-4 itself become 1000. Going through free stores 0, so the 250 is lost
// and the way back also ends at 1000.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeleHolding,
    ::testing::Values(GeleHoldingRow{"RigidToSpringGives1000", -1, {Holding::spring}, 1000},
                      GeleHoldingRow{"SpringKeepsItsStiffness", 250, {Holding::spring}, 250},
                      GeleHoldingRow{"Spring250FreeAndBackGives1000",
                                     250,
                                     {Holding::free, Holding::spring},
                                     1000},
                      GeleHoldingRow{"TinySpringGives1000", 1e-4, {Holding::spring}, 1000},
                      GeleHoldingRow{"SpringJustAboveTheLimitStays", 2e-4, {Holding::spring}, 2e-4},
                      GeleHoldingRow{"FreeToRigidIsMinusOne", 0, {Holding::rigid}, -1},
                      GeleHoldingRow{"RigidToFreeIsZero", -1, {Holding::free}, 0}),
    EditRowName());

struct GeleSidesRow {
    const char* name;
    bool plus, minus;
    // 1 is stored for plus only, -1 for minus only and 0 for both sides.
    int16_t flag;
    bool shown_plus, shown_minus;
};

void PrintTo(const GeleSidesRow& row, std::ostream* os) {
    *os << row.name;
}

class GeleSides : public GelePageTest, public ::testing::WithParamInterface<GeleSidesRow> {};

TEST_P(GeleSides, CheckBoxesSetTheOneSidedFlag) {
    const GeleSidesRow& r = GetParam();
    gele(1);
    GelePage page(services);
    page.refill();
    // Both boxes are passed together, since the stored flag depends on the pair.
    page.set_sides(DOF_RY, r.plus, r.minus);
    EXPECT_EQ(stored(1).one_sided[DOF_RY], r.flag);
    EXPECT_EQ(stored(1).one_sided[DOF_UX], 0);
    const GeleRow row = page.state().row[DOF_RY];
    EXPECT_EQ(row.plus, r.shown_plus);
    EXPECT_EQ(row.minus, r.shown_minus);
}

// With neither box ticked the flag is 0, the same as for both, so the page shows both boxes ticked
// again. A type that acts on neither side cannot be stored this way.
INSTANTIATE_TEST_SUITE_P(Rows, GeleSides,
                         ::testing::Values(GeleSidesRow{"OnlyPlus", true, false, 1, true, false},
                                           GeleSidesRow{"OnlyMinus", false, true, -1, false, true},
                                           GeleSidesRow{"Both", true, true, 0, true, true},
                                           GeleSidesRow{"NoneShowsBoth", false, false, 0, true,
                                                        true}),
                         EditRowName());

struct GeleRowsRow {
    const char* name;
    int sys_type;
    std::vector<int> shown;
};

void PrintTo(const GeleRowsRow& row, std::ostream* os) {
    *os << row.name;
}

class GeleRows : public GelePageTest, public ::testing::WithParamInterface<GeleRowsRow> {};

TEST_P(GeleRows, OnlyActiveDegreesOfFreedomHaveRows) {
    const GeleRowsRow& r = GetParam();
    // SetUp has made a space frame, so the model is initialised again for the row's system type,
    // and the header of the services is set to match.
    model_init(r.sys_type);
    services.sys = default_system_record(r.sys_type);
    // A real stiffness everywhere, so that each visible row must also show its spring field; with
    // rigid values the field would be hidden.
    gele(1, 500);
    GelePage page(services);
    page.refill();
    const GelePageState s = page.state();
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        if (s.row[i].visible) shown.push_back(i);
        EXPECT_EQ(s.row[i].spring_visible, s.row[i].visible) << i;
    }
    // The loop collects indices in rising order, so the expected lists have to be written in that
    // order too.
    EXPECT_EQ(shown, r.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GeleRows,
    ::testing::Values(GeleRowsRow{"PlaneFrameUxUzRy", SYS_PLANE_FRAME, {DOF_UX, DOF_UZ, DOF_RY}},
                      GeleRowsRow{"GrillageUzRxRy", SYS_GRILLAGE, {DOF_UZ, DOF_RX, DOF_RY}},
                      GeleRowsRow{"SpaceFrameAll",
                                  SYS_SPACE_FRAME,
                                  {DOF_UX, DOF_UY, DOF_UZ, DOF_RX, DOF_RY, DOF_RZ}}),
    EditRowName());

// `shown` is the field's text after the entry; for a refused text it is the old stiffness again.
struct GeleSpringRow {
    const char* name;
    const char* text;
    bool accepted;
    double stored;
    const char* shown;
};

void PrintTo(const GeleSpringRow& row, std::ostream* os) {
    *os << row.name;
}

class GeleSpring : public GelePageTest, public ::testing::WithParamInterface<GeleSpringRow> {};

// The entry is checked at three places, because a refusal has to be reported, must leave the
// record alone and must bring the old text back.
TEST_P(GeleSpring, SpringFieldRange) {
    const GeleSpringRow& r = GetParam();
    gele(1, 250);
    GelePage page(services);
    page.refill();
    EXPECT_EQ(page.state().row[DOF_RX].spring.text, "2.500000e+02");
    const Entry e = page.enter_spring(DOF_RX, r.text);
    EXPECT_EQ(e.accepted, r.accepted);
    EXPECT_DOUBLE_EQ(stored(1).spring[DOF_RX], r.stored);
    EXPECT_EQ(page.state().row[DOF_RX].spring.text, r.shown);
}

// Both limits belong to the range: 1e-4 and 1e15 are accepted, 5e-5 and 2e15 are not. A typed 1e-4
// is stored as it is, although choosing the spring button on that value would replace it by 1000.
// Text that is not a number is refused and leaves 250.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeleSpring,
    ::testing::Values(GeleSpringRow{"Accepted", "5e3", true, 5000, "5.000000e+03"},
                      GeleSpringRow{"LowerLimit", "1e-4", true, 1e-4, "1.000000e-04"},
                      GeleSpringRow{"UpperLimit", "1e15", true, 1e15, "1.000000e+15"},
                      GeleSpringRow{"BelowRefused", "5e-5", false, 250, "2.500000e+02"},
                      GeleSpringRow{"AboveRefused", "2e15", false, 250, "2.500000e+02"},
                      GeleSpringRow{"NoNumberRefused", "steif", false, 250, "2.500000e+02"}),
    EditRowName());

TEST_F(GelePageTest, RigidRowHasNoSpringField) {
    gele(1, -1);
    GelePage page(services);
    page.refill();
    EXPECT_FALSE(page.state().row[DOF_UX].spring_visible);
    // The entry must be refused even when it is made without the field, or 100 would turn a rigid
    // support into a spring.
    EXPECT_FALSE(page.enter_spring(DOF_UX, "100").accepted);
    EXPECT_DOUBLE_EQ(stored(1).spring[DOF_UX], -1);
}

// The current type is changed first, so the copy has to carry the new spring and the one-sided
// flag and not just default values. insert() only starts the number edit; the record is written
// when the number is accepted.
TEST_F(GelePageTest, NewTypeIsACopyOfTheCurrentOne) {
    gele(1, -1);
    GelePage page(services);
    page.refill();
    page.choose_holding(DOF_RZ, Holding::spring);
    page.set_sides(DOF_UZ, false, true);
    ASSERT_TRUE(page.insert());
    EXPECT_TRUE(page.accept_number(page.number_proposal()).changed);
    const GeleRecord g = stored(2);
    EXPECT_EQ(g.nr, 2);
    EXPECT_DOUBLE_EQ(g.spring[DOF_RZ], 1000);
    EXPECT_DOUBLE_EQ(g.spring[DOF_UX], -1);
    EXPECT_EQ(g.one_sided[DOF_UZ], -1);
    // A new type has all nodes, members and couplings built again, not just its own symbol. The
    // fake logs "build hinge type 2" only if the record is already stored when the view is called.
    for (const char* call : {"build hinge type 2", "build all nodes", "build all members",
                             "build all couplings", "highlight type 2"})
        EXPECT_TRUE(services.view_sink.saw(call)) << call;
}

// Hinge types are properties the group tools select members by: a change and a new type refill
// their list.
TEST_F(GelePageTest, ChangesRefreshThePropertyList) {
    gele(1, -1);
    GelePage page(services);
    page.refill();
    int before = services.property_refreshes;
    page.choose_holding(DOF_RZ, Holding::spring);
    EXPECT_GT(services.property_refreshes, before);
    ASSERT_TRUE(page.insert());
    // Read again after insert(), so that only a refresh caused by accepting the number counts.
    before = services.property_refreshes;
    EXPECT_TRUE(page.accept_number(page.number_proposal()).changed);
    EXPECT_GT(services.property_refreshes, before);
}

TEST_F(GelePageTest, WhileResultsExistNothingChanges) {
    gele(1, 250);
    services.results = true;
    GelePage page(services);
    page.refill();
    // Neither this call nor set_sides returns a result, so the stored values below are what shows
    // that they were ignored.
    page.choose_holding(DOF_UX, Holding::rigid);
    page.set_sides(DOF_UX, true, false);
    EXPECT_FALSE(page.enter_spring(DOF_UX, "300").accepted);
    EXPECT_EQ(stored(1).spring[DOF_UX], 250);
    EXPECT_EQ(stored(1).one_sided[DOF_UX], 0);
    const GelePageState s = page.state();
    EXPECT_FALSE(s.row[DOF_UX].enabled);
    EXPECT_TRUE(s.row[DOF_UX].spring.read_only);
    EXPECT_FALSE(s.insert_enabled || s.delete_enabled || s.modes_enabled);
}

// Model for the picks: types 1..3, node 1 on type 3, member 1 with hinges 3 and 3, coupling 1 on
// type 3; the current type is 1.
struct GelePickRow {
    const char* name;
    // 0 only selects a type, 1 puts the current type on nodes, 2 on member ends and 3 on
    // couplings.
    int mode;
    // What was hit: 1 a type symbol, 4 a node, 5 a coupling, 6 a whole member, 8 and 9 its first
    // and second half.
    int kind;
    int number;
    // 1 is the Ctrl key, which removes an assignment instead of making one.
    int modifier;
    bool outside;
    // All four references are compared in every row, so a pick that also changes a neighbouring
    // one fails.
    int support, hinge_a, hinge_b, coupling_hinge;  // afterwards
    int current;                                    // the type shown afterwards
};

void PrintTo(const GelePickRow& row, std::ostream* os) {
    *os << row.name;
}

class GelePick : public GelePageTest, public ::testing::WithParamInterface<GelePickRow> {};

TEST_P(GelePick, PicksSelectOrAssign) {
    const GelePickRow& r = GetParam();
    for (int nr = 1; nr <= 3; ++nr) gele(nr);
    KnotRecord n;
    n.nr = 1;
    n.support = 3;
    dbm_put(CHAP_KNOT, 1, &n);
    n.nr = 2;
    // The record is used again for node 2, so the support set for node 1 has to be cleared.
    n.support = 0;
    n.x = 4;
    dbm_put(CHAP_KNOT, 2, &n);
    StabRecord s;
    s.nr = 1;
    s.node_a = 1;
    s.node_b = 2;
    // The two ends carry different types, 2 and 3, so a pick on the wrong half would select or
    // change something visibly different.
    s.hinge_a = 2;
    s.hinge_b = 3;
    dbm_put(CHAP_STAB, 1, &s);
    KoppRecord c;
    c.nr = 1;
    c.node_a = 1;
    c.node_b = 2;
    c.hinge = 3;
    dbm_put(CHAP_KOPP, 1, &c);
    // All three objects are put outside at once, so the same flag serves rows for nodes and for
    // members.
    if (r.outside) services.outside = {{CHAP_KNOT, 1}, {CHAP_STAB, 1}, {CHAP_KOPP, 1}};
    GelePage page(services);
    page.refill();
    // Makes type 1 current. No object uses it at the start, so a 1 found in a reference afterwards
    // must come from the pick.
    page.select(1);
    page.choose_mode(r.mode);
    page.on_pick(r.number, r.kind, r.modifier);
    KnotRecord n1;
    StabRecord s1;
    KoppRecord c1;
    dbm_get(CHAP_KNOT, 1, &n1);
    dbm_get(CHAP_STAB, 1, &s1);
    dbm_get(CHAP_KOPP, 1, &c1);
    EXPECT_EQ(n1.support, r.support);
    EXPECT_EQ(s1.hinge_a, r.hinge_a);
    EXPECT_EQ(s1.hinge_b, r.hinge_b);
    EXPECT_EQ(c1.hinge, r.coupling_hinge);
    EXPECT_EQ(page.current().nr, r.current);
    // A pick on node 7 or member 4, which do not exist, must not create a record under that
    // number.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 1);
}

// In mode 0 the half that is hit decides the type: the first half of member 1 selects 2, the
// second 3, and Ctrl or a node pick leaves 1 selected. In the other modes a pick writes type 1,
// and with Ctrl 0, to just one reference: the first half turns hinges 2 and 3 into 1 and 3, or
// with Ctrl into 0 and 3. A whole member names no end and is ignored.
INSTANTIATE_TEST_SUITE_P(
    Rows, GelePick,
    ::testing::Values(
        GelePickRow{"ShowSymbolSelects", 0, 1, 2, 0, false, 3, 2, 3, 3, 2},
        GelePickRow{"ShowFirstHalfSelectsStartHinge", 0, 8, 1, 0, false, 3, 2, 3, 3, 2},
        GelePickRow{"ShowSecondHalfSelectsEndHinge", 0, 9, 1, 0, false, 3, 2, 3, 3, 3},
        GelePickRow{"ShowWithCtrlIgnored", 0, 1, 2, 1, false, 3, 2, 3, 3, 1},
        GelePickRow{"ShowNodeIgnored", 0, 4, 1, 0, false, 3, 2, 3, 3, 1},
        GelePickRow{"NodeSupport", 1, 4, 1, 0, false, 1, 2, 3, 3, 1},
        GelePickRow{"CtrlRemovesSupport", 1, 4, 1, 1, false, 0, 2, 3, 3, 1},
        GelePickRow{"NodeOutsideGroupUnchanged", 1, 4, 1, 0, true, 3, 2, 3, 3, 1},
        GelePickRow{"MissingNodeWritesNothing", 1, 4, 7, 0, false, 3, 2, 3, 3, 1},
        GelePickRow{"FirstHalfSetsOnlyStartHinge", 2, 8, 1, 0, false, 3, 1, 3, 3, 1},
        GelePickRow{"CtrlFirstHalfRemovesStartHinge", 2, 8, 1, 1, false, 3, 0, 3, 3, 1},
        GelePickRow{"SecondHalfSetsOnlyEndHinge", 2, 9, 1, 0, false, 3, 2, 1, 3, 1},
        GelePickRow{"MemberOutsideGroupUnchanged", 2, 8, 1, 0, true, 3, 2, 3, 3, 1},
        GelePickRow{"WholeMemberPickIgnored", 2, 6, 1, 0, false, 3, 2, 3, 3, 1},
        GelePickRow{"MissingMemberWritesNothing", 2, 9, 4, 0, false, 3, 2, 3, 3, 1},
        GelePickRow{"CouplingHinge", 3, 5, 1, 0, false, 3, 2, 3, 1, 1},
        GelePickRow{"CtrlRemovesCouplingHinge", 3, 5, 1, 1, false, 3, 2, 3, 0, 1}),
    EditRowName());

TEST_F(GelePageTest, DeleteKeepsReferencesAndRemovesTheSymbol) {
    gele(1);
    gele(2);
    KnotRecord n;
    n.nr = 1;
    n.support = 2;
    dbm_put(CHAP_KNOT, 1, &n);
    GelePage page(services);
    page.refill();
    page.select(2);
    ASSERT_TRUE(page.remove());
    EXPECT_EQ(dbm_get(CHAP_GELE, 2, nullptr), 0);
    KnotRecord after;
    dbm_get(CHAP_KNOT, 1, &after);
    // The node still names type 2 although the type is gone: deleting does not search for its
    // users, so code that reads a support must expect a number without a record.
    EXPECT_EQ(after.support, 2);
    // The fake logs "remove" only when the record is already deleted as the view is called, so
    // this checks the order as well.
    EXPECT_TRUE(services.view_sink.saw("remove hinge type 2"));
    EXPECT_EQ(page.current().nr, 1);
}

TEST_F(GelePageTest, PageSymbolsAreOnExactlyWhileThePageIsOpen) {
    GelePage page(services);
    page.refill();
    const char* symbols[] = {"supports", "member hinges", "coupling hinges"};
    for (const char* p : symbols)
        EXPECT_TRUE(services.view_sink.saw(format_c("page symbols %s on", p))) << p;
    // Closing is an explicit call, and the symbols must be switched off by it; the page object
    // still exists at this point.
    page.close();
    for (const char* p : symbols)
        EXPECT_TRUE(services.view_sink.saw(format_c("page symbols %s off", p))) << p;
}

}  // namespace
}  // namespace rumo
