/*
 * Turns list selections, member marks and dialog edits into changes of views, mostly on local
 * copies that GetView fills and SetView or AddView puts back. The dialog path has a fixed order:
 * PrepareTemplateDrawing first, then MakeViewFromMarks or CopyViewForDialog fills the template,
 * and for an existing view StoreDialogView brings the template's view 0 back with the position
 * CopyViewForDialog handed out. BuildOverview has to run before ShowOverviewMarks, which finds
 * members by their place in the overview's one view.
 */
#include "drawing/view_panes.h"

#include <algorithm>

#include "drawing/undo.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// Below this width on the sheet a view's members are all seen end-on.
constexpr double kEndOnWidth = 0.001;

}  // namespace

int ViewListUsableWidth(int windowWidth, int scrollBarWidth) {
    return windowWidth - scrollBarWidth - 1;
}

// For 203 pixels the number column gets 20, the heading 162 and the button 20 plus the 1 pixel
// lost by truncation, 203 together. Below the minimum the columns add up to 200 and so are wider
// than the window.
ViewListColumns ViewListColumnWidths(int usableWidth) {
    const int w = std::max(usableWidth, VIEW_LIST_MIN_WIDTH);
    const double u = w / 10.0;
    ViewListColumns c;
    c.number = static_cast<int>(u * 1);
    c.heading = static_cast<int>(u * 8);
    const int third = static_cast<int>(u * 1);
    c.button = third + w - (c.number + c.heading + third);
    return c;
}

// The smaller of the two rows decides, so a selection dragged upwards is judged like one dragged
// downwards.
bool ViewListRowsSelectable(int top, int bottom) {
    return std::min(top, bottom) >= VIEW_LIST_FIRST_SELECTABLE_ROW;
}

// Clearing comes first so that rows no longer selected lose their mark; row 3 then sets view 1.
// View 0 is cleared too but cannot be set here.
void ApplyListSelection(CDrawing& drawing, const std::vector<int>& selectedRows) {
    for (int i = 0; i < drawing.GetViewCount(); ++i) {
        CDrawingView v;
        if (!drawing.GetView(i, v)) continue;
        v.hot = 0;
        drawing.SetView(i, v);
    }
    for (int r : selectedRows) {
        CDrawingView v;
        const int i = r - VIEW_LIST_FIRST_VIEW_ROW;
        if (r < VIEW_LIST_FIRST_SELECTABLE_ROW || !drawing.GetView(i, v)) continue;
        v.hot = 1;
        drawing.SetView(i, v);
    }
}

void PrepareTemplateDrawing(CDrawing& templateDrawing, const CDrawing& drawing) {
    templateDrawing.Init(drawing.project, 0);
    templateDrawing.CopySheet(drawing);
    templateDrawing.markingOn = 0;
}

int MakeViewFromMarks(CDrawing& templateDrawing, const CDrawing& drawing, int markedMembers,
                      const std::string& headingProposal) {
    CDrawingView base;
    if (!drawing.GetView(0, base)) return 0;
    CDrawingView view;
    view.Init(&templateDrawing);
    const std::string heading =
        headingProposal.empty() ? std::string(kUntitledHeading) : headingProposal;
    set_field_text(view.heading.text, sizeof view.heading.text - 1, heading);
    if (markedMembers > 0) {
        for (const CViewMember& m : base.members) {
            if (!m.mark) continue;
            // The first member that cannot be added ends the loop; the view goes on with those
            // added so far.
            if (!view.AddViewMember(CViewMember{m.member, 0, 0})) break;
        }
    }
    view.axis = 1;
    // extentWidth is only valid after Recalc, so the x-z plane is laid out before its width is
    // tested, and a change of axis needs a second layout.
    view.Recalc();
    if (view.extentWidth < kEndOnWidth) {
        view.axis = 2;
        view.Recalc();
    }
    view.position.Set(0, 0, 0);
    return templateDrawing.AddView(view);
}

int CopyViewForDialog(CDrawing& templateDrawing, const CDrawing& drawing, int index,
                      bool clearMarks, CPoint3D& kept) {
    CDrawingView view;
    if (index < 0 || !drawing.GetView(index, view)) return 0;
    if (clearMarks) view.ClearMarks();
    kept = view.position;
    view.position.Set(0, 0, 0);
    // The copy still refers to the drawing it was read from and has to be bound to the template
    // before it is added.
    view.SetDrawing(&templateDrawing);
    return templateDrawing.AddView(view);
}

int StoreDialogView(CDrawing& drawing, int index, const CDrawing& templateDrawing,
                    const CPoint3D& kept) {
    CDrawingView view;
    // All checks come before BeginUndoAction, so a refused store leaves no empty undo step.
    if (!templateDrawing.GetView(0, view) || index < 0 || index >= drawing.GetViewCount()) return 0;
    view.position = kept;
    // A shift of 1.0 with the template's origin moved to 0.5 becomes 1.5. Only the local copy
    // changes, the template's view keeps its own shift.
    view.shiftX += templateDrawing.originX;
    view.shiftY += templateDrawing.originY;
    view.SetDrawing(&drawing);
    drawing.BeginUndoAction(UNDO_CHANGE);
    const int done = drawing.SetView(index, view);
    drawing.EndUndoAction();
    return done;
}

void BuildOverview(CDrawing& overview, CProject* project) {
    overview.Init(project, 0);
    overview.gridOn = 0;
    overview.gridSnapOn = 0;
    overview.pointSnapOn = 0;
    overview.sheetFrameOn = 0;
    overview.markingOn = 0;
    CDrawingView view;
    view.Init(&overview);
    view.projection = 2;
    view.heading = HeadingBlock();
    view.heading.show = 0;
    view.heading.underline = 0;
    view.heading.distance = 0;
    view.dims = DimBlock();
    view.dims.horSingle = view.dims.horTotal = view.dims.verSingle = view.dims.verTotal = 0;
    view.dims.verSide = 0;
    view.dims.horDistance = view.dims.verDistance = view.dims.chainGap = 0;
    view.labels = LabelBlock();
    view.labels.show = 0;
    view.labels.align = 0;
    view.labels.distance = 0;
    // Member i lands at position i of the view, and stopping at the first failure keeps that true
    // for the members already in. ShowOverviewMarks relies on it.
    for (int i = 0; i < overview.GetProjectMemberCount(); ++i)
        if (!view.AddViewMember(CViewMember{i, 0, 0})) break;
    view.isBaseView = 1;
    view.Recalc();
    overview.AddView(view);
}

void ShowOverviewMarks(CDrawing& overview, const CDrawing& drawing) {
    CDrawingView all;
    if (!overview.GetView(0, all)) return;
    for (CViewMember& m : all.members) m.mark = m.hot = 0;
    const int n = all.GetMemberCount();
    for (int i = 0; i < drawing.GetViewCount(); ++i) {
        const CDrawingView& v = drawing.views[static_cast<size_t>(i)];
        for (const CViewMember& m : v.members) {
            // In the base view each member's own mark counts; in the other views the mark of the
            // whole view stands for all its members. Pending marks (hot) play no part.
            const bool marked = i == 0 ? m.mark != 0 : v.marked != 0;
            if (marked && m.member >= 0 && m.member < n)
                all.members[static_cast<size_t>(m.member)].mark = 1;
        }
    }
    overview.SetView(0, all);
}

}  // namespace rumo
