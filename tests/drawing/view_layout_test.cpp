// The view layout against positions worked by hand: projection, sheet placement, dimension
// points, chain offsets, the heading's widening and member labels. Text widths come from a
// deterministic device behind g_cad: half the text height per character.
#include "drawing/view_layout.h"
#include "drawing/cad_context.h"
#include "tests/drawing/drawing_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace rumo {
namespace {

class HalfHeightDevice : public CCadDevice {
  public:
    int Connect() override { return 1; }
    int SetTextStyle(const std::string&, double height, const std::string&, double,
                     double) override {
        textHeight_ = height;
        return 1;
    }
    double TextWidth(const std::string& text) override {
        // size() counts bytes, which equals the characters for the plain ASCII texts used here.
        return 0.5 * textHeight_ * static_cast<double>(text.size());
    }
};

// Connects the global g_cad to the device above and gives each test an empty project with a
// drawing on it. Tests add members with Member() to a view from Bare(), then lay it out.
class ViewLayoutTest : public ::testing::Test {
  protected:
    ViewLayoutTest() {
        // The factory has to be in place before Connect, which gets its device from it.
        g_cad.SetDeviceFactory([] { return std::make_unique<HalfHeightDevice>(); });
        EXPECT_TRUE(g_cad.Connect());
        // While this flag is true the layout counts each text as one centimetre wide, and the
        // widths worked out below would not apply.
        g_firstLayout = false;
        InstallViewLayout();
        drawing.Init(&project, 0);
    }
    ~ViewLayoutTest() override {
        // g_cad and g_firstLayout outlive the fixture, so they are put back by hand, and the
        // device is disconnected before its factory is removed.
        g_cad.Disconnect();
        g_cad.SetDeviceFactory({});
        g_firstLayout = true;
    }
    // Adds a project member from a to b and shows it in `view`.
    void Member(CDrawingView& view, CPoint3D a, CPoint3D b, const char* name = "IPE 200") {
        CModelMember m;
        m.axis.SetPoints(a, b);
        std::strncpy(m.sectionName, name, sizeof m.sectionName - 1);
        project.AddMember(m);
        CViewMember vm;
        // The view refers to the member by its index in the project, so the member is added there
        // first and is then the last one.
        vm.member = project.GetMemberCount() - 1;
        view.AddViewMember(vm);
    }
    // A view with nothing but its members: no chains, no heading.
    CDrawingView Bare(double scale = 1.0) {
        CDrawingView v;
        v.Init(&drawing);
        v.scale = scale;
        // With the chains and the heading off, the extents come from the members alone; each test
        // switches on just the part it checks.
        v.dims.horSingle = v.dims.horTotal = v.dims.verSingle = v.dims.verTotal = 0;
        v.heading.show = 0;
        return v;
    }

    test::DrawGlobalsGuard globals;
    CProject project;
    CDrawing drawing;
};

// One direction of view and the plane coordinates expected for the point chosen in the test.
struct TransformCase {
    const char* name;
    int projection, axis, mirror;
    double x, y;
};

void PrintTo(const TransformCase& row, std::ostream* os) {
    *os << row.name;
}

class ViewLayoutTransform : public ViewLayoutTest,
                            public ::testing::WithParamInterface<TransformCase> {};

TEST_P(ViewLayoutTransform, ModelPointOntoTheViewPlane) {
    CDrawingView v = Bare();
    v.projection = static_cast<uint8_t>(GetParam().projection);
    v.axis = static_cast<uint8_t>(GetParam().axis);
    v.mirror = GetParam().mirror;
    // The coordinates 2, 5 and 3 differ, so a wrongly picked axis shows: the plan keeps (2, 5),
    // the front (2, 3), the side (5, 3). The dimetric case takes the unit x vector, whose image is
    // directly the cosine and sine expected.
    CPoint3D p = GetParam().projection == 2 ? CPoint3D(1, 0, 0) : CPoint3D(2, 5, 3);
    v.ViewTransform(p);
    // The tolerance covers the dimetric values, which are written out to ten places.
    EXPECT_NEAR(p.x, GetParam().x, 1e-6);
    EXPECT_NEAR(p.y, GetParam().y, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ViewLayoutTransform,
    ::testing::Values(TransformCase{"Plan", 0, 0, 0, 2, 5}, TransformCase{"FrontXZ", 0, 1, 0, 2, 3},
                      TransformCase{"SideYZ", 0, 2, 0, 5, 3},
                      TransformCase{"FrontMirrored", 0, 1, 1, -2, 3},
                      // The unit x axis in the 7 degree dimetric: (cos 7, -sin 7).
                      TransformCase{"DimetricX", 2, 0, 0, 0.9925461516, -0.1218693434}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewLayoutTest, ViewPlanePointOntoTheSheet) {
    // The point is scaled first and then measured from the view's minimum, which is already in
    // scaled units: x = 10 + 2 * 0.5 - (-1) = 12 and y = 5 + 2 * 3 - 4 = 7.
    CDrawingView v = Bare(2.0);
    v.position.Set(10, 5, 0);
    v.minX = -1.0;
    v.minY = 4.0;
    CPoint3D p(0.5, 3, 0);
    v.ToSheet(p);
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 7);
}

// The distance in metres between two members and the number of dimension points left.
struct MergeCase {
    const char* name;
    double gap;
    size_t count;
};

void PrintTo(const MergeCase& row, std::ostream* os) {
    *os << row.name;
}

class ViewLayoutMerge : public ViewLayoutTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ViewLayoutMerge, NearbyDimensionPointsMerge) {
    CDrawingView v = Bare();
    Member(v, CPoint3D(0, 0, 0), CPoint3D(0, 1, 0));
    // Both members are vertical, so each gives a single x position and the gap lies between the
    // two. At half a millimetre they become one point; a full millimetre keeps both.
    Member(v, CPoint3D(GetParam().gap, 0, 0), CPoint3D(GetParam().gap, 1, 0));
    std::vector<double> points;
    ASSERT_EQ(v.GetDimPoints(0, points), 1);
    EXPECT_EQ(points.size(), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ViewLayoutMerge,
                         ::testing::Values(MergeCase{"HalfAMillimetre", 0.0005, 1},
                                           MergeCase{"OneMillimetre", 0.001, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewLayoutTest, InclinedMemberGivesOnlyTheOutermostPoints) {
    CDrawingView v = Bare();
    Member(v, CPoint3D(0, 0, 0), CPoint3D(3, 4, 0));
    Member(v, CPoint3D(1, 0, 0), CPoint3D(2, 0, 0));
    std::vector<double> points;
    v.GetDimPoints(0, points);
    // The level member adds its ends 1 and 2. The inclined one runs from 0 to 3 and counts here
    // because these are the outermost x values.
    EXPECT_EQ(points, (std::vector<double>{0, 1, 2, 3}));
    // The same vector is passed again and must be refilled, not added to.
    v.GetDimPoints(1, points);  // the horizontal member adds its start only
    EXPECT_EQ(points, (std::vector<double>{0, 4}));
}

TEST_F(ViewLayoutTest, ChainBelowWidensMinY) {
    CDrawingView v = Bare(2.0);
    v.dims.horSingle = v.dims.horTotal = 1;
    v.dims.horSide = 0;
    // The distance is measured on the sheet: 2.0 at scale 2 is 1 model metre below the member at y
    // = 0. minY is kept scaled and so ends at -2, while frameMin stays in model metres.
    v.dims.horDistance = 2.0;
    Member(v, CPoint3D(0, 0, 0), CPoint3D(4, 0, 0));
    LayoutView(v);
    EXPECT_DOUBLE_EQ(v.minY, -1.0 * 2.0);  // -1 model metre, then scaled
    EXPECT_DOUBLE_EQ(v.maxY, 0.0);
    EXPECT_DOUBLE_EQ(v.frameMin.y, -1.0);
}

TEST_F(ViewLayoutTest, DimetricViewHasNoChains) {
    CDrawingView v = Bare();
    // The chains are switched on to show that it is the projection that suppresses them, leaving
    // minY at the bottom of the members' box.
    v.dims.horSingle = v.dims.horTotal = 1;
    v.projection = 2;
    Member(v, CPoint3D(0, 0, 0), CPoint3D(4, 0, 0));
    LayoutView(v);
    EXPECT_TRUE(v.hDimPoints.empty());
    EXPECT_DOUBLE_EQ(v.minY, v.boxMin.y);
}

struct GapCase {
    const char* name;
    std::vector<double> xs;  // member ends along x
    double total;
};

void PrintTo(const GapCase& row, std::ostream* os) {
    *os << row.name;
}

class ViewLayoutGap : public ViewLayoutTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(ViewLayoutGap, TotalChainLiesOutsideTheSingleChainWithMoreThanTwoPoints) {
    CDrawingView v = Bare();
    v.dims.horSingle = v.dims.horTotal = 1;
    const auto& xs = GetParam().xs;
    // Joins neighbouring ends, so {0, 1, 3} makes two members and three points. Writing i + 1 on
    // the left avoids the unsigned wrap that size() - 1 has for an empty list.
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        Member(v, CPoint3D(xs[i], 0, 0), CPoint3D(xs[i + 1], 0, 0));
    LayoutView(v);
    double single = 0, total = 0;
    ASSERT_EQ(v.GetDimChainOffset(0, single), 1);
    ASSERT_EQ(v.GetDimChainOffset(1, total), 1);
    EXPECT_DOUBLE_EQ(single, -2.0);
    EXPECT_DOUBLE_EQ(total, GetParam().total);
    // Starts at 5 to show that the call sets the offset to 0 when it reports that the chain does
    // not exist.
    double none = 5;
    EXPECT_EQ(v.GetDimChainOffset(2, none), 0);
    EXPECT_EQ(none, 0);
}

// The gap is dimTextHeight 0.25 times chainGap 2.5 times textFactor 1.
INSTANTIATE_TEST_SUITE_P(Chains, ViewLayoutGap,
                         ::testing::Values(GapCase{"ThreePoints", {0, 1, 3}, -(2.0 + 0.625)},
                                           GapCase{"TwoPoints", {0, 3}, -2.0}),
                         [](const auto& p) { return std::string(p.param.name); });

// `align` is 0 for left, 1 for centred and 2 for right, followed by the x extents expected after
// the heading has widened them.
struct HeadingCase {
    const char* name;
    int align;
    double minX, maxX;
};

void PrintTo(const HeadingCase& row, std::ostream* os) {
    *os << row.name;
}

class ViewLayoutHeading : public ViewLayoutTest,
                          public ::testing::WithParamInterface<HeadingCase> {};

// A view 0..2 wide and a heading 6 wide (12 characters at height 1.0, half a height each).
// Centred, the heading overhangs 2 on each side: -2..4. Read literally, the old rule would
// measure the second side from the already widened minX and end at 3, cutting the heading.
TEST_P(ViewLayoutHeading, WideHeadingWidensTheExtents) {
    g_settings.headingTextHeight = 1.0;
    CDrawingView v = Bare();
    v.heading.show = 1;
    v.heading.align = static_cast<int16_t>(GetParam().align);
    v.heading.distance = 1.0;
    std::strcpy(v.heading.text, "Draufsicht 1");
    // The view spans 0 to 2. A left heading starts at 0 and reaches 6; a right one ends at 2 and
    // starts at 2 - 6 = -4.
    Member(v, CPoint3D(0, 0, 0), CPoint3D(2, 0, 0));
    LayoutView(v);
    EXPECT_DOUBLE_EQ(v.minX, GetParam().minX);
    EXPECT_DOUBLE_EQ(v.maxX, GetParam().maxX);
    // The gap of 1.0 plus the text height of 1.0 above a member at y = 0.
    EXPECT_DOUBLE_EQ(v.maxY, 1.0 + 1.0);
    CPoint3D start, end;
    ASSERT_EQ(v.GetHeadingBox(start, end), 1);
    CPoint3D lowerLeft, upperRight;
    v.GetSheetRect(lowerLeft, upperRight);
    // The box keeps the full text width for each alignment and must lie within the sheet
    // rectangle, apart from rounding.
    EXPECT_NEAR(end.x - start.x, 6.0, 1e-12);
    EXPECT_GE(start.x, lowerLeft.x - 1e-12);
    EXPECT_LE(end.x, upperRight.x + 1e-12);
    EXPECT_NEAR(start.y, 1.5, 1e-12);  // half the text height above the gap of 1
}

INSTANTIATE_TEST_SUITE_P(Aligns, ViewLayoutHeading,
                         ::testing::Values(HeadingCase{"Left", 0, 0, 6},
                                           HeadingCase{"Centred", 1, -2, 4},
                                           HeadingCase{"Right", 2, -4, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewLayoutTest, FirstLayoutCountsEveryTextOneCentimetre) {
    g_firstLayout = true;
    CDrawingView v = Bare();
    v.heading.show = 1;
    v.heading.align = 0;
    std::strcpy(v.heading.text, "Draufsicht 1");
    // Shorter than one centimetre at scale 1, so that the heading and not the member sets the
    // right edge.
    Member(v, CPoint3D(0, 0, 0), CPoint3D(0.5, 0, 0));
    LayoutView(v);
    EXPECT_DOUBLE_EQ(v.maxX, 1.0);
}

// `side` is 0 for left and 2 for right, seen from the first end to the second; `align` is 0 for
// the start, 1 for the middle and 2 for the end of the member.
struct LabelCase {
    const char* name;
    double bx, by;  // member from (0, 0) to (bx, by), scale 1
    int side, align;
    double sx, sy, ex, ey;  // label base line worked by hand
};

void PrintTo(const LabelCase& row, std::ostream* os) {
    *os << row.name;
}

class ViewLayoutLabel : public ViewLayoutTest, public ::testing::WithParamInterface<LabelCase> {};

// Labels sit c = 0.25 / 2 + 0.25 = 0.375 off the axis; "IPE 200" is 7 * 0.125 = 0.875 wide.
TEST_P(ViewLayoutLabel, LabelBesideTheAxis) {
    const LabelCase& c = GetParam();
    CDrawingView v = Bare();
    v.labels.side = static_cast<int16_t>(c.side);
    v.labels.align = static_cast<int16_t>(c.align);
    Member(v, CPoint3D(0, 0, 0), CPoint3D(c.bx, c.by, 0));
    LayoutView(v);
    CPoint3D start, end;
    std::string text;
    ASSERT_EQ(v.GetMemberLabel(0, start, end, text), 1);
    EXPECT_EQ(text, "IPE 200");
    // The view's lower-left lies at the sheet origin, so subtract the box minimum.
    const double ox = -v.boxMin.x, oy = -v.boxMin.y;
    EXPECT_NEAR(start.x, c.sx + ox, 1e-9);
    EXPECT_NEAR(start.y, c.sy + oy, 1e-9);
    EXPECT_NEAR(end.x, c.ex + ox, 1e-9);
    EXPECT_NEAR(end.y, c.ey + oy, 1e-9);
}

// Centred on a member 4 long, the label runs half its width, 0.4375, to either side of 2. On the
// vertical member, left is towards negative x, and a label at the end stops at 4 and starts at 4 -
// 0.875.
INSTANTIATE_TEST_SUITE_P(
    Members, ViewLayoutLabel,
    ::testing::Values(
        LabelCase{"HorizontalLeftCentred", 4, 0, 0, 1, 2 - 0.4375, 0.375, 2 + 0.4375, 0.375},
        LabelCase{"HorizontalRightAtStart", 4, 0, 2, 0, 0, -0.375, 0.875, -0.375},
        LabelCase{"VerticalLeftAtEnd", 0, 4, 0, 2, -0.375, 4 - 0.875, -0.375, 4},
        // Along (3, 4) / 5: left normal (-0.8, 0.6) * 0.375 = (-0.3, 0.225); 0.875 along is
        // (0.525, 0.7).
        LabelCase{"InclinedLeftAtStart", 3, 4, 0, 0, -0.3, 0.225, -0.3 + 0.525, 0.225 + 0.7}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ViewLayoutTest, MemberTooShortOnTheSheetHasNoLabel) {
    CDrawingView v = Bare();
    // The plan drops z, so both ends fall on one point and the member has no length on the sheet.
    Member(v, CPoint3D(0, 0, 0), CPoint3D(0, 0, 5));  // seen end-on in plan
    LayoutView(v);
    CPoint3D start, end;
    std::string text;
    EXPECT_EQ(v.GetMemberLabel(0, start, end, text), 0);
    // The view has one member, so index 3 is out of range and must give 0 as well.
    EXPECT_EQ(v.GetMemberLabel(3, start, end, text), 0);
}

}  // namespace
}  // namespace rumo
