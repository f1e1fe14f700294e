// Defaults, ranges, derived values and show rules of the staircase dialogs.
#include "generators/stair_params.h"

#include <algorithm>
#include <cmath>

#include "generators/gen_texts.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

// Supplies the staircase dialogs with limits, dependent values and display states. The tables give
// minimum, maximum and decimals per control number, and the checks and derivations look them up
// there. Deriving fills in whichever of step values and totals was not entered; checking returns
// the first complaint as text, where an empty string means acceptance. The view functions only
// translate the parameters into what is enabled or shown.
constexpr FrameRange kSpiralRanges[] = {
    {1400, 0.1, 10, 3}, {1401, 0.1, 10, 3}, {1402, 0.002, 1, 3}, {1403, 0.002, 45, 3},
    {1404, 1, 49, 0},   {1405, 0, 10, 2},   {1406, 0, 10, 2},    {1407, 0, 10, 2},
    {1408, 0, 10, 2},   {1410, 1, 49, 0},   {1412, 0.1, 50, 3},  {1413, 0.1, 2250, 3},
};

// The same control number can mean something else than in the spiral table: 1400 is the going
// here, up to 1, but the inner radius there, up to 10. A value must therefore be checked against
// its own staircase's table.
constexpr FrameRange kStraightRanges[] = {
    {1400, 0.002, 1, 3}, {1401, 0.1, 10, 3}, {1402, 0.002, 1, 3}, {1404, 1, 49, 0},
    {1405, 0, 10, 2},    {1406, 0, 10, 2},   {1407, 0, 10, 2},    {1408, 0, 10, 2},
    {1410, 0.1, 50, 3},  {1412, 0.1, 50, 3},
};

// An unknown control gives nullptr. The checks below dereference the result directly, so each
// control they name needs an entry in the matching table.
template <size_t N>
const FrameRange* find_range(const FrameRange (&ranges)[N], int control) {
    for (const FrameRange& r : ranges)
        if (r.control == control) return &r;
    return nullptr;
}

// Empty when `value` lies in the range of `control`, else "label: value > max !" as the typed
// check words it.
std::string out_of_range(const FrameRange& r, const char* label, double value) {
    // Both limits are themselves allowed. For a range of 0.002 to 1 with three decimals, a height
    // of 1.2 gives "Höhe: 1.200 > 1.000 !". A NaN fails both comparisons and so ends up in the
    // message too.
    const bool low = value < r.min;
    if (!low && value <= r.max) return {};
    return gen_translate(label) + ": " +
           format_c("%.*lf %s %.*lf !", r.decimals, value, low ? "<" : ">", r.decimals,
                    low ? r.min : r.max);
}

struct Checked {
    int control;
    const char* label;
    double value;
};

// The lookup is passed as a function so that one loop serves both staircases. Only the first
// violation is returned, which makes the order of the list the order of the complaints.
template <size_t N>
std::string first_out_of_range(const FrameRange* (*range)(int), const Checked (&values)[N]) {
    for (const Checked& c : values) {
        // NaN passes no comparison: refuse it as well.
        if (std::isnan(c.value)) return gen_translate(c.label) + ": nan !";
        std::string m = out_of_range(*range(c.control), c.label, c.value);
        if (!m.empty()) return m;
    }
    return {};
}

std::string offset_check(double width, double offset) {
    if (std::isnan(offset)) return gen_translate("Ausmitte") + ": nan !";
    return out_of_range(stair_offset_range(width), "Ausmitte", offset);
}

std::string sense_check(int sense, const char* label) {
    return sense == 1 || sense == -1 ? std::string()
                                     : gen_translate(label) + ": " + std::to_string(sense) + " !";
}

// atan(1) is 45 degrees in radians, so the quotient is the conversion factor.
double degrees(double radians) {
    return radians * 45 / std::atan(1.0);
}

}  // namespace

const FrameRange* spiral_range(int control) {
    return find_range(kSpiralRanges, control);
}

const FrameRange* straight_range(int control) {
    return find_range(kStraightRanges, control);
}

FrameRange stair_offset_range(double step_width) {
    return {1409, -step_width / 2, step_width / 2, 2};
}

int stair_steps(double step_count) {
    // The negated comparison also sends NaN to 1. Both limits are applied before the cast, since
    // converting a double that does not fit an int is undefined. Fractions are cut off: 12.9 gives
    // 12.
    if (!(step_count >= 1)) return 1;
    if (step_count >= STAIR_MAX_STEPS) return STAIR_MAX_STEPS;
    return static_cast<int>(step_count);
}

int spiral_extra_step(int shape) {
    // Shapes 0 to 4 give 1, 1, 0, 1, 0: the stepped shapes 2 and 4 have as many rises as steps,
    // the others one more.
    return shape == 0 ? 1 : shape % 2;
}

int straight_stepped(int shape) {
    return shape % 2;
}

std::string spiral_derive(SpiralStairParams& p) {
    const int rises = stair_steps(p.step_count) + spiral_extra_step(p.shape);
    std::string refused;
    // With 15 steps and shape 0 there are 16 rises, so a total height of 3.2 gives 0.2 per step.
    // Both quotients are tested before either is stored, so a refusal leaves the old step values
    // intact. The divisor is at least 1 because stair_steps never returns less.
    if (p.input_by_total == 1) {
        const double h = p.total_height / rises;
        const double angle = p.total_angle / rises;
        refused = out_of_range(*spiral_range(1402), "Höhe", h);
        if (refused.empty()) refused = out_of_range(*spiral_range(1403), "Winkeldifferenz", angle);
        if (refused.empty()) {
            p.step_height = h;
            p.step_angle = angle;
            return {};
        }
    }
    // Reached when the steps were entered, but also after refused totals. The totals are then
    // recalculated from the unchanged step values, so the two groups agree again while the message
    // is returned.
    p.total_height = rises * p.step_height;
    p.total_angle = rises * p.step_angle;
    return refused;
}

std::string straight_derive(StairParams& p) {
    const int rises = stair_steps(p.step_count) + 1 - straight_stepped(p.shape);
    std::string refused;
    if (p.input_by_total == 1) {
        const double h = p.total_height / rises;
        const double going = p.total_length / rises;
        refused = out_of_range(*straight_range(1402), "Höhe", h);
        if (refused.empty()) refused = out_of_range(*straight_range(1400), "Auftritt", going);
        if (refused.empty()) {
            p.step_height = h;
            p.going = going;
            // The ratio of the totals equals that of a single step, as both were divided by the
            // same number of rises. The range check on the going has already excluded a total
            // length of 0.
            p.pitch = degrees(std::atan(p.total_height / p.total_length));
            return {};
        }
    }
    p.total_height = rises * p.step_height;
    p.total_length = rises * p.going;
    p.pitch = degrees(std::atan(p.step_height / p.going));
    return refused;
}

std::string spiral_check(const SpiralStairParams& p) {
    if (p.shape < 0 || p.shape >= SPIRAL_SHAPES)
        return gen_translate("Form") + ": " + std::to_string(p.shape) + " !";
    const Checked values[] = {{1400, "Innenradius", p.inner_radius},
                              {1401, "Stufenbreite", p.step_width},
                              {1402, "Höhe", p.step_height},
                              {1403, "Winkeldifferenz", p.step_angle},
                              {1404, "Anzahl der Stufen", p.step_count},
                              {1405, "Stufen, Belag", p.finish_load},
                              {1406, "Geländer", p.railing_load},
                              {1407, "Verkehrslast", p.live_load},
                              {1408, "Wanderlast", p.moving_load},
                              {1410, "Stufe(n)/Lastfall", p.steps_per_case}};
    std::string m = first_out_of_range(spiral_range, values);
    // The offset comes after the table values because its limits are derived from the step width,
    // which has passed its own check by then.
    if (m.empty()) m = offset_check(p.step_width, p.load_offset);
    if (m.empty()) m = sense_check(p.turn_sense, "linksdrehend");
    if (m.empty()) m = sense_check(p.rise_sense, "steigend");
    return m;
}

std::string straight_check(const StairParams& p) {
    if (p.shape < 0 || p.shape >= STRAIGHT_SHAPES)
        return gen_translate("Form") + ": " + std::to_string(p.shape) + " !";
    const Checked values[] = {{1400, "Auftritt", p.going},
                              {1401, "Stufenbreite", p.step_width},
                              {1402, "Höhe", p.step_height},
                              {1404, "Anzahl der Stufen", p.step_count},
                              {1405, "Stufen, Belag", p.finish_load},
                              {1406, "Geländer", p.railing_load},
                              {1407, "Verkehrslast", p.live_load},
                              {1408, "Wanderlast", p.moving_load}};
    std::string m = first_out_of_range(straight_range, values);
    if (m.empty()) m = offset_check(p.step_width, p.load_offset);
    if (m.empty()) m = sense_check(p.rise_sense, "steigend");
    return m;
}

StairView spiral_view(const SpiralStairParams& p) {
    StairView v;
    // The input mode unlocks one group of fields and locks the other, whose values are the derived
    // ones.
    v.steps_editable = p.input_by_total == 0;
    v.totals_editable = p.input_by_total == 1;
    v.loads_enabled = p.with_loads != 0;
    v.inner_radius = p.shape != 0;
    v.carrier = p.shape == 0 ? " Spindel" : " Wange";
    return v;
}

StairView straight_view(const StairParams& p) {
    StairView v;
    v.steps_editable = p.input_by_total == 0;
    v.totals_editable = p.input_by_total == 1;
    v.loads_enabled = p.with_loads != 0;
    v.inner_radius = false;
    v.carrier = " Wangen";
    return v;
}

const char* spiral_shape_tip(int shape) {
    static const char* const tips[SPIRAL_SHAPES] = {"Spindeltreppe", "Außenwangen geneigt",
                                                    "Außenwangen abgetreppt", "Innenwange geneigt",
                                                    "Innenwange abgetreppt"};
    return shape >= 0 && shape < SPIRAL_SHAPES ? tips[shape] : "";
}

const char* straight_shape_tip(int shape) {
    // The straight shapes reuse the spiral texts one place further on: 0 gives "Außenwangen
    // geneigt" and 1 "Außenwangen abgetreppt". Reordering the spiral list would change these tips
    // as well.
    return shape >= 0 && shape < STRAIGHT_SHAPES ? spiral_shape_tip(shape + 1) : "";
}

}  // namespace rumo
