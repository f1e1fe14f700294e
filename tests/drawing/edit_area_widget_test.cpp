// The editing area and the point dialog under the offscreen platform, driven by the mouse events
// a user makes: a click marks the front view, two clicks in the move mode carry it across the
// sheet (the band drawn on the way, the checksum changed, the picture read back), the mode cursor,
// the status line, the scroll bars and the context menu; the point dialog's fields kept in step
// when one loses the focus, the refused number and the remembered form.
#include "drawing/ui/edit_area.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "drawing/ui/area_painter.h"
#include "drawing/ui/draw_area.h"
#include "drawing/ui/point_dialog.h"
#include "tests/drawing/area_fixture.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

class EditAreaWidget : public ::testing::Test {
  protected:
    EditAreaWidget() {
        area.resize(820, 700);
        area.Bind(&sample.drawing);
        area.show();
        area.Logic().FitAndRedraw();
        QApplication::processEvents();
    }

    // Sends a mouse event to the control at a sheet point (or a control pixel).
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget& c = area.Control();
        const Qt::MouseButtons held =
            type == QEvent::MouseMove || type == QEvent::MouseButtonRelease
                ? Qt::NoButton
                : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(c.mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        QApplication::sendEvent(&c, &e);
    }
    QPoint At(const CPoint3D& p) {
        const AreaPoint s = area.Logic().WorldToScreen(p);
        return area.Control().mapFromGlobal(QPoint(s.x, s.y));
    }
    CPoint3D MemberMiddle(int view, int member) {
        CPoint3D a, b;
        sample.drawing.views[static_cast<size_t>(view)].GetMemberEnds(member, a, b);
        return (a + b) * 0.5;
    }
    QImage Shot() { return area.Control().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static bool Near(const QImage& image, QPoint at, uint32_t colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (image.rect().contains(p) && image.pixelColor(p) == AreaQColor(colour))
                    return true;
            }
        return false;
    }

    test::SampleAreaDrawing sample;
    CEditArea area;
};

TEST_F(EditAreaWidget, TheControlsStandWhereTheLayoutPutsThem) {
    const int bar = area.Bar(AREA_ID_HSCROLL).height();
    EXPECT_EQ(area.Control().geometry(), QRect(0, bar + 2, 820 - bar - 1, 700 - 2 * bar - 2));
    EXPECT_EQ(area.Bar(AREA_ID_VSCROLL).geometry(), QRect(820 - bar, bar, bar, 700 - 2 * bar));
    EXPECT_EQ(area.Control().objectName(), "1200");
    EXPECT_EQ(area.Status().objectName(), "1250");
    // The bars' ranges and positions: sheet (0, 0) as a screen pixel.
    const AreaRect r = area.Control().ScreenRect();
    const AreaPoint o = area.Logic().WorldToScreen({0, 0, 0});
    EXPECT_EQ(area.Bar(AREA_ID_HSCROLL).minimum(), r.left + bar);
    EXPECT_EQ(area.Bar(AREA_ID_HSCROLL).value(), o.x);
    EXPECT_EQ(area.Bar(AREA_ID_VSCROLL).maximum(), r.bottom - bar);
    EXPECT_EQ(area.Bar(AREA_ID_VSCROLL).value(), o.y);
}

TEST_F(EditAreaWidget, ADragOfTheMarkedViewMovesItOnTheSheet) {
    const QColor white(Qt::white);
    // A click on the front view marks it: its members turn red.
    Mouse(QEvent::MouseButtonPress, At(MemberMiddle(1, 0)));
    Mouse(QEvent::MouseButtonRelease, At(MemberMiddle(1, 0)));
    ASSERT_EQ(sample.drawing.views[1].marked, 1);
    ASSERT_EQ(area.Logic().markedViews, 1);
    QImage image = Shot();
    EXPECT_TRUE(Near(image, At(MemberMiddle(1, 0)), kAreaDefaultColours[AREA_COL_MARKED]));

    const int32_t before = sample.drawing.Checksum();
    const CPoint3D oldPosition = sample.drawing.views[1].position;
    const CPoint3D oldMiddle = MemberMiddle(1, 0);
    area.Logic().ToggleEditMode(3205);
    const CPoint3D from(35, 8, 0), to(35 - 10, 8 + 12, 0);
    Mouse(QEvent::MouseButtonPress, At(from));
    Mouse(QEvent::MouseMove, At(from) + QPoint(3, 0));  // taken as it is after the mode change
    EXPECT_EQ(area.Control().cursor().shape(), Qt::BitmapCursor);  // the mode's own cursor
    Mouse(QEvent::MouseMove, At(to));
    QApplication::processEvents();
    // The band: the line from the first point to the pointer in the cursor colour.
    image = Shot();
    image.save(test::shot_path("edit_area_moving.png"));
    EXPECT_TRUE(Near(image, At((from + to) * 0.5), kAreaDefaultColours[AREA_COL_CURSOR]));
    EXPECT_TRUE(area.Status().text().startsWith(" x="));
    Mouse(QEvent::MouseButtonPress, At(to));
    Mouse(QEvent::MouseButtonRelease, At(to));
    QApplication::processEvents();

    const CPoint3D moved = sample.drawing.views[1].position - oldPosition;
    // Snapped to the grid of 0.01: within a pixel of the drag.
    const double pixel = 1.0 / (area.Logic().scale * area.Control().PixelsPerLogical());
    EXPECT_NEAR(moved.x, -10, 2 * pixel);
    EXPECT_NEAR(moved.y, 12, 2 * pixel);
    EXPECT_NE(sample.drawing.Checksum(), before);
    image = Shot();
    image.save(test::shot_path("edit_area_moved.png"));
    EXPECT_TRUE(Near(image, At(MemberMiddle(1, 0)), kAreaDefaultColours[AREA_COL_MARKED]));
    EXPECT_EQ(image.pixelColor(At(oldMiddle)), white);
    // The mode stays on for the next move; one undo puts the view back.
    EXPECT_EQ(area.Logic().modes[AREA_MODE_MOVE], 1);
    ASSERT_EQ(sample.drawing.UndoRedo(0), 1);
    EXPECT_EQ(sample.drawing.views[1].position, oldPosition);
    EXPECT_EQ(sample.drawing.Checksum(), before);
}

TEST_F(EditAreaWidget, TheRightButtonOffersTheMenuForAMarkedView) {
    std::vector<std::pair<QString, bool>> items;
    area.runMenu = [&](QMenu& menu, QPoint) {
        for (QAction* a : menu.actions()) items.push_back({a->text(), a->isEnabled()});
    };
    Mouse(QEvent::MouseButtonPress, At(MemberMiddle(0, 0)), Qt::RightButton);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first, QString::fromUtf8("&Ändern"));
    EXPECT_EQ(items[1].first, QString::fromUtf8("&Löschen"));
    EXPECT_FALSE(items[1].second);  // a base-view member
    items.clear();
    Mouse(QEvent::MouseButtonPress, At(MemberMiddle(1, 0)), Qt::RightButton);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[1].second);
}

TEST_F(EditAreaWidget, DeletingFromTheMenuIsOneUndoStep) {
    for (double y : {15.0, 25.0}) {
        CDrawingView v = sample.drawing.views[1];
        v.position.Set(45, y, 0);
        sample.drawing.AddView(v);
    }
    sample.drawing.views[2].marked = sample.drawing.views[3].marked = 1;
    area.DeleteMarkedViewsCommand();
    EXPECT_EQ(sample.drawing.GetViewCount(), 2);
    ASSERT_EQ(sample.drawing.UndoRedo(0), 1);
    EXPECT_EQ(sample.drawing.GetViewCount(), 4);
}

TEST_F(EditAreaWidget, TheRightButtonInTheOriginModeTakesThePointFromTheDialog) {
    area.runPointDialog = [](CPointDlg& dialog) {
        dialog.findChild<QRadioButton*>("1354")->click();
        dialog.findChild<QLineEdit*>("1056")->setText("2");
        dialog.findChild<QLineEdit*>("1057")->setText("3");
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
    area.Logic().ToggleEditMode(3203);
    Mouse(QEvent::MouseButtonPress, At({10, 10, 0}), Qt::RightButton);
    EXPECT_DOUBLE_EQ(sample.drawing.originX, -2);
    EXPECT_DOUBLE_EQ(sample.drawing.originY, -3);
    EXPECT_EQ(area.Logic().pointEntryMode, POINT_ABSOLUTE);
}

class PointDialogTest : public ::testing::Test {
  protected:
    QLineEdit* Field(int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }
    void Leave(int id) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Field(id), &out);
    }

    int16_t form = POINT_RELATIVE;
    CPointDlg dialog{nullptr, CPoint3D(1, 2, 0), CPoint3D(1, 2, 0), &form};
};

TEST_F(PointDialogTest, RelativeThreeFourShowsLengthFiveAndItsAngle) {
    EXPECT_EQ(dialog.windowTitle(), "Anfangs-/Endpunkt setzen");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("1353")->isChecked());
    EXPECT_EQ(Field(1052)->text(), "0");
    EXPECT_FALSE(Field(1052)->isEnabled());
    EXPECT_TRUE(Field(1054)->isEnabled());
    EXPECT_TRUE(Field(1055)->isEnabled());
    EXPECT_FALSE(Field(1056)->isEnabled());
    Field(1054)->setText("3");
    Field(1055)->setText("4");
    Leave(1055);
    EXPECT_EQ(Field(1052)->text(), "5");
    EXPECT_EQ(Field(1053)->text(), "53.130102");  // atan(4/3) rounded to six decimals
    EXPECT_EQ(Field(1056)->text(), "4");
    EXPECT_EQ(Field(1057)->text(), "6");
    // Switching forms keeps the point.
    dialog.findChild<QRadioButton*>("1352")->click();
    EXPECT_TRUE(Field(1052)->isEnabled());
    EXPECT_FALSE(Field(1054)->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(dialog.Point().x, 4, 1e-9);
    EXPECT_NEAR(dialog.Point().y, 6, 1e-9);
    EXPECT_EQ(form, POINT_POLAR);
}

TEST_F(PointDialogTest, AValueBeyondOneHundredThousandIsRefused) {
    QStringList warnings;
    dialog.warn = [&](const QString& text) { warnings << text; };
    Field(1054)->setText("100001");
    Leave(1054);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Geben Sie eine Zahl zwischen -100000 und 100000 ein.");
    EXPECT_EQ(Field(1052)->text(), "0");  // nothing recomputed
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form, POINT_RELATIVE);
    Field(1054)->setText("abc");
    Leave(1054);
    EXPECT_EQ(warnings.back(), "abc !");
}

TEST_F(PointDialogTest, OkByReturnTakesTheTypedFieldsWithoutAFocusLoss) {
    Field(1054)->setText("-2");
    Field(1055)->setText("0");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(dialog.Point().x, -1, 1e-9);
    EXPECT_NEAR(dialog.Point().y, 2, 1e-9);
}

TEST_F(PointDialogTest, CancelLeavesTheRememberedForm) {
    dialog.findChild<QRadioButton*>("1354")->click();
    dialog.reject();
    EXPECT_EQ(form, POINT_RELATIVE);
}

}  // namespace
}  // namespace rumo
