// The spectrum picture painted into an image: where its curves, marks and fill land, checked
// against the pixel positions worked out from the spectrum's formulas.
#include "output/ui/spectrum_draw.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/engine/spectrum_fixture.h"

namespace rumo {
namespace {

class SpectrumDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_PLANE_FRAME);
        // EN 1998-1 type 1, ground B: S 1.2, T_B 0.15, T_C 0.5, T_D 2.0, a_g 1.0, beta 0.2;
        // q 1.5 horizontal. Plateau h = 2.5 * 1.2 / 1.5 = 2.0; top of all directions 2.25 (v:
        // 2.5 * 0.9 * 1.0 / 1.0).
        const SystemRecord sys = test::en_type1_b();
        dbm_put(CHAP_RUMO, 1, &sys);
    }
    void TearDown() override { dbm_free_chapters(); }

    // 433 x 245 gives a plot of 400 x 200: x(T) = (log10 T + 2) * 400 / 3 + 22,
    // y(v) = (1 - v / top) * 200 + 28.
    static QImage draw(int dirs, double zoom, double period) {
        QImage image(433, 245, QImage::Format_RGB32);
        image.fill(QColor(50, 50, 50));
        QPainter dc(&image);
        spectrum_draw(dc, 433, 245, dirs, zoom, period);
        return image;
    }
    static int x_of(double t) {
        return static_cast<int>(std::lround((std::log10(t) + 2) * 400 / 3 + 22));
    }
    static double y_of(double v, double top) { return (1 - v / top) * 200 + 28; }
    // Rows painted in colour c in the columns next to x (a line at a fractional x may land on
    // either neighbour).
    static std::vector<int> rows_in(const QImage& image, int x, QColor c) {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixelColor(x + dx, y) == c) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
};

TEST_F(SpectrumDraw, CurvesMarksAndFill) {
    const QColor h(0, 0, 200), v(150, 0, 200), mark(200, 0, 0);
    const QImage image = draw(QUAKE_BIT_H, 1.0, 0.3);
    // The white area leaves three pixels of the device untouched at the right and bottom.
    EXPECT_EQ(image.pixelColor(2, 240), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(431, 243), QColor(50, 50, 50));
    // The h plateau at 0.3 s, v not flagged.
    const std::vector<int> plateau = rows_in(image, x_of(0.25), h);
    ASSERT_FALSE(plateau.empty());
    EXPECT_NEAR(plateau.front(), y_of(2.0, 2.25), 1.0);
    EXPECT_TRUE(rows_in(image, x_of(0.25), v).empty());
    // The mark at 0.3 s runs from the axis up to the value.
    const std::vector<int> line = rows_in(image, x_of(0.3), mark);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.front(), y_of(2.0, 2.25), 1.0);
    EXPECT_NEAR(line.back(), 228, 1.0);
    // Texts were written (black pixels of the labels under the axis and left of it).
    int black = 0;
    for (int y = 229; y < 242; ++y)
        for (int x = 20; x < 60; ++x) black += image.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(black, 5);
}

TEST_F(SpectrumDraw, ZoomMagnifiesTheValues) {
    const QColor h(0, 0, 200);
    // Zoom 2: top 1.125; the value 1.0 at T = 1 s (2.0 * 0.5 / 1) lies near the top, the plateau
    // is cut off at the top of the plot. The curve falls about three pixels per column there.
    const QImage image = draw(QUAKE_BIT_H | QUAKE_BIT_V, 2.0, 0.0);
    const std::vector<int> at_1s = rows_in(image, x_of(1.0), h);
    ASSERT_FALSE(at_1s.empty());
    EXPECT_NEAR((at_1s.front() + at_1s.back()) / 2.0, y_of(1.0, 1.125), 2.0);
    const std::vector<int> at_plateau = rows_in(image, x_of(0.25), h);
    for (int y : at_plateau) EXPECT_GE(y, 27);
    // Without a period no mark line is drawn.
    EXPECT_TRUE(rows_in(image, x_of(0.3), QColor(200, 0, 0)).empty());
}

}  // namespace
}  // namespace rumo
