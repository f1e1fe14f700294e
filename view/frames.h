// The local frames the view draws in: a member's frame (origin at its start node, x along its
// axis, turned by azimuth, inclination and the rotation about its axis) and the rotation of a
// local coordinate system. Both are Rz·Ry·Rx, the order in which the drawing turns about z, then
// y, then x; the matrices are column-major as OpenGL takes them, so the list builders multiply
// them in and the batches transform vertices on the CPU with the very same numbers.
#pragma once

#include "store/records.h"

namespace rumo {

// Rz(z)·Ry(y)·Rx(x), angles in radians, as a 4 × 4 column-major matrix without translation.
void rotation_zyx(double x, double y, double z, double out[16]);

// The member's rotation by `phi_z` (azimuth), `phi_y` (inclination) and `phi_x` of `s` [rad].
void member_rotation_matrix(const StabRecord& s, double out[16]);

// The member's frame: translation to node `a`, then the rotation by `phi_z` (azimuth), `phi_y`
// (inclination) and `phi_x` of `s` [rad].
void member_frame_matrix(const StabRecord& s, const KnotRecord& a, double out[16]);

// The rotation of a coordinate system by its angles `phi_z`, `phi_y`, `phi_x` [deg].
void kosy_rotation_matrix(const KosyRecord& k, double out[16]);

// m · (x, y, z, 1), the point part only.
void frame_apply(const double m[16], double x, double y, double z, double out[3]);

}  // namespace rumo
