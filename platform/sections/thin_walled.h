// Values of a thin-walled section. Area and second moments come from the real shape of the walls:
// walls are mitred where two of them meet at a corner, cut at the face of a wall they butt
// against, and corner radii add fillets or round off corners. Torsion, shear centre and warping
// use the mid-line model: St-Venant torsion of the open walls (with end and junction
// corrections; walls on a closed cell add three quarters of theirs) plus the closed cells by
// Bredt's formula (any number of cells, rounded corners following the mid-line arc), and the
// sectorial coordinate including the cells' shear flow.
#pragma once

#include <vector>

#include "platform/sections/geometry.h"
#include "platform/sections/section_records.h"

namespace rumo {

// A piece of a wall's mid-line between junctions, in object coordinates. `cell_flow` is the
// closed cells' St-Venant shear flow along it (start to end) per unit of G times the rate of
// twist; `omega1`, `omega2` the sectorial coordinate at its ends, normalised about the shear
// centre (0 without one).
struct MidLineEdge {
    int n1 = 0, n2 = 0;  // node numbers of the ends
    Vec2 a, b;
    double t1 = 0.0, t2 = 0.0;
    bool material = false;  // false for a connection without thickness
    bool in_cell = false;   // lies on a closed cell
    double cell_flow = 0.0;
    double omega1 = 0.0, omega2 = 0.0;
};

struct ThinWalledResult {
    Moments moments;  // of the real shape, about the object's origin
    double ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;  // object coordinates
    double it_open = 0.0;
    double it_cells = 0.0;
    bool has_shear_centre = false;
    Vec2 shear_centre;  // object coordinates
    double warping = 0.0;
    int node_count = 0;
    std::vector<MidLineEdge> midline;
    std::vector<TqeRecord>
        parts;  // one per mid-line edge; coordinates from the object's origin only
    SqsRecord sqs;
    std::vector<std::vector<Vec2>> contours;
};

// False when no line has a thickness (the section has no material).
bool analyse_thin_walled(const std::vector<WLine>& lines, ThinWalledResult& out);

}  // namespace rumo
