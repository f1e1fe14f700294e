// Intersecting members: crossing points against hand geometry (rounded to 3 decimals, in the
// planes that can be solved, along a local axis), the candidates of each mode, and what OK makes of
// crossings, gaps and skew members, coupling included.
#include "edit/member_intersect.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/intersect_page.h"
#include "edit/record_ops.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

using P3 = std::array<double, 3>;

// Each test starts with an empty space frame model. Its helpers write nodes and members straight
// into the record store, then the geometry function, a page or intersect_apply works on them, and
// the results are read back from the store by number. The store and the page's statics are shared
// by the whole process, so no test may count on what another one left behind.
class IntersectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        // The page keeps static state that outlives a page object. Without this reset a mode or
        // distance chosen in one test could carry over, and the tests that open the page without
        // choosing a mode rely on starting in mode 5.
        IntersectPage::reset_statics();
    }
    // Frees the chapters filled during the test, so the next model_init does not meet its records.
    void TearDown() override { dbm_free_chapters(); }

    // Stores a node under exactly the number given. The caller has to avoid numbers that member()
    // hands out.
    static void node(int nr, const P3& p) {
        KnotRecord k;
        k.nr = nr;
        k.x = p[0];
        k.y = p[1];
        k.z = p[2];
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // Member `nr` between new nodes 2nr-1 and 2nr.
    static void member(int nr, const P3& a, const P3& b) {
        // The numbers are derived from the member number, so two members never share a node, even
        // where their ends coincide. Member 1 takes nodes 1 and 2, member 2 takes 3 and 4, member
        // 3 takes 5 and 6. The assertions below depend on these numbers.
        node(2 * nr - 1, a);
        node(2 * nr, b);
        StabRecord s;
        s.nr = nr;
        s.node_a = 2 * nr - 1;
        s.node_b = 2 * nr;
        // One segment with section 1 is enough here. Its length is not set, since the geometry
        // update below works from the end nodes.
        s.nseg = 1;
        s.seg_quer[0] = 1;
        dbm_put(CHAP_STAB, nr, &s);
        // Takes only the number and so reads the record from the store: both nodes and the member
        // must have been put before this call.
        geo_update_members(nr);
    }
    // Uses EXPECT because the fatal ASSERT macros of GoogleTest work only in functions returning
    // void. If the member is missing, the test is marked as failed but goes on with a default
    // record.
    static StabRecord stab(int nr) {
        StabRecord s;
        EXPECT_GT(dbm_get(CHAP_STAB, nr, &s), 0) << "member " << nr;
        return s;
    }
    static KnotRecord knot(int nr) {
        KnotRecord k;
        EXPECT_GT(dbm_get(CHAP_KNOT, nr, &k), 0) << "node " << nr;
        return k;
    }
    // The limit of 1e-6 is much finer than the effect of rounding the factors, so a node at x =
    // 3.9997 is not mistaken for one at x = 4.
    static void expect_at(const KnotRecord& k, const P3& p) {
        EXPECT_NEAR(k.x, p[0], 1e-6);
        EXPECT_NEAR(k.y, p[1], 1e-6);
        EXPECT_NEAR(k.z, p[2], 1e-6);
    }

    // Stands in for the editor around the page. Its view_sink records the drawing commands, which
    // tests query with saw(). GoogleTest builds a new fixture for each test, so the record starts
    // empty.
    FakeEditServices services;
};

// One hand-computed case: the ends of two members, the plane and tolerance to solve with, and the
// expected result. The members run from a1 to b1 and from a2 to b2, and the direction matters
// because it decides the sign of the sides.
struct CrossRow {
    std::string name;
    P3 a1, b1, a2, b2;
    // With -1 no axis is given and the members have to meet in space. 0 and 1 allow a gap along
    // local y and z of the first member, 3 along local z of the second.
    int plane;
    // The largest distance between the two solved points that still counts as a crossing. Members
    // 0.4 apart pass with 0.5 and fail with 0.3. It applies before rounding: in
    // LongMemberRoundedAfterTheCheck the rounded points lie about 0.035 apart, yet the row passes
    // with 0.0005.
    double tolerance;
    bool ok;
    // p1 lies on the first member and p2 on the second. They differ by the gap of skew members or
    // by the rounding of the factors. Rows with ok false leave them empty because they are not
    // compared.
    P3 p1, p2;
    // Where the crossing lies on each member: -1 before its start, 0 within it, 1 beyond its end.
    // A nonzero side means that the member would need an extension.
    int side1, side2;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CrossRow. Failures then show the row's name and not its raw bytes.
void PrintTo(const CrossRow& row, std::ostream* os) {
    *os << row.name;
}

// Adds the row parameter to the fixture, so each row runs as its own test with a fresh model.
class Crossing : public IntersectTest, public ::testing::WithParamInterface<CrossRow> {};

TEST_P(Crossing, MatchesHandGeometry) {
    const CrossRow& row = GetParam();
    member(1, row.a1, row.b1);
    member(2, row.a2, row.b2);
    const Intersection r = tbx_member_intersect(1, 2, row.plane, row.tolerance);
    // Fatal, because the points of a result with the wrong ok value would only add misleading
    // failures.
    ASSERT_EQ(r.ok, row.ok);
    // A refused pair has no crossing, so its points and sides carry no expectation.
    if (!row.ok) return;
    for (size_t c = 0; c < 3; ++c) {
        // 1e-9 is tight enough to tell a rounded factor from an exact one: 1.081 · 3.7 = 3.9997
        // must not pass as 4.
        EXPECT_NEAR(r.p1[c], row.p1[c], 1e-9) << "P1 " << c;
        EXPECT_NEAR(r.p2[c], row.p2[c], 1e-9) << "P2 " << c;
    }
    EXPECT_EQ(r.side1, row.side1);
    EXPECT_EQ(r.side2, row.side2);
}

// In the rows g is the crossing's place along the first member as a fraction of its length, and h
// the same on the second; AtTheirMiddles has g = 2/4 = 0.5 and h = 0.5. SharingAnEndNodePosition
// would meet at g = 1 and h = 0 and is refused, although the lines do touch. InTheZxPlane has no
// extent in y, so it can't be solved in the xy plane and needs another one. In the skew rows P1
// and P2 stay 0.4 apart along the chosen axis.
INSTANTIATE_TEST_SUITE_P(Intersect, Crossing,
                         ::testing::Values(CrossRow{"AtTheirMiddles",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {2, -2, 0},
                                                    {2, 2, 0},
                                                    -1,
                                                    0.0005,
                                                    true,
                                                    {2, 0, 0},
                                                    {2, 0, 0},
                                                    0,
                                                    0},
                                           CrossRow{"SharingAnEndNodePosition",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {4, 0, 0},
                                                    {4, 3, 0},
                                                    -1,
                                                    0.0005,
                                                    false,
                                                    {},
                                                    {},
                                                    0,
                                                    0},
                                           CrossRow{"ParallelHaveNoPlane",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {0, 1, 0},
                                                    {4, 1, 0},
                                                    -1,
                                                    0.0005,
                                                    false,
                                                    {},
                                                    {},
                                                    0,
                                                    0},
                                           // g = 4/3.7 = 1.081081 rounds to 1.081: P1 at
                                           // 1.081 · 3.7 = 3.9997.
                                           CrossRow{"GapOfThirtyCentimetres",
                                                    {0, 0, 0},
                                                    {3.7, 0, 0},
                                                    {4, -2, 0},
                                                    {4, 2, 0},
                                                    -1,
                                                    0.0005,
                                                    true,
                                                    {3.9997, 0, 0},
                                                    {4, 0, 0},
                                                    1,
                                                    0},
                                           CrossRow{"InTheZxPlane",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {2, 0, -2},
                                                    {2, 0, 2},
                                                    -1,
                                                    0.0005,
                                                    true,
                                                    {2, 0, 0},
                                                    {2, 0, 0},
                                                    0,
                                                    0},
                                           // A 100 m member crossed at g = 0.333337: the residual
                                           // is checked before g and h are rounded to 3
                                           // decimals, so P1 lies at 0.333 of the member and P2
                                           // at h = 0.5 of the other.
                                           CrossRow{"LongMemberRoundedAfterTheCheck",
                                                    {0, 0, 0},
                                                    {100, 30, 10},
                                                    {33.3337, 10.00011, -1},
                                                    {33.3337, 10.00011, 7.66674},
                                                    -1,
                                                    0.0005,
                                                    true,
                                                    {33.3, 9.99, 3.33},
                                                    {33.3337, 10.00011, 3.33337},
                                                    0,
                                                    0},
                                           // g = 1/16 = 0.0625 exactly: a half rounds away from
                                           // zero to 0.063, so P1 lies at 16 · 0.063 = 1.008.
                                           CrossRow{"HalfRoundsAwayFromZero",
                                                    {0, 0, 0},
                                                    {16, 0, 0},
                                                    {1, -1, 0},
                                                    {1, 1, 0},
                                                    -1,
                                                    0.0005,
                                                    true,
                                                    {1.008, 0, 0},
                                                    {1, 0, 0},
                                                    0,
                                                    0},
                                           // g = -1/16 before the start: -0.0625 rounds to -0.063.
                                           CrossRow{"NegativeHalfRoundsAwayFromZero",
                                                    {0, 0, 0},
                                                    {16, 0, 0},
                                                    {-1, -1, 0},
                                                    {-1, 1, 0},
                                                    -1,
                                                    0.0005,
                                                    true,
                                                    {-1.008, 0, 0},
                                                    {-1, 0, 0},
                                                    -1,
                                                    0},
                                           CrossRow{"SkewAlongLocalZWithinHalfAMetre",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {2, -2, 0.4},
                                                    {2, 2, 0.4},
                                                    1,
                                                    0.5,
                                                    true,
                                                    {2, 0, 0},
                                                    {2, 0, 0.4},
                                                    0,
                                                    0},
                                           CrossRow{"SkewAlongLocalYOfTheFirst",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {2, 0.4, -2},
                                                    {2, 0.4, 2},
                                                    0,
                                                    0.5,
                                                    true,
                                                    {2, 0, 0},
                                                    {2, 0.4, 0},
                                                    0,
                                                    0},
                                           CrossRow{"SkewAlongLocalZOfTheSecond",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {2, -2, 0.4},
                                                    {2, 2, 0.4},
                                                    3,
                                                    0.5,
                                                    true,
                                                    {2, 0, 0},
                                                    {2, 0, 0.4},
                                                    0,
                                                    0},
                                           CrossRow{"SkewAlongLocalZBeyondThirtyCentimetres",
                                                    {0, 0, 0},
                                                    {4, 0, 0},
                                                    {2, -2, 0.4},
                                                    {2, 2, 0.4},
                                                    1,
                                                    0.3,
                                                    false,
                                                    {},
                                                    {},
                                                    0,
                                                    0}),
                         EditRowName{});

// Mode 6 on two members crossing at their middles: one new node, four members.
TEST_F(IntersectTest, CrossingAtMiddlesGivesOneNodeAndFourMembers) {
    // Nodes 1 to 4 exist after these two calls, and the members cross at g = h = 0.5.
    member(1, {0, 0, 0}, {4, 0, 0});
    member(2, {2, -2, 0}, {2, 2, 0});
    IntersectPage page(services);
    page.open();
    // A freshly reset page opens in mode 5, so the crossing mode has to be chosen after open().
    page.choose_mode(INTERSECT_CROSS);
    ASSERT_EQ(page.state().candidates.size(), 1u);
    // The points on both members coincide here, so the preview shows a single one. Skew members
    // give two.
    ASSERT_EQ(page.preview().points.size(), 1u);
    const IntersectOutcome out = page.ok();
    // Four end nodes plus the one at the crossing. Each member is divided once, which turns two
    // members into four.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 5);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4);
    expect_at(knot(out.node1), {2, 0, 0});
    // The loop relies on the two new parts taking the next numbers, 3 and 4. Each 4 m member is
    // cut at its middle, so all four parts measure 2 m.
    for (int m = 1; m <= 4; ++m) EXPECT_NEAR(stab(m).length, 2, 1e-6) << "member " << m;
}

// Mode 5: the first member ends 0.3 m short of the second; the second is divided at the crossing
// and an extension reaches it. g = 4/3.7 rounds to 1.081, so the node lies at 1.081 · 3.7 = 3.9997
// and the extension is 0.2997 m long.
TEST_F(IntersectTest, GapIsClosedByAnExtension) {
    member(1, {0, 0, 0}, {3.7, 0, 0});
    member(2, {4, -2, 0}, {4, 2, 0});
    IntersectPage page(services);
    // No mode is chosen, so this also checks that mode 5 is the one a reset page starts with.
    page.open();
    ASSERT_EQ(page.state().candidates.size(), 1u);
    // Fatal, since the next line indexes the list. Only the first member needs an extension, hence
    // one guide.
    ASSERT_EQ(page.guides().lines.size(), 1u);
    EXPECT_NEAR(page.guides().lines[0].a[0], 3.7, 1e-12);
    const IntersectOutcome out = page.ok();
    // The extension is given as a member number and is used for the lookup below, so it has to be
    // positive.
    ASSERT_GT(out.extension, 0);
    const StabRecord e = stab(out.extension);
    // Node 2 is the end of member 1. The extension is a separate member from there to the
    // crossing; member 1 itself is not lengthened.
    EXPECT_EQ(e.node_a, 2);
    EXPECT_EQ(e.node_b, out.node1);
    EXPECT_NEAR(e.length, 0.2997, 1e-6);
    // Members 1 and 2, the extension, and the part split off member 2.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4);
    // The divided member keeps its number and its start and now ends at the new node. The
    // remaining part gets a new number.
    EXPECT_EQ(stab(2).node_b, out.node1);
}

// A partner that would need an extension too is a candidate in mode 5: the preview draws a guide
// line from the extended end of each member to the crossing and marks the partner in colour 29;
// OK extends the first member to the new node and leaves the partner undivided.
TEST_F(IntersectTest, PartnerNeedingAnExtensionIsACandidate) {
    member(1, {0, 0, 0}, {3.7, 0, 0});
    member(2, {4, 0.5, 0}, {4, 2, 0});
    // g = 4/3.7 lies above 1 and h = -0.5/1.5 below 0, so the crossing is past the end of member 1
    // and before the start of member 2.
    const Intersection r = tbx_member_intersect(1, 2, PLANE_GLOBAL, 0.0005);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.side1, 1);
    EXPECT_EQ(r.side2, -1);
    EXPECT_TRUE(intersect_candidate(1, 2, INTERSECT_EXTEND, 0.0005));
    IntersectPage page(services);
    page.open();
    ASSERT_EQ(page.state().candidates.size(), 1u);
    EXPECT_TRUE(page.state().ok_enabled);
    EXPECT_TRUE(services.view_sink.saw("mark candidate members 2"));
    // g = 4/3.7 rounds to 1.081 (P1 at x = 3.9997), h = -0.5/1.5 to -0.333 (P2 at y = 0.0005).
    const std::vector<PreviewLine>& lines = page.guides().lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].a[0], 3.7, 1e-12);  // the end of member 1
    EXPECT_NEAR(lines[0].b[0], 3.9997, 1e-12);
    EXPECT_NEAR(lines[0].b[1], 0, 1e-12);
    EXPECT_NEAR(lines[1].a[1], 0.5, 1e-12);  // the start of member 2
    // The two guides end at different points: P2 keeps x = 4 of its own member, while P1 stops at
    // 3.9997 because of its rounded factor.
    EXPECT_NEAR(lines[1].b[0], 4, 1e-12);
    EXPECT_NEAR(lines[1].b[1], 0.0005, 1e-12);
    const IntersectOutcome out = page.ok();
    ASSERT_GT(out.extension, 0);
    EXPECT_NEAR(stab(out.extension).length, 0.2997, 1e-6);
    // Members 1 and 2 plus the extension. The crossing lies outside member 2, so there is nothing
    // to divide.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3);
    // Nodes 3 and 4 are the ones member 2 was made with, so OK has not reconnected it to the new
    // node.
    EXPECT_EQ(stab(2).node_a, 3);
    EXPECT_EQ(stab(2).node_b, 4);
}

// Mode 8 with a coupling: skew members 0.4 m apart along z are partners within 0.5 m, not within
// 0.3 m; OK gives two new nodes, four members and a coupling named after its nodes.
TEST_F(IntersectTest, SkewMembersAreConnectedByACoupling) {
    member(1, {0, 0, 0}, {4, 0, 0});
    member(2, {2, -2, 0.4}, {2, 2, 0.4});
    IntersectPage page(services);
    page.open();
    page.choose_mode(INTERSECT_M1_Z);
    // The entry rebuilds the candidate list at once. The members are 0.4 m apart, so 0.3 leaves it
    // empty and 0.5 brings member 2 in.
    ASSERT_TRUE(page.enter_distance("0.3").accepted);
    EXPECT_TRUE(page.state().candidates.empty());
    ASSERT_TRUE(page.enter_distance("0.5").accepted);
    ASSERT_EQ(page.state().candidates.size(), 1u);
    EXPECT_TRUE(page.state().coupling_enabled);
    EXPECT_EQ(page.preview().points.size(), 2u);
    ASSERT_EQ(page.guides().lines.size(), 1u);
    // Has to be set before ok(), which then joins the two new nodes by a coupling.
    page.set_coupling(true);
    const IntersectOutcome out = page.ok();
    // Each member gets its own node at the gap, so four end nodes become six, and both members are
    // divided.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 6);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4);
    ASSERT_GT(out.coupling, 0);
    KoppRecord c;
    ASSERT_GT(dbm_get(CHAP_KOPP, out.coupling, &c), 0);
    EXPECT_EQ(c.node_a, out.node1);
    EXPECT_EQ(c.node_b, out.node2);
    // The name consists of the two node numbers: nodes 5 and 6 would give "5-6".
    EXPECT_EQ(std::string(c.name), std::to_string(out.node1) + "-" + std::to_string(out.node2));
    // node1 belongs to the first member and node2 to the second. The order matters, as the
    // coupling's ends and name follow it.
    expect_at(knot(out.node1), {2, 0, 0});
    expect_at(knot(out.node2), {2, 0, 0.4});
}

// A node 5 mm from the crossing is moved onto it and used; no node is made.
TEST_F(IntersectTest, NearbyNodeIsMovedOntoTheCrossing) {
    member(1, {0, 0, 0}, {4, 0, 0});
    member(2, {2, -2, 0}, {2, 2, 0});
    // The offsets 0.003 and 0.004 give a distance of 0.005 m. Number 5 is free because the two
    // members use nodes 1 to 4.
    node(5, {2.003, 0.004, 0});
    // Called directly, without a page, and with no coupling wanted. The tolerance of 0.0005 is
    // smaller than the 5 mm offset, so it is not what lets node 5 be reused.
    const IntersectOutcome out = intersect_apply(1, 2, INTERSECT_CROSS, 0.0005, false, services);
    EXPECT_EQ(out.node1, 5);
    // Still five nodes, so both divided members meet at the moved node and not at a second one
    // beside it.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 5);
    expect_at(knot(5), {2, 0, 0});
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4);
}

// A Ctrl pick of a candidate selects it and redraws its guide; a plain pick makes the picked
// member the first one and lists its own candidates.
TEST_F(IntersectTest, PicksSelectCandidatesOrTheFirstMember) {
    // Members 2 and 3 both cross member 1 but are parallel to each other. This is what makes the
    // candidate list shrink to one entry after the plain pick.
    member(1, {0, 0, 0}, {4, 0, 0});
    member(2, {1, -2, 0}, {1, 2, 0});
    member(3, {3, -2, 0}, {3, 2, 0});
    IntersectPage page(services);
    page.open();
    page.choose_mode(INTERSECT_CROSS);
    ASSERT_EQ(page.state().candidates.size(), 2u);
    // The first candidate in the list is selected without any pick.
    EXPECT_EQ(page.candidate(), 2);
    EXPECT_TRUE(page.on_pick(6, 3, true));
    EXPECT_EQ(page.candidate(), 3);
    // The index counts from zero in list order: member 2 is at 0, member 3 at 1.
    EXPECT_EQ(page.state().candidate_index, 1);
    EXPECT_TRUE(services.view_sink.saw("mark candidate members 3"));
    // The last argument is the Ctrl state. Without it member 2 becomes the first member, and only
    // member 1 crosses it.
    EXPECT_TRUE(page.on_pick(6, 2, false));
    EXPECT_EQ(page.member(), 2);
    ASSERT_EQ(page.state().candidates.size(), 1u);
    // A list entry carries the member number in data, which is not its position in the list.
    EXPECT_EQ(page.state().candidates[0].data, 1);
}

}  // namespace
}  // namespace rumo
