// The parameters of the frame and hall dialog (dialog 172) and what the dialog shows for a shape
// and superposition code: defaults, ranges, the five section rows, labels and visibility as data,
// so that the dialog only shows them and tests read them without a window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sections_db/section_db.h"
#include "store/records.h"

namespace rumo {

constexpr int FRAME_SHAPES = 6;  // 0..2 gable roof, 3..5 mono-pitch roof
constexpr int FRAME_SECTION_ROWS = 5;

// The dialog's parameter block; the initial values are the defaults.
struct FrameParams {
    int32_t shape = 0;
    int32_t bay_count = 3;                       // hall only
    int32_t purlins_per_side = 6;                // hall only
    double width = 12.0;                         // [m]
    double eaves_height = 4.0;                   // left column for mono-pitch shapes [m]
    double ridge_height = 5.0;                   // right column for mono-pitch shapes [m]
    double frame_spacing = 5.0;                  // [m], also the loaded width of a plane frame
    double dead_load = 0.5;                      // [kN/m²]
    double sway_ratio = 150;                     // sway imperfection H / value
    double snow[2] = {0.75, 1.0};                // [0] s0 (codes 0, 1, 3), [1] s (code 2) [kN/m²]
    double wind[5] = {0.5, 1.0, 1.0, 1.0, 1.0};  // [0] q0; [1..4] w1..w4 (code 2) [kN/m²]
    double altitude = 100;                       // height of the site above sea level [m]
};

// One section row of the dialog: the name (Windows-1252) and, when the user made a parametrised
// section in the dialog, its definition by value (never a handle of the section library, which
// a refresh may delete or reuse).
struct FrameSection {
    std::string name;
    std::optional<SectionEntry> definition;
};
using FrameSections = std::array<FrameSection, FRAME_SECTION_ROWS>;

// The default names: columns, rafters, purlins, roof bracing, wall bracing.
FrameSections frame_default_sections();

// Range of an edit of the dialog (control id 1401..1415).
struct FrameRange {
    int control;
    double min;
    double max;
    int decimals;
};
// The ranges of the edits, nullptr for an unknown control.
const FrameRange* frame_range(int control);

// Index into snow[] and wind[] for the superposition code: 1 for SIA 260:2003 (code 2), else 0.
int frame_code_index(int code);

// The parameters a generator of `kind` (0 frame, 1 hall) uses for the superposition code and the
// loads flag, checked against the dialog's ranges: empty when all hold, else the first refused
// value worded as the dialog's check words it ("Gesamtbreite: nan !", "Rahmenabstand: 0.000 <
// 0.500 !"). Not-a-number and infinite values are refused with the rest.
std::string frame_check(const FrameParams& p, int kind, int code, bool loads);

// What the dialog shows for a kind (0 frame, 1 hall), shape, superposition code and loads flag.
struct FrameView {
    bool hall_fields = false;    // 2382..2386, 2243..2245, 2249..2251, 2254..2256, 1405, 1406
    bool loads_enabled = false;  // 1407..1413
    std::string left_height;     // 2083, German
    std::string right_height;    // 2082
    std::string purlins;         // 2385
    std::string snow_label;      // 2374, not translated
    std::string wind_label;      // 2375, not translated
    bool sia_fields = false;     // 2376..2378 with 1411..1413, 2515/1415/2516
    bool gable_picture = false;  // 2388
    bool mono_picture = false;   // 2387
};
FrameView frame_view(int kind, int shape, int code, bool loads);

}  // namespace rumo
