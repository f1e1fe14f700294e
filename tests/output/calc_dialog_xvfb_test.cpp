// The calculation dialog in the running program under a real X server: its tabs and pages, the
// linear page's combos and fields, and the linear calculation of the sample position started from
// the page, with the windows locked while the worker runs. With RUMO_SHOT_DIR set, a picture of
// the page after the run is saved there.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "output/calc_control.h"
#include "output/ui/calc_dialog.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/scene/list_layout.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

// Searches the dialog that is open now, by object name and widget type. It gives a null pointer
// when there is no dialog or no such child, which the tests also use to show that a page is gone.
// A pointer from it is only good as long as its page exists.
template <class W>
W* control(const char* name) {
    return g_work_dlg ? g_work_dlg->findChild<W*>(name) : nullptr;
}

// The application is started once for the suite, while the main window and the dialog are opened
// anew for each test. What the program keeps outside the dialog, such as the remembered tab,
// therefore carries over to the next test.
class CalcDialogRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("calc_dialog_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        // A fatal failure inside open only returns from open itself; this wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        ASSERT_EQ(app_command(40032), 1);
        ASSERT_TRUE(g_work_dlg);
        ASSERT_EQ(g_work_dlg->objectName(), "dlg_calc");
        // Visibility checks, mouse clicks and key presses need a window that is really on the
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
    }
    void TearDown() override { window.close(); }

    // Members are destroyed in reverse order, so the window goes before the message recorder and
    // the directory its position was opened from.
    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_F(CalcDialogRun, TabsMakeOnePageEachAndTheTabIsRemembered) {
    auto* tabs = control<QTabBar>("c1073");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), CALC_TABS);
    EXPECT_EQ(tabs->tabText(0), "Lineare Berechnung");
    EXPECT_EQ(tabs->tabText(4), "Numerische Ausgabe");
    EXPECT_NE(control<QWidget>("page_lb"), nullptr);

    // A tab without a page in this version says so; a plugged-in factory replaces it.
    tabs->setCurrentIndex(TAB_DYNAMIC);
    // No events are processed after the tab change, so the old page has to be out of the dialog by
    // the time setCurrentIndex returns; a deletion left to the event loop would still be found
    // here.
    EXPECT_EQ(control<QWidget>("page_lb"), nullptr);
    EXPECT_NE(control<QLabel>("pending_text"), nullptr);
    // The page is created with the given parent, which owns and deletes it, and its object name is
    // what the lookup below finds.
    calc_dialog_set_page_factory(TAB_GRAPHIC, [](QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName("page_plugged");
        return page;
    });
    tabs->setCurrentIndex(TAB_GRAPHIC);
    EXPECT_NE(control<QWidget>("page_plugged"), nullptr);
    // Choosing the shown tab again keeps its page.
    QWidget* plugged = control<QWidget>("page_plugged");
    // Comparing the pointers shows that the page was kept, not rebuilt under the same name.
    tabs->setCurrentIndex(TAB_GRAPHIC);
    EXPECT_EQ(control<QWidget>("page_plugged"), plugged);

    // F1 asks for the help topic of the page shown.
    tabs->setCurrentIndex(TAB_NUMERIC);
    QTest::keyClick(g_work_dlg.data(), Qt::Key_F1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.back().text.find("/main_num.htm"), std::string::npos);
    tabs->setCurrentIndex(TAB_GRAPHIC);
    // The factory is set outside the dialog and outlives it, so it is taken out again before the
    // dialog is reopened.
    calc_dialog_set_page_factory(TAB_GRAPHIC, nullptr);

    // Reopened with parameter 0 it shows the tab it was closed on; parameter 2 the nonlinear tab.
    close_work();
    // Handles the events left by the closing before the same command opens the dialog again.
    QApplication::processEvents();
    ASSERT_EQ(app_command(40032), 1);
    EXPECT_EQ(control<QTabBar>("c1073")->currentIndex(), TAB_GRAPHIC);
    // Parameter 2 means tab 1 and overrides the remembered graphic tab. The tab shown this way
    // becomes the remembered one, as calc_dialog_tab confirms.
    open_dialog(g_work_dlg, calc_dialog_create(window.get(), 2));
    EXPECT_EQ(control<QTabBar>("c1073")->currentIndex(), TAB_NONLINEAR);
    EXPECT_EQ(calc_dialog_tab(), TAB_NONLINEAR);
    // Puts the remembered tab back to linear, because the other tests open the dialog by the same
    // command and look for the linear page's controls.
    control<QTabBar>("c1073")->setCurrentIndex(TAB_LINEAR);
}

TEST_F(CalcDialogRun, LinearPageCombosFollowTheActionAndTheCode) {
    auto* action = control<QComboBox>("c2300");
    auto* group = control<QComboBox>("c2301");
    auto* category = control<QComboBox>("c2302");
    auto* kled = control<QComboBox>("c2304");
    auto* code = control<QComboBox>("c2303");
    ASSERT_TRUE(action && group && category && kled && code);
    ASSERT_EQ(code->count(), 4);

    struct Row {
        const char* name;
        int action_item;  // 0 "Vorverformung", 1 "Ausschluss", 2.. actions
        int group;        // -1: leave the group at the first
        bool groups_on, categories_on, kled_on;
        int kled_item;
    };
    code->setCurrentIndex(1);  // DIN 1055-100: many categories of variable actions
    // Answer 1 accepts the question about changing the code. It has to be given before the signal,
    // since the question is asked while the signal is handled.
    boxes.answer(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sets the index and then invokes the signal by hand.
    QMetaObject::invokeMethod(code, "activated", Q_ARG(int, 1));
    ASSERT_EQ(g_header.superposition, 1);
    // The last two rows use the same action and differ only in the group: group 0 leaves category
    // and kled off, while group 1 turns both on and preselects kled item 2.
    for (const Row& row : {Row{"imperfection", 0, -1, false, false, false, 0},
                           Row{"excluded", 1, -1, false, false, false, 0},
                           Row{"action_permanent", 2, 0, true, false, false, 0},
                           Row{"action_variable", 2, 1, true, true, true, 2}}) {
        SCOPED_TRACE(row.name);
        action->setCurrentIndex(row.action_item);
        QMetaObject::invokeMethod(action, "activated", Q_ARG(int, row.action_item));
        if (row.group >= 0) {
            group->setCurrentIndex(row.group);
            QMetaObject::invokeMethod(group, "activated", Q_ARG(int, row.group));
        }
        EXPECT_EQ(group->isEnabled(), row.groups_on);
        // A combo that is switched off must also be empty, so no entry of the former action
        // remains in it.
        EXPECT_EQ(group->count() > 0, row.groups_on);
        EXPECT_LE(group->count(), 4);
        EXPECT_EQ(category->isEnabled(), row.categories_on);
        EXPECT_EQ(category->count() > 0, row.categories_on);
        EXPECT_EQ(kled->isEnabled(), row.kled_on);
        EXPECT_EQ(kled->currentIndex(), row.kled_item);
    }

    // The height fields only for "SIA 260:2003"; No to the question keeps the code.
    for (const auto& [index, shown] : {std::pair{2, true}, {3, false}, {0, false}}) {
        boxes.answer(1);
        code->setCurrentIndex(index);
        QMetaObject::invokeMethod(code, "activated", Q_ARG(int, index));
        EXPECT_EQ(g_header.superposition, index);
        EXPECT_EQ(control<QLineEdit>("c1420")->isVisible(), shown) << index;
    }
    // No answer is given this time, and the question counts as refused. The combo already shows 3
    // by then, so the page has to set it back to 0 as well as leave the header alone.
    code->setCurrentIndex(3);
    QMetaObject::invokeMethod(code, "activated", Q_ARG(int, 3));
    EXPECT_EQ(g_header.superposition, 0);
    EXPECT_EQ(code->currentIndex(), 0);
    EXPECT_NE(boxes.boxes.back().text.find("zugoerdneten"), std::string::npos);
}

// The window states are sampled from inside the wait for the worker, the only moment at which the
// lock can be seen, and checked after the click has returned.
TEST_F(CalcDialogRun, LinearRunFromThePageLocksTheWindowsAndShowsResults) {
    auto* run = control<QPushButton>("c1610");
    auto* tabs = control<QTabBar>("c1073");
    ASSERT_TRUE(run && tabs);
    ASSERT_EQ(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_EQ(run->text(), "Berechnung durchführen");
    EXPECT_TRUE(control<QCheckBox>("c1200")->isEnabled());

    // What the windows look like while the worker runs.
    struct During {
        // Each flag starts at the opposite of its expected value, so a pump that is never called
        // cannot pass the checks.
        bool seen = false, main_on = true, tabs_on = true, run_on = false, code_on = true,
             assign_on = true, closed = false;
        QString run_text;
    } during;
    // Replaces the loop in which the click waits for the worker. The pump may return only when
    // running() is false, because the click goes on to evaluate the run after it.
    calc_set_wait_pump([&](const std::function<bool()>& running) {
        during.seen = true;
        during.main_on = window->isEnabled();
        during.tabs_on = tabs->isEnabled();
        during.run_on = run->isEnabled();
        during.code_on = control<QComboBox>("c2303")->isEnabled();
        during.assign_on = control<QPushButton>("c1601")->isEnabled();
        during.run_text = run->text();
        // close() returns false when the dialog refuses, so true here means that it stayed open.
        during.closed = !g_work_dlg->close();  // refused: true
        // Keeps the windows served with events while a timer asks every 5 ms whether the worker is
        // still running, and leaves the loop once it is not.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!running()) loop.quit();
        });
        poll.start(5);
        if (running()) loop.exec();
    });
    // The click is handled within this call, waiting included, so the run is over when the next
    // line is reached.
    QTest::mouseClick(run, Qt::LeftButton);

    ASSERT_TRUE(during.seen);
    EXPECT_FALSE(during.main_on);
    EXPECT_FALSE(during.tabs_on);
    EXPECT_TRUE(during.run_on);
    EXPECT_FALSE(during.code_on);
    EXPECT_FALSE(during.assign_on);
    EXPECT_TRUE(during.closed);
    EXPECT_EQ(during.run_text, "Berechnung abbrechen");
    ASSERT_TRUE(g_work_dlg);

    EXPECT_GT(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_EQ(run->text(), "Ergebnisse löschen");
    EXPECT_EQ(control<QLabel>("c2510")->text(), " 1 von 1 Lastfällen berechnet");
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(control<QComboBox>("c2303")->isEnabled());
    // With results the switch of the stiffness model rests.
    EXPECT_FALSE(control<QCheckBox>("c1200")->isEnabled());
    EXPECT_GT(g_results_exist, 0);
    // Gives the page time to repaint with the results before the picture is taken.
    QTest::qWait(50);
    if (const char* shots = std::getenv("RUMO_SHOT_DIR")) {
        std::filesystem::create_directories(shots);
        g_work_dlg->grab().save(
            QString::fromStdString(std::string(shots) + "/calc_linear_page.png"));
    }

    // "Ergebnisse löschen" deletes without a run.
    during.seen = false;
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_FALSE(during.seen);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_EQ(run->text(), "Berechnung durchführen");
    EXPECT_EQ(g_results_exist, 0);
}

// Runs the real input check instead of a fake one and follows the marked node from the record to
// the display list in the view.
TEST_F(CalcDialogRun, FailedInputCheckShowsTheMarkedNodeAndStaysIdle) {
    // A node that no member reaches: the system falls apart.
    KnotRecord k;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 1, &k), 1);
    // Node 1 is copied to number 5 and moved by 20 in x, away from the frame. No member refers to
    // the new number, so the node hangs free.
    k.nr = 5;
    k.x += 20;
    ASSERT_EQ(dbm_put(CHAP_KNOT, 5, &k), 5);
    auto* run = control<QPushButton>("c1610");
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_EQ(run->text(), "Berechnung durchführen");
    EXPECT_EQ(calc_marked_objects().nodes, std::vector<int>{5});
    // glIsList needs a current OpenGL context, so the view's context is made current first.
    ASSERT_TRUE(view_make_current());
    EXPECT_TRUE(glIsList(LIST_MARKED));
    // The lock has to be lifted after a failed run too, or the program could no longer be used.
    EXPECT_TRUE(window->isEnabled());
}

}  // namespace
}  // namespace rumo
