// The panes' work on drawings without a window: the view list's column widths (worked by hand) and
// selectable rows, the marks taken from a list selection, the view made from the marked members
// (its projection plane chosen from what the members show), the dialog copy of a view stored back
// as one undo step, and the overview with the marks of the drawing.
#include "drawing/view_panes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/undo.h"
#include "drawing/view_layout.h"
#include "platform/text/cp1252.h"
#include "tests/drawing/drawing_fixture.h"

namespace rumo {
namespace {

struct ListWidthRow {
    const char* name;
    int usable;
    ViewListColumns want;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// output instead of its raw bytes.
void PrintTo(const ListWidthRow& row, std::ostream* os) {
    *os << row.name;
}

class ViewListWidths : public ::testing::TestWithParam<ListWidthRow> {};

// Usable 257 shows where the remainder goes: u is 25.7, so the columns truncate to 25, 205 and 25,
// which is 255, and the two pixels left over widen the button column to 27.
TEST_P(ViewListWidths, TenEightyAndTheRestFillTheWidth) {
    const ListWidthRow& row = GetParam();
    const ViewListColumns c = ViewListColumnWidths(row.usable);
    EXPECT_EQ(c, row.want) << c.number << "/" << c.heading << "/" << c.button;
    // Checked apart from the single widths: the columns leave no gap and never overrun. For -40
    // the sum has to be VIEW_LIST_MIN_WIDTH, not the negative width.
    EXPECT_EQ(c.number + c.heading + c.button, std::max(row.usable, VIEW_LIST_MIN_WIDTH));
}

// By hand: u = w / 10, columns trunc(u), trunc(8u) and trunc(u) plus what truncation left.
INSTANTIATE_TEST_SUITE_P(Rows, ViewListWidths,
                         ::testing::Values(ListWidthRow{"Usable333", 333, {33, 266, 34}},
                                           ListWidthRow{"Usable257", 257, {25, 205, 27}},
                                           ListWidthRow{"Exactly200", 200, {20, 160, 20}},
                                           ListWidthRow{
                                               "Below200TakesTheMinimum", 199, {20, 160, 20}},
                                           ListWidthRow{"NegativeWindow", -40, {20, 160, 20}},
                                           ListWidthRow{"Usable1000", 1000, {100, 800, 100}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ViewList, UsableWidthLeavesTheScrollBarAndOnePixel) {
    // 350 less the 16 of the scroll bar less 1 is 333, the width of the first row in the table
    // above.
    EXPECT_EQ(ViewListUsableWidth(350, 16), 333);
}

TEST(ViewList, OnlyRowsBelowTheBaseViewAreSelectable) {
    // Both ends of the range have to be 3 or more, in either order: {7, 3} passes although it runs
    // backwards, while {4, 2} fails because its lower end is the base view's row.
    struct Row {
        int top, bottom;
        bool want;
    } rows[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {2, 4, false},
                {3, 3, true},  {3, 7, true},  {7, 3, true},  {4, 2, false}};
    for (const Row& r : rows)
        EXPECT_EQ(ViewListRowsSelectable(r.top, r.bottom), r.want) << r.top << ".." << r.bottom;
}

// A project of four members along x (0..3), one along y (4) and one along z (5).
class PanesTest : public ::testing::Test {
  protected:
    // The order fixes the numbers the tests use: fill_project supplies members 0 to 3, the two
    // calls after it add 4 and 5, and only then is the default view made, so that views[0].members
    // can be indexed by member number.
    PanesTest() {
        InstallViewLayout();
        test::fill_project(project, 4);
        add_member({0, 0, 0}, {0, 5, 0}, "HEB 100");
        add_member({0, 0, 0}, {0, 0, 3}, "HEB 120");
        drawing.Init(&project, 1);
        drawing.AddDefaultView();
    }
    void add_member(CPoint3D a, CPoint3D b, const char* name) {
        CModelMember m;
        m.axis.SetPoints(a, b);
        std::strcpy(m.sectionName, name);
        project.AddMember(m);
    }
    // Marks base-view members as picks and commits would.
    int mark(std::initializer_list<int> members) {
        // Sets mark and leaves hot alone. The count returned is what callers hand to
        // MakeViewFromMarks; it is the length of the list, so a member named twice would count
        // twice.
        for (int m : members) drawing.views[0].members[static_cast<size_t>(m)].mark = 1;
        return static_cast<int>(members.size());
    }
    // The base view is view 0, so the first call in a test makes view 1, the second view 2, and so
    // on.
    void add_view(std::initializer_list<int> members, double x) {
        drawing.AddView(test::sample_view(drawing, members, x));
    }

    test::DrawGlobalsGuard globals;
    // Init receives the address of this project, so it is declared before the drawings and
    // destroyed after them.
    CProject project;
    CDrawing drawing;
    CDrawing templ;
};

// marked holds positions in the base view; wantAxis is 1 for the xz plane and 2 for the second
// choice.
struct NewViewPlaneRow {
    const char* name;
    std::vector<int> marked;
    int wantAxis;
};

void PrintTo(const NewViewPlaneRow& row, std::ostream* os) {
    *os << row.name;
}

class NewViewPlane : public PanesTest, public ::testing::WithParamInterface<NewViewPlaneRow> {};

// The plane is decided by the group, not by each member: in {1, 4} member 4 is end-on in the xz
// plane, but member 1 runs along x and has width there, so the axis stays 1. Only when no marked
// member has width does it become 2.
TEST_P(NewViewPlane, XzPlaneUnlessTheMembersShowNoWidthThere) {
    const NewViewPlaneRow& row = GetParam();
    // Written out because mark() takes an initializer_list, and a vector does not convert to one.
    for (int m : row.marked) drawing.views[0].members[static_cast<size_t>(m)].mark = 1;
    PrepareTemplateDrawing(templ, drawing);
    ASSERT_EQ(MakeViewFromMarks(templ, drawing, static_cast<int>(row.marked.size()), ""), 1);
    ASSERT_EQ(templ.GetViewCount(), 1);
    const CDrawingView& v = templ.views[0];
    EXPECT_EQ(v.axis, row.wantAxis);
    ASSERT_EQ(v.GetMemberCount(), static_cast<int>(row.marked.size()));
    // Compared position by position. The new view follows the order of the base view, so a row has
    // to list its members in ascending order.
    for (size_t k = 0; k < row.marked.size(); ++k) EXPECT_EQ(v.members[k].member, row.marked[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NewViewPlane,
    ::testing::Values(NewViewPlaneRow{"MembersAlongXShowTheirLength", {0, 2}, 1},
                      NewViewPlaneRow{"MemberAlongYIsEndOnInTheXzPlane", {4}, 2},
                      NewViewPlaneRow{"OneMemberWithWidthIsEnough", {1, 4}, 1},
                      // Along z it shows no width in either plane: the second choice stays.
                      NewViewPlaneRow{"MemberAlongZ", {5}, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PanesTest, NewViewTakesTheMarkedMembersInBaseOrderWithTheirMarksCleared) {
    g_settings.viewScale = 2.5;
    drawing.gridOn = 1;
    drawing.gridSpacing = 0.75;
    // Member 3 is marked before member 1, so the result 1, 3 shows that base order counts and not
    // the order of marking. It also carries hot, to show that both flags are cleared in the new
    // view.
    drawing.views[0].members[3].mark = 1;
    drawing.views[0].members[3].hot = 1;
    drawing.views[0].members[1].mark = 1;
    drawing.views[0].members[2].hot = 1;  // pending only: not taken
    PrepareTemplateDrawing(templ, drawing);
    EXPECT_EQ(templ.undoEnabled, 0);
    EXPECT_EQ(templ.markingOn, 0);
    EXPECT_EQ(templ.gridOn, 1);
    EXPECT_EQ(templ.gridSpacing, 0.75);
    // The count is 2 because member 2 is only hot. The scale expected below comes from
    // g_settings.viewScale, not from the base view.
    ASSERT_EQ(MakeViewFromMarks(templ, drawing, 2, ""), 1);
    const CDrawingView& v = templ.views[0];
    ASSERT_EQ(v.GetMemberCount(), 2);
    EXPECT_EQ(v.members[0].member, 1);
    EXPECT_EQ(v.members[1].member, 3);
    for (const CViewMember& m : v.members) EXPECT_EQ(m.mark + m.hot, 0);
    EXPECT_EQ(v.scale, 2.5);
    EXPECT_EQ(v.isBaseView, 0);
    EXPECT_TRUE(v.position == CPoint3D(0, 0, 0));
}

// The count passed in decides: with 0 the view stays empty even though two members of the base
// view are marked.
TEST_F(PanesTest, NoMarkedCountGivesAViewWithoutMembers) {
    mark({0, 1});
    PrepareTemplateDrawing(templ, drawing);
    ASSERT_EQ(MakeViewFromMarks(templ, drawing, 0, "Dach"), 1);
    EXPECT_EQ(templ.views[0].GetMemberCount(), 0);
}

TEST_F(PanesTest, HeadingIsTheProposalOrUnbenannt) {
    // The last row carries a single cp1252 byte that has to come through unchanged. Its hex escape
    // ends after E4 because n is no hex digit.
    struct Row {
        const char* proposal;
        const char* want;
    } rows[] = {{"Dach", "Dach"}, {"", "Unbenannt"}, {"W\xE4nde", "W\xE4nde"}};
    const int n = mark({0});
    for (const Row& r : rows) {
        PrepareTemplateDrawing(templ, drawing);
        ASSERT_EQ(MakeViewFromMarks(templ, drawing, n, r.proposal), 1);
        const CDrawingView& v = templ.views[0];
        EXPECT_EQ(field_text(v.heading.text, sizeof v.heading.text), r.want);
    }
}

// List row r stands for view r - 2: rows 4 and 5 are views 2 and 3, and row 9 would be view 7 of
// only four. View 1 loses its old flag because row 3 is not selected, the base view although row 2
// is.
TEST_F(PanesTest, ListSelectionSetsThePendingMarksOfTheRowsViews) {
    add_view({0}, 10);
    add_view({1}, 20);
    add_view({2}, 30);
    drawing.views[1].hot = 1;  // from an earlier pick: cleared
    drawing.views[0].hot = 1;
    const int levelBefore = drawing.GetUndoLevel(0);
    // Row 2 is the base view's, row 9 lies beyond the views.
    ApplyListSelection(drawing, {2, 4, 5, 9});
    EXPECT_EQ(drawing.views[0].hot, 0);
    EXPECT_EQ(drawing.views[1].hot, 0);
    EXPECT_EQ(drawing.views[2].hot, 1);
    EXPECT_EQ(drawing.views[3].hot, 1);
    // Marks are no change that can be undone.
    EXPECT_EQ(drawing.GetUndoLevel(0), levelBefore);
}

TEST_F(PanesTest, ChangedViewKeepsItsPlaceTakesTheDialogOriginAndIsOneUndoStep) {
    add_view({0, 1}, 10);
    drawing.views[1].marked = 1;
    drawing.views[1].hot = 1;
    const CDrawingView before = drawing.views[1];

    // The order of the rounds matters: the copy made in the second one, with its mark kept, stays
    // in templ and is the view changed and stored below.
    for (const bool clear : {true, false}) {
        PrepareTemplateDrawing(templ, drawing);
        CPoint3D kept;
        ASSERT_EQ(CopyViewForDialog(templ, drawing, 1, clear, kept), 1);
        EXPECT_TRUE(kept == before.position);
        EXPECT_TRUE(templ.views[0].position == CPoint3D(0, 0, 0));
        EXPECT_EQ(templ.views[0].marked, clear ? 0 : 1) << "clear " << clear;
    }
    // The dialog moved the origin and changed the scale.
    templ.originX = 1.5;
    templ.originY = -2.0;
    templ.views[0].scale = 4.0;
    const int levels = drawing.GetUndoLevel(0);
    // Storing puts the view back at its old position and adds the dialog's origin to its shift,
    // here 1.5 in x and -2.0 in y, so the sheet position itself does not move.
    ASSERT_EQ(StoreDialogView(drawing, 1, templ, before.position), 1);
    const CDrawingView& after = drawing.views[1];
    EXPECT_TRUE(after.position == before.position);
    EXPECT_DOUBLE_EQ(after.shiftX, before.shiftX + 1.5);
    EXPECT_DOUBLE_EQ(after.shiftY, before.shiftY - 2.0);
    EXPECT_EQ(after.scale, 4.0);
    // The stored view comes out of templ, so its back pointer has to be set to the drawing that
    // now holds it.
    EXPECT_EQ(after.drawing, &drawing);
    EXPECT_EQ(drawing.GetUndoLevel(0), levels + 1);
    EXPECT_EQ(drawing.GetUndoActionType(0), UNDO_CHANGE);
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    // Indexed anew, so the check does not depend on the reference taken before the undo.
    EXPECT_EQ(drawing.views[1].scale, before.scale);
    EXPECT_DOUBLE_EQ(drawing.views[1].shiftX, before.shiftX);
}

TEST_F(PanesTest, NothingIsCopiedOrStoredForAViewThatDoesNotExist) {
    CPoint3D kept(7, 7, 7);
    PrepareTemplateDrawing(templ, drawing);
    EXPECT_EQ(CopyViewForDialog(templ, drawing, -1, true, kept), 0);
    EXPECT_EQ(CopyViewForDialog(templ, drawing, 5, true, kept), 0);
    EXPECT_EQ(templ.GetViewCount(), 0);
    // View 0 does exist here; the call returns 0 because templ holds no view that could be stored.
    EXPECT_EQ(StoreDialogView(drawing, 0, templ, kept), 0);
}

TEST_F(PanesTest, OverviewShowsEveryMemberDimetricWithoutTextsAndTheMarksOfTheDrawing) {
    CDrawing overview;
    BuildOverview(overview, &project);
    EXPECT_EQ(overview.gridOn + overview.gridSnapOn + overview.pointSnapOn, 0);
    EXPECT_EQ(overview.sheetFrameOn, 0);
    EXPECT_EQ(overview.markingOn, 0);
    ASSERT_EQ(overview.GetViewCount(), 1);
    const CDrawingView& v = overview.views[0];
    EXPECT_EQ(v.projection, 2);
    EXPECT_EQ(v.isBaseView, 1);
    ASSERT_EQ(v.GetMemberCount(), project.GetMemberCount());
    // The overview lists the members in project order, so position i is member i. The mark checks
    // further down count on that.
    for (int i = 0; i < v.GetMemberCount(); ++i)
        EXPECT_EQ(v.members[static_cast<size_t>(i)].member, i);
    // Nothing of heading, chains and labels: the blocks are all zero bytes.
    for (uint8_t b : v.heading.Pack()) EXPECT_EQ(b, 0);
    for (uint8_t b : v.dims.Pack()) EXPECT_EQ(b, 0);
    for (uint8_t b : v.labels.Pack()) EXPECT_EQ(b, 0);
    EXPECT_EQ(v.GetDimPointCount(0), 0);

    // Member 1 marked in the base view, view 1 (members 2, 5) marked, view 2 (member 3) not.
    mark({1});
    add_view({2, 5}, 10);
    add_view({3}, 20);
    drawing.views[1].marked = 1;
    overview.views[0].members[0].mark = 1;  // left from before: cleared
    overview.views[0].members[4].hot = 1;
    // The result is the union of two sources: members marked in the base view (1) and all members
    // of a marked view (2 and 5). Member 3 stays out because its view is not marked, and the old
    // flags on members 0 and 4 go.
    ShowOverviewMarks(overview, drawing);
    std::vector<int> marked;
    for (const CViewMember& m : overview.views[0].members) {
        EXPECT_EQ(m.hot, 0);
        if (m.mark) marked.push_back(m.member);
    }
    EXPECT_EQ(marked, (std::vector<int>{1, 2, 5}));
}

}  // namespace
}  // namespace rumo
