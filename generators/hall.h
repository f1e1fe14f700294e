// The single-nave hall: a row of equal plane frames (gable or mono-pitch, as the plane frame)
// standing at equal distances along y, purlins between neighbouring frames, cross bracing of the
// walls and the roof in the first bay and, with loads, self weight, snow and wind on the purlins
// and columns, gable wind on the first frame, sway imperfections and their combinations.
//
// Frame i (0..bay_count) starts at node (i + 1)·100 + 1; its members carry the number of their
// first node, a purlin the number of the node it ends at plus bay_count·100, the bracing 180..187
// (mono-pitch 180..185).
#pragma once

#include "generators/frame_params.h"
#include "generators/gen_framework.h"

namespace rumo {

// The loads per purlin [kN/m] and per column [kN/m] of an inner frame, and the gable wind
// pressure, for a superposition code; all 0 without loads or for a code outside 0..3.
struct HallLoads {
    int n = 0;         // purlin spacings per slope
    double run = 0;    // s: half the width (gable) or the width (mono-pitch)
    double dx = 0;     // purlin spacing in plan
    double dz = 0;     // its height step (eaves minus ridge height, per spacing)
    double d = 0;      // purlin spacing along the slope
    double alpha = 0;  // roof pitch [degrees], for the load rules
    double pitch = 0;  // the same in radians: the purlins' rotation about their axis
    double dead = 0;   // gP, global z
    double snow = 0;   // projected z
    double wall_windward = 0;
    double wall_leeward = 0;
    double roof_windward = 0;
    double roof_leeward = 0;
    double ridge_x = 0;  // the wind of both slopes on the ridge purlin, global x
    double ridge_z = 0;  // and projected z
    double gable = 0;    // wy [kN/m²]
    double wind_test = 0;
    double sway = 0;
};
HallLoads hall_loads(const FrameParams& p, int code, bool loads);

// The gable wind forces of the first frame [kN]: at each eaves node (gable) or at the low eaves
// node (mono-pitch), and at the ridge node (gable) or the high eaves node (mono-pitch).
struct HallGableForces {
    double eaves = 0;
    double ridge = 0;
};
HallGableForces hall_gable_forces(const FrameParams& p, double wy);

// Builds the hall after the replace-or-add question (source kind = loads flag). Section rows
// 0..4 of `sections` (columns, rafters, purlins, roof bracing, wall bracing) are taken by name;
// a row's own definition is stored in the position's section database when it holds none of that
// name. The bracing gets a copy of the material without weight. In an add, collectives the model
// holds are replaced only when the user agrees. Returns 1 when the model was replaced, 2 when the
// hall was added, 0 when cancelled (nothing written).
int build_hall(GenServices& services, bool loads, const FrameParams& p, const MateRecord& material,
               const FrameSections& sections);

}  // namespace rumo
