// What the view dialog does to its one view without a window: the direction list (index
// 2 * axis + mirror, none for the base view), the scale list 1:500 ... 1:5 (sheet centimetres per
// model metre 0.2 ... 20.0), the rescale of the placement point on a scale change, and OK, which
// keeps the chosen scale as the one the next new view starts with.
#pragma once

#include <array>
#include <string>

#include "drawing/drawing_model.h"

namespace rumo {

constexpr int VIEW_DIRECTION_COUNT = 6;
constexpr int VIEW_SCALE_COUNT = 9;
// The direction list's texts, index i = 2 * axis + mirror.
extern const std::array<const char*, VIEW_DIRECTION_COUNT> kViewDirectionTexts;
// The scale list's texts ("500" ... "5") and the view scales they stand for.
extern const std::array<const char*, VIEW_SCALE_COUNT> kViewScaleTexts;
extern const std::array<double, VIEW_SCALE_COUNT> kViewScales;

// -1 for the base view (no direction choice), else 2 * axis + (1 when mirrored).
int ViewDirectionIndex(const CDrawingView& view);
// axis = index / 2, mirror = index mod 2; 0 and the view unchanged for an index out of range.
int SetViewDirection(CDrawingView& view, int index);
// The first listed scale not below scale - 0.001; VIEW_SCALE_COUNT (none) above 20.001.
int ViewScaleIndex(double scale);

// A direction chosen for view 0 of the dialog's drawing: laid out again, its placement point
// back to zero. 0 when the drawing has no view or the index is out of range.
int ChangeViewDirection(CDrawing& dialogDrawing, int index);
// A scale chosen for view 0: its placement point divided by the old scale, the view laid out at
// the new one and the point multiplied by it; the drawing's origin follows the point after each
// step. 0 when the drawing has no view or the index is out of range.
int ChangeViewScale(CDrawing& dialogDrawing, int index);
// The heading typed for view 0 (at most 32 characters are kept), the view laid out again.
int ChangeViewHeading(CDrawing& dialogDrawing, const std::string& headingCp1252);
// OK of the dialog: the heading stored, and the view's scale becomes the scale new views start
// with (settings.viewScale).
int ViewDialogOK(CDrawing& dialogDrawing, const std::string& headingCp1252,
                 CDrawSettings& settings);

}  // namespace rumo

namespace rumo {

// The status prompt and tool tip of a command of the view dialog's tool bar ("prompt\ntip"); empty
// for a command it does not hold.
std::string ViewDialogCommandText(int id);
// The tool tip of a command text: the part after the line break, at most 80 characters.
std::string CommandToolTip(const std::string& text);

}  // namespace rumo
