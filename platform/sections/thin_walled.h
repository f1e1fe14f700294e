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

struct ThinWalledResult {
    Moments moments;  // of the real shape, about the object's origin
    double ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;  // object coordinates
    double it_open = 0.0;
    double it_cells = 0.0;
    bool has_shear_centre = false;
    Vec2 shear_centre;  // object coordinates
    double warping = 0.0;
    std::vector<TqeRecord> parts;  // coordinates from the object's origin only
    SqsRecord sqs;
    std::vector<std::vector<Vec2>> contours;
};

// False when no line has a thickness (the section has no material).
bool analyse_thin_walled(const std::vector<WLine>& lines, ThinWalledResult& out);

}  // namespace rumo
