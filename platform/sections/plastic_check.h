// The plastic check of thin-walled sections: the utilisation of a section under the internal
// forces N, Vy, Vz, Mx, My, Mz when the section may yield wholly, comparable with the elastic
// stress utilisation (1.0 = limit). Forces in kN and kNm in the principal axes of the section's
// values (the member's axes), strengths in N/mm2.
//
// Method (partial internal forces with redistribution, on the mid-line model):
// - Shear forces are spread over the walls with a uniform stress in each wall, the distribution
//   of least squares that carries Vy and Vz: walls along a force share it by their areas (the web
//   of an I carries Vz alone). Primary torsion adds its elastic stress at the wall's faces (Mx t/It
//   in open walls, Bredt in cells), on the safe side. A shear force no wall runs along (a single
//   plate across it) leaves the plastic method: the elastic utilisation is returned.
// - Each wall is cut into fibres along its mid-line; a fibre's yield strength is reduced by its
//   shear stress after von Mises, f = sqrt(fyd^2 - 3 tau^2).
// - The forces are scaled by the largest factor for which normal stresses within +-f of every
//   fibre carry N, My and Mz: a linear programme, solved through its dual (the least of
//   sum f_i |w . a_i| over w . F = 1, a convex function minimised exactly along one direction by a
//   weighted median and along the other by golden sections), the shear's share found by bisection
//   on the factor. The utilisation is 1 / factor.
// A normal force or moment that the mid-line cannot carry at all (a single plate bent about its
// thickness) returns the elastic utilisation as well. Warping (Mxs, Mw) is not part of the
// plastic check. Solid sections and sections given by values return the elastic utilisation: the
// largest sqrt(sigma^2 + 3 tau^2) / fyd over their stress points.
#pragma once

#include <string_view>

namespace rumo {

// The utilisation of section object `object` under `forces` (N, Vy, Vz, Mx, My, Mz, Mxs, Mw) with
// the design yield strength `fyd`. (-1, 0.0, nullptr) resets the count of checks and returns 0;
// object -2 returns the number of checks made since the last reset (the test dialog shows it).
// A negative value when the object has no values or fyd is not positive.
double TEQEXT_CheckValue(int object, double fyd, const double* forces);

// The elastic von Mises utilisation over the section's stress points, -1 without values.
double elastic_check_value(int object, double fyd, const double forces[8]);

}  // namespace rumo
