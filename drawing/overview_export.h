// The export of a drawing into the CAD: per visible view the member axes, the member bodies as
// seen in the view (four longitudinal edges and the section outlines at both ends, from the
// position's section database; a line of a body that falls onto another of it written once), the
// member labels, the dimension chains (a total chain that is the single chain once) and the
// heading. Everything goes through g_cad; sheet positions come from the view layout.
#pragma once

#include "drawing/drawing_model.h"
#include "platform/sections/section_records.h"

#include <cmath>
#include <string>
#include <vector>

namespace rumo {

// Swaps a and b when b - a points between 120 and 300 degrees, so texts read from the left or
// from below.
void OrientTextLine(CPoint3D& a, CPoint3D& b);

// The sheet points of an outline's polylines: code 0 starts a polyline, 1 continues it with a
// straight line, any other code marks the centre of an arc from the point before it to the point
// after it, drawn in 6 segments along the shorter turn (the signed sweep a2 - a1 brought into
// (-pi, pi]) and ending exactly at the point after the centre. Every outline of a section is a
// closed contour that does not repeat its first point: each polyline made of three or more points
// ends with its first point again, unless it already does (also when points that fall together on
// the sheet have left only two). `toSheet` maps a section point (cm / 100 already applied) to the
// sheet.
template <class ToSheet>
std::vector<std::vector<CPoint3D>> OutlinePolylines(const std::vector<OutlinePoint>& points,
                                                    const ToSheet& toSheet);

class COverviewExport {
  public:
    // Writes every visible view; `sectionDb` is the position's section database file (".teq"),
    // every member is drawn as a box of hy by hz when it cannot be opened. 1 when done.
    int Run(CDrawing& drawing, const std::string& sectionDb);

    void DrawMember(const CDrawingView& view, int index);
    void WriteText(CPoint3D a, CPoint3D b, const std::string& text, double h, int underline);

  private:
    bool LoadOutlines(const CModelMember& m);
    bool BuildStretchedSection(int end, const CModelMember& m, const double yRange[4],
                               const double zRange[4]);

    int db_ = -1;
    int baseSection_ = -1;
    std::string lastSection_;
    int lastMirr_ = 0;
    int outlinePointCount_ = 0;
    std::vector<OutlinePoint> outlines_[2];
    double outlineBox_[2][4] = {};
};

template <class ToSheet>
std::vector<std::vector<CPoint3D>> OutlinePolylines(const std::vector<OutlinePoint>& points,
                                                    const ToSheet& toSheet) {
    std::vector<std::vector<CPoint3D>> out;
    std::vector<size_t> made;  // points of the outline each polyline was made of
    for (size_t i = 0; i < points.size(); ++i) {
        const OutlinePoint& p = points[i];
        const int code = static_cast<int>(p.pen);
        if (code == 0 || out.empty()) {
            out.push_back({toSheet(p.y, p.z)});
            made.push_back(1);
            continue;
        }
        ++made.back();
        if (code == 1) {
            const CPoint3D q = toSheet(p.y, p.z);
            if (out.back().back().Distance(q) > 1e-12) out.back().push_back(q);
            continue;
        }
        // An arc centre needs a point before and after it in the same outline.
        if (i == 0 || i + 1 >= points.size() || static_cast<int>(points[i + 1].pen) == 0) continue;
        const OutlinePoint& a = points[i - 1];
        const OutlinePoint& b = points[i + 1];
        const double r = std::hypot(a.y - p.y, a.z - p.z);
        const double a1 = std::atan2(a.z - p.z, a.y - p.y);
        const double a2 = std::atan2(b.z - p.z, b.y - p.y);
        double sweep = a2 - a1;
        while (sweep > M_PI) sweep -= 2 * M_PI;
        while (sweep <= -M_PI) sweep += 2 * M_PI;
        for (int k = 1; k < 6; ++k) {
            const double ang = a1 + k * sweep / 6;
            out.back().push_back(toSheet(p.y + r * std::cos(ang), p.z + r * std::sin(ang)));
        }
        out.back().push_back(toSheet(b.y, b.z));
    }
    for (size_t k = 0; k < out.size(); ++k)
        if (made[k] >= 3 && out[k].front().Distance(out[k].back()) > 1e-12)
            out[k].push_back(out[k].front());
    return out;
}

}  // namespace rumo
