// The combination rules of the design codes: per code its verifications with their partial
// factors and combination schemes, and its load groups with their categories and combination
// factors psi. Every number lives in the tables of design_codes.cpp beside the clause it comes
// from; the generator (combination_generator.h) only applies them.
//
// A load group says what kind of action it holds and how the load cases of one action combine:
// permanent and "additive" variable actions act with all their load cases together; "alternative"
// variable and accidental actions act with one load case at a time.
#pragma once

#include <span>
#include <string_view>

namespace rumo::combi {

enum class ActionKind {
    permanent,   // G: always present, gamma sup or (when allowed) gamma inf
    variable,    // Q: leading, accompanying or absent
    accidental,  // A: one at a time, only in the accidental verification
    seismic,     // AE: one at a time, only in the seismic verification
};

struct Psi {
    double psi0 = 0.0;
    double psi1 = 0.0;
    double psi2 = 0.0;
};

struct Category {
    const char* name;
    Psi psi;
    // A category whose factors change with the site (SIA snow): the factors for sites more than
    // 1000 m above sea level; `psi` then holds those at or below 1000 m.
    bool altitude_dependent = false;
    Psi psi_above_1000m{};
    const char* clause = "";
    // Only for the categories of an accidental group: the kind of its actions.
    ActionKind special = ActionKind::accidental;
};

struct LoadGroup {
    const char* name;
    ActionKind kind;  // permanent, variable or accidental (seismic is a category of the latter)
    bool exclusive;   // the load cases of one action are alternatives
    std::span<const Category> categories;
};

// Which representative value a variable action takes in a role.
enum class PsiChoice { none, one, psi0, psi1, psi2 };

// One way of combining the variable actions. With a leading choice other than `none`, each
// variable action leads in turn (factor gamma_q * leading value) while the others accompany or
// are absent, and one combination has no variable action at all; with `none` every variable
// action accompanies or is absent, and at least `min_present` of them are present.
struct Scheme {
    PsiChoice leading;
    PsiChoice accompanying;
    int min_present = 0;
    const char* label = "";  // follows the verification's short name in the type text
};

enum class Special { none, accidental, seismic, accidental_or_seismic };

struct Verification {
    const char* name;
    const char* short_name;  // opens the type text of each combination
    double gamma_g_sup;
    double gamma_g_inf;
    bool scaled_by_g_factor;  // the session's "GInfFactor" multiplies gamma_g_sup
    double gamma_q;
    double gamma_a;   // factor of the accidental or seismic action
    Special special;  // which action, one at a time, every combination holds
    std::span<const Scheme> schemes;
    const char* clause;
};

struct DesignCode {
    const char* name;          // the name sessions are set to
    const char* display_name;  // the name shown to the user
    std::span<const Verification> verifications;
    std::span<const LoadGroup> groups;
};

// The codes in their index order: "DIN 18800", "DIN 1055-100", "SIA 260:2003", "EC".
std::span<const DesignCode> design_codes();

// The code of that session name, or nullptr.
const DesignCode* find_design_code(std::string_view name);

// Sites higher than this [m above sea level] take the second snow row.
inline constexpr double kSnowAltitudeLimit = 1000.0;

// The combination factors of a category at a site `altitude` metres above sea level.
Psi category_psi(const Category& category, double altitude);

}  // namespace rumo::combi
