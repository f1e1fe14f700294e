// The spiral and the straight staircase as space frames (z pointing downwards, so a rising
// staircase goes towards negative z): a spindle or one or two stringers, inclined or stepped, a
// member per step or two half-step members on a single stringer, supports at the foot and the
// head, one material, two cross-sections (steps; spindle or stringers) and, with loads, self
// weight and finish, railing, imposed and moving loads in load cases of their own.
//
// Numbering: nodes from 100, 200 and 300 on, members from 101, 201 and 301 on, load cases from 1
// (1 self weight, 2 railing when there is one, then the imposed and the moving cases).
#pragma once

#include <array>

#include "generators/frame_params.h"
#include "generators/gen_framework.h"
#include "generators/stair_params.h"

namespace rumo {

// The two section rows of a staircase dialog: [0] the steps, [1] the spindle or stringers.
using StairSections = std::array<FrameSection, 2>;
StairSections stair_default_sections();

// The load values of a step, all 0 without loads. Spiral: per metre of radius (line loads grow
// with the radius, the chord of the step at unit radius times the area load). Straight: per metre
// of step.
struct StairLoads {
    double dead = 0;     // spiral W = 2 g1 sin(angle/2), straight J = g1 · going
    double railing = 0;  // spiral S = g2 · angle [rad], straight G = g2 · going
    double imposed = 0;  // spiral U = 2 p sin(angle/2), straight H = p · going
    double moving = 0;   // V = P [kN]
};
StairLoads spiral_loads(const SpiralStairParams& p);
StairLoads straight_loads(const StairParams& p);

// The load cases the loads need: np permanent ones (self weight, railing), nl imposed ones from
// `imposed_first` on, nm moving ones (one per step) from `moving_first` on.
struct StairLoadPlan {
    int np = 1;
    int nl = 0;
    int nm = 0;
    int imposed_first = 2;
    int moving_first = 2;
};
// `imposed_cases` is the number of imposed cases when the imposed load is present.
StairLoadPlan stair_load_plan(const StairLoads& l, int steps, int imposed_cases);

// Where the moving force of a step acts, for a force `d` metres from the inner (left) end of a
// step `width` wide: at a node, or on a member at a distance from its start.
enum class StairForceAt { inner_node, step, middle_node, outer_node, inner_half, outer_half };
struct StairForcePlace {
    StairForceAt at = StairForceAt::inner_node;
    double position = 0;  // on a member [m]
};
// `split`: the step is two half-step members meeting at the stringer in its middle.
StairForcePlace stair_force_place(double d, double width, bool split);

// Builds the staircase after the replace-or-add question (source kind = loads flag). The
// sections are taken by name; a row's own definition is stored in the position's section
// database when it holds none of that name. A parameter block outside the dialog's ranges is
// refused with a message before anything is asked. Returns 1 when the model was replaced, 2
// when the staircase was added, 0 when cancelled or refused (nothing written).
int build_spiral_staircase(GenServices& services, const SpiralStairParams& p,
                           const MateRecord& material, const StairSections& sections);
int build_straight_staircase(GenServices& services, const StairParams& p,
                             const MateRecord& material, const StairSections& sections);

}  // namespace rumo
