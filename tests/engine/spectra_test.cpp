// Spectrum ordinates against values worked by hand from each code's formulas, the code switch,
// the modal factors and mode count of the earthquake directions, and the spectrum picture.
#include "engine/spectra.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/engine/spectrum_fixture.h"

namespace rumo {
namespace {

using test::en_type1_b;

SystemRecord en_type2_c() {
    // EN 1998-1 type 2 spectrum, ground C: S 1.5, T_B 0.10, T_C 0.25, T_D 1.2; a_g 2.0, beta 0.2,
    // importance 1.2, q 2.0 horizontal; vertical ratio 0.45 (Table 3.4, type 2) with q 1.5.
    SystemRecord sys;
    sys.quake_code = QUAKE_EN_1998;
    sys.importance = 1.2;
    sys.behaviour[0] = sys.behaviour[1] = 2.0;
    sys.behaviour[2] = 1.5;
    sys.vertical_share = 0.45;
    const double en[6] = {2.0, 1.5, 0.2, 0.10, 0.25, 1.2};
    std::copy(en, en + 6, sys.spectrum_en);
    return sys;
}

SystemRecord din4149(int zone, int ground, double q, double qv, double ratio) {
    SystemRecord sys;
    sys.quake_code = QUAKE_DIN_4149;
    sys.quake_zone = zone;
    sys.ground_class = ground;
    sys.importance = 1.0;
    sys.behaviour[0] = sys.behaviour[1] = q;
    sys.behaviour[2] = qv;
    sys.vertical_share = ratio;
    return sys;
}

struct Ordinate {
    const char* name;
    SystemRecord sys;
    int dir;
    double t;
    double expected;
};

TEST(SpectrumValue, OrdinatesAtAndBetweenTheCornerPeriods) {
    SystemRecord sia = din4149(3, 3, 2.0, 2.0, 1.0);  // SIA 261 zone 3b, ground D
    sia.quake_code = QUAKE_SIA_261;
    sia.importance = 1.2;
    SystemRecord sia_q8 = sia;
    sia_q8.behaviour[0] = 8.0;
    SystemRecord nad = din4149(0, 1, 1.5, 1.0, 0.7);  // DIN EN 1998-1/NA zone 1, B-R
    nad.quake_code = QUAKE_DIN_EN_1998;
    const Ordinate rows[] = {
        // EN type 1: A = 1.2, P = 2.5 A / 1.5 = 2.0.
        {"en1_t0", en_type1_b(), 0, 0.0, 0.8},
        {"en1_half_tb", en_type1_b(), 0, 0.075, 1.4},
        {"en1_tb", en_type1_b(), 0, 0.15, 2.0},
        {"en1_tc", en_type1_b(), 0, 0.5, 2.0},
        {"en1_1s", en_type1_b(), 1, 1.0, 1.0},
        {"en1_td", en_type1_b(), 0, 2.0, 0.5},
        {"en1_3s", en_type1_b(), 0, 3.0, 2.0 / 9.0},
        {"en1_5s_floor", en_type1_b(), 0, 5.0, 0.2},
        // EN type 2: A = 1.5 * 2.0 * 1.2 = 3.6, P = 4.5, floor 0.2 * 1.2 * 2.0 = 0.48.
        {"en2_t0", en_type2_c(), 0, 0.0, 2.4},
        {"en2_half_tb", en_type2_c(), 0, 0.05, 3.45},
        {"en2_tc", en_type2_c(), 0, 0.25, 4.5},
        {"en2_0.6s", en_type2_c(), 0, 0.6, 1.875},
        {"en2_td", en_type2_c(), 0, 1.2, 0.9375},
        {"en2_2s_floor", en_type2_c(), 0, 2.0, 0.48},
        // DIN 4149 zone 3, C-S, q 1.5: A = 0.6, P = 1.0; no lower bound.
        {"din_t0", din4149(2, 5, 1.5, 1.0, 0.5), 0, 0.0, 0.6},
        {"din_half_tb", din4149(2, 5, 1.5, 1.0, 0.5), 0, 0.05, 0.8},
        {"din_plateau", din4149(2, 5, 1.5, 1.0, 0.5), 0, 0.3, 1.0},
        {"din_1s", din4149(2, 5, 1.5, 1.0, 0.5), 0, 1.0, 0.5},
        {"din_4s", din4149(2, 5, 1.5, 1.0, 0.5), 0, 4.0, 0.0625},
        // Vertical: T_C 0.2, A = 0.3, P = 0.75.
        {"din_v_0.3s", din4149(2, 5, 1.5, 1.0, 0.5), 2, 0.3, 0.5},
        // SIA 261 zone 3b, ground D, gamma 1.2, q 2: A = 2.592, P = 3.24.
        {"sia_t0", sia, 0, 0.0, 0.67 * 2.592},
        {"sia_half_tb", sia, 0, 0.1, 0.96 * 2.592},
        {"sia_tc", sia, 0, 0.8, 3.24},
        {"sia_1.6s", sia, 0, 1.6, 1.62},
        {"sia_3s", sia, 0, 3.0, 0.576},
        {"sia_v_uses_horizontal_periods", sia, 2, 1.6, 1.62},
        // With q 8 the value 0.81 * 1.6 / 9 = 0.144 is raised to 0.1 * 1.2 * 1.6.
        {"sia_3s_floor_large_q", sia_q8, 0, 3.0, 0.192},
        // DIN EN 1998-1/NA vertical: eta 3.0, T_B 0.05, T_C 0.2; A = 0.35, P = 1.05.
        {"nad_v_half_tb", nad, 2, 0.025, 0.7},
        {"nad_v_1s", nad, 2, 1.0, 0.21},
        {"nad_v_3s", nad, 2, 3.0, 1.05 * 0.4 / 9},
        {"nad_h_plateau", nad, 0, 0.1, 2.5 * 0.5 / 1.5},
    };
    for (const Ordinate& r : rows) {
        EXPECT_NEAR(spectrum_value(r.sys, r.t, r.dir), r.expected, 1e-9) << r.name;
    }
}

// The vertical design spectrum of EN 1998-1 (3.2.2.5(6)): expressions (3.13)-(3.16) with a_vg in
// place of a_g, S = 1, T_B 0.05, T_C 0.15, T_D 1.0 (Table 3.4, both types) and the lower bound
// beta * a_vg from T_C on; the horizontal S and periods of the record take no part.
//
// Type 1, ground B (en_type1_b): a_vg = 0.9 * 1.0 * 1.0 = 0.9, q 1.0, bound 0.2 * 0.9 = 0.18.
//   0.03 s (3.13): 0.9 * (2/3 + 0.03/0.05 * (2.5/1.0 - 2/3)) = 0.9 * (2/3 + 0.6 * 11/6) = 1.59
//   0.10 s (3.14): 0.9 * 2.5 / 1.0 = 2.25
//   0.5 s (3.15):  2.25 * 0.15 / 0.5 = 0.675
//   2.0 s (3.16):  2.25 * 0.15 * 1.0 / 4 = 0.084375, raised to 0.18
// Type 2, ground C (en_type2_c): a_vg = 0.45 * 1.2 * 2.0 = 1.08, q 1.5, bound 0.2 * 1.08 = 0.216.
//   0.03 s (3.13): 1.08 * (2/3 + 0.6 * (2.5/1.5 - 2/3)) = 1.08 * (2/3 + 0.6) = 1.368
//   0.10 s (3.14): 1.08 * 2.5 / 1.5 = 1.8
//   0.5 s (3.15):  1.8 * 0.15 / 0.5 = 0.54
//   2.0 s (3.16):  1.8 * 0.15 * 1.0 / 4 = 0.0675, raised to 0.216
struct VerticalRow {
    const char* name;
    SystemRecord (*sys)();
    double t;
    double expected;
};

void PrintTo(const VerticalRow& r, std::ostream* os) {
    *os << r.name;
}

class EnVerticalSpectrum : public ::testing::TestWithParam<VerticalRow> {};

TEST_P(EnVerticalSpectrum, OrdinateWorkedFromTheDesignSpectrum) {
    EXPECT_NEAR(spectrum_value(GetParam().sys(), GetParam().t, QUAKE_V), GetParam().expected,
                1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Ordinates, EnVerticalSpectrum,
    ::testing::Values(VerticalRow{"type1_B_rising_0_03s", en_type1_b, 0.03, 1.59},
                      VerticalRow{"type1_B_plateau_0_10s", en_type1_b, 0.10, 2.25},
                      VerticalRow{"type1_B_falling_0_5s", en_type1_b, 0.5, 0.675},
                      VerticalRow{"type1_B_lower_bound_2s", en_type1_b, 2.0, 0.18},
                      VerticalRow{"type2_C_rising_0_03s", en_type2_c, 0.03, 1.368},
                      VerticalRow{"type2_C_plateau_0_10s", en_type2_c, 0.10, 1.8},
                      VerticalRow{"type2_C_falling_0_5s", en_type2_c, 0.5, 0.54},
                      VerticalRow{"type2_C_lower_bound_2s", en_type2_c, 2.0, 0.216}),
    [](const ::testing::TestParamInfo<VerticalRow>& p) { return std::string(p.param.name); });

TEST(SpectrumValue, TopOfTheCurveAndCodesOutsideTheTable) {
    EXPECT_NEAR(spectrum_value(en_type1_b(), -1, 0), 2.0, 1e-12);
    SystemRecord low_q = en_type1_b();
    low_q.behaviour[0] = 4.0;  // P = 0.75 < A = 1.2
    EXPECT_NEAR(spectrum_value(low_q, -1, 0), 1.2, 1e-12);
    SystemRecord other = en_type1_b();
    other.quake_code = 7;
    EXPECT_NEAR(spectrum_value(other, 0.3, 0), 2.0, 1e-12);
    // Indexes outside the tables take the nearest row; q 0 counts as 1.
    SystemRecord wild = din4149(9, -4, 0.0, 1.0, 1.0);
    EXPECT_NEAR(spectrum_value(wild, 0.05, 0), 2.5 * 0.8, 1e-12);
}

class SpectrumStore : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
    static SystemRecord sys() {
        SystemRecord s;
        dbm_get(CHAP_RUMO, 1, &s);
        return s;
    }
    static void put(const SystemRecord& s) { dbm_put(CHAP_RUMO, 1, &s); }
};

TEST_F(SpectrumStore, CodeSwitchLimitsIndexesAndFillsEnParameters) {
    SystemRecord s = sys();
    s.quake_code = QUAKE_SIA_261;
    s.quake_zone = 3;
    s.ground_class = 1;
    put(s);
    EXPECT_EQ(spectrum_value(-2, QUAKE_DIN_4149), 0.0);
    EXPECT_EQ(sys().quake_code, QUAKE_DIN_4149);
    EXPECT_EQ(sys().quake_zone, 2);

    s = sys();
    s.quake_zone = 1;
    s.ground_class = 5;
    put(s);
    spectrum_value(-2, QUAKE_SIA_261);
    EXPECT_EQ(sys().ground_class, 4);

    // From DIN 4149 zone 2 (0.6), C-T: the EN parameters of that zone and class, beta 0.
    s = sys();
    s.quake_code = QUAKE_DIN_4149;
    s.ground_class = 4;
    put(s);
    spectrum_value(-2, QUAKE_EN_1998);
    const double din_en[6] = {0.6, 1.25, 0.0, 0.1, 0.4, 2.0};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(sys().spectrum_en[k], din_en[k]) << k;

    // From SIA 261 zone 3a (1.3), ground B: beta 0.1.
    s = sys();
    s.quake_code = QUAKE_SIA_261;
    s.quake_zone = 2;
    s.ground_class = 1;
    put(s);
    spectrum_value(-2, QUAKE_EN_1998);
    const double sia_en[6] = {1.3, 1.2, 0.1, 0.15, 0.5, 2.0};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(sys().spectrum_en[k], sia_en[k]) << k;

    // The same code again changes nothing.
    s = sys();
    s.spectrum_en[0] = 3.0;
    put(s);
    spectrum_value(-2, QUAKE_EN_1998);
    EXPECT_EQ(sys().spectrum_en[0], 3.0);
}

// A mode record of a single node with unit masses in x, y and z (total mass 1 per direction)
// whose shape is `shape` scaled by `scale`: part = m φ, rm = Σ m φ², mass ratio = part² / M as
// the eigen solver writes them.
DynaRecord mode_of(double omega2, const double shape[3], double scale) {
    DynaRecord d;
    d.omega2 = omega2;
    d.freq = std::sqrt(omega2) / (2 * std::numbers::pi);
    for (int k = 0; k < 3; ++k) {
        d.part[k] = shape[k] * scale;
        d.mass_ratio[k] = d.part[k] * d.part[k];
        d.rm += d.part[k] * d.part[k];
    }
    return d;
}

double period(double omega2) {
    return 2 * std::numbers::pi / std::sqrt(omega2);
}

TEST_F(SpectrumStore, ObliqueDirectionCountsTheProjectedMass) {
    // One node with unit masses in x and y moving along the diagonals: at 45 degrees the first
    // mode is the whole mass of direction h, the second the whole mass of o.
    SystemRecord s = en_type1_b();
    s.quake_angle = 45;
    s.quake_dirs = QUAKE_BIT_H;
    s.mass_fraction = 0.9;
    put(s);
    const double r = 1 / std::sqrt(2.0);
    const double diag[3] = {r, r, 0}, anti[3] = {r, -r, 0};
    DynaRecord m1 = mode_of(100.0, diag, 1.0), m2 = mode_of(400.0, anti, 1.0);
    dbm_put(CHAP_DYNA, 1, &m1);
    dbm_put(CHAP_DYNA, 2, &m2);

    EXPECT_NEAR(quake_prepare(), 1.0, 1e-12);
    EXPECT_EQ(sys().nfreq_used, 1);
    DynaRecord got;
    dbm_get(CHAP_DYNA, 1, &got);
    EXPECT_NEAR(got.quake_factor[0], spectrum_value(s, period(100.0), 0) / 100.0, 1e-12);
    EXPECT_NEAR(got.quake_factor[1], 0.0, 1e-12);

    // Direction o alone needs the second mode and takes all of its mass.
    s.quake_dirs = QUAKE_BIT_O;
    put(s);
    EXPECT_NEAR(quake_prepare(), 1.0, 1e-12);
    EXPECT_EQ(sys().nfreq_used, 2);
    dbm_get(CHAP_DYNA, 2, &got);
    EXPECT_NEAR(got.quake_factor[1], spectrum_value(s, period(400.0), 1) / 400.0 * (-1.0), 1e-12);
}

TEST_F(SpectrumStore, ShapesOfAnyScalingGiveTheSameFactorsAndMass) {
    SystemRecord s = en_type1_b();
    s.quake_dirs = QUAKE_BIT_H | QUAKE_BIT_V;
    s.mass_fraction = 0.95;
    put(s);
    const double shape[3] = {0.8, 0.0, 0.6};
    DynaRecord unit = mode_of(50.0, shape, 1.0), scaled = mode_of(50.0, shape, 3.0);
    const ModalShare a = quake_mode_share(s, unit), b = quake_mode_share(s, scaled);
    // The response is factor times shape value, so the factor of the threefold shape is a third.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.factor[i], 3 * b.factor[i], 1e-12) << i;
        EXPECT_NEAR(a.mass[i], b.mass[i], 1e-12) << i;
    }
    // Γ = 0.8 in x: factor S_d / ω² · 0.8, mass 0.64; vertical -0.6 and 0.36.
    EXPECT_NEAR(a.factor[0], spectrum_value(s, period(50.0), 0) / 50.0 * 0.8, 1e-12);
    EXPECT_NEAR(b.mass[0], 0.64, 1e-12);
    EXPECT_NEAR(a.factor[2], spectrum_value(s, period(50.0), 2) / 50.0 * -0.6, 1e-12);
    EXPECT_NEAR(b.mass[2], 0.36, 1e-12);
}

TEST_F(SpectrumStore, AngleNinetyAndModesThatNeverReachTheMass) {
    SystemRecord s = en_type1_b();
    s.quake_angle = 90;
    s.quake_dirs = QUAKE_BIT_H | QUAKE_BIT_O | QUAKE_BIT_V;
    s.vertical_share = 0;  // switches v off for good
    s.mass_fraction = 0.9;
    put(s);
    const double m1[3] = {0.3, 0.5, 0.0}, m2[3] = {0.2, 0.4, 0.0};
    // Modes of a larger structure, mass-normalised: the masses of other nodes make rm = 1.
    DynaRecord a = mode_of(30.0, m1, 1.0), b = mode_of(60.0, m2, 1.0), bad;
    a.rm = b.rm = 1.0;
    bad.omega2 = -5.0;  // not a usable mode: no factor, no mass
    bad.part[0] = 1.0;
    bad.mass_ratio[0] = 1.0;
    dbm_put(CHAP_DYNA, 1, &a);
    dbm_put(CHAP_DYNA, 2, &bad);
    dbm_put(CHAP_DYNA, 3, &b);

    const double reached = quake_prepare();
    EXPECT_NEAR(reached, std::min(0.25 + 0.16, 0.09 + 0.04), 1e-12);
    EXPECT_LT(reached, 0.9);
    EXPECT_EQ(sys().nfreq_used, 3);
    EXPECT_EQ(sys().quake_dirs, QUAKE_BIT_H | QUAKE_BIT_O);
    DynaRecord got;
    dbm_get(CHAP_DYNA, 1, &got);
    const double sd = spectrum_value(s, period(30.0), 0) / 30.0;
    EXPECT_NEAR(got.quake_factor[0], sd * 0.5, 1e-12);   // h takes the y participation
    EXPECT_NEAR(got.quake_factor[1], sd * -0.3, 1e-12);  // o the negative x participation
    dbm_get(CHAP_DYNA, 2, &got);
    for (double f : got.quake_factor) EXPECT_EQ(f, 0.0);
}

TEST(SpectrumPlot, GeometryLabelsAndMarks) {
    const SystemRecord s = en_type1_b();
    const SpectrumPlot p = spectrum_plot(s, 433, 245, QUAKE_BIT_H, 0.3, 0);
    // Plot 400 x 200; top = max(0.1, 2.0, 2.0, 2.25) = 2.25; step = 0.75 cut to one digit = 0.7.
    EXPECT_NEAR(p.top, 2.25, 1e-12);
    EXPECT_NEAR(p.x_of(0.01), 22.0, 1e-9);
    EXPECT_NEAR(p.x_of(10.0), 422.0, 1e-9);
    EXPECT_NEAR(p.y_of(2.25), 28.0, 1e-9);
    EXPECT_NEAR(p.y_of(0.0), 228.0, 1e-9);
    auto has_text = [&](const std::string& t) {
        for (const PlotText& x : p.texts)
            if (x.text == t) return true;
        return false;
    };
    for (const char* t :
         {"0.01s", "0.1s", "1s", "10s", "m/s²", "0.7 ", "2.1 ", "  ah=2.000 ", "  T= 0.300s "})
        EXPECT_TRUE(has_text(t)) << t;
    EXPECT_FALSE(has_text("2.8 "));
    EXPECT_FALSE(has_text("  ao=2.000 "));
    // The last line is the h curve: 76 points, ending at 10 s at the value 2 * 0.5 * 2 / 100
    // raised to the floor 0.2.
    const PlotLine& curve = p.lines.back();
    EXPECT_EQ(curve.color, (PlotColor{0, 0, 200}));
    ASSERT_EQ(curve.x.size(), 76u);
    EXPECT_NEAR(curve.x.back(), 422.0, 1e-9);
    EXPECT_NEAR(curve.y.back(), p.y_of(0.2), 1e-9);
}

TEST(SpectrumPlot, ZoomCutsTheCurvesAtTheTop) {
    // Zoom 2: top 2.25 / 2 = 1.125, so the h plateau (2.0) leaves the plot. The rising branch
    // (T / 0.15 + 2/3) * 1.2 reaches 1.125 at T = 0.040625 s, the falling one 2.0 * 0.5 / T at
    // 0.8889 s.
    const SystemRecord s = en_type1_b();
    const SpectrumPlot p = spectrum_plot(s, 433, 245, QUAKE_BIT_H, 0.3, 0, 2.0);
    EXPECT_NEAR(p.top, 1.125, 1e-12);
    std::vector<const PlotLine*> parts;
    for (const PlotLine& l : p.lines)
        if (l.color == PlotColor{0, 0, 200} && l.x.size() > 2) parts.push_back(&l);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0]->x.back(), p.x_of(0.040625), 1.0);
    EXPECT_NEAR(parts[0]->y.back(), 28.0, 1e-9);
    EXPECT_NEAR(parts[1]->x.front(), p.x_of(1.0 / 1.125), 1.0);
    for (const PlotLine* l : parts) {
        for (double y : l->y) EXPECT_GE(y, 28.0 - 1e-9);
    }
    // The mark at 0.3 s stops at the top as well.
    for (const PlotLine& l : p.lines) {
        if (l.color == PlotColor{200, 0, 0}) {
            EXPECT_NEAR(l.y.back(), 28.0, 1e-9);
        }
    }
    // Zoom 0 counts as 1; a zoom below 1 leaves room above the curves.
    EXPECT_NEAR(spectrum_plot(s, 433, 245, QUAKE_BIT_H, 0, 0, 0.0).top, 2.25, 1e-12);
    EXPECT_NEAR(spectrum_plot(s, 433, 245, QUAKE_BIT_H, 0, 0, 0.5).top, 4.5, 1e-12);
}

}  // namespace
}  // namespace rumo
