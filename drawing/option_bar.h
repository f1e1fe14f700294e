// The rules of the option tool bar without a window: the three spacing fields of the drawing area
// (grid spacing, grid snap, point-snap radius) typed or stepped with their spin buttons, when
// their controls are enabled, and the list of the model's selection groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drawing/drawing_model.h"

namespace rumo {

enum OptionBarId : int {
    OPT_GRID_SPACING = 2100,
    OPT_SNAP_SPACING = 2101,
    OPT_SNAP_RADIUS = 2102,
    OPT_GRID_SPIN = 2103,
    OPT_SNAP_SPIN = 2104,
    OPT_RADIUS_SPIN = 2105,
    OPT_GROUP_LIST = 2106,
    OPT_BAR = 4007,
    OPT_GROUP_BUTTON = 3109,
};

// No spacing is smaller.
constexpr double SPACING_MIN = 0.001;
// One step of a spin button.
constexpr double SPACING_STEP = 0.05;

// The leading number of a text as the C library reads it in the "C" number format: blanks
// skipped, "." as decimal point, text after the number ignored, no number gives 0. A number too
// large for a double gives infinity.
double LeadingNumber(std::string_view text);
// "%.3lf".
std::string SpacingText(double value);

// The drawing's value behind an edit field or its spin button (2100..2105); null for other ids.
double* SpacingValue(CDrawing& drawing, int id);
// The edit field of a spin button (2103..2105 -> 2100..2102); edit ids map to themselves.
int SpacingEdit(int id);
// Enabled while the grid (2100, 2103), grid snap (2101, 2104) or point snap (2102, 2105) is on.
bool SpacingEnabled(const CDrawing& drawing, int id);

struct SpacingChange {
    bool changed = false;
    // The drawing area must be drawn again (grid spacing and point-snap radius only).
    bool redraw = false;
    // What the edit field shows afterwards.
    std::string text;
};

// A field's text applied (focus loss or Return): its leading number, with "," or "." as the
// decimal point; a finite number of at least 0.001 that differs from the drawing's value is
// stored; anything else leaves it. A text that reads as the field
// shows the value already changes nothing, so leaving a field untouched never rounds its value.
SpacingChange ApplySpacingText(CDrawing& drawing, int editId, std::string_view text);
// `steps` spin steps of 0.05 (signed): taken when the value stays at least 0.001; no upper limit.
SpacingChange SpinSpacing(CDrawing& drawing, int spinId, int steps);

struct GroupListItem {
    std::string text;  // Windows-1252 bytes
    int group = 0;     // index into the project's groups
};
// "(%2d) %s" with the group number (index + 1) and name of every used group, in index order.
std::vector<GroupListItem> GroupListItems(const CProject& project);

}  // namespace rumo
