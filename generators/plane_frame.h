// The plane single-span frame in the x-z plane (z pointing downwards): two columns and a gable
// roof of two rafters or a mono-pitch roof of one, clamped or pinned bases, an optional hinge,
// one material, four cross-sections and, with loads, the load cases self weight, snow, wind from
// +x and -x and sway imperfection, classified for the combinations that follow. The load rules
// (roof pitch, snow reduction, pressure coefficients) serve the hall as well.
#pragma once

#include "generators/frame_params.h"
#include "generators/gen_framework.h"

namespace rumo {

// Pressure coefficient of a roof slope of angle `beta` in degrees.
double frame_roof_coefficient(double beta);
// Snow reduction for a roof pitch of `alpha` degrees: 1 up to 30°, 0 from 70°.
double frame_snow_factor(double alpha);

// The line loads of a plane frame [kN/m] for a superposition code; all 0 without loads or for a
// code outside 0..3.
struct FrameLoads {
    double run = 0;            // s: half the width (gable) or the width (mono-pitch)
    double alpha = 0;          // roof pitch [degrees], negative when the ridge is lower
    double dead = 0;           // on the rafters, global z
    double snow = 0;           // projected z
    double wall_windward = 0;  // local z
    double roof_windward = 0;
    double roof_leeward = 0;
    double wall_leeward = 0;
    double wind_test = 0;  // load case 3 and 4 are written when this reaches 0.01
    double sway = 0;       // H / value of the relative sway imperfection
};
FrameLoads plane_frame_loads(const FrameParams& p, int code, bool loads);

// Load categories of wind (alternative variable group) and snow (additive variable group) for the
// combinations, by superposition code and the height of the site above sea level: the numbers the
// combination rules give "Wind" and the site's snow category; 0 for DIN 18800 and unknown codes.
struct FrameCategories {
    int wind = 0;
    int snow = 0;
};
FrameCategories frame_load_categories(int code, double height);

// Builds the frame after the replace-or-add question (source kind = loads flag). Sections 1, 2
// (left, right column) come from row 0 and 3, 4 (rafters) from row 1 of `sections`, by name; a
// row's own definition is stored in the position's section database when it holds none of that
// name. In an add, collectives the model holds are replaced only when the user agrees. Returns 1
// when the model was replaced, 2 when the frame was added, 0 when cancelled (nothing written).
int build_plane_frame(GenServices& services, bool loads, const FrameParams& p,
                      const MateRecord& material, const FrameSections& sections);

}  // namespace rumo
