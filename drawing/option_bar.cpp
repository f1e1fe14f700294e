/*
 * Turns typed text and spin steps into checked changes of three spacing values in CDrawing, and
 * lists the project's used selection groups. An edit or spin id goes through SpacingEdit, and
 * SpacingValue gives a pointer straight into the drawing, so ApplySpacingText and SpinSpacing
 * change it in place. Both return the text to show and whether to redraw; nothing is kept between
 * calls.
 */
#include "drawing/option_bar.h"

#include <charconv>
#include <cmath>

#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"

namespace rumo {

double LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars would take a second sign itself.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
    double value = 0.0;
    // from_chars takes neither leading blanks nor a plus sign, hence the scan before it; the sign
    // is applied at the end.
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // As the C library: infinity for a number too large, 0 for one too small.
        bool small = false;
        // A range error leaves `value` unset, so the exponent's sign decides: "1e-400" gives 0,
        // "1e400" infinity. The bound keeps the search inside the number, so text after it plays
        // no part.
        for (const char* p = text.data() + i; p + 1 < ptr; ++p)
            if ((*p == 'e' || *p == 'E') && p[1] == '-') small = true;
        value = small ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

std::string SpacingText(double value) {
    return format_c("%.3lf", value);
}

double* SpacingValue(CDrawing& drawing, int id) {
    switch (SpacingEdit(id)) {
        case OPT_GRID_SPACING:
            return &drawing.gridSpacing;
        case OPT_SNAP_SPACING:
            return &drawing.gridSnap;
        case OPT_SNAP_RADIUS:
            return &drawing.snapRadius;
        default:
            return nullptr;
    }
}

int SpacingEdit(int id) {
    // Spin ids follow the edit ids in the same order, three higher: 2104 becomes 2101. The 0 for
    // other ids matches no case label, so the switches above and below reach their default.
    if (id >= OPT_GRID_SPIN && id <= OPT_RADIUS_SPIN) return id - 3;
    if (id >= OPT_GRID_SPACING && id <= OPT_SNAP_RADIUS) return id;
    return 0;
}

bool SpacingEnabled(const CDrawing& drawing, int id) {
    switch (SpacingEdit(id)) {
        case OPT_GRID_SPACING:
            return drawing.gridOn != 0;
        case OPT_SNAP_SPACING:
            return drawing.gridSnapOn != 0;
        case OPT_SNAP_RADIUS:
            return drawing.pointSnapOn != 0;
        default:
            return false;
    }
}

namespace {

bool redraws(int id) {
    const int edit = SpacingEdit(id);
    return edit == OPT_GRID_SPACING || edit == OPT_SNAP_RADIUS;
}

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

SpacingChange ApplySpacingText(CDrawing& drawing, int editId, std::string_view text) {
    SpacingChange out;
    double* value = SpacingValue(drawing, editId);
    if (value == nullptr) return out;
    // A comma is the decimal point as well: "0,5" is a half, as the keypad's key would type it.
    std::string typedText(text);
    for (char& c : typedText)
        if (c == ',') c = '.';
    const double typed = LeadingNumber(typedText);
    // Infinity or NaN would leave the area nothing to draw with.
    if (std::isfinite(typed) && typed >= SPACING_MIN && typed != *value &&
        trimmed(text) != SpacingText(*value)) {
        *value = typed;
        out.changed = true;
        out.redraw = redraws(editId);
    }
    // Set for refused input too, so the field can return to the stored value: with 0.5 stored,
    // "abc" reads as 0, is below the minimum and yields "0.500".
    out.text = SpacingText(*value);
    return out;
}

SpacingChange SpinSpacing(CDrawing& drawing, int spinId, int steps) {
    SpacingChange out;
    double* value = SpacingValue(drawing, spinId);
    if (value == nullptr) return out;
    // A step below the minimum is dropped, not clamped: 0.05 less one step is 0, so the value
    // stays 0.05.
    const double next = *value + steps * SPACING_STEP;
    if (std::isfinite(next) && next >= SPACING_MIN) {
        *value = next;
        out.changed = steps != 0;
        out.redraw = out.changed && redraws(spinId);
    }
    out.text = SpacingText(*value);
    return out;
}

std::vector<GroupListItem> GroupListItems(const CProject& project) {
    std::vector<GroupListItem> items;
    for (size_t g = 0; g < project.groups.size(); ++g) {
        const CSelGroup& group = project.groups[g];
        // Skipped groups make row and index differ: with groups 0 and 2 used, row 1 reads "( 3)
        // ..." and carries index 2.
        if (!group.used) continue;
        const std::string name(field_text(group.name, sizeof group.name));
        items.push_back(
            {format_c("(%2d) %s", static_cast<int>(g + 1), name.c_str()), static_cast<int>(g)});
    }
    return items;
}

}  // namespace rumo
