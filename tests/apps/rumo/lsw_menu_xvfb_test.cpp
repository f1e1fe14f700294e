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

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/app_settings.h"
#include "frame/toolbox/work_dialog.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/apps/rumo/generator_menu_fixture.h"
#include "tests/support/shot_folder.h"
#include "view/camera.h"
#include "view/view_window.h"

namespace rumo {
namespace {

// Types `text` into edit `id` and leaves it for `next`, as a user does.
void type(QWidget* d, int id, const char* text, int next) {
    auto* e = d->findChild<QLineEdit*>(QString("ctl_%1").arg(id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->setText(text);
    d->findChild<QLineEdit*>(QString("ctl_%1").arg(next))->setFocus();
    QApplication::processEvents();
}

class LswMenu : public test::GeneratorMenu {
  protected:
    LswMenu() : GeneratorMenu("wand.rmo") {}
    static void SetUpTestSuite() { test::gui_app_start("lsw_menu_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void TearDown() override {
        g_app.test_flags &= ~TEST_LSW_PROFILES;
        GeneratorMenu::TearDown();
    }
};

TEST_F(LswMenu, TheStraightWallFromTheMenu) {
    bool filled = false;
    test::on_modal([&](QWidget* d) {
        ASSERT_EQ(d->objectName(), "dlg_175");
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        type(d, 1400, "2", 1401);  // two fields
        d->grab().save(test::shot_path("lsw_menu_dialog_175.png"));
        filled = true;
        test::answer_replace();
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
    test::on_modal([&](QWidget* d) {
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
        test::answer_replace();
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
