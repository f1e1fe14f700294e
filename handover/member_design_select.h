// Choosing the nonlinear collectives of a member-design position: which collectives of one letter
// hold an extreme internal force somewhere in the chain's group (they are starred), the lines of
// the collective list, and whether the picked collectives stay within the design program's load
// limit of 400 concentrated and 400 distributed loads.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace rumo {

// Criteria 0..11: maximum (even) and minimum (odd) of N, Vy, Vz, Mx, My, Mz; 12 the steel
// utilisation S/R. Bit i of the mask ticks criterion i; MEMBER_DESIGN_ONLY_STARRED lists only
// starred collectives.
constexpr int MEMBER_DESIGN_CRITERIA = 13;
constexpr int MEMBER_DESIGN_CRITERION_SR = 12;
constexpr int MEMBER_DESIGN_ONLY_STARRED = 1 << 20;
constexpr int MEMBER_DESIGN_INITIAL_MASK = 4034;
constexpr int MEMBER_DESIGN_LOAD_LIMIT = 400;

// Per criterion the collective holding the extreme (0 none) and that extreme.
extern std::array<int, MEMBER_DESIGN_CRITERIA> g_nb_extreme_holder;
extern std::array<double, MEMBER_DESIGN_CRITERIA> g_nb_extreme_value;

// One point of the search: `rows` collectives with six forces each (N, Vy, Vz, Mx, My, Mz).
// Updates the holders of criteria 0..11 for the active degrees of freedom from the prepared
// superposition (combi_extreme); ties go to the later point.
void member_design_nb_point(const std::array<bool, 6>& active, int rows, const int* cases,
                            const double* values);

// The whole search over the members of the system's current group for collective letter
// `letter`: clears holders and every collective mark first.
void member_design_nb_search(int letter);

// Whether criterion box `criterion` can be ticked in a system whose active degrees of freedom are
// `active`: criterion 2k needs the force of degree of freedom k; S/R needs steel in the system.
bool member_design_criterion_enabled(int criterion, const std::array<bool, 6>& active,
                                     bool steel_in_system);

struct CollectiveLine {
    std::string text;  // "*\tA3" or " \tA3"
    int collective = 0;
    bool selected = false;
};

// The list of the collectives with nonlinear status 1 and letter `letter`, in sorted order;
// sets bit 0 of the listed collectives' marks and clears it for the others.
std::vector<CollectiveLine> member_design_nb_list(int letter, int mask);

// Sets or clears the picked bit of every listed collective: picked are those in `picked`.
void member_design_nb_pick(const std::vector<int>& picked);

// Counts the loads of the picked collectives of `letter` along g_member_chain: 1 when they fit,
// else 0 with `message` set (empty for a letter below 0).
int member_design_count_loads(int letter, double force_limit, double moment_limit,
                              std::string& message);

// The running totals of one collective's loads; exposed for the tests of the counting rules.
struct LoadTotals {
    int a = 0;  // concentrated loads
    int b = 0;  // distributed loads
};
// Adds the loads of one prepared member load (type, start and end on the axis, six components)
// with factor `factor` in the segment [s0, s1] of its member.
void member_design_count_load(int type, double a, double b, const double* comp, double factor,
                              double s0, double s1, LoadTotals& totals);

}  // namespace rumo
