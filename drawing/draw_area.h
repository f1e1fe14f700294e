// The screen drawing area without a window: the mapping between sheet coordinates, logical units
// of 0.1 mm (y up, origin at the bottom-left corner of the control) and screen pixels (y down);
// zoom, pan and fit; snapping to the grid and to member ends; and the picture of a drawing (sheet
// frame, grid, axes, members, label and heading boxes, dimension chains) drawn through a small
// painter interface. The Qt widget paints through a QPainter; tests record the lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "drawing/drawing_model.h"

namespace rumo {

struct AreaPoint {
    int x = 0;
    int y = 0;
    bool operator==(const AreaPoint&) const = default;
};

// A rectangle in pixels; right and bottom lie just outside it, so that Width() and Height() are
// plain differences and two rectangles that touch share no pixel.
struct AreaRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(AreaPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
};

enum class AreaPen { Solid, Dotted, Dashed };

// Colour values with red in the lowest byte, then green and blue: the form "ColSettings" stores.
constexpr uint32_t AreaRgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}
constexpr uint32_t AreaRed(uint32_t c) {
    return c & 0xff;
}
constexpr uint32_t AreaGreen(uint32_t c) {
    return (c >> 8) & 0xff;
}
constexpr uint32_t AreaBlue(uint32_t c) {
    return (c >> 16) & 0xff;
}

// The seven screen colours in the order of the colour dialog and of "ColSettings".
enum AreaColour : int {
    AREA_COL_MARKED = 0,   // "markierte Elemente"
    AREA_COL_LABELS = 1,   // "Beschriftung/Maßketten"
    AREA_COL_FRAME = 2,    // "Fensterumrandung"
    AREA_COL_MEMBERS = 3,  // "Stabachsen"
    AREA_COL_GRID = 4,     // "Rasterlinien"
    AREA_COL_AXES = 5,     // "Koordinatenachsen/Ursprung"
    AREA_COL_CURSOR = 6,   // "Cursorlinien"
};
constexpr int AREA_COLOUR_COUNT = 7;
constexpr std::array<uint32_t, AREA_COLOUR_COUNT> kAreaDefaultColours = {
    AreaRgb(255, 0, 0),     AreaRgb(0, 0, 255), AreaRgb(127, 127, 127), AreaRgb(0, 0, 0),
    AreaRgb(127, 127, 127), AreaRgb(0, 255, 0), AreaRgb(0, 0, 255)};

// Text alignment: one horizontal and one vertical flag, or-ed together.
enum AreaAlign : int {
    AREA_ALIGN_LEFT = 0,
    AREA_ALIGN_RIGHT = 2,
    AREA_ALIGN_CENTER = 6,
    AREA_ALIGN_TOP = 0,
    AREA_ALIGN_BOTTOM = 8,
};

// What the area draws on, in logical units. Pen widths and text heights are logical units too.
class AreaPainter {
  public:
    virtual ~AreaPainter() = default;
    virtual void Line(AreaPoint p, AreaPoint q, AreaPen pen, int width, uint32_t colour) = 0;
    virtual void Text(AreaPoint at, int height, int align, const std::string& text,
                      uint32_t colour) = 0;
};

// The control the area shows in.
class AreaSurface {
  public:
    virtual ~AreaSurface() = default;
    // The control's rectangle in screen pixels.
    virtual AreaRect ScreenRect() const = 0;
    // Pixels per logical unit (the display's logical resolution per 0.1 mm).
    virtual double PixelsPerLogical() const = 0;
    // The height of a horizontal and the width of a vertical scroll bar, in pixels.
    virtual int ScrollBarExtent() const = 0;
    // Asks for the whole area to be painted again.
    virtual void Invalidate() = 0;
};

// Whole numbers from doubles without undefined behaviour: NaN gives 0, values beyond the range
// of int the nearest end of it.
int AreaTrunc(double v);
int AreaRound(double v);

class DrawAreaLogic {
  public:
    DrawAreaLogic() = default;
    DrawAreaLogic(const DrawAreaLogic&) = default;
    DrawAreaLogic& operator=(const DrawAreaLogic&) = default;
    virtual ~DrawAreaLogic() = default;

    // 1 when the surface and the drawing are given; the template drawing is stored in any case.
    int Bind(AreaSurface* surface_, CDrawing* drawing_, CDrawing* templateDrawing_);

    AreaPoint WorldToLogical(const CPoint3D& p) const;
    CPoint3D LogicalToWorld(double lx, double ly) const;
    AreaPoint WorldToScreen(const CPoint3D& p) const;
    CPoint3D ScreenToWorld(int sx, int sy) const;
    // Sizes between pixels and logical units, rounded to the nearest (halves away from zero).
    int PixelsToLogical(int pixels) const;
    int LogicalToPixels(int logical) const;

    void Pan(double dx, double dy);
    // The sheet point under the pixel comes to the centre of the control.
    void PanToPoint(int sx, int sy);
    // zoom += step within 0.01 .. 10; the sheet point under the pixel stays put.
    void ZoomAtPoint(int sx, int sy, double step);

    // The extents to fit: the sheet when its frame is on, united with every view's sheet rectangle,
    // with margins of 1/50. 0 when there is nothing to fit (no frame, no view).
    int CalcExtents();
    // Scales and centres the extents into the control; 0, and nothing changed, when there is
    // nothing to fit or the control has no size. Extents below 1 cm count as 1 cm.
    int FitToArea();

    // To the nearest multiple of the snap spacing in x and y, halves away from zero.
    int SnapToGrid(CPoint3D& p) const;
    // To the nearest member end of the first view whose rectangle grown by the snap radius holds
    // the point, when that end lies within the radius; 1 then, else 0 and p unchanged.
    int SnapToPoint(CPoint3D& p) const;
    // The sheet point of the pixel, snapped when `snap` is set; the pixel is replaced by the one
    // of the returned point.
    CPoint3D SnapScreenPoint(AreaPoint& screen, int snap) const;

    // Paints again: the widget repaints, which calls Paint.
    virtual void Draw(int invalidate);
    // The whole drawing onto a painter: sheet frame, grid, axes, every view.
    void Paint(AreaPainter& painter) const;
    // The outline of the control and both diagonals (an area without a drawing to show).
    void PaintEmptyFrame(AreaPainter& painter) const;

    void DrawLine(AreaPainter& painter, AreaPoint p, AreaPoint q, AreaPen pen, int width,
                  uint32_t colour) const;
    void DrawRect(AreaPainter& painter, AreaPoint p, AreaPoint q, AreaPen pen, int width,
                  uint32_t colour) const;
    // Sheet points p and q; ticks of width w at both ends, longer on the side the flag chooses.
    void DrawDimSegment(AreaPainter& painter, const CPoint3D& p, const CPoint3D& q, double w,
                        int flag) const;
    // The band of height h along p-q where a text will stand; nothing for an empty text.
    void DrawTextBox(AreaPainter& painter, const CPoint3D& p, const CPoint3D& q,
                     const std::string& text, double h) const;
    void DrawMember(AreaPainter& painter, const CDrawingView& view, int index) const;

    // The grid spacing on the screen in pixels (x and y); no grid below 5.
    AreaPoint GridPixels() const;
    // The control's size in logical units.
    AreaPoint LogicalSize() const;

    AreaSurface* surface = nullptr;       // not owned
    CDrawing* drawing = nullptr;          // not owned
    CDrawing* templateDrawing = nullptr;  // not owned; the view to place of the new-view mode
    double scale = 1.0;                   // logical units per sheet unit
    double zoom = 1.0;
    double originX = 0, originY = 0;  // sheet point at the control's bottom-left corner
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int16_t axesOn = 1;
    int16_t pointEntryMode = 0;  // the point dialog's last form, kept for it
    std::array<uint32_t, AREA_COLOUR_COUNT> colours = kAreaDefaultColours;
};

constexpr double AREA_ZOOM_MIN = 0.01;
constexpr double AREA_ZOOM_MAX = 10.0;
constexpr double AREA_ZOOM_IN_STEP = 0.5;
constexpr double AREA_ZOOM_OUT_STEP = -0.25;
// Grid lines closer than this many pixels are not drawn.
constexpr int AREA_GRID_MIN_PIXELS = 5;
// The least width and height that is fitted into the control, in sheet units.
constexpr double AREA_MIN_EXTENT = 1.0;

}  // namespace rumo
