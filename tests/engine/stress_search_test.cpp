// Stress searches against closed forms worked by hand: the rectangle's section properties, the
// timber interactions of EN 1995-1-1 6.2.3 and 6.2.4, the steel ratios, an I-section's bending
// and shear stresses, the guards and the combination mode against a brute-force scan.
#include "engine/stress_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/combinations.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {
namespace {

template <class Row>
std::string search_row_name(const ::testing::TestParamInfo<Row>& p) {
    return p.param.name;
}

struct Handle {
    int h;
    explicit Handle(const SectionObject& s) : h(section_object_add(s)) {}
    ~Handle() { TEQ_PRO_Delete(h); }
};

class SearchStore : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_SPACE_FRAME); }
    void TearDown() override {
        combi_close();
        dbm_free_chapters();
    }
};

QuerRecord quer_of(int iqt, double angle = 0.0) {
    QuerRecord q;
    q.IQT = iqt;
    q.npro = 1;
    q.phi_s = angle;
    return q;
}

// C24, gamma_M 1.3, k_cr = 2 / fv, k_m 0.7, service class 1, solid timber.
MateRecord c24() {
    MateRecord m;
    m.kind = 102;
    m.gamma_m = 1.3;
    m.strength[0] = 14.5;
    m.strength[1] = 21.0;
    m.strength[2] = 24.0;
    m.strength[3] = 4.0;
    m.extra1 = 0.5;
    m.extra3 = 0.7;
    m.service_class = 1;
    m.timber_kind = 0;
    return m;
}

// S235, gamma_M 1.1, equivalent stress above 0.5.
MateRecord s235() {
    MateRecord m;
    m.kind = 101;
    m.gamma_m = 1.1;
    m.strength[0] = 235.0;
    m.extra3 = 0.5;
    return m;
}

// ---------------------------------------------------------------------------------------------
// Rectangle b x h: sigma = 10 N/A and tau = 1.5 V/A [N/mm2 from kN, cm2]; sigma = 6 M/(b h^2)
// [kN/cm2 from kNcm], so 1/w1 = 6000/(b h^2) from kNm; torsion with k_shape (EN 1995-1-1 6.1.8).

struct RectRow {
    const char* name;
    double b, h;
    double k_shape;
    double wt;  // with k_shape
    double tolerance;
};

void PrintTo(const RectRow& row, std::ostream* os) {
    *os << row.name;
}

class RectangleProperties : public ::testing::TestWithParam<RectRow> {};

TEST_P(RectangleProperties, MatchClosedForms) {
    const RectRow& row = GetParam();
    const double a = row.b * row.h;
    const TimberRectangle r =
        timber_rectangle(a, row.b * row.h * row.h * row.h / 12, row.h * row.b * row.b * row.b / 12);
    EXPECT_NEAR(1.0 / r.an, 10.0 / a, 1e-15);
    EXPECT_NEAR(1.0 / r.av, 1.5 * 10.0 / a, 1e-15);
    EXPECT_NEAR(1.0 / r.w1, 6000.0 / (row.b * row.h * row.h), 1e-12);
    EXPECT_NEAR(1.0 / r.w2, 6000.0 / (row.h * row.b * row.b), 1e-12);
    EXPECT_NEAR(r.k_shape, row.k_shape, 1e-12);
    EXPECT_NEAR(r.wt / row.wt, 1.0, row.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RectangleProperties,
    ::testing::Values(
        // A square: k_shape 1.05 and Wt = A b 1.05 / 4800.
        RectRow{"Square", 20, 20, 1.05, 400.0 * 20 * 1.05 / 4800, 1e-12},
        // h/b = 6 reaches the cap 1.3.
        RectRow{"RatioSix", 5, 30, 1.3,
                150.0 * 5 * (std::pow(6.0, -std::numbers::e / 2) + 1.6 - 1.6 / 6) / 4800 * 1.3,
                1e-12},
        // A long strip tends to h b^2 / 3 (in cm3 over 1000).
        RectRow{"LongStrip", 1, 1000, 1.3, 1000.0 * 1 * 1 / 3 / 1000 * 1.3, 2e-3}),
    search_row_name<RectRow>);

struct PointRow {
    const char* name;
    double length, spacing;
    int d;
};

void PrintTo(const PointRow& row, std::ostream* os) {
    *os << row.name;
}

class StressPoints : public ::testing::TestWithParam<PointRow> {};

TEST_P(StressPoints, EvenDivisionsOfAtLeastFour) {
    EXPECT_EQ(stress_point_divisions(GetParam().length, GetParam().spacing), GetParam().d);
}

INSTANTIATE_TEST_SUITE_P(Rows, StressPoints,
                         ::testing::Values(PointRow{"Short", 10, 8, 4}, PointRow{"Long", 50, 8, 12},
                                           PointRow{"NoSpacing", 50, 0, 4},
                                           PointRow{"NegativeSpacing", 50, -1, 4},
                                           PointRow{"JustOverTwo", 17, 8, 4},
                                           PointRow{"JustOverThree", 24.1, 8, 6}),
                         search_row_name<PointRow>);

// ---------------------------------------------------------------------------------------------
// Timber rectangle 10 x 20 (b along y, h along z): A = 200 cm2, I1 = 10 20^3/12, I2 = 20 10^3/12.
// Hand values: sigma_N = 10 N/A, sigma_My = 1000 My (h/2)/I1, sigma_Mz = 1000 Mz (b/2)/I2,
// tau = 1.5 V 10/A, design strengths f/g with g = gamma_M/k_mod.

struct TimberRow {
    const char* name;
    int source;   // 1 load cases (k_mod 1), 2 collective 1 of class 3 (k_mod 0.9)
    double f[6];  // N, Vy, Vz, Mx, My, Mz
    int kind;
    double expected;  // by EN 1995-1-1, below
};

void PrintTo(const TimberRow& row, std::ostream* os) {
    *os << row.name;
}

double sig_n(double n) {
    return 10 * n / 200.0;
}
double sig_my(double my) {
    return 1000 * my * 10 / (10.0 * 8000 / 12);
}
double sig_mz(double mz) {
    return 1000 * mz * 5 / (20.0 * 1000 / 12);
}

class TimberRectangleCase : public SearchStore, public ::testing::WithParamInterface<TimberRow> {};

TEST_P(TimberRectangleCase, FollowsTheInteractionsOfEn1995) {
    const TimberRow& row = GetParam();
    KollRecord k;
    k.nr = 1;
    k.kled = KLED_SHORT;
    dbm_put(CHAP_KOLL, 2, &k);
    Handle s(make_solid_rectangle(10, 20));
    const int cases[1] = {1};
    StressHit hits[3];
    ASSERT_EQ(
        stress_timber_rect(row.source, s.h, quer_of(IQT_RECTANGLE), c24(), 1, cases, row.f, hits),
        0);
    EXPECT_EQ(hits[0].kind, row.kind);
    EXPECT_EQ(hits[0].duration, row.source == 1 ? -1 : KLED_SHORT);
    EXPECT_NEAR(hits[0].utilisation, row.expected, 1e-9);
    EXPECT_EQ(hits[0].element, -1);
    EXPECT_EQ(hits[1].kind, -1);
}

constexpr double kG = 1.3;  // gamma_M with k_mod 1

INSTANTIATE_TEST_SUITE_P(
    C24, TimberRectangleCase,
    ::testing::Values(
        // 6.2.3: sigma_t/f_t,d + sigma_m/f_m,d.
        TimberRow{"TensionAndBending",
                  1,
                  {50, 0, 0, 0, 10, 0},
                  0,
                  sig_n(50) / 14.5 * kG + sig_my(10) / 24 * kG},
        // 6.2.4 with biaxial bending: (sigma_c/f_c,d)^2 + k_m-weighted bending ratios.
        TimberRow{"CompressionAndBiaxialBending",
                  1,
                  {-100, 0, 0, 0, 5, 2},
                  0,
                  std::pow(sig_n(-100) / 21 * kG, 2) +
                      std::max(0.7 * sig_my(5) / 24 * kG + sig_mz(2) / 24 * kG,
                               sig_my(5) / 24 * kG + 0.7 * sig_mz(2) / 24 * kG)},
        TimberRow{"PureCompression", 1, {-300, 0, 0, 0, 0, 0}, 0, 15.0 / 21 * kG},
        // |rN| > 1 without bending stays -rN, not rN^2.
        TimberRow{"PureCompressionBeyondOne", 1, {-400, 0, 0, 0, 0, 0}, 0, 20.0 / 21 * kG},
        // N = 0: only the shear, tau = 1.5 V/A over f_v,d and k_cr.
        TimberRow{"ShearOnly", 1, {0, 0, 20, 0, 0, 0}, 1, 1.5 / 4.0 * kG / 0.5},
        // k_mod 0.9 of a short-term collective, service class 1.
        TimberRow{"ShortTermCollective",
                  2,
                  {50, 0, 0, 0, 10, 0},
                  0,
                  (sig_n(50) / 14.5 + sig_my(10) / 24) * 1.3 / 0.9}),
    search_row_name<TimberRow>);

// The same rectangle searched at the stress points of its outline: the bending stresses of both
// axes add at the worst corner, signed (no k_m).
struct PartsRow {
    const char* name;
    double f[6];
    double expected;
};

void PrintTo(const PartsRow& row, std::ostream* os) {
    *os << row.name;
}

class TimberPartsCase : public SearchStore, public ::testing::WithParamInterface<PartsRow> {};

TEST_P(TimberPartsCase, WorstCornerFollowsEn1995) {
    Handle s(make_solid_rectangle(10, 20));
    const int cases[1] = {1};
    StressHit hits[3];
    ASSERT_EQ(
        stress_timber_parts(1, s.h, quer_of(IQT_RECTANGLE), c24(), 1, cases, GetParam().f, hits),
        0);
    EXPECT_EQ(hits[0].kind, 0);
    EXPECT_NEAR(hits[0].utilisation, GetParam().expected, 1e-9);
    EXPECT_EQ(hits[0].edge, 0);
}

INSTANTIATE_TEST_SUITE_P(C24, TimberPartsCase,
                         ::testing::Values(PartsRow{"TensionCorner",
                                                    {50, 0, 0, 0, 10, 2},
                                                    sig_n(50) / 14.5 * kG +
                                                        (sig_my(10) + sig_mz(2)) / 24 * kG},
                                           PartsRow{"CompressionCorner",
                                                    {-100, 0, 0, 0, 5, 2},
                                                    std::pow(sig_n(-100) / 21 * kG, 2) +
                                                        (sig_my(5) + sig_mz(2)) / 24 * kG}),
                         search_row_name<PartsRow>);

// ---------------------------------------------------------------------------------------------

struct SteelRow {
    const char* name;
    double r0, r1;  // normal and shear ratio asked for
    double r2;
};

void PrintTo(const SteelRow& row, std::ostream* os) {
    *os << row.name;
}

class SteelRatios : public ::testing::TestWithParam<SteelRow> {};

TEST_P(SteelRatios, EquivalentStressOnlyAboveTheLimit) {
    const SteelRow& row = GetParam();
    const double fy = 235.0, gm = 1.1;
    const double sigma = -row.r0 * fy / gm;
    const double tau = row.r1 * fy / gm / std::sqrt(3.0);
    double r[3];
    steel_ratios(sigma, tau, fy, gm, 0.5, r);
    EXPECT_NEAR(r[0], row.r0, 1e-12);
    EXPECT_NEAR(r[1], std::sqrt(3.0) * tau / (fy / gm), 1e-12);
    EXPECT_NEAR(r[2], row.r2, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Limit05, SteelRatios,
                         ::testing::Values(SteelRow{"ShearBelowLimit", 0.6, 0.4, 0.0},
                                           SteelRow{"BothAbove", 0.6, 0.6, 0.8485},
                                           SteelRow{"NormalAtLimit", 0.5, 0.9, 0.0}),
                         search_row_name<SteelRow>);

// ---------------------------------------------------------------------------------------------
// Welded I of IPE 200's plates: b 100, tf 8.5, tw 5.6, h 200 mm.

constexpr double kB = 10.0, kTf = 0.85, kTw = 0.56, kH = 20.0, kHm = 19.15;

TEST_F(SearchStore, IBeamGoverningNormalAndShearStresses) {
    Handle s(make_welded_i(kB, kTf, kB, kTf, kH, kTw));
    const int cases[2] = {1, 2};
    const double forces[12] = {0, 0, 0,   0, 30, 0,   // My = 30 kNm
                               0, 0, 100, 0, 0,  0};  // Vz = 100 kN
    StressHit hits[3];
    ASSERT_EQ(stress_steel_parts(1, s.h, quer_of(IQT_THIN_WALLED), s235(), 2, cases, forces, hits),
              0);
    // Bending: My / Wel at the flange's outer face, Iy of the plates worked by hand.
    const double iy = 2 * (kB * kTf * kTf * kTf / 12 + kB * kTf * (kHm / 2) * (kHm / 2)) +
                      kTw * std::pow(kH - 2 * kTf, 3) / 12;
    const double sigma = 1000 * 30 * (kH / 2) / iy;
    EXPECT_EQ(hits[0].kind, 0);
    EXPECT_EQ(hits[0].case_number, 1);
    EXPECT_NEAR(hits[0].utilisation, sigma / 235.0 * 1.1, 1e-9);
    TqeRecord part;
    ASSERT_EQ(TEQ_PRO_GetResultTqe(s.h, 0, hits[0].element, part), 0);
    EXPECT_EQ(part.z1, part.z2);  // a flange
    EXPECT_NEAR(std::abs(part.z1) + kTf / 2, kH / 2, 1e-9);
    // Shear: V S / (I tw) at the web centre with S and I of the mid-line model.
    const double s_mid = kB * kTf * kHm / 2 + kTw * (kHm / 2) * (kHm / 2) / 2;
    const double i_mid = 2 * kB * kTf * (kHm / 2) * (kHm / 2) + kTw * kHm * kHm * kHm / 12;
    const double tau = 10 * 100 * s_mid / (i_mid * kTw);
    EXPECT_EQ(hits[1].kind, 1);
    EXPECT_NEAR(hits[1].utilisation, std::sqrt(3.0) * tau / 235.0 * 1.1, 1e-9);
    EXPECT_EQ(hits[1].position, 0.5);
    ASSERT_EQ(TEQ_PRO_GetResultTqe(s.h, 0, hits[1].element, part), 0);
    EXPECT_EQ(part.y1, part.y2);  // the web
    EXPECT_EQ(hits[2].kind, -1);
}

// ---------------------------------------------------------------------------------------------

struct GuardRow {
    const char* name;
    std::function<int(int section, StressHit* hits, StressSearchStatus* status)> search;
    int result;
    StressSearchStatus status;
};

void PrintTo(const GuardRow& row, std::ostream* os) {
    *os << row.name;
}

class Guards : public SearchStore, public ::testing::WithParamInterface<GuardRow> {};

TEST_P(Guards, RefuseOrClear) {
    Handle s(make_welded_i(kB, kTf, kB, kTf, kH, kTw));
    std::vector<StressHit> hits(1002);
    for (auto& h : hits) h.kind = 7;
    StressSearchStatus status = SEARCH_DONE;
    EXPECT_EQ(GetParam().search(s.h, hits.data(), &status), GetParam().result);
    EXPECT_EQ(status, GetParam().status);
    if (GetParam().result < 0) {
        for (const auto& h : hits) EXPECT_EQ(h.kind, 7);
    } else {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(hits[static_cast<std::size_t>(j)].kind, -1) << j;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(hits[static_cast<std::size_t>(j)].utilisation, 0.0);
        EXPECT_EQ(hits[3].kind, 7);  // max(n, 3) records and no more
    }
}

const int kOneCase[1] = {1};
const double kOneForce[6] = {10, 1, 2, 0.1, 5, 1};

INSTANTIATE_TEST_SUITE_P(
    Rows, Guards,
    ::testing::Values(GuardRow{"NoSectionObject",
                               [](int h, StressHit* hits, StressSearchStatus* st) {
                                   QuerRecord q = quer_of(IQT_THIN_WALLED);
                                   q.npro = 0;
                                   return stress_steel_parts(1, h, q, s235(), 1, kOneCase,
                                                             kOneForce, hits, st);
                               },
                               -1, SEARCH_NO_SECTION},
                      GuardRow{"TimberSearchOnSteel",
                               [](int h, StressHit* hits, StressSearchStatus* st) {
                                   return stress_timber_parts(1, h, quer_of(IQT_THIN_WALLED),
                                                              s235(), 1, kOneCase, kOneForce, hits,
                                                              st);
                               },
                               -1, SEARCH_OTHER_MATERIAL},
                      GuardRow{"RectangleSearchOnAnI",
                               [](int h, StressHit* hits, StressSearchStatus* st) {
                                   return stress_timber_rect(1, h, quer_of(IQT_THIN_WALLED), c24(),
                                                             1, kOneCase, kOneForce, hits, st);
                               },
                               -1, SEARCH_OTHER_MATERIAL},
                      GuardRow{"TooManyCases",
                               [](int h, StressHit* hits, StressSearchStatus* st) {
                                   std::vector<int> cases(1002, 1);
                                   std::vector<double> forces(6 * 1002, 1.0);
                                   return stress_steel_parts(1, h, quer_of(IQT_THIN_WALLED), s235(),
                                                             1002, cases.data(), forces.data(),
                                                             hits, st);
                               },
                               -1, SEARCH_TOO_MANY_CASES},
                      GuardRow{"ZeroYieldStrength",
                               [](int h, StressHit* hits, StressSearchStatus* st) {
                                   MateRecord m = s235();
                                   m.strength[0] = 0.0;
                                   return stress_steel_parts(1, h, quer_of(IQT_THIN_WALLED), m, 1,
                                                             kOneCase, kOneForce, hits, st);
                               },
                               -1, SEARCH_MATERIAL_DEGENERATE},
                      GuardRow{"ZeroTimberStrength",
                               [](int h, StressHit* hits, StressSearchStatus* st) {
                                   MateRecord m = c24();
                                   m.strength[3] = 0.0;
                                   return stress_timber_parts(1, h, quer_of(IQT_THIN_WALLED), m, 1,
                                                              kOneCase, kOneForce, hits, st);
                               },
                               -1, SEARCH_MATERIAL_DEGENERATE},
                      GuardRow{"TypeWithoutStressPoints",
                               [](int h, StressHit* hits, StressSearchStatus* st) {
                                   return stress_steel_parts(1, h, quer_of(400), s235(), 1,
                                                             kOneCase, kOneForce, hits, st);
                               },
                               0, SEARCH_DONE}),
    search_row_name<GuardRow>);

// ---------------------------------------------------------------------------------------------

TEST_F(SearchStore, PrincipalAxesTurnACopyAndTheHitsBack) {
    Handle s(make_solid_rectangle(10, 20));
    const int cases[2] = {1, 2};
    const double forces[12] = {-50, 3, 8, 0.5, 6, -2, 20, -4, 2, 0.1, -3, 4};
    const std::vector<double> before(forces, forces + 12);
    StressHit straight[3], tiny[3], turned[3];
    stress_timber_rect(1, s.h, quer_of(IQT_RECTANGLE, 0.0), c24(), 2, cases, forces, straight);
    stress_timber_rect(1, s.h, quer_of(IQT_RECTANGLE, 1e-6), c24(), 2, cases, forces, tiny);
    stress_timber_rect(1, s.h, quer_of(IQT_RECTANGLE, 0.4), c24(), 2, cases, forces, turned);
    EXPECT_EQ(std::vector<double>(forces, forces + 12), before);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(tiny[j].utilisation, straight[j].utilisation) << j;
        EXPECT_NE(turned[j].utilisation, straight[j].utilisation) << j;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(turned[j].forces[i], forces[6 * j + i]) << j;
    }
    // Combination mode: the governing forces come back in the member's axes.
    for (int c = 1; c <= 2; ++c) {
        StlbRecord lc;
        lc.nr = c;
        lc.action = 3;
        lc.load_group = 2;  // alternatives: the worst single case
        dbm_put(CHAP_STLB, c, &lc);
    }
    dbm_sort(CHAP_STLB, "pack");
    combi_prepare(RSET_LB_ACTION, 3);
    ASSERT_NE(combi_mode(), 0);
    StressHit combined[3];
    stress_timber_rect(1, s.h, quer_of(IQT_RECTANGLE, 0.4), c24(), 2, cases, forces, combined);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(combined[k].kind, k);
        const double* f = std::abs(combined[k].forces[0] - forces[0]) < 1e-9 ? forces : forces + 6;
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(combined[k].forces[i], f[i], 1e-12) << k;
    }
}

TEST_F(SearchStore, CombinationFindsWhatABruteForceScanFinds) {
    // Three alternative load cases; the superposition takes the worst single one, so the
    // governing utilisation of each check is the largest over the cases searched one by one.
    for (int c = 1; c <= 3; ++c) {
        StlbRecord lc;
        lc.nr = c;
        lc.action = 3;
        lc.load_group = 2;
        dbm_put(CHAP_STLB, c, &lc);
    }
    dbm_sort(CHAP_STLB, "pack");
    Handle s(make_welded_i(kB, kTf, kB, kTf, kH, kTw));
    const int cases[3] = {1, 2, 3};
    const double forces[18] = {-200, 5,  40,  0.2,  20,  3,  //
                               100,  -8, 90,  -0.4, -35, 1,  //
                               -50,  2,  -60, 0.8,  10,  -6};
    combi_prepare(RSET_LB_ACTION, 3);
    StressHit combined[3];
    const int governing =
        stress_steel_parts(1, s.h, quer_of(IQT_THIN_WALLED), s235(), 3, cases, forces, combined);
    // Brute force over the same points (spacing 8 cm) and cases: the largest |sigma| and |tau|.
    double worst[2] = {0, 0};
    int worst_case[2] = {-1, -1};
    SectionValues v;
    ASSERT_EQ(TEQEXT_GetValues(s.h, v), 1);
    for (int e = 0; e < TEQ_PRO_GetnTqe(s.h, 0); ++e) {
        TqeRecord part;
        TEQ_PRO_GetResultTqe(s.h, 0, e, part);
        const int d = 2 * static_cast<int>(std::max(2.0, part.length / 8.0));
        for (int i = 0; i <= d; ++i)
            for (int edge : {-1, 1}) {
                double k[K_COUNT];
                if (TEQEXT_Stresses(v, part, IQT_THIN_WALLED, edge, double(i) / d, 0, 0, k) !=
                    STRESS_OK)
                    continue;
                for (int j = 0; j < 3; ++j) {
                    const double* f = forces + 6 * j;
                    const double sigma =
                        10 * f[0] * k[K_N] + 1000 * (f[4] * k[K_MY] + f[5] * k[K_MZ]);
                    const double tau =
                        10 * (f[1] * k[K_VY] + f[2] * k[K_VZ]) + 1000 * f[3] * k[K_MX];
                    const double r[2] = {std::abs(sigma) / 235 * 1.1,
                                         std::sqrt(3.0) * std::abs(tau) / 235 * 1.1};
                    for (int c = 0; c < 2; ++c)
                        if (r[c] > worst[c]) worst[c] = r[c], worst_case[c] = j;
                }
            }
    }
    for (int c = 0; c < 2; ++c) {
        ASSERT_GE(worst_case[c], 0);
        EXPECT_EQ(combined[c].kind, c);
        EXPECT_NEAR(combined[c].utilisation, worst[c], 1e-9 * worst[c]) << c;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(combined[c].forces[i], forces[6 * worst_case[c] + i]) << c;
        EXPECT_EQ(combined[c].duration, 0);
    }
    const int expected =
        combined[2].utilisation > std::max(combined[0].utilisation, combined[1].utilisation)
            ? 2
            : (combined[1].utilisation > combined[0].utilisation ? 1 : 0);
    EXPECT_EQ(governing, expected);
}

TEST_F(SearchStore, TimberCombinationFindsTheCaseAndClassOfTheBruteForceScan) {
    // Collectives 1..3 of group "T" with the classes permanent, short and medium (k_mod 0.6,
    // 0.9, 0.8 in service class 1): the short-term one governs; the superposition must find it
    // and its class, as the per-case search over the same forces does.
    const int classes[3] = {KLED_PERMANENT, KLED_SHORT, KLED_MEDIUM};
    for (int c = 1; c <= 3; ++c) {
        StnbRecord nb;
        nb.nr = c;
        nb.letter = 19;
        dbm_put(CHAP_STNB, c, &nb);
        KollRecord k;
        k.nr = c + 1;
        k.kled = classes[c - 1];
        dbm_put(CHAP_KOLL, c + 1, &k);
    }
    Handle s(make_solid_rectangle(10, 20));
    const int cases[3] = {1, 2, 3};
    const double forces[18] = {20, 0, 0, 0, 2, 0, 60, 0, 0, 0, 8, 0, -30, 0, 0, 0, -3, 0};
    StressHit single[3];
    ASSERT_EQ(stress_timber_rect(2, s.h, quer_of(IQT_RECTANGLE), c24(), 3, cases, forces, single),
              0);
    int worst = 0;
    for (int j = 1; j < 3; ++j)
        if (single[j].utilisation > single[worst].utilisation) worst = j;
    EXPECT_EQ(worst, 1);
    EXPECT_NEAR(single[1].utilisation, (sig_n(60) / 14.5 + sig_my(8) / 24) * 1.3 / 0.9, 1e-9);
    combi_prepare(RSET_NB_GROUP, 19);
    combi_set_timber_class(1);
    StressHit combined[3];
    EXPECT_EQ(stress_timber_rect(2, s.h, quer_of(IQT_RECTANGLE), c24(), 3, cases, forces, combined),
              0);
    EXPECT_EQ(combined[0].case_number, single[worst].case_number);
    EXPECT_EQ(combined[0].duration, single[worst].duration);
    EXPECT_NEAR(combined[0].utilisation, single[worst].utilisation, 1e-12);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(combined[0].forces[i], forces[6 * worst + i]);
}

// The part search under a superposition of alternative collectives checks the normal and the
// shear stress of every governing combination, whichever stress made it govern: the interaction
// of N and M can make a collective the worst that is the extreme of neither sigma_N nor sigma_M.
// Rectangle 10 x 20, three short-term collectives (g = 1.3 / 0.9): sigma_N = N / 20, on the upper
// edge sigma_M = 1000 My 10 / I1 = 1.5 My [N/mm2]. Collective 1 alone has a shear force, so on
// the upper edge it is the extreme of tau.
struct TimberGroupRow {
    const char* name;
    double forces[18];  // collectives 1, 2, 3
    double expected;    // normal-stress utilisation of collective 1
};

void PrintTo(const TimberGroupRow& row, std::ostream* os) {
    *os << row.name;
}

class TimberPartsGroup : public SearchStore,
                         public ::testing::WithParamInterface<TimberGroupRow> {};

TEST_P(TimberPartsGroup, ChecksBothStressesOfEveryGoverningCombination) {
    for (int c = 1; c <= 3; ++c) {
        StnbRecord nb;
        nb.nr = c;
        nb.letter = 19;
        dbm_put(CHAP_STNB, c, &nb);
        KollRecord k;
        k.nr = c + 1;
        k.kled = KLED_SHORT;
        dbm_put(CHAP_KOLL, c + 1, &k);
    }
    Handle s(make_solid_rectangle(10, 20));
    const int cases[3] = {1, 2, 3};
    combi_prepare(RSET_NB_GROUP, 19);
    combi_set_timber_class(1);
    ASSERT_NE(combi_mode(), 0);
    StressHit hits[3];
    stress_timber_parts(2, s.h, quer_of(IQT_RECTANGLE), c24(), 3, cases, GetParam().forces, hits);
    EXPECT_EQ(hits[0].kind, 0);
    EXPECT_NEAR(hits[0].utilisation, GetParam().expected, 1e-9);
    EXPECT_EQ(hits[0].case_number, 1);
    EXPECT_EQ(hits[0].duration, KLED_SHORT);
}

constexpr double kShort = 1.3 / 0.9;

INSTANTIATE_TEST_SUITE_P(
    C24, TimberPartsGroup,
    ::testing::Values(
        // 6.2.3: collective 2 has the largest sigma_N (3.0, utilisation 0.30), 3 the largest
        // sigma_M (7.5, 0.45); 1 combines 2.0 and 6.0.
        TimberGroupRow{"TensionAndBending",
                       {40, 2, 0, 0, 4, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0},
                       (2.0 / 14.5 + 6.0 / 24) * kShort},
        // 6.2.4: collective 2 has the largest compression (-6.0, 0.41), 3 the largest bending
        // (7.2, 0.43); 1 combines -5.0 with -6.0 on the upper edge.
        TimberGroupRow{"CompressionAndBending",
                       {-100, 2, 0, 0, -4, 0, -120, 0, 0, 0, 0, 0, 0, 0, 0, 0, -4.8, 0},
                       std::pow(5.0 / 21 * kShort, 2) + 6.0 / 24 * kShort}),
    search_row_name<TimberGroupRow>);

}  // namespace
}  // namespace rumo
