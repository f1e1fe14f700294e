// The editing area's modes, pointer, picks, marks and view actions.
#include "drawing/edit_area.h"

#include <algorithm>
#include <cmath>

#include "drawing/undo.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
// A drag up to this far (sheet units, in x and in y) is a click.
constexpr double kClickSize = 0.1;

// Compares x and y only and counts the border as inside. lo must not exceed hi on either axis, or
// nothing matches, which is why PickMarks sorts its corners first.
bool InBox(const CPoint3D& p, const CPoint3D& lo, const CPoint3D& hi) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

// Within r of the segment a-b, between its end points.
bool InBand(const CPoint3D& p, const CPoint3D& a, const CPoint3D& b, double r) {
    // t is the foot of the perpendicular from p as a fraction of a-b, and the cross product
    // divided by the length is the distance. With a=(0,0), b=(10,0) and p=(4,0.3), t is 0.4 and
    // the distance 0.3, so p hits when r is at least 0.3.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A segment shorter than 1e-5 has no usable direction and would divide by almost zero below,
    // so it is never hit.
    if (len2 < 1e-10) return false;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    if (t < 0 || t > 1) return false;
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / std::sqrt(len2) <= r;
}

// a and b are opposite corners in any order; the four sides run a-c-b-d and back to a.
void AddRect(std::vector<RubberLine>& out, const CPoint3D& a, const CPoint3D& b) {
    const CPoint3D c(b.x, a.y, 0), d(a.x, b.y, 0);
    out.push_back({a, c});
    out.push_back({c, b});
    out.push_back({b, d});
    out.push_back({d, a});
}

}  // namespace

std::string AreaPointText(const CPoint3D& p) {
    return format_c(" x=%.3lf,y=%.3lf", p.x, p.y);
}

// From a=(1,2) to b=(4,6) this gives dx=3, dy=4 and a length of 5; the angle is converted to
// degrees for display.
std::string AreaBandText(const CPoint3D& a, const CPoint3D& b) {
    const CVector3D d(b.x - a.x, b.y - a.y, 0);
    return format_c(" x=%.3lf,y=%.3lf,dx=%.3lf,dy=%.3lf,Länge=%.3lf,Winkel=%.3lf", a.x, a.y, d.x,
                    d.y, std::hypot(d.x, d.y), d.AngleInPlane(0) * kRadToDeg);
}

bool EditAreaLogic::Inside(AreaPoint p) const {
    return surface != nullptr && surface->ScreenRect().Contains(p);
}

// Both ends are included and the lowest active index wins. Callers add 1 to turn the result into a
// MouseAction number, so -1 for no mode becomes action 0, the marking rectangle.
int EditAreaLogic::FirstMode(int from, int to) const {
    for (int m = from; m <= to; ++m)
        if (modes[m]) return m;
    return -1;
}

void EditAreaLogic::SetStatusText(const std::string& text) {
    statusText = text;
    if (host) host->SetStatusText(text);
}

// At most one view mode is on, and a second command for the same mode switches it off. The edit
// modes stay as they are, so an edit tool interrupted by zooming or panning carries on afterwards.
void EditAreaLogic::ToggleViewMode(int command) {
    const int m = command - AREA_CMD_FIRST_MODE;
    if (m < AREA_MODE_ZOOM_IN || m > AREA_MODE_PAN) return;
    const int wasActive = viewModeActive;
    const int on = modes[m] ? 0 : 1;
    for (int k = AREA_MODE_ZOOM_IN; k <= AREA_MODE_PAN; ++k) modes[k] = 0;
    modes[m] = on;
    // The band is tracked only while no view mode is on, so it has to be taken away on entering
    // the first one, not on changing from one view mode to another.
    if (!wasActive && tracking) EraseRubber();
    viewModeActive = on;
    // Zooming or panning may have moved the anchor to another pixel, so its screen position is
    // worked out again from the sheet point. fresh tells TrackBand that there is no old band to
    // erase.
    if (!on && tracking) {
        anchorScreen = WorldToScreen(anchor);
        fresh = 1;
    }
}

// Works like ToggleViewMode for the edit modes, but also ends whatever was being tracked, since
// the old anchor and shape mean nothing to the new tool.
void EditAreaLogic::ToggleEditMode(int command) {
    const int m = command - AREA_CMD_FIRST_MODE;
    if (m < AREA_MODE_ORIGIN || m > AREA_MODE_MOVE) return;
    const int on = modes[m] ? 0 : 1;
    for (int k = AREA_MODE_ORIGIN; k <= AREA_MODE_MOVE; ++k) modes[k] = 0;
    modes[m] = on;
    if (!viewModeActive && tracking) EraseRubber();
    editModeActive = on;
    // The template outline follows the pointer from the first move, without a click to set an
    // anchor. The move tool starts tracking at its first click instead.
    if (modes[AREA_MODE_NEW_VIEW]) {
        tracking = 1;
        shape = RUBBER_TEMPLATE;
    } else {
        tracking = 0;
    }
    // The next move takes the pointer position as it is; otherwise the distance from an outdated
    // lastPos would be collected as drift.
    resync = 1;
    fresh = 1;
}

// Sets the state back without asking for a repaint, so a band still on the screen has to be erased
// first, as ToolsOff does.
void EditAreaLogic::ResetModes() {
    std::fill(std::begin(modes), std::end(modes), 0);
    viewModeActive = editModeActive = 0;
    tracking = 0;
    bandShown = false;
    snapMarkerOn = false;
    fresh = 1;
    resync = 1;
    lastPos = {};
    driftX = driftY = 0;
}

void EditAreaLogic::ResetCounts() {
    markedMembers = markedViews = lastMarkedMember = lastMarkedView = 0;
}

void EditAreaLogic::ToolsOff() {
    // With no mode on, a band being tracked belongs to a marking drag, and that must not be broken
    // off here.
    if (FirstMode(0, AREA_MODE_COUNT - 1) < 0) return;
    if (tracking) EraseRubber();
    ResetModes();
    if (host) host->SetCursor(0);
}

int EditAreaLogic::GetModeCursor(AreaPoint screen) const {
    if (!Inside(screen)) return 0;
    const int m = FirstMode(0, AREA_MODE_COUNT - 1);
    return m < 0 ? 0 : kAreaModeCursors[m];
}

void EditAreaLogic::ToggleGrid() {
    if (drawing == nullptr) return;
    drawing->gridOn = drawing->gridOn ? 0 : 1;
    Draw(1);
}

void EditAreaLogic::ToggleGridSnap() {
    if (drawing == nullptr) return;
    // Snapping changes where the band's free end lies, so the band is removed and the next mouse
    // move draws it anew under the changed setting.
    if (!viewModeActive && tracking && bandShown) {
        EraseRubber();
        fresh = 1;
    }
    drawing->gridSnapOn = drawing->gridSnapOn ? 0 : 1;
}

void EditAreaLogic::TogglePointSnap() {
    if (drawing == nullptr) return;
    if (!viewModeActive && tracking && bandShown) {
        EraseRubber();
        fresh = 1;
    }
    drawing->pointSnapOn = drawing->pointSnapOn ? 0 : 1;
}

void EditAreaLogic::ToggleLabels() {
    if (drawing == nullptr) return;
    drawing->screenLabels = drawing->screenLabels ? 0 : 1;
    Draw(1);
}

void EditAreaLogic::FitAndRedraw() {
    FitToArea();
    Draw(1);
}

// The action is the index of the active mode plus one; without a mode it is 0 and a marking drag
// begins.
void EditAreaLogic::OnLButtonDown(int flags, int x, int y, int update) {
    const int m = FirstMode(0, AREA_MODE_COUNT - 1);
    MouseAction(flags, x, y, m + 1, 0, update);
}

void EditAreaLogic::OnLButtonDblClk(int flags, int x, int y, int update) {
    const int m = FirstMode(0, AREA_MODE_COUNT - 1);
    MouseAction(flags, x, y, m + 1, 1, update);
}

void EditAreaLogic::OnRButtonDown(int flags, int x, int y, int update) {
    // The flag is set here whatever the caller passed, because EnterPoint opens the point dialog
    // only when it finds it.
    flags |= AREA_MK_RBUTTON;
    if (modes[AREA_MODE_ZOOM_IN]) {
        // The right button reverses the zoom: it zooms out in zoom-in mode and in again in
        // zoom-out mode.
        MouseAction(flags, x, y, 2, 0, update);
    } else if (modes[AREA_MODE_ZOOM_OUT]) {
        MouseAction(flags, x, y, 1, 0, update);
    } else if (const int m = FirstMode(AREA_MODE_ORIGIN, AREA_MODE_MOVE); m >= 0) {
        MouseAction(flags, x, y, m + 1, 0, update);
    } else if (!tracking && !viewModeActive && Inside({x, y})) {
        // Press and release are run together, so anchor and current are the same point and
        // PickMarks treats it as a click. Shift and Ctrl in flags keep their effect.
        MouseAction(flags, x, y, 0, 0, update);
        OnButtonUp(flags, x, y, update);
        // The menu opens only if a view number was recorded. The second argument is false for view
        // 1, the number PickMarks also gives to a clicked member of the base view.
        if (lastMarkedView != 0 && host) host->ContextMenu(anchorScreen, lastMarkedView != 1);
    }
}

void EditAreaLogic::OnRButtonDblClk(int flags, int x, int y, int update) {
    if (modes[AREA_MODE_ZOOM_IN])
        MouseAction(flags, x, y, 2, 1, update);
    else if (modes[AREA_MODE_ZOOM_OUT])
        MouseAction(flags, x, y, 1, 1, update);
}

void EditAreaLogic::OnButtonUp(int flags, int /*x*/, int /*y*/, int update) {
    // Only a marking drag ends on release. The tools ignore it, so a move stays tracked between
    // its first and second click.
    if (!tracking || FirstMode(0, AREA_MODE_COUNT - 1) >= 0) return;
    tracking = 0;
    fresh = 1;
    EraseRubber();
    // The release position is not used: the rectangle ends at current, the last point OnMouseMove
    // tracked. Marks are committed only when the pick changed something.
    if (PickMarks(anchor, current, flags)) CommitMarks(update);
}

// Without the right button the point is accepted unchanged. With it the dialog decides, and
// cancelling, or having no host, returns false and leaves p and screen untouched.
bool EditAreaLogic::EnterPoint(int flags, AreaPoint& screen, const CPoint3D& start, CPoint3D& p) {
    if (!(flags & AREA_MK_RBUTTON)) return true;
    int16_t form = pointEntryMode;
    // The dialog writes to a separate point because callers may pass the same object as start and
    // p; a cancelled entry must not alter it.
    CPoint3D entered;
    const bool ok = host && host->PointDialog(start, p, form, entered);
    if (ok) {
        p = entered;
        pointEntryMode = form;
        screen = WorldToScreen(p);
    }
    // The pointer was needed for the dialog, so it is put back on the point after cancelling as
    // well.
    if (host && host->CanWarpCursor()) host->WarpCursor(screen);
    return ok;
}

// Action 0 starts or cancels a marking rectangle, 1 and 2 zoom, 3 pans, 4 sets the origin, 5
// places a new view and 6 moves the marked views. A click outside the area or without a drawing
// does nothing.
void EditAreaLogic::MouseAction(int flags, int x, int y, int action, int doubleClick, int update) {
    AreaPoint pos{x, y};
    if (!Inside(pos) || drawing == nullptr) return;
    switch (action) {
        case 0:
            if (doubleClick) {
                tracking = 0;
                fresh = 1;
                EraseRubber();
            } else if (!tracking) {
                shape = RUBBER_RECT;
                tracking = 1;
                fresh = 1;
                // The snap works on a copy, so the anchor in sheet units is snapped while
                // anchorScreen keeps the pixel that was clicked.
                AreaPoint s = pos;
                anchor = SnapScreenPoint(s, 0);
                anchorScreen = currentScreen = pos;
                current = anchor;
            }
            break;
        case 1:
        case 2:
            ZoomAtPoint(x, y, action == 1 ? AREA_ZOOM_IN_STEP : AREA_ZOOM_OUT_STEP);
            Draw(1);
            break;
        case 3:
            PanToPoint(x, y);
            Draw(1);
            break;
        case 4: {
            CPoint3D p = SnapScreenPoint(pos, 1);
            const bool ok = EnterPoint(flags, pos, p, p);
            anchorScreen = currentScreen = lastPos = pos;
            anchor = current = p;
            if (ok) {
                // The picked point becomes the new zero. With originX 50 and p.x 20 the origin
                // goes to 30, so a view at position 10 moves from sheet x 60 to 40. The pan by the
                // same amount goes with that shift.
                drawing->originX -= p.x;
                drawing->originY -= p.y;
                Pan(-p.x, -p.y);
                Draw(1);
            }
            break;
        }
        case 5: {
            CPoint3D p = SnapScreenPoint(pos, 1);
            const bool ok = EnterPoint(flags, pos, p, p);
            CDrawingView view;
            if (ok && templateDrawing && templateDrawing->GetView(0, view)) {
                // View positions are relative to the drawing's origin: a click at x 100 with
                // originX 30 stores 70. The template's own origin is kept as the view's shift.
                view.position.x = p.x - drawing->originX;
                view.position.y = p.y - drawing->originY;
                view.shiftX = templateDrawing->originX;
                view.shiftY = templateDrawing->originY;
                drawing->BeginUndoAction(UNDO_NEW);
                drawing->AddView(view);
                drawing->EndUndoAction();
                if (update) UpdateOtherPanes();
                Draw(1);
                tracking = 0;
            }
            // The tool serves for one click, whether the view was placed or the dialog cancelled.
            // After a cancel tracking is still on, so ToolsOff also erases the template outline.
            ToolsOff();
            break;
        }
        case 6: {
            CPoint3D p = SnapScreenPoint(pos, 1);
            // A move takes two clicks. The first sets the anchor and starts the band; if its
            // dialog is cancelled, nothing is tracked and the next click counts as the first
            // again.
            if (!tracking) {
                if (!EnterPoint(flags, pos, p, p)) break;
                anchor = p;
                anchorScreen = currentScreen = lastPos = pos;
                current = anchor;
                shape = RUBBER_MOVE;
                tracking = 1;
                fresh = 1;
                break;
            }
            EraseRubber();
            bool ok = true;
            if (flags & AREA_MK_RBUTTON) {
                ok = EnterPoint(flags, pos, anchor, p);
                // A plain second click uses current as the mouse moves left it; only a point
                // entered in the dialog replaces it.
                if (ok) current = p;
            }
            if (ok) {
                // The offset must be taken before Draw, which puts current back on the anchor
                // while tracking is on. From (10,10) to (25,10) it is 15 in x and 0 in y.
                const double dx = current.x - anchor.x, dy = current.y - anchor.y;
                drawing->BeginUndoAction(UNDO_CHANGE);
                for (int i = 0; i < drawing->GetViewCount(); ++i) {
                    CDrawingView v;
                    drawing->GetView(i, v);
                    // The base view has no mark of its own here: it moves when at least one member
                    // is marked. All moves lie between one begin and end, so they form a single
                    // undo action.
                    if (!(v.isBaseView ? markedMembers > 0 : v.marked != 0)) continue;
                    v.position.x += dx;
                    v.position.y += dy;
                    drawing->SetView(i, v);
                }
                drawing->EndUndoAction();
                Draw(1);
            }
            // The move ends here even if the dialog was cancelled, but the mode stays on, so the
            // next click starts another move.
            tracking = 0;
            fresh = 1;
            anchor = current;
            anchorScreen = currentScreen = WorldToScreen(current);
            driftX = driftY = 0;
            break;
        }
        default:
            break;
    }
}

void EditAreaLogic::TrackBand(AreaPoint screen, const CPoint3D& p) {
    // fresh means that no earlier band has to be removed; it is used up by the first call.
    if (!fresh) EraseRubber();
    fresh = 0;
    currentScreen = screen;
    current = p;
    DrawRubber(anchor, current, shape);
}

void EditAreaLogic::OnMouseMove(int /*flags*/, int x, int y) {
    const AreaPoint pos{x, y};
    if (!Inside(pos)) {
        // On coming back the pointer may enter anywhere, so the next edit move starts from its
        // real position instead of counting the gap as drift.
        resync = 1;
        if (host) host->SetCursor(0);
        return;
    }
    if (host) host->SetCursor(GetModeCursor(pos));
    // A move reported for the pixel the cursor was just warped to equals lastPos and ends here, so
    // warping does not feed itself.
    if (pos == lastPos || drawing == nullptr) return;
    if (!viewModeActive && editModeActive) {
        CPoint3D p;
        AreaPoint screen = pos;
        // Without snapping, or on the first move after a resync, the raw position is taken and
        // becomes the base for collecting drift.
        if ((!drawing->gridSnapOn && !drawing->pointSnapOn) || resync) {
            lastPos = pos;
            resync = 0;
            p = ScreenToWorld(x, y);
            snapMarkerOn = false;
        } else if (host && host->CanWarpCursor()) {
            // The cursor is put back on the snapped pixel after every move, so moves smaller
            // than the snap are collected until they reach the next one. The candidate is the
            // snapped pixel plus what was collected: the position itself already holds the last
            // move, adding it to the drift as well would run ahead of the hand.
            driftX += pos.x - lastPos.x;
            driftY += pos.y - lastPos.y;
            screen = {lastPos.x + driftX, lastPos.y + driftY};
            p = SnapScreenPoint(screen, 1);
            // With lastPos at 100 and snap points 20 pixels apart, a move to 106 snaps back to 100
            // and keeps a drift of 6. The next move to 106 makes it 12, the candidate 112 snaps to
            // 120, and the drift starts again at 0.
            if (!(screen == lastPos)) {
                driftX = driftY = 0;
                lastPos = screen;
            }
            host->WarpCursor(screen);
        } else {
            // Where the cursor cannot be moved it stays where the user put it; a marker shows
            // the snapped point.
            p = SnapScreenPoint(screen, 1);
            lastPos = pos;
            driftX = driftY = 0;
            snapMarkerOn = true;
            snapMarker = p;
            if (surface) surface->Invalidate();
        }
        if (tracking && (modes[AREA_MODE_NEW_VIEW] || modes[AREA_MODE_MOVE]))
            TrackBand(screen, p);
        else
            SetStatusText(AreaPointText(p));
        return;
    }
    // Marking rectangles and view modes follow the unsnapped pointer. While a view mode is on, a
    // tracked band is left alone and only the coordinates are shown.
    driftX = driftY = 0;
    lastPos = pos;
    snapMarkerOn = false;
    const CPoint3D p = ScreenToWorld(x, y);
    if (!viewModeActive && tracking)
        TrackBand(pos, p);
    else
        SetStatusText(AreaPointText(p));
}

// Nothing is painted here: the band is recorded and a repaint requested, and RubberLines later
// turns the record into lines. Only the rectangle reports its size and angle; the other shapes
// show the free end.
void EditAreaLogic::DrawRubber(const CPoint3D& a, const CPoint3D& b, int shape_) {
    bandShown = true;
    bandShape = shape_;
    bandA = a;
    bandB = b;
    if (surface) surface->Invalidate();
    SetStatusText(shape_ == RUBBER_RECT ? AreaBandText(a, b) : AreaPointText(b));
}

void EditAreaLogic::EraseRubber() {
    if (!bandShown) return;
    bandShown = false;
    if (surface) surface->Invalidate();
}

std::vector<RubberLine> EditAreaLogic::RubberLines() const {
    std::vector<RubberLine> out;
    if (!bandShown) return out;
    const CPoint3D& a = bandA;
    const CPoint3D& b = bandB;
    switch (bandShape) {
        case RUBBER_RECT:
            AddRect(out, a, b);
            break;
        case RUBBER_TEMPLATE: {
            CPoint3D lo, hi;
            // The template's rectangle is shifted by the pointer position, so it shows where the
            // view would be placed.
            if (templateDrawing && templateDrawing->GetViewRect(0, lo, hi))
                AddRect(out, lo + b, hi + b);
            break;
        }
        case RUBBER_MOVE: {
            out.push_back({a, b});
            if (drawing == nullptr) break;
            const CPoint3D d = b - a;
            for (int i = 0; i < drawing->GetViewCount(); ++i) {
                const CDrawingView& v = drawing->views[static_cast<size_t>(i)];
                // This must stay the same test as in the move action of MouseAction, or the
                // outlines would show other views than those that move.
                if (!(v.isBaseView ? markedMembers > 0 : v.marked != 0)) continue;
                CPoint3D lo, hi;
                if (v.GetSheetRect(lo, hi)) AddRect(out, lo + d, hi + d);
            }
            break;
        }
        default:
            break;
    }
    return out;
}

// Changes only the hot flags; CommitMarks turns them into marks. A hit toggles, and without Shift
// or Ctrl marked members that were not hit are cleared. Returns 1 if a flag was touched, and 0
// without views or with marking off.
int EditAreaLogic::PickMarks(const CPoint3D& a, const CPoint3D& b, int flags) {
    if (drawing == nullptr || drawing->GetViewCount() == 0 || !drawing->markingOn) return 0;
    lastMarkedMember = lastMarkedView = 0;
    const bool modifier = (flags & (AREA_MK_SHIFT | AREA_MK_CONTROL)) != 0;
    bool touched = false;
    // From (5,5) to (5.08,5.05) is still a click, to (5.2,5) a rectangle. One axis beyond the
    // limit is enough, so a flat drag counts as a rectangle too.
    const bool rectangle = std::fabs(a.x - b.x) > kClickSize || std::fabs(a.y - b.y) > kClickSize;
    CPoint3D lo = a, hi = b;
    SortMinMax(lo, hi);
    const double r = drawing->snapRadius;
    for (int i = 0; i < drawing->GetViewCount(); ++i) {
        CDrawingView v;
        drawing->GetView(i, v);
        if (v.isBaseView) {
            for (int j = 0; j < v.GetMemberCount(); ++j) {
                CViewMember& m = v.members[static_cast<size_t>(j)];
                CPoint3D s, e;
                const bool ends = v.GetMemberEnds(j, s, e) != 0;
                // A rectangle must hold both ends of a member; a click needs the member's line
                // within the snap radius. A member without ends cannot be hit.
                const bool hit =
                    ends && (rectangle ? InBox(s, lo, hi) && InBox(e, lo, hi) : InBand(a, s, e, r));
                if (hit) {
                    m.hot = m.hot ? 0 : 1;
                    touched = true;
                    // Numbers count from 1 because 0 means none; if several members are switched
                    // on, the last one stays recorded.
                    if (m.hot) lastMarkedMember = j + 1;
                } else if (!modifier && m.mark) {
                    m.hot = 0;
                    touched = true;
                }
            }
        } else if (rectangle) {
            for (int j = 0; j < v.GetMemberCount(); ++j) {
                CPoint3D s, e;
                if (v.GetMemberEnds(j, s, e) && InBox(s, lo, hi) && InBox(e, lo, hi)) {
                    // One enclosed member is enough for the whole view, and the break keeps a
                    // second one from toggling it back.
                    v.hot = v.hot ? 0 : 1;
                    touched = true;
                    if (v.hot) lastMarkedView = i + 1;
                    break;
                }
                if (!modifier && v.marked) {
                    v.hot = 0;
                    touched = true;
                    break;
                }
            }
        } else {
            CPoint3D vlo, vhi;
            // A click anywhere in the view's sheet rectangle counts, not just on a member. Where
            // views overlap, each of them toggles.
            if (v.GetSheetRect(vlo, vhi) && InBox(a, vlo, vhi)) {
                v.hot = v.hot ? 0 : 1;
                touched = true;
                if (v.hot) lastMarkedView = i + 1;
            } else if (!modifier && v.marked) {
                v.hot = 0;
                touched = true;
            }
        }
        // v is a local copy, so the changed flags reach the drawing only through this call.
        drawing->SetView(i, v);
    }
    // A clicked member takes precedence over a view lying under the same point, and view number 1
    // stands for the base view.
    if (!rectangle && lastMarkedMember != 0) lastMarkedView = 1;
    return touched ? 1 : 0;
}

void EditAreaLogic::CommitMarks(int update) {
    if (drawing == nullptr || drawing->GetViewCount() == 0 || !drawing->markingOn) return;
    // The counts are built anew from the flags, so they cannot drift from the marks. Three marked
    // base members and two marked views give 3 members and 3 views, since the base view counts
    // once.
    markedMembers = markedViews = 0;
    for (CDrawingView& v : drawing->views) {
        if (v.isBaseView) {
            for (CViewMember& m : v.members) {
                m.mark = m.hot;
                markedMembers += m.mark != 0;
            }
            if (markedMembers > 0) markedViews = 1;
        } else {
            v.marked = v.hot;
        }
    }
    // Counted after the loop because the base view sets markedViews to 1 instead of adding, which
    // would wipe out views counted before it.
    for (const CDrawingView& v : drawing->views) markedViews += !v.isBaseView && v.marked != 0;
    if (surface) surface->Invalidate();
    if (update) UpdateOtherPanes();
}

// Sets the hot flags of view 0 from the group; they become marks only through CommitMarks. A
// member whose project index is out of range is left unselected.
int EditAreaLogic::SelectGroup(const CProject& project, int group) {
    if (drawing == nullptr || drawing->GetViewCount() == 0) return 0;
    CDrawingView base;
    drawing->GetView(0, base);
    bool any = false;
    for (CViewMember& m : base.members) {
        m.hot = 0;
        if (m.member >= 0 && m.member < project.GetMemberCount()) {
            m.hot = project.members[static_cast<size_t>(m.member)].GroupBitClear(group);
        }
        any = any || m.hot;
    }
    // base is a copy, so a group that selects nothing leaves the present flags as they were.
    if (!any) return 0;
    drawing->SetView(0, base);
    for (size_t i = 1; i < drawing->views.size(); ++i)
        for (CViewMember& m : drawing->views[i].members) m.hot = 0;
    return 1;
}

void EditAreaLogic::DeleteMarkedViews(int update) {
    if (drawing == nullptr) return;
    // A deletion moves the next view to this index, so the same index is looked at again.
    for (int i = 1; i < drawing->GetViewCount();) {
        if (drawing->GetViewMark(i) && drawing->DeleteView(i)) {
            markedViews = std::max(0, markedViews - 1);
        } else {
            ++i;
        }
    }
    if (update) UpdateOtherPanes();
    Draw(1);
}

void EditAreaLogic::UpdateOtherPanes() {
    if (host) host->UpdateOtherPanes();
}

void EditAreaLogic::Draw(int invalidate) {
    DrawAreaLogic::Draw(invalidate);
    UpdateScrollBars();
    // A redraw may follow a zoom or pan, so the band falls back to its anchor and the next mouse
    // move builds it again. Code that still needs current must read it before calling Draw.
    if (!viewModeActive && tracking) {
        currentScreen = anchorScreen;
        current = anchor;
        resync = 1;
        fresh = 1;
        bandShown = false;
    }
}

void EditAreaLogic::UpdateScrollBars() {
    if (surface == nullptr || host == nullptr) return;
    const int w = surface->ScrollBarExtent(), h = w;
    const AreaRect r = surface->ScreenRect();
    // The thumb stands at the pixel of the sheet's zero point, within a range cut by one bar width
    // at both ends.
    const AreaPoint o = WorldToScreen({0, 0, 0});
    host->SetScrollBar(AREA_ID_HSCROLL, r.left + w, r.right - w, o.x);
    host->SetScrollBar(AREA_ID_VSCROLL, r.top + h, r.bottom - h, o.y);
}

void EditAreaLogic::OnHScroll(int code, int position) {
    if (drawing == nullptr) return;
    const double g = drawing->gridSpacing;
    switch (code) {
        case AREA_SB_LINELEFT:
        case AREA_SB_PAGELEFT:
            Pan(-g, 0);
            break;
        case AREA_SB_LINERIGHT:
        case AREA_SB_PAGERIGHT:
            Pan(g, 0);
            break;
        case AREA_SB_THUMBPOSITION:
        case AREA_SB_THUMBTRACK:
            // The thumb position is a pixel, so it is converted to a sheet coordinate first;
            // panning by its negative is the same step the origin action uses for a picked point.
            Pan(-ScreenToWorld(position, 0).x, 0);
            break;
        default:
            return;
    }
    Draw(1);
}

void EditAreaLogic::OnVScroll(int code, int position) {
    if (drawing == nullptr) return;
    const double g = drawing->gridSpacing;
    switch (code) {
        case AREA_SB_LINELEFT:
        case AREA_SB_PAGELEFT:
            // The left and right codes stand for up and down here, and the signs are the reverse
            // of those in OnHScroll.
            Pan(0, g);
            break;
        case AREA_SB_LINERIGHT:
        case AREA_SB_PAGERIGHT:
            Pan(0, -g);
            break;
        case AREA_SB_THUMBPOSITION:
        case AREA_SB_THUMBTRACK:
            Pan(0, -ScreenToWorld(0, position).y);
            break;
        default:
            return;
    }
    Draw(1);
}

// With cx 400, cy 300, top 30 and bars of 16, the status line covers y 31 to 47 and the control 48
// to 284, where the horizontal bar begins. Sizes that would turn negative in a tiny window become
// 0.
EditAreaLayout EditAreaLogic::Layout(int cx, int cy, int top) {
    const int w = surface ? surface->ScrollBarExtent() : 16, h = w;
    const auto size = [](int v) { return std::max(0, v); };
    EditAreaLayout out;
    out.control = {0, top + h + 2, size(cx - w - 1), size(cy - 2 * h - 2 - top)};
    out.status = {0, top + 1, size(cx), h};
    out.hscroll = {0, cy - h, size(cx - w), h};
    out.vscroll = {cx - w, top + h, w, size(cy - 2 * h - top)};
    // A new size makes the tracked end point stale, so the band returns to its anchor as in Draw.
    if (!viewModeActive && tracking) {
        currentScreen = anchorScreen;
        current = anchor;
        fresh = 1;
        bandShown = false;
    }
    return out;
}

void EditAreaLogic::CopyFrom(const EditAreaLogic& other) {
    // The host belongs to this area and must survive the assignment; otherwise status texts,
    // cursor and scroll bars would go to the other area's host.
    EditAreaHost* const ownHost = host;
    *this = other;
    host = ownHost;
}

}  // namespace rumo
