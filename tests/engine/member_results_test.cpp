// The walk along a member from start states put into the result chapter by the test, taken from
// closed forms of beams: the walk must reproduce the moment and deflection lines and meet the
// other end's boundary conditions, slender ties and struts of second order among them. Then the
// points each mode delivers, sections along the member, and the rows of the nonlinear and dynamic
// sources.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "engine/member_results.h"
#include "tests/engine/beam_column.h"
#include "tests/engine/walk_fixture.h"

namespace rumo::test {
namespace {

constexpr double EXACT = 1e-9;

// Index of the state components in a delivered row.
constexpr size_t U = 0, W = 2, PHI_Y = 4;
constexpr size_t N = 0, VZ = 2, MY = 4;

// The first point lies 1e-6 behind the member start and carries the start state.
double position(const WalkPoint& p) {
    return p.x < 1e-5 ? 0.0 : p.x;
}

StateVector state(double w, double phi_y, double n, double vz, double my) {
    StateVector z{};
    z[2] = w;
    z[4] = phi_y;
    z[6] = n;
    z[8] = vz;
    z[10] = my;
    return z;
}

class MemberWalk : public WalkFixture {
  protected:
    void SetUp() override {
        WalkFixture::SetUp();
        section(1, s);
        load_cases(1);
    }
    Section s;
};

// Simply supported beam under a uniform load q in +z: M = q x (L - x)/2, w = q x (L^3 - 2 L x^2
// + x^3)/(24 EI), and the walk must end at w = 0, M = 0 on the far support.
TEST_F(MemberWalk, SimplySupportedUniformLoad) {
    const double L = 6.0, q = 10.0, ei = s.ei1();
    StabRecord m = straight_member(1, L);
    member_loads(m, {{1, 13, 0.0, L, {0, 0, q, 0, 0, 0}}});
    start_states(RESULTS_LB, m,
                 {member_row(1, state(0, -q * L * L * L / (24 * ei), 0, q * L / 2, 0))});

    const WalkRecorder forces = walk(RESULTS_LB, MEMBER_FORCES, 0, 12, POINTS_DIVISIONS, 0, 1);
    const WalkRecorder disp = walk(RESULTS_LB, MEMBER_DISPLACEMENTS, 0, 12, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(forces.points.size(), 13u);  // 1e-6, then 12 division points
    ASSERT_EQ(disp.points.size(), 13u);
    for (size_t i = 0; i < forces.points.size(); ++i) {
        const double x = position(forces.points[i]);
        const auto& f = forces.points[i].rows.at(0);
        const auto& d = disp.points[i].rows.at(0);
        EXPECT_EQ(forces.points[i].component, MEMBER_FORCES);
        EXPECT_EQ(forces.points[i].cases, std::vector<int>{1});
        EXPECT_NEAR(f[MY], q * x * (L - x) / 2, EXACT * q * L * L) << x;
        EXPECT_NEAR(f[VZ], q * (L / 2 - x), EXACT * q * L) << x;
        const double w = q * x * (L * L * L - 2 * L * x * x + x * x * x) / (24 * ei);
        EXPECT_NEAR(d[W], w, EXACT * q * std::pow(L, 4) / ei) << x;
        EXPECT_NEAR(d[PHI_Y], -q * (L * L * L - 6 * L * x * x + 4 * x * x * x) / (24 * ei),
                    EXACT * q * L * L * L / ei)
            << x;
    }
    EXPECT_NEAR(forces.points[6].x, L / 2, 1e-12);
    EXPECT_TRUE(near_rel(forces.points[6].rows[0][MY], q * L * L / 8, EXACT));
    EXPECT_TRUE(near_rel(disp.points[6].rows[0][W], 5 * q * std::pow(L, 4) / (384 * ei), EXACT));
    EXPECT_EQ(forces.points.back().x, L);
    EXPECT_NEAR(forces.points.back().rows[0][MY], 0.0, 1e-9);
    EXPECT_NEAR(disp.points.back().rows[0][W], 0.0, 1e-12);
}

// Point load P at mid-span: the shear jumps by P across the load, the moment peaks at P L / 4. A
// point load acts at the end of its 1e-5 m span, so the closed form takes it at a = L/2 + 1e-5.
TEST_F(MemberWalk, PointLoadAtMidspan) {
    const double L = 6.0, P = 30.0, ei = s.ei1();
    const double a = L / 2 + 1e-5, b = L - a;
    StabRecord m = straight_member(1, L);
    member_loads(m, {point_at(1, 9, L / 2, {0, 0, P, 0, 0, 0})});
    const double slope0 = P * b * (L * L - b * b) / (6 * L * ei);
    start_states(RESULTS_LB, m, {member_row(1, state(0, -slope0, 0, P * b / L, 0))});

    const WalkRecorder loads = walk(RESULTS_LB, MEMBER_FORCES, 0, 4, POINTS_LOADS, 0, 1);
    const std::vector<double> expected{1e-6, L / 4, L / 2, L / 2 + 1e-5, 3 * L / 4, L};
    ASSERT_EQ(loads.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(loads.xs()[i], expected[i], 1e-12);
    const auto& before = loads.points[2].rows[0];
    const auto& after = loads.points[3].rows[0];
    EXPECT_TRUE(near_rel(before[MY], P * L / 4, 1e-5));
    EXPECT_TRUE(near_rel(after[MY], P * a * b / L, EXACT));
    EXPECT_TRUE(near_rel(before[VZ], P / 2, 1e-5));
    EXPECT_TRUE(near_rel(after[VZ] - before[VZ], -P, EXACT));
    EXPECT_NEAR(loads.points.back().rows[0][MY], 0.0, 1e-9);

    // With a division point at the load only the value before the load.
    const WalkRecorder divisions = walk(RESULTS_LB, MEMBER_FORCES, 0, 4, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(divisions.points.size(), 5u);
    EXPECT_EQ(divisions.points[2].x, L / 2);
    EXPECT_TRUE(near_rel(divisions.points[2].rows[0][VZ], P * b / L, EXACT));

    const WalkRecorder disp = walk(RESULTS_LB, MEMBER_DISPLACEMENTS, 0, 4, POINTS_LOADS, 0, 1);
    for (const WalkPoint& p : disp.points) {
        const double x = position(p);
        const double w = x <= a
                             ? P * b * x * (L * L - b * b - x * x) / (6 * L * ei)
                             : P * a * (L - x) * (L * L - a * a - (L - x) * (L - x)) / (6 * L * ei);
        EXPECT_NEAR(p.rows[0][W], w, EXACT * P * L * L * L / ei) << p.x;
    }
    EXPECT_TRUE(near_rel(disp.points[2].rows[0][W], P * L * L * L / (48 * ei), 1e-5));
}

// A moment M0 at mid-span (acting at a = L/2 + 1e-5, as every point load): the moment line jumps
// by M0 there and the shear stays M0/L.
TEST_F(MemberWalk, MomentJumpUnderAPointMoment) {
    const double L = 5.0, M0 = 12.0, ei = s.ei1();
    const double b = L / 2 - 1e-5;
    StabRecord m = straight_member(1, L);
    member_loads(m, {point_at(1, 10, L / 2, {0, 0, 0, 0, M0, 0})});
    const double slope0 = M0 * (L * L - 3 * b * b) / (6 * L * ei);
    start_states(RESULTS_LB, m, {member_row(1, state(0, -slope0, 0, M0 / L, 0))});

    const WalkRecorder f = walk(RESULTS_LB, MEMBER_FORCES, 0, 2, POINTS_LOADS, 0, 1);
    ASSERT_EQ(f.points.size(), 4u);  // 1e-6, L/2, L/2 + 1e-5, L
    EXPECT_TRUE(near_rel(f.points[1].rows[0][MY], M0 / 2, EXACT));
    EXPECT_TRUE(near_rel(f.points[2].rows[0][MY], -M0 / 2, 1e-5));
    EXPECT_TRUE(near_rel(f.points[1].rows[0][MY] - f.points[2].rows[0][MY], M0, 1e-5));
    EXPECT_TRUE(near_rel(f.points[2].rows[0][VZ], M0 / L, EXACT));  // shear unchanged
    EXPECT_NEAR(f.points.back().rows[0][MY], 0.0, 1e-9);

    const WalkRecorder d = walk(RESULTS_LB, MEMBER_DISPLACEMENTS, 0, 4, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(d.points.size(), 5u);
    // Left of the moment w = w'(0) x - M0 x^3/(6 L EI); nearly antisymmetric about mid-span.
    for (size_t i = 1; i <= 2; ++i) {
        const double x = d.points[i].x;
        EXPECT_NEAR(d.points[i].rows[0][W], slope0 * x - M0 * x * x * x / (6 * L * ei), 1e-15);
    }
    EXPECT_NEAR(d.points[2].rows[0][W], 0.0, 1e-8);
    EXPECT_NEAR(d.points[4].rows[0][W], 0.0, 1e-12);
}

// Cantilever clamped at its first node with a tip load P: M = -P (L - x) linear, w = P x^2 (3L -
// x)/(6 EI) cubic, tip P L^3/(3 EI). Turned about its axis, the global displacements follow the
// member frame.
TEST_F(MemberWalk, CantileverLinearMomentCubicDeflection) {
    const double L = 4.0, P = 10.0, ei = s.ei1();
    StabRecord m = straight_member(1, L);
    start_states(RESULTS_LB, m, {member_row(1, state(0, 0, 0, P, -P * L))});

    const WalkRecorder f = walk(RESULTS_LB, MEMBER_FORCES, 0, 8, POINTS_DIVISIONS, 0, 1);
    const WalkRecorder d = walk(RESULTS_LB, MEMBER_DISPLACEMENTS, 0, 8, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(f.points.size(), 9u);
    for (size_t i = 0; i < f.points.size(); ++i) {
        const double x = position(f.points[i]);
        EXPECT_NEAR(f.points[i].rows[0][MY], -P * (L - x), EXACT * P * L) << x;
        EXPECT_NEAR(f.points[i].rows[0][VZ], P, EXACT * P) << x;
        EXPECT_NEAR(d.points[i].rows[0][W], P * x * x * (3 * L - x) / (6 * ei),
                    EXACT * P * L * L * L / ei)
            << x;
    }
    EXPECT_TRUE(near_rel(d.points.back().rows[0][W], P * L * L * L / (3 * ei), EXACT));
    EXPECT_TRUE(near_rel(d.points.back().rows[0][PHI_Y], -P * L * L / (2 * ei), EXACT));

    // Turned 90 degrees about its axis: member z is global -y, member y global z.
    m.phi_x = std::numbers::pi / 2;
    put(m);
    const WalkRecorder g =
        walk(RESULTS_LB, MEMBER_DISPLACEMENTS_GLOBAL, 0, 1, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(g.points.size(), 2u);
    EXPECT_EQ(g.points[1].component, MEMBER_DISPLACEMENTS_GLOBAL);
    const auto& tip = g.points[1].rows[0];
    EXPECT_TRUE(near_rel(tip[1], -P * L * L * L / (3 * ei), EXACT));
    EXPECT_NEAR(tip[2], 0.0, 1e-15);
    EXPECT_NEAR(tip[4], 0.0, 1e-15);
    EXPECT_TRUE(near_rel(tip[5], -P * L * L / (2 * ei), EXACT));  // member phi_y about global z
}

// A start hinge free in rotation: the stored node rotation plus the hinge's flexibility times
// the (tiny) start moment gives the member's own rotation, and the beam is simply supported.
TEST_F(MemberWalk, StartHingeTurnsTheStoredRotation) {
    const double L = 6.0, q = 10.0, ei = s.ei1();
    GeleRecord g;
    g.nr = 1;
    g.flex[4] = FLEX_FREE;
    dbm_put(CHAP_GELE, 1, &g);
    StabRecord m = straight_member(1, L);
    m.hinge_a = 1;
    member_loads(m, {{1, 13, 0.0, L, {0, 0, q, 0, 0, 0}}});
    const double node_rotation = 0.002;  // whatever the node does; the hinge decouples it
    const double member_rotation = -q * L * L * L / (24 * ei);
    start_states(RESULTS_LB, m,
                 {member_row(1, state(0, node_rotation, 0, q * L / 2,
                                      (member_rotation - node_rotation) / FLEX_FREE))});
    const WalkRecorder d = walk(RESULTS_LB, MEMBER_DISPLACEMENTS, 0, 2, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_TRUE(near_rel(d.points[0].rows[0][PHI_Y], member_rotation, 1e-6));
    EXPECT_TRUE(near_rel(d.points[1].rows[0][W], 5 * q * std::pow(L, 4) / (384 * ei), 1e-6));
    EXPECT_NEAR(d.points[2].rows[0][W], 0.0, 1e-8);
}

// ---------------------------------------------------------------------------------------------
// Which points each mode delivers.

struct ModeRow {
    const char* name;
    int mode;
    int n;
    double x;
    std::vector<double> points;
};

void PrintTo(const ModeRow& row, std::ostream* os) {
    *os << row.name;
}

class PointModes : public MemberWalk, public ::testing::WithParamInterface<ModeRow> {};

// A 4 m member with a line load from 1.5 m to 2.5 m.
TEST_P(PointModes, DeliveredPoints) {
    const ModeRow& row = GetParam();
    StabRecord m = straight_member(1, 4.0);
    member_loads(m, {{1, 13, 1.5, 2.5, {0, 0, 1.0, 0, 0, 0}}});
    start_states(RESULTS_LB, m, {member_row(1, state(0, 0, 0, 1.0, 0))});
    const WalkRecorder r = walk(RESULTS_LB, MEMBER_FORCES, 0, row.n, row.mode, row.x, 1);
    ASSERT_EQ(r.points.size(), row.points.size()) << ::testing::PrintToString(r.xs());
    for (size_t i = 0; i < row.points.size(); ++i) EXPECT_NEAR(r.xs()[i], row.points[i], 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PointModes,
    ::testing::Values(ModeRow{"Divisions", POINTS_DIVISIONS, 4, 0, {1e-6, 1, 2, 3, 4}},
                      ModeRow{"Loads", POINTS_LOADS, 4, 0, {1e-6, 1, 1.5, 2, 2.5, 3, 4}},
                      ModeRow{"NoDivisions", POINTS_DIVISIONS, 0, 0, {1e-6, 4}},
                      ModeRow{"NoDivisionsWithLoads", POINTS_LOADS, 0, 0, {1e-6, 1.5, 2.5, 4}},
                      ModeRow{
                          "SectionsConstant", POINTS_SECTIONS, 4, 0, {1e-6, 1, 1.5, 2, 2.5, 3, 4}},
                      ModeRow{"Dense", POINTS_DENSE, 4, 0, {1e-6, 1, 1.5, 2, 2.5, 3, 4}},
                      ModeRow{"SingleBetweenDivisions", POINTS_SINGLE, 1, 1.3, {1.3}},
                      ModeRow{"SingleOnALoadBoundary", POINTS_SINGLE, 1, 1.5, {1.5}},
                      ModeRow{"OtherModeEveryIntervalEnd", 7, 2, 0, {1e-6, 1.5, 2, 2.5, 4}}),
    [](const ::testing::TestParamInfo<ModeRow>& p) { return std::string(p.param.name); });

// Two segments of different sections: the boundary is delivered with the old section and 1e-6
// behind it with the new one, with the same forces.
TEST_F(MemberWalk, SegmentBoundaryDeliveredTwice) {
    Section other;
    other.i1 = 2 * s.i1;
    section(2, other);
    StabRecord m = straight_member(1, 4.0);
    m.nseg = 2;
    m.seg_quer[0] = 1;
    m.seg_quer[1] = 2;
    m.seg_len[0] = 2.0f;
    m.seg_len[1] = 2.0f;
    start_states(RESULTS_LB, m, {member_row(1, state(0, 0, 0, 3.0, -12.0))});
    const WalkRecorder r = walk(RESULTS_LB, MEMBER_FORCES, 0, 4, POINTS_SECTIONS, 0, 1);
    const std::vector<double> expected{1e-6, 1, 2, 2 + 1e-6, 3, 4};
    ASSERT_EQ(r.points.size(), expected.size()) << ::testing::PrintToString(r.xs());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(r.xs()[i], expected[i], 1e-12);
    EXPECT_EQ(r.points[2].quer, 1);
    EXPECT_EQ(r.points[3].quer, 2);
    EXPECT_EQ(r.points[4].mate, 2);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(r.points[2].rows[0][k], r.points[3].rows[0][k]);
    EXPECT_NEAR(r.points[2].rows[0][MY], -12.0 + 3.0 * 2, 1e-12);

    // The stiffer second segment bends less: the slope change over it is half that of the first.
    const WalkRecorder d = walk(RESULTS_LB, MEMBER_DISPLACEMENTS, 0, 4, POINTS_SECTIONS, 0, 1);
    const double first = d.points[2].rows[0][PHI_Y] - d.points[0].rows[0][PHI_Y];
    const double second = d.points[5].rows[0][PHI_Y] - d.points[3].rows[0][PHI_Y];
    EXPECT_TRUE(near_rel(first, (-12.0 * 2 + 3.0 * 2) / s.ei1(), EXACT));
    EXPECT_TRUE(near_rel(second, (-6.0 * 2 + 3.0 * 2) / (2 * s.ei1()), EXACT));
}

TEST_F(MemberWalk, LinearSourceAnswersDeformedAxisWithMemberAxes) {
    StabRecord m = straight_member(1, 2.0);
    start_states(RESULTS_LB, m, {member_row(1, state(0, 0.01, -50.0, 5.0, 0))});
    const WalkRecorder r = walk(RESULTS_LB, MEMBER_FORCES_DEFORMED, 0, 1, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[0].component, MEMBER_FORCES);
    EXPECT_EQ(r.points[0].rows[0][N], -50.0);
    EXPECT_EQ(r.points[0].rows[0][VZ], 5.0);
}

TEST_F(MemberWalk, CaseFilterAndMissingRows) {
    load_cases(3);
    StabRecord m = straight_member(1, 3.0);
    member_loads(m, {{2, 13, 0.0, 3.0, {0, 0, 4.0, 0, 0, 0}}});
    start_states(RESULTS_LB, m,
                 {member_row(1, state(0, 0, 0, 1.0, 0)), member_row(2, state(0, 0, 0, 6.0, 0)),
                  member_row(3, state(0, 0, 0, 2.0, 0))});
    const WalkRecorder all = walk(RESULTS_LB, MEMBER_FORCES, 0, 1, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(all.points.size(), 2u);
    EXPECT_EQ(all.points[1].cases, (std::vector<int>{1, 2, 3}));
    // The load acts on case 2 only.
    EXPECT_NEAR(all.points[1].rows[0][VZ], 1.0, 1e-12);
    EXPECT_NEAR(all.points[1].rows[1][VZ], 6.0 - 4.0 * 3.0, 1e-12);
    EXPECT_NEAR(all.points[1].rows[2][VZ], 2.0, 1e-12);

    const WalkRecorder two = walk(RESULTS_LB, MEMBER_FORCES, 2, 1, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(two.points.size(), 2u);
    EXPECT_EQ(two.points[1].cases, std::vector<int>{2});

    // A case without rows: the walk still runs and delivers rows = 0.
    const WalkRecorder none = walk(RESULTS_LB, MEMBER_FORCES, 9, 1, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(none.points.size(), 2u);
    EXPECT_TRUE(none.points[0].rows.empty());

    // A callback that answers -1 ends the walk at once.
    StabRecord stored;
    dbm_get(CHAP_STAB, 1, &stored);
    WalkRecorder stop;
    stop.answer = -1;
    EXPECT_EQ(member_point_results(RESULTS_LB, MEMBER_FORCES, 0, 4, POINTS_DIVISIONS, 0, stored,
                                   stop.fn()),
              -1);
    EXPECT_EQ(stop.points.size(), 1u);
}

TEST_F(MemberWalk, NothingDeliveredWithoutLengthOrSections) {
    StabRecord m = straight_member(1, 0.0);
    start_states(RESULTS_LB, m, {member_row(1, state(0, 0, 0, 1.0, 0))});
    EXPECT_TRUE(walk(RESULTS_LB, MEMBER_FORCES, 0, 4, POINTS_DIVISIONS, 0, 1).points.empty());
    StabRecord broken = straight_member(2, 3.0, 77);  // section 77 does not exist
    EXPECT_TRUE(walk(RESULTS_LB, MEMBER_FORCES, 0, 4, POINTS_DIVISIONS, 0, 2).points.empty());
    EXPECT_TRUE(walk(9, MEMBER_FORCES, 0, 4, POINTS_DIVISIONS, 0, 1).points.empty());
    (void)broken;
}

// ---------------------------------------------------------------------------------------------
// Nonlinear and dynamic sources.

// A beam-column: simply supported, uniform load q, compression P. With k^2 = P/EI: M(x) =
// q/k^2 (cos(k(L/2 - x))/cos(kL/2) - 1), w(x) = M(x)/P - q x (L - x)/(2P); the shear across the
// deformed axis is dM/dx.
TEST_F(MemberWalk, SecondOrderBeamColumn) {
    edit_system([](SystemRecord& sys) {
        sys.theory = 0;
        sys.gamma_m_reduce = 0;
        sys.n_evnb_coll = 1;
    });
    ASSERT_EQ(koll_set_factor(1, 0, 1.0), 1);
    ASSERT_EQ(koll_set_factor(1, 1, 1.0), 1);
    const double L = 6.0, q = 10.0, P = 1500.0, ei = s.ei1();
    const double k = std::sqrt(P / ei);
    auto moment = [&](double x) {
        return q / (k * k) * (std::cos(k * (L / 2 - x)) / std::cos(k * L / 2) - 1);
    };
    auto deflection = [&](double x) { return moment(x) / P - q * x * (L - x) / (2 * P); };
    auto shear = [&](double x) { return q / k * std::sin(k * (L / 2 - x)) / std::cos(k * L / 2); };
    const double slope0 = q / (P * k) * std::tan(k * L / 2) - q * L / (2 * P);
    StabRecord m = straight_member(1, L);
    member_loads(m, {{1, 13, 0.0, L, {0, 0, q, 0, 0, 0}}});
    start_states(RESULTS_NB, m, {member_row(1, state(0, -slope0, -P, q * L / 2, 0), -P)});

    const WalkRecorder f = walk(RESULTS_NB, MEMBER_FORCES, 0, 4, POINTS_DIVISIONS, 0, 1);
    const WalkRecorder d = walk(RESULTS_NB, MEMBER_DISPLACEMENTS, 0, 4, POINTS_DIVISIONS, 0, 1);
    const WalkRecorder t = walk(RESULTS_NB, MEMBER_FORCES_DEFORMED, 0, 4, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(f.points.size(), 5u);
    ASSERT_EQ(t.points.size(), 5u);
    EXPECT_EQ(t.points[0].component, MEMBER_FORCES_DEFORMED);
    // The amplification over first order is about 1/(1 - P/Pcr) = 1.4 here.
    EXPECT_GT(moment(L / 2), 1.3 * q * L * L / 8);
    for (size_t i = 1; i < f.points.size(); ++i) {
        const double x = f.points[i].x;
        EXPECT_NEAR(f.points[i].rows[0][MY], moment(x), 1e-5 * moment(L / 2)) << x;
        EXPECT_NEAR(f.points[i].rows[0][N], -P, 1e-9) << x;
        EXPECT_NEAR(d.points[i].rows[0][W], deflection(x), 1e-5 * deflection(L / 2)) << x;
        EXPECT_NEAR(t.points[i].rows[0][VZ], shear(x), 1e-4 * shear(0)) << x;
    }

    // First-order theory: the same rows are carried without the axial force.
    edit_system([](SystemRecord& sys) { sys.theory = -1; });
    const WalkRecorder first =
        walk(RESULTS_NB, MEMBER_FORCES_DEFORMED, 0, 2, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(first.points.size(), 3u);
    EXPECT_EQ(first.points[1].component, MEMBER_FORCES);
    EXPECT_TRUE(near_rel(first.points[1].rows[0][MY], q * L * L / 8, EXACT));
}

// A 20 mm rod free to turn at both ends under an axial force and a uniform load, against the
// closed forms of the beam-column. Under tension the rounding of the stored start state alone
// would grow by e^kx along the member and swamp the far half; the walk meets the stored
// displacements of the second node instead. Compression rows are carried in pieces when their
// lambda is beyond the series' range.
struct SlenderRow {
    const char* name;
    double n, l;                       // axial force [kN, tension > 0], length [m]
    double i2 = std::numbers::pi / 4;  // weak-axis inertia [cm4]; 0: that plane is rigid
    friend void PrintTo(const SlenderRow& row, std::ostream* os) { *os << row.name; }
};

class SlenderWalk : public MemberWalk, public ::testing::WithParamInterface<SlenderRow> {};

TEST_P(SlenderWalk, MatchesTheBeamColumnClosedForms) {
    const SlenderRow row = GetParam();
    edit_system([](SystemRecord& sys) {
        sys.theory = 1;
        sys.gamma_m_reduce = 0;
        sys.n_evnb_coll = 1;
    });
    ASSERT_EQ(koll_set_factor(1, 0, 1.0), 1);
    ASSERT_EQ(koll_set_factor(1, 1, 1.0), 1);
    Section rod;
    rod.area = std::numbers::pi;
    rod.i1 = std::numbers::pi / 4;
    rod.i2 = row.i2;
    rod.it = std::numbers::pi / 2;
    section(2, rod);
    const double q = 2.0, l = row.l;
    const BeamColumn exact{rod.ei1(), row.n, l, q};
    StabRecord m = straight_member(1, l, 2);
    member_loads(m, {{1, 13, 0.0, l, {0, 0, q, 0, 0, 0}}});
    ResultRecord r = member_row(1, state(0, -exact.pinned_slope(0), row.n, q * l / 2, 0), row.n);
    r.val[12] = row.n * l / rod.ea();  // the second node: u, and phi_y = -w'
    r.val[16] = -exact.pinned_slope(l);
    start_states(RESULTS_NB, m, {r});

    const WalkRecorder f = walk(RESULTS_NB, MEMBER_FORCES, 0, 4, POINTS_DIVISIONS, 0, 1);
    const WalkRecorder d = walk(RESULTS_NB, MEMBER_DISPLACEMENTS, 0, 4, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(f.points.size(), 5u);
    ASSERT_EQ(d.points.size(), 5u);
    const double moment = std::fabs(exact.pinned_moment(l / 2));
    const double deflection = std::fabs(exact.pinned_deflection(l / 2));
    const double slope = std::fabs(exact.pinned_slope(0));
    for (size_t i = 1; i < f.points.size(); ++i) {
        const double x = f.points[i].x;
        EXPECT_NEAR(f.points[i].rows[0][MY], exact.pinned_moment(x), 1e-9 * moment) << x;
        EXPECT_NEAR(f.points[i].rows[0][N], row.n, 1e-9 * std::fabs(row.n)) << x;
        EXPECT_NEAR(d.points[i].rows[0][W], exact.pinned_deflection(x), 1e-9 * deflection) << x;
        EXPECT_NEAR(d.points[i].rows[0][PHI_Y], -exact.pinned_slope(x), 1e-9 * slope) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rods, SlenderWalk,
    ::testing::Values(SlenderRow{"tie_7m_40kN", 40.0, 7.0},    // lambda 1188
                      SlenderRow{"tie_20m_40kN", 40.0, 20.0},  // lambda 9700
                      SlenderRow{"tie_7m_40kN_rigid_weak_axis", 40.0, 7.0, 0.0},
                      SlenderRow{"compressed_below_euler", -0.26, 7.0},  // lambda 7.7
                      SlenderRow{"compressed_lambda_200", -6.732, 7.0}),
    [](const ::testing::TestParamInfo<SlenderRow>& p) { return std::string(p.param.name); });

// A switched-off tension member's elongation is spread linearly over the length; rows of a
// collective without its own factor are not carried.
TEST_F(MemberWalk, NonlinearElongationAndCollectivesWithoutFactor) {
    edit_system([](SystemRecord& sys) {
        sys.theory = 0;
        sys.n_evnb_coll = 2;
    });
    koll_set_factor(1, 0, 1.0);
    koll_set_factor(2, 1, 1.0);  // collective 2 has no own factor
    const double L = 5.0;
    StabRecord m = straight_member(1, L);
    start_states(RESULTS_NB, m,
                 {member_row(1, state(0, 0, 0, 0, 0), 0, 0.01),
                  member_row(2, state(0, 0, 0, 2.0, 0), 0, 0.01)});
    const WalkRecorder d = walk(RESULTS_NB, MEMBER_DISPLACEMENTS, 0, 2, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_NEAR(d.points[1].rows[0][U], 0.005, 1e-12);
    EXPECT_NEAR(d.points[2].rows[0][U], 0.01, 1e-12);
    EXPECT_EQ(d.points[2].rows[1][U], 0.0);
    const WalkRecorder f = walk(RESULTS_NB, MEMBER_FORCES, 0, 2, POINTS_DIVISIONS, 0, 1);
    EXPECT_EQ(f.points[2].rows[1][MY], 0.0);  // not carried, so the shear made no moment
}

// Dynamic results: the modes the earthquake check uses and the static record; the loads act on
// the static record only, with the factors of collective 0.
TEST_F(MemberWalk, DynamicRowsAndStaticLoads) {
    for (int i = 1; i <= 3; ++i) {
        DynaRecord d;
        dbm_put(CHAP_DYNA, i, &d);
    }
    edit_system([](SystemRecord& sys) { sys.nfreq_used = 1; });
    koll_set_factor(0, 1, 2.0);
    const double L = 4.0, q = 3.0;
    StabRecord m = straight_member(1, L);
    member_loads(m, {{1, 13, 0.0, L, {0, 0, q, 0, 0, 0}}});
    start_states(
        RESULTS_DB, m,
        {member_row(1, state(0, 0, 0, 1.0, 0)), member_row(2, state(0, 0, 0, 2.0, 0)),
         member_row(3, state(0, 0, 0, 3.0, 0)), member_row(4, state(0, 0, 0, 2 * q * L / 2, 0))});
    const WalkRecorder r = walk(RESULTS_DB, MEMBER_FORCES, 0, 2, POINTS_DIVISIONS, 0, 1);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[1].cases, (std::vector<int>{1, 4}));
    EXPECT_NEAR(r.points[1].rows[0][MY], 1.0 * L / 2, 1e-12);  // mode: no load
    EXPECT_TRUE(near_rel(r.points[1].rows[1][MY], 2 * q * L * L / 8, EXACT));
    EXPECT_NEAR(r.points[2].rows[1][MY], 0.0, 1e-9);

    const WalkRecorder two = walk(RESULTS_DB, MEMBER_FORCES, 2, 2, POINTS_DIVISIONS, 0, 1);
    EXPECT_EQ(two.points[1].cases, std::vector<int>{2});
}

}  // namespace
}  // namespace rumo::test
