// The plastic check written into the open result document: the forces, the plastic resistances,
// the utilisation (plastic_check.h) and a picture of the section in the projection set last.
#pragma once

#include <string_view>

#include "platform/sections/section_picture.h"

namespace rumo {

// The projection of the section pictures that follow: the axis angles of x, y, z in degrees and
// their scale factors. Returns 1.
int TEQEXT_SetCheckParams(double angle_x, double angle_y, double angle_z, double scale_x,
                          double scale_y, double scale_z);
// The projection set last; the section blocks of the input data draw in it too.
Projection check_projection();

// Writes the plastic check of section object `object` under `forces` (N, Vy, Vz, Mx, My, Mz, Mxs,
// Mw; kN, kNm) with the design yield strength `fyd` [N/mm2] into the open RTF document, headed by
// the two titles (plain text, shown as typed). `result` (when given) receives the utilisation.
// Returns 1 when written; 0 when no document is open, or the object has no values.
int TEQEXT_Check(int object, double* result, double fyd, const double* forces,
                 std::string_view title1, std::string_view title2);

}  // namespace rumo
