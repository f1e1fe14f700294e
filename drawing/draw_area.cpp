// The screen drawing area's mapping, fitting, snapping and picture.
#include "drawing/draw_area.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// Start value for the extents when no sheet frame is on: the minima begin at +kFar and the maxima
// at -kFar, so that the first view rectangle replaces both.
constexpr double kFar = 100000000.0;
constexpr double kMinDistance = 0.00001;
// More grid lines than a control of any size can show 5 pixels apart.
constexpr int kMaxGridLines = 20000;

// The unit direction of p -> q and its left normal; false when the points coincide.
bool Direction(const CPoint3D& p, const CPoint3D& q, double& ux, double& uy) {
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double len = std::hypot(dx, dy);
    // Guards the divisions below. On false, ux and uy keep what the caller put in them, so callers
    // must test the result before using them.
    if (len < kMinDistance) return false;
    ux = dx / len;
    uy = dy / len;
    return true;
}

}  // namespace

int AreaTrunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Halves go away from zero (2.5 gives 3, -2.5 gives -3). Going through AreaTrunc keeps its limits
// for huge values and NaN.
int AreaRound(double v) {
    return AreaTrunc(std::round(v));
}

// The pointers are stored even when null, and the methods below test for that. The result is 1
// only with both a surface and a drawing; the template drawing has no say in it. All three objects
// must stay alive while they are bound.
int DrawAreaLogic::Bind(AreaSurface* surface_, CDrawing* drawing_, CDrawing* templateDrawing_) {
    templateDrawing = templateDrawing_;
    surface = surface_;
    drawing = drawing_;
    return surface != nullptr && drawing != nullptr ? 1 : 0;
}

// Logical units count right and up from the model point (originX, originY). With origin 10, zoom 1
// and scale 2, x = 13.7 gives 7.4 and is cut to 7.
AreaPoint DrawAreaLogic::WorldToLogical(const CPoint3D& p) const {
    return {AreaTrunc((p.x - originX) * zoom * scale), AreaTrunc((p.y - originY) * zoom * scale)};
}

// Inverse of WorldToLogical except for what was cut off there: with origin 10, zoom 1 and scale 2,
// logical 7 comes back as 13.5, not 13.7. Zoom and scale must not be 0.
CPoint3D DrawAreaLogic::LogicalToWorld(double lx, double ly) const {
    return {lx / zoom / scale + originX, ly / zoom / scale + originY, 0};
}

// Without a surface one pixel counts as one logical unit.
int DrawAreaLogic::PixelsToLogical(int pixels) const {
    const double ppl = surface ? surface->PixelsPerLogical() : 1.0;
    return AreaRound(pixels / ppl);
}

int DrawAreaLogic::LogicalToPixels(int logical) const {
    const double ppl = surface ? surface->PixelsPerLogical() : 1.0;
    return AreaRound(logical * ppl);
}

// Screen y grows downwards while logical y grows upwards, hence the subtraction from the bottom
// edge: with the bottom at 400 and one pixel per unit, logical y 100 lands on 300.
AreaPoint DrawAreaLogic::WorldToScreen(const CPoint3D& p) const {
    const AreaPoint l = WorldToLogical(p);
    const AreaRect r = surface ? surface->ScreenRect() : AreaRect{};
    return {r.left + LogicalToPixels(l.x), r.bottom - LogicalToPixels(l.y)};
}

// The pixel distances are rounded to whole logical units before the conversion, so a trip to the
// screen and back need not return exactly the same point.
CPoint3D DrawAreaLogic::ScreenToWorld(int sx, int sy) const {
    const AreaRect r = surface ? surface->ScreenRect() : AreaRect{};
    return LogicalToWorld(PixelsToLogical(sx - r.left), PixelsToLogical(r.bottom - sy));
}

AreaPoint DrawAreaLogic::LogicalSize() const {
    const AreaRect r = surface ? surface->ScreenRect() : AreaRect{};
    return {PixelsToLogical(r.Width()), PixelsToLogical(r.Height())};
}

void DrawAreaLogic::Pan(double dx, double dy) {
    originX += dx;
    originY += dy;
}

// Shifts the origin by the model distance from the area's middle to the clicked point, which
// brings that point to the middle at an unchanged zoom.
void DrawAreaLogic::PanToPoint(int sx, int sy) {
    const AreaRect r = surface ? surface->ScreenRect() : AreaRect{};
    const CPoint3D c = ScreenToWorld(r.left + r.Width() / 2, r.top + r.Height() / 2);
    const CPoint3D p = ScreenToWorld(sx, sy);
    Pan(p.x - c.x, p.y - c.y);
}

// The step is added to the zoom, not multiplied. The pan afterwards keeps the model point under
// the cursor in place: at logical x 100 with origin 0 and scale 1, going from zoom 1 to 2 turns
// model 100 into 50, so the origin moves by +50. At a zoom limit nothing changes and the pan is
// zero.
void DrawAreaLogic::ZoomAtPoint(int sx, int sy, double step) {
    const CPoint3D p0 = ScreenToWorld(sx, sy);
    zoom = std::clamp(zoom + step, AREA_ZOOM_MIN, AREA_ZOOM_MAX);
    const CPoint3D p1 = ScreenToWorld(sx, sy);
    Pan(-(p1.x - p0.x), -(p1.y - p0.y));
}

// Gives 0 when there is neither a sheet frame nor a view. Otherwise the sheet, if shown, is the
// starting box and the views can only enlarge it.
int DrawAreaLogic::CalcExtents() {
    if (drawing == nullptr) return 0;
    if (!drawing->sheetFrameOn && drawing->GetViewCount() == 0) return 0;
    if (drawing->sheetFrameOn) {
        minX = drawing->originX;
        minY = drawing->originY;
        maxX = drawing->originX + drawing->width;
        maxY = drawing->originY + drawing->height;
    } else {
        minX = minY = kFar;
        maxX = maxY = -kFar;
    }
    for (int i = 0; i < drawing->GetViewCount(); ++i) {
        CPoint3D lo, hi;
        if (!drawing->GetViewRect(i, lo, hi)) continue;
        // Both corners enter each minimum and maximum, so the order in which the view returns them
        // does not matter.
        minX = std::min({minX, lo.x, hi.x});
        maxX = std::max({maxX, lo.x, hi.x});
        minY = std::min({minY, lo.y, hi.y});
        maxY = std::max({maxY, lo.y, hi.y});
    }
    // Adds a margin of about a fiftieth on each side. The maximum is widened from the already
    // lowered minimum, so 0..100 becomes -2..102.04.
    minX -= (maxX - minX) / 50;
    maxX += (maxX - minX) / 50;
    minY -= (maxY - minY) / 50;
    maxY += (maxY - minY) / 50;
    return 1;
}

// Returns 0 without touching scale, zoom or origin when the area has no size or there is nothing
// to show.
int DrawAreaLogic::FitToArea() {
    const AreaPoint size = LogicalSize();
    if (surface == nullptr || size.x <= 0 || size.y <= 0) return 0;
    if (!CalcExtents()) return 0;
    // A single member seen end-on has no extent at all: it gets a small square around it
    // instead of an infinite scale.
    for (auto [lo, hi] : {std::pair<double*, double*>{&minX, &maxX}, {&minY, &maxY}}) {
        if (*hi - *lo < AREA_MIN_EXTENT) {
            const double c = (*lo + *hi) / 2;
            *lo = c - AREA_MIN_EXTENT / 2;
            *hi = c + AREA_MIN_EXTENT / 2;
        }
    }
    const double w = maxX - minX, h = maxY - minY;
    // The smaller ratio makes both directions fit: an 800 x 600 area over an extent of 100 x 50
    // gives 8 and 12, so 8 is taken and height is left over.
    scale = std::min(size.x / w, size.y / h);
    // Zoom and origin have to be set before the ScreenToWorld call below, which computes with
    // them.
    zoom = 1.0;
    originX = minX;
    originY = minY;
    const AreaRect r = surface->ScreenRect();
    const CPoint3D c = ScreenToWorld(r.left + r.Width() / 2, r.top + r.Height() / 2);
    // Moves the origin so that the middle of the extent falls on the middle of the area. In the
    // 800 x 600 case at one pixel per unit, starting from 0, the middle shows y = 37.5 while the
    // extent's is 25, so originY becomes -12.5.
    originX += w / 2 + minX - c.x;
    originY += h / 2 + minY - c.y;
    return 1;
}

// Rounds x and y to the nearest multiple of the snap step, counted from model zero and not from
// the sheet's corner. The negated test also turns away a NaN step.
int DrawAreaLogic::SnapToGrid(CPoint3D& p) const {
    if (drawing == nullptr || !(drawing->gridSnap > 0)) return 0;
    const double s = drawing->gridSnap;
    for (double* v : {&p.x, &p.y}) {
        const double b = std::trunc(*v / s) * s;
        // trunc leaves b on the zero side of the value, so the signs need mirrored branches.
        // Halves go away from zero: with step 10, 14 gives 10, 15 gives 20 and -15 gives -20.
        if (*v >= 0)
            *v = *v - b < s / 2 ? b : b + s;
        else
            *v = *v - b > -s / 2 ? b : b - s;
    }
    return 1;
}

// The first view in list order with a member end within the radius wins, even if a later view has
// a nearer one. On 0 the point is unchanged.
int DrawAreaLogic::SnapToPoint(CPoint3D& p) const {
    if (drawing == nullptr) return 0;
    const double r = drawing->snapRadius;
    for (const CDrawingView& view : drawing->views) {
        // A view without members has no end to snap to.
        if (view.GetMemberCount() == 0) continue;
        CPoint3D lo, hi;
        if (!view.GetSheetRect(lo, hi)) continue;
        // The view's rectangle is widened by the snap radius, so that a point just outside it can
        // still catch an end lying on its edge.
        const CPoint3D grown[4] = {{lo.x - r, lo.y - r, 0},
                                   {hi.x + r, lo.y - r, 0},
                                   {hi.x + r, hi.y + r, 0},
                                   {lo.x - r, hi.y + r, 0}};
        if (!p.InPolygon(grown, 4, 0)) continue;
        CPoint3D best, a, b;
        // The second end of member 0 serves as the first candidate; the loop then compares both
        // ends of each member, with ties keeping the earlier find.
        if (!view.GetMemberEnds(0, a, best)) continue;
        double bestDistance = std::hypot(best.x - p.x, best.y - p.y);
        for (int i = 0; i < view.GetMemberCount(); ++i) {
            if (!view.GetMemberEnds(i, a, b)) continue;
            for (const CPoint3D& e : {a, b}) {
                const double d = std::hypot(e.x - p.x, e.y - p.y);
                if (d < bestDistance) best = e, bestDistance = d;
            }
        }
        if (bestDistance <= r) {
            p.Set(best.x, best.y, 0);
            return 1;
        }
    }
    return 0;
}

// A member end takes precedence; the grid is tried only when point snapping is off or found
// nothing.
CPoint3D DrawAreaLogic::SnapScreenPoint(AreaPoint& screen, int snap) const {
    CPoint3D p = ScreenToWorld(screen.x, screen.y);
    if (snap && drawing != nullptr) {
        if (!(drawing->pointSnapOn && SnapToPoint(p)) && drawing->gridSnapOn) SnapToGrid(p);
    }
    // Written back even without a snap, so the caller's pixel position matches the returned model
    // point as far as rounding allows.
    screen = WorldToScreen(p);
    return p;
}

// Draws nothing itself, only asks the surface to be repainted.
void DrawAreaLogic::Draw(int /*invalidate*/) {
    if (surface) surface->Invalidate();
}

void DrawAreaLogic::DrawLine(AreaPainter& painter, AreaPoint p, AreaPoint q, AreaPen pen, int width,
                             uint32_t colour) const {
    painter.Line(p, q, pen, width, colour);
}

void DrawAreaLogic::DrawRect(AreaPainter& painter, AreaPoint p, AreaPoint q, AreaPen pen, int width,
                             uint32_t colour) const {
    const AreaPoint b{q.x, p.y}, d{p.x, q.y};
    painter.Line(p, b, pen, width, colour);
    painter.Line(b, q, pen, width, colour);
    painter.Line(q, d, pen, width, colour);
    painter.Line(d, p, pen, width, colour);
}

// One dimension segment: a tick across each end and a line that overshoots both ends by w/2.
// Coinciding points draw nothing.
void DrawAreaLogic::DrawDimSegment(AreaPainter& painter, const CPoint3D& p, const CPoint3D& q,
                                   double w, int flag) const {
    double ux = 0, uy = 0;
    if (!Direction(p, q, ux, uy)) return;
    const double nx = -uy, ny = ux;  // left of p -> q
    // Each tick is 1.5 w long and off-centre. With w = 2 it runs from -1 to 2 when flag is 0, its
    // longer part left of p -> q, and from -2 to 1 otherwise.
    const double a = flag ? -w : -w / 2, b = flag ? w / 2 : w;
    const uint32_t c = colours[AREA_COL_LABELS];
    const auto at = [&](const CPoint3D& o, double along, double across) {
        return WorldToLogical({o.x + along * ux + across * nx, o.y + along * uy + across * ny, 0});
    };
    DrawLine(painter, at(p, 0, a), at(p, 0, b), AreaPen::Solid, 2, c);
    DrawLine(painter, at(q, 0, a), at(q, 0, b), AreaPen::Solid, 2, c);
    DrawLine(painter, at(p, -w / 2, 0), at(q, w / 2, 0), AreaPen::Solid, 2, c);
}

// Shows a text as the outline of its box, centred on the line p -> q; the string itself is only
// tested for being empty. For p = (0,0), q = (10,0) and h = 2 the box spans y from -1 to 1.
void DrawAreaLogic::DrawTextBox(AreaPainter& painter, const CPoint3D& p, const CPoint3D& q,
                                const std::string& text, double h) const {
    double ux = 0, uy = 0;
    if (text.empty() || !Direction(p, q, ux, uy)) return;
    const double nx = -uy * h / 2, ny = ux * h / 2;
    const AreaPoint p0 = WorldToLogical({p.x - nx, p.y - ny, 0});
    const AreaPoint q0 = WorldToLogical({q.x - nx, q.y - ny, 0});
    const AreaPoint p1 = WorldToLogical({p.x + nx, p.y + ny, 0});
    const AreaPoint q1 = WorldToLogical({q.x + nx, q.y + ny, 0});
    const uint32_t c = colours[AREA_COL_LABELS];
    DrawLine(painter, p0, q0, AreaPen::Solid, 2, c);
    DrawLine(painter, p1, q1, AreaPen::Solid, 2, c);
    DrawLine(painter, p0, p1, AreaPen::Solid, 2, c);
    DrawLine(painter, q0, q1, AreaPen::Solid, 2, c);
}

// In the base view each member is coloured by its own mark; in other views the mark of the view
// colours all its members.
void DrawAreaLogic::DrawMember(AreaPainter& painter, const CDrawingView& view, int index) const {
    CPoint3D a, b;
    if (!view.GetMemberEnds(index, a, b)) return;
    const bool marked =
        view.isBaseView ? view.members[static_cast<size_t>(index)].mark != 0 : view.marked != 0;
    DrawLine(painter, WorldToLogical(a), WorldToLogical(b), AreaPen::Solid, PixelsToLogical(2),
             colours[marked ? AREA_COL_MARKED : AREA_COL_MEMBERS]);
}

// Takes the same truncation to logical units as the drawn lines, so Paint judges the spacing as it
// will appear.
AreaPoint DrawAreaLogic::GridPixels() const {
    if (drawing == nullptr) return {};
    const int l = AreaTrunc(drawing->gridSpacing * zoom * scale);
    return {LogicalToPixels(l), LogicalToPixels(l)};
}

void DrawAreaLogic::PaintEmptyFrame(AreaPainter& painter) const {
    const AreaPoint s = LogicalSize();
    const uint32_t c = colours[AREA_COL_FRAME];
    DrawRect(painter, {0, 0}, s, AreaPen::Solid, 1, c);
    DrawLine(painter, {0, 0}, s, AreaPen::Solid, 1, c);
    DrawLine(painter, {0, s.y}, {s.x, 0}, AreaPen::Solid, 1, c);
}

// Works from back to front: sheet frame, grid, axes, then the views with their labels, dimension
// chains and heading.
void DrawAreaLogic::Paint(AreaPainter& painter) const {
    if (surface == nullptr || drawing == nullptr) return;
    const CDrawing& d = *drawing;
    const double sheetLeft = d.originX, sheetBottom = d.originY;
    const double sheetRight = d.originX + d.width, sheetTop = d.originY + d.height;
    if (d.sheetFrameOn) {
        DrawRect(painter, WorldToLogical({sheetLeft, sheetBottom, 0}),
                 WorldToLogical({sheetRight, sheetTop, 0}), AreaPen::Solid, 1,
                 colours[AREA_COL_GRID]);
    }

    const double g = d.gridSpacing;
    const AreaPoint gp = GridPixels();
    // The test g > 0 protects the divisions by g below, and the pixel test drops a grid whose
    // lines would be too close together.
    if (d.gridOn && g > 0 && gp.x >= AREA_GRID_MIN_PIXELS && gp.y >= AREA_GRID_MIN_PIXELS) {
        const AreaRect r = surface->ScreenRect();
        const CPoint3D a0 = ScreenToWorld(r.left, r.bottom);
        const CPoint3D b0 = ScreenToWorld(r.right, r.top);
        // Grid lines lie on multiples of g from model zero. With g = 10 and a visible x range of
        // 23..58, ax is 20, bx is 50 and nx is 3, giving lines at 20, 30, 40 and 50.
        const double ax = std::trunc(a0.x / g) * g, ay = std::trunc(a0.y / g) * g;
        const double bx = std::trunc(b0.x / g) * g, by = std::floor(b0.y / g) * g;
        const int nx =
            std::min(AreaTrunc(std::trunc(b0.x / g) - std::trunc(a0.x / g)), kMaxGridLines);
        const int ny =
            std::min(AreaTrunc(std::floor(b0.y / g) - std::trunc(a0.y / g)), kMaxGridLines);
        const uint32_t c = colours[AREA_COL_GRID];
        for (int i = 0; i <= nx; ++i) {
            const double x = ax + i * g;
            // One spacing more at each end, because the outermost multiples can lie inside the
            // visible area and the lines would stop short of its edge.
            double y0 = ay - g, y1 = by + g;
            if (d.sheetFrameOn) {
                // Lines on the sheet's edge are left out too, as the frame is already drawn there.
                // The clamps below need a sheet height that is not negative.
                if (!(sheetLeft < x && x < sheetRight)) continue;
                y0 = std::clamp(y0, sheetBottom, sheetTop);
                y1 = std::clamp(y1, sheetBottom, sheetTop);
            }
            DrawLine(painter, WorldToLogical({x, y0, 0}), WorldToLogical({x, y1, 0}),
                     AreaPen::Dotted, 1, c);
        }
        for (int i = 0; i <= ny; ++i) {
            const double y = ay + i * g;
            double x0 = ax - g, x1 = bx + g;
            if (d.sheetFrameOn) {
                if (!(sheetBottom < y && y < sheetTop)) continue;
                x0 = std::clamp(x0, sheetLeft, sheetRight);
                x1 = std::clamp(x1, sheetLeft, sheetRight);
            }
            DrawLine(painter, WorldToLogical({x0, y, 0}), WorldToLogical({x1, y, 0}),
                     AreaPen::Dotted, 1, c);
        }
    }

    // Only the positive halves are meant: from model zero to the right and top edges of the area.
    if (axesOn) {
        const int textHeight = PixelsToLogical(surface->ScrollBarExtent());
        const AreaPoint o = WorldToLogical({0, 0, 0});
        const AreaPoint s = LogicalSize();
        const uint32_t c = colours[AREA_COL_AXES];
        DrawLine(painter, o, {s.x, o.y}, AreaPen::Dashed, 5, c);
        DrawLine(painter, o, {o.x, s.y}, AreaPen::Dashed, 5, c);
        painter.Text({s.x, o.y}, textHeight, AREA_ALIGN_RIGHT | AREA_ALIGN_BOTTOM, "X", c);
        painter.Text({o.x, s.y}, textHeight, AREA_ALIGN_LEFT | AREA_ALIGN_TOP, "Y", c);
    }

    for (const CDrawingView& view : d.views) {
        for (int i = 0; i < view.GetMemberCount(); ++i) {
            DrawMember(painter, view, i);
            CPoint3D a, b;
            std::string text;
            if (d.screenLabels && view.labels.show && view.GetMemberLabel(i, a, b, text))
                DrawTextBox(painter, a, b, text, g_settings.labelTextHeight * view.textFactor);
        }
        const double w = g_settings.dimTextHeight * view.textFactor;
        for (int chain = 0; chain < 4; ++chain) {
            double offset = 0;
            if (!view.GetDimChainOffset(chain, offset)) continue;
            // Chains 0 and 1 are horizontal, 2 and 3 vertical. The offset moves a chain across its
            // direction: in y for horizontal ones, in x for vertical ones.
            const int vertical = chain >= 2 ? 1 : 0;
            const int flag = vertical ? view.dims.verSide != 2 : view.dims.horSide != 0;
            const int n = view.GetDimPointCount(vertical);
            const auto point = [&](int k) {
                CPoint3D p;
                view.GetDimPoint(p, k, vertical);
                (vertical ? p.x : p.y) += offset;
                return p;
            };
            // Chains 0 and 2 measure between neighbouring points, 1 and 3 from the first to the
            // last: four points give three segments or one. With a single point the overall
            // segment has no length, and DrawDimSegment draws nothing.
            if (chain == 0 || chain == 2) {
                for (int k = 0; k + 1 < n; ++k)
                    DrawDimSegment(painter, point(k), point(k + 1), w, flag);
            } else if (n > 0) {
                DrawDimSegment(painter, point(0), point(n - 1), w, flag);
            }
        }
        if (view.heading.show) {
            CPoint3D a, b;
            view.GetHeadingBox(a, b);
            DrawTextBox(painter, a, b,
                        std::string(field_text(view.heading.text, sizeof view.heading.text)),
                        g_settings.headingTextHeight * view.textFactor);
        }
    }
}

}  // namespace rumo
