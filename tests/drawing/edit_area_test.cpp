// The editing area driven by plain events: modes and the button dispatch, the selection band's
// read-out, picks and marks (click or rectangle, base-view members or whole views, modifiers),
// the context menu, deleting adjacent marked views with one undo step, placing, moving, the
// origin, the snapped pointer with its drift, scroll ranges, layout and copying; and the point
// dialog's three forms. The control is 800 x 640 pixels with one pixel per logical unit and 50
// logical units per sheet cm, so one pixel is 0.02 cm.
#include "drawing/edit_area.h"

#include <cmath>
#include <deque>
#include <map>

#include <gtest/gtest.h>

#include "drawing/point_entry.h"
#include "tests/drawing/area_fixture.h"

namespace rumo {
namespace {

// Drives EditAreaLogic without a window: the fixture binds it to a fake surface and a sample
// drawing, and ScriptedAreaHost plays the owner, answering the point dialog from preset fields and
// recording what the logic asks for. Tests send mouse events at pixels made by Px, or call
// PickMarks and CommitMarks directly with sheet points; a pick sets the hot flags and the commit
// turns them into marks and counts. Edits are then checked through the views' positions and the
// undo levels. The last tests use PointEntry and ReadPointValue on their own, with no area.
struct DialogCall {
    CPoint3D a, b;
    int form;
};

// A test sets canWarp, answerOk, answer and answerForm before it sends an event; the remaining
// fields are records to check afterwards.
class ScriptedAreaHost : public EditAreaHost {
  public:
    void SetStatusText(const std::string& text) override { status = text; }
    void SetCursor(int resource) override { cursor = resource; }
    bool CanWarpCursor() const override { return canWarp; }
    void WarpCursor(AreaPoint screen) override { warps.push_back(screen); }
    bool PointDialog(const CPoint3D& a, const CPoint3D& b, int16_t& form, CPoint3D& out) override {
        // Recorded before the answer is looked at, so a cancelled dialog is counted too, and with
        // the form that came in, before the answer overwrites it.
        dialogs.push_back({a, b, form});
        // Cancelling leaves form and out as the caller passed them.
        if (!answerOk) return false;
        out = answer;
        form = static_cast<int16_t>(answerForm);
        return true;
    }
    void ContextMenu(AreaPoint screen, bool canDelete) override {
        menus.push_back({screen, canDelete});
    }
    void UpdateOtherPanes() override { ++paneUpdates; }
    // Keyed by control id, so a later call for the same bar replaces the earlier values.
    void SetScrollBar(int id, int min, int max, int pos) override { bars[id] = {min, max, pos}; }

    std::string status;
    // ToolsOff sends 0, so -1 stands apart as "no cursor set yet".
    int cursor = -1;
    bool canWarp = true;
    std::vector<AreaPoint> warps;
    bool answerOk = true;
    CPoint3D answer;
    int answerForm = 0;
    std::vector<DialogCall> dialogs;
    std::vector<std::pair<AreaPoint, bool>> menus;
    int paneUpdates = 0;
    std::map<int, std::array<int, 3>> bars;
};

class EditAreaTest : public ::testing::Test {
  protected:
    EditAreaTest() {
        surface.ppl = 1.0;
        // No template is bound here; the placing tests bind again with one of their own.
        area.Bind(&surface, &d(), nullptr);
        area.SetHost(&host);
        area.scale = 50;
        // The control's bottom-left corner is pixel (100, 690), so sheet (0, 0) falls on pixel
        // (150, 640). Points from -1 to 15 cm across and -1 to 11.8 cm up are then inside the
        // control.
        Show(-1, -1);
    }
    CDrawing& d() { return sample.drawing; }
    // The sheet point (x, y) at the control's bottom-left corner.
    void Show(double x, double y) {
        area.originX = x;
        area.originY = y;
    }
    // Gives a screen pixel, with the control's own offset included and y growing downwards: Px(3,
    // 4) is (150 + 150, 640 - 200) = (300, 440) at the starting origin and zoom. It uses the
    // area's current state, so a pixel kept from before a scroll or zoom no longer fits.
    AreaPoint Px(double x, double y) { return area.WorldToScreen(CPoint3D(x, y, 0)); }
    AreaPoint Px(const CPoint3D& p) { return area.WorldToScreen(p); }
    // A pixel moved by whole pixels (one pixel is 0.02 cm), so no sheet point is truncated.
    static AreaPoint Off(AreaPoint p, int dx, int dy) { return {p.x + dx, p.y + dy}; }
    // Reads the ends afresh on each call, so the result follows a moved view or a changed drawing
    // origin.
    CPoint3D MemberMiddle(int view, int member) {
        CPoint3D a, b;
        d().views[static_cast<size_t>(view)].GetMemberEnds(member, a, b);
        return (a + b) * 0.5;
    }
    CPoint3D ViewLow(int view) {
        CPoint3D lo, hi;
        d().GetViewRect(view, lo, hi);
        return lo;
    }
    // Shows the sheet around a point and returns its pixel.
    AreaPoint Bring(const CPoint3D& p) {
        // The point lands 4 cm right of and above the corner, 200 pixels each way at zoom 1. This
        // scrolls the area, and is needed for points such as (55, 2) that lie beyond the 16 cm
        // shown.
        Show(p.x - 4, p.y - 4);
        return Px(p);
    }
    void Click(AreaPoint p, int flags = 0) {
        area.OnLButtonDown(flags | AREA_MK_LBUTTON, p.x, p.y, 1);
        area.OnButtonUp(flags, p.x, p.y, 1);
    }
    // A press alone is enough: the right button selects and opens the menu on the way down, with
    // no release to wait for.
    void RightClick(AreaPoint p, int flags = 0) { area.OnRButtonDown(flags, p.x, p.y, 1); }
    // One entry per member of view 0, the base view, in member order; the sample has five.
    std::vector<int> BaseMarks() {
        std::vector<int> out;
        for (const CViewMember& m : d().views[0].members) out.push_back(m.mark);
        return out;
    }
    // Three more copies of the front view: views 2, 3 and 4.
    void MoreViews() {
        // The copies share x = 45 and differ in y, so a test can tell by position which view
        // stands at which index.
        for (double y : {15.0, 25.0, 35.0}) {
            CDrawingView v = d().views[1];
            v.position.Set(45, y, 0);
            d().AddView(v);
        }
    }

    // The drawing, surface and host are declared before the area because it keeps pointers to
    // them: members are destroyed in reverse order, so the area goes first.
    test::SampleAreaDrawing sample;
    test::FakeAreaSurface surface;
    ScriptedAreaHost host;
    EditAreaLogic area;
};

TEST_F(EditAreaTest, ASelectionDragReadsOutLengthAndAngle) {
    const AreaPoint a = Px(0, 0), b = Px(3, 4);
    area.OnLButtonDown(AREA_MK_LBUTTON, a.x, a.y, 1);
    area.OnMouseMove(AREA_MK_LBUTTON, b.x, b.y);
    // The legs 3 and 4 give length 5 and atan(4/3) = 53.130 degrees.
    EXPECT_EQ(host.status, " x=0.000,y=0.000,dx=3.000,dy=4.000,Länge=5.000,Winkel=53.130");
    // The band is a rectangle of four lines; the second ends at the corner under the pointer.
    ASSERT_EQ(area.RubberLines().size(), 4u);
    EXPECT_EQ(area.RubberLines()[1].b, CPoint3D(3, 4, 0));
    // Upwards to the left: the angle runs on past 180 degrees.
    const AreaPoint c = Px(-0.5, -0.5);
    area.OnMouseMove(AREA_MK_LBUTTON, c.x, c.y);
    // Equal negative legs point to -135 degrees, which is shown as 360 - 135 = 225; the length is
    // the square root of 0.5.
    EXPECT_EQ(host.status, " x=0.000,y=0.000,dx=-0.500,dy=-0.500,Länge=0.707,Winkel=225.000");
    area.OnButtonUp(0, c.x, c.y, 1);
    EXPECT_FALSE(area.tracking);
    EXPECT_TRUE(area.RubberLines().empty());
    // Without a band the pointer position alone.
    const AreaPoint e = Px(1.5, 2.2);
    area.OnMouseMove(0, e.x, e.y);
    EXPECT_EQ(host.status, " x=1.500,y=2.200");
}

TEST_F(EditAreaTest, EditModesExcludeEachOtherViewModesStay) {
    // Command 3200 + n switches modes[n]. The first three are view modes and the last three edit
    // modes; within a group, turning one on turns the others off.
    area.ToggleViewMode(3200);
    area.ToggleEditMode(3203);
    area.ToggleEditMode(3205);
    EXPECT_EQ(std::vector<int>(area.modes, area.modes + 6), (std::vector<int>{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(area.viewModeActive, 1);
    EXPECT_EQ(area.editModeActive, 1);
    area.ToggleViewMode(3202);
    EXPECT_EQ(std::vector<int>(area.modes, area.modes + 6), (std::vector<int>{0, 0, 1, 0, 0, 1}));
    // The same command a second time switches the mode off, and editModeActive drops back with it.
    area.ToggleEditMode(3205);
    EXPECT_EQ(area.editModeActive, 0);
    EXPECT_EQ(area.modes[5], 0);
    // Only the view mode of command 3202 is still on here, so it decides the cursor.
    EXPECT_EQ(area.GetModeCursor(Px(1, 1)), 202);
    EXPECT_EQ(area.GetModeCursor({0, 0}), 0);  // outside the control
    // Clears both groups at once and hands the host cursor 0.
    area.ToolsOff();
    EXPECT_EQ(std::vector<int>(area.modes, area.modes + 6), std::vector<int>(6, 0));
    EXPECT_EQ(host.cursor, 0);
    // Placing a view tracks the template's outline from the start.
    area.ToggleEditMode(3204);
    EXPECT_TRUE(area.tracking);
    EXPECT_EQ(area.shape, RUBBER_TEMPLATE);
    EXPECT_EQ(area.GetModeCursor(Px(1, 1)), 203);
}

// One case for the dispatch test: the modes to switch on, the button to press, and the zoom and
// dialog count expected afterwards.
struct ButtonRow {
    const char* name;
    int viewCommand, editCommand;  // 0 for none
    bool right;
    double zoom;  // the zoom after the click
    int dialogs;  // point dialogs opened
};

// GoogleTest finds this overload by argument lookup, so it must stay in the namespace of
// ButtonRow; failures then show the row's name instead of its raw bytes.
void PrintTo(const ButtonRow& row, std::ostream* os) {
    *os << row.name;
}

// Adds the parameter through WithParamInterface because EditAreaTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ButtonRows : public EditAreaTest, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(ButtonRows, DispatchByModeAndButton) {
    const ButtonRow& r = GetParam();
    if (r.viewCommand) area.ToggleViewMode(r.viewCommand);
    if (r.editCommand) area.ToggleEditMode(r.editCommand);
    // Dialogs are cancelled, so a row checks just that one opened and no point is taken from it.
    host.answerOk = false;
    const AreaPoint p = Px(2, 2);
    if (r.right)
        area.OnRButtonDown(AREA_MK_RBUTTON, p.x, p.y, 1);
    else
        area.OnLButtonDown(AREA_MK_LBUTTON, p.x, p.y, 1);
    EXPECT_DOUBLE_EQ(area.zoom, r.zoom);
    EXPECT_EQ(static_cast<int>(host.dialogs.size()), r.dialogs);
}

// From zoom 1.0 a step in gives 1.5 and a step out 0.75, and the right button does the opposite of
// the left. In the last row a view mode and the move mode are both on: the click zooms and no
// dialog opens. The names become parts of test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EditArea, ButtonRows,
    ::testing::Values(ButtonRow{"zoom_in_left", 3200, 0, false, 1.5, 0},
                      ButtonRow{"zoom_in_right_zooms_out", 3200, 0, true, 0.75, 0},
                      ButtonRow{"zoom_out_left", 3201, 0, false, 0.75, 0},
                      ButtonRow{"zoom_out_right_zooms_in", 3201, 0, true, 1.5, 0},
                      ButtonRow{"origin_right_opens_dialog", 0, 3203, true, 1.0, 1},
                      ButtonRow{"origin_left_no_dialog", 0, 3203, false, 1.0, 0},
                      ButtonRow{"new_view_right_opens_dialog", 0, 3204, true, 1.0, 1},
                      ButtonRow{"move_right_opens_dialog", 0, 3205, true, 1.0, 1},
                      ButtonRow{"zoom_wins_over_edit_mode", 3200, 3205, true, 0.75, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(EditAreaTest, ClicksOutsideTheControlAreIgnored) {
    area.ToggleViewMode(3200);
    // The control begins at x = 100, so this pixel lies to its left.
    area.OnLButtonDown(AREA_MK_LBUTTON, 50, 50, 1);
    area.OnLButtonDown(AREA_MK_LBUTTON, 900, 300, 1);  // right edge lies outside
    EXPECT_DOUBLE_EQ(area.zoom, 1.0);
}

TEST_F(EditAreaTest, AClickMarksABaseMemberAndAViewAsAWhole) {
    // A drag of 0.05 is a click: it finds the member under it.
    const CPoint3D m = MemberMiddle(0, 0);
    // The result 1 says that the pick found something; the mark itself appears with the commit.
    ASSERT_EQ(area.PickMarks(m, m + CPoint3D(0.05, 0.05, 0), 0), 1);
    area.CommitMarks(1);
    EXPECT_EQ(BaseMarks(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(area.markedMembers, 1);
    // A base view with a marked member counts as a marked view, although the click marked the
    // member.
    EXPECT_EQ(area.markedViews, 1);
    // Counted from 1: this is views[0], and the 2 further down is views[1].
    EXPECT_EQ(area.lastMarkedView, 1);
    EXPECT_EQ(host.paneUpdates, 1);
    // A drag of 0.15 across the same member is a rectangle that holds no whole member; without a
    // modifier it clears the mark.
    area.PickMarks(m - CPoint3D(0.075, 0.075, 0), m + CPoint3D(0.075, 0.075, 0), 0);
    area.CommitMarks(0);
    EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 0, 0, 0, 0}));
    // A click in the front view marks the view, not its members.
    const CPoint3D v = MemberMiddle(1, 0);
    area.PickMarks(v, v, 0);
    area.CommitMarks(0);
    EXPECT_EQ(d().views[1].marked, 1);
    EXPECT_EQ(d().views[1].members[0].mark, 0);
    EXPECT_EQ(area.lastMarkedView, 2);
    EXPECT_EQ(area.markedViews, 1);
}

TEST_F(EditAreaTest, AClickCountsWithinTheSnapRadiusBetweenTheEnds) {
    CPoint3D a, b;
    d().views[0].GetMemberEnds(0, a, b);  // a horizontal member
    const double r = d().snapRadius;
    // Halfway along the member, so in the first three rows the distance in y alone decides.
    const double x = (a.x + b.x) / 2;
    struct Row {
        CPoint3D p;
        int marked;
    };
    // The first two rows lie 0.01 inside the radius, above and below, and the third 0.01 outside
    // it. The last lies exactly on the member's line but 0.1 before its end: the reach does not
    // run on past the ends.
    for (const Row& row :
         {Row{{x, a.y + r - 0.01, 0}, 1}, Row{{x, a.y - r + 0.01, 0}, 1},
          Row{{x, a.y + r + 0.01, 0}, 0}, Row{{std::min(a.x, b.x) - 0.1, a.y, 0}, 0}}) {
        // Cleared before each row, since a pick works on the flags the previous one left behind.
        for (CViewMember& vm : d().views[0].members) vm.hot = vm.mark = 0;
        area.PickMarks(row.p, row.p, 0);
        // Checks hot and not mark, because nothing is committed here.
        EXPECT_EQ(d().views[0].members[0].hot, row.marked) << row.p.x << "," << row.p.y;
    }
}

TEST_F(EditAreaTest, CtrlAndShiftAddToTheMarks) {
    for (int flags : {AREA_MK_CONTROL, AREA_MK_SHIFT}) {
        // The second modifier starts from the same clean state as the first.
        for (CViewMember& vm : d().views[0].members) vm.hot = vm.mark = 0;
        const CPoint3D m0 = MemberMiddle(0, 0), m2 = MemberMiddle(0, 2);
        area.PickMarks(m0, m0, 0);
        area.CommitMarks(0);
        area.PickMarks(m2, m2, flags);
        area.CommitMarks(0);
        EXPECT_EQ(BaseMarks(), (std::vector<int>{1, 0, 1, 0, 0})) << flags;
        // Without a modifier the mark on member 0 is dropped, and member 2, already marked, is
        // inverted to unmarked, so nothing remains.
        area.PickMarks(m2, m2, 0);
        area.CommitMarks(0);
        EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 0, 0, 0, 0})) << flags;
    }
}

TEST_F(EditAreaTest, ARectangleInvertsTheMembersInside) {
    // Both flags are set, as after a commit: hot is what the picks change, mark is the committed
    // result.
    d().views[0].members[0].mark = d().views[0].members[0].hot = 1;
    CPoint3D lo, hi;
    d().GetViewRect(0, lo, hi);
    // One cm wider on all sides, so that every member lies wholly inside. Member 0 goes from 1 to
    // 0 and the other four from 0 to 1.
    area.PickMarks(lo - CPoint3D(1, 1, 0), hi + CPoint3D(1, 1, 0), 0);
    area.CommitMarks(0);
    EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_EQ(area.markedMembers, 4);
    // Around the front view: the view is marked; the base view's marks outside go without Ctrl.
    d().GetViewRect(1, lo, hi);
    area.PickMarks(lo - CPoint3D(1, 1, 0), hi + CPoint3D(1, 1, 0), AREA_MK_CONTROL);
    area.CommitMarks(0);
    EXPECT_EQ(d().views[1].marked, 1);
    EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 1, 1, 1, 1}));
    // The same rectangle again inverts the view's mark to off, and with no modifier the base marks
    // go as well.
    area.PickMarks(lo - CPoint3D(1, 1, 0), hi + CPoint3D(1, 1, 0), 0);
    area.CommitMarks(0);
    EXPECT_EQ(d().views[1].marked, 0);
    EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(EditAreaTest, PicksNeedTheMarkingFlag) {
    // With marking off, a pick that would otherwise hit member 0 returns 0 and leaves the hot
    // flags alone.
    d().markingOn = 0;
    const CPoint3D m = MemberMiddle(0, 0);
    EXPECT_EQ(area.PickMarks(m, m, 0), 0);
    EXPECT_EQ(d().views[0].members[0].hot, 0);
}

TEST_F(EditAreaTest, TheRightButtonSelectsAndOpensTheContextMenu) {
    // An unmarked base member: marked, menu without "Löschen".
    RightClick(Bring(MemberMiddle(0, 0)));
    EXPECT_EQ(BaseMarks(), (std::vector<int>{1, 0, 0, 0, 0}));
    ASSERT_EQ(host.menus.size(), 1u);
    // The host is told that nothing can be deleted, since the base view has to stay.
    EXPECT_FALSE(host.menus[0].second);
    // An unmarked view: marked, the base member unmarked, the full menu.
    RightClick(Bring(MemberMiddle(1, 0)));
    EXPECT_EQ(d().views[1].marked, 1);
    EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 0, 0, 0, 0}));
    ASSERT_EQ(host.menus.size(), 2u);
    EXPECT_TRUE(host.menus[1].second);
    // The same view again: unmarked, no menu.
    RightClick(Bring(MemberMiddle(1, 0)));
    EXPECT_EQ(d().views[1].marked, 0);
    EXPECT_EQ(host.menus.size(), 2u);
    // Empty space: everything unmarked, no menu.
    RightClick(Bring(MemberMiddle(0, 0)));
    RightClick(Bring(CPoint3D(55, 2, 0)));
    EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 0, 0, 0, 0}));
    // The third menu belongs to the base member marked just before; the click on empty space added
    // none.
    EXPECT_EQ(host.menus.size(), 3u);
}

TEST_F(EditAreaTest, AdjacentMarkedViewsAreBothDeletedAndComeBackInOneStep) {
    MoreViews();
    ASSERT_EQ(d().GetViewCount(), 5);
    // Positions are copied before the deletion, because the indices shift once views are removed.
    const CPoint3D keep[] = {d().views[1].position, d().views[4].position};
    const CPoint3D gone[] = {d().views[2].position, d().views[3].position};
    for (int i : {2, 3}) {
        d().views[static_cast<size_t>(i)].hot = 1;
    }
    // Turns the hot flags set above into marks and brings markedViews up to date.
    area.CommitMarks(0);
    EXPECT_EQ(area.markedViews, 2);
    // The deletion runs between BeginUndoAction and EndUndoAction, so that both views belong to a
    // single undo step.
    d().BeginUndoAction(UNDO_DELETE);
    area.DeleteMarkedViews(1);
    d().EndUndoAction();
    ASSERT_EQ(d().GetViewCount(), 3);
    EXPECT_EQ(area.markedViews, 0);
    // Removing view 2 moves view 3 into its place, so a loop that simply stepped on would skip it.
    // The views that were 1 and 4 must be left, now at 1 and 2.
    EXPECT_EQ(d().views[1].position, keep[0]);
    EXPECT_EQ(d().views[2].position, keep[1]);
    // Level 0 means that one step is stored; a drawing with none gives -1.
    EXPECT_EQ(d().GetUndoLevel(0), 0);
    ASSERT_EQ(d().UndoRedo(0), 1);
    ASSERT_EQ(d().GetViewCount(), 5);
    // Undo brings the views back at their old indices, not at the end of the list.
    EXPECT_EQ(d().views[1].position, keep[0]);
    EXPECT_EQ(d().views[2].position, gone[0]);
    EXPECT_EQ(d().views[3].position, gone[1]);
    EXPECT_EQ(d().views[4].position, keep[1]);
}

TEST_F(EditAreaTest, TheBaseViewIsNeverDeleted) {
    // Both views are marked directly, yet only the second one goes.
    d().views[0].marked = 1;
    d().views[1].marked = 1;
    area.DeleteMarkedViews(0);
    ASSERT_EQ(d().GetViewCount(), 1);
    EXPECT_EQ(d().views[0].isBaseView, 1);
}

TEST_F(EditAreaTest, TwoClicksMoveTheMarkedViewsAndTheMarkedBase) {
    d().views[1].marked = 1;
    // Only the count is set and no member's own mark: a count above zero is enough for the base
    // view to move along.
    area.markedMembers = 1;  // a base member is marked
    const CPoint3D before0 = d().views[0].position, before1 = d().views[1].position;
    // With point snapping off only the 0.5 grid acts, so the snapped values do not depend on
    // nearby members.
    d().pointSnapOn = 0;
    d().gridSnap = 0.5;
    area.ToggleEditMode(3205);
    area.OnLButtonDown(AREA_MK_LBUTTON, Px(1, 1).x, Px(1, 1).y, 1);
    EXPECT_TRUE(area.tracking);
    area.OnMouseMove(0, Px(2, 1).x, Px(2, 1).y);  // resync: not snapped
    const AreaPoint to = Off(Px(2, 1), 51, -74);  // (3.02, 2.48)
    area.OnMouseMove(0, to.x, to.y);
    // The pointer at (3.02, 2.48) goes to the nearest grid point, (3, 2.5).
    EXPECT_EQ(host.status, " x=3.000,y=2.500");
    // The band: the line and both moved rectangles.
    EXPECT_EQ(area.RubberLines().size(), 1u + 4u + 4u);
    area.OnLButtonDown(AREA_MK_LBUTTON, Px(3, 2.5).x, Px(3, 2.5).y, 1);
    // The shift is the second point less the first: (3, 2.5) - (1, 1) = (2, 1.5).
    EXPECT_EQ(d().views[0].position, before0 + CPoint3D(2, 1.5, 0));
    EXPECT_EQ(d().views[1].position, before1 + CPoint3D(2, 1.5, 0));
    EXPECT_EQ(area.modes[AREA_MODE_MOVE], 1);
    // The mode stays on but the band has ended, so the next click sets a new first point.
    EXPECT_FALSE(area.tracking);
    // One undo step puts both back.
    ASSERT_EQ(d().UndoRedo(0), 1);
    EXPECT_EQ(d().views[0].position, before0);
    EXPECT_EQ(d().views[1].position, before1);
}

TEST_F(EditAreaTest, ADoubleClickInMoveModeMovesNothing) {
    d().views[1].marked = 1;
    const CPoint3D before = d().views[1].position;
    area.ToggleEditMode(3205);
    const AreaPoint p = Px(2, 2);
    area.OnLButtonDown(AREA_MK_LBUTTON, p.x, p.y, 1);
    // The second press of a double click arrives as its own event. It drops the band that the
    // first press began, without moving anything.
    area.OnLButtonDblClk(AREA_MK_LBUTTON, p.x, p.y, 1);
    EXPECT_EQ(d().views[1].position, before);
    EXPECT_FALSE(area.tracking);
    EXPECT_EQ(area.modes[AREA_MODE_MOVE], 1);
}

TEST_F(EditAreaTest, TheSecondMovePointFromTheDialog) {
    d().views[1].marked = 1;
    const CPoint3D before = d().views[1].position;
    area.ToggleEditMode(3205);
    host.answer = CPoint3D(1, 1, 0);
    host.answerForm = POINT_RELATIVE;
    // Both presses use the same pixel, so the distance moved can come only from the dialog's
    // answers.
    const AreaPoint p = Px(1, 1);
    area.OnRButtonDown(AREA_MK_RBUTTON, p.x, p.y, 1);  // the first point, confirmed
    host.answer = CPoint3D(4, 5, 0);
    area.OnRButtonDown(AREA_MK_RBUTTON, p.x, p.y, 1);
    ASSERT_EQ(host.dialogs.size(), 2u);
    // The second dialog is given the first point as its start, and the shift below is (4, 5) - (1,
    // 1) = (3, 4).
    EXPECT_EQ(host.dialogs[1].a, CPoint3D(1, 1, 0));
    EXPECT_EQ(host.dialogs[1].form, POINT_RELATIVE);  // the form remembered from the first
    EXPECT_EQ(d().views[1].position, before + CPoint3D(3, 4, 0));
    // The cursor is sent to the point entered in the dialog, not left where the button was
    // pressed.
    EXPECT_EQ(host.warps.back(), Px(4, 5));
}

TEST_F(EditAreaTest, AViewModeHoldsTheMoveBandWhichThenRestartsFromItsAnchor) {
    d().views[1].marked = 1;
    d().pointSnapOn = 0;
    d().gridSnap = 0.5;
    area.ToggleEditMode(3205);
    area.OnLButtonDown(AREA_MK_LBUTTON, Px(1, 1).x, Px(1, 1).y, 1);
    area.OnMouseMove(0, Px(2, 2).x, Px(2, 2).y);
    ASSERT_FALSE(area.RubberLines().empty());
    // Zooming in while the move waits: the band goes, clicks zoom, moves leave it alone.
    area.ToggleViewMode(3200);
    EXPECT_TRUE(area.RubberLines().empty());
    area.OnLButtonDown(AREA_MK_LBUTTON, Px(3, 3).x, Px(3, 3).y, 1);
    EXPECT_DOUBLE_EQ(area.zoom, 1.5);
    area.OnMouseMove(0, Px(4, 4).x, Px(4, 4).y);
    EXPECT_TRUE(area.RubberLines().empty());
    // The band is hidden but the move still waits for its second point.
    EXPECT_TRUE(area.tracking);
    // Off again: the anchor keeps its sheet point and gets the pixel of the new zoom.
    area.ToggleViewMode(3200);
    // Px uses the new zoom, so this is a different pixel from the one first clicked.
    EXPECT_EQ(area.anchorScreen, Px(1, 1));
    // Marks the next move as a resync that is taken as it comes, which is why two moves follow
    // before the band is checked.
    EXPECT_EQ(area.fresh, 1);
    const AreaPoint to = Px(3, 1);
    area.OnMouseMove(0, to.x, to.y);
    // At zoom 1.5 a cm is 75 pixels, so one pixel more is about 0.013 cm and the point still snaps
    // to (3, 1). The move below is therefore (2, 0).
    area.OnMouseMove(0, to.x + 1, to.y);
    ASSERT_FALSE(area.RubberLines().empty());
    EXPECT_EQ(area.RubberLines()[0].a, CPoint3D(1, 1, 0));
    const CPoint3D before = d().views[1].position;
    area.OnLButtonDown(AREA_MK_LBUTTON, to.x + 1, to.y, 1);
    EXPECT_EQ(d().views[1].position, before + CPoint3D(2, 0, 0));
}

TEST_F(EditAreaTest, ACancelledPlacementAddsNothingAndEndsTheMode) {
    // The placing mode takes its view from a template drawing, so one holding a copy of the front
    // view is built and bound.
    CDrawing templ;
    templ.Init(&sample.project, 0);
    templ.AddView(d().views[1]);
    area.Bind(&surface, &d(), &templ);
    area.ToggleEditMode(3204);
    host.answerOk = false;
    area.OnRButtonDown(AREA_MK_RBUTTON, Px(2, 2).x, Px(2, 2).y, 1);
    EXPECT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(d().GetViewCount(), 2);
    EXPECT_EQ(area.modes[AREA_MODE_NEW_VIEW], 0);
    EXPECT_FALSE(area.tracking);
    // No undo step is left behind by the cancelled placement.
    EXPECT_EQ(d().GetUndoLevel(0), -1);
}

TEST_F(EditAreaTest, PlacingAViewAppendsItAtThePointAndEndsTheMode) {
    CDrawing templ;
    templ.Init(&sample.project, 0);
    // The template's origin differs from the drawing's, so the checks can tell which of the two
    // ends up in the new view's shift.
    templ.originX = 0.5;
    templ.originY = 0.25;
    templ.AddView(d().views[1]);
    area.Bind(&surface, &d(), &templ);
    d().pointSnapOn = 0;
    d().gridSnap = 0.5;
    d().originX = 1;
    area.ToggleEditMode(3204);
    const AreaPoint p = Off(Px(2, 3), 1, -2);  // (2.02, 3.04)
    area.OnMouseMove(0, p.x, p.y);
    // A single rectangle of four lines, since the template holds one view.
    EXPECT_EQ(area.RubberLines().size(), 4u);
    area.OnLButtonDown(AREA_MK_LBUTTON, p.x, p.y, 1);
    ASSERT_EQ(d().GetViewCount(), 3);
    const CDrawingView& added = d().views[2];
    // The click at (2.02, 3.04) snaps to (2, 3). The drawing's origin x of 1 is then taken off,
    // giving x = 1, while z comes from the template's view.
    EXPECT_EQ(added.position, CPoint3D(2.0 - 1, 3.0, d().views[1].position.z));
    EXPECT_DOUBLE_EQ(added.shiftX, 0.5);
    EXPECT_DOUBLE_EQ(added.shiftY, 0.25);
    EXPECT_EQ(area.modes[AREA_MODE_NEW_VIEW], 0);
    EXPECT_EQ(host.paneUpdates, 1);
    EXPECT_EQ(d().GetUndoActionType(0), UNDO_NEW);
    ASSERT_EQ(d().UndoRedo(0), 1);
    EXPECT_EQ(d().GetViewCount(), 2);
}

TEST_F(EditAreaTest, SettingTheOriginKeepsTheSheetOnTheScreen) {
    d().pointSnapOn = 0;
    d().gridSnap = 0.5;
    const CPoint3D end = MemberMiddle(0, 0);
    const AreaPoint endBefore = Px(end);
    area.ToggleEditMode(3203);
    const AreaPoint p = Off(Px(2, 1), 1, -1);  // (2.02, 1.02)
    area.OnLButtonDown(AREA_MK_LBUTTON, p.x, p.y, 1);
    // The origin starts at 0 and becomes the negative of the snapped point (2, 1), so that this
    // point becomes the new zero.
    EXPECT_DOUBLE_EQ(d().originX, -2.0);
    EXPECT_DOUBLE_EQ(d().originY, -1.0);
    // The member's sheet position is read again after the change; the area scrolled along with it,
    // so the pixel may differ only by rounding.
    const AreaPoint endAfter = Px(MemberMiddle(0, 0));
    EXPECT_NEAR(endAfter.x, endBefore.x, 1);
    EXPECT_NEAR(endAfter.y, endBefore.y, 1);
    EXPECT_EQ(area.modes[AREA_MODE_ORIGIN], 1);  // stays on
    EXPECT_EQ(d().GetUndoLevel(0), -1);          // not undoable
}

TEST_F(EditAreaTest, ACancelledOriginChangesNothingAndPutsTheCursorBack) {
    // With both kinds of snapping off the point under the cursor is exact, so the warp must go
    // back to the very pixel that was clicked.
    d().pointSnapOn = 0;
    d().gridSnapOn = 0;
    area.ToggleEditMode(3203);
    host.answerOk = false;
    const AreaPoint p = Px(2, 1);
    area.OnRButtonDown(AREA_MK_RBUTTON, p.x, p.y, 1);
    ASSERT_EQ(host.dialogs.size(), 1u);
    // The origin has no earlier point to measure from, so start and current point are the same.
    EXPECT_EQ(host.dialogs[0].a, host.dialogs[0].b);
    EXPECT_DOUBLE_EQ(d().originX, 0);
    EXPECT_DOUBLE_EQ(d().originY, 0);
    ASSERT_EQ(host.warps.size(), 1u);
    EXPECT_EQ(host.warps[0], p);
}

TEST_F(EditAreaTest, SmallMovesGatherInTheDriftUntilTheSnapChanges) {
    d().pointSnapOn = 0;
    d().gridSnap = 0.5;  // 25 pixels
    area.ToggleEditMode(3203);
    const AreaPoint start = Px(1, 1);
    area.OnMouseMove(0, start.x, start.y);  // after the mode change: taken as it is
    EXPECT_TRUE(host.warps.empty());
    // The hand moves 4 pixels right each time and the cursor is put back on the snapped pixel:
    // 4, 8 and 12 collected pixels (0.08 .. 0.24 cm) still snap to x = 1.
    for (int k = 1; k <= 3; ++k) {
        area.OnMouseMove(0, start.x + 4, start.y);
        EXPECT_EQ(host.status, " x=1.000,y=1.000") << k;
        // The cursor goes back to the start pixel after each event, so a single event shows just 4
        // pixels, too few to reach the next grid point. The sum is kept here; without it a slow
        // hand could never leave x = 1.
        EXPECT_EQ(area.driftX, 4 * k);
        EXPECT_EQ(host.warps.back(), start);
        EXPECT_EQ(area.lastPos, start);
    }
    // 16 pixels are 0.32 cm: the snap goes to 1.5 and the collecting starts again there.
    area.OnMouseMove(0, start.x + 4, start.y);
    EXPECT_EQ(host.status, " x=1.500,y=1.000");
    EXPECT_EQ(area.driftX, 0);
    EXPECT_EQ(host.warps.back(), Px(1.5, 1));
    EXPECT_EQ(area.lastPos, Px(1.5, 1));
    // One warp for each of the four moves; the first event after the mode change caused none.
    EXPECT_EQ(host.warps.size(), 4u);
}

TEST_F(EditAreaTest, WithoutCursorWarpsAMarkerShowsTheSnappedPoint) {
    host.canWarp = false;
    d().pointSnapOn = 0;
    d().gridSnap = 0.5;
    area.ToggleEditMode(3203);
    area.OnMouseMove(0, Px(1, 1).x, Px(1, 1).y);
    // 15 pixels right and 5 up are 0.3 and 0.1 cm; x goes up to 1.5 and y back to 1.
    const AreaPoint to = Off(Px(1, 1), 15, -5);  // (1.3, 1.1)
    area.OnMouseMove(0, to.x, to.y);
    EXPECT_TRUE(host.warps.empty());
    EXPECT_TRUE(area.snapMarkerOn);
    EXPECT_EQ(area.snapMarker, CPoint3D(1.5, 1, 0));
    // The pointer is not put back, so it already carries the whole distance: nothing is collected,
    // and lastPos is the real pixel instead of the snapped one.
    EXPECT_EQ(area.driftX, 0);
    EXPECT_EQ(area.lastPos, to);
}

TEST_F(EditAreaTest, ScrollRangesFollowTheControl) {
    area.UpdateScrollBars();
    // Control (100, 50)-(900, 690), bars 16 pixels; sheet (0, 0) one cm right of and above the
    // bottom-left corner: 50 pixels.
    EXPECT_EQ(host.bars[AREA_ID_HSCROLL], (std::array<int, 3>{116, 884, 150}));
    EXPECT_EQ(host.bars[AREA_ID_VSCROLL], (std::array<int, 3>{66, 674, 640}));
    area.OnHScroll(AREA_SB_LINERIGHT, 0);
    // A line step and a page step both move the sheet by one grid spacing.
    EXPECT_DOUBLE_EQ(area.originX, -1 + d().gridSpacing);
    area.OnVScroll(AREA_SB_PAGERIGHT, 0);  // page down
    EXPECT_DOUBLE_EQ(area.originY, -1 - d().gridSpacing);
    // The thumb position is a screen pixel: sheet x = 0 is moved to pixel 400. The vertical bar
    // does the same for y below.
    area.OnHScroll(AREA_SB_THUMBTRACK, 400);
    EXPECT_EQ(area.ScreenToWorld(400, 0).x, 0);
    area.OnVScroll(AREA_SB_THUMBPOSITION, 300);
    EXPECT_EQ(area.ScreenToWorld(0, 300).y, 0);
}

TEST_F(EditAreaTest, LayoutPlacesTheOwnersControls) {
    const EditAreaLayout l = area.Layout(1000, 700, 30);
    // From the top offset of 30 and bars of 16: the control starts at 30 + 16 + 2 = 48, is 1000 -
    // 16 - 1 = 983 wide and 700 - 48 - 16 = 636 high.
    EXPECT_EQ(l.control, (AreaBox{0, 48, 983, 636}));
    EXPECT_EQ(l.status, (AreaBox{0, 31, 1000, 16}));
    EXPECT_EQ(l.hscroll, (AreaBox{0, 684, 984, 16}));
    EXPECT_EQ(l.vscroll, (AreaBox{984, 46, 16, 638}));
    const EditAreaLayout tiny = area.Layout(10, 10, 0);
    // 10 - 16 - 1 would be negative; sizes stop at 0.
    EXPECT_EQ(tiny.control.width, 0);
    EXPECT_EQ(tiny.control.height, 0);
}

TEST_F(EditAreaTest, CopyFromTakesTheSettingsAndKeepsTheHost) {
    area.zoom = 2.5;
    area.pointEntryMode = 2;
    area.colours[3] = AreaRgb(1, 2, 3);
    area.modes[5] = 1;
    area.markedViews = 4;
    EditAreaLogic other;
    ScriptedAreaHost otherHost;
    // Set before copying, to show that CopyFrom leaves the target's own host in place while it
    // takes over the drawing and the modes.
    other.SetHost(&otherHost);
    other.CopyFrom(area);
    EXPECT_EQ(other.host, &otherHost);
    EXPECT_EQ(other.drawing, &d());
    EXPECT_DOUBLE_EQ(other.zoom, 2.5);
    EXPECT_DOUBLE_EQ(other.scale, 50);
    EXPECT_DOUBLE_EQ(other.originX, -1);
    EXPECT_EQ(other.pointEntryMode, 2);
    EXPECT_EQ(other.colours[3], AreaRgb(1, 2, 3));
    EXPECT_EQ(other.modes[5], 1);
    // The copied modes and counts can be cleared afterwards without touching the copied settings.
    other.ResetCounts();
    other.ResetModes();
    EXPECT_EQ(other.markedViews, 0);
    EXPECT_EQ(other.modes[5], 0);
}

TEST_F(EditAreaTest, SelectGroupReplacesTheBaseMarksOnlyWhenTheGroupHasMembers) {
    for (int i = 0; i < sample.project.GetMemberCount(); ++i) {
        CModelMember& m = sample.project.members[static_cast<size_t>(i)];
        // Both groups are set explicitly for each member, so the sample's own groups have no
        // influence: group 5 holds members 1 and 2, and group 7 is empty.
        m.groups.set_member(5, i == 1 || i == 2);
        m.groups.set_member(7, false);
    }
    d().views[0].members[0].hot = d().views[0].members[0].mark = 1;
    d().views[1].members[0].hot = 1;
    d().views[1].marked = d().views[1].hot = 1;
    // An empty group returns 0 and must leave the present selection as it was, in both views.
    EXPECT_EQ(area.SelectGroup(sample.project, 7), 0);
    EXPECT_EQ(d().views[0].members[0].hot, 1);
    EXPECT_EQ(d().views[1].members[0].hot, 1);
    ASSERT_EQ(area.SelectGroup(sample.project, 5), 1);
    area.CommitMarks(1);
    EXPECT_EQ(BaseMarks(), (std::vector<int>{0, 1, 1, 0, 0}));
    // The selection replaces hot members in the other view too, but that view's own mark stays.
    EXPECT_EQ(d().views[1].members[0].hot, 0);
    EXPECT_EQ(d().views[1].marked, 1);
}

TEST(PointEntryForms, RelativeThreeFourIsLengthFive) {
    PointEntry e({1, 2, 0}, {1, 2, 0}, POINT_RELATIVE);
    // A = B: everything zero but the point.
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(e.angle, 0);
    EXPECT_EQ(e.px, 1);
    e.dx = 3;
    e.dy = 4;
    // Recompute is told which field was edited and derives the others from it: (1, 2) + (3, 4) =
    // (4, 6).
    e.Recompute(POINT_DY);
    EXPECT_DOUBLE_EQ(e.length, 5);
    EXPECT_NEAR(e.angle, 53.13010235415598, 1e-12);  // atan(4/3) in degrees
    EXPECT_NEAR(e.px, 4, 1e-12);
    EXPECT_NEAR(e.py, 6, 1e-12);
    // Switching to the absolute form keeps the point; editing it there keeps the others in step.
    e.form = POINT_ABSOLUTE;
    e.Recompute(POINT_PX);
    EXPECT_NEAR(e.dx, 3, 1e-12);
    EXPECT_NEAR(e.dy, 4, 1e-12);
    e.px = 1;
    e.Recompute(POINT_PX);
    // The point is now (1, 6), straight above the start (1, 2), so dx is 0, the length 4 and the
    // angle 90.
    EXPECT_DOUBLE_EQ(e.length, 4);
    EXPECT_DOUBLE_EQ(e.angle, 90);
}

struct PolarRow {
    const char* name;
    double length, angle, px, py;
};

void PrintTo(const PolarRow& row, std::ostream* os) {
    *os << row.name;
}

class PointEntryPolar : public ::testing::TestWithParam<PolarRow> {};

TEST_P(PointEntryPolar, LengthAndAngleGiveThePoint) {
    // A start away from zero shows that the point is measured from it: length 2 at 90 degrees
    // gives (10, 22).
    PointEntry e({10, 20, 0}, {10, 20, 0}, POINT_POLAR);
    e.length = GetParam().length;
    e.angle = GetParam().angle;
    e.Recompute(POINT_ANGLE);
    EXPECT_NEAR(e.px, GetParam().px, 1e-12);
    EXPECT_NEAR(e.py, GetParam().py, 1e-12);
    EXPECT_NEAR(e.dx, GetParam().px - 10, 1e-12);
    // Neither -90 nor 405 is brought into one turn, although 405 gives the same point as 45.
    EXPECT_EQ(e.angle, GetParam().angle);  // a typed angle is used as typed
}

INSTANTIATE_TEST_SUITE_P(
    EditArea, PointEntryPolar,
    ::testing::Values(PolarRow{"up", 2, 90, 10, 22}, PolarRow{"left", 2, 180, 8, 20},
                      PolarRow{"down_as_minus_90", 3, -90, 10, 17},
                      PolarRow{"beyond_a_turn", 1, 405, 10 + std::sqrt(0.5), 20 + std::sqrt(0.5)}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(PointEntryForms, ComputedAnglesLieInOneTurnAndShownValuesAreRounded) {
    PointEntry e({0, 0, 0}, {0, -1, 0}, POINT_POLAR);
    // Straight down is computed as 270 and not as -90, unlike a typed angle, which is kept.
    EXPECT_DOUBLE_EQ(e.angle, 270);
    PointEntry r({0, 0, 0}, {1.0 / 3, 2.0 / 3, 0}, POINT_ABSOLUTE);
    // Shown rounds to six decimals: 2/3 becomes 0.666667.
    const auto shown = r.Shown();
    EXPECT_DOUBLE_EQ(shown[POINT_PX], 0.333333);
    EXPECT_DOUBLE_EQ(shown[POINT_PY], 0.666667);
    EXPECT_EQ(PointEntry::FieldsOf(POINT_RELATIVE), (std::array<int, 2>{POINT_DX, POINT_DY}));
    // A form number outside the three known ones falls back to the polar form.
    EXPECT_EQ(PointEntry({0, 0, 0}, {0, 0, 0}, 7).form, POINT_POLAR);
}

// For a refused text the value column is not used, so those rows hold 0.
struct ValueRow {
    const char* name;
    const char* text;
    bool ok;
    double value;
};

void PrintTo(const ValueRow& row, std::ostream* os) {
    *os << row.name;
}

class PointValueRows : public ::testing::TestWithParam<ValueRow> {};

TEST_P(PointValueRows, WithinPlusMinusOneHundredThousand) {
    // A start value found in no row: a refused text must leave it untouched, and must also fill
    // the message, which stays empty on success.
    double v = -7;
    std::string message;
    EXPECT_EQ(ReadPointValue(GetParam().text, v, message), GetParam().ok);
    EXPECT_EQ(v, GetParam().ok ? GetParam().value : -7.0);
    EXPECT_EQ(message.empty(), GetParam().ok);
}

// Both limits are themselves accepted, a comma works as the decimal sign, and a number followed by
// other characters is refused as a whole.
INSTANTIATE_TEST_SUITE_P(EditArea, PointValueRows,
                         ::testing::Values(ValueRow{"plain", "12.5", true, 12.5},
                                           ValueRow{"comma", "-3,25", true, -3.25},
                                           ValueRow{"upper_limit", "100000", true, 100000},
                                           ValueRow{"lower_limit", "-100000", true, -100000},
                                           ValueRow{"above", "100001", false, 0},
                                           ValueRow{"below", "-100000.5", false, 0},
                                           ValueRow{"text", "abc", false, 0},
                                           ValueRow{"trailing", "1.5x", false, 0},
                                           ValueRow{"empty", "", false, 0},
                                           ValueRow{"infinite", "inf", false, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace rumo
