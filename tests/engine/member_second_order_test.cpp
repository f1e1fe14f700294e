// Second-order member element against closed forms of beam-columns: the stability functions,
// the amplified cantilever deflection under compression and its stiffening under tension, the
// sway stiffness that vanishes at the Euler load, slender ties and struts carried in pieces, and
// the critical axial force of the classic cases.
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/member_stiffness.h"
#include "tests/engine/beam_column.h"
#include "tests/engine/member_fixture.h"

namespace rumo {
namespace {

using test::compute;
using test::Element;

constexpr double kPi = std::numbers::pi;

// Within the range an interval is cut to (|lambda| <= 40) the functions are exact to rounding:
// s2..s6 follow from the series s0, s1 by recurrences that multiply their error by lambda each
// step, so a truncated series would show here. At small lambda the closed forms themselves lose
// digits to cancellation, which sets the tolerance there.
struct SeriesRow {
    double lambda, tol;
};

TEST(SecondOrderFunctions, CompressionAgainstTrigonometricForms) {
    for (SeriesRow row :
         {SeriesRow{0.01, 1e-9}, SeriesRow{0.5, 1e-12}, SeriesRow{(kPi / 2) * (kPi / 2), 1e-13},
          SeriesRow{5.0, 1e-13}, SeriesRow{20.0, 1e-13}, SeriesRow{39.0, 1e-12}}) {
        const double lambda = row.lambda;
        SecondOrderSet s;
        // N dx2 fl = -lambda with dx = 2, fl = 1e-3.
        const double n = -lambda / (4.0 * 1e-3);
        ASSERT_EQ(member_second_order(s, n, 2.0, 1e-3, 1), MEMBER_OK);
        const double e = std::sqrt(lambda);
        const double want[7] = {(std::sin(e) - e + e * e * e / 6) / std::pow(e, 5),
                                (std::cos(e) - 1 + e * e / 2) / std::pow(e, 4),
                                (e - std::sin(e)) / (e * e * e),
                                (1 - std::cos(e)) / (e * e),
                                std::sin(e) / e,
                                std::cos(e),
                                -e * std::sin(e)};
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(s[static_cast<size_t>(i)], want[i],
                        row.tol * std::max(1.0, std::fabs(want[i])))
                << "lambda " << lambda << " s" << i;
    }
    SecondOrderSet s;
    member_second_order(s, -(kPi / 2) * (kPi / 2) / 4e-3, 2.0, 1e-3, 1);
    EXPECT_NEAR(s[4], 2 / kPi, 1e-6);
    EXPECT_NEAR(s[5], 0.0, 1e-6);
    EXPECT_NEAR(s[6], -kPi / 2, 1e-5);
}

TEST(SecondOrderFunctions, TensionAgainstHyperbolicForms) {
    for (SeriesRow row : {SeriesRow{0.3, 1e-12}, SeriesRow{4.0, 1e-13}, SeriesRow{40.0, 1e-13},
                          SeriesRow{400.0, 1e-13}}) {
        const double lambda = row.lambda;
        SecondOrderSet s;
        ASSERT_EQ(member_second_order(s, lambda / 4e-3, 2.0, 1e-3, 1), MEMBER_OK);
        const double e = std::sqrt(lambda);
        const double want[7] = {(std::sinh(e) - e - e * e * e / 6) / std::pow(e, 5),
                                (std::cosh(e) - 1 - e * e / 2) / std::pow(e, 4),
                                (std::sinh(e) - e) / (e * e * e),
                                (std::cosh(e) - 1) / (e * e),
                                std::sinh(e) / e,
                                std::cosh(e),
                                e * std::sinh(e)};
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(s[static_cast<size_t>(i)], want[i], row.tol * std::fabs(want[i]))
                << "lambda " << lambda << " s" << i;
    }
}

TEST(SecondOrderFunctions, FirstOrderBelowTheThresholdAndLimitsOfTheSeries) {
    const SecondOrderSet first = FIRST_ORDER;
    SecondOrderSet s;
    EXPECT_EQ(member_second_order(s, 1e-5, 3.0, 1e-3, 1), MEMBER_OK);
    EXPECT_EQ(s, first);
    EXPECT_EQ(member_second_order(s, -500.0, 3.0, 1e-3, 0), MEMBER_OK);
    EXPECT_EQ(s, first);
    // lambda = -N dx2 fl exactly 1000 is accepted on both sides, a little more is refused with
    // the set left at first order.
    for (double sign : {-1.0, 1.0}) {
        EXPECT_EQ(member_second_order(s, sign * 1000.0, 1.0, 1.0, 1), MEMBER_OK);
        for (double v : s) EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(member_second_order(s, sign * 1000.0001, 1.0, 1.0, 1), MEMBER_FAILED);
        EXPECT_EQ(s, first);
    }
    EXPECT_EQ(member_second_order(s, std::nan(""), 1.0, 1.0, 1), MEMBER_FAILED);
}

// A nonlinear run of one member: axial force n passed in, no loads.
struct NonlinearRun {
    MemberRun run;
    explicit NonlinearRun(int sys_type = 3, int theory = 1) {
        run.mode = CALC_NONLINEAR;
        run.m = 1;
        run.system.sys_type = sys_type;
        run.system.theory = theory;
        run.system.gamma_m_reduce = 0;
        run.koll_factor = [](int, int) { return 1.0; };
    }
};

// Tip deflection and rotation of the cantilever clamped at the first node under a tip force h in
// the x-z plane: K_bb * (w, ry) = (h, 0).
std::array<double, 2> tip_xz(const Element& el, double h) {
    return test::solve2(el.k(8, 8), el.k(8, 10), el.k(10, 8), el.k(10, 10), h, 0.0);
}

TEST(SecondOrderElement, CantileverUnderCompressionIsAmplified) {
    const auto s = test::stiffnesses(test::ipe300(), test::steel());
    const double l = 4.0, h = 10.0;
    struct Row {
        double p;
    };
    // 5000 kN lies beyond the cantilever's buckling load (2706 kN): the deflection turns over.
    for (Row row : {Row{500.0}, Row{2000.0}, Row{2600.0}, Row{5000.0}}) {
        NonlinearRun nr;
        const Element el = compute(nr.run, test::prismatic(l), test::identity_rotation(), -row.p);
        ASSERT_EQ(el.code, MEMBER_OK);
        const double k = std::sqrt(row.p / s.eiy);
        const double want = h / (row.p * k) * (std::tan(k * l) - k * l);
        EXPECT_NEAR(tip_xz(el, h)[0], want, 1e-6 * std::fabs(want)) << row.p;
    }
    // The anchor in numbers: N = -2000 kN gives 0.04611047 m against 0.01215741 m in first order.
    NonlinearRun nr;
    const Element el = compute(nr.run, test::prismatic(l), test::identity_rotation(), -2000.0);
    EXPECT_NEAR(tip_xz(el, h)[0], 0.04611047, 1e-8);
    EXPECT_NEAR(h * l * l * l / (3 * s.eiy), 0.01215741, 1e-8);
}

TEST(SecondOrderElement, WeakAxisOnlyInASpaceFrame) {
    const auto s = test::stiffnesses(test::ipe300(), test::steel());
    const double l = 4.0, h = 2.0, p = 100.0;
    auto tip_xy = [h](const Element& el) {
        return test::solve2(el.k(7, 7), el.k(7, 11), el.k(11, 7), el.k(11, 11), h, 0.0)[0];
    };
    NonlinearRun space(3);
    const Element el = compute(space.run, test::prismatic(l), test::identity_rotation(), -p);
    const double k = std::sqrt(p / s.eiz);
    const double want = h / (p * k) * (std::tan(k * l) - k * l);
    EXPECT_NEAR(tip_xy(el), want, 1e-6 * want);
    // A plane frame carries no second order out of its plane.
    NonlinearRun plane(1);
    const Element pl = compute(plane.run, test::prismatic(l), test::identity_rotation(), -p);
    EXPECT_NEAR(tip_xy(pl), h * l * l * l / (3 * s.eiz), 1e-9);
}

TEST(SecondOrderElement, TensionStiffensAndTheoryZeroIgnoresIt) {
    const auto s = test::stiffnesses(test::ipe300(), test::steel());
    const double l = 4.0, h = 10.0, t = 3000.0;
    const double first = h * l * l * l / (3 * s.eiy);
    NonlinearRun nr(3, 1);
    const Element el = compute(nr.run, test::prismatic(l), test::identity_rotation(), t);
    const double k = std::sqrt(t / s.eiy);
    const double want = h / (t * k) * (k * l - std::tanh(k * l));
    EXPECT_NEAR(tip_xz(el, h)[0], want, 1e-6 * want);
    EXPECT_LT(want, first);
    // Theory 0: second order only under compression.
    NonlinearRun compression_only(3, 0);
    const Element c0 =
        compute(compression_only.run, test::prismatic(l), test::identity_rotation(), t);
    EXPECT_NEAR(tip_xz(c0, h)[0], first, 1e-9);
    // Theory -1: first order throughout.
    NonlinearRun first_order(3, -1);
    const Element f1 = compute(first_order.run, test::prismatic(l), test::identity_rotation(), -t);
    EXPECT_NEAR(tip_xz(f1, h)[0], first, 1e-9);
}

// Lateral stiffness of a member whose ends cannot turn, against one end moving sideways:
// P / ((2/k) tan(kL/2) - L) under compression P, T / (L - (2/k) tanh(kL/2)) under tension T.
double sway_stiffness(double n, double ei, double l) {
    if (n < 0) {
        const double p = -n, k = std::sqrt(p / ei);
        return p / (2 / k * std::tan(k * l / 2) - l);
    }
    const double k = std::sqrt(n / ei);
    return n / (l - 2 / k * std::tanh(k * l / 2));
}

TEST(SecondOrderElement, SwayStiffnessVanishesAtTheEulerLoad) {
    const auto s = test::stiffnesses(test::ipe300(), test::steel());
    const double l = 5.0;
    const double euler = kPi * kPi * s.eiy / (l * l);
    double previous = 12 * s.eiy / (l * l * l) * 1.0001;
    for (double ratio : {0.1, 0.5, 0.9, 0.99, 0.999}) {
        NonlinearRun nr;
        const Element el =
            compute(nr.run, test::prismatic(l), test::identity_rotation(), -ratio * euler);
        ASSERT_EQ(el.code, MEMBER_OK);
        const double want = sway_stiffness(-ratio * euler, s.eiy, l);
        EXPECT_NEAR(el.k(2, 2), want, 1e-6 * 12 * s.eiy / (l * l * l)) << ratio;
        EXPECT_LT(el.k(2, 2), previous);
        previous = el.k(2, 2);
    }
    EXPECT_LT(previous, 0.002 * 12 * s.eiy / (l * l * l));
    // Under tension the sway stiffness grows (lambda up to 20: the series' 1e-5 applies).
    for (double ratio : {0.5, 2.0}) {
        NonlinearRun nr;
        const Element el =
            compute(nr.run, test::prismatic(l), test::identity_rotation(), ratio * euler);
        const double want = sway_stiffness(ratio * euler, s.eiy, l);
        EXPECT_NEAR(el.k(2, 2), want, 1e-5 * want);
        EXPECT_GT(want, 12 * s.eiy / (l * l * l));
    }
}

// A round steel rod (20 mm: A = pi cm2, I = pi/4 cm4; EI = 1.649 kNm2) as used for ties.
MemberSection rod20() {
    MemberSection q = test::ipe300();
    q.area = kPi;
    q.i1 = q.i2 = kPi / 4;
    q.it = kPi / 2;
    q.hy = q.hz = 2.0;
    return q;
}

// A member carried in pieces against the closed forms of EI w'''' - N w'' = q: the moments that
// hold both ends of the clamped member (its fixed-end forces) and the end rotations of the member
// free to turn at both ends (from its stiffness). The load is applied as a rising and a falling
// triangle: their sum is the uniform load of the closed forms, and each mirrors the other, which
// holds only when every piece takes the intensity at its own start.
struct TieRow {
    const char* name;
    double n, l;  // axial force [kN, tension > 0], length [m]
    friend void PrintTo(const TieRow& row, std::ostream* os) { *os << row.name; }
};

class PiecewiseMember : public ::testing::TestWithParam<TieRow> {};

TEST_P(PiecewiseMember, MatchesTheBeamColumnClosedForms) {
    const TieRow row = GetParam();
    const double q = 2.0, l = row.l;
    const test::BeamColumn exact{test::stiffnesses(rod20(), test::steel()).eiy, row.n, l, q};
    auto under = [&](double start, double slope) {
        MemberData member = test::prismatic(l, rod20());
        member.loads.push_back(test::line_load(1, 15, 0.0, l, {0, 0, start, 0, 0, slope}));
        NonlinearRun nr;
        return compute(nr.run, member, test::identity_rotation(), row.n);
    };
    const Element rising = under(0.0, q / l), falling = under(q, -q / l);
    ASSERT_EQ(rising.code, MEMBER_OK) << exact.lambda();
    ASSERT_EQ(falling.code, MEMBER_OK);
    const double fixed = exact.clamped_end_moment();
    EXPECT_NEAR(rising.fef(0, 4) + falling.fef(0, 4), fixed, 1e-9 * std::fabs(fixed));
    EXPECT_NEAR(rising.fef(0, 10) + falling.fef(0, 10), -fixed, 1e-9 * std::fabs(fixed));
    EXPECT_NEAR(rising.fef(0, 4), -falling.fef(0, 10), 1e-9 * std::fabs(fixed));
    EXPECT_NEAR(rising.fef(0, 8), falling.fef(0, 2), 1e-9 * q * l);
    // Free to turn: the end moments K * phi + P0 vanish; phi_y = -w'.
    const Element& el = rising;
    const auto phi = test::solve2(el.k(4, 4), el.k(4, 10), el.k(10, 4), el.k(10, 10),
                                  -(rising.fef(0, 4) + falling.fef(0, 4)),
                                  -(rising.fef(0, 10) + falling.fef(0, 10)));
    const double slope = exact.pinned_slope(0.0);
    EXPECT_NEAR(phi[0], -slope, 1e-9 * std::fabs(slope));
    EXPECT_NEAR(phi[1], slope, 1e-9 * std::fabs(slope));
    // The other bending plane of the round section takes the same second order.
    EXPECT_NEAR(el.k(5, 5), el.k(4, 4), 1e-9 * std::fabs(el.k(4, 4)));
}

constexpr double ROD_EI = 210000e3 * (kPi / 4) * 1e-8;

INSTANTIATE_TEST_SUITE_P(
    Ties, PiecewiseMember,
    ::testing::Values(
        // 7 m rod under 40 kN: lambda 1188, beyond the series' range of 1000.
        TieRow{"rod_7m_40kN", 40.0, 7.0},
        // 20 m under 40 kN: lambda 9700, kL 98, a tie that acts almost as a cable.
        TieRow{"rod_20m_40kN", 40.0, 20.0},
        // Compression at 0.8 of the Euler load: one piece.
        TieRow{"rod_7m_compressed_below_euler", -0.8 * (kPi * kPi) * ROD_EI / 49.0, 7.0},
        // Compression at lambda 200, in three pieces: far beyond the Euler load, where the run's
        // N/Nk check refuses the member, the element still solves the beam exactly.
        TieRow{"rod_7m_compressed_lambda_200", -200.0 * ROD_EI / 49.0, 7.0}),
    [](const ::testing::TestParamInfo<TieRow>& p) { return std::string(p.param.name); });

// The closed forms meet the first-order beam when the axial force fades, from either side.
TEST(BeamColumnClosedForms, ApproachFirstOrder) {
    const double l = 7.0, q = 2.0;
    for (double sign : {-1.0, 1.0}) {
        const test::BeamColumn b{ROD_EI, sign * 1e-4 * ROD_EI / (l * l), l, q};
        EXPECT_NEAR(b.clamped_end_moment(), q * l * l / 12, 1e-4 * q * l * l);
        EXPECT_NEAR(b.pinned_moment(l / 2), q * l * l / 8, 1e-4 * q * l * l);
        const double w = 5 * q * std::pow(l, 4) / (384 * ROD_EI);
        EXPECT_NEAR(b.pinned_deflection(l / 2), w, 1e-3 * w);
        const double slope = q * l * l * l / (24 * ROD_EI);
        EXPECT_NEAR(b.pinned_slope(0.0), slope, 1e-3 * slope);
    }
}

// Only an axial force that is not finite, or so large that no number of pieces bounds it, is
// refused; the element then fails with its reason instead of giving numbers.
class UnboundedAxialForce : public ::testing::TestWithParam<double> {};

TEST_P(UnboundedAxialForce, FailsWithItsReason) {
    NonlinearRun nr;
    const Element el = compute(nr.run, test::prismatic(4.0), test::identity_rotation(), GetParam());
    EXPECT_EQ(el.code, MEMBER_FAILED);
    EXPECT_EQ(el.why, MemberFailure::second_order_limit);
}

INSTANTIATE_TEST_SUITE_P(Forces, UnboundedAxialForce,
                         ::testing::Values(std::nan(""), HUGE_VAL, -HUGE_VAL, 1e15, -1e15),
                         [](const ::testing::TestParamInfo<double>& p) {
                             const double v = p.param;
                             if (std::isnan(v)) return std::string("not_a_number");
                             const std::string side = v > 0 ? "tension" : "compression";
                             return (std::isinf(v) ? "infinite_" : "huge_") + side;
                         });

TEST(CriticalAxialForce, ClassicEulerCases) {
    const auto s = test::stiffnesses(test::ipe300(), test::steel());
    ElementSystem sys;
    const double l = 4.0;
    // Both ends held against displacement and rotation: 4 pi2 EI/L2 about the weak axis.
    const double nk_fixed = member_stiffness_nl(sys, test::prismatic(l), nullptr);
    const double want_fixed = -4 * kPi * kPi * s.eiz / (l * l);
    EXPECT_NEAR(nk_fixed, want_fixed, 1e-5 * std::fabs(want_fixed));
    // Both ends free to rotate: pi2 EI/L2.
    MemberData pinned = test::prismatic(l);
    pinned.hinge_a = FlexVector{0, 0, 0, 0, 1e10, 1e10};
    pinned.hinge_b = FlexVector{0, 0, 0, 0, 1e10, 1e10};
    const double nk_pinned = member_stiffness_nl(sys, pinned, nullptr);
    const double want_pinned = -kPi * kPi * s.eiz / (l * l);
    EXPECT_NEAR(nk_pinned, want_pinned, 1e-5 * std::fabs(want_pinned));
    // Free to move sideways and turn at the second end: the cantilever's pi2 EI/(4 L2).
    MemberData cantilever = test::prismatic(l);
    cantilever.hinge_b = FlexVector{0, 1e15, 1e15, 0, 1e10, 1e10};
    const double want_free = -kPi * kPi * s.eiz / (4 * l * l);
    EXPECT_NEAR(member_stiffness_nl(sys, cantilever, nullptr), want_free,
                1e-5 * std::fabs(want_free));
    // Equal stiffness about both axes: the strong axis value.
    MemberSection strong = test::ipe300();
    strong.i2 = strong.i1;
    const double nk_strong = member_stiffness_nl(sys, test::prismatic(l, strong), nullptr);
    EXPECT_NEAR(nk_strong, -4 * kPi * kPi * s.eiy / (l * l),
                1e-5 * 4 * kPi * kPi * s.eiy / (l * l));
}

TEST(CriticalAxialForce, NoLimitAndUndeterminedCases) {
    ElementSystem grillage;
    grillage.sys_type = 2;
    EXPECT_EQ(member_stiffness_nl(grillage, test::prismatic(4.0), nullptr), NK_NO_LIMIT);
    ElementSystem first;
    first.theory = -1;
    EXPECT_EQ(member_stiffness_nl(first, test::prismatic(4.0), nullptr), NK_NO_LIMIT);
    ElementSystem sys;
    EXPECT_EQ(member_stiffness_nl(sys, test::prismatic(0.049), nullptr), NK_NO_LIMIT);
    MemberMaterial none = test::steel();
    none.e = 0.0;
    EXPECT_EQ(member_stiffness_nl(sys, test::prismatic(4.0, test::ipe300(), none), nullptr),
              NK_UNDETERMINED);
    // A mechanism (shear hinges at both ends) has no finite critical force.
    MemberData loose = test::prismatic(4.0);
    loose.hinge_a = FlexVector{0, 1e15, 1e15, 0, 0, 0};
    loose.hinge_b = FlexVector{0, 1e15, 1e15, 0, 0, 0};
    const double nk = member_stiffness_nl(sys, loose, nullptr);
    EXPECT_TRUE(std::isfinite(nk));
}

}  // namespace
}  // namespace rumo
