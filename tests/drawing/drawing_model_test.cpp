// The drawing model: sheet sizes, group bits, view equality, the default view, marks, limits
// and the plain operations on views.
#include "drawing/drawing_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "drawing/drawing_file.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/recording_sinks.h"

namespace rumo {
namespace {

// Exercises the drawing model on small projects built in memory. The sheet size rows and the group
// bit test call their functions directly. The other tests share a fixture whose drawing points at
// a project of four members, and they add views, change them and compare what the model then
// reports. Defaults come from the global settings at the moment a view or drawing is initialised,
// so a test sets g_settings before it creates anything. A refused operation is recognised by its
// return value of 0.
struct SheetRow {
    std::string name;
    int format, portrait;
    // 1 for a format the function knows, 0 for one it refuses; on 0 both sizes must stay as the
    // caller set them.
    int result;
    double width, height;
};

// Found by GoogleTest through the namespace of SheetRow, so it has to stay beside the struct; a
// failing row is then shown by its name instead of its raw bytes.
void PrintTo(const SheetRow& row, std::ostream* os) {
    *os << row.name;
}

class SheetSizeRows : public ::testing::TestWithParam<SheetRow> {};

TEST_P(SheetSizeRows, DinSizesInCentimetres) {
    const SheetRow& r = GetParam();
    // Two different impossible sizes: the rows refused with 0 expect exactly -1 and -2 back, which
    // shows that neither output was written nor the two exchanged.
    double w = -1, h = -2;
    EXPECT_EQ(GetSheetSize(r.format, r.portrait, w, h), r.result);
    EXPECT_EQ(w, r.width);
    EXPECT_EQ(h, r.height);
}

// Formats 0 to 5 are known and portrait swaps the two sides; 6 and -1 lie just outside that range.
// The row names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Drawing, SheetSizeRows,
    ::testing::Values(
        SheetRow{"A0", 0, 0, 1, 118.9, 84.1}, SheetRow{"A0_portrait", 0, 1, 1, 84.1, 118.9},
        SheetRow{"A1", 1, 0, 1, 84.1, 59.4}, SheetRow{"A1_portrait", 1, 1, 1, 59.4, 84.1},
        SheetRow{"A2", 2, 0, 1, 59.4, 42.0}, SheetRow{"A2_portrait", 2, 1, 1, 42.0, 59.4},
        SheetRow{"A3", 3, 0, 1, 42.0, 29.7}, SheetRow{"A3_portrait", 3, 1, 1, 29.7, 42.0},
        SheetRow{"A4", 4, 0, 1, 29.7, 21.0}, SheetRow{"A4_portrait", 4, 1, 1, 21.0, 29.7},
        SheetRow{"A5", 5, 0, 1, 21.0, 14.8}, SheetRow{"A5_portrait", 5, 1, 1, 14.8, 21.0},
        SheetRow{"user", 6, 0, 0, -1, -2}, SheetRow{"negative", -1, 1, 0, -1, -2}),
    [](const ::testing::TestParamInfo<SheetRow>& p) { return p.param.name; });

TEST(DrawingModel, SheetSizesFollowTheSquareRootOfTwo) {
    // Each DIN size halves the one before it: the long side of An+1 is the short side of An, and
    // every sheet has the side ratio sqrt(2) within the rounding to millimetres.
    for (int f = 0; f < 6; ++f) {
        double w = 0, h = 0;
        ASSERT_EQ(GetSheetSize(f, 0, w, h), 1);
        EXPECT_NEAR(w / h, std::sqrt(2.0), 0.01) << f;
        // The area in square centimetres halves with each format: A0 has about 10000, A5 has 21.0
        // * 14.8 = 310.8 against 10000 / 32 = 312.5, inside the tolerance of one percent.
        EXPECT_NEAR(w * h, 10000.0 / (1 << f), 10000.0 / (1 << f) * 0.01) << f;
    }
}

TEST(DrawingModel, GroupBitClear) {
    CModelMember m;
    // A new member has every group bit clear, and clear is answered with 1.
    for (int g = 0; g < DRAW_GROUP_COUNT; ++g) ASSERT_EQ(m.GroupBitClear(g), 1) << g;
    // An index outside the bits is answered with 0, the same answer as for a bit that is set.
    EXPECT_EQ(m.GroupBitClear(-1), 0);
    EXPECT_EQ(m.GroupBitClear(320), 0);
    m.groups.set_member(37, false);
    m.groups.set_member(299, false);
    EXPECT_EQ(m.GroupBitClear(37), 0);
    EXPECT_EQ(m.GroupBitClear(299), 0);
    EXPECT_EQ(m.GroupBitClear(36), 1);
    EXPECT_EQ(m.GroupBitClear(38), 1);
    // Taking the member out of a group sets the bit. Group 37 is bit 5 of the second 32-bit word,
    // as 37 = 32 + 5, and its neighbours 36 and 38 in that word stay clear.
    EXPECT_EQ(m.groups.bits[1], 1u << 5);
}

class DrawingModelTest : public ::testing::Test {
  protected:
    DrawingModelTest() {
        test::fill_project(project, 4);
        drawing.Init(&project, 1);
    }
    // Declared first, so the settings are back at their defaults before the project and drawing
    // are made, and are restored only after both are gone. The project likewise comes before the
    // drawing that points at it.
    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    CProject project;
    CDrawing drawing;
};

TEST_F(DrawingModelTest, IsEqualComparesWhatTheUserSees) {
    const CDrawingView a = test::sample_view(drawing, {0, 1, 2});
    struct Row {
        const char* name;
        void (*change)(CDrawingView&);
        bool equal;
    };
    // Marks, undo level and extents do not count, and scale and position have a small tolerance:
    // 0.000001 on the scale passes, 0.0001 does not. The heading is compared over its whole
    // buffer: byte 30 lies behind the end of "Ansicht A", yet changing it makes the views
    // different.
    const Row rows[] = {
        {"member marks", [](CDrawingView& v) { v.members[1].mark = v.members[2].hot = 1; }, true},
        {"view marks", [](CDrawingView& v) { v.marked = v.hot = 1; }, true},
        {"undo level", [](CDrawingView& v) { v.undoLevel = 4; }, true},
        {"extents", [](CDrawingView& v) { v.maxX = 99, v.extentWidth = 3; }, true},
        {"scale 1e-6", [](CDrawingView& v) { v.scale += 0.000001; }, true},
        {"position 9e-6", [](CDrawingView& v) { v.position.y += 0.000009; }, true},
        {"position z", [](CDrawingView& v) { v.position.z += 1; }, false},
        {"scale 1e-4", [](CDrawingView& v) { v.scale += 0.0001; }, false},
        {"shift", [](CDrawingView& v) { v.shiftX += 0.001; }, false},
        {"heading", [](CDrawingView& v) { v.heading.text[1] = 'x'; }, false},
        {"heading tail byte", [](CDrawingView& v) { v.heading.text[30] = 'x'; }, false},
        {"dims", [](CDrawingView& v) { v.dims.chainGap = 3; }, false},
        {"labels", [](CDrawingView& v) { v.labels.side = 2; }, false},
        {"member order", [](CDrawingView& v) { std::swap(v.members[0], v.members[1]); }, false},
        {"member count", [](CDrawingView& v) { v.members.pop_back(); }, false},
        {"dim point count", [](CDrawingView& v) { v.hDimPoints.push_back(1); }, false},
        {"visible", [](CDrawingView& v) { v.visible = 0; }, false},
        {"mirror", [](CDrawingView& v) { v.mirror = 0; }, false},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh copy, so one change cannot hide behind another; IsDifferent
        // is asked from the other side to show that the order of the two views does not matter.
        CDrawingView b = a;
        row.change(b);
        EXPECT_EQ(a.IsEqual(b), row.equal) << row.name;
        EXPECT_EQ(b.IsDifferent(a), !row.equal) << row.name;
    }
}

// A layout for the tests: the plan extents of the members at the view's scale.
void plan_extents(CDrawingView& v) {
    // The extents start inside out, so that the first point replaces all four values.
    v.minX = v.minY = 1e8;
    v.maxX = v.maxY = -1e8;
    for (const CViewMember& vm : v.members) {
        CModelMember m;
        if (!v.drawing->GetProjectMember(vm.member, m)) continue;
        for (double t : {0.0, 1.0}) {
            const CPoint3D p = m.axis.PointAt(t);
            v.minX = std::min(v.minX, p.x * v.scale);
            v.maxX = std::max(v.maxX, p.x * v.scale);
            v.minY = std::min(v.minY, p.y * v.scale);
            v.maxY = std::max(v.maxY, p.y * v.scale);
        }
    }
    // Without members the starting values of 1e8 would remain; zeros give the view a height of 0.
    if (v.members.empty()) v.minX = v.minY = v.maxX = v.maxY = 0;
}

TEST_F(DrawingModelTest, DefaultViewHoldsEveryMemberAtTheTopOfTheSheet) {
    CModelMember up;
    up.axis.SetPoints(CPoint3D(0, 0, 0), CPoint3D(0, 6, 0));
    project.AddMember(up);
    // The layout and the scale must be in place before AddDefaultView, which uses both to size and
    // place the view. The guard takes the layout out again at the end.
    SetViewLayout(plan_extents);
    g_settings.viewScale = 0.5;
    ASSERT_EQ(drawing.AddDefaultView(), 1);
    ASSERT_EQ(drawing.GetViewCount(), 1);
    const CDrawingView& v = drawing.views[0];
    EXPECT_STREQ(v.heading.text, "Draufsicht");
    EXPECT_EQ(v.isBaseView, 1);
    EXPECT_EQ(v.axis, 0);
    EXPECT_EQ(v.scale, 0.5);
    ASSERT_EQ(v.GetMemberCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v.members[i].member, i);
    CPoint3D lowerLeft, upperRight;
    ASSERT_EQ(drawing.GetViewRect(0, lowerLeft, upperRight), 1);
    EXPECT_DOUBLE_EQ(upperRight.y, drawing.height);  // touches the top edge
    // The added member runs 6 along y, which at scale 0.5 makes a view 3 high; its upper edge lies
    // at the sheet height.
    EXPECT_DOUBLE_EQ(upperRight.y - lowerLeft.y, 6 * 0.5);
    EXPECT_EQ(v.position.x, 0);
    // The drawing with its default view counts as the saved state, so it does not look changed
    // straight away.
    EXPECT_EQ(g_drawingChecksum, drawing.Checksum());
    EXPECT_EQ(drawing.GetUndoLevel(0), -1) << "no action was running";

    // A project without members still gets its view and heading; the layout then takes its branch
    // for an empty view.
    CProject empty;
    CDrawing bare;
    bare.Init(&empty, 1);
    ASSERT_EQ(bare.AddDefaultView(), 1);
    EXPECT_EQ(bare.GetViewCount(), 1);
    EXPECT_EQ(bare.views[0].GetMemberCount(), 0);
    EXPECT_STREQ(bare.views[0].heading.text, "Draufsicht");
}

TEST_F(DrawingModelTest, NewViewsTakeTheirDefaultsFromTheSettings) {
    g_settings.viewScale = 2.5;
    g_settings.showAxes = 0;
    g_settings.dims.verSide = 0;
    CDrawingView v;
    v.Init(&drawing);
    EXPECT_EQ(v.scale, 2.5);
    EXPECT_EQ(v.showAxes, 0);
    EXPECT_EQ(v.dims.verSide, 0);
    EXPECT_EQ(v.textFactor, 1.0);
    EXPECT_EQ(v.undoLevel, -1);
    EXPECT_EQ(v.visible, 1);
    EXPECT_EQ(v.drawing, &drawing);
    // A drawing initialised without further settings starts as A2 landscape, format 2 with 59.4 by
    // 42.0 cm.
    CDrawing fresh;
    fresh.Init(&project, 0);
    EXPECT_EQ(fresh.format, 2);
    EXPECT_EQ(fresh.width, 59.4);
    EXPECT_EQ(fresh.height, 42.0);
    EXPECT_EQ(fresh.gridSnap, 0.01);
    EXPECT_EQ(fresh.snapRadius, 0.25);
    EXPECT_EQ(fresh.markingOn, 1);
}

TEST_F(DrawingModelTest, ClearMarksTouchesMemberMarksOfTheBaseViewOnly) {
    CDrawingView v = test::sample_view(drawing, {0, 1});
    v.members[0].mark = v.members[1].hot = 1;
    v.marked = v.hot = 1;
    // The view is not a base view yet: its own two marks go, while those of its members stay until
    // isBaseView is set below.
    v.ClearMarks();
    EXPECT_EQ(v.marked + v.hot, 0);
    EXPECT_EQ(v.members[0].mark, 1);
    EXPECT_EQ(v.members[1].hot, 1);
    v.isBaseView = 1;
    v.ClearMarks();
    EXPECT_EQ(v.members[0].mark + v.members[1].hot, 0);
}

TEST_F(DrawingModelTest, OperationsRefuseIndexesOutOfRange) {
    CDrawingView out;
    CViewMember vm;
    CModelMember m;
    std::string name;
    EXPECT_EQ(drawing.GetView(0, out), 0);
    EXPECT_EQ(drawing.SetView(0, out), 0);
    EXPECT_EQ(drawing.DeleteView(-1), 0);
    EXPECT_EQ(drawing.GetViewMark(3), 0);
    EXPECT_EQ(drawing.RecalcViews(0, 1), 0);
    ASSERT_EQ(drawing.AddView(test::sample_view(drawing, {1})), 1);
    // With one view, the second number must be at least 1 and may not reach past the view count,
    // so 1 passes while 0 and 2 are refused.
    EXPECT_EQ(drawing.RecalcViews(0, 1), 1);
    EXPECT_EQ(drawing.RecalcViews(0, 2), 0);
    EXPECT_EQ(drawing.RecalcViews(-1, 1), 0);
    EXPECT_EQ(drawing.RecalcViews(0, 0), 0);
    EXPECT_EQ(drawing.views[0].GetViewMember(1, vm), 0);
    EXPECT_EQ(drawing.views[0].GetViewMember(0, vm), 1);
    // The copy keeps its member list, but index 0, valid a moment ago, is refused once no drawing
    // is bound.
    CDrawingView unbound = drawing.views[0];
    unbound.SetDrawing(nullptr);
    EXPECT_EQ(unbound.GetViewMember(0, vm), 0) << "no drawing";
    EXPECT_EQ(drawing.GetProjectMember(4, m), 0);
    EXPECT_EQ(drawing.GetMemberName(3, name), 1);
    EXPECT_EQ(name, "IPE 3");
    CDrawing without;
    EXPECT_EQ(without.GetProjectMemberCount(), 0);
    EXPECT_EQ(without.GetMemberName(0, name), 0);
}

TEST_F(DrawingModelTest, CopySheetLeavesViewsOriginAndProject) {
    CDrawing other;
    other.Init(nullptr, 0);
    other.format = 6;
    other.width = 50;
    other.height = 30;
    other.gridOn = 1;
    other.gridSnap = 0.5;
    other.screenLabels = 0;
    other.originX = 9;
    ASSERT_EQ(drawing.AddView(test::sample_view(drawing, {0})), 1);
    // Size, format, grid and label settings are taken over; the origin stays 0 although the other
    // drawing has 9, and its null project does not replace this one.
    drawing.CopySheet(other);
    EXPECT_EQ(drawing.format, 6);
    EXPECT_EQ(drawing.width, 50);
    EXPECT_EQ(drawing.gridSnap, 0.5);
    EXPECT_EQ(drawing.screenLabels, 0);
    EXPECT_EQ(drawing.originX, 0);
    EXPECT_EQ(drawing.GetViewCount(), 1);
    EXPECT_EQ(drawing.project, &project);
}

TEST_F(DrawingModelTest, LimitsOf64000WithoutMessage) {
    CDrawingView v = test::sample_view(drawing, {});
    // The project has only four members, so adding to a view does not check the member number
    // against the project. The limit itself is still accepted; the next call returns 0 and leaves
    // the count alone.
    for (int i = 0; i < DRAW_MAX_VIEW_MEMBERS; ++i) ASSERT_EQ(v.AddViewMember({i, 0, 0}), 1);
    EXPECT_EQ(v.AddViewMember({0, 0, 0}), 0);
    EXPECT_EQ(v.GetMemberCount(), DRAW_MAX_VIEW_MEMBERS);

    CProject big;
    CModelMember m;
    for (int i = 0; i < DRAW_MAX_PROJECT_MEMBERS; ++i) ASSERT_EQ(big.AddMember(m), 1);
    EXPECT_EQ(big.AddMember(m), 0);

    CDrawing many;
    many.Init(&project, 0);
    const CDrawingView small = test::sample_view(many, {0});
    for (int i = 0; i < DRAW_MAX_VIEWS; ++i) ASSERT_EQ(many.AddView(small), 1);
    EXPECT_EQ(many.AddView(small), 0);
    EXPECT_EQ(many.GetViewCount(), DRAW_MAX_VIEWS);
    EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
}  // namespace rumo
