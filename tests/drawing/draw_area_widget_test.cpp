// The drawing area widget under the offscreen platform: the sample drawing fitted into 800 x 640
// pixels and read back where the logic puts the sheet frame, the members in their mark colours,
// the axes and the grid; the empty frame's diagonals; a picture for a person to look at.
#include "drawing/ui/draw_area.h"

#include <QImage>

#include <gtest/gtest.h>

#include "tests/drawing/area_fixture.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

class DrawAreaWidget : public ::testing::Test {
  protected:
    DrawAreaWidget() {
        area.resize(800, 640);
        area.Bind(&sample.drawing);
        area.Logic().FitToArea();
    }

    QImage Shot() { return area.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The widget pixel of a sheet point.
    QPoint Pixel(const CPoint3D& p) {
        const AreaPoint s = area.Logic().WorldToScreen(p);
        const AreaRect r = area.ScreenRect();
        return {s.x - r.left, s.y - r.top};
    }

    // Whether the colour is found within one pixel of `at`.
    static bool Near(const QImage& image, QPoint at, uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (image.rect().contains(p) && image.pixelColor(p) == AreaQColour(colour))
                    return true;
            }
        return false;
    }
    static QColor AreaQColour(uint32_t c) {
        return QColor(static_cast<int>(AreaRed(c)), static_cast<int>(AreaGreen(c)),
                      static_cast<int>(AreaBlue(c)));
    }
    CPoint3D MemberMiddle(int view, int member) {
        CPoint3D a, b;
        sample.drawing.views[static_cast<size_t>(view)].GetMemberEnds(member, a, b);
        return (a + b) * 0.5;
    }

    test::SampleAreaDrawing sample;
    CDrawArea area;
};

TEST_F(DrawAreaWidget, ShowsTheSampleWhereTheLogicPutsIt) {
    sample.drawing.views[0].members[1].mark = 1;
    const QImage image = Shot();
    image.save(test::shot_path("drawing_area_sample.png"));
    ASSERT_EQ(image.size(), QSize(800, 640));
    // Base view: member 0 unmarked (black), member 1 marked (red); the front view unmarked.
    EXPECT_TRUE(Near(image, Pixel(MemberMiddle(0, 0)), kAreaDefaultColours[AREA_COL_MEMBERS]));
    EXPECT_TRUE(Near(image, Pixel(MemberMiddle(0, 1)), kAreaDefaultColours[AREA_COL_MARKED]));
    EXPECT_FALSE(Near(image, Pixel(MemberMiddle(0, 1)), kAreaDefaultColours[AREA_COL_MEMBERS]));
    EXPECT_TRUE(Near(image, Pixel(MemberMiddle(1, 0)), kAreaDefaultColours[AREA_COL_MEMBERS]));
    // The sheet frame's left edge in grey, white outside the sheet.
    EXPECT_TRUE(Near(image, Pixel({0, 10, 0}), kAreaDefaultColours[AREA_COL_GRID]));
    EXPECT_EQ(image.pixelColor(Pixel({-0.6, 10, 0})), QColor(Qt::white));
    // The x axis runs along the sheet's bottom edge from the origin to the right.
    const QColor green = AreaQColour(kAreaDefaultColours[AREA_COL_AXES]);
    const QPoint from = Pixel({10, 0, 0}), to = Pixel({30, 0, 0});
    int dashes = 0;
    for (int x = from.x(); x <= to.x(); ++x)
        for (int dy = -1; dy <= 1; ++dy) dashes += image.pixelColor(x, from.y() + dy) == green;
    EXPECT_GT(dashes, (to.x() - from.x()) / 2);
    // The front view's heading box in blue above its members.
    CPoint3D h0, h1;
    sample.drawing.views[1].GetHeadingBox(h0, h1);
    const double half = g_settings.headingTextHeight / 2;
    EXPECT_TRUE(Near(image, Pixel({(h0.x + h1.x) / 2, h0.y + half, 0}),
                     kAreaDefaultColours[AREA_COL_LABELS]));
}

TEST_F(DrawAreaWidget, MarkingAViewPaintsItRed) {
    sample.drawing.views[1].marked = 1;
    const QImage image = Shot();
    EXPECT_TRUE(Near(image, Pixel(MemberMiddle(1, 0)), kAreaDefaultColours[AREA_COL_MARKED]));
    EXPECT_TRUE(Near(image, Pixel(MemberMiddle(0, 0)), kAreaDefaultColours[AREA_COL_MEMBERS]));
}

TEST_F(DrawAreaWidget, GridDotsStayInsideTheSheet) {
    sample.drawing.gridOn = 1;
    sample.drawing.gridSpacing = 5;
    const QImage image = Shot();
    const QColor grey = AreaQColour(kAreaDefaultColours[AREA_COL_GRID]);
    // Along the grid line x = 10 some pixels are grey, beyond the sheet's top none.
    const QPoint bottom = Pixel({10, 2, 0}), top = Pixel({10, 40, 0});
    int dots = 0;
    for (int y = top.y(); y <= bottom.y(); ++y)
        for (int dx = -1; dx <= 1; ++dx) dots += image.pixelColor(top.x() + dx, y) == grey;
    EXPECT_GT(dots, 20);
    const QPoint above = Pixel({10, 42, 0});
    for (int y = 0; y < above.y() - 2; ++y)
        EXPECT_EQ(image.pixelColor(above.x(), y), QColor(Qt::white)) << y;
}

TEST_F(DrawAreaWidget, EmptyFrameDrawsTheDiagonals) {
    area.SetEmptyFrame(true);
    const QImage image = Shot();
    const uint32_t frame = kAreaDefaultColours[AREA_COL_FRAME];
    EXPECT_TRUE(Near(image, {400, 320}, frame));
    EXPECT_TRUE(Near(image, {200, 160}, frame));
    EXPECT_TRUE(Near(image, {600, 160}, frame));
    EXPECT_FALSE(Near(image, {400, 200}, frame));
}

}  // namespace
}  // namespace rumo
