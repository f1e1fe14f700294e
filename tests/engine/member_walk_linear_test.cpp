// From the model through the linear calculation to the walk along its members: the moment and
// deflection lines of beams against their closed forms, and, on a space frame, the walk carried
// from the stored start states must arrive at the end displacements and end forces that the
// calculation stored for the other end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/result_iter.h"
#include "tests/engine/walk_fixture.h"

namespace rumo::test {
namespace {

constexpr size_t COL_W = 2, COL_VZ = 2, COL_MY = 4;
// The supports are springs of 1e15, the hinges flexibilities of 1e15: not exactly rigid or free.
constexpr double CLOSE = 1e-7;

class LinearWalk : public WalkFixture {
  protected:
    // Points of member `nr` per load-case position, from a walk of the linear results.
    static std::map<int, WalkRecorder> walk_cases(int component, int nr, int mode, int n) {
        std::map<int, WalkRecorder> out;
        WalkRecorder all;
        result_iter_members(RESULTS_LB, component, nr, 0, mode, n, 0.0, all.fn());
        for (const WalkPoint& p : all.points) {
            for (size_t r = 0; r < p.cases.size(); ++r) {
                WalkPoint one = p;
                one.cases = {p.cases[r]};
                one.rows = {p.rows[r]};
                out[p.cases[r]].points.push_back(one);
            }
        }
        return out;
    }
    static double position(const WalkPoint& p) { return p.x < 1e-5 ? 0.0 : p.x; }
};

// A simply supported beam with a uniform load (case 1) and a point load at mid-span (case 2).
TEST_F(LinearWalk, SimplySupportedBeam) {
    const Section s;
    const double L = 6.0, q = 10.0, P = 30.0, ei = s.ei1();
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, FREE, FREE});
    gele(2, {FREE, RIGID, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0, 2);
    member(1, 1, 2);
    member_line_load(1, 1, 2, q);
    member_point_force(1, 2, 0.5, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    std::map<int, WalkRecorder> f = walk_cases(MEMBER_FORCES, 1, POINTS_LOADS, 4);
    std::map<int, WalkRecorder> d = walk_cases(MEMBER_DISPLACEMENTS, 1, POINTS_LOADS, 4);
    // Uniform load: M = q x (L - x)/2, w = q x (L^3 - 2 L x^2 + x^3)/(24 EI) at every point.
    // 1e-6, L/4, L/2, L/2 + 1e-5, 3L/4, L: the point load's boundaries come from case 2's load.
    ASSERT_EQ(f[1].points.size(), 6u);
    for (size_t i = 0; i < f[1].points.size(); ++i) {
        const double x = position(f[1].points[i]);
        EXPECT_NEAR(f[1].points[i].rows[0][COL_MY], q * x * (L - x) / 2, CLOSE * q * L * L) << x;
        EXPECT_NEAR(d[1].points[i].rows[0][COL_W],
                    q * x * (L * L * L - 2 * L * x * x + x * x * x) / (24 * ei),
                    CLOSE * q * std::pow(L, 4) / ei)
            << x;
    }
    const WalkPoint& mid = f[1].points[2];
    EXPECT_EQ(mid.x, L / 2);
    EXPECT_TRUE(near_rel(mid.rows[0][COL_MY], q * L * L / 8, CLOSE));

    // Point load: P L / 4 under the load, and the shear jumps by P across it.
    EXPECT_TRUE(near_rel(f[2].points[2].rows[0][COL_MY], P * L / 4, 1e-5));
    EXPECT_TRUE(near_rel(f[2].points[2].rows[0][COL_VZ], P / 2, 1e-5));
    EXPECT_TRUE(
        near_rel(f[2].points[3].rows[0][COL_VZ] - f[2].points[2].rows[0][COL_VZ], -P, CLOSE));
    EXPECT_TRUE(near_rel(d[2].points[2].rows[0][COL_W], P * L * L * L / (48 * ei), 1e-5));
    EXPECT_NEAR(f[2].points.back().rows[0][COL_MY], 0.0, 1e-6);
}

// A cantilever with a tip load: the moment is linear, the deflection cubic.
TEST_F(LinearWalk, Cantilever) {
    const Section s;
    const double L = 4.0, P = 10.0, ei = s.ei1();
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    std::map<int, WalkRecorder> f = walk_cases(MEMBER_FORCES, 1, POINTS_DIVISIONS, 8);
    std::map<int, WalkRecorder> d = walk_cases(MEMBER_DISPLACEMENTS, 1, POINTS_DIVISIONS, 8);
    ASSERT_EQ(f[1].points.size(), 9u);
    for (size_t i = 0; i < f[1].points.size(); ++i) {
        const double x = position(f[1].points[i]);
        EXPECT_NEAR(f[1].points[i].rows[0][COL_MY], -P * (L - x), CLOSE * P * L) << x;
        EXPECT_NEAR(d[1].points[i].rows[0][COL_W], P * x * x * (3 * L - x) / (6 * ei),
                    CLOSE * P * L * L * L / ei)
            << x;
    }
    EXPECT_TRUE(near_rel(d[1].points.back().rows[0][COL_W], P * L * L * L / (3 * ei), CLOSE));
}

// A member hinged at its start onto a clamped node acts as a simply supported beam: the walk
// turns the stored node rotation through the hinge.
TEST_F(LinearWalk, StartHingeOnAClampedNode) {
    const Section s;
    const double L = 5.0, q = 8.0, ei = s.ei1();
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    gele(2, {FREE, RIGID, RIGID, FREE, FREE, FREE});
    gele(3, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});  // member hinge, free about y
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0, 2);
    member(1, 1, 2, 1, 3, 0);
    member_line_load(1, 1, 2, q);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    std::map<int, WalkRecorder> f = walk_cases(MEMBER_FORCES, 1, POINTS_DIVISIONS, 2);
    std::map<int, WalkRecorder> d = walk_cases(MEMBER_DISPLACEMENTS, 1, POINTS_DIVISIONS, 2);
    ASSERT_EQ(f[1].points.size(), 3u);
    EXPECT_NEAR(f[1].points[0].rows[0][COL_MY], 0.0, 1e-6);
    EXPECT_TRUE(near_rel(f[1].points[1].rows[0][COL_MY], q * L * L / 8, 1e-6));
    EXPECT_TRUE(near_rel(d[1].points[0].rows[0][4], -q * L * L * L / (24 * ei), 1e-6));
    EXPECT_TRUE(near_rel(d[1].points[1].rows[0][COL_W], 5 * q * std::pow(L, 4) / (384 * ei), 1e-6));
}

// Self weight (through the load case the system record names) on a simply supported beam.
TEST_F(LinearWalk, SelfWeight) {
    const Section s;
    const double L = 7.0;
    section(1, s);
    edit_system([](SystemRecord& sys) { sys.self_weight_lc = 1; });
    gele(1, {RIGID, RIGID, RIGID, RIGID, FREE, FREE});
    gele(2, {FREE, RIGID, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0, 2);
    member(1, 1, 2);
    lastfall_sync(1);
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());
    const double g = s.area * 78.5 * 1e-4;  // kN/m of the fixture's steel
    std::map<int, WalkRecorder> f = walk_cases(MEMBER_FORCES, 1, POINTS_DIVISIONS, 2);
    ASSERT_EQ(f[1].points.size(), 3u);
    EXPECT_TRUE(near_rel(f[1].points[1].rows[0][COL_MY], g * L * L / 8, CLOSE));
}

// A space frame with inclined and turned members, a hinge, line loads, point loads and self
// weight: every member's walk, started from the stored first-node state, arrives at the stored
// end-b displacements and at the end-b forces.
TEST_F(LinearWalk, WalkArrivesAtTheStoredOtherEnd) {
    const Section s;
    section(1, s);
    edit_system([](SystemRecord& sys) { sys.self_weight_lc = 3; });
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    gele(2, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, 4);
    node(3, 5, 0, 4);
    node(4, 5, 3, 4.5);
    node(5, 5, 3, 0, 1);
    node(6, 2, -2, 1, 1);
    member(1, 1, 2);
    member(2, 2, 3, 1, 0, 0, 30.0);
    member(3, 3, 4, 1, 2, 0);
    member(4, 4, 5, 1, 0, 0, -15.0);
    member(5, 6, 3);
    member_line_load(2, 1, 2, 6.0);
    member_line_load(3, 1, 0, -2.5);
    member_point_force(5, 1, 0.3, 4.0, -3.0, 7.0);
    member_point_force(1, 2, 0.6, 12.0, 0, 0);
    node_force(4, 2, 0, 5.0, -20.0);
    node_force(3, 3, 1.0, 0, 0);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    for (int m = 1; m <= 5; ++m) {
        std::map<int, WalkRecorder> d = walk_cases(MEMBER_DISPLACEMENTS, m, POINTS_DIVISIONS, 3);
        std::map<int, WalkRecorder> f = walk_cases(MEMBER_FORCES, m, POINTS_DIVISIONS, 3);
        for (int lc = 1; lc <= 3; ++lc) {
            const ResultRecord stored = member_result(m, lc);
            ASSERT_FALSE(d[lc].points.empty());
            const WalkPoint& de = d[lc].points.back();
            const WalkPoint& fe = f[lc].points.back();
            double scale_u = 1e-12, scale_f = 1e-9;
            // Measured against the largest value of either end.
            for (int i = 0; i < 6; ++i) {
                scale_u =
                    std::max({scale_u, std::fabs(stored.val[i]), std::fabs(stored.val[12 + i])});
                scale_f = std::max(
                    {scale_f, std::fabs(stored.val[6 + i]), std::fabs(stored.val[18 + i])});
            }
            for (size_t i = 0; i < 6; ++i) {
                EXPECT_NEAR(de.rows[0][i], stored.val[12 + i], 1e-7 * scale_u)
                    << "member " << m << " case " << lc << " displacement " << i;
                // The stored end-b values are the forces the member puts on its node.
                EXPECT_NEAR(fe.rows[0][i], -stored.val[18 + i], 1e-7 * scale_f)
                    << "member " << m << " case " << lc << " force " << i;
            }
        }
    }
}

}  // namespace
}  // namespace rumo::test
