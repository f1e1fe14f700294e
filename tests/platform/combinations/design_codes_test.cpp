// The factor tables against the published tables of the standards, row by row, read through
// the library calls the programs use.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/combinations/ladex.h"

namespace {

struct Session {
    explicit Session(const char* code) : handle(LADEX_StartSession()) {
        EXPECT_EQ(LADEX_SetNorm(handle, code), 1) << code;
    }
    ~Session() { LADEX_CloseSession(handle); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    int handle;
};

// Index of the category of that name in the group, -1 when missing.
int category_index(int session, int group, const std::string& name) {
    LADEX_SetLastGruppe(session, LADEX_GetLastGruppe(session, group));
    for (int i = 0; i < LADEX_GetNumOfLastKat(session); ++i) {
        if (name == LADEX_GetLastKat(session, i)) return i;
    }
    return -1;
}

struct PsiRow {
    const char* code;
    const char* category;
    double psi0, psi1, psi2;
};

// EN 1990 Table A1.1 (recommended values, adopted by DIN EN 1990/NA Table NA.A.1.1, which adds
// settlements and other actions); DIN 1055-100 Table A.2, which differs in wind psi1; SIA 260
// Table 2. The snow rows of EN 1990 and DIN 1055-100 are categories of their own by site.
const PsiRow kPublishedPsi[] = {
    {"EC", "Nutzlast Kat. A: Wohnflächen", 0.7, 0.5, 0.3},
    {"EC", "Nutzlast Kat. B: Büroflächen", 0.7, 0.5, 0.3},
    {"EC", "Nutzlast Kat. C: Versammlungsflächen", 0.7, 0.7, 0.6},
    {"EC", "Nutzlast Kat. D: Verkaufsflächen", 0.7, 0.7, 0.6},
    {"EC", "Nutzlast Kat. E: Lagerflächen", 1.0, 0.9, 0.8},
    {"EC", "Kat. F: Fahrzeuge bis 30 kN", 0.7, 0.7, 0.6},
    {"EC", "Kat. G: Fahrzeuge 30 bis 160 kN", 0.7, 0.5, 0.3},
    {"EC", "Kat. H: Dächer", 0.0, 0.0, 0.0},
    {"EC", "Wind", 0.6, 0.2, 0.0},
    {"EC", "Schnee (Finnland, Island, Norwegen, Schweden)", 0.7, 0.5, 0.2},
    {"EC", "Schnee, Orte über NN+1000 m", 0.7, 0.5, 0.2},
    {"EC", "Schnee, Orte bis NN+1000 m", 0.5, 0.2, 0.0},
    {"EC", "Temperatur", 0.6, 0.5, 0.0},
    {"EC", "Baugrundsetzungen", 1.0, 1.0, 1.0},
    {"EC", "Sonstige Einwirkungen", 0.8, 0.7, 0.5},
    {"DIN 1055-100", "Nutzlast Kat. A/B: Wohn- und Büroflächen", 0.7, 0.5, 0.3},
    {"DIN 1055-100", "Nutzlast Kat. C/D: Versammlungs- und Verkaufsflächen", 0.7, 0.7, 0.6},
    {"DIN 1055-100", "Nutzlast Kat. E: Lagerflächen", 1.0, 0.9, 0.8},
    {"DIN 1055-100", "Kat. H: Dächer", 0.0, 0.0, 0.0},
    {"DIN 1055-100", "Wind", 0.6, 0.5, 0.0},
    {"DIN 1055-100", "Schnee, Orte bis NN+1000 m", 0.5, 0.2, 0.0},
    {"DIN 1055-100", "Schnee, Orte über NN+1000 m", 0.7, 0.5, 0.2},
    {"DIN 1055-100", "Temperatur", 0.6, 0.5, 0.0},
    {"DIN 1055-100", "Sonstige Einwirkungen", 0.8, 0.7, 0.5},
    {"SIA 260:2003", "Nutzlast Kat. A/B: Wohn- und Büroflächen", 0.7, 0.5, 0.3},
    {"SIA 260:2003", "Nutzlast Kat. E: Lagerflächen", 1.0, 0.9, 0.8},
    {"SIA 260:2003", "Wind", 0.6, 0.5, 0.0},
    {"DIN 18800", "veränderliche Einwirkung", 0.9, 0.0, 0.0},
};

TEST(DesignCodes, PsiOfEveryPublishedRow) {
    for (const PsiRow& row : kPublishedPsi) {
        SCOPED_TRACE(std::string(row.code) + " / " + row.category);
        Session s(row.code);
        // The variable groups "additiv" (1) and "alternativ" (2) share the categories.
        for (int group : {1, 2}) {
            const int category = category_index(s.handle, group, row.category);
            ASSERT_GE(category, 0);
            double psi[3] = {-1, -1, -1};
            ASSERT_EQ(LADEX_GetPsi(s.handle, group, category, psi), 1);
            EXPECT_DOUBLE_EQ(psi[0], row.psi0);
            EXPECT_DOUBLE_EQ(psi[1], row.psi1);
            EXPECT_DOUBLE_EQ(psi[2], row.psi2);
        }
    }
}

struct SnowRow {
    const char* code;
    const char* category;
    double altitude;
    double psi0, psi1, psi2;
};

// Snow: sites up to 1000 m and sites above 1000 m above sea level. EN 1990 and DIN 1055-100 have
// a category for each, which holds whatever the height; SIA 260 has one that follows "h".
const SnowRow kSnowRows[] = {
    {"EC", "Schnee, Orte bis NN+1000 m", 0.0, 0.5, 0.2, 0.0},
    {"EC", "Schnee, Orte bis NN+1000 m", 1800.0, 0.5, 0.2, 0.0},
    {"EC", "Schnee, Orte über NN+1000 m", 1000.5, 0.7, 0.5, 0.2},
    {"EC", "Schnee, Orte über NN+1000 m", 0.0, 0.7, 0.5, 0.2},
    {"DIN 1055-100", "Schnee, Orte bis NN+1000 m", 1200.0, 0.5, 0.2, 0.0},
    {"DIN 1055-100", "Schnee, Orte über NN+1000 m", 400.0, 0.7, 0.5, 0.2},
    {"SIA 260:2003", "Schnee", 1000.0, 0.6, 0.2, 0.0},
    {"SIA 260:2003", "Schnee", 1500.0, 0.6, 0.5, 0.2},
};

TEST(DesignCodes, SnowBelowAndAbove1000m) {
    for (const SnowRow& row : kSnowRows) {
        SCOPED_TRACE(std::string(row.code) + " " + row.category +
                     " h=" + std::to_string(row.altitude));
        Session s(row.code);
        ASSERT_EQ(LADEX_SetVariable(s.handle, "h", row.altitude), 1);
        const int snow = category_index(s.handle, 1, row.category);
        ASSERT_GE(snow, 0);
        double psi[3];
        LADEX_GetPsi(s.handle, 1, snow, psi);
        EXPECT_DOUBLE_EQ(psi[0], row.psi0);
        EXPECT_DOUBLE_EQ(psi[1], row.psi1);
        EXPECT_DOUBLE_EQ(psi[2], row.psi2);
    }
}

// The category numbers that stored models and the frame, hall and yoke generators use: wind in
// the alternative group, snow by site in the additive group.
struct NumberRow {
    const char* code;
    int group;
    int category;
    const char* name;
};

const NumberRow kStoredNumbers[] = {
    {"EC", 2, 8, "Wind"},
    {"EC", 1, 10, "Schnee, Orte über NN+1000 m"},
    {"EC", 1, 11, "Schnee, Orte bis NN+1000 m"},
    {"DIN 1055-100", 2, 6, "Wind"},
    {"DIN 1055-100", 1, 7, "Schnee, Orte bis NN+1000 m"},
    {"DIN 1055-100", 1, 8, "Schnee, Orte über NN+1000 m"},
    {"SIA 260:2003", 2, 6, "Wind"},
    {"SIA 260:2003", 1, 7, "Schnee"},
    {"DIN 18800", 1, 0, "veränderliche Einwirkung"},
    {"DIN 18800", 2, 0, "veränderliche Einwirkung"},
};

TEST(DesignCodes, CategoryNumbersOfSnowAndWind) {
    for (const NumberRow& row : kStoredNumbers) {
        SCOPED_TRACE(std::string(row.code) + " / " + row.name);
        Session s(row.code);
        ASSERT_EQ(LADEX_SetLastGruppe(s.handle, LADEX_GetLastGruppe(s.handle, row.group)), 1);
        EXPECT_STREQ(LADEX_GetLastKat(s.handle, row.category), row.name);
    }
}

struct GammaRow {
    const char* code;
    int group;
    int verification;
    double inf, sup;
};

// EN 1990 Table A1.2(B) and A1.3, DIN 1055-100 Table A.3, SIA 260 Table 1 (type 2),
// DIN 18800-1 (1.35 / 1.0 for permanent, 1.5 for variable actions).
const GammaRow kGamma[] = {
    {"EC", 0, 0, 1.00, 1.35},
    {"EC", 1, 0, 0.0, 1.5},
    {"EC", 2, 0, 0.0, 1.5},
    {"EC", 0, 1, 1.0, 1.0},
    {"EC", 1, 1, 0.0, 1.0},
    {"EC", 3, 1, 0.0, 1.0},
    {"EC", 3, 0, 0.0, 0.0},
    {"EC", 0, 5, 1.0, 1.0},
    {"DIN 1055-100", 0, 0, 1.0, 1.35},
    {"DIN 1055-100", 1, 0, 0.0, 1.5},
    {"SIA 260:2003", 0, 0, 0.80, 1.35},
    {"SIA 260:2003", 1, 0, 0.0, 1.5},
    {"SIA 260:2003", 0, 1, 1.0, 1.0},
    {"DIN 18800", 0, 0, 1.0, 1.35},
    {"DIN 18800", 1, 0, 0.0, 1.5},
    {"DIN 18800", 0, 1, 1.0, 1.0},
};

TEST(DesignCodes, PartialFactors) {
    for (const GammaRow& row : kGamma) {
        SCOPED_TRACE(std::string(row.code) + " group " + std::to_string(row.group) +
                     " verification " + std::to_string(row.verification));
        Session s(row.code);
        double gamma[2] = {-1, -1};
        ASSERT_EQ(LADEX_GetGamma(s.handle, row.group, row.verification, gamma), 1);
        EXPECT_DOUBLE_EQ(gamma[0], row.inf);
        EXPECT_DOUBLE_EQ(gamma[1], row.sup);
    }
}

TEST(DesignCodes, GInfFactorScalesOnlyTheUltimateGammaSup) {
    Session s("EC");
    LADEX_SetVariable(s.handle, "GInfFactor", 1.5 / 1.35);
    double gamma[2];
    LADEX_GetGamma(s.handle, 0, 0, gamma);
    EXPECT_DOUBLE_EQ(gamma[0], 1.0);
    EXPECT_NEAR(gamma[1], 1.5, 1e-12);
    LADEX_GetGamma(s.handle, 0, 3, gamma);  // characteristic: always 1.0
    EXPECT_DOUBLE_EQ(gamma[1], 1.0);
    // Zero or negative factors are not taken.
    EXPECT_EQ(LADEX_SetVariable(s.handle, "GInfFactor", 0.0), 0);
    LADEX_GetGamma(s.handle, 0, 0, gamma);
    EXPECT_NEAR(gamma[1], 1.5, 1e-12);
}

TEST(DesignCodes, VerificationsPerCode) {
    // The programs offer 3, 6, 5 and 6 verifications of these codes.
    const std::vector<std::pair<const char*, int>> codes = {
        {"DIN 18800", 3}, {"DIN 1055-100", 6}, {"SIA 260:2003", 5}, {"EC", 6}};
    for (const auto& [code, count] : codes) {
        Session s(code);
        EXPECT_EQ(LADEX_GetNumOfNachweise(s.handle), count) << code;
        for (int v = 0; v < count; ++v) EXPECT_STRNE(LADEX_GetNachweis(s.handle, v), "");
        EXPECT_STREQ(LADEX_GetNachweis(s.handle, count), "");
        EXPECT_EQ(LADEX_GetNumOfLastGruppen(s.handle), 4);
    }
}

TEST(DesignCodes, Din18800HasNoCategories) {
    Session s("DIN 18800");
    for (int g = 0; g < LADEX_GetNumOfLastGruppen(s.handle); ++g) {
        ASSERT_EQ(LADEX_SetLastGruppe(s.handle, LADEX_GetLastGruppe(s.handle, g)), 1);
        EXPECT_EQ(LADEX_GetNumOfLastKat(s.handle), 1);
    }
}

TEST(DesignCodes, PermanentAndAccidentalPsi) {
    Session s("EC");
    double psi[3];
    LADEX_GetPsi(s.handle, 0, 0, psi);
    EXPECT_EQ(psi[0], 1.0);
    EXPECT_EQ(psi[2], 1.0);
    LADEX_GetPsi(s.handle, 3, 1, psi);
    EXPECT_EQ(psi[0], 0.0);
    EXPECT_EQ(psi[1], 0.0);
}

TEST(DesignCodes, IndexesOutsideTheListsCountAsTheNearestEntry) {
    Session s("EC");
    double wind[3], beyond[3], below[3], first[3];
    const int wind_index = category_index(s.handle, 2, "Wind");
    LADEX_GetPsi(s.handle, 2, wind_index, wind);
    LADEX_GetPsi(s.handle, 2, 99, beyond);  // the last category: "Sonstige Einwirkungen"
    EXPECT_DOUBLE_EQ(beyond[0], 0.8);
    LADEX_GetPsi(s.handle, -3, -1, below);  // group 0, category 0
    EXPECT_DOUBLE_EQ(below[0], 1.0);
    LADEX_GetPsi(s.handle, 1, 0, first);
    EXPECT_DOUBLE_EQ(first[0], 0.7);
    EXPECT_DOUBLE_EQ(wind[1], 0.2);
}

}  // namespace
