// The menu's noise walls ("3D Lärmschutzwände...") in the running program under a real X server:
// dialog 175, or dialog 176 when the suite has the noise-wall profiles, filled as a user fills it,
// the question answered with replace, the wall in the model and the view showing it; dialog 176
// leaves its parameter file beside the position.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/app_settings.h"
#include "frame/toolbox/work_dialog.h"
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

void on_modal(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        step(modal);
    });
}

// Types `text` into edit `id` and leaves it for `next`, as a user does.
void type(QWidget* d, int id, const char* text, int next) {
    auto* e = d->findChild<QLineEdit*>(QString("ctl_%1").arg(id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->setText(text);
    d->findChild<QLineEdit*>(QString("ctl_%1").arg(next))->setFocus();
    QApplication::processEvents();
}

void answer_replace() {
    on_modal([](QWidget* ask) {
        ASSERT_EQ(ask->objectName(), "dlg_171");
        ask->findChild<QPushButton*>("ctl_1600")->click();
    });
}

class LswMenu : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("lsw_menu_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        window.scene = true;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "wand.rmo", 900, 700));
        ASSERT_NE(view_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
    }
    void TearDown() override {
        g_app.test_flags &= ~TEST_LSW_PROFILES;
        window.close();
    }

    // The view from a slant with the object dialog out of the way; every listed node lies in the
    // picture with a member drawn at it.
    void expect_in_view(const char* shot, std::initializer_list<int> nodes) {
        close_work();
        view_set_angles(60, 0, 30);
        view_window()->draw_now();
        QApplication::processEvents();
        const QImage picture =
            QGuiApplication::primaryScreen()->grabWindow(view_window()->winId()).toImage();
        picture.save(test::shot_path(shot));
        const QRgb background = picture.pixel(2, 2);
        const double ratio = view_window()->devicePixelRatio();
        for (int nr : nodes) {
            KnotRecord k;
            ASSERT_GT(dbm_get(CHAP_KNOT, nr, &k), 0) << nr;
            const double point[3] = {k.x, k.y, k.z};
            double window_xy[3];
            view_project(point, window_xy);
            const int x = static_cast<int>(std::lround(window_xy[0] * ratio));
            const int y =
                picture.height() - 1 - static_cast<int>(std::lround(window_xy[1] * ratio));
            ASSERT_TRUE(picture.rect().contains(x, y)) << nr << " at " << x << ", " << y;
            bool drawn = false;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (picture.rect().contains(x + dx, y + dy) &&
                        picture.pixel(x + dx, y + dy) != background)
                        drawn = true;
            EXPECT_TRUE(drawn) << "node " << nr;
        }
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(LswMenu, TheStraightWallFromTheMenu) {
    bool filled = false;
    on_modal([&](QWidget* d) {
        ASSERT_EQ(d->objectName(), "dlg_175");
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        type(d, 1400, "2", 1401);  // two fields
        d->grab().save(test::shot_path("lsw_menu_dialog_175.png"));
        filled = true;
        answer_replace();
        d->findChild<QPushButton*>("ctl_1")->click();
    });
    ASSERT_EQ(app_command(40336), 1);
    ASSERT_TRUE(filled);
    // Three posts of 12 nodes, two fields of five rows with three intermediate nodes.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3 * 12 + 2 * 5 * 3);
    ASSERT_TRUE(g_work_dlg) << "the object dialog opens after a replace";
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");
    // Pile feet, tops and the end of the wall.
    expect_in_view("lsw_menu_view_175.png", {1000, 1110, 3000, 3110, 2063});
}

TEST_F(LswMenu, TheWallWithCantileversWhenTheSuiteHasItsProfiles) {
    g_app.test_flags |= TEST_LSW_PROFILES;
    bool filled = false;
    on_modal([&](QWidget* d) {
        ASSERT_EQ(d->objectName(), "dlg_176");
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // A cantilever of 1 m at the middle post, the second field turned by 45°.
        d->findChild<QListWidget*>("ctl_1622")->setCurrentRow(1);
        type(d, 1450, "1", 1451);
        d->findChild<QListWidget*>("ctl_1621")->setCurrentRow(1);
        type(d, 1401, "45", 1402);
        d->grab().save(test::shot_path("lsw_menu_dialog_176.png"));
        filled = true;
        answer_replace();
        d->findChild<QPushButton*>("ctl_1")->click();
    });
    ASSERT_EQ(app_command(40336), 1);
    ASSERT_TRUE(filled);
    EXPECT_GT(dbm_get(CHAP_KOPP, 2301, nullptr), 0) << "the middle post stands on its cantilever";
    KnotRecord end;
    ASSERT_GT(dbm_get(CHAP_KNOT, 3400, &end), 0);
    EXPECT_NEAR(end.x, 5 + 5 * std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(end.y, 5 * std::sqrt(0.5), 1e-9);
    EXPECT_TRUE(std::filesystem::exists(dir / "wand~lsw.gen")) << "beside the position";
    expect_in_view("lsw_menu_view_176.png", {1000, 1460, 2000, 2302, 3460});
}

}  // namespace
}  // namespace rumo
