// Projection, extents, dimension points, chain offsets, heading and member labels of a view.
#include "drawing/view_layout.h"

#include "drawing/cad_context.h"
#include "drawing/draw_messages.h"
#include "platform/text/cp1252.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace rumo {

// While this is true, text widths are the fixed 1.0 of LayoutTextWidth instead of measured ones.
bool g_firstLayout = true;

namespace {

// Start value for the minimum and maximum searches; model coordinates must lie well inside plus
// and minus this value.
constexpr double kFar = 100000000.0;

// The width of `text` in sheet cm.
double LayoutTextWidth(const char* style, const std::string& text, double height) {
    if (g_firstLayout || g_cad.Device() == nullptr) return 1.0;
    return g_cad.TextWidth(std::string(field_text(style, 33)), text, height, g_settings.charWidth,
                           g_settings.charSpacing);
}

// Divides the width in sheet cm by the scale, because LayoutView and GetHeadingBox add it to
// unscaled model coordinates. A heading 4 cm wide at scale 2 counts as 2.
double HeadingWidth(const CDrawingView& v) {
    const std::string text(field_text(v.heading.text, sizeof v.heading.text));
    return LayoutTextWidth(g_settings.headingTextStyle, text,
                           g_settings.headingTextHeight * v.textFactor) /
           v.scale;
}

}  // namespace

// Turns a model point into view coordinates, x to the right and y up. With axis 2 and mirror, (1,
// 2, 3) becomes x = -2, y = 3. In that case x must be taken from y before y is overwritten; z
// keeps its old value until ToSheet clears it.
void CDrawingView::ViewTransform(CPoint3D& p) const {
    if (projection == 2) p.ToDimetric();
    const double m = mirror ? -1.0 : 1.0;
    switch (axis) {
        case 0:
            p.x = m * p.x;
            break;
        case 1:
            p.x = m * p.x, p.y = p.z;
            break;
        case 2:
            p.x = m * p.y, p.y = p.z;
            break;
        default:
            break;
    }
}

// Needs a finished layout: minX and minY must already be in sheet cm, as LayoutView leaves them,
// while p is still unscaled. With scale 2, minX 4 and p.x 3 the point lies 3 * 2 - 4 = 2 cm right
// of origin plus position plus shift.
void CDrawingView::ToSheet(CPoint3D& p) const {
    const double ox = drawing ? drawing->originX : 0, oy = drawing ? drawing->originY : 0;
    p.x = ox + position.x + shiftX - minX + p.x * scale;
    p.y = oy + position.y + shiftY - minY + p.y * scale;
    p.z = 0;
}

int CDrawingView::GetDimPoints(int vertical, std::vector<double>& out) const {
    try {
        out.clear();
        // Room for two ends per member plus the two extremes, so the push_back calls below never
        // have to reallocate.
        out.reserve(2 * members.size() + 2);
        double lo = kFar, hi = -kFar;
        for (const CViewMember& vm : members) {
            CModelMember pm;
            if (!drawing || !drawing->GetProjectMember(vm.member, pm)) continue;
            CPoint3D s = pm.axis.PointAt(0), e = pm.axis.PointAt(1);
            ViewTransform(s);
            ViewTransform(e);
            const double cs = vertical ? s.y : s.x, ce = vertical ? e.y : e.x;
            lo = std::min({lo, cs, ce});
            hi = std::max({hi, cs, ce});
            // A skew member adds no points of its own but still widens lo and hi. A member seen
            // end-on in this direction adds one point instead of two.
            if (pm.axis.direction.IsAxisParallel()) {
                out.push_back(cs);
                if (std::fabs(ce - cs) >= 0.001) out.push_back(ce);
            }
        }
        out.push_back(lo);
        out.push_back(hi);
        const size_t n = out.size();
        // A Shell sort into ascending order, which the removal of near duplicates below relies on.
        for (size_t gap = n / 2; gap > 0; gap /= 2)
            for (size_t i = gap; i < n; ++i)
                for (size_t j = i; j >= gap && out[j - gap] > out[j]; j -= gap)
                    std::swap(out[j - gap], out[j]);
        size_t kept = n > 0 ? 1 : 0;
        // Compares with the last point kept, not with the neighbour: of 0, 0.0008 and 0.0016 the
        // second is dropped and the third stays.
        for (size_t i = 1; i < n; ++i)
            if (std::fabs(out[i] - out[kept - 1]) >= 0.001) out[kept++] = out[i];
        out.resize(kept);
        return 1;
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_CHAIN);
        return 0;
    }
}

// Both ends come back in sheet coordinates, so the view must be laid out first. When 0 is
// returned, start and end are left as they were.
int CDrawingView::GetMemberEnds(int index, CPoint3D& start, CPoint3D& end) const {
    if (!drawing || index < 0 || index >= GetMemberCount()) return 0;
    CModelMember pm;
    if (!drawing->GetProjectMember(members[static_cast<size_t>(index)].member, pm)) return 0;
    start = pm.axis.PointAt(0);
    end = pm.axis.PointAt(1);
    ViewTransform(start);
    ViewTransform(end);
    ToSheet(start);
    ToSheet(end);
    return 1;
}

int CDrawingView::GetDimPointCount(int vertical) const {
    return static_cast<int>(vertical ? vDimPoints.size() : hDimPoints.size());
}

// The point lies on the edge of the bare member box on the chain's side, before the chains and the
// heading widened the view.
int CDrawingView::GetDimPoint(CPoint3D& out, int index, int vertical) const {
    if (index < 0 || index >= GetDimPointCount(vertical)) return 0;
    if (vertical) {
        out.Set(dims.verSide != 0 ? boxMax.x : boxMin.x, vDimPoints[static_cast<size_t>(index)], 0);
    } else {
        out.Set(hDimPoints[static_cast<size_t>(index)], dims.horSide != 0 ? boxMax.y : boxMin.y, 0);
    }
    ToSheet(out);
    return 1;
}

// Chains 0 and 1 are horizontal single and total, 2 and 3 vertical single and total. The offset is
// in sheet cm and negative when the side is 0, meaning below or to the left. A chain that is off
// or has fewer than two points returns 0 with offset 0.
int CDrawingView::GetDimChainOffset(int chain, double& offset) const {
    offset = 0;
    const bool horizontal = chain == 0 || chain == 1;
    const uint8_t on[4] = {dims.horSingle, dims.horTotal, dims.verSingle, dims.verTotal};
    if (chain < 0 || chain > 3 || !on[chain]) return 0;
    const int count = GetDimPointCount(horizontal ? 0 : 1);
    if (count < 2) return 0;
    double g = horizontal ? dims.horDistance : dims.verDistance;
    const bool single = horizontal ? dims.horSingle : dims.verSingle;
    // The total chain moves out only if the single chain has more than one section. With distance
    // 1, text height 0.3, gap 2 and factor 1 it lies at 1.6; with just two points it stays at 1.
    if ((chain == 1 || chain == 3) && single && count > 2)
        g += g_settings.dimTextHeight * dims.chainGap * textFactor;
    if ((horizontal ? dims.horSide : dims.verSide) == 0) g = -g;
    offset = g;
    return 1;
}

// Works in unscaled model units until the last line, so each sheet length is divided by the scale
// when added. The order matters: the member box is fixed first, then the chains widen the bounds,
// the frame is taken, and the heading is added on top.
void LayoutView(CDrawingView& v) {
    if (!v.drawing) return;
    v.minX = v.minY = kFar;
    v.maxX = v.maxY = -kFar;
    for (const CViewMember& vm : v.members) {
        CModelMember pm;
        if (!v.drawing->GetProjectMember(vm.member, pm)) continue;
        for (double t : {0.0, 1.0}) {
            CPoint3D p = pm.axis.PointAt(t);
            v.ViewTransform(p);
            v.minX = std::min(v.minX, p.x), v.maxX = std::max(v.maxX, p.x);
            v.minY = std::min(v.minY, p.y), v.maxY = std::max(v.maxY, p.y);
        }
    }
    v.extentWidth = (v.maxX - v.minX) * v.scale;
    v.extentHeight = (v.maxY - v.minY) * v.scale;
    v.boxMin.Set(v.minX, v.minY, 0);
    v.boxMax.Set(v.maxX, v.maxY, 0);
    v.hDimPoints.clear();
    v.vDimPoints.clear();
    if (v.projection == 0) {
        v.GetDimPoints(0, v.hDimPoints);
        double g = 0;
        // The total chain is asked first because it carries the extra gap; if it applies, the
        // single chain is not asked and cannot overwrite g. An offset of 1.6 cm at scale 2 widens
        // the bounds by 0.8.
        if (v.GetDimChainOffset(1, g) || v.GetDimChainOffset(0, g)) {
            if (g >= 0)
                v.maxY += g / v.scale;
            else
                v.minY += g / v.scale;
        }
        v.GetDimPoints(1, v.vDimPoints);
        if (v.GetDimChainOffset(3, g) || v.GetDimChainOffset(2, g)) {
            if (g >= 0)
                v.maxX += g / v.scale;
            else
                v.minX += g / v.scale;
        }
    }
    // The frame takes its width from the member box and its height from the bounds including the
    // horizontal chains. GetHeadingBox places the heading by it.
    v.frameMin.Set(v.boxMin.x, v.minY, 0);
    v.frameMax.Set(v.boxMax.x, v.maxY, 0);
    if (v.heading.show && v.heading.text[0] != '\0') {
        const double w = HeadingWidth(v);
        v.maxY += (g_settings.headingTextHeight * v.textFactor + v.heading.distance) / v.scale;
        const double minX0 = v.minX, width0 = v.maxX - v.minX;
        switch (v.heading.align) {
            case 0:
                v.maxX = std::max(v.maxX, v.minX + w);
                break;
            case 1:
                // Centred on the view as it was before: widened symmetrically, so the sheet
                // rectangle always holds the whole heading.
                v.minX = std::min(minX0, minX0 + (width0 - w) / 2);
                // With minX 0, width 4 and a heading 6 wide, the bounds become -1 and 5.
                v.maxX = std::max(v.maxX, minX0 + (width0 + w) / 2);
                break;
            case 2:
                v.minX = std::min(v.minX, v.maxX - w);
                break;
            default:
                break;
        }
    }
    // Must come last. From here on the bounds are in sheet cm, as ToSheet expects, while the box,
    // the frame and the dimension points stay unscaled.
    v.minX *= v.scale, v.minY *= v.scale, v.maxX *= v.scale, v.maxY *= v.scale;
}

void InstallViewLayout() {
    SetViewLayout(&LayoutView);
}

// Gives the line through the middle of the text height, hence half the height plus the distance
// above the frame. It does not look at heading.show or at an empty text; that is left to the
// caller.
int CDrawingView::GetHeadingBox(CPoint3D& start, CPoint3D& end) const {
    const double w = HeadingWidth(*this);
    const double y =
        (g_settings.headingTextHeight * textFactor / 2 + heading.distance) / scale + frameMax.y;
    double x0 = 0, x1 = 0;
    switch (heading.align) {
        case 1: {
            const double c = frameMin.x + (frameMax.x - frameMin.x) / 2;
            x0 = c - w / 2, x1 = c + w / 2;
            break;
        }
        case 2:
            x1 = frameMax.x, x0 = x1 - w;
            break;
        default:
            x0 = frameMin.x, x1 = x0 + w;
            break;
    }
    start.Set(x0, y, 0);
    end.Set(x1, y, 0);
    ToSheet(start);
    ToSheet(end);
    return 1;
}

// Finds a line parallel to the member for its section name. The ends are already in sheet cm, so
// text height, distance and width are used without dividing by the scale.
int CDrawingView::GetMemberLabel(int index, CPoint3D& start, CPoint3D& end,
                                 std::string& text) const {
    CPoint3D a, b;
    if (!GetMemberEnds(index, a, b)) return 0;
    // A member seen end-on shrinks to a point, which has no direction to offset from and would
    // make the division by its length below fail.
    if (a.Distance(b) < 0.00001) return 0;
    CModelMember pm;
    drawing->GetProjectMember(members[static_cast<size_t>(index)].member, pm);
    text = std::string(field_text(pm.sectionName, sizeof pm.sectionName));
    const double h = g_settings.labelTextHeight * textFactor;
    double c = h / 2 + labels.distance;
    if (labels.side != 0) c = -c;
    CLine3D axisLine, baseLine;
    axisLine.SetPoints(a, b);
    if (!axisLine.Offset(baseLine, c, 0)) return 0;
    const double w = LayoutTextWidth(g_settings.labelTextStyle, text, h);
    // The text width as a fraction of the member's length: 2 cm on a 10 cm member gives 0.2, so a
    // centred label runs from 0.4 to 0.6. A text longer than the member gives t above 1, and the
    // parameters then pass 0 or 1.
    const double t = w / a.Distance(b);
    switch (labels.align) {
        case 0:
            start = baseLine.PointAt(0), end = baseLine.PointAt(t);
            break;
        case 2:
            start = baseLine.PointAt(1 - t), end = baseLine.PointAt(1);
            break;
        default:
            start = baseLine.PointAt((1 - t) / 2), end = baseLine.PointAt((1 + t) / 2);
            break;
    }
    return 1;
}

}  // namespace rumo
