// The plastic check against closed forms of the mid-line models worked by hand, and its
// properties over random forces: proportional, symmetric in sign, never above the elastic
// utilisation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"

namespace rumo {
namespace {

constexpr double kFyd = 200.0;  // N/mm2 = 20 kN/cm2

template <class Row>
std::string plastic_row_name(const ::testing::TestParamInfo<Row>& p) {
    return p.param.name;
}

struct PlasticHandle {
    int h;
    explicit PlasticHandle(const SectionObject& s) : h(section_object_add(s)) {}
    ~PlasticHandle() { TEQ_PRO_Delete(h); }
};

SectionObject plate(double h, double t) {
    SectionObject s;
    s.init(SECTION_THIN_WALLED);
    WLine l;
    l.y1 = 0, l.z1 = -h / 2, l.y2 = 0, l.z2 = h / 2, l.t1 = l.t2 = t;
    s.add_line(l);
    return s;
}

// Welded I of IPE 200's plates as mid-line model: b 10, tf 0.85, tw 0.56, hm = 19.15 cm.
constexpr double kB = 10.0, kTf = 0.85, kTw = 0.56, kHm = 19.15;
constexpr double kAweb = kHm * kTw;
constexpr double kArea = 2 * kB * kTf + kAweb;
constexpr double kWpl = kB * kTf * kHm + kTw * kHm * kHm / 4;  // cm3
constexpr double kF = kFyd / 10.0;                             // kN/cm2

SectionObject mid_line_i() {
    return make_welded_i(kB, kTf, kB, kTf, 20.0, kTw);
}

struct ClosedRow {
    const char* name;
    SectionObject shape;
    std::array<double, 8> forces;  // N, Vy, Vz, Mx, My, Mz, Mxs, Mw
    double expected;
    double tolerance;  // relative
};

void PrintTo(const ClosedRow& row, std::ostream* os) {
    *os << row.name;
}

class PlasticClosedForm : public ::testing::TestWithParam<ClosedRow> {};

TEST_P(PlasticClosedForm, MatchesTheHandSolution) {
    const ClosedRow& row = GetParam();
    PlasticHandle s(row.shape);
    EXPECT_NEAR(TEQEXT_CheckValue(s.h, kFyd, row.forces.data()) / row.expected, 1.0, row.tolerance);
}

// N - My of the I with the neutral axis in the web: M = Mpl - N^2 / (4 tw fyd).
constexpr double kN = 0.25 * kArea * kF;
constexpr double kMInteraction = (kWpl * kF - kN * kN / (4 * kTw * kF)) / 100.0;
// Plate 20 x 1: M/Mpl + (N/Npl)^2 = 1 with N = Npl/2, M = 3/4 Mpl.
constexpr double kPlateNpl = 20.0 * 1.0 * kF;
constexpr double kPlateMpl = 1.0 * 20.0 * 20.0 / 4 * kF / 100.0;

INSTANTIATE_TEST_SUITE_P(
    MidLine, PlasticClosedForm,
    ::testing::Values(
        ClosedRow{
            "PureNormalForceI", mid_line_i(), {300, 0, 0, 0, 0, 0, 0, 0}, 300 / (kArea * kF), 1e-9},
        ClosedRow{"PureNormalForceBox",
                  make_hollow_rectangle(20, 10, 0.8, 0, 0),
                  {-500, 0, 0, 0, 0, 0, 0, 0},
                  500 / (2 * (19.2 + 9.2) * 0.8 * kF),
                  1e-9},
        ClosedRow{"PureShearI",
                  mid_line_i(),
                  {0, 0, 80, 0, 0, 0, 0, 0},
                  80 / (kAweb * kF / std::sqrt(3.0)),
                  1e-9},
        ClosedRow{
            "PureBendingI", mid_line_i(), {0, 0, 0, 0, 25, 0, 0, 0}, 25 / (kWpl * kF / 100), 1e-9},
        ClosedRow{"NormalForceAndBendingI",
                  mid_line_i(),
                  {kN, 0, 0, 0, kMInteraction, 0, 0, 0},
                  1.0,
                  5e-3},
        ClosedRow{"NormalForceAndBendingPlate",
                  plate(20, 1),
                  {kPlateNpl / 2, 0, 0, 0, 0.75 * kPlateMpl, 0, 0, 0},
                  1.0,
                  5e-3}),
    plastic_row_name<ClosedRow>);

struct PropertyRow {
    const char* name;
    SectionObject shape;
};

void PrintTo(const PropertyRow& row, std::ostream* os) {
    *os << row.name;
}

class PlasticProperties : public ::testing::TestWithParam<PropertyRow> {};

TEST_P(PlasticProperties, ProportionalSymmetricAndBelowElastic) {
    PlasticHandle s(GetParam().shape);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> force(-1.0, 1.0);
    for (int set = 0; set < 5; ++set) {
        std::array<double, 8> f = {100 * force(random),
                                   10 * force(random),
                                   30 * force(random),
                                   0.05 * force(random),
                                   10 * force(random),
                                   2 * force(random),
                                   0,
                                   0};
        std::array<double, 8> twice = f, negative = f;
        for (int i = 0; i < 8; ++i) twice[i] = 2 * f[i], negative[i] = -f[i];
        const double u = TEQEXT_CheckValue(s.h, kFyd, f.data());
        ASSERT_GT(u, 0.0) << set;
        EXPECT_NEAR(TEQEXT_CheckValue(s.h, kFyd, twice.data()), 2 * u, 1e-9 * u) << set;
        EXPECT_NEAR(TEQEXT_CheckValue(s.h, kFyd, negative.data()), u, 1e-9 * u) << set;
        EXPECT_LE(u, elastic_check_value(s.h, kFyd, f.data()) * (1 + 1e-9)) << set;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, PlasticProperties,
    ::testing::Values(PropertyRow{"WeldedI", make_welded_i(12, 1.2, 8, 0.8, 30, 0.6)},
                      PropertyRow{"HollowRectangle", make_hollow_rectangle(20, 10, 0.8, 0, 0)},
                      PropertyRow{"Channel",
                                  [] {
                                      SectionObject s;
                                      s.init(SECTION_THIN_WALLED);
                                      WLine l;
                                      l.t1 = l.t2 = 0.8;
                                      l.y1 = 8, l.z1 = -10, l.y2 = 0, l.z2 = -10;
                                      s.add_line(l);
                                      l.y1 = 0, l.z1 = -10, l.y2 = 0, l.z2 = 10;
                                      s.add_line(l);
                                      l.y1 = 0, l.z1 = 10, l.y2 = 8, l.z2 = 10;
                                      s.add_line(l);
                                      return s;
                                  }()}),
    plastic_row_name<PropertyRow>);

TEST(PlasticCheck, DoublySymmetricIIsSymmetricInEachMoment) {
    PlasticHandle s(mid_line_i());
    const std::array<double, 8> f = {150, 3, 40, 0, 18, 4, 0, 0};
    std::array<double, 8> g = f;
    g[4] = -g[4];
    EXPECT_NEAR(TEQEXT_CheckValue(s.h, kFyd, g.data()), TEQEXT_CheckValue(s.h, kFyd, f.data()),
                1e-9);
}

TEST(PlasticCheck, PlateBentAboutItsThicknessKeepsTheElasticValue) {
    PlasticHandle s(plate(20, 1));
    const std::array<double, 8> f = {0, 0, 0, 0, 0, 0.1, 0, 0};
    const double u = TEQEXT_CheckValue(s.h, kFyd, f.data());
    EXPECT_TRUE(std::isfinite(u));
    EXPECT_NEAR(u, elastic_check_value(s.h, kFyd, f.data()), 1e-12);
    // Mz / Wel of the plate 20 x 1: Wel = 20 * 1 / 6.
    EXPECT_NEAR(u, 0.1 * 100 / (20.0 / 6 * kF), 1e-9);
}

TEST(PlasticCheck, SolidSectionsKeepTheElasticValueAndChecksAreCounted) {
    PlasticHandle s(make_solid_rectangle(10, 20));
    EXPECT_EQ(TEQEXT_CheckValue(-1, 0.0, nullptr), 0.0);
    const std::array<double, 8> n = {100, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_NEAR(TEQEXT_CheckValue(s.h, kFyd, n.data()), 100 / (200 * kF), 1e-12);
    const std::array<double, 8> m = {0, 0, 0, 0, 10, 0, 0, 0};
    // Elastic: M / Wel with Wel = b h^2 / 6, not the plastic b h^2 / 4.
    EXPECT_NEAR(TEQEXT_CheckValue(s.h, kFyd, m.data()), 1000 / (10 * 400 / 6.0 * kF), 1e-9);
    EXPECT_EQ(TEQEXT_CheckValue(-2, 0.0, nullptr), 2.0);
    EXPECT_LT(TEQEXT_CheckValue(s.h, 0.0, n.data()), 0.0);
    EXPECT_LT(TEQEXT_CheckValue(12345, kFyd, n.data()), 0.0);
}

}  // namespace
}  // namespace rumo
