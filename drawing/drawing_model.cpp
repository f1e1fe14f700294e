/*
 * Holds the project's members, lets views refer to them by index, and lets a sheet own those views
 * by value. Views are edited by copy: GetView hands one out, and SetView, AddView and DeleteView
 * put changes back, saving a step with the undo manager when undo is enabled. Each view points
 * back to its drawing, which is needed for layout and sheet coordinates, and the drawing points to
 * a project it does not own. Layout itself is done by a function installed through SetViewLayout;
 * until Recalc has run with it, a view's extents, and so its sheet rectangle, are not up to date.
 */
#include "drawing/drawing_model.h"

#include <cmath>
#include <cstring>
#include <new>

#include "drawing/draw_messages.h"
#include "platform/text/cp1252.h"

namespace rumo {

int32_t g_drawingChecksum = 0;

namespace {

// Null until SetViewLayout is called; Recalc then does nothing.
ViewLayoutFn g_viewLayout = nullptr;

constexpr double kSheetSizes[6][2] = {{118.9, 84.1}, {84.1, 59.4}, {59.4, 42.0},
                                      {42.0, 29.7},  {29.7, 21.0}, {21.0, 14.8}};

bool near_equal(double a, double b) {
    return std::fabs(a - b) < GEO_TOLERANCE;
}

}  // namespace

// Group n is bit n % 32 of word n / 32, so group 37 is bit 5 of word 1. An index outside the mask
// reads as clear.
bool GroupMask::bit(int group) const {
    if (group < 0 || group >= 32 * static_cast<int>(words.size())) return false;
    return (words[group / 32] >> (group % 32)) & 1u;
}

void GroupMask::set_bit(int group, bool on) {
    if (group < 0 || group >= 32 * static_cast<int>(words.size())) return;
    const uint32_t m = 1u << (group % 32);
    words[group / 32] = on ? (words[group / 32] | m) : (words[group / 32] & ~m);
}

// Because a clear bit means membership, an index below 320 that lies past the mask's words also
// gives 1; from 320 on the answer is 0.
int CModelMember::GroupBitClear(int group) const {
    if (group < 0 || group >= 320) return 0;
    return groups.bit(group) ? 0 : 1;
}

// sectionDb keeps its value.
void CProject::Reset() {
    groups.clear();
    usedGroups = 0;
    members.clear();
}

int CProject::AddMember(const CModelMember& member) {
    if (GetMemberCount() >= DRAW_MAX_PROJECT_MEMBERS) return 0;
    try {
        // When push_back runs out of memory the list stays as it was, so indices already held by
        // views remain valid.
        members.push_back(member);
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_MEMBER);
        return 0;
    }
    return 1;
}

int CProject::GetMember(int index, CModelMember& out) const {
    if (index < 0 || index >= GetMemberCount()) return 0;
    out = members[index];
    return 1;
}

int CProject::GetMemberName(int index, std::string& out) const {
    if (index < 0 || index >= GetMemberCount()) return 0;
    out = std::string(field_text(members[index].sectionName, sizeof members[index].sectionName));
    return 1;
}

void CDrawingView::Init(CDrawing* drawing_, const CDrawSettings& settings) {
    *this = CDrawingView();
    drawing = drawing_;
    scale = settings.viewScale;
    heading = settings.heading;
    dims = settings.dims;
    labels = settings.labels;
    showAxes = settings.showAxes;
}

// The numbers of dimension points are compared too, though not their values, so views laid out
// with different chains count as different.
bool CDrawingView::IsEqual(const CDrawingView& o) const {
    if (visible != o.visible || isBaseView != o.isBaseView || projection != o.projection ||
        axis != o.axis || showAxes != o.showAxes || mirror != o.mirror ||
        members.size() != o.members.size() || hDimPoints.size() != o.hDimPoints.size() ||
        vDimPoints.size() != o.vDimPoints.size())
        return false;
    if (position != o.position || !near_equal(scale, o.scale) ||
        !near_equal(textFactor, o.textFactor) || !near_equal(shiftX, o.shiftX) ||
        !near_equal(shiftY, o.shiftY))
        return false;
    if (heading.Pack() != o.heading.Pack() || dims.Pack() != o.dims.Pack() ||
        labels.Pack() != o.labels.Pack())
        return false;
    // The sizes were found equal above, so both lists can be indexed alike. Order matters: members
    // 1, 2 differ from 2, 1, while marks are ignored.
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].member != o.members[i].member) return false;
    }
    return true;
}

int CDrawingView::GetViewMember(int index, CViewMember& out) const {
    if (drawing == nullptr || index < 0 || index >= GetMemberCount()) return 0;
    out = members[index];
    return 1;
}

int CDrawingView::SetViewMember(int index, const CViewMember& in) {
    if (drawing == nullptr || index < 0 || index >= GetMemberCount()) return 0;
    members[index] = in;
    return 1;
}

int CDrawingView::AddViewMember(const CViewMember& member) {
    if (GetMemberCount() >= DRAW_MAX_VIEW_MEMBERS) return 0;
    try {
        members.push_back(member);
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_MEMBER);
        return 0;
    }
    return 1;
}

// The view's own two flags are reset in every view, but the marks of its members only in a base
// view; elsewhere they keep their values.
void CDrawingView::ClearMarks() {
    marked = 0;
    hot = 0;
    if (isBaseView) {
        for (CViewMember& m : members) {
            m.mark = 0;
            m.hot = 0;
        }
    }
}

void SetViewLayout(ViewLayoutFn layout) {
    g_viewLayout = layout;
}

void CDrawingView::Recalc() {
    if (drawing != nullptr && g_viewLayout != nullptr) g_viewLayout(*this);
}

// Only the size of the extents counts, not where they lie: with origin and shift 0, position.x 2,
// minX -1 and maxX 4, the rectangle runs from x = 2 to x = 7.
int CDrawingView::GetSheetRect(CPoint3D& lowerLeft, CPoint3D& upperRight) const {
    if (drawing == nullptr) return 0;
    lowerLeft.Set(drawing->originX + position.x + shiftX, drawing->originY + position.y + shiftY,
                  0);
    upperRight.Set(lowerLeft.x + (maxX - minX), lowerLeft.y + (maxY - minY), 0);
    return 1;
}

int GetSheetSize(int format, int portrait, double& width, double& height) {
    if (format < 0 || format > 5) return 0;
    width = kSheetSizes[format][0];
    height = kSheetSizes[format][1];
    // Format 2 gives 59.4 by 42.0, and 42.0 by 59.4 for portrait.
    if (portrait) std::swap(width, height);
    return 1;
}

CDrawing::CDrawing() {
    Init(nullptr, 0);
}

void CDrawing::Init(CProject* project_, int undoEnabled_) {
    format = 2;
    orientation = 0;
    GetSheetSize(format, orientation, width, height);
    gridOn = 0;
    gridSnapOn = 1;
    pointSnapOn = 1;
    gridSpacing = 1.0;
    gridSnap = 0.01;
    snapRadius = 0.25;
    sheetFrameOn = 1;
    markingOn = 1;
    screenLabels = 1;
    originX = 0;
    originY = 0;
    project = project_;
    views.clear();
    undoEnabled = undoEnabled_;
    // Comes after the views are cleared, so that no saved step outlives the views it was taken
    // from.
    undo.Reset(this);
}

// The origin, markingOn, the project, the views and the undo state stay as they are.
void CDrawing::CopySheet(const CDrawing& o) {
    format = o.format;
    orientation = o.orientation;
    width = o.width;
    height = o.height;
    gridOn = o.gridOn;
    gridSnapOn = o.gridSnapOn;
    pointSnapOn = o.pointSnapOn;
    gridSpacing = o.gridSpacing;
    gridSnap = o.gridSnap;
    snapRadius = o.snapRadius;
    sheetFrameOn = o.sheetFrameOn;
    screenLabels = o.screenLabels;
}

int CDrawing::GetProjectMemberCount() const {
    return project ? project->GetMemberCount() : 0;
}

int CDrawing::GetProjectMember(int index, CModelMember& out) const {
    return project ? project->GetMember(index, out) : 0;
}

int CDrawing::GetMemberName(int index, std::string& out) const {
    return project ? project->GetMemberName(index, out) : 0;
}

int CDrawing::GetView(int index, CDrawingView& out) const {
    if (index < 0 || index >= GetViewCount()) return 0;
    try {
        // If memory runs out here, the output may already be partly overwritten, so it must not be
        // used after a 0.
        out = views[index];
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_VIEW);
        return 0;
    }
    return 1;
}

int CDrawing::GetViewMark(int index) const {
    if (index < 0 || index >= GetViewCount()) return 0;
    return views[index].marked;
}

int CDrawing::GetViewRect(int index, CPoint3D& lowerLeft, CPoint3D& upperRight) const {
    if (index < 0 || index >= GetViewCount()) return 0;
    return views[index].GetSheetRect(lowerLeft, upperRight);
}

int CDrawing::RecalcViews(int first, int count) {
    // The range is taken whole or not at all: with 3 views, first 1 and count 2 passes, first 2
    // and count 2 is refused.
    if (first < 0 || count <= 0 || first + count > GetViewCount()) return 0;
    for (int i = first; i < first + count; ++i) views[i].Recalc();
    return 1;
}

int CDrawing::SetView(int index, const CDrawingView& view) {
    if (index < 0 || index >= GetViewCount()) return 0;
    // A view saved earlier in the running action keeps its level, so that it is not saved a
    // second time after being set to an equal view.
    int level = views[index].undoLevel;
    // Must run before the assignment below, since SaveView gets only the index and the old content
    // would be lost.
    if (undoEnabled && view.IsDifferent(views[index])) level = undo.SaveView(index);
    try {
        views[index] = view;
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_VIEW);
        return 0;
    }
    // The assignment also copied the drawing pointer and undo level of the source, which may
    // belong to another drawing or an older copy.
    views[index].drawing = this;
    views[index].undoLevel = level;
    return 1;
}

int CDrawing::AddView(const CDrawingView& view) {
    if (GetViewCount() >= DRAW_MAX_VIEWS) return 0;
    try {
        views.push_back(view);
    } catch (const std::bad_alloc&) {
        DrawError(MSG_NO_MEMORY_VIEW);
        return 0;
    }
    CDrawingView& added = views.back();
    added.drawing = this;
    added.undoLevel = -1;
    // Saved after appending, because the index must exist by then. SaveView must not resize the
    // view list, as the reference taken above points into it.
    if (undoEnabled) added.undoLevel = undo.SaveView(GetViewCount() - 1);
    return 1;
}

int CDrawing::DeleteView(int index) {
    if (index < 0 || index >= GetViewCount()) return 0;
    // Saved while the view is still there; after the erase, each later view moves down by one
    // index.
    if (undoEnabled) undo.SaveView(index);
    views.erase(views.begin() + index);
    return 1;
}

int CDrawing::AddDefaultView() {
    CDrawingView view;
    view.Init(this);
    set_field_text(view.heading.text, sizeof view.heading.text - 1, "Draufsicht");
    for (int i = 0; i < GetProjectMemberCount(); ++i) {
        // A failed add ends the loop, and the view goes on with the members it has so far.
        if (!view.AddViewMember(CViewMember{i, 0, 0})) break;
    }
    // The extents are needed for the placement below: on a sheet 42 high, a view 10 high gets y =
    // 32, so its top meets the sheet's top when the origin is 0.
    view.Recalc();
    CPoint3D lowerLeft, upperRight;
    view.GetSheetRect(lowerLeft, upperRight);
    view.position.Set(0, height - (upperRight.y - lowerLeft.y), 0);
    view.isBaseView = 1;
    if (!AddView(view)) return 0;
    // Taken after the view is in, so the stored checksum matches a drawing that has only been
    // given its default view.
    g_drawingChecksum = Checksum();
    return 1;
}

// With undo disabled both queries give -1, and UndoRedo gives 0 without touching the manager.
int CDrawing::GetUndoLevel(int redo) const {
    return undoEnabled ? undo.Top(redo) : -1;
}

int CDrawing::GetUndoActionType(int redo) const {
    return undoEnabled ? undo.GetActionType(redo) : -1;
}

int CDrawing::UndoRedo(int redo) {
    return undoEnabled ? undo.Step(redo) : 0;
}

void CDrawing::BeginUndoAction(int type) {
    if (undoEnabled) undo.BeginAction(type);
}

void CDrawing::EndUndoAction() {
    if (undoEnabled) undo.EndAction();
}

}  // namespace rumo
