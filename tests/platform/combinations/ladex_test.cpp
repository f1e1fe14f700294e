// Sessions of the load-combination library: handles, lists, the factor arrays by load-case
// number, and the contract the callers rely on.
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/combinations/ladex.h"

namespace {

TEST(LadexSession, UnknownHandlesAndCodesDoNothing) {
    EXPECT_EQ(LADEX_SetNorm(-7, "EC"), 0);
    EXPECT_EQ(LADEX_GetNumOfNachweise(-7), 0);
    EXPECT_STREQ(LADEX_GetNachweis(-7, 0), "");
    EXPECT_EQ(LADEX_Calc(-7), 0);
    EXPECT_EQ(LADEX_CloseSession(0), 0);
    double psi[3] = {5, 5, 5};
    EXPECT_EQ(LADEX_GetPsi(-7, 1, 0, psi), 0);
    EXPECT_EQ(psi[0], 0.0);

    const int s = LADEX_StartSession();
    EXPECT_GT(s, 0);
    EXPECT_EQ(LADEX_SetNorm(s, "EN 1990"), 0);  // only the session names are known
    EXPECT_EQ(LADEX_GetNumOfNachweise(s), 0);
    EXPECT_EQ(LADEX_GetNumOfLastGruppen(s), 0);
    EXPECT_EQ(LADEX_SetNorm(s, nullptr), 0);
    EXPECT_EQ(LADEX_Calc(s), 0);
    EXPECT_EQ(LADEX_CloseSession(s), 1);
    EXPECT_EQ(LADEX_CloseSession(s), 0);
    EXPECT_EQ(LADEX_GetNumOfKombi(s), 0);
}

TEST(LadexSession, HandlesAreDistinctAndIndependent) {
    const int a = LADEX_StartSession();
    const int b = LADEX_StartSession();
    EXPECT_NE(a, b);
    LADEX_SetNorm(a, "DIN 18800");
    LADEX_SetNorm(b, "SIA 260:2003");
    EXPECT_EQ(LADEX_GetNumOfNachweise(a), 3);
    EXPECT_EQ(LADEX_GetNumOfNachweise(b), 5);
    LADEX_CloseSession(a);
    EXPECT_EQ(LADEX_GetNumOfNachweise(b), 5);
    LADEX_CloseSession(b);
}

TEST(LadexSession, CurrentGroupFollowsSetLastGruppe) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    EXPECT_EQ(LADEX_GetNumOfLastKat(s), 1);  // group 0 is current after the code is set
    ASSERT_EQ(LADEX_SetLastGruppe(s, LADEX_GetLastGruppe(s, 1)), 1);
    EXPECT_EQ(LADEX_GetNumOfLastKat(s), 15);
    EXPECT_STREQ(LADEX_GetLastKat(s, 8), "Wind");
    EXPECT_STREQ(LADEX_GetLastKat(s, 15), "");
    ASSERT_EQ(LADEX_SetLastGruppe(s, LADEX_GetLastGruppe(s, 3)), 1);
    EXPECT_EQ(LADEX_GetNumOfLastKat(s), 2);
    EXPECT_STREQ(LADEX_GetLastKat(s, 1), "Erdbeben");
    // A name the code does not know leaves no group current.
    EXPECT_EQ(LADEX_SetLastGruppe(s, "Verkehr"), 0);
    EXPECT_EQ(LADEX_GetNumOfLastKat(s), 0);
    EXPECT_STREQ(LADEX_GetLastKat(s, 0), "");
    EXPECT_STREQ(LADEX_GetLastGruppe(s, 4), "");
    LADEX_CloseSession(s);
}

TEST(LadexSession, FactorsAreIndexedByLoadCaseNumber) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    LADEX_ClearLFEW(s);
    LADEX_EnableNachweis(s, 3, 1);  // characteristic: factors 1.0 and psi0
    LADEX_DefEinw(s, 2, 0, 0, 0);
    LADEX_DefEinw(s, 5, 1, 0, 1);
    LADEX_SetLastfall(s, 7, 2);
    LADEX_SetLastfall(s, 12, 5);
    LADEX_SetLastfall(s, 501, 5);  // out of range: not taken
    EXPECT_EQ(LADEX_Calc(s), 2);
    ASSERT_EQ(LADEX_GetNumOfFaktoren(s), 13);
    std::vector<double> f(13, -1.0);
    ASSERT_EQ(LADEX_GetKombi(s, 0, f.data()), 1);
    for (int i = 0; i < 13; ++i) {
        const double expected = i == 7 || i == 12 ? 1.0 : 0.0;
        EXPECT_EQ(f[static_cast<size_t>(i)], expected) << i;
    }
    // The bounded form refuses a short array and an unknown combination.
    std::vector<double> shorter(5, -1.0);
    EXPECT_EQ(LADEX_GetKombi(s, 0, std::span<double>(shorter)), 0);
    EXPECT_EQ(shorter[4], 0.0);
    EXPECT_EQ(LADEX_GetKombi(s, 2, f.data()), 0);
    EXPECT_EQ(LADEX_GetKombi(s, -1, f.data()), 0);
    EXPECT_STREQ(LADEX_GetKombiTypStr(s, 2), "");
    LADEX_CloseSession(s);
}

TEST(LadexSession, ActionsWithoutLoadCasesAndLoadCasesWithoutActionsTakeNoPart) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    LADEX_EnableNachweis(s, 0, 1);
    LADEX_DefEinw(s, 1, 0, 0, 0);
    LADEX_DefEinw(s, 2, 1, 0, 1);  // no load case
    LADEX_SetLastfall(s, 1, 1);
    LADEX_SetLastfall(s, 4, 9);   // action 9 is not defined
    EXPECT_EQ(LADEX_Calc(s), 1);  // 1.35 G alone
    double f[5];
    LADEX_GetKombi(s, 0, f);
    EXPECT_DOUBLE_EQ(f[1], 1.35);
    EXPECT_EQ(f[4], 0.0);
    // Taking a load case out again.
    LADEX_SetLastfall(s, 1, 0);
    EXPECT_EQ(LADEX_Calc(s), 0);
    EXPECT_EQ(LADEX_GetNumOfFaktoren(s), 5);
    LADEX_CloseSession(s);
}

TEST(LadexSession, ClearAndSetNormForgetWhatTheyShould) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    LADEX_EnableNachweis(s, 0, 1);
    LADEX_DefEinw(s, 1, 0, 0, 0);
    LADEX_SetLastfall(s, 1, 1);
    EXPECT_EQ(LADEX_Calc(s), 1);
    LADEX_ClearLFEW(s);  // actions gone, verification still enabled
    EXPECT_EQ(LADEX_GetNumOfKombi(s), 0);
    EXPECT_EQ(LADEX_Calc(s), 0);
    LADEX_DefEinw(s, 1, 0, 0, 0);
    LADEX_SetLastfall(s, 1, 1);
    EXPECT_EQ(LADEX_Calc(s), 1);
    LADEX_SetNorm(s, "EC");  // verifications forgotten, actions kept
    EXPECT_EQ(LADEX_Calc(s), 0);
    LADEX_EnableNachweis(s, 0, 1);
    EXPECT_EQ(LADEX_Calc(s), 1);
    EXPECT_EQ(LADEX_EnableNachweis(s, 6, 1), 0);
    EXPECT_EQ(LADEX_EnableNachweis(s, -1, 1), 0);
    LADEX_CloseSession(s);
}

TEST(LadexSession, SeveralVerificationsFollowEachOther) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    LADEX_DefEinw(s, 1, 0, 0, 1);
    LADEX_DefEinw(s, 2, 1, 0, 1);  // category A: psi 0.7 / 0.5 / 0.3
    LADEX_SetLastfall(s, 1, 1);
    LADEX_SetLastfall(s, 2, 2);
    LADEX_EnableNachweis(s, 5, 1);
    LADEX_EnableNachweis(s, 3, 1);
    // Characteristic (G + Q, G) before quasi-permanent (G + 0.3 Q, G): the same G-only row
    // belongs to each of them.
    ASSERT_EQ(LADEX_Calc(s), 4);
    double f[3];
    const double expected_q[] = {1.0, 0.0, 0.3, 0.0};
    for (int k = 0; k < 4; ++k) {
        LADEX_GetKombi(s, k, f);
        EXPECT_DOUBLE_EQ(f[1], 1.0);
        EXPECT_DOUBLE_EQ(f[2], expected_q[k]);
    }
    EXPECT_STREQ(LADEX_GetKombiTypStr(s, 1), "GZG-C");
    EXPECT_STREQ(LADEX_GetKombiTypStr(s, 2), "GZG-Q");
    LADEX_EnableNachweis(s, 3, 0);
    EXPECT_EQ(LADEX_Calc(s), 2);
    LADEX_CloseSession(s);
}

TEST(LadexSession, TypeTextsFitTheCollectiveName) {
    const int s = LADEX_StartSession();
    LADEX_SetNorm(s, "EC");
    for (int v = 0; v < 6; ++v) LADEX_EnableNachweis(s, v, 1);
    LADEX_DefEinw(s, 13, 0, 0, 1);
    LADEX_DefEinw(s, 14, 1, 0, 1);
    LADEX_DefEinw(s, 15, 3, 0, 1);
    LADEX_DefEinw(s, 12, 3, 1, 1);
    LADEX_DefEinw(s, 11, 2, 8, 1);
    for (int a = 11; a <= 15; ++a) LADEX_SetLastfall(s, a, a);
    const int n = LADEX_Calc(s);
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
        EXPECT_LE(std::strlen(LADEX_GetKombiTypStr(s, k)), 23u) << LADEX_GetKombiTypStr(s, k);
    }
    LADEX_CloseSession(s);
}

TEST(LadexSession, SessionsFromSeveralThreads) {
    // The calculation worker and the user interface open sessions of their own.
    std::vector<std::thread> threads;
    std::vector<int> counts(4, 0);
    for (size_t t = 0; t < counts.size(); ++t) {
        threads.emplace_back([t, &counts] {
            for (int round = 0; round < 50; ++round) {
                const int s = LADEX_StartSession();
                LADEX_SetNorm(s, "EC");
                LADEX_EnableNachweis(s, 0, 1);
                LADEX_DefEinw(s, 1, 0, 0, 1);
                LADEX_DefEinw(s, 2, 1, 0, 1);
                LADEX_SetLastfall(s, 1, 1);
                LADEX_SetLastfall(s, 2, 2);
                counts[t] = LADEX_Calc(s);
                LADEX_CloseSession(s);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int c : counts) EXPECT_EQ(c, 4);  // (1.35 | 1.0) G x (with | without Q)
}

}  // namespace
