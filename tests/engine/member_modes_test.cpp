// The member element in the nonlinear and dynamic runs (load factors, tension- and
// compression-only switching, imperfections, the returned axial force), haunched members, and
// the guards that turn bad input into a clear failure instead of a NaN.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/member_stiffness.h"
#include "tests/engine/member_fixture.h"

namespace rumo {
namespace {

using test::compute;
using test::Element;
using test::LinearRun;

constexpr double kPiModes = std::numbers::pi;

struct RunOf {
    MemberRun run;
    RunOf(int mode, int m, double koll, double load_factor = 1.0) {
        run.mode = mode;
        run.m = m;
        run.system.sys_type = 3;
        run.system.theory = 1;
        run.system.gamma_m_reduce = 0;
        run.collective = 4;
        run.load_factor = load_factor;
        run.koll_factor = [koll](int, int) { return koll; };
    }
};

TEST(MemberModes, NonlinearFactorIsCollectiveTimesLoadFactor) {
    MemberData member = test::prismatic(4.0);
    member.loads.push_back(test::line_load(2, 15, 0.0, 4.0, {0, 0, 10, 0, 0, 0}));
    RunOf scaled(CALC_NONLINEAR, 1, 0.5, 3.0);
    const Element el = compute(scaled.run, member);
    ASSERT_EQ(el.code, MEMBER_OK);
    EXPECT_NEAR(el.fef(0, 2), -1.5 * 20.0, 1e-9);
    // A factor below 0.001 in magnitude contributes nothing.
    RunOf tiny(CALC_NONLINEAR, 1, 0.0009);
    const Element none = compute(tiny.run, member);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(none.fef(0, i), 0.0);
}

TEST(MemberModes, NonlinearReturnsTheExtremeAxialForceOfTheLoads) {
    // Uniform axial load px on a member held at both ends: N runs from +px L/2 to -px L/2; the
    // most compressive value is handed back for the next iteration.
    MemberData member = test::prismatic(4.0);
    member.loads.push_back(test::line_load(1, 13, 0.0, 4.0, {6, 0, 0, 0, 0, 0}));
    RunOf nl(CALC_NONLINEAR, 1, 1.0);
    const Element el = compute(nl.run, member);
    ASSERT_EQ(el.code, MEMBER_OK);
    EXPECT_NEAR(el.fef(0, 0), -12.0, 1e-9);
    EXPECT_NEAR(el.n, -12.0, 1e-9);
    // Without loads the load part of the axial force is 0, whatever came in.
    const Element bare = compute(nl.run, test::prismatic(4.0), test::identity_rotation(), -300.0);
    EXPECT_EQ(bare.n, 0.0);
}

TEST(MemberModes, TensionOnlyMemberSwitchesOffUnderCompression) {
    MemberSection q = test::ipe300();
    q.dbz = 1;  // no compression
    const auto s = test::stiffnesses(q, test::steel());
    RunOf nl(CALC_NONLINEAR, 1, 1.0);
    {
        const Element off =
            compute(nl.run, test::prismatic(4.0, q), test::identity_rotation(), -5.0);
        ASSERT_EQ(off.code, MEMBER_OK);
        EXPECT_NEAR(off.a, 5e6, 1e-3);
        EXPECT_NEAR(off.k(0, 0), s.ea / (4.0 * 5e6), 1e-12);
        EXPECT_EQ(off.n, 0.0);
    }
    {
        // Back in tension it is switched on again.
        const Element on =
            compute(nl.run, test::prismatic(4.0, q), test::identity_rotation(), 5.0, 5e6);
        EXPECT_EQ(on.a, 1.0);
        EXPECT_NEAR(on.k(0, 0), s.ea / 4.0, 1e-6);
    }
    {
        // A switched-off member hands its axial load to one end.
        MemberData member = test::prismatic(4.0, q);
        member.loads.push_back(test::line_load(1, 13, 0.0, 4.0, {6, 0, 0, 0, 0, 0}));
        const Element off = compute(nl.run, member, test::identity_rotation(), -5.0);
        EXPECT_NEAR(off.fef(0, 0), -24.0, 1e-6);
        EXPECT_EQ(off.fef(0, 6), 0.0);
    }
    {
        // A compression-only member (DBZ -1) switches off under tension, on under compression.
        MemberSection no_tension = q;
        no_tension.dbz = -1;
        const Element off =
            compute(nl.run, test::prismatic(4.0, no_tension), test::identity_rotation(), 2.0);
        EXPECT_NEAR(off.a, 2e6, 1e-3);
        const Element on =
            compute(nl.run, test::prismatic(4.0, no_tension), test::identity_rotation(), -2.0, 2e6);
        EXPECT_EQ(on.a, 1.0);
    }
    {
        // With a tens digit the member may carry that percentage of its critical force: 51 with
        // Nk = -200 kN allows 10 kN, so -5 kN keeps it on.
        MemberSection q51 = q;
        q51.dbz = 51;
        RunOf limited(CALC_NONLINEAR, 1, 1.0);
        limited.run.nk = -200.0;
        const Element kept =
            compute(limited.run, test::prismatic(4.0, q51), test::identity_rotation(), -5.0);
        EXPECT_EQ(kept.a, 1.0);
        const Element dropped =
            compute(limited.run, test::prismatic(4.0, q51), test::identity_rotation(), -11.0);
        EXPECT_NEAR(dropped.a, 11e6, 1e-3);
    }
}

// End rotations of a pinned member under a parabolic bow of rise f and compression P: the bow
// acts like the uniform load q = 8 P f / L2 on the straight member, whose end slope is
// q (tan u - u) / (P k), u = kL/2.
TEST(MemberModes, BowImperfectionOfAPinnedColumn) {
    const auto s = test::stiffnesses(test::ipe300(), test::steel());
    const double l = 5.0, f = 0.02;
    for (double p : {200.0, 1500.0, 4000.0}) {
        MemberData member = test::prismatic(l);
        // Load preparation stores the bow as the initial slope -4 f / L.
        member.loads.push_back(test::line_load(1, 26, 0.0, l, {0, 0, -4 * f / l, 0, 0, 0}));
        RunOf nl(CALC_NONLINEAR, 1, 1.0);
        nl.run.system.sys_type = 1;
        const Element el = compute(nl.run, member, test::identity_rotation(), -p);
        ASSERT_EQ(el.code, MEMBER_OK);
        // Release both end rotations: K_rr * theta = -P0_r.
        const auto th = test::solve2(el.k(4, 4), el.k(4, 10), el.k(10, 4), el.k(10, 10),
                                     -el.fef(0, 4), -el.fef(0, 10));
        const double k = std::sqrt(p / s.eiy), u = k * l / 2;
        const double slope = 8 * f * (std::tan(u) - u) / (k * l * l);
        // The bow in +z grows: w' > 0 at the first end, ry = -w'.
        EXPECT_NEAR(th[0], -slope, 2e-5 * slope) << p;
        EXPECT_NEAR(th[1], slope, 2e-5 * slope) << p;
        // No transverse reactions at pinned ends.
        const double vz = el.k(2, 4) * th[0] + el.k(2, 10) * th[1] + el.fef(0, 2);
        EXPECT_NEAR(vz, 0.0, 1e-6 * p * f) << p;
    }
}

// A free cantilever whose chord leans by psi under compression P: the sway acts like the tip
// force P psi, giving the additional deflection psi (tan kL - kL) / k.
TEST(MemberModes, SwayImperfectionOfACantilever) {
    const auto s = test::stiffnesses(test::ipe300(), test::steel());
    const double l = 4.0, psi = 1.0 / 200;
    for (double p : {300.0, 1500.0}) {
        MemberData member = test::prismatic(l);
        member.loads.push_back(test::line_load(1, 28, 0.0, l, {0, 0, -psi, 0, 0, 0}));
        RunOf nl(CALC_NONLINEAR, 1, 1.0);
        const Element el = compute(nl.run, member, test::identity_rotation(), -p);
        ASSERT_EQ(el.code, MEMBER_OK);
        const auto tip = test::solve2(el.k(8, 8), el.k(8, 10), el.k(10, 8), el.k(10, 10),
                                      -el.fef(0, 8), -el.fef(0, 10));
        const double k = std::sqrt(p / s.eiy);
        const double want = psi * (std::tan(k * l) - k * l) / k;
        EXPECT_NEAR(tip[0], want, 2e-5 * want) << p;
    }
    // Imperfections need compression: under tension, or in a linear run, nothing.
    MemberData member = test::prismatic(l);
    member.loads.push_back(test::line_load(1, 28, 0.0, l, {0, 0, -psi, 0, 0, 0}));
    RunOf nl(CALC_NONLINEAR, 1, 1.0);
    const Element tension = compute(nl.run, member, test::identity_rotation(), 300.0);
    LinearRun lr;
    const Element linear = compute(lr.run, member);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(tension.fef(0, i), 0.0);
        EXPECT_EQ(linear.fef(0, i), 0.0);
    }
}

TEST(MemberModes, DynamicRunSplitsForcesIntoTheSecondColumn) {
    MemberData member = test::prismatic(4.0);
    member.loads.push_back(test::point_load(1, 9, 1.0, {0, 0, 8, 0, 0, 0}));
    member.loads.push_back(test::point_load(1, 10, 3.0, {0, 0, 0, 0, 5, 0}));
    member.loads.push_back(test::line_load(2, 15, 0.0, 4.0, {0, 0, 10, 0, 0, 0}));
    member.loads.push_back(test::line_load(2, 25, 0.0, 4.0, {0, 0, 30, 0, 0, 0}));
    RunOf dyn(CALC_DYNAMIC, 2, 0.5);
    const Element el = compute(dyn.run, member);
    ASSERT_EQ(el.code, MEMBER_OK);
    // Forces alone, each at half: 8 kN at 1 m and 10 kN/m.
    const double p = 4.0, a = 1.0, b = 3.0, l = 4.0;
    EXPECT_NEAR(el.fef(1, 2), -p * b * b * (3 * a + b) / (l * l * l) - 0.5 * 10 * l / 2, 2e-4);
    EXPECT_NEAR(el.fef(1, 2) + el.fef(1, 8), -p - 0.5 * 10 * l, 1e-9);
    // The first column also has the moment and the temperature.
    EXPECT_GT(std::fabs(el.fef(0, 4) - el.fef(1, 4)), 1.0);
}

TEST(MemberHaunch, ConstantStationsEqualThePrismaticMember) {
    class Constant final : public SectionValueSource {
      public:
        bool object_values(int, SectionObjectValues& out) const override {
            const MemberSection q = test::ipe300();
            out = {};
            out.area = q.area;
            out.i1 = q.i1;
            out.i2 = q.i2;
            out.torsion_a = q.it;
            out.y_min = -q.hy / 2;
            out.y_max = q.hy / 2;
            out.z_min = -q.hz / 2;
            out.z_max = q.hz / 2;
            return true;
        }
    } lib;
    LinearRun lr;
    lr.run.sections = &lib;
    const Element prism = compute(lr.run, test::prismatic(4.0));
    const Element haunch = compute(lr.run, test::prismatic(4.0, test::haunched()));
    ASSERT_EQ(haunch.code, MEMBER_OK);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(haunch.k(i, j), prism.k(i, j), 1e-9 * std::fabs(prism.k(0, 0)));
}

TEST(MemberHaunch, LayoutOfAHaunchedAndAConstantSegment) {
    MemberData member = test::prismatic(5.0);
    member.segments = {{2.0, test::haunched(), test::steel()},
                       {3.0, test::ipe300(), test::steel()}};
    member.loads.push_back(test::line_load(1, 15, 0.5, 1.0, {0, 0, 1, 0, 0, 0}));
    ElementSystem sys;
    sys.self_weight_lc = 2;
    const test::LinearHaunch lib;
    MemberLayout layout;
    ASSERT_EQ(member_layout(sys, &lib, member, test::identity_rotation(), layout),
              MemberFailure::none);
    // 20 sub-intervals of 0.1 m, each using the station nearest its middle, then the constant
    // segment to the end.
    ASSERT_EQ(layout.breakpoints.size(), 21u);
    for (int k = 0; k < 20; ++k) {
        const SectionBreakpoint& b = layout.breakpoints[static_cast<size_t>(k)];
        EXPECT_EQ(b.segment, 0);
        EXPECT_NEAR(b.x, 0.1 * (k + 1), 1e-12);
        EXPECT_EQ(breakpoint_slot(b), (k + 1) / 2);
    }
    EXPECT_EQ(layout.breakpoints[20].segment, 1);
    EXPECT_EQ(layout.breakpoints[20].x, 5.0);
    EXPECT_EQ(breakpoint_slot(layout.breakpoints[20]), 0);
    EXPECT_EQ(layout.longest_segment, 3.0);
    // Self weight per segment first (linear over the haunch: 40 to 60 cm2), then the loads.
    ASSERT_EQ(layout.entries.size(), 3u);
    const double gamma = test::steel().gamma;
    const MemberLoad& haunch_weight = layout.entries[0];
    EXPECT_EQ(haunch_weight.lc, 2);
    EXPECT_NEAR(haunch_weight.q[2], 40.0 * gamma * 1e-4, 1e-12);
    EXPECT_NEAR(haunch_weight.q[5], 20.0 * gamma * 1e-4 / 2.0, 1e-12);
    EXPECT_NEAR(layout.entries[1].q[2] + 3.0 * layout.entries[1].q[5],
                test::ipe300().area * gamma * 1e-4, 1e-12);
    EXPECT_EQ(layout.entries[2].start, 0.5);
}

TEST(MemberHaunch, StiffnessDoesNotDependOnExtraIntervals) {
    const test::LinearHaunch lib;
    LinearRun lr;
    lr.run.sections = &lib;
    MemberData member = test::prismatic(6.0, test::haunched());
    const Element plain = compute(lr.run, member);
    ASSERT_EQ(plain.code, MEMBER_OK);
    for (double xa : {0.13, 0.77, 2.01, 3.333, 5.5})
        member.loads.push_back(test::line_load(1, 15, xa, xa + 0.21, {0, 0, 1, 0, 0, 0}));
    // A point load spans 1e-5 m; at 4.44 m that length rounds to just below 1e-5.
    member.loads.push_back(test::point_load(1, 9, 4.44, {0, 1, 0, 0, 0, 0}));
    const Element split = compute(lr.run, member);
    ASSERT_EQ(split.code, MEMBER_OK);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(split.k(i, j), plain.k(i, j), 1e-9 * std::fabs(plain.k(0, 0)));
}

TEST(MemberHaunch, CantileverFlexibilityAgainstTheExactIntegral) {
    // I(x) = I0 (1 + beta x/L): integral of (L - x)^2 / EI and of 1 / EI over the member. The
    // walk takes the section of each station over a tenth of the member; that stepped
    // integration is within 0.1 % of the exact values for this taper.
    const test::LinearHaunch lib;
    LinearRun lr;
    lr.run.sections = &lib;
    const double l = 6.0, e = 210000.0 * 1e3, i0 = 6000.0 * 1e-8, beta = 4000.0 / 6000.0;
    const Element el = compute(lr.run, test::prismatic(l, test::haunched()));
    ASSERT_EQ(el.code, MEMBER_OK);
    const double det = el.k(8, 8) * el.k(10, 10) - el.k(8, 10) * el.k(10, 8);
    const double f_ww = el.k(10, 10) / det, f_rr = el.k(8, 8) / det;
    const double c = 1 + beta;
    const double exact_ww = l * l * l / (e * i0) / (beta * beta * beta) *
                            (c * c * std::log(c) - 2 * c * (c - 1) + (c * c - 1) / 2);
    const double exact_rr = l / (e * i0) * std::log(c) / beta;
    EXPECT_NEAR(f_ww, exact_ww, 1e-3 * exact_ww);
    EXPECT_NEAR(f_rr, exact_rr, 1e-3 * exact_rr);
}

TEST(MemberHaunch, SelfWeightVariesBetweenTheEndAreas) {
    const test::LinearHaunch lib;
    LinearRun lr;
    lr.run.sections = &lib;
    lr.run.system.self_weight_lc = 1;
    const double l = 6.0, gamma = test::steel().gamma;
    const Element el = compute(lr.run, test::prismatic(l, test::haunched()));
    ASSERT_EQ(el.code, MEMBER_OK);
    const double wa = 40.0 * gamma * 1e-4, we = 60.0 * gamma * 1e-4;
    const double weight = (wa + we) / 2 * l, centre = l * (wa + 2 * we) / (3 * (wa + we));
    EXPECT_NEAR(el.fef(0, 2) + el.fef(0, 8), -weight, 1e-12);
    // Moments about the first end (y axis): My_a + My_b - L Fz_b - centre W = 0.
    EXPECT_NEAR(el.fef(0, 4) + el.fef(0, 10) - l * el.fef(0, 8) - centre * weight, 0.0, 1e-12);
}

TEST(MemberGuards, DegenerateMembersFailClearly) {
    struct Row {
        const char* name;
        MemberData member;
        MemberFailure why;
    };
    MemberMaterial no_e = test::steel();
    no_e.e = 0.0;
    MemberData no_segments = test::prismatic(4.0);
    no_segments.segments.clear();
    const Row rows[] = {
        {"zero length", test::prismatic(0.0), MemberFailure::singular},
        {"length below 1e-5", test::prismatic(5e-6), MemberFailure::singular},
        {"length not a number", test::prismatic(std::nan("")), MemberFailure::non_finite},
        {"E = 0 (rigid in every component)", test::prismatic(4.0, test::ipe300(), no_e),
         MemberFailure::singular},
        {"no segment", no_segments, MemberFailure::bad_section},
    };
    for (const Row& row : rows) {
        LinearRun lr;
        const Element el = compute(lr.run, row.member);
        EXPECT_EQ(el.code, MEMBER_FAILED) << row.name;
        EXPECT_EQ(el.why, row.why) << row.name;
    }
}

TEST(MemberGuards, SegmentLengthsAreMadeSafe) {
    // Two segments with different sections: the stiffness tells which section lies where.
    MemberSection weak = test::ipe300();
    weak.i1 = 1000.0;
    LinearRun lr;
    const Element strong_only = compute(lr.run, test::prismatic(4.0));
    const Element weak_only = compute(lr.run, test::prismatic(4.0, weak));
    {
        // A negative length counts as 0 (as a zero length does in the input check): the second
        // section, which as the last one reaches the member end, everywhere.
        MemberData member = test::prismatic(4.0);
        member.segments = {{-1.0, test::ipe300(), test::steel()}, {3.0, weak, test::steel()}};
        const Element el = compute(lr.run, member);
        ASSERT_EQ(el.code, MEMBER_OK);
        EXPECT_NEAR(el.k(4, 4), weak_only.k(4, 4), 1e-9 * weak_only.k(4, 4));
        MemberLayout layout;
        member_segment_layout(member, layout);
        EXPECT_EQ(layout.segment_length, (std::vector<double>{0.0, 4.0}));
    }
    {
        // Lengths beyond the member are cut; the last segment reaches the end.
        MemberData member = test::prismatic(4.0);
        member.segments = {{0.0001, test::ipe300(), test::steel()}, {9.0, weak, test::steel()}};
        const Element el = compute(lr.run, member);
        ASSERT_EQ(el.code, MEMBER_OK);
        EXPECT_NEAR(el.k(10, 10), weak_only.k(10, 10), 1e-3 * weak_only.k(10, 10));
    }
    {
        // More than eight segments: the ninth is never read.
        MemberData member = test::prismatic(4.0);
        member.segments.assign(9, {0.5, test::ipe300(), test::steel()});
        member.segments[8].section = weak;
        const Element el = compute(lr.run, member);
        ASSERT_EQ(el.code, MEMBER_OK);
        EXPECT_NEAR(el.k(4, 4), strong_only.k(4, 4), 1e-9 * strong_only.k(4, 4));
    }
}

TEST(MemberGuards, WalkFindsTheSectionOfItsPosition) {
    // Two constant segments of 1.5 m and 2.5 m: a walk standing on a section boundary is already
    // in the next section, and at or past the member end in the last.
    MemberData member = test::prismatic(4.0);
    member.segments = {{1.5, test::ipe300(), test::steel()}, {2.5, test::ipe300(), test::steel()}};
    MemberLayout layout;
    member_segment_layout(member, layout);
    ASSERT_EQ(layout.breakpoints.size(), 2u);
    const struct {
        double x;
        int expected;
    } rows[] = {{0.0, 0}, {1.4999, 0}, {1.5, 1}, {3.9, 1}, {4.0, 1}, {5.0, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(breakpoint_at(layout.breakpoints, row.x), row.expected) << row.x;
    EXPECT_EQ(breakpoint_at({}, 1.0), -1);
}

TEST(MemberGuards, BadLoadsAndSectionsFailClearly) {
    {
        // A temperature difference across a section height of 0.
        LinearRun lr;
        MemberSection flat = test::ipe300();
        flat.hz = 0.0;
        MemberData member = test::prismatic(4.0, flat);
        member.loads.push_back(test::line_load(1, 25, 0.0, 4.0, {10, 0, 5, 0, 0, 0}));
        const Element el = compute(lr.run, member);
        EXPECT_EQ(el.code, MEMBER_FAILED);
        EXPECT_EQ(el.why, MemberFailure::no_height);
        // A uniform temperature needs no height.
        member.loads[0].q = {10, 0, 0, 0, 0, 0};
        EXPECT_EQ(compute(lr.run, member).code, MEMBER_OK);
    }
    {
        // Self weight without a gravity direction.
        LinearRun lr;
        lr.run.system.self_weight_lc = 1;
        lr.run.system.gravity = {0, 0, 0};
        const Element el = compute(lr.run, test::prismatic(4.0));
        EXPECT_EQ(el.code, MEMBER_FAILED);
        EXPECT_EQ(el.why, MemberFailure::no_gravity);
    }
    {
        // A haunch without section library, or with an object the library cannot read.
        LinearRun lr;
        EXPECT_EQ(compute(lr.run, test::prismatic(4.0, test::haunched())).why,
                  MemberFailure::bad_section);
        const test::LinearHaunch lib;
        lr.run.sections = &lib;
        MemberSection broken = test::haunched();
        broken.pro[6] = -1;
        EXPECT_EQ(compute(lr.run, test::prismatic(4.0, broken)).why, MemberFailure::bad_section);
    }
    {
        // Load cases without a column are skipped, whatever their number.
        LinearRun lr;
        MemberData member = test::prismatic(4.0);
        for (int lc : {-3, 0, 2, 1000, 5000})
            member.loads.push_back(test::line_load(lc, 15, 0.0, 4.0, {0, 0, 10, 0, 0, 0}));
        const Element el = compute(lr.run, member);
        ASSERT_EQ(el.code, MEMBER_OK);
        for (int i = 0; i < 12; ++i) EXPECT_EQ(el.fef(0, i), 0.0);
    }
}

TEST(MemberGuards, NoNaNFromRigidBendingPlanes) {
    // A section without moments of inertia is rigid in bending: with its rotations released at
    // both ends it still gives finite numbers (or a clear failure), never NaN.
    MemberSection truss = test::ipe300();
    truss.i1 = 0.0;
    truss.i2 = 0.0;
    for (int mode : {CALC_LINEAR, CALC_NONLINEAR}) {
        RunOf run(mode, 1, 1.0);
        run.run.lc_index = {};
        MemberData member = test::prismatic(4.0, truss);
        member.hinge_b = FlexVector{0, 0, 0, 0, 1e10, 1e10};
        const Element el = compute(run.run, member, test::identity_rotation(), -50.0);
        if (el.code == MEMBER_OK) {
            for (size_t i = 144; i < el.scratch.size(); ++i)
                EXPECT_TRUE(std::isfinite(el.scratch[i])) << i;
        } else {
            EXPECT_NE(el.why, MemberFailure::none);
        }
    }
}

}  // namespace
}  // namespace rumo
