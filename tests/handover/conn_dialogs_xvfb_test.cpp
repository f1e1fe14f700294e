// The steel-connection dialog and the connection-program dialog in the running program under a
// real X server, opened through their menu items on the sample position: the menu item
// "Stahlbauverbindungen ..." opens the dialog with its six tabs and a candidate highlighted in the
// view (the member's half drawn in red), closing removes the highlight; with test bit 12 the item
// "Idea Connect ..." opens the node page, marks the node's members and writes "~conn.xml".
// Pictures of the dialogs and of the view go to the shot folder.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "frame/test_settings.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/frame_services.h"
#include "handover/steel_conn_pages.h"
#include "handover/ui/idea_conn_dialog.h"
#include "handover/ui/steel_conn_dialog.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/scene/list_layout.h"
#include "view/view_window.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

template <class W>
W* control(const char* name) {
    return g_work_dlg ? g_work_dlg->findChild<W*>(name) : nullptr;
}

QImage view_picture() {
    view_window()->draw_now();
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(view_window()->winId()).toImage();
}

// Pixels of the highlight red (0.8, 0, 0) with some room for shading.
int red_pixels(const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 60 && c.blue() < 60) ++n;
        }
    return n;
}

// Whether the state list of a member end exists in the view's context.
bool end_marked(int signed_end) {
    if (!view_make_current()) return false;
    const int nr = signed_end < 0 ? -signed_end : signed_end;
    return glIsList(static_cast<GLuint>(list_id(
               signed_end < 0 ? BLOCK_MEMBER_STATES_A : BLOCK_MEMBER_STATES_B, nr))) == GL_TRUE;
}

void trigger(test::MainWindowSession& window, int command) {
    QAction* item = window->menuBar()->findChild<QAction*>(QString("cmd_%1").arg(command));
    ASSERT_NE(item, nullptr) << command;
    ASSERT_TRUE(item->isEnabled()) << command;
    item->trigger();
    QApplication::processEvents();
}

class ConnMenu : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("conn_dialogs_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        window.scene = true;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 1000, 760));
        ASSERT_NE(view_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
        g_steel_conn_tab = 0;
        g_idea_conn_tab = 0;
    }
    void TearDown() override { window.close(); }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(ConnMenu, SteelConnectionsOpenFromTheMenuAndHighlightTheCandidate) {
    const int red_before = red_pixels(view_picture());
    ASSERT_NO_FATAL_FAILURE(trigger(window, 40036));
    ASSERT_TRUE(g_work_dlg);
    EXPECT_EQ(g_work_dlg->objectName(), "140");
    EXPECT_EQ(g_work_dlg->windowTitle(), " Stahlbauanschlüsse mt KV-PLOX");
    EXPECT_EQ(control<QLabel>("pending_text"), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
    auto* tabs = control<QTabBar>("1073");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 6) << "no results in the sample yet";
    EXPECT_EQ(tabs->tabText(5), "Einstellungen");

    // The portal's feet on their supports are column bases; the first is highlighted in red.
    auto* dialog = dynamic_cast<SteelConnDialog*>(g_work_dlg.data());
    ASSERT_NE(dialog, nullptr);
    auto* nodes = control<QListWidget>("1620");
    ASSERT_NE(nodes, nullptr);
    ASSERT_GE(nodes->count(), 1);
    ASSERT_EQ(dialog->highlights().size(), 1u);
    const int column = dialog->highlights()[0].member;
    EXPECT_EQ(control<QComboBox>("2302")->currentText(),
              QString::fromStdString(steel_conn_end_text(column)));
    EXPECT_TRUE(end_marked(column));
    const QImage marked = view_picture();
    marked.save(test::shot_path("conn_menu_view_marked.png"));
    EXPECT_GT(red_pixels(marked), red_before + 20) << "the column's half is drawn in red";
    g_work_dlg->grab().save(test::shot_path("conn_menu_steel_conn.png"));

    // The frame corners of the portal's heads.
    tabs->setCurrentIndex(3);
    QApplication::processEvents();
    EXPECT_GE(control<QListWidget>("1620")->count(), 1);
    g_work_dlg->grab().save(test::shot_path("conn_menu_steel_conn_corners.png"));

    close_work();
    QApplication::processEvents();
    EXPECT_FALSE(end_marked(column)) << "closing removes the highlight";
    EXPECT_LE(red_pixels(view_picture()), red_before + 20);
}

TEST_F(ConnMenu, ConnectionProgramOpensWithTestBit12AndWritesTheFile) {
    EXPECT_EQ(window->menuBar()->findChild<QAction*>("cmd_40339"), nullptr);
    test_flag_set(12, true);
    frame_update_menus();
    ASSERT_NO_FATAL_FAILURE(trigger(window, 40339));
    ASSERT_TRUE(g_work_dlg);
    EXPECT_EQ(g_work_dlg->objectName(), "234");
    EXPECT_EQ(control<QLabel>("pending_text"), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
    EXPECT_EQ(control<QTabBar>("1073")->tabText(0), "Knotenauswahl");
    auto* members = control<QListWidget>("1622");
    ASSERT_NE(members, nullptr);
    ASSERT_GE(members->count(), 1);
    auto* dialog = dynamic_cast<IdeaConnDialog*>(g_work_dlg.data());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->members().marked_first.size(), 1u);
    EXPECT_TRUE(end_marked(dialog->members().marked_first[0]));
    g_work_dlg->grab().save(test::shot_path("conn_menu_idea_conn.png"));

    control<QPushButton>("1600")->click();
    const fs::path file = host_current_position().parent_path() / "portal~conn.xml";
    ASSERT_TRUE(fs::exists(file));
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
    }
    close_work();
    test_flag_set(12, false);
    frame_update_menus();
}

}  // namespace
}  // namespace rumo
