// The menu's spiral staircase ("3D Wendeltreppe ...") in the running program under a real X
// server: the dialog filled as a user fills it, the question answered with replace, the staircase
// in the model, the object dialog open afterwards and the view showing the whole helix.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/toolbox/work_dialog.h"
#include "generators/ui/stair_dialog.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"
#include "view/view_window.h"

namespace rumo {
namespace {

// Runs `step` on the next modal dialog once it is shown.
void on_modal(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        step(modal);
    });
}

class StairMenu : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("stair_menu_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        window.scene = true;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        ASSERT_NE(view_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
    }
    void TearDown() override { window.close(); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(StairMenu, GeneratesTheSpiralStaircaseFromTheMenuAndShowsIt) {
    ASSERT_EQ(dbm_nrec(CHAP_KNOT), 4);  // the sample's portal
    bool filled = false;
    on_modal([&](QWidget* d) {
        ASSERT_EQ(d->objectName(), "dlg_173");
        EXPECT_EQ(d->windowTitle(), " Wendeltreppen");
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // Two inclined stringers, 12 steps.
        d->findChild<QRadioButton*>("ctl_1302")->click();
        auto* steps = d->findChild<QLineEdit*>("ctl_1404");
        ASSERT_NE(steps, nullptr);
        steps->setFocus();
        steps->setText("12");
        d->findChild<QLineEdit*>("ctl_1401")->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(d->findChild<QLineEdit*>("ctl_1412")->text(), "2.275");  // 13 rises
        d->grab().save(test::shot_path("spiral_stair_menu_dialog.png"));
        filled = true;
        on_modal([](QWidget* ask) {
            ASSERT_EQ(ask->objectName(), "dlg_171");
            ask->findChild<QPushButton*>("ctl_1600")->click();
        });
        d->findChild<QPushButton*>("ctl_1")->click();
    });
    ASSERT_EQ(app_command(40043), 1);
    ASSERT_TRUE(filled);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2 * 12 + 4);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3 * 12 + 2);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.sys_type, SYS_SPACE_FRAME);
    ASSERT_TRUE(g_work_dlg) << "the object dialog opens after a replace";
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");

    // The staircase seen from above at a slant, with the object dialog out of the way.
    close_work();
    view_set_angles(60, 0, 30);
    view_window()->draw_now();
    QApplication::processEvents();
    const QImage picture =
        QGuiApplication::primaryScreen()->grabWindow(view_window()->winId()).toImage();
    picture.save(test::shot_path("spiral_stair_menu_view.png"));
    // Foot and head of both stringers and a step half way lie in the picture, each drawn.
    const QRgb background = picture.pixel(2, 2);
    const double ratio = view_window()->devicePixelRatio();
    for (int nr : {100, 200, 113, 213, 106, 206}) {
        KnotRecord k;
        ASSERT_GT(dbm_get(CHAP_KNOT, nr, &k), 0);
        const double point[3] = {k.x, k.y, k.z};
        double window_xy[3];
        view_project(point, window_xy);
        const int x = static_cast<int>(std::lround(window_xy[0] * ratio));
        const int y = picture.height() - 1 - static_cast<int>(std::lround(window_xy[1] * ratio));
        ASSERT_TRUE(picture.rect().contains(x, y)) << nr << " at " << x << ", " << y;
        bool drawn = false;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (picture.rect().contains(x + dx, y + dy) &&
                    picture.pixel(x + dx, y + dy) != background)
                    drawn = true;
        EXPECT_TRUE(drawn) << "node " << nr;
    }
    // The head node 113 lies 13 rises up, 195° round.
    KnotRecord head;
    dbm_get(CHAP_KNOT, 113, &head);
    EXPECT_NEAR(head.x, 0.5 * std::cos(195 * std::acos(-1.0) / 180), 1e-9);
    EXPECT_NEAR(head.z, -13 * 0.175, 1e-9);
}

}  // namespace
}  // namespace rumo
