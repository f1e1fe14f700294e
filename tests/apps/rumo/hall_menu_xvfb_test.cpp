// The menu's hall generator ("3D Einschiffige Halle ...") in the running program under a real X
// server: the dialog filled as a user fills it, the question answered with replace, the hall in
// the model, the object dialog open afterwards and the view showing the whole hall.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/toolbox/work_dialog.h"
#include "generators/ui/frame_dialog.h"
#include "platform/qt/qt_sinks.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/apps/rumo/generator_menu_fixture.h"
#include "tests/support/shot_folder.h"
#include "view/camera.h"
#include "view/view_window.h"

namespace rumo {
namespace {

class HallMenu : public test::GeneratorMenu {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("hall_menu_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }
};

TEST_F(HallMenu, GeneratesTheHallFromTheMenuAndShowsIt) {
    ASSERT_EQ(dbm_nrec(CHAP_KNOT), 4);  // the sample's portal
    bool filled = false;
    test::on_modal([&](QWidget* d) {
        ASSERT_EQ(d->objectName(), "dlg_172");
        EXPECT_EQ(d->windowTitle(), " 3D-Einschiffige Halle");
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // Two bays: three frames of 17 nodes.
        auto* bays = d->findChild<QLineEdit*>("ctl_1405");
        ASSERT_NE(bays, nullptr);
        bays->setFocus();
        bays->setText("2");
        d->findChild<QLineEdit*>("ctl_1406")->setFocus();
        QApplication::processEvents();
        for (QLabel* label : d->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->text().contains('\n'))
                continue;
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            EXPECT_GE(label->contentsRect().width(), needed) << label->text().toStdString();
        }
        d->grab().save(test::shot_path("hall_menu_dialog.png"));
        filled = true;
        test::answer_replace();
        d->findChild<QPushButton*>("ctl_1")->click();
    });
    ASSERT_EQ(app_command(40042), 1);
    ASSERT_TRUE(filled);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3 * 17);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3 * 16 + 2 * 15 + 8);
    StabRecord purlin;
    ASSERT_GT(dbm_get(CHAP_STAB, 402, &purlin), 0);  // node + 2 bays · 100
    EXPECT_EQ(purlin.node_a, 102);
    EXPECT_EQ(purlin.node_b, 202);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.sys_type, SYS_SPACE_FRAME);
    ASSERT_TRUE(g_work_dlg) << "the object dialog opens after a replace";
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");

    // The view fitted to the hall: 12 m wide, 10 m long, 5 m high.
    EXPECT_NEAR(g_camera.model_radius, std::sqrt(6.0 * 6 + 5 * 5 + 2.5 * 2.5), 1e-9);
    // The hall seen from above at a slant: every corner of the hall and both gable ridges lie in
    // the picture, with a member drawn at each.
    ASSERT_NO_FATAL_FAILURE(
        expect_in_view("hall_menu_view.png", {101, 117, 301, 317, 109, 309, 102, 316}));
}

// A width the hall cannot take, typed and confirmed with OK as a user does: the program's own box
// names the field, OK keeps the dialog with the focus on the field and builds nothing; corrected,
// the hall is built as wide as the field shows.
TEST_F(HallMenu, ARefusedWidthIsNamedAndNothingIsBuiltUntilItIsCorrected) {
    QtSinksInstalled sinks;
    frame_params() = FrameParams{};     // the hall's values of an earlier test stay for the run
    ASSERT_EQ(dbm_nrec(CHAP_KNOT), 4);  // the sample's portal
    QStringList box_texts;
    bool filled = false;
    test::on_modal([&](QWidget* d) {
        ASSERT_EQ(d->objectName(), "dlg_172");
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        auto* width = d->findChild<QLineEdit*>("ctl_1401");
        auto* ok = d->findChild<QPushButton*>("ctl_1");
        ASSERT_NE(width, nullptr);
        ASSERT_NE(ok, nullptr);
        const auto type = [width](const char* text) {
            QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(width, text);
        };
        const auto confirm_box = [&box_texts] {
            test::on_modal([&box_texts](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                box_texts << box->text();
                ASSERT_FALSE(box->buttons().isEmpty());
                QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
            });
        };
        width->setFocus();
        QApplication::processEvents();
        type("nan");
        confirm_box();
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(box_texts, QStringList{"Gesamtbreite: \"nan\" ist keine Zahl !"});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), width);
        EXPECT_EQ(width->text(), "nan");
        EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4);

        type("15");
        test::answer_replace();
        filled = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_EQ(app_command(40042), 1);
    ASSERT_TRUE(filled);
    EXPECT_EQ(box_texts.size(), 1);
    // Three bays of 17 nodes a frame; the right eaves 15 m from the left.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4 * 17);
    KnotRecord left, right;
    ASSERT_GT(dbm_get(CHAP_KNOT, 101, &left), 0);
    ASSERT_GT(dbm_get(CHAP_KNOT, 117, &right), 0);
    EXPECT_DOUBLE_EQ(right.x - left.x, 15.0);
}

}  // namespace
}  // namespace rumo
