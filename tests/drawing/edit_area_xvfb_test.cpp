// The editing area under an X server, where a program may put the pointer: in an edit mode with
// grid snap the system cursor is carried to the snapped pixel, small moves are collected until the
// snap changes, and no marker is needed.
#include "drawing/ui/edit_area.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "drawing/ui/draw_area.h"
#include "tests/drawing/area_fixture.h"
#include "tests/support/gui_app.h"

namespace rumo {
namespace {

class EditAreaXvfb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("edit_area_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    // A move of the hand: only the event, the area alone puts the pointer.
    void Move(QPoint global) {
        QWidget& c = area->Control();
        QMouseEvent e(QEvent::MouseMove, QPointF(c.mapFromGlobal(global)), QPointF(global),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &e);
    }
    QPoint Screen(const CPoint3D& p) {
        const AreaPoint s = area->Logic().WorldToScreen(p);
        return {s.x, s.y};
    }

    test::SampleAreaDrawing sample;
    std::unique_ptr<CEditArea> area = std::make_unique<CEditArea>();
};

TEST_F(EditAreaXvfb, ThePointerIsCarriedToTheSnappedPixel) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QCursor::setPos(0, 0);  // away from the window, so no real move reaches it
    area->setGeometry(100, 100, 820, 700);
    area->Bind(&sample.drawing);
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    area->Logic().FitAndRedraw();
    ASSERT_TRUE(area->CanWarpCursor());
    sample.drawing.pointSnapOn = 0;
    sample.drawing.gridSnap = 1.0;
    area->Logic().ToggleEditMode(3203);

    const QPoint start = Screen({20, 20, 0});
    Move(start);  // the first move after the mode change is taken as it is
    // One pixel right: still nearest to x = 20, the pointer is put back there.
    Move(start + QPoint(1, 0));
    QApplication::processEvents();
    EXPECT_EQ(QCursor::pos(), start);
    EXPECT_EQ(area->Logic().driftX, 1);
    // One centimetre collected in all: the pointer jumps to the next grid point.
    const int perCentimetre = Screen({21, 20, 0}).x() - start.x();
    ASSERT_GT(perCentimetre, 4);
    Move(start + QPoint(perCentimetre - 1, 0));
    QApplication::processEvents();
    EXPECT_EQ(QCursor::pos(), Screen({21, 20, 0}));
    EXPECT_EQ(area->Logic().driftX, 0);
    EXPECT_FALSE(area->Logic().snapMarkerOn);
}

}  // namespace
}  // namespace rumo
