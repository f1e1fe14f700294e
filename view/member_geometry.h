// The geometry of members as the view and the editors need it: length, orientation and the
// lengths of the section segments, derived from the end nodes and written back into the member
// records; and distances between nodes.
#pragma once

#include "store/records.h"

namespace rumo {

// Shorter members are not drawn and get no segments.
constexpr double MEMBER_MIN_LENGTH = 0.001;

// Sets `length`, `phi_y` (inclination), `phi_z` (azimuth), `nseg` and `seg_len` of `s` from the
// positions of its end nodes (nullptr for a missing node, which counts as the origin) for the
// system type `sys_type`. A plane frame turns only about y. The segments follow the filled
// section slots; the last used one reaches the member end and none runs past it. Stored
// segment lengths below 0 count as 0, and at most MAX_SEGMENTS slots are used.
void member_geometry_update(StabRecord& s, const KnotRecord* a, const KnotRecord* b, int sys_type);

// The same from the end nodes as they are stored now.
void member_geometry_from_store(StabRecord& s, int sys_type);

// Recomputes the geometry of member `member` (< 1: every member) from the store, with the
// system type of the view's system record, and writes the records back.
void geo_update_members(int member);

// Distance or coordinate difference of d = position of node b - position of node a: modes 0, 1,
// 2 |dx|, |dy|, |dz|; 3 sqrt(dy² + dz²), 4 sqrt(dx² + dz²), 5 sqrt(dx² + dy²), 6 the length;
// 10, 11, 12 dx, dy, dz with sign; any other mode 1.0. With b = 0, a is a member and its end
// nodes are used. d is 0 when a node or the member is missing.
double geo_distance(int mode, int a, int b);

// The same between the nodes a and b only: never reads a member, so an end that is not set yet
// (0) measures nothing.
double geo_node_distance(int mode, int a, int b);

}  // namespace rumo
