// The rules behind the pages of the display parameters, free of windows: slider ranges and the
// clamping of values that come from the settings or are typed, label bits, the output tab's unit
// and quality conversions, the stored-views list and the view through three nodes. The pages only
// show these values and call these functions, so the rules are tested without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rumo {

// A slider's range with its page step and tic spacing.
struct SliderRange {
    int min;
    int max;
    int page;
    int tic;
    int clamp(int v) const { return v < min ? min : v > max ? max : v; }
};

constexpr SliderRange RANGE_SNAP{2, 50, 10, 10};
constexpr SliderRange RANGE_SPEED{10, 200, 10, 10};
constexpr SliderRange RANGE_VIEW_ANGLE{0, 90, 10, 10};
constexpr SliderRange RANGE_FONT{1, 50, 5, 5};
constexpr SliderRange RANGE_SYMBOL{1, 50, 5, 5};
constexpr SliderRange RANGE_THICKNESS{1, 10, 1, 1};
constexpr SliderRange RANGE_PERCENT{0, 100, 10, 10};
constexpr SliderRange RANGE_LIGHT{-100, 100, 10, 10};
constexpr SliderRange RANGE_DECIMALS{1, 5, 1, 1};
constexpr SliderRange RANGE_PRINT_WIDTH{1024, 14400, 0, 0};
constexpr SliderRange RANGE_MARGIN_MM{0, 50, 0, 0};

// Settings tab: the view angle a slider position stands for (0 would be a degenerate
// perspective, so it becomes 0.01 degrees) and the position that shows an angle.
double view_angle_from_slider(int pos);
int view_angle_slider(double angle);
// The camera's step factor is the speed position / 100.
double step_from_slider(int pos);
int step_slider(double step);

// Label and detail check boxes: bit 0 of the value flips on every click, whatever the box showed.
// Returns the new state of bit 0.
int toggle_bit0(int32_t& value);

// Member labels: bits 1..6 of "Draw" value 3 rewritten from the six radio buttons 1300..1305
// (bit = id − 1299); the other bits stay.
int32_t member_label_bits(int32_t value, const bool checked[6]);
// Coupling labels: bits 1 and 2 of value 4 from the buttons 1310 "Nummern" and 1311
// "Bezeichnungen".
int32_t coupling_label_bits(int32_t value, const bool checked[2]);

// Output tab: printer qualities "sehr fein" … "grob" are the divisors 1, 2, 4, 8. A divisor that
// is none of them (a damaged setting) shows as the default "mittel".
int quality_divisor(int quality_index);
int print_quality_index(int32_t divisor);
// Margins are typed in centimetres with one decimal and stored in millimetres, 0..50.
int32_t margin_mm_from_cm(double cm);
double margin_cm(int32_t mm);

// The "Print", "Draw" and "Sizes" values the tabs edit, clamped to the tabs' ranges (values read
// from an old or edited settings file may lie outside them).
void display_clamp_settings(int32_t* print, int32_t* sizes);

// Views tab: the text of stored view k ("%.2i %s") and the combo items after item 0: view k for
// k = 1, 2, … while VIEW record k + 1 exists and k is below the chapter's slot count.
std::string view_item_text(int k, const std::string& name);
std::vector<std::string> stored_view_items();
// The name of VIEW record k + 1 (empty when there is none) and its renaming (at most 15 bytes).
std::string view_name(int k);
void view_rename(int k, const std::string& name);

// The turns that make the plane through p0, p1, p2 face the eye: a about z, b about y, c about
// x [rad], applied by view_move after view_set_angles(0, 0, 0). False, with nothing set, when the
// points define no plane (|u × v| ≤ 0.001).
bool plane_view_turns(const double p0[3], const double p1[3], const double p2[3], double* a,
                      double* b, double* c);
// Turns the camera so; false (camera unchanged) when the points define no plane.
bool view_by_three_points(const double p0[3], const double p1[3], const double p2[3]);

// The repaint the pages ask for after a change; the program sets it to its view's update, tests
// count the calls. nullptr: none.
void display_set_repaint(void (*repaint)());
void display_repaint();

}  // namespace rumo
