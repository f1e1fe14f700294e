// The menu's input check ("Plausibilitätskontrolle") in the running program under a real X server:
// what a failed check marks goes into the view's list of marked objects, and a check that passes
// takes that list away again.
#include <QApplication>
#include <QTest>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/toolbox/work_dialog.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/scene/list_layout.h"
#include "view/view_window.h"

namespace rumo {
namespace {

class InputCheck : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("input_check_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        ASSERT_NE(view_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
    }
    void TearDown() override { window.close(); }

    // Whether the view's context holds the list of marked objects that every frame calls.
    static bool marked_list() {
        EXPECT_TRUE(view_make_current());
        return glIsList(LIST_MARKED) == GL_TRUE;
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(InputCheck, FailedCheckMarksTheStrayNodeAndAPassingCheckRemovesTheMark) {
    // A node that no member reaches, in the middle of the portal: the system falls apart.
    KnotRecord a, b;
    ASSERT_GT(dbm_get(CHAP_KNOT, 1, &a), 0);
    ASSERT_GT(dbm_get(CHAP_KNOT, 3, &b), 0);
    KnotRecord k = a;
    k.nr = 9;
    k.x = (a.x + b.x) / 2;
    k.y = (a.y + b.y) / 2;
    k.z = (a.z + b.z) / 2;
    k.support = 0;
    ASSERT_EQ(dbm_put(CHAP_KNOT, 9, &k), 9);
    EXPECT_FALSE(marked_list());

    ASSERT_EQ(app_command(40035), 1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text,
              "Das System ist nicht zusammenhängend!\nIn der 3D-Ansicht sind die betroffenen "
              "Knoten markiert.");
    ASSERT_GT(dbm_get(CHAP_KNOT, 9, &k), 0);
    EXPECT_LT(k.mark, 0);
    EXPECT_TRUE(marked_list());
    ASSERT_TRUE(g_work_dlg) << "the object dialog opens after the check";
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");
    view_window()->draw_now();  // a frame with the marked node draws without complaint
    QApplication::processEvents();

    // Without the stray node the check passes and the marks are gone from the view.
    dbm_del(CHAP_KNOT, 9);
    ASSERT_LT(dbm_get(CHAP_KNOT, 9, nullptr), 1);
    boxes.boxes.clear();
    ASSERT_EQ(app_command(40035), 1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Eingabedaten wurden überprüft");
    EXPECT_FALSE(marked_list());
}

}  // namespace
}  // namespace rumo
