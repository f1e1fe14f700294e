// The screen drawing area without a window: grid snap against hand-rounded rows, additive and
// clamped zoom, the round trip sheet -> logical -> sheet and sheet -> screen -> sheet, the fit with
// its 1/50 margins (and of a view without extent), the grid's 5-pixel rule and clipping, the ticks
// of a dimension segment worked by hand, point snap, colours and the picture's boxes.
#include "drawing/draw_area.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/drawing/area_fixture.h"

namespace rumo {
namespace {

using test::FakeAreaSurface;
using test::RecordedLine;
using test::RecordingPainter;

class DrawAreaTest : public ::testing::Test {
  protected:
    DrawAreaTest() { area.Bind(&surface, &sample.drawing, nullptr); }

    // 100 logical units per sheet unit with the sheet origin at the control's bottom-left.
    void Plain() {
        area.scale = 100;
        area.zoom = 1;
        area.originX = area.originY = 0;
    }

    test::SampleAreaDrawing sample;
    FakeAreaSurface surface;
    DrawAreaLogic area;
};

struct SnapRow {
    const char* name;
    double v, want;
};

void PrintTo(const SnapRow& row, std::ostream* os) {
    *os << row.name;
}

class GridSnapRows : public DrawAreaTest, public ::testing::WithParamInterface<SnapRow> {};

TEST_P(GridSnapRows, HalvesGoAwayFromZero) {
    sample.drawing.gridSnap = 0.5;
    CPoint3D p(GetParam().v, -GetParam().v, 0);
    ASSERT_EQ(area.SnapToGrid(p), 1);
    EXPECT_DOUBLE_EQ(p.x, GetParam().want);
    EXPECT_DOUBLE_EQ(p.y, -GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    DrawArea, GridSnapRows,
    ::testing::Values(SnapRow{"point2_down", 0.2, 0.0}, SnapRow{"point25_up", 0.25, 0.5},
                      SnapRow{"minus_point25_down", -0.25, -0.5},
                      SnapRow{"minus_point2_up", -0.2, 0.0}, SnapRow{"one_point2", 1.2, 1.0},
                      SnapRow{"one_point3", 1.3, 1.5}, SnapRow{"minus_one_point74", -1.74, -1.5},
                      SnapRow{"on_the_grid", 2.5, 2.5}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(DrawAreaTest, GridSnapWithoutSpacingLeavesThePoint) {
    sample.drawing.gridSnap = 0;
    CPoint3D p(0.3, 0.7, 0);
    EXPECT_EQ(area.SnapToGrid(p), 0);
    EXPECT_EQ(p, CPoint3D(0.3, 0.7, 0));
}

TEST_F(DrawAreaTest, ZoomStepsAreAdditiveAndClamped) {
    ASSERT_EQ(area.FitToArea(), 1);
    const double out[] = {0.75, 0.5, 0.25, 0.01, 0.01};
    for (double want : out) {
        area.ZoomAtPoint(500, 350, AREA_ZOOM_OUT_STEP);
        EXPECT_DOUBLE_EQ(area.zoom, want);
    }
    for (int i = 0; i < 19; ++i) area.ZoomAtPoint(500, 350, AREA_ZOOM_IN_STEP);
    // 0.01 + 19 * 0.5 = 9.51, one more step would pass 10.
    EXPECT_NEAR(area.zoom, 9.51, 1e-12);
    area.ZoomAtPoint(500, 350, AREA_ZOOM_IN_STEP);
    EXPECT_DOUBLE_EQ(area.zoom, 10.0);
    area.ZoomAtPoint(500, 350, AREA_ZOOM_IN_STEP);
    EXPECT_DOUBLE_EQ(area.zoom, 10.0);
}

TEST_F(DrawAreaTest, ZoomKeepsThePointUnderThePointer) {
    ASSERT_EQ(area.FitToArea(), 1);
    const CPoint3D before = area.ScreenToWorld(300, 200);
    area.ZoomAtPoint(300, 200, AREA_ZOOM_IN_STEP);
    const CPoint3D after = area.ScreenToWorld(300, 200);
    // Within the rounding of one pixel to logical units at the new zoom.
    const double unit = 1.0 / (area.zoom * area.scale);
    EXPECT_NEAR(after.x, before.x, unit);
    EXPECT_NEAR(after.y, before.y, unit);
}

class RoundTripZoom : public DrawAreaTest, public ::testing::WithParamInterface<double> {};

TEST_P(RoundTripZoom, SheetToLogicalAndScreenAndBack) {
    ASSERT_EQ(area.FitToArea(), 1);
    area.zoom = GetParam();
    const double logicalUnit = 1.0 / (area.zoom * area.scale);
    const double pixel = logicalUnit / surface.ppl;
    for (const CPoint3D& p :
         {CPoint3D(12.345, 6.789, 0), CPoint3D(-3.21, 40.5, 0), CPoint3D(59.4, 0.001, 0)}) {
        const AreaPoint l = area.WorldToLogical(p);
        const CPoint3D back = area.LogicalToWorld(l.x, l.y);
        EXPECT_LE(std::fabs(back.x - p.x), logicalUnit);
        EXPECT_LE(std::fabs(back.y - p.y), logicalUnit);
        const AreaPoint s = area.WorldToScreen(p);
        const CPoint3D fromScreen = area.ScreenToWorld(s.x, s.y);
        // The pixel rounds by half a pixel, its logical size by half a unit, the sheet point's
        // truncation by one unit.
        EXPECT_LE(std::fabs(fromScreen.x - p.x), pixel / 2 + 1.5 * logicalUnit);
        EXPECT_LE(std::fabs(fromScreen.y - p.y), pixel / 2 + 1.5 * logicalUnit);
    }
}

INSTANTIATE_TEST_SUITE_P(DrawArea, RoundTripZoom, ::testing::Values(0.01, 1.0, 10.0),
                         [](const auto& i) {
                             return i.param < 0.1 ? std::string("zoom_0_01")
                                    : i.param < 2 ? "zoom_1"
                                                  : "zoom_10";
                         });

TEST_F(DrawAreaTest, ScreenIsYDownLogicalIsYUp) {
    Plain();
    // One sheet unit = 100 logical = 37.8 pixels, from the bottom-left corner (100, 690).
    EXPECT_EQ(area.WorldToScreen(CPoint3D(1, 1, 0)), (AreaPoint{138, 652}));
    EXPECT_EQ(area.WorldToLogical(CPoint3D(-0.019, 0.019, 0)), (AreaPoint{-1, 1}));
}

TEST_F(DrawAreaTest, FitOfTheSampleLeavesMarginsOfOneFiftieth) {
    // Both views lie on the sheet, so the extents are the sheet's 59.4 x 42 cm widened by 1/50:
    // x from -1.188 to 59.4 + 60.588 / 50 = 60.61176, y from -0.84 to 42 + 42.84 / 50 = 42.8568.
    for (int i = 0; i < sample.drawing.GetViewCount(); ++i) {
        CPoint3D lo, hi;
        sample.drawing.GetViewRect(i, lo, hi);
        ASSERT_GE(lo.x, 0);
        ASSERT_LE(hi.x, 59.4);
        ASSERT_GE(lo.y, 0);
        ASSERT_LE(hi.y, 42.0);
    }
    ASSERT_EQ(area.FitToArea(), 1);
    EXPECT_NEAR(area.minX, -1.188, 1e-9);
    EXPECT_NEAR(area.maxX, 60.61176, 1e-9);
    EXPECT_NEAR(area.minY, -0.84, 1e-9);
    EXPECT_NEAR(area.maxY, 42.8568, 1e-9);
    // 800 x 640 pixels are 2117 x 1693 logical units; 2117 / 61.79976 < 1693 / 43.6968, so the
    // width decides: the sheet's left and right edges lie 1.188 and 1.21176 cm from the control's
    // edges, the sheet's middle height at the control's middle height.
    EXPECT_NEAR(area.scale, 2117 / 61.79976, 1e-9);
    EXPECT_DOUBLE_EQ(area.zoom, 1.0);
    const AreaPoint left = area.WorldToLogical(CPoint3D(0, 21, 0));
    const AreaPoint right = area.WorldToLogical(CPoint3D(59.4, 21, 0));
    EXPECT_NEAR(left.x, 1.188 * area.scale, 2);
    EXPECT_NEAR(2117 - right.x, 1.21176 * area.scale, 2);
    EXPECT_NEAR(left.y, 1693 / 2.0, 2);
}

TEST_F(DrawAreaTest, AViewWithoutExtentFitsWithoutAFloatingPointFault) {
    // The view dialog's drawing: no sheet frame, one column seen end-on, no chains, no heading.
    CDrawing one;
    one.Init(&sample.project, 0);
    one.sheetFrameOn = 0;
    CDrawingView v;
    v.Init(&one);
    v.heading.show = 0;
    v.dims.horSingle = v.dims.horTotal = v.dims.verSingle = v.dims.verTotal = 0;
    v.AddViewMember(CViewMember{4, 0, 0});
    v.Recalc();
    one.AddView(v);
    area.Bind(&surface, &one, nullptr);
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_EQ(area.FitToArea(), 1);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
    EXPECT_TRUE(std::isfinite(area.scale));
    // The column's point stands in the middle of a 1 cm square fitted into 640 pixels.
    EXPECT_NEAR(area.scale, 1693.0, 1e-9);
    CPoint3D a, b;
    ASSERT_EQ(one.views[0].GetMemberEnds(0, a, b), 1);
    const AreaPoint s = area.WorldToScreen(a);
    EXPECT_NEAR(s.x, 500, 1);
    EXPECT_NEAR(s.y, 370, 1);
}

TEST_F(DrawAreaTest, NothingToFitChangesNothing) {
    CDrawing empty;
    empty.Init(&sample.project, 0);
    empty.sheetFrameOn = 0;
    area.Bind(&surface, &empty, nullptr);
    area.scale = 3;
    EXPECT_EQ(area.FitToArea(), 0);
    EXPECT_EQ(area.scale, 3);
    area.Bind(&surface, &sample.drawing, nullptr);
    surface.rect.right = surface.rect.left;
    EXPECT_EQ(area.FitToArea(), 0);
    EXPECT_EQ(area.scale, 3);
}

TEST_F(DrawAreaTest, PanToPointBringsThePointToTheCentre) {
    ASSERT_EQ(area.FitToArea(), 1);
    const CPoint3D p = area.ScreenToWorld(200, 150);
    area.PanToPoint(200, 150);
    const CPoint3D c = area.ScreenToWorld(500, 370);
    EXPECT_NEAR(c.x, p.x, 1e-9);
    EXPECT_NEAR(c.y, p.y, 1e-9);
}

int GridLines(const RecordingPainter& painter) {
    return painter.Count(AreaPen::Dotted, kAreaDefaultColours[AREA_COL_GRID]);
}

TEST_F(DrawAreaTest, GridLinesCloserThanFivePixelsAreNotDrawn) {
    Plain();
    sample.drawing.gridOn = 1;
    // 1 logical unit is 0.378 pixels: a spacing of 13 units is 4.9 -> 5 pixels, 11 units 4.2 -> 4.
    sample.drawing.gridSpacing = 0.13;
    RecordingPainter drawn;
    area.Paint(drawn);
    EXPECT_GT(GridLines(drawn), 0);
    sample.drawing.gridSpacing = 0.11;
    RecordingPainter none;
    area.Paint(none);
    EXPECT_EQ(GridLines(none), 0);
    sample.drawing.gridOn = 0;
    sample.drawing.gridSpacing = 1;
    RecordingPainter off;
    area.Paint(off);
    EXPECT_EQ(GridLines(off), 0);
}

TEST_F(DrawAreaTest, GridLinesStandInsideTheSheetFrame) {
    Plain();
    area.originX = -2;  // the control shows x from -2 to 19.17 and y from 0 to 16.93
    sample.drawing.gridOn = 1;
    sample.drawing.gridSpacing = 5;
    RecordingPainter drawn;
    area.Paint(drawn);
    std::vector<RecordedLine> grid;
    for (const RecordedLine& l : drawn.lines)
        if (l.pen == AreaPen::Dotted) grid.push_back(l);
    // Vertical lines at x = 5, 10, 15 (0 is the frame's edge, -5 lies outside), from y = 0 to
    // 20 - clamped into the sheet's 0..42; horizontal lines at y = 5, 10, 15 from x = -5 clamped
    // to 0 up to x = 20.
    ASSERT_EQ(grid.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        const RecordedLine& v = grid[static_cast<size_t>(i)];
        EXPECT_EQ(v.p, (AreaPoint{(5 * (i + 1) + 2) * 100, 0}));
        EXPECT_EQ(v.q, (AreaPoint{(5 * (i + 1) + 2) * 100, 2000}));
        const RecordedLine& h = grid[static_cast<size_t>(3 + i)];
        EXPECT_EQ(h.p, (AreaPoint{200, 5 * (i + 1) * 100}));
        EXPECT_EQ(h.q, (AreaPoint{2200, 5 * (i + 1) * 100}));
    }
}

struct TickRow {
    const char* name;
    CPoint3D p, q;
    int flag;
    // Logical ends of the tick at p, the tick at q and the dimension line.
    AreaPoint t0, t1, u0, u1, d0, d1;
};

void PrintTo(const TickRow& row, std::ostream* os) {
    *os << row.name;
}

class DimSegmentRows : public DrawAreaTest, public ::testing::WithParamInterface<TickRow> {};

TEST_P(DimSegmentRows, TicksWhereTheGeometryPutsThem) {
    Plain();
    RecordingPainter painter;
    const TickRow& r = GetParam();
    area.DrawDimSegment(painter, r.p, r.q, 0.5, r.flag);
    ASSERT_EQ(painter.lines.size(), 3u);
    const auto same = [](const RecordedLine& l, AreaPoint a, AreaPoint b) {
        return l.p == a && l.q == b && l.pen == AreaPen::Solid && l.width == 2 &&
               l.colour == kAreaDefaultColours[AREA_COL_LABELS];
    };
    EXPECT_TRUE(same(painter.lines[0], r.t0, r.t1));
    EXPECT_TRUE(same(painter.lines[1], r.u0, r.u1));
    EXPECT_TRUE(same(painter.lines[2], r.d0, r.d1));
}

// w = 0.5 at 100 logical units per cm. Left of +x is +y, left of +y is -x. Flag clear: the tick
// runs from -w/2 to +w; flag set: from -w to +w/2. The line overshoots both ends by w/2.
INSTANTIATE_TEST_SUITE_P(DrawArea, DimSegmentRows,
                         ::testing::Values(TickRow{"horizontal_flag_clear",
                                                   {1, 1, 0},
                                                   {5, 1, 0},
                                                   0,
                                                   {100, 75},
                                                   {100, 150},
                                                   {500, 75},
                                                   {500, 150},
                                                   {75, 100},
                                                   {525, 100}},
                                           TickRow{"horizontal_flag_set",
                                                   {1, 1, 0},
                                                   {5, 1, 0},
                                                   1,
                                                   {100, 50},
                                                   {100, 125},
                                                   {500, 50},
                                                   {500, 125},
                                                   {75, 100},
                                                   {525, 100}},
                                           TickRow{"vertical_flag_clear",
                                                   {2, 1, 0},
                                                   {2, 4, 0},
                                                   0,
                                                   {225, 100},
                                                   {150, 100},
                                                   {225, 400},
                                                   {150, 400},
                                                   {200, 75},
                                                   {200, 425}},
                                           TickRow{"vertical_flag_set",
                                                   {2, 1, 0},
                                                   {2, 4, 0},
                                                   1,
                                                   {250, 100},
                                                   {175, 100},
                                                   {250, 400},
                                                   {175, 400},
                                                   {200, 75},
                                                   {200, 425}}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DrawAreaTest, CoincidingPointsAndEmptyTextsDrawNothing) {
    Plain();
    RecordingPainter painter;
    area.DrawDimSegment(painter, {1, 1, 0}, {1.000001, 1, 0}, 0.5, 0);
    area.DrawTextBox(painter, {1, 1, 0}, {1, 1, 0}, "IPE", 0.5);
    area.DrawTextBox(painter, {1, 1, 0}, {3, 1, 0}, "", 0.5);
    EXPECT_TRUE(painter.lines.empty());
    area.DrawTextBox(painter, {1, 1, 0}, {3, 1, 0}, "IPE", 0.5);
    ASSERT_EQ(painter.lines.size(), 4u);
    EXPECT_EQ(painter.lines[0].p, (AreaPoint{100, 75}));
    EXPECT_EQ(painter.lines[0].q, (AreaPoint{300, 75}));
    EXPECT_EQ(painter.lines[1].p, (AreaPoint{100, 125}));
    EXPECT_EQ(painter.lines[1].q, (AreaPoint{300, 125}));
}

TEST_F(DrawAreaTest, MembersTakeTheMarkColours) {
    Plain();
    CDrawing& d = sample.drawing;
    d.views[0].members[1].mark = 1;
    d.views[1].marked = 1;
    d.views[1].members[0].mark = 0;
    RecordingPainter painter;
    area.Paint(painter);
    int marked = 0, plain = 0;
    const int twoPixels = 5;  // 2 / 0.378 = 5.3 logical units
    for (const RecordedLine& l : painter.lines) {
        if (l.width != twoPixels) continue;
        marked += l.colour == kAreaDefaultColours[AREA_COL_MARKED];
        plain += l.colour == kAreaDefaultColours[AREA_COL_MEMBERS];
    }
    // Base view: member 1 alone marked; the front view marked as a whole (its two members).
    EXPECT_EQ(marked, 1 + 2);
    EXPECT_EQ(plain, 4);
}

TEST_F(DrawAreaTest, ThePictureHasFrameAxesBoxesAndChains) {
    ASSERT_EQ(area.FitToArea(), 1);
    RecordingPainter painter;
    area.Paint(painter);
    EXPECT_EQ(painter.Count(AreaPen::Solid, kAreaDefaultColours[AREA_COL_GRID]), 4);
    EXPECT_EQ(painter.Count(AreaPen::Dashed, kAreaDefaultColours[AREA_COL_AXES]), 2);
    ASSERT_EQ(painter.texts.size(), 2u);
    EXPECT_EQ(painter.texts[0].text, "X");
    EXPECT_EQ(painter.texts[0].align, AREA_ALIGN_RIGHT | AREA_ALIGN_BOTTOM);
    EXPECT_EQ(painter.texts[1].text, "Y");
    EXPECT_EQ(painter.texts[1].height, 42);  // 16 pixels
    EXPECT_GT(painter.Count(AreaPen::Solid, kAreaDefaultColours[AREA_COL_LABELS]), 0);

    // Without labels, headings and chains only the members, frame and axes remain.
    sample.drawing.screenLabels = 0;
    for (CDrawingView& v : sample.drawing.views) {
        v.heading.show = 0;
        v.dims.horSingle = v.dims.horTotal = v.dims.verSingle = v.dims.verTotal = 0;
        v.Recalc();
    }
    RecordingPainter bare;
    area.Paint(bare);
    EXPECT_EQ(bare.Count(AreaPen::Solid, kAreaDefaultColours[AREA_COL_LABELS]), 0);
    EXPECT_EQ(bare.lines.size(), 4u + 2u + 7u);
}

TEST_F(DrawAreaTest, PointSnapTakesTheFirstViewThatHoldsThePoint) {
    CDrawing d;
    d.Init(&sample.project, 0);
    d.snapRadius = 0.5;
    CDrawingView a, b;
    a.Init(&d);
    a.heading.show = 0;
    a.dims.horSingle = a.dims.horTotal = a.dims.verSingle = a.dims.verTotal = 0;
    b = a;
    a.AddViewMember(CViewMember{0, 0, 0});  // 12 cm long at scale 2, from (0, 0)
    a.position.Set(0, 0, 0);
    b.AddViewMember(CViewMember{0, 0, 0});
    b.position.Set(12.3, 0, 0);  // starts 0.3 right of a's end
    CDrawingView none = a;
    none.members.clear();
    none.position.Set(12, 0, 0);
    d.AddView(none);  // a view without members comes first and is passed over
    d.AddView(a);
    d.AddView(b);
    d.RecalcViews(0, 3);
    area.Bind(&surface, &d, nullptr);
    // (12.2, 0.1) is 0.22 from a's end and 0.14 from b's start; a comes first.
    CPoint3D p(12.2, 0.1, 0);
    ASSERT_EQ(area.SnapToPoint(p), 1);
    EXPECT_EQ(p, CPoint3D(12, 0, 0));
    // Beyond a's grown rectangle, b gives its start.
    CPoint3D q(12.6, 0.1, 0);
    ASSERT_EQ(area.SnapToPoint(q), 1);
    EXPECT_EQ(q, CPoint3D(12.3, 0, 0));
    // Inside a's rectangle but farther than r from every end.
    CPoint3D far(6, 0.2, 0);
    EXPECT_EQ(area.SnapToPoint(far), 0);
    EXPECT_EQ(far, CPoint3D(6, 0.2, 0));
}

TEST_F(DrawAreaTest, SnapScreenPointPrefersPointsAndWritesThePixelBack) {
    Plain();
    sample.drawing.gridSnap = 0.5;
    CPoint3D end, other;
    sample.drawing.views[0].GetMemberEnds(0, end, other);
    AreaPoint near = area.WorldToScreen({end.x + 0.1, end.y + 0.1, 0});
    const CPoint3D snapped = area.SnapScreenPoint(near, 1);
    EXPECT_NEAR(snapped.x, end.x, 1e-9);
    EXPECT_NEAR(snapped.y, end.y, 1e-9);
    EXPECT_EQ(near, area.WorldToScreen(end));

    sample.drawing.pointSnapOn = 0;
    AreaPoint s = area.WorldToScreen({3.3, 2.2, 0});
    EXPECT_EQ(area.SnapScreenPoint(s, 1), CPoint3D(3.5, 2.0, 0));
    AreaPoint unsnapped = area.WorldToScreen({3.3, 2.2, 0});
    const CPoint3D raw = area.SnapScreenPoint(unsnapped, 0);
    EXPECT_NEAR(raw.x, 3.3, 0.03);
}

TEST(DrawAreaColours, SevenInTheDialogsOrder) {
    DrawAreaLogic area;
    const uint32_t want[] = {AreaRgb(255, 0, 0), AreaRgb(0, 0, 255),     AreaRgb(127, 127, 127),
                             AreaRgb(0, 0, 0),   AreaRgb(127, 127, 127), AreaRgb(0, 255, 0),
                             AreaRgb(0, 0, 255)};
    ASSERT_EQ(area.colours.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(area.colours[i], want[i]) << i;
    // The colour value keeps red in the low byte: RGB(0,0,255) is 16711680.
    EXPECT_EQ(AreaRgb(0, 0, 255), 16711680u);
}

TEST(DrawAreaBind, NeedsSurfaceAndDrawing) {
    FakeAreaSurface surface;
    CDrawing d, t;
    DrawAreaLogic area;
    EXPECT_EQ(area.Bind(&surface, &d, &t), 1);
    EXPECT_EQ(area.Bind(nullptr, &d, &t), 0);
    EXPECT_EQ(area.Bind(&surface, nullptr, &t), 0);
    EXPECT_EQ(area.templateDrawing, &t);
}

TEST(DrawAreaNumbers, DoublesBeyondIntBecomeItsEnds) {
    EXPECT_EQ(AreaTrunc(1e300), INT_MAX);
    EXPECT_EQ(AreaTrunc(-1e300), INT_MIN);
    EXPECT_EQ(AreaTrunc(std::nan("")), 0);
    EXPECT_EQ(AreaTrunc(-2.9), -2);
    EXPECT_EQ(AreaRound(-2.5), -3);
    EXPECT_EQ(AreaRound(2.5), 3);
}

}  // namespace
}  // namespace rumo
