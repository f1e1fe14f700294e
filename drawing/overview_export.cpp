// Writing the views of a drawing through the CAD context.
#include "drawing/overview_export.h"

#include "drawing/cad_context.h"
#include "drawing/draw_settings.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace rumo {

namespace {

constexpr double kFar = 100000000.0;
// Sheet points closer than this are one point: a member seen end-on, an edge seen as a point.
constexpr double kNoLength = 0.00001;

// The continuous lines of one member's body. Seen along one of its faces (a beam in plan, a
// column from the front), two edges of the body fall onto one line of the sheet and the end
// outline folds onto itself: each line is written once. Lines of two members are both written,
// even where they fall together.
class MemberLines {
  public:
    // What has no length on the sheet, or was written before (either way round), is left out.
    void Line(const CPoint3D& p, const CPoint3D& q) {
        if (p.Distance(q) < kNoLength) return;
        // Both ends have to match, so a line that merely overlaps part of an earlier one is still
        // written: 0 to 5 after 0 to 10 gives two lines.
        for (const auto& [a, b] : written_)
            if ((a.Distance(p) < kNoLength && b.Distance(q) < kNoLength) ||
                (a.Distance(q) < kNoLength && b.Distance(p) < kNoLength))
                return;
        written_.emplace_back(p, q);
        g_cad.Line(p, q, 2);
    }

  private:
    std::vector<std::pair<CPoint3D, CPoint3D>> written_;
};

// A section coordinate c stretched by f: shifted below and above the zone, scaled inside it.
double Stretch(double c, double f, const double range[4]) {
    // Parts outside the zone keep their thickness, because they are shifted by as much as the
    // outer limit moves. With range {-10, 10, -8, 8} and f = 1.5, c = 10 goes to 10 + 0.5 * 10 =
    // 15 and c = 9 to 14, still 1 apart, while c = 4 inside the zone is scaled to 6.
    if (c < range[2]) return c + (f - 1) * range[0];
    if (c > range[3]) return c + (f - 1) * range[1];
    return c * f;
}

}  // namespace

void OrientTextLine(CPoint3D& a, CPoint3D& b) {
    const double angle = CVector3D(b - a).AngleInPlane(0);
    if (angle > 2 * std::numbers::pi / 3 && angle <= 5 * std::numbers::pi / 3) std::swap(a, b);
}

// Text and underlines take the layer and colour set last in g_cad, so Run sets both before each
// call. The points come by value: turning them for reading does not reach the caller.
void COverviewExport::WriteText(CPoint3D a, CPoint3D b, const std::string& text, double h,
                                int underline) {
    OrientTextLine(a, b);
    if (text.empty() || a.Distance(b) < 0.00001) return;
    CLine3D line, base;
    line.SetPoints(a, b);
    if (!line.Offset(base, -h / 2, 0)) return;
    g_cad.ApplyTextStyle("LU", h);
    g_cad.Text(base.PointAt(0), base.PointAt(1), text);
    // Underlines are offset from the text's base line, not from a-b: by 0.2 h, then 0.3 h, which
    // is 0.1 and 0.15 for h = 0.5. An underline above 2 still gives two lines.
    for (int k = 0; k < underline && k < 2; ++k) {
        CLine3D under;
        if (base.Offset(under, -(0.2 + 0.1 * k) * h, 0))
            g_cad.Line(under.PointAt(0), under.PointAt(1), 2);
    }
}

// Computes the outline at one member end in a temporary clone, which leaves baseSection_
// unstretched for the other end. End 0 takes its y and z factors from fv[0] and fv[2], end 1 from
// fv[1] and fv[3]. LoadOutlines must have set outlinePointCount_ before.
bool COverviewExport::BuildStretchedSection(int end, const CModelMember& m, const double yRange[4],
                                            const double zRange[4]) {
    // A copy of the base section keeps its material, which a new empty object would lack.
    const int object = TEQEXT_Clone(baseSection_);
    if (object < 0) return false;
    const double fy = m.fv[end], fz = m.fv[end + 2];
    bool ok = true;
    const int n = TEQ_PRO_GetnWLine(object);
    for (int i = 0; i < n && ok; ++i) {
        WLine l;
        ok = TEQ_PRO_GetWLine(object, i, l) >= 0;
        l.y1 = Stretch(l.y1, fy, yRange), l.y2 = Stretch(l.y2, fy, yRange);
        l.z1 = Stretch(l.z1, fz, zRange), l.z2 = Stretch(l.z2, fz, zRange);
        ok = ok && TEQ_PRO_SetWLine(object, i, l) >= 0;
    }
    // The changed lines need a new calculation before the outline is asked for. The call with a
    // null buffer only yields the point count; a count other than the base section's makes
    // LoadOutlines fail.
    ok = ok && TEQ_PRO_Calculate(object) >= 0 &&
         TEQ_PRO_GetDrawingPoints(object, nullptr, 0) == outlinePointCount_;
    if (ok) {
        outlines_[end].resize(static_cast<size_t>(outlinePointCount_));
        ok = TEQ_PRO_GetDrawingPoints(object, outlines_[end].data(), outlinePointCount_) ==
             outlinePointCount_;
    }
    // Reached on success and failure alike, so the clone does not outlive the call.
    TEQ_PRO_Delete(object);
    return ok;
}

// Fills outlines_ and outlineBox_ for both ends; on false DrawMember falls back to a box of hy by
// hz. The last unstretched section is kept, so successive members with the same name and mirroring
// load it once.
bool COverviewExport::LoadOutlines(const CModelMember& m) {
    if (db_ < 0 || baseSection_ < 0 || (m.sectionType != 0 && m.sectionType != 1)) return false;
    bool stretched = false;
    if (m.haunched)
        for (int k = 0; k < 4; ++k) stretched = stretched || std::fabs(m.fv[k] - 1) > 0.00001;
    const std::string name = "\\" + std::string(field_text(m.sectionName, sizeof m.sectionName));
    if (!stretched && name == lastSection_ && m.mirr == lastMirr_) return true;
    // Cleared before baseSection_ is overwritten, so that a failure further down leaves nothing to
    // reuse. The backslash in front of name keeps an empty lastSection_ from ever matching.
    lastSection_.clear();
    if (TEQ_DB_GetProject(db_, name, baseSection_) < 0) return false;
    if (m.mirr != 0 && TEQ_PRO_Mirror(baseSection_, m.mirr - 1) < 0) return false;
    if (TEQ_PRO_Calculate(baseSection_) < 0 || TEQ_PRO_GetnWLine(baseSection_) <= 0 ||
        TEQ_PRO_GetnTqs(baseSection_) != 1)
        return false;
    SectionValues v;
    if (TEQ_PRO_GetResultTqs(baseSection_, 0, v) < 0) return false;
    outlinePointCount_ = TEQ_PRO_GetDrawingPoints(baseSection_, nullptr, 0);
    if (outlinePointCount_ <= 1) return false;
    if (TEQ_PRO_Move(baseSection_, -v.v[4], -v.v[5]) < 0 || TEQ_PRO_Calculate(baseSection_) < 0)
        return false;
    lastMirr_ = m.mirr;
    // Outer limits first, then the zone limits, with fv[4] and fv[5] as fractions of the whole
    // width: for limits -10 and 10 and both fractions 0.1, the zone runs from -10 + 20 * 0.1 = -8
    // to 8.
    const double y[4] = {v.v[0], v.v[1], v.v[0] + (v.v[1] - v.v[0]) * m.fv[4],
                         v.v[1] - (v.v[1] - v.v[0]) * m.fv[5]};
    const double z[4] = {v.v[2], v.v[3], v.v[2] + (v.v[3] - v.v[2]) * m.fv[6],
                         v.v[3] - (v.v[3] - v.v[2]) * m.fv[7]};
    if (stretched) {
        if (!BuildStretchedSection(0, m, y, z) || !BuildStretchedSection(1, m, y, z)) return false;
    } else {
        outlines_[0].resize(static_cast<size_t>(outlinePointCount_));
        if (TEQ_PRO_GetDrawingPoints(baseSection_, outlines_[0].data(), outlinePointCount_) !=
            outlinePointCount_)
            return false;
        outlines_[1] = outlines_[0];
    }
    // A stretched outline fits this member's factors alone, so it is not offered for reuse.
    lastSection_ = stretched ? std::string() : name;
    for (int k = 0; k < 2; ++k) {
        double* box = outlineBox_[k];
        box[0] = box[2] = kFar;
        box[1] = box[3] = -kFar;
        for (OutlinePoint& p : outlines_[k]) {
            // Scales the stored points in place, 15 to 0.15. The early return for a kept section
            // stops this from being applied twice.
            p.y /= 100, p.z /= 100;
            box[0] = std::min(box[0], p.y), box[1] = std::max(box[1], p.y);
            box[2] = std::min(box[2], p.z), box[3] = std::max(box[3], p.z);
        }
    }
    return true;
}

void COverviewExport::DrawMember(const CDrawingView& view, int index) {
    CPoint3D a, b;
    if (!view.GetMemberEnds(index, a, b)) return;
    const bool endOn = a.Distance(b) < kNoLength;
    if (view.showAxes && !endOn) {
        g_cad.SetColor(g_settings.axisColour);
        g_cad.Line(a, b, 3);
    }
    CModelMember m;
    view.drawing->GetProjectMember(view.members[static_cast<size_t>(index)].member, m);
    const bool outlines = LoadOutlines(m);
    if (!outlines) lastSection_.clear();
    // t = 0 is the start of the edge and t = 1 its end. The point is turned into the view first
    // and only then placed on the sheet.
    const auto sheet = [&view](const CLine3D& edge, double t) {
        CPoint3D p = edge.PointAt(t);
        view.ViewTransform(p);
        view.ToSheet(p);
        return p;
    };
    CLine3D edges[2][4];
    if (outlines) {
        for (int k = 0; k < 2; ++k) {
            const double* box = outlineBox_[k];
            // The corners are negated for EdgeLine exactly as in toSheet below; changing one place
            // alone would pull the long edges off the outlines.
            const double corners[4][2] = {
                {box[0], box[2]}, {box[1], box[2]}, {box[1], box[3]}, {box[0], box[3]}};
            for (int e = 0; e < 4; ++e)
                if (!m.axis.EdgeLine(&edges[k][e], -corners[e][0], -corners[e][1], m.rotation))
                    return;
        }
    } else {
        const CBox3D box(m.axis, m.hy / 100, m.hz / 100, m.rotation);
        if (!box.GetEdges(edges[0])) return;
        for (int e = 0; e < 4; ++e) edges[1][e] = edges[0][e];
    }
    g_cad.SetColor(g_settings.edgeViewColour);
    MemberLines lines;
    // Joins corner e of the start box to corner e of the end box, so a member stretched
    // differently at its ends gets tapering edges.
    for (int e = 0; e < 4; ++e) lines.Line(sheet(edges[0][e], 0), sheet(edges[1][e], 1));
    if (!outlines) {
        // Seen end-on, the end rectangle lies on the start rectangle.
        for (int t = 0; t < (endOn ? 1 : 2); ++t)
            for (int e = 0; e < 4; ++e)
                lines.Line(sheet(edges[0][e], t), sheet(edges[0][(e + 1) % 4], t));
        return;
    }
    // Must stay the same test as in LoadOutlines, since it decides below whether the end outline
    // can differ from the start outline.
    bool stretched = false;
    if (m.haunched)
        for (int k = 0; k < 4; ++k) stretched = stretched || std::fabs(m.fv[k] - 1) > 0.00001;
    for (int t = 0; t < 2; ++t) {
        if (t == 1 && endOn && !stretched) break;
        const auto toSheet = [&](double y, double z) {
            CLine3D edge;
            m.axis.EdgeLine(&edge, -y, -z, m.rotation);
            return sheet(edge, t);
        };
        for (const auto& line : OutlinePolylines(outlines_[t], toSheet))
            for (size_t i = 0; i + 1 < line.size(); ++i) lines.Line(line[i], line[i + 1]);
    }
}

int COverviewExport::Run(CDrawing& drawing, const std::string& sectionDb) {
    db_ = sectionDb.empty() ? -1 : TEQ_DB_Open(sectionDb, 0);
    baseSection_ = db_ >= 0 ? TEQ_PRO_Create() : -1;
    // An earlier run may have used another database with the same section names, so its outlines
    // must not be reused.
    lastSection_.clear();
    lastMirr_ = 0;
    const CDrawSettings& s = g_settings;
    for (int i = 0; i < drawing.GetViewCount(); ++i) {
        CDrawingView view;
        if (!drawing.GetView(i, view) || !view.visible) continue;
        view.SetDrawing(&drawing);
        // Set again for each view, because the heading of the view before leaves its own text
        // style behind.
        g_cad.SetLinetype(s.axisLinetype);
        g_cad.SetTextStyle(std::string(field_text(s.labelTextStyle, 33)), s.charWidth,
                           s.charSpacing);
        for (int j = 0; j < view.GetMemberCount(); ++j) {
            g_cad.SetLayer(s.sectionLayer);
            DrawMember(view, j);
            CPoint3D a, b;
            std::string text;
            if (view.labels.show && view.GetMemberLabel(j, a, b, text)) {
                g_cad.SetLayer(s.labelLayer);
                g_cad.SetColor(s.labelColour);
                WriteText(a, b, text, s.labelTextHeight * view.textFactor, 0);
            }
        }
        g_cad.SetLayer(s.dimLayer);
        g_cad.SetColor(s.dimTextColour);
        g_cad.SetDimChainStyle(s.dimStyle, 0, true, s.dimLineColour);
        const double h = s.dimTextHeight * view.textFactor, f = view.scale / 1000;
        // Chains 0 and 1 are horizontal, 2 and 3 vertical. Chains 0 and 2 go from point to point,
        // 1 and 3 span first to last: with n = 5 these pass over k = 1 to 3 and add point 4.
        for (int chain = 0; chain < 4; ++chain) {
            double offset = 0;
            if (!view.GetDimChainOffset(chain, offset)) continue;
            const int vertical = chain >= 2 ? 1 : 0;
            const int n = view.GetDimPointCount(vertical);
            const bool single = chain == 0 || chain == 2;
            // Of two points the total chain is the single chain again, and the layout puts it in
            // the single chain's place: it is written once.
            double singleOffset = 0;
            if (!single && n == 2 && view.GetDimChainOffset(chain - 1, singleOffset)) continue;
            CPoint3D first, last;
            view.GetDimPoint(first, 0, vertical);
            view.GetDimPoint(last, n - 1, vertical);
            CPoint3D at = first;
            (vertical ? at.x : at.y) += offset;
            g_cad.BeginDimChain(h, first, last, at, f);
            CPoint3D prev = first;
            for (int k = 1; k < n; ++k) {
                if (!single && k < n - 1) continue;
                CPoint3D next;
                view.GetDimPoint(next, k, vertical);
                // Coinciding points would give a dimension without length. prev moves on even when
                // a point is left out, so each test is against the direct neighbour.
                if (prev.Distance(next) >= 0.00001) g_cad.AddDimPoint(next.x, next.y);
                prev = next;
            }
            g_cad.EndDimChain();
        }
        if (view.heading.show) {
            CPoint3D a, b;
            view.GetHeadingBox(a, b);
            g_cad.SetLayer(s.labelLayer);
            g_cad.SetColor(s.headingColour);
            g_cad.SetTextStyle(std::string(field_text(s.headingTextStyle, 33)), s.charWidth,
                               s.charSpacing);
            WriteText(a, b, std::string(field_text(view.heading.text, sizeof view.heading.text)),
                      s.headingTextHeight * view.textFactor, view.heading.underline);
        }
    }
    // Resetting the handles to -1 makes a later DrawMember outside Run draw a box instead of using
    // a released section.
    if (baseSection_ >= 0) TEQ_PRO_Delete(baseSection_);
    if (db_ >= 0) TEQ_DB_Close(db_);
    db_ = baseSection_ = -1;
    return 1;
}

}  // namespace rumo
