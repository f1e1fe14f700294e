// Joining a member to members that cross it or pass near it: the crossing of two member axes (in a
// global plane or seen along a local axis of either member), the members that qualify as partners
// in each mode, and the operation that divides, extends and couples them.
#pragma once

#include <array>

#include "edit/edit_services.h"

namespace rumo {

// The modes of the intersect page: extend the first member to the crossing, cross both, or
// connect them along the local y or z axis of the first or the second member.
enum IntersectMode : int {
    INTERSECT_EXTEND = 5,
    INTERSECT_CROSS = 6,
    INTERSECT_M1_Y = 7,
    INTERSECT_M1_Z = 8,
    INTERSECT_M2_Y = 9,
    INTERSECT_M2_Z = 10,
};

// Plane modes of tbx_member_intersect: global, or the local frame of member 1 (0 gap along y,
// 1 gap along z) or of member 2 (2, 3).
constexpr int PLANE_GLOBAL = -1;
// Crossings need this much of a determinant of the two axis vectors [m²].
constexpr double PLANE_DET_MIN = 0.0005;

struct Intersection {
    bool ok = false;
    // g and h along the axes, rounded to 3 decimals: P1 = a1 + g·D1 on member 1, P2 = a2 + h·D2.
    double g = 0, h = 0;
    std::array<double, 3> p1{}, p2{};
    // -1 before the start, 1 beyond the end, 0 on the member (within MIN_PART_LENGTH of it).
    int side1 = 0, side2 = 0;
    double gap = 0;  // the residual across the plane [m]
};

// The point pair of members `m1` and `m2` when their axes meet within `tolerance` across the
// plane; not ok without a usable plane or when the members already meet at end points.
Intersection tbx_member_intersect(int m1, int m2, int plane_mode, double tolerance);

// Whether `m` qualifies as the partner of `m1` in `mode` (`limit` the tolerance in modes 5, 6 and
// the maximum distance in 7..10). In mode 5 member 1 must need an extension to the crossing; the
// partner is divided there when the crossing lies on it and left as it is when it does not.
bool intersect_candidate(int m1, int m, int mode, double limit, Intersection* out = nullptr);

struct IntersectOutcome {
    bool done = false;
    int node1 = 0, node2 = 0;  // the nodes at P1 and P2
    int extension = 0;         // the new member that extends member 1 (modes 5 and 6)
    int coupling = 0;          // the new coupling (modes 7..10)
};

// Joins `m1` and `m2` in `mode`: the node at each point is the first node within MIN_PART_LENGTH
// moved onto it, or a new one; members on which it lies are divided there, member 1 is extended to
// it, and with `make_coupling` the two nodes of modes 7..10 are coupled (named "%i-%i" after them).
IntersectOutcome intersect_apply(int m1, int m2, int mode, double limit, bool make_coupling,
                                 EditServices& services);

}  // namespace rumo
