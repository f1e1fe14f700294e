// Where rumo's windows come up on a 1024 x 768 screen of a real X server (Xvfb, no window
// manager): the main window comes back at the size and place the user gave it (the start asks for
// it maximized, which nothing here grants), also when the stored size is larger than this screen,
// where it is made to fit with its whole tool bar; the steel-connection dialog stored at x = 680
// and the calculation dialog on its "Numerische Ausgabe" page stay wholly on the screen.
#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/startup.h"
#include "apps/rumo/tool_bar.h"
#include "frame/app_settings.h"
#include "frame/toolbox/screen_rules.h"
#include "frame/toolbox/work_dialog.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/document_page.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

QRect screen_area() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Waits until `done` holds, letting the X server's answers in; false after about two seconds.
template <class Done>
bool wait_for(Done done) {
    for (int i = 0; i < 100 && !done(); ++i) QTest::qWait(20);
    return done();
}

std::string text_of(const QRect& r) {
    return std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) +
           " x " + std::to_string(r.height());
}

// What another client (a user's window manager, here xdotool) does to a window.
void xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(10000)) << args.join(' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
}

// The main window as the program's start places it from the stored settings.
std::unique_ptr<MainWindow> start_main_window() {
    auto window = std::make_unique<MainWindow>();
    set_command_window(window.get());
    window->setGeometry(
        main_start_rectangle(*window, host_get("getp/Wsave").has_value(), screen_area()));
    if (g_win_placement[WP_MAXIMIZED] == 1)
        window->showMaximized();
    else
        window->showNormal();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(50);
    return window;
}

void end_main_window(std::unique_ptr<MainWindow>& window) {
    set_command_window(nullptr);
    window.reset();
    app_settings_io(1);  // as the program does at its end
    app_settings_reset();
    app_settings_io(0);  // and the next start
}

class WindowPlacement : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::gui_app_start("window_placement_xvfb_test");
        install_screen_rules();
    }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        ASSERT_EQ(screen_area().size(), QSize(1024, 768)) << "the test's X server";
        host_set_config_dir(dir.path() / "config");
        app_settings_reset();
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        messages_reset();
        app_settings_reset();
        host_set_config_dir(dir.path() / "gone");
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
};

// The first start asks for a maximized window; the user gives it a size and a place, ends, and
// the next start shows it there again.
TEST_F(WindowPlacement, MainWindowComesBackAsTheUserLeftIt) {
    auto window = start_main_window();
    const QString id = QString::number(window->winId());
    xdotool({"windowsize", id, "980", "650"});
    xdotool({"windowmove", id, "40", "30"});
    ASSERT_TRUE(wait_for([&] { return window->geometry() == QRect(40, 30, 980, 650); }))
        << text_of(window->geometry());
    end_main_window(window);
    EXPECT_EQ(g_win_placement[WP_MAXIMIZED], 0);

    window = start_main_window();
    EXPECT_EQ(window->geometry(), QRect(40, 30, 980, 650)) << text_of(window->geometry());
    // And once more: the placement survives a start that changed nothing.
    end_main_window(window);
    window = start_main_window();
    EXPECT_EQ(window->geometry(), QRect(40, 30, 980, 650)) << text_of(window->geometry());
    window->grab().save(test::shot_path("rumo_placement_restored.png"));
    end_main_window(window);
}

// A size stored on a larger screen: the window fits this one, wholly on it, and its tool bar shows
// every button whole.
TEST_F(WindowPlacement, LargerStoredSizeFitsTheScreenWithItsWholeToolBar) {
    host_set("setp/Wsave", "0,0,200,150,1260,1000,100,100,100,100,100,100,");
    app_settings_reset();
    app_settings_io(0);
    auto window = start_main_window();
    ASSERT_TRUE(wait_for([&] { return screen_area().contains(window->frameGeometry()); }))
        << text_of(window->frameGeometry());
    QToolBar* bar = window->tool_bar();
    for (const ToolControl& c : kToolControls) {
        QWidget* w = window->buttons()->findChild<QWidget*>(QString("ctl_%1").arg(c.id));
        if (!w || !w->isVisibleTo(window.get())) continue;
        const QRect in_bar(w->mapTo(bar, QPoint(0, 0)), w->size());
        EXPECT_TRUE(bar->rect().contains(in_bar)) << c.glyph << " cut at the bar's end";
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << c.glyph;
        }
    }
    window->grab().save(test::shot_path("rumo_placement_fitted.png"));
    end_main_window(window);
}

// The dialogs of a running program.
class DialogPlacement : public WindowPlacement {
  protected:
    void SetUp() override {
        ASSERT_EQ(screen_area().size(), QSize(1024, 768));
        set_yes_no_cancel([](const std::string&, const std::string&) { return 0; });
        calc_dialog_set_page_factory(TAB_NUMERIC, document_page_create);
        ASSERT_NO_FATAL_FAILURE(session.open(dir, "portal.rmo", 1000, 740));
    }
    void TearDown() override {
        session.close();
        calc_dialog_set_page_factory(TAB_NUMERIC, nullptr);
        set_yes_no_cancel(nullptr);
        WindowPlacement::TearDown();
    }
    // The work dialog, shown and placed.
    static QWidget* work_dialog() {
        wait_for([] { return g_work_dlg && g_work_dlg->isVisible(); });
        QTest::qWait(100);
        return g_work_dlg.data();
    }
    test::MainWindowSession session;
};

TEST_F(DialogPlacement, SteelConnectionDialogStoredAtX680StaysOnTheScreen) {
    g_win_placement[WP_WORK_X] = 680;
    g_win_placement[WP_WORK_Y] = 120;
    ASSERT_EQ(app_command(40036), 1);
    QWidget* d = work_dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(wait_for([&] { return screen_area().contains(d->frameGeometry()); }))
        << text_of(d->frameGeometry());
    EXPECT_EQ(d->frameGeometry().right(), screen_area().right()) << "moved no further than needed";
    EXPECT_EQ(g_win_placement[WP_WORK_X], d->x()) << "the new place is kept";
    d->grab().save(test::shot_path("rumo_placement_steel_conn.png"));
}

TEST_F(DialogPlacement, CalculationDialogStaysOnTheScreenOnItsNumericPage) {
    g_win_placement[WP_CALC_X] = 300;
    g_win_placement[WP_CALC_Y] = 200;
    ASSERT_EQ(app_command(40032), 1);
    QWidget* d = work_dialog();
    ASSERT_NE(d, nullptr);
    auto* tabs = d->findChild<QTabBar*>("c1073");
    ASSERT_NE(tabs, nullptr);
    int numeric = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "Numerische Ausgabe") numeric = i;
    ASSERT_GE(numeric, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(numeric).center());
    ASSERT_EQ(tabs->currentIndex(), numeric);
    ASSERT_TRUE(wait_for([&] { return screen_area().contains(d->frameGeometry()); }))
        << text_of(d->frameGeometry());
    d->grab().save(test::shot_path("rumo_placement_calc_numeric.png"));
}

}  // namespace
}  // namespace rumo
