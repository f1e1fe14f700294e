// The parameters of the spiral staircase dialog (173) and the straight staircase dialog (174):
// defaults, ranges, the shapes, the totals derived from the steps (or the steps from the totals)
// and what the dialogs show, as data, so the dialogs only show them and tests read them without a
// window.
#pragma once

#include <string>

#include "generators/frame_params.h"

namespace rumo {

constexpr int SPIRAL_SHAPES = 5;    // 0 spindle, 1/2 two stringers, 3/4 one middle stringer
constexpr int STRAIGHT_SHAPES = 4;  // 0/1 two stringers, 2/3 one middle stringer
// At most 49 steps keep the node and member numbers of each hundred (100.., 200.., 300..) apart.
constexpr int STAIR_MAX_STEPS = 49;

// The spiral staircase dialog's parameter block; the initial values are the defaults. Lengths in
// metres, angles in degrees, area loads in kN/m², line loads in kN/m, forces in kN.
struct SpiralStairParams {
    double inner_radius = 0.5;
    double step_width = 1.0;
    double step_height = 0.175;
    double step_angle = 15;
    double step_count = 20;
    double finish_load = 0.5;   // g1
    double railing_load = 0;    // g2
    double live_load = 3.5;     // p
    double moving_load = 2.0;   // P
    double load_offset = 0;     // e, > 0 outwards
    double steps_per_case = 3;  // steps of one imposed load case
    int turn_sense = 1;         // +1 turning left, -1 right
    int rise_sense = 1;         // +1 rising, -1 falling
    int shape = 0;
    int input_by_total = 0;  // 0: the steps are given, 1: the whole staircase
    int with_loads = 1;
    double total_height = 3.675;
    double total_angle = 315;
};

// The straight staircase dialog's parameter block.
struct StairParams {
    double going = 0.25;
    double step_width = 1.0;
    double step_height = 0.175;
    double pitch = 0;  // derived [degrees]
    double step_count = 20;
    double finish_load = 0.5;
    double railing_load = 0;
    double live_load = 3.5;
    double moving_load = 2.0;
    double load_offset = 0;  // e, > 0 to the right
    int rise_sense = 1;
    int shape = 0;
    int input_by_total = 0;
    int with_loads = 1;
    double total_length = 5.25;
    double total_height = 3.675;
};

// Ranges of the edits by control id (1400..1413), nullptr for an unknown control. The range of
// the load offset (1409) depends on the step width: stair_offset_range.
const FrameRange* spiral_range(int control);
const FrameRange* straight_range(int control);
FrameRange stair_offset_range(double step_width);

// The step count the generators use: truncated and held to 1..STAIR_MAX_STEPS.
int stair_steps(double step_count);
// Spiral: the risers above the steps, 1 for the spindle and the inclined stringers, 0 for the
// stepped ones; totals are (n + c) steps high.
int spiral_extra_step(int shape);
// Straight: 1 for the stepped stringers, 0 for the inclined ones; the flight has n + 1 - c risers.
int straight_stepped(int shape);

// gen_spiral_show_values and gen_stair_show_values without the window: with the steps given, the
// totals (and the pitch) follow; with the totals given, the step height and angle (or going)
// follow. A derived step value outside the range a typed one has is refused: the message names
// it, and the totals follow from the unchanged step values instead. Empty when accepted.
std::string spiral_derive(SpiralStairParams& p);
std::string straight_derive(StairParams& p);

// Accepts only a parameter block the dialog could have made: every value in its range. The
// message names the first value that is not; empty when all are.
std::string spiral_check(const SpiralStairParams& p);
std::string straight_check(const StairParams& p);

// What a dialog shows for its parameter block.
struct StairView {
    bool steps_editable = true;    // spiral 1402/1403, straight 1400/1402
    bool totals_editable = false;  // spiral 1412/1413, straight 1410/1412
    bool loads_enabled = true;     // spiral 1405..1410, straight 1405..1409
    bool inner_radius = true;      // spiral 2500, 1400, 2501
    std::string carrier;           // 2523, German
};
StairView spiral_view(const SpiralStairParams& p);
StairView straight_view(const StairParams& p);

// Tool tips of the shape buttons (German).
const char* spiral_shape_tip(int shape);
const char* straight_shape_tip(int shape);

}  // namespace rumo
