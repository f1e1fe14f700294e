// Combinations of actions against hand-worked textbook cases: every expected row below was
// written from the combination equations of the standards (EN 1990 6.10, 6.11b, 6.12b,
// 6.14b-6.16b; DIN 18800-1 basic combinations 1 and 2; SIA 260 accidental situation) with the
// factors of their tables, not taken from the program.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/combinations/ladex.h"

namespace {

struct ActionInput {
    int action;
    int group;
    int category;
    int flag;
    std::vector<int> load_cases;
};

struct Result {
    std::vector<std::vector<double>> rows;  // factors of load cases 1..n
    std::vector<std::string> types;
};

// Category indexes of the EN list (A and B are also those of DIN 1055-100 and SIA 260, where
// they share the first entry), and of wind in DIN 1055-100.
constexpr int kCatA = 0, kCatB = 1, kCatE = 4, kWind = 8, kSnowHigh = 10, kSnowLow = 11;
constexpr int kDinWind = 6;
// Groups.
constexpr int kPermanent = 0, kAdditive = 1, kAlternative = 2, kAccidental = 3;
// Categories of the accidental group.
constexpr int kImpact = 0, kSeismic = 1;

Result run(const char* code, int verification, const std::vector<ActionInput>& actions,
           double altitude = 0.0, double gamma_g = 1.35, int max = 0) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, code);
    LADEX_ClearLFEW(s);
    LADEX_EnableNachweis(s, verification, 1);
    int highest = 0;
    for (const ActionInput& a : actions) {
        LADEX_DefEinw(s, a.action, a.group, a.category, a.flag);
        for (int lc : a.load_cases) {
            LADEX_SetLastfall(s, lc, a.action);
            highest = std::max(highest, lc);
        }
    }
    LADEX_SetVariable(s, "h", altitude);
    LADEX_SetVariable(s, "GInfFactor", gamma_g / 1.35);
    if (max > 0) LADEX_SetMaxKombi(s, max);
    Result result;
    const int n = LADEX_Calc(s);
    EXPECT_EQ(n, LADEX_GetNumOfKombi(s));
    EXPECT_EQ(LADEX_GetNumOfFaktoren(s), highest + 1);
    for (int k = 0; k < n; ++k) {
        std::vector<double> factors(501, -1.0);
        EXPECT_EQ(LADEX_GetKombi(s, k, factors.data()), 1);
        EXPECT_EQ(factors[0], 0.0);
        result.rows.emplace_back(factors.begin() + 1, factors.begin() + highest + 1);
        result.types.emplace_back(LADEX_GetKombiTypStr(s, k));
    }
    LADEX_CloseSession(s);
    return result;
}

void expect_rows(const Result& result, const std::vector<std::vector<double>>& expected) {
    ASSERT_EQ(result.rows.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(result.rows[k].size(), expected[k].size()) << "combination " << k;
        for (size_t i = 0; i < expected[k].size(); ++i) {
            EXPECT_NEAR(result.rows[k][i], expected[k][i], 1e-12)
                << "combination " << k << " (" << result.types[k] << "), load case " << i + 1;
        }
    }
}

// G (load case 1, may act favourably), Q1 imposed category A (2), Q2 wind (3).
std::vector<ActionInput> g_q1_q2(int flag_g, int wind = kWind) {
    return {{1, kPermanent, 0, flag_g, {1}},
            {2, kAdditive, kCatA, 1, {2}},
            {3, kAdditive, wind, 1, {3}}};
}

TEST(Combinations, UltimateEnWithBothLeadingAndFavourablePermanent) {
    // 1.35 G + 1.5 Q1 + 1.5 * 0.6 W and 1.35 G + 1.5 W + 1.5 * 0.7 Q1; G favourable at 1.0.
    const Result r = run("EC", 0, g_q1_q2(1));
    expect_rows(r, {
                       {1.35, 1.5, 0.90},  // Q1 leading, wind accompanying
                       {1.00, 1.5, 0.90},
                       {1.35, 1.5, 0.00},
                       {1.00, 1.5, 0.00},
                       {1.35, 1.05, 1.5},  // wind leading, Q1 accompanying
                       {1.00, 1.05, 1.5},
                       {1.35, 0.00, 1.5},
                       {1.00, 0.00, 1.5},
                       {1.35, 0.0, 0.0},  // no variable action
                       {1.00, 0.0, 0.0},
                   });
    EXPECT_EQ(r.types[0], "GZT L=E2");
    EXPECT_EQ(r.types[4], "GZT L=E3");
    EXPECT_EQ(r.types[8], "GZT");
}

TEST(Combinations, PermanentWithoutFlagOnlyUnfavourable) {
    const Result r = run("DIN 1055-100", 0, g_q1_q2(0, kDinWind));
    expect_rows(r, {{1.35, 1.5, 0.90},
                    {1.35, 1.5, 0.0},
                    {1.35, 1.05, 1.5},
                    {1.35, 0.0, 1.5},
                    {1.35, 0.0, 0.0}});
}

TEST(Combinations, UserGammaGOf15) {
    const Result r = run("EC", 0, {{1, kPermanent, 0, 1, {1}}}, 0.0, 1.5);
    expect_rows(r, {{1.5}, {1.0}});
}

TEST(Combinations, SiaFavourablePermanentAt080) {
    const Result r =
        run("SIA 260:2003", 0, {{1, kPermanent, 0, 1, {1}}, {2, kAdditive, kCatB, 1, {2}}});
    expect_rows(r, {{1.35, 1.5}, {0.80, 1.5}, {1.35, 0.0}, {0.80, 0.0}});
}

TEST(Combinations, SeismicGPlusPsi2QPlusAEd) {
    // G + AEd + psi2 Q: category B (psi2 0.3), snow below 1000 m (psi2 0), gamma 1.0 throughout.
    const auto actions = [](int snow) {
        return std::vector<ActionInput>{{1, kPermanent, 0, 1, {1}},
                                        {2, kAdditive, kCatB, 1, {2}},
                                        {3, kAdditive, snow, 1, {3}},
                                        {4, kAccidental, kSeismic, 1, {4}},
                                        {5, kAccidental, kImpact, 1, {5}}};
    };
    const Result r = run("EC", 2, actions(kSnowLow));
    expect_rows(r, {{1.0, 0.3, 0.0, 1.0, 0.0}, {1.0, 0.0, 0.0, 1.0, 0.0}});
    EXPECT_EQ(r.types[0], "GZT-E AE=E4");
    // Snow above 1000 m comes in with psi2 = 0.2.
    const Result high = run("EC", 2, actions(kSnowHigh), 1200.0);
    expect_rows(high, {{1.0, 0.3, 0.2, 1.0, 0.0},
                       {1.0, 0.3, 0.0, 1.0, 0.0},
                       {1.0, 0.0, 0.2, 1.0, 0.0},
                       {1.0, 0.0, 0.0, 1.0, 0.0}});
}

TEST(Combinations, AccidentalEnLeadingFrequentOthersQuasiPermanent) {
    // Ad + psi1,1 Q1 + psi2 Q2: Q1 category A (psi1 0.5, psi2 0.3), Q2 category E (0.9, 0.8);
    // the two impacts act one at a time; the seismic action takes no part.
    const std::vector<ActionInput> actions = {{1, kPermanent, 0, 1, {1}},
                                              {2, kAdditive, kCatA, 1, {2}},
                                              {3, kAdditive, kCatE, 1, {3}},
                                              {4, kAccidental, kImpact, 1, {4, 5}},
                                              {6, kAccidental, kSeismic, 1, {6}}};
    const Result r = run("EC", 1, actions);
    const std::vector<std::vector<double>> per_impact = {
        {1.0, 0.5, 0.8}, {1.0, 0.5, 0.0}, {1.0, 0.3, 0.9}, {1.0, 0.0, 0.9}, {1.0, 0.0, 0.0}};
    std::vector<std::vector<double>> expected;
    for (int impact : {4, 5}) {
        for (const auto& row : per_impact) {
            expected.push_back(
                {row[0], row[1], row[2], impact == 4 ? 1.0 : 0.0, impact == 5 ? 1.0 : 0.0, 0.0});
        }
    }
    expect_rows(r, expected);
    EXPECT_EQ(r.types[0], "GZT-A A=E4 L=E2");
    // Without an accidental action there is no accidental combination.
    EXPECT_TRUE(run("EC", 1, g_q1_q2(1)).rows.empty());
}

TEST(Combinations, SiaAccidentalAndSeismicWithPsi2Only) {
    const std::vector<ActionInput> actions = {{1, kPermanent, 0, 1, {1}},
                                              {2, kAdditive, kCatA, 1, {2}},
                                              {3, kAccidental, kImpact, 1, {3}},
                                              {4, kAccidental, kSeismic, 1, {4}}};
    const Result r = run("SIA 260:2003", 1, actions);
    expect_rows(
        r,
        {{1.0, 0.3, 1.0, 0.0}, {1.0, 0.0, 1.0, 0.0}, {1.0, 0.3, 0.0, 1.0}, {1.0, 0.0, 0.0, 1.0}});
}

TEST(Combinations, ServiceabilitySets) {
    // G, Q1 category A (0.7 / 0.5 / 0.3), Q2 wind (0.6 / 0.2 / 0).
    const auto actions = g_q1_q2(1);
    // Characteristic: G + Q1 + psi0 Q2.
    expect_rows(run("EC", 3, actions), {{1, 1, 0.6}, {1, 1, 0}, {1, 0.7, 1}, {1, 0, 1}, {1, 0, 0}});
    // Frequent: G + psi1 Q1 + psi2 Q2 (wind psi2 = 0, so it only appears leading).
    expect_rows(run("EC", 4, actions), {{1, 0.5, 0}, {1, 0.3, 0.2}, {1, 0, 0.2}, {1, 0, 0}});
    // Quasi-permanent: G + psi2 Q.
    expect_rows(run("EC", 5, actions), {{1, 0.3, 0}, {1, 0, 0}});
    // DIN 1055-100 differs in wind psi1 = 0.5.
    expect_rows(run("DIN 1055-100", 4, g_q1_q2(1, kDinWind)),
                {{1, 0.5, 0}, {1, 0.3, 0.5}, {1, 0, 0.5}, {1, 0, 0}});
}

TEST(Combinations, SnowLeadingBelowAndAbove1000m) {
    // G + 1.5 S + 1.5 * 0.7 Q (S leading); Q leading with 1.5 * psi0(snow) S.
    const auto actions = [](int snow) {
        return std::vector<ActionInput>{{1, kPermanent, 0, 0, {1}},
                                        {2, kAdditive, snow, 1, {2}},
                                        {3, kAdditive, kCatA, 1, {3}}};
    };
    const std::vector<std::vector<double>> low_rows = {
        {1.35, 1.5, 1.05}, {1.35, 1.5, 0}, {1.35, 0.75, 1.5}, {1.35, 0, 1.5}, {1.35, 0, 0}};
    const std::vector<std::vector<double>> high_rows = {
        {1.35, 1.5, 1.05}, {1.35, 1.5, 0}, {1.35, 1.05, 1.5}, {1.35, 0, 1.5}, {1.35, 0, 0}};
    expect_rows(run("EC", 0, actions(kSnowLow), 1000.0), low_rows);
    expect_rows(run("EC", 0, actions(kSnowHigh), 1001.0), high_rows);
    // In EN 1990 the category names the site; the height does not change it.
    expect_rows(run("EC", 0, actions(kSnowLow), 1500.0), low_rows);
    expect_rows(run("EC", 0, actions(kSnowHigh), 0.0), high_rows);
}

TEST(Combinations, Din18800BasicCombinations1And2) {
    // Combination 2: 1.35 G + 1.5 Qi, each alone; combination 1: 1.35 G + 0.9 * 1.5 (Q1 + Q2).
    const Result r = run("DIN 18800", 0, g_q1_q2(1));
    expect_rows(r, {{1.35, 1.5, 0},
                    {1.00, 1.5, 0},
                    {1.35, 0, 1.5},
                    {1.00, 0, 1.5},
                    {1.35, 0, 0},
                    {1.00, 0, 0},
                    {1.35, 1.35, 1.35},
                    {1.00, 1.35, 1.35}});
    EXPECT_EQ(r.types[0], "GK 2 L=E2");
    EXPECT_EQ(r.types[6], "GK 1");
}

TEST(Combinations, Din18800ServiceabilityAndAccidental) {
    // Serviceability with gamma_F = 1.0: each variable action alone, and all with psi = 0.9.
    expect_rows(run("DIN 18800", 2, g_q1_q2(1)), {{1, 1, 0}, {1, 0, 1}, {1, 0, 0}, {1, 0.9, 0.9}});
    // Accidental: G + A + every variable action (or fewer of them) with gamma_F = 1.0.
    std::vector<ActionInput> actions = g_q1_q2(1);
    actions.push_back({4, kAccidental, 0, 1, {4}});
    expect_rows(run("DIN 18800", 1, actions),
                {{1, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}});
}

TEST(Combinations, ExclusiveAndSimultaneousLoadCases) {
    // G (load case 1, no favourable value), Q1 "additive" with load cases 2 and 3 (together),
    // wind "alternative" with load cases 4 and 5 (one at a time), EN ultimate:
    //   Q1 leading: wind +y, wind -y or none  -> 3
    //   wind +y leading, wind -y leading: Q1 with psi0 or none -> 2 + 2
    //   no variable action -> 1                                     total 8
    const std::vector<ActionInput> actions = {{1, kPermanent, 0, 0, {1}},
                                              {2, kAdditive, kCatA, 1, {2, 3}},
                                              {3, kAlternative, kWind, 1, {4, 5}}};
    const Result r = run("EC", 0, actions);
    expect_rows(r, {{1.35, 1.5, 1.5, 0.9, 0},
                    {1.35, 1.5, 1.5, 0, 0.9},
                    {1.35, 1.5, 1.5, 0, 0},
                    {1.35, 1.05, 1.05, 1.5, 0},
                    {1.35, 0, 0, 1.5, 0},
                    {1.35, 1.05, 1.05, 0, 1.5},
                    {1.35, 0, 0, 0, 1.5},
                    {1.35, 0, 0, 0, 0}});
}

struct CountRow {
    const char* name;
    const char* code;
    int verification;
    std::vector<ActionInput> actions;
    size_t count;
};

TEST(Combinations, CountsOfSmallSets) {
    // Counted by hand: permanent choices x (sum over leading actions of their load-case
    // choices x accompanying choices + 1 without variable actions).
    const CountRow rows[] = {
        {"three variable, G both ways: 2 x (3 x 2 x 2 + 1)",
         "EC",
         0,
         {{1, kPermanent, 0, 1, {1}},
          {2, kAdditive, kCatA, 1, {2}},
          {3, kAdditive, kCatB, 1, {3}},
          {4, kAdditive, kWind, 1, {4}}},
         26},
        {"two permanent both ways: 4 x (1 + 1)",
         "EC",
         0,
         {{1, kPermanent, 0, 1, {1}}, {2, kPermanent, 0, 1, {2}}, {3, kAdditive, kCatA, 1, {3}}},
         8},
        {"alternatives 3 and 2: 3 x 3 + 2 x 4 + 1",
         "EC",
         0,
         {{1, kPermanent, 0, 0, {1}},
          {2, kAlternative, kCatA, 1, {2, 3, 4}},
          {3, kAlternative, kWind, 1, {5, 6}}},
         18},
        {"roof category H (psi0 = 0): H leading 2, A leading 1, none 1",
         "EC",
         0,
         {{1, kPermanent, 0, 0, {1}}, {2, kAdditive, 7, 1, {2}}, {3, kAdditive, kCatA, 1, {3}}},
         4},
        {"storage psi0 = 1: leading either gives the same row once",
         "EC",
         0,
         {{1, kPermanent, 0, 0, {1}}, {2, kAdditive, kCatE, 1, {2}}, {3, kAdditive, kCatE, 1, {3}}},
         4},
        {"quasi-permanent, two category A: 2 x 2",
         "EC",
         5,
         {{1, kPermanent, 0, 1, {1}}, {2, kAdditive, kCatA, 1, {2}}, {3, kAdditive, kCatA, 1, {3}}},
         4},
        {"DIN 18800, three variable: 3 + 1 + (3 pairs + 1 triple)",
         "DIN 18800",
         0,
         {{1, kPermanent, 0, 0, {1}},
          {2, kAdditive, 0, 1, {2}},
          {3, kAdditive, 0, 1, {3}},
          {4, kAdditive, 0, 1, {4}}},
         8},
        {"only permanent actions", "EC", 0, {{1, kPermanent, 0, 1, {1, 2}}}, 2},
    };
    for (const CountRow& row : rows) {
        EXPECT_EQ(run(row.code, row.verification, row.actions).rows.size(), row.count) << row.name;
    }
}

TEST(Combinations, LimitKeepsTheFirstOnes) {
    const Result all = run("EC", 0, g_q1_q2(1));
    const Result limited = run("EC", 0, g_q1_q2(1), 0.0, 1.35, 4);
    ASSERT_EQ(limited.rows.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(limited.rows[k], all.rows[k]);
}

TEST(Combinations, ManyActionsStayWithinTheLimit) {
    // 14 variable actions with 30 alternatives each would give far more than 10^20 rows.
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    LADEX_EnableNachweis(s, 0, 1);
    LADEX_DefEinw(s, 1, kPermanent, 0, 1);
    LADEX_SetLastfall(s, 1, 1);
    int lc = 2;
    for (int a = 2; a <= 15; ++a) {
        LADEX_DefEinw(s, a, kAlternative, kCatA, 1);
        for (int i = 0; i < 30; ++i) LADEX_SetLastfall(s, lc++, a);
    }
    EXPECT_EQ(LADEX_Calc(s), 100000);
    LADEX_SetMaxKombi(s, 1001);
    EXPECT_EQ(LADEX_Calc(s), 1001);
    EXPECT_EQ(LADEX_GetNumOfFaktoren(s), lc);
    LADEX_CloseSession(s);
}

}  // namespace
