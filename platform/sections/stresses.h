// Stress factors at the points of a section's partial elements: the stress at a point per unit
// of each internal force, for the stress searches, the stress tables and the plastic check.
//
// The section computation stores in every partial element what its points' factors are made of
// (the element's stress data); TEQEXT_Stresses then needs nothing but the section's values and
// the element's record, so that callers may hold copies of both.
//
// Forces act in the principal axes of the values (1 = eta, 2 = zeta, turned by the angle at
// index 7 from y and z): N through the centroid, Vy and Vz through the shear centre, My about
// axis 1 and Mz about axis 2 in the right-handed sense, so that
//   sigma = N/A + My zeta/I1 - Mz eta/I2 + Mw omega/Iw,
// Mx the primary (St-Venant) and Mxs the secondary torsion about the shear centre, Mw the
// bimoment with Mxs = dMw/dx. A shear stress is counted positive in the element's direction
// (from its first point to its second).
//
// Methods by section class (the section type divided by 100):
// - 1, thin-walled, edges -1 and +1 (the right and the left face of the wall, looking along it;
//   0 gives the mid-line): normal stresses at the face point; the warping stress from the
//   sectorial coordinate of the mid-line, normalised about the shear centre and running linearly
//   along each element; the shear flow of Vy, Vz and Mxs on the mid-line by the first moments of
//   the open branches, each closed cell taking the circulating flow that makes its walls'
//   longitudinal displacement close (connections without thickness pass flow on as rigid
//   links), spread evenly over the thickness; the shear flow of a load comes from the mid-line's
//   own moments, so that it adds up to exactly that load. Primary torsion: the cells' Bredt flow
//   Mx q/It over the thickness, plus the St-Venant part across the wall, Mx t/It at the faces of
//   an open wall and half that on a wall of a cell (the share that makes a thick ring exact);
//   It is the sum of the values at indexes 11 and 12.
// - 2, solid, edge 0 (the outline): normal stresses at the point; no warping stress; shear from
//   Vy and Vz as the mean shear stress over the chord through the point across the force's
//   direction (S / (I b), positive in the force's direction), sampled at the element's ends and
//   middle and interpolated by a parabola (exact for a rectangle's sides); primary torsion along
//   the outline from the series solution on a rectangle, and Mx r/It (r from the shear centre;
//   exact for circles and rings) on any other outline.
// - 3, given by static values, edge +1: the element's points are fibre points with normal
//   stresses only.
// - 4 and above have no stress points.
#pragma once

#include "platform/sections/section_records.h"

namespace rumo {

// Indexes of the eight factors. With forces in kN, kNm and kNm2 the stresses in N/mm2 are
// 10 N k0, 1000 My k1, 1000 Mz k2, 100000 Mw k3, 10 Vy k4, 10 Vz k5, 1000 Mx k6, 1000 Mxs k7.
enum StressFactor : int {
    K_N = 0,
    K_MY = 1,
    K_MZ = 2,
    K_MW = 3,
    K_VY = 4,
    K_VZ = 5,
    K_MX = 6,
    K_MXS = 7,
    K_COUNT = 8
};

enum StressStatus : int {
    STRESS_OK = 0,
    STRESS_NO_POINT = 1,    // no stresses there: a connection, an edge the type has not, type 400+
    STRESS_BAD_INPUT = -1,  // values or element unusable (no area, no thickness, not a number)
};

// The factors of the point at relative `position` (0 to 1) along `part` on `edge`. On any status
// but STRESS_OK all eight are 0. The two reserved arguments are not used.
int TEQEXT_Stresses(SectionValues values, TqeRecord part, int type, int edge, double position,
                    int reserved1, int reserved2, double out[K_COUNT]);

}  // namespace rumo
