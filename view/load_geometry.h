// Where and how large the view draws loads: the placement of one load on its node or member
// (gl_load_geometry), the lengths of the largest arrows per load category, the arrow rows of
// distributed loads and the self weight of the members with its total. Plain arithmetic over
// the records; load_lists.h turns it into display lists.
#pragma once

#include <vector>

#include "store/records.h"

namespace rumo {

constexpr int LOAD_CATEGORIES = 5;  // displacements, forces, distributed, temperature, imperfection

// Arrows along a distributed load: n + 1 of them, n = whole metres of the loaded length, at
// least 2 and at most this.
constexpr int LOAD_MAX_ARROW_STEPS = 100;
int load_arrow_steps(double length);

// Places one load, interpreted as load type `type`: `values` the record's three values × `factor`
// (0 where the type has no such value), `pos[c][i]` coordinate c of point i (P0 = P2 start and
// P1 = P3 end of the loaded stretch; a node load has all four at the node), `loaded` the length
// of the stretch. Returns -1 when the target, or an end node of a target member, does not exist
// or lies outside the current group; -2 when the load cannot be placed (the points then lie at
// the member's middle) or all its values are 0; otherwise the category index 0..4.
int gl_load_geometry(const LastRecord& rec, int type, double values[3], double pos[3][4],
                     double* loaded, double factor);

// The length of the largest arrow of each category: factors[c] / 100 × min(radius / 10, 1).
void load_category_lengths(const int factors[LOAD_CATEGORIES], double model_radius,
                           double out[LOAD_CATEGORIES]);

// One drawn stretch of self weight: a segment of a member from `start` to `end` with the weight
// per length q_a, q_e [kN/m] at its ends.
struct SelfWeightSegment {
    int member = 0;
    double start[3] = {};
    double end[3] = {};
    double q_a = 0;
    double q_e = 0;
};

struct SelfWeight {
    double total = 0;  // sum over every member [kN]
    double q_max = 0;  // largest weight per length of the members in the current group
    std::vector<SelfWeightSegment> drawn;  // segments in the current group with a weight
};

// The self weight of every member of at least MEMBER_MIN_LENGTH, segment by segment: A·γ/10000
// per length (A [cm²] of the segment's section, at the start and the end of a haunch; γ [kN/m³]
// of its material), summed over the segment lengths (a length <= 0 runs to the member end).
SelfWeight self_weight_collect();

}  // namespace rumo
