// The factor tables of the design codes. Each row names the clause it was taken from; the order
// of codes, groups and categories is part of the stored models (load cases keep the indexes, and
// the generators classify snow and wind by fixed numbers) and must not change.
#include "platform/combinations/design_codes.h"

#include <array>

namespace rumo::combi {

namespace {

// --- Categories shared by several groups ---------------------------------------------------------

constexpr Category kPermanentOnly[] = {
    {"ständige Einwirkung", {1.0, 1.0, 1.0}},
};

constexpr Category kAccidentalEn[] = {
    {"außergewöhnliche Einwirkung", {}, false, {}, "EN 1990 6.4.3.3", ActionKind::accidental},
    {"Erdbeben", {}, false, {}, "EN 1990 6.4.3.4", ActionKind::seismic},
};

constexpr Category kAccidentalDin1055[] = {
    {"außergewöhnliche Einwirkung", {}, false, {}, "DIN 1055-100 9.4", ActionKind::accidental},
    {"Erdbeben", {}, false, {}, "DIN 1055-100 9.4", ActionKind::seismic},
};

constexpr Category kAccidentalSia[] = {
    {"aussergewöhnliche Einwirkung", {}, false, {}, "SIA 260 4.4.3.5", ActionKind::accidental},
    {"Erdbeben", {}, false, {}, "SIA 260 4.4.3.5", ActionKind::seismic},
};

// --- EN 1990 with the German national annex ------------------------------------------------------

constexpr const char* kEnPsi = "EN 1990 Tab. A1.1, DIN EN 1990/NA Tab. NA.A.1.1";
constexpr const char* kEnNaPsi = "DIN EN 1990/NA Tab. NA.A.1.1";
constexpr const char* kEnOnlyPsi = "EN 1990 Tab. A1.1";

// The categories of the variable groups keep the numbers that stored models and the frame, hall
// and yoke generators give them: wind 8, snow 10 above and 11 up to 1000 m.
constexpr Category kVariableEn[] = {
    {"Nutzlast Kat. A: Wohnflächen", {0.7, 0.5, 0.3}, false, {}, kEnPsi},
    {"Nutzlast Kat. B: Büroflächen", {0.7, 0.5, 0.3}, false, {}, kEnPsi},
    {"Nutzlast Kat. C: Versammlungsflächen", {0.7, 0.7, 0.6}, false, {}, kEnPsi},
    {"Nutzlast Kat. D: Verkaufsflächen", {0.7, 0.7, 0.6}, false, {}, kEnPsi},
    {"Nutzlast Kat. E: Lagerflächen", {1.0, 0.9, 0.8}, false, {}, kEnPsi},
    {"Kat. F: Fahrzeuge bis 30 kN", {0.7, 0.7, 0.6}, false, {}, kEnPsi},
    {"Kat. G: Fahrzeuge 30 bis 160 kN", {0.7, 0.5, 0.3}, false, {}, kEnPsi},
    {"Kat. H: Dächer", {0.0, 0.0, 0.0}, false, {}, kEnPsi},
    {"Wind", {0.6, 0.2, 0.0}, false, {}, kEnPsi},
    {"Schnee (Finnland, Island, Norwegen, Schweden)", {0.7, 0.5, 0.2}, false, {}, kEnOnlyPsi},
    {"Schnee, Orte über NN+1000 m", {0.7, 0.5, 0.2}, false, {}, kEnPsi},
    {"Schnee, Orte bis NN+1000 m", {0.5, 0.2, 0.0}, false, {}, kEnPsi},
    {"Temperatur", {0.6, 0.5, 0.0}, false, {}, kEnPsi},
    {"Baugrundsetzungen", {1.0, 1.0, 1.0}, false, {}, kEnNaPsi},
    {"Sonstige Einwirkungen", {0.8, 0.7, 0.5}, false, {}, kEnNaPsi},
};

constexpr LoadGroup kGroupsEn[] = {
    {"ständig", ActionKind::permanent, false, kPermanentOnly},
    {"veränderlich additiv", ActionKind::variable, false, kVariableEn},
    {"veränderlich alternativ", ActionKind::variable, true, kVariableEn},
    {"außergewöhnlich", ActionKind::accidental, true, kAccidentalEn},
};

// --- DIN 1055-100 --------------------------------------------------------------------------------

constexpr const char* kDin1055Psi = "DIN 1055-100 Tab. A.2";

// Categories A and B, and C and D, share their factors and one entry, so that wind is 6 and snow
// 7 up to and 8 above 1000 m, the numbers of stored models and of the generators.
constexpr Category kVariableDin1055[] = {
    {"Nutzlast Kat. A/B: Wohn- und Büroflächen", {0.7, 0.5, 0.3}, false, {}, kDin1055Psi},
    {"Nutzlast Kat. C/D: Versammlungs- und Verkaufsflächen",
     {0.7, 0.7, 0.6},
     false,
     {},
     kDin1055Psi},
    {"Nutzlast Kat. E: Lagerflächen", {1.0, 0.9, 0.8}, false, {}, kDin1055Psi},
    {"Kat. F: Fahrzeuge bis 30 kN", {0.7, 0.7, 0.6}, false, {}, kDin1055Psi},
    {"Kat. G: Fahrzeuge 30 bis 160 kN", {0.7, 0.5, 0.3}, false, {}, kDin1055Psi},
    {"Kat. H: Dächer", {0.0, 0.0, 0.0}, false, {}, kDin1055Psi},
    {"Wind", {0.6, 0.5, 0.0}, false, {}, kDin1055Psi},
    {"Schnee, Orte bis NN+1000 m", {0.5, 0.2, 0.0}, false, {}, kDin1055Psi},
    {"Schnee, Orte über NN+1000 m", {0.7, 0.5, 0.2}, false, {}, kDin1055Psi},
    {"Temperatur", {0.6, 0.5, 0.0}, false, {}, kDin1055Psi},
    {"Baugrundsetzungen", {1.0, 1.0, 1.0}, false, {}, kDin1055Psi},
    {"Sonstige Einwirkungen", {0.8, 0.7, 0.5}, false, {}, kDin1055Psi},
};

constexpr LoadGroup kGroupsDin1055[] = {
    {"ständig", ActionKind::permanent, false, kPermanentOnly},
    {"veränderlich additiv", ActionKind::variable, false, kVariableDin1055},
    {"veränderlich alternativ", ActionKind::variable, true, kVariableDin1055},
    {"außergewöhnlich", ActionKind::accidental, true, kAccidentalDin1055},
};

// --- SIA 260:2003 --------------------------------------------------------------------------------

constexpr const char* kSiaPsi = "SIA 260 Anhang A, Reduktionsbeiwerte Hochbau";

// As DIN 1055-100: wind 6 and snow 7 (one entry that takes the site's height itself).
constexpr Category kVariableSia[] = {
    {"Nutzlast Kat. A/B: Wohn- und Büroflächen", {0.7, 0.5, 0.3}, false, {}, kSiaPsi},
    {"Nutzlast Kat. C/D: Versammlungs- und Verkaufsflächen", {0.7, 0.7, 0.6}, false, {}, kSiaPsi},
    {"Nutzlast Kat. E: Lagerflächen", {1.0, 0.9, 0.8}, false, {}, kSiaPsi},
    {"Kat. F: Fahrzeuge bis 30 kN", {0.7, 0.7, 0.6}, false, {}, kSiaPsi},
    {"Kat. G: Fahrzeuge 30 bis 160 kN", {0.7, 0.5, 0.3}, false, {}, kSiaPsi},
    {"Kat. H: Dächer", {0.0, 0.0, 0.0}, false, {}, kSiaPsi},
    {"Wind", {0.6, 0.5, 0.0}, false, {}, kSiaPsi},
    {"Schnee", {0.6, 0.2, 0.0}, true, {0.6, 0.5, 0.2}, kSiaPsi},
    {"Temperatur", {0.6, 0.5, 0.0}, false, {}, kSiaPsi},
};

constexpr LoadGroup kGroupsSia[] = {
    {"ständig", ActionKind::permanent, false, kPermanentOnly},
    {"veränderlich additiv", ActionKind::variable, false, kVariableSia},
    {"veränderlich alternativ", ActionKind::variable, true, kVariableSia},
    {"aussergewöhnlich", ActionKind::accidental, true, kAccidentalSia},
};

// --- DIN 18800-1 (no categories: one combination factor for every variable action)
// ----------------

constexpr const char* kDin18800Psi = "DIN 18800-1 7.2 (psi = 0.9)";

constexpr Category kVariableDin18800[] = {
    {"veränderliche Einwirkung", {0.9, 0.0, 0.0}, false, {}, kDin18800Psi},
};

constexpr Category kAccidentalDin18800[] = {
    {"außergewöhnliche Einwirkung", {}, false, {}, "DIN 18800-1 7.2", ActionKind::accidental},
};

constexpr LoadGroup kGroupsDin18800[] = {
    {"ständig", ActionKind::permanent, false, kPermanentOnly},
    {"veränderlich additiv", ActionKind::variable, false, kVariableDin18800},
    {"veränderlich alternativ", ActionKind::variable, true, kVariableDin18800},
    {"außergewöhnlich", ActionKind::accidental, true, kAccidentalDin18800},
};

// --- Schemes -------------------------------------------------------------------------------------

// Sum G + leading Q1 + sum psi0 Qi, each with its partial factor.
constexpr Scheme kLeadingPsi0[] = {{PsiChoice::one, PsiChoice::psi0}};
// psi1 Q1 + sum psi2 Qi (frequent; accidental with the frequent leading value).
constexpr Scheme kLeadingPsi1[] = {{PsiChoice::psi1, PsiChoice::psi2}};
// sum psi2 Qi (quasi-permanent, seismic; SIA accidental).
constexpr Scheme kAllPsi2[] = {{PsiChoice::none, PsiChoice::psi2}};
// DIN 18800: each variable action alone (Grundkombination 2) and all of them with psi = 0.9
// (Grundkombination 1, from two actions on; with one it would repeat a weaker 2).
constexpr Scheme kDin18800Basic[] = {
    {PsiChoice::one, PsiChoice::none, 0, " 2"},
    {PsiChoice::none, PsiChoice::psi0, 2, " 1"},
};
// DIN 18800 accidental: every variable action with gamma_F = 1.0 and no reduction.
constexpr Scheme kAllFull[] = {{PsiChoice::none, PsiChoice::one}};

// --- Verifications -------------------------------------------------------------------------------

constexpr Verification kVerificationsEn[] = {
    {"GZT ständig/vorübergehend", "GZT", 1.35, 1.00, true, 1.5, 0.0, Special::none, kLeadingPsi0,
     "EN 1990 6.4.3.2 (6.10), Tab. A1.2(B); DIN EN 1990/NA Tab. NA.A.1.2(B)"},
    {"GZT außergewöhnlich", "GZT-A", 1.0, 1.0, false, 1.0, 1.0, Special::accidental, kLeadingPsi1,
     "EN 1990 6.4.3.3 (6.11b), Tab. A1.3; DIN EN 1990/NA: psi1,1"},
    {"GZT Erdbeben", "GZT-E", 1.0, 1.0, false, 1.0, 1.0, Special::seismic, kAllPsi2,
     "EN 1990 6.4.3.4 (6.12b), Tab. A1.3"},
    {"GZG charakteristisch", "GZG-C", 1.0, 1.0, false, 1.0, 0.0, Special::none, kLeadingPsi0,
     "EN 1990 6.5.3 (6.14b), Tab. A1.4"},
    {"GZG häufig", "GZG-H", 1.0, 1.0, false, 1.0, 0.0, Special::none, kLeadingPsi1,
     "EN 1990 6.5.3 (6.15b), Tab. A1.4"},
    {"GZG quasi-ständig", "GZG-Q", 1.0, 1.0, false, 1.0, 0.0, Special::none, kAllPsi2,
     "EN 1990 6.5.3 (6.16b), Tab. A1.4"},
};

constexpr Verification kVerificationsDin1055[] = {
    {"GZT ständig/vorübergehend", "GZT", 1.35, 1.00, true, 1.5, 0.0, Special::none, kLeadingPsi0,
     "DIN 1055-100 9.4, Tab. A.3"},
    {"GZT außergewöhnlich", "GZT-A", 1.0, 1.0, false, 1.0, 1.0, Special::accidental, kLeadingPsi1,
     "DIN 1055-100 9.4, Tab. A.3"},
    {"GZT Erdbeben", "GZT-E", 1.0, 1.0, false, 1.0, 1.0, Special::seismic, kAllPsi2,
     "DIN 1055-100 9.4"},
    {"GZG charakteristisch", "GZG-C", 1.0, 1.0, false, 1.0, 0.0, Special::none, kLeadingPsi0,
     "DIN 1055-100 10.4"},
    {"GZG häufig", "GZG-H", 1.0, 1.0, false, 1.0, 0.0, Special::none, kLeadingPsi1,
     "DIN 1055-100 10.4"},
    {"GZG quasi-ständig", "GZG-Q", 1.0, 1.0, false, 1.0, 0.0, Special::none, kAllPsi2,
     "DIN 1055-100 10.4"},
};

constexpr Verification kVerificationsSia[] = {
    {"Tragsicherheit ständig/vorübergehend", "TS", 1.35, 0.80, true, 1.5, 0.0, Special::none,
     kLeadingPsi0, "SIA 260 4.4.3.4, Tab. 1 (Typ 2)"},
    {"Tragsicherheit aussergewöhnlich/Erdbeben", "TS-A", 1.0, 1.0, false, 1.0, 1.0,
     Special::accidental_or_seismic, kAllPsi2, "SIA 260 4.4.3.5"},
    {"Gebrauchstauglichkeit selten", "GT-S", 1.0, 1.0, false, 1.0, 0.0, Special::none, kLeadingPsi0,
     "SIA 260 4.4.4"},
    {"Gebrauchstauglichkeit häufig", "GT-H", 1.0, 1.0, false, 1.0, 0.0, Special::none, kLeadingPsi1,
     "SIA 260 4.4.4"},
    {"Gebrauchstauglichkeit quasi-ständig", "GT-Q", 1.0, 1.0, false, 1.0, 0.0, Special::none,
     kAllPsi2, "SIA 260 4.4.4"},
};

constexpr Verification kVerificationsDin18800[] = {
    {"Grundkombinationen", "GK", 1.35, 1.00, true, 1.5, 0.0, Special::none, kDin18800Basic,
     "DIN 18800-1 7.2 (Grundkombinationen 1 und 2)"},
    {"Außergewöhnliche Kombinationen", "AK", 1.0, 1.0, false, 1.0, 1.0, Special::accidental,
     kAllFull, "DIN 18800-1 7.2 (außergewöhnliche Kombination)"},
    {"Gebrauchstauglichkeit", "GT", 1.0, 1.0, false, 1.0, 0.0, Special::none, kDin18800Basic,
     "DIN 18800-1 7.2 (Gebrauchstauglichkeit, gamma_F = 1.0)"},
};

constexpr DesignCode kCodes[] = {
    {"DIN 18800", "DIN 18800", kVerificationsDin18800, kGroupsDin18800},
    {"DIN 1055-100", "DIN 1055-100", kVerificationsDin1055, kGroupsDin1055},
    {"SIA 260:2003", "SIA 260:2003", kVerificationsSia, kGroupsSia},
    {"EC", "EN 1991", kVerificationsEn, kGroupsEn},
};

}  // namespace

std::span<const DesignCode> design_codes() {
    return kCodes;
}

const DesignCode* find_design_code(std::string_view name) {
    for (const DesignCode& code : kCodes) {
        if (name == code.name) return &code;
    }
    return nullptr;
}

Psi category_psi(const Category& category, double altitude) {
    if (category.altitude_dependent && altitude > kSnowAltitudeLimit) {
        return category.psi_above_1000m;
    }
    return category.psi;
}

}  // namespace rumo::combi
