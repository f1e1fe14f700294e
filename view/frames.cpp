// Member and coordinate-system frames; see frames.h.
#include "view/frames.h"

#include <cmath>

namespace rumo {

// Builds the 4 × 4 column-major matrices that place local coordinates in the model and applies
// them to points. One closed-form rotation in radians serves both members and coordinate systems;
// the latter are converted from degrees first. frame_apply leaves out the bottom row, which is 0,
// 0, 0, 1 in these matrices.
void rotation_zyx(double x, double y, double z, double out[16]) {
    const double sa = std::sin(x), ca = std::cos(x);
    const double sb = std::sin(y), cb = std::cos(y);
    const double sc = std::sin(z), cc = std::cos(z);
    out[0] = cb * cc;
    out[1] = cb * sc;
    out[2] = -sb;
    out[3] = 0;
    out[4] = sa * sb * cc - ca * sc;
    out[5] = sa * sb * sc + ca * cc;
    out[6] = sa * cb;
    out[7] = 0;
    out[8] = ca * sb * cc + sa * sc;
    out[9] = ca * sb * sc - sa * cc;
    out[10] = ca * cb;
    out[11] = 0;
    out[12] = out[13] = out[14] = 0;
    out[15] = 1;
}

void member_rotation_matrix(const StabRecord& s, double out[16]) {
    rotation_zyx(s.phi_x, s.phi_y, s.phi_z, out);
}

void member_frame_matrix(const StabRecord& s, const KnotRecord& a, double out[16]) {
    member_rotation_matrix(s, out);
    // Set after the rotation, which writes all 16 elements and would reset the node's position to
    // zero.
    out[12] = a.x;
    out[13] = a.y;
    out[14] = a.z;
}

void kosy_rotation_matrix(const KosyRecord& k, double out[16]) {
    const double d = std::atan(1.0) / 45;
    rotation_zyx(k.phi_x * d, k.phi_y * d, k.phi_z * d, out);
}

void frame_apply(const double m[16], double x, double y, double z, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

}  // namespace rumo
