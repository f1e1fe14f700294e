// What the three panes of the main window do to drawings, without a window: the column widths of
// the view list and which of its rows may be selected, the view made from the marked members of
// the base view, the copy of a view that the view dialog changes and how it is stored back, and
// the overview of the whole structure with the marks of the program's drawing.
//
// The view list shows a title row 0 ("Ansichten"), the head row 1 and view i in row i + 2.
#pragma once

#include <string>
#include <vector>

#include "drawing/drawing_model.h"

namespace rumo {

constexpr int VIEW_LIST_TITLE_ROW = 0;
constexpr int VIEW_LIST_HEAD_ROW = 1;
constexpr int VIEW_LIST_FIRST_VIEW_ROW = 2;
// The base view's row cannot be selected either.
constexpr int VIEW_LIST_FIRST_SELECTABLE_ROW = 3;
constexpr int VIEW_LIST_MIN_WIDTH = 200;
// The heading of a new view when no group name is proposed.
constexpr char kUntitledHeading[] = "Unbenannt";
// The heading proposal holds at most this many characters.
constexpr size_t HEADING_PROPOSAL_MAX = 31;

struct ViewListColumns {
    int number = 0;
    int heading = 0;
    int button = 0;
    bool operator==(const ViewListColumns&) const = default;
};

// The width the columns share: the window width less a vertical scroll bar and one pixel.
int ViewListUsableWidth(int windowWidth, int scrollBarWidth);
// 10 %, 80 % and the rest of max(usable, 200), each truncated, the last column taking what the
// truncation left over, so the three fill the width exactly.
ViewListColumns ViewListColumnWidths(int usableWidth);
// A selection of whole rows from `top` to `bottom` is taken only below the base view's row.
bool ViewListRowsSelectable(int top, int bottom);

// The pending marks of the views from the rows selected in the list: every view's cleared, then
// set for view r - 2 of each selected row r. Rows outside the views are ignored.
void ApplyListSelection(CDrawing& drawing, const std::vector<int>& selectedRows);

// The template drawing of the view dialog: the project without undo, the sheet of `drawing`, no
// member marking.
void PrepareTemplateDrawing(CDrawing& templateDrawing, const CDrawing& drawing);

// The view made from the marked members of the base view into the prepared template drawing: the
// defaults of g_settings, the heading proposal or "Unbenannt", the marked members in base-view
// order with their marks cleared (none when `markedMembers` is 0), seen on the x-z plane or, when
// they show no width there, on the y-z plane, placed at the origin. 1 when it was added.
int MakeViewFromMarks(CDrawing& templateDrawing, const CDrawing& drawing, int markedMembers,
                      const std::string& headingProposal);

// A copy of view `index` in the prepared template drawing for the view dialog, its marks cleared
// when `clearMarks` is set, placed at the origin; its own position goes to `kept`. 0 when the view
// cannot be read.
int CopyViewForDialog(CDrawing& templateDrawing, const CDrawing& drawing, int index,
                      bool clearMarks, CPoint3D& kept);
// View 0 of the template drawing back as view `index`: its kept position restored, the template's
// origin (moved in the dialog) added to its shift, stored as one undo step of type change.
int StoreDialogView(CDrawing& drawing, int index, const CDrawing& templateDrawing,
                    const CPoint3D& kept);

// The overview: one dimetric view of every project member in project order, without heading,
// chains and labels, members coloured by their own marks; no grid, snaps, sheet frame or marking.
void BuildOverview(CDrawing& overview, CProject* project);
// The overview's member marks from `drawing`: a member is marked when it is marked in the base
// view or belongs to a marked view.
void ShowOverviewMarks(CDrawing& overview, const CDrawing& drawing);

}  // namespace rumo
