// Load combinations of the design codes: collectives generated through the load-combination
// library, and the superposition that finds the governing value of a result over several cases
// (alternative collectives, the load cases of one action, the combinations of a design code, the
// modal responses of the earthquake check), with timber results divided by k_mod.
//
// One superposition is prepared at a time (module state): combi_prepare, then combi_extreme per
// result value, then combi_close. Called from one thread at a time; no locks.
#pragma once

#include <string>

namespace rumo {

// Result-set kinds that the superposition serves.
constexpr int RSET_NB_GROUP = 22;     // alternative collectives of the nonlinear calculation
constexpr int RSET_N1_GROUP = 24;     // the same over first-iteration results
constexpr int RSET_DB_SPECTRUM = 33;  // earthquake, one direction (index 1..3 for h, o, v)
constexpr int RSET_DB_QUAKE = 43;     // earthquake, all directions plus the static case
constexpr int RSET_LB_ACTION = 41;    // the load cases of one action (index = the action)
constexpr int RSET_LB_LADEX = 51;     // one verification (index = verification + 1)

constexpr int MAX_ACTIONS = 15;

// Load-duration classes.
constexpr int KLED_PERMANENT = 0;
constexpr int KLED_LONG = 1;
constexpr int KLED_MEDIUM = 2;
constexpr int KLED_SHORT = 3;
constexpr int KLED_INSTANT = 4;
constexpr int KLED_SHORT_INSTANT = 5;

// The class that governs where classes a and b meet: the later one in the order 0, 1, 2, 3, 5, 4.
int kled_governing(int a, int b);

// k_mod of a timber selector (service class + 10 x timber kind) and a load-duration class; 1.0
// when the class is outside 0..5 or the service class outside 1..3.
double timber_kmod(int selector, int kled);

// Design code `code` mod 100 (limited to 0..3) by the name the combination library knows; 100 and
// above give the display name.
const char* norm_name(int code);

// Verifications offered for design-code index `index` (limited to 3); a negative index gives the
// number of codes.
int norm_value(int index);

// Generates the collectives of one verification (0-based) of a design code (0..3) as nonlinear
// collectives. `protocol` != 0 writes the library's protocol beside the position ("~LK.rtf");
// `plus` / `minus` add per imperfection load case a collective with it at +1 / -1; `duration` is
// handed to the library with each action; `replace` 0 keeps the collectives, 1 deletes all, 2 those
// of superposition group `letter` (0..25); h the height above sea level [m], gamma_g the partial
// factor of permanent actions. Every collective then carries the governing load-duration class of
// its load cases (koll_update_types). Returns the number stored, its negative when the limit of
// MAX_COLLECTIVES stopped the generation, 0 for an unknown code or verification or when no load
// case has an action.
int combi_generate(int code, int verification, int protocol, int plus, int minus, int duration,
                   int replace, int letter, double h, double gamma_g);
// The protocol's file: the current position's path without extension + "~LK.rtf"; empty without
// a position.
std::string combi_protocol_path();

// Ends a previous superposition and prepares the one of result-set kind `kind` with set `index`.
void combi_prepare(int kind, int index);

// Finds, among m cases (numbers in `cases`, each with n values in `values`, case by case), the
// governing combination of value column / 2 (even column: its greatest value, odd: its smallest).
// Writes the combination's n values to `out` and its load-duration class to `kled` (when given)
// and returns its number: the collective for kinds 22 and 24, the combination + 1 for 51, the
// leading earthquake direction + 1 for 33 and 43. Returns 0 with zeros when no case qualifies.
int combi_extreme(int m, int n, int column, const int* cases, const double* values, double* out,
                  double threshold, int* kled);

void combi_close();
// The prepared kind, 0 when none.
int combi_mode();
// The combinations of the prepared verification (kind 51); -1 when another kind or none is
// prepared.
int combi_count();
// Sets the timber selector of the prepared superposition (combi_prepare resets it to 0).
void combi_set_timber_class(int selector);

// Modal superposition of one earthquake direction, exposed for its tests: the contributions of
// the modes (factor f_i times their n values), grouped while the frequency ratio of neighbouring
// contributing modes stays at 0.9 or above (equal sign on value j within a group), then the
// groups combined by the square root of the sum of squares, signed per value. Modes whose
// contribution to value j is at most `threshold` in magnitude are left out.
void quake_superpose(int modes, int n, int j, const double* freq, const double* factor,
                     const double* values, double threshold, double* out);

}  // namespace rumo
