// Load combinations: the k_mod table against EN 1995-1-1, the code table, the superposition
// rules on small tables worked by hand, the envelope of a beam over the combinations of EN 1990,
// collective generation with imperfections and its limit, and the earthquake superposition.
#include "engine/combinations.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/concrete_design.h"
#include "engine/spectra.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {
namespace {

TEST(TimberKmod, TableOfServiceClassesAndDurations) {
    struct Row {
        int selector, kled;
        double kmod;
    } rows[] = {
        // Solid timber (kind 0), glulam (1), LVL (5): 0.60 0.70 0.80 0.90 1.10 in classes 1 and
        // 2, 0.50 0.55 0.65 0.70 0.90 in class 3; kurz/sehr kurz the mean of kurz and sehr kurz.
        {1, KLED_PERMANENT, 0.60},
        {2, KLED_LONG, 0.70},
        {11, KLED_MEDIUM, 0.80},
        {12, KLED_SHORT, 0.90},
        {51, KLED_INSTANT, 1.10},
        {3, KLED_PERMANENT, 0.50},
        {13, KLED_LONG, 0.55},
        {53, KLED_MEDIUM, 0.65},
        {3, KLED_SHORT, 0.70},
        {3, KLED_INSTANT, 0.90},
        {1, KLED_SHORT_INSTANT, 1.00},
        {3, KLED_SHORT_INSTANT, 0.80},
        // OSB/2 (kind 2): 0.30 0.45 0.65 0.85 1.10, the same in every service class.
        {21, KLED_PERMANENT, 0.30},
        {22, KLED_LONG, 0.45},
        {23, KLED_MEDIUM, 0.65},
        {21, KLED_SHORT, 0.85},
        {23, KLED_INSTANT, 1.10},
        {22, KLED_SHORT_INSTANT, 0.975},
        // OSB/3 and OSB/4: 0.40 0.50 0.70 0.90 1.10 in class 1, 0.30 0.40 0.55 0.70 0.90 in 2.
        {31, KLED_PERMANENT, 0.40},
        {41, KLED_LONG, 0.50},
        {32, KLED_MEDIUM, 0.55},
        {43, KLED_SHORT, 0.70},
        {42, KLED_INSTANT, 0.90},
        // No timber weighting.
        {0, KLED_SHORT, 1.0},
        {14, KLED_SHORT, 1.0},
        {10, KLED_SHORT, 1.0},
        {1, 6, 1.0},
        {1, -1, 1.0},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(timber_kmod(r.selector, r.kled), r.kmod) << r.selector << "/" << r.kled;
}

TEST(TimberKmod, GoverningDurationClass) {
    EXPECT_EQ(kled_governing(KLED_SHORT, KLED_INSTANT), KLED_INSTANT);
    EXPECT_EQ(kled_governing(KLED_INSTANT, KLED_SHORT), KLED_INSTANT);
    EXPECT_EQ(kled_governing(KLED_SHORT_INSTANT, KLED_SHORT), KLED_SHORT_INSTANT);
    EXPECT_EQ(kled_governing(KLED_INSTANT, KLED_SHORT_INSTANT), KLED_INSTANT);
    EXPECT_EQ(kled_governing(KLED_PERMANENT, KLED_LONG), KLED_LONG);
}

TEST(NormTable, NamesAndVerifications) {
    EXPECT_STREQ(norm_name(0), "DIN 18800");
    EXPECT_STREQ(norm_name(3), "EC");
    EXPECT_STREQ(norm_name(103), "EN 1991");
    EXPECT_STREQ(norm_name(102), "SIA 260:2003");
    EXPECT_STREQ(norm_name(-5), "DIN 18800");
    EXPECT_STREQ(norm_name(7), "EC");
    EXPECT_EQ(norm_value(-1), 4);
    EXPECT_EQ(norm_value(0), 3);
    EXPECT_EQ(norm_value(1), 6);
    EXPECT_EQ(norm_value(2), 5);
    EXPECT_EQ(norm_value(9), 6);
}

TEST(QuakeSuperpose, CloseModesAddBeforeSquaring) {
    // Three modes at 2.0, 2.1 and 5.0 Hz, two values each, factors 1. Value 0 governs: mode 1
    // +3, mode 2 -4 (turned to +4 with its other value), mode 3 +5.
    const double freq[3] = {2.0, 2.1, 5.0}, factor[3] = {1, 1, 1};
    const double values[6] = {3, 1, -4, 2, 5, -1};
    double out[2];
    quake_superpose(3, 2, 0, freq, factor, values, 0.0, out);
    // Groups (3 + 4, 1 - 2) = (7, -1) and (5, -1).
    EXPECT_NEAR(out[0], std::sqrt(49.0 + 25.0), 1e-12);
    EXPECT_NEAR(out[1], -std::sqrt(2.0), 1e-12);
    // Values within the threshold leave the sum.
    quake_superpose(3, 2, 0, freq, factor, values, 1.5, out);
    EXPECT_NEAR(out[1], 0.0, 1e-12);
    // 2.0 and 2.3 Hz (ratio 0.87) are two groups.
    const double apart[3] = {2.0, 2.3, 5.0};
    quake_superpose(3, 2, 0, apart, factor, values, 0.0, out);
    EXPECT_NEAR(out[0], std::sqrt(9.0 + 16.0 + 25.0), 1e-12);
    // Factors scale the mode values; a mode within the threshold is left out.
    const double scaled[3] = {2.0, 0.0, 0.5};
    quake_superpose(3, 2, 0, apart, scaled, values, 0.0, out);
    EXPECT_NEAR(out[0], std::sqrt(36.0 + 6.25), 1e-12);
}

class CombinationStore : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_PLANE_FRAME); }
    void TearDown() override {
        combi_close();
        dbm_free_chapters();
    }
    static void load_case(int nr, int action, int group, int cat, int kled) {
        StlbRecord lc;
        lc.nr = nr;
        lc.action = action;
        lc.load_group = group;
        lc.load_cat = cat;
        lc.kled = kled;
        dbm_put(CHAP_STLB, nr, &lc);
        dbm_sort(CHAP_STLB, "pack");
    }
    static SystemRecord sys() {
        SystemRecord s;
        dbm_get(CHAP_RUMO, 1, &s);
        return s;
    }
    static void put(const SystemRecord& s) { dbm_put(CHAP_RUMO, 1, &s); }
};

TEST_F(CombinationStore, OneActionByItsLoadGroup) {
    load_case(1, 1, 0, 0, 0);
    load_case(2, 1, 0, 0, 0);
    load_case(3, 2, 1, 0, 0);
    load_case(4, 2, 1, 0, 0);
    load_case(5, 3, 2, 0, 0);
    load_case(6, 3, 2, 0, 0);
    const int cases[6] = {1, 2, 3, 4, 5, 6};
    const double values[12] = {4, 1, 2, 1, 5, 1, -3, 1, 6, 1, -7, 2};
    double out[2];
    struct Row {
        int action, column;
        double v0, v1;
    } rows[] = {
        {1, 0, 6, 2},  // permanent: always the sum
        {1, 1, 6, 2},
        {2, 0, 5, 1},   // additive: only the case that makes the greatest value larger
        {2, 1, -3, 1},  // and for the smallest only the negative one
        {3, 0, 6, 1},   // alternatives: the worst single case
        {3, 1, -7, 2},
    };
    for (const Row& r : rows) {
        combi_prepare(RSET_LB_ACTION, r.action);
        ASSERT_EQ(combi_mode(), RSET_LB_ACTION);
        EXPECT_EQ(combi_extreme(6, 2, r.column, cases, values, out, 0.0, nullptr), r.action - 1);
        EXPECT_DOUBLE_EQ(out[0], r.v0) << r.action << "/" << r.column;
        EXPECT_DOUBLE_EQ(out[1], r.v1) << r.action << "/" << r.column;
    }
    combi_prepare(RSET_LB_ACTION, 0);
    EXPECT_EQ(combi_mode(), 0);
    EXPECT_EQ(combi_extreme(6, 2, 0, cases, values, out, 0.0, nullptr), 0);
    EXPECT_EQ(out[0], 0.0);
}

TEST_F(CombinationStore, AlternativeCollectivesWeightedByKmod) {
    // Collectives 1..3 in group "T", 4 in "A". Timber service class 1, solid timber.
    const int letters[4] = {19, 19, 19, 0};
    const int klass[4] = {KLED_PERMANENT, KLED_SHORT, KLED_SHORT, KLED_SHORT};
    for (int c = 1; c <= 4; ++c) {
        StnbRecord nb;
        nb.nr = c;
        nb.letter = letters[c - 1];
        nb.output = c == 4;
        dbm_put(CHAP_STNB, c, &nb);
        KollRecord k;
        k.nr = c + 1;
        k.kled = klass[c - 1];
        dbm_put(CHAP_KOLL, c + 1, &k);
    }
    const int cases[4] = {1, 2, 3, 4};
    // 6.0 / 0.6 = 10 against 8.1 / 0.9 = 9 and 9.0 / 0.9 = 10 (the later of two equals wins).
    const double values[8] = {6.0, 1, 8.1, 2, 9.0, 3, 100.0, 4};
    double out[2];
    int kled = -1;
    combi_prepare(RSET_NB_GROUP, 19);
    combi_set_timber_class(1);
    EXPECT_EQ(combi_extreme(4, 2, 0, cases, values, out, 0.0, &kled), 3);
    EXPECT_EQ(out[1], 3.0);
    EXPECT_EQ(kled, KLED_SHORT);
    // Without timber weighting the plain greatest; the smallest with an odd column.
    combi_prepare(RSET_NB_GROUP, 19);
    EXPECT_EQ(combi_extreme(4, 2, 0, cases, values, out, 0.0, &kled), 3);
    EXPECT_EQ(combi_extreme(4, 2, 1, cases, values, out, 0.0, &kled), 1);
    EXPECT_EQ(kled, KLED_PERMANENT);
    // A negative set takes the collectives chosen for the output.
    combi_prepare(RSET_N1_GROUP, -1);
    EXPECT_EQ(combi_extreme(4, 2, 0, cases, values, out, 0.0, &kled), 4);
    EXPECT_EQ(out[0], 100.0);
}

TEST_F(CombinationStore, EnvelopeOfABeamOverTheCombinationsOfEn1990) {
    // Simply supported beam, 6 m: permanent g = 10 kN/m (M = gL²/8 = 45, V = gL/2 = 30),
    // imposed q = 5 kN/m (22.5, 15), wind from the left (8, 2) or the right (-6, -3) as
    // alternatives. EN 1990 (6.10): γG 1.35 (1.0 favourable), γQ 1.5, ψ0 0.7 imposed, 0.6 wind.
    SystemRecord s = sys();
    s.superposition = 3;
    s.kled_lin = 1;  // the favourable permanent factor takes part
    s.gamma_g = 1.35;
    put(s);
    load_case(1, 1, 0, 0, KLED_PERMANENT);
    load_case(2, 2, 1, 0, KLED_MEDIUM);  // category A
    load_case(3, 3, 2, 8, KLED_SHORT);   // wind
    load_case(4, 3, 2, 8, KLED_SHORT);
    const int cases[4] = {1, 2, 3, 4};
    const double values[8] = {45, 30, 22.5, 15, 8, 2, -6, -3};
    combi_prepare(RSET_LB_LADEX, 1);
    ASSERT_EQ(combi_mode(), RSET_LB_LADEX);
    double out[2];
    int kled = -1;
    // Greatest M: imposed load leading, wind accompanying.
    EXPECT_GT(combi_extreme(4, 2, 0, cases, values, out, 0.0, &kled), 0);
    EXPECT_NEAR(out[0], 1.35 * 45 + 1.5 * 22.5 + 1.5 * 0.6 * 8, 1e-9);
    EXPECT_NEAR(out[1], 1.35 * 30 + 1.5 * 15 + 1.5 * 0.6 * 2, 1e-9);
    EXPECT_EQ(kled, KLED_SHORT);
    // Smallest M: permanent favourable, wind from the right leading, no imposed load.
    EXPECT_GT(combi_extreme(4, 2, 1, cases, values, out, 0.0, &kled), 0);
    EXPECT_NEAR(out[0], 1.0 * 45 - 1.5 * 6, 1e-9);
    EXPECT_NEAR(out[1], 1.0 * 30 - 1.5 * 3, 1e-9);
    // Greatest V: the same combination as for M.
    combi_extreme(4, 2, 2, cases, values, out, 0.0, &kled);
    EXPECT_NEAR(out[1], 1.35 * 30 + 1.5 * 15 + 1.5 * 0.6 * 2, 1e-9);
    // The concrete design reaches the same superposition.
    ASSERT_NE(rc_combination().mode, nullptr);
    EXPECT_EQ(rc_combination().mode(), RSET_LB_LADEX);
    combi_close();
    EXPECT_EQ(combi_mode(), 0);
}

TEST_F(CombinationStore, GenerationWithImperfectionsAndLimits) {
    load_case(1, 1, 0, 0, 0);
    load_case(2, 2, 1, 0, 0);
    load_case(3, 3, 1, 9, 0);
    load_case(4, -1, 0, 0, 0);
    load_case(5, -1, 0, 0, 0);
    EXPECT_EQ(combi_generate(4, 0, 0, 0, 0, 0, 1, 19, 0, 1.35), 0);
    EXPECT_EQ(combi_generate(3, 99, 0, 0, 0, 0, 1, 19, 0, 1.35), 0);

    const int plain = combi_generate(3, 0, 0, 0, 0, 0, 1, 19, 0, 1.35);
    ASSERT_GT(plain, 0);
    // With both imperfections at +1 and -1: four collectives per combination, no plain one.
    const int with = combi_generate(3, 0, 0, 1, 1, 0, 1, 19, 0, 1.35);
    EXPECT_EQ(with, 4 * plain);
    const double signs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int c = 1; c <= with; ++c) {
        StnbRecord nb;
        ASSERT_EQ(dbm_get(CHAP_STNB, c, &nb), c);
        EXPECT_EQ(nb.letter, 19);
        EXPECT_EQ(koll_get_factor(c, 0, nullptr), 1.0);
        EXPECT_EQ(koll_get_factor(c, 4, nullptr), signs[(c - 1) % 4][0]) << c;
        EXPECT_EQ(koll_get_factor(c, 5, nullptr), signs[(c - 1) % 4][1]) << c;
        EXPECT_EQ(koll_get_factor(c, 1, nullptr),
                  koll_get_factor(((c - 1) / 4) * 4 + 1, 1, nullptr));
    }

    // Replace mode 2 deletes only group T and numbers the new ones into the gaps.
    StnbRecord other;
    other.nr = with + 1;
    other.letter = 0;
    dbm_put(CHAP_STNB, with + 1, &other);
    koll_set_factor(with + 1, 1, 2.0);
    EXPECT_EQ(combi_generate(3, 0, 0, 0, 0, 0, 2, 19, 0, 1.35), plain);
    EXPECT_EQ(dbm_get(CHAP_STNB, plain + 1, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_STNB, with + 1, nullptr), with + 1);
    EXPECT_EQ(koll_get_factor(with + 1, 1, nullptr), 2.0);

    // The limit: numbers 1..1000 taken but for a few gaps; the rest are refused.
    for (int c = 1; c <= MAX_COLLECTIVES; ++c) {
        StnbRecord nb;
        nb.nr = c;
        nb.letter = 1;
        if (c % 500 != 0) dbm_put(CHAP_STNB, c, &nb);
    }
    ASSERT_GT(plain, 2);
    EXPECT_EQ(combi_generate(3, 0, 0, 0, 0, 0, 0, 19, 0, 1.35), -2);
    for (int c = 500; c <= MAX_COLLECTIVES; c += 500) {
        StnbRecord nb;
        ASSERT_EQ(dbm_get(CHAP_STNB, c, &nb), c);
        EXPECT_EQ(nb.letter, 19);
    }
}

// A generated collective carries the governing load-duration class of its load cases (the
// highest; 4 above 5), and timber results are divided by k_mod of that class. k_mod for solid
// timber in service class 1 from EN 1995-1-1 Table 3.1: permanent 0.60, long-term 0.70, medium-term
// 0.80, short-term 0.90, instantaneous 1.10.
struct DurationRow {
    const char* name;
    int kled_g, kled_q;  // classes of the permanent and the variable load case
    int kled_both;       // class of the collective holding both
    double kmod_both, kmod_g;
};

void PrintTo(const DurationRow& r, std::ostream* os) {
    *os << r.name;
}

class GeneratedDuration : public CombinationStore,
                          public ::testing::WithParamInterface<DurationRow> {};

TEST_P(GeneratedDuration, CollectiveTakesTheGoverningClassOfItsLoadCases) {
    const DurationRow& r = GetParam();
    load_case(1, 1, 0, 0, r.kled_g);  // permanent action
    load_case(2, 2, 1, 0, r.kled_q);  // variable action, category A
    // EN 1990 (6.10): 1.35 G + 1.5 Q (Q leading) and 1.35 G alone.
    ASSERT_EQ(combi_generate(3, 0, 0, 0, 0, 0, 1, STNB_LETTER_T, 0, 1.35), 2);
    int with_q = 0;
    for (int c = 1; c <= 2; ++c) {
        int kled = -1;
        const bool both = koll_get_factor(c, 2, &kled) != 0;
        with_q += both;
        EXPECT_EQ(kled, both ? r.kled_both : r.kled_g) << c;
        EXPECT_DOUBLE_EQ(timber_kmod(1, kled), both ? r.kmod_both : r.kmod_g) << c;
    }
    EXPECT_EQ(with_q, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, GeneratedDuration,
    ::testing::Values(
        DurationRow{"permanent_and_short", KLED_PERMANENT, KLED_SHORT, KLED_SHORT, 0.90, 0.60},
        DurationRow{"permanent_and_instantaneous", KLED_PERMANENT, KLED_INSTANT, KLED_INSTANT, 1.10,
                    0.60},
        DurationRow{"long_and_medium", KLED_LONG, KLED_MEDIUM, KLED_MEDIUM, 0.80, 0.70},
        DurationRow{"short_permanent_load_and_long", KLED_SHORT, KLED_LONG, KLED_SHORT, 0.90,
                    0.90}),
    [](const ::testing::TestParamInfo<DurationRow>& p) { return std::string(p.param.name); });

TEST_F(CombinationStore, EarthquakeLeadingDirectionAndThirtyPercent) {
    // Three modes of a model whose shapes are mass-normalised; all directions flagged.
    SystemRecord s = sys();
    s.quake_code = QUAKE_EN_1998;
    const double en[6] = {1.0, 1.2, 0.2, 0.15, 0.5, 2.0};
    std::copy(en, en + 6, s.spectrum_en);
    s.importance = 1;
    s.behaviour[0] = s.behaviour[1] = s.behaviour[2] = 1.5;
    s.vertical_share = 0.9;
    s.quake_dirs = QUAKE_BIT_H | QUAKE_BIT_O | QUAKE_BIT_V;
    s.mass_fraction = 0.99;
    s.kled_dyn = KLED_SHORT;
    put(s);
    const double parts[3][3] = {{0.7, 0.1, 0.0}, {0.1, 0.6, 0.1}, {0.2, 0.3, 0.5}};
    const double omega2[3] = {100, 110, 900};  // 1.59, 1.67 and 4.77 Hz
    for (int i = 0; i < 3; ++i) {
        DynaRecord d;
        d.omega2 = omega2[i];
        d.freq = std::sqrt(omega2[i]) / (2 * std::numbers::pi);
        d.rm = 1;
        for (int k = 0; k < 3; ++k) {
            d.part[k] = parts[i][k];
            d.mass_ratio[k] = parts[i][k] * parts[i][k];
        }
        dbm_put(CHAP_DYNA, i + 1, &d);
    }
    // Mode values of one quantity and a second one, then the static case.
    const double values[8] = {10, 1, -20, 2, 30, -3, 5, 7};
    const int cases[4] = {1, 2, 3, 4};
    combi_prepare(RSET_DB_QUAKE, 0);
    ASSERT_EQ(combi_mode(), RSET_DB_QUAKE);
    const SystemRecord after = sys();
    ASSERT_EQ(after.nfreq_used, 3);
    double f[3][3];
    for (int i = 0; i < 3; ++i) {
        DynaRecord d;
        dbm_get(CHAP_DYNA, i + 1, &d);
        for (int k = 0; k < 3; ++k) f[i][k] = d.quake_factor[k];
    }
    // Per direction: modes 1 and 2 one group (ratio 0.95), mode 3 alone.
    double dir[3][2];
    for (int d = 0; d < 3; ++d) {
        double g1[2] = {0, 0}, g2[2];
        for (int i = 0; i < 2; ++i) {
            const double t = values[2 * i] * f[i][d];
            const double o = t > 0 ? 1 : -1;
            for (int k = 0; k < 2; ++k) g1[k] += o * f[i][d] * values[2 * i + k];
        }
        const double o3 = values[4] * f[2][d] > 0 ? 1 : -1;
        for (int k = 0; k < 2; ++k) g2[k] = o3 * f[2][d] * values[4 + k];
        for (int k = 0; k < 2; ++k) {
            double sum = 0;
            for (double g : {g1[k], g2[k]}) sum += g > 0 ? g * g : -g * g;
            dir[d][k] = sum >= 0 ? std::sqrt(sum) : -std::sqrt(-sum);
        }
    }
    int lead = 0;
    for (int d = 1; d < 3; ++d)
        if (dir[d][0] > dir[lead][0]) lead = d;
    double out[2];
    int kled = -1;
    EXPECT_EQ(combi_extreme(4, 2, 0, cases, values, out, 0.0, &kled), lead + 1);
    EXPECT_EQ(kled, KLED_SHORT);
    for (int k = 0; k < 2; ++k) {
        double expected = 5 + 2 * k;  // the static case
        for (int d = 0; d < 3; ++d) expected += (d == lead ? 1.0 : 0.3) * dir[d][k];
        EXPECT_NEAR(out[k], expected, 1e-12) << k;
    }
    // The smallest: the same magnitudes turned negative, the static case unchanged.
    combi_extreme(4, 2, 1, cases, values, out, 0.0, &kled);
    double expected = 5;
    for (int d = 0; d < 3; ++d) expected -= (d == lead ? 1.0 : 0.3) * dir[d][0];
    EXPECT_NEAR(out[0], expected, 1e-12);

    // One direction (spectrum set 2 = o) alone, without the static case.
    combi_prepare(RSET_DB_SPECTRUM, 2);
    EXPECT_EQ(combi_extreme(4, 2, 0, cases, values, out, 0.0, &kled), 2);
    EXPECT_NEAR(out[0], dir[1][0], 1e-12);
    EXPECT_EQ(combi_extreme(1, 2, 0, cases, values, out, 0.0, &kled), 0);
}

}  // namespace
}  // namespace rumo
