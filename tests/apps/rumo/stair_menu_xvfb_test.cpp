// The menu's spiral staircase ("3D Wendeltreppe ...") in the running program under a real X
// server: the dialog filled as a user fills it, the question answered with replace, the staircase
// in the model, the object dialog open afterwards and the view showing the whole helix.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/toolbox/work_dialog.h"
#include "generators/ui/stair_dialog.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/apps/rumo/generator_menu_fixture.h"
#include "tests/support/shot_folder.h"
#include "view/camera.h"
#include "view/view_window.h"

namespace rumo {
namespace {

class StairMenu : public test::GeneratorMenu {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("stair_menu_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }
};

TEST_F(StairMenu, GeneratesTheSpiralStaircaseFromTheMenuAndShowsIt) {
    ASSERT_EQ(dbm_nrec(CHAP_KNOT), 4);  // the sample's portal
    bool filled = false;
    test::on_modal([&](QWidget* d) {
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
        test::answer_replace();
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

    // The staircase seen from above at a slant: foot and head of both stringers and a step half
    // way lie in the picture, each drawn.
    ASSERT_NO_FATAL_FAILURE(
        expect_in_view("spiral_stair_menu_view.png", {100, 200, 113, 213, 106, 206}));
    // The head node 113 lies 13 rises up, 195° round.
    KnotRecord head;
    dbm_get(CHAP_KNOT, 113, &head);
    EXPECT_NEAR(head.x, 0.5 * std::cos(195 * std::acos(-1.0) / 180), 1e-9);
    EXPECT_NEAR(head.z, -13 * 0.175, 1e-9);
}

}  // namespace
}  // namespace rumo
