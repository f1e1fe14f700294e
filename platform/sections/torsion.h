// St-Venant torsion constants of solid sections: the series solution of the rectangle and a
// numerical solution of Prandtl's stress function on any set of polygons.
#pragma once

#include <vector>

#include "platform/sections/geometry.h"

namespace rumo {

// Torsion constant of a solid rectangle with sides a and b (any order), cm4.
double rectangle_torsion(double a, double b);

// Torsion constant of the region bounded by `rings` (closed polygons, any orientation; a ring
// inside an odd number of others bounds a hole). Solves the stress-function equation on a square
// grid of about `target_nodes` points inside the material, with the boundary cut exactly where it
// crosses grid lines (second-order accurate), and the circulation condition on every hole.
// Returns a negative value when the region is empty.
double prandtl_torsion(const std::vector<std::vector<Vec2>>& rings, int target_nodes = 20000);

struct SolidTorsion {
    double torsion = -1.0;  // negative when the region is empty or cannot be gridded
    bool has_shear_centre = false;
    Vec2 shear_centre;     // object coordinates
    double warping = 0.0;  // warping constant about the shear centre, cm6
};

// The torsion constant as prandtl_torsion, and from the same solution the warping function
// (integrated from the stress function's gradient along the grid), which gives the shear centre
// (the pole about which the warping function is least) and the warping constant.
SolidTorsion solid_torsion(const std::vector<std::vector<Vec2>>& rings, int target_nodes = 20000);

// The grid size the section values of solid sections are computed with (about 20000 nodes unless
// set; at least 100). A coarser grid gives coarser values sooner: for callers that are after
// something else than the values, such as the fuzz target of the position's sections.
void set_solid_grid_nodes(int target_nodes);
int solid_grid_nodes();

}  // namespace rumo
