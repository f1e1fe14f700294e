// The tool bar, the menu state applied to the main window, the hints and the title, on the
// offscreen platform.
#include "apps/rumo/tool_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/menu.h"
#include "apps/rumo/menu_state.h"
#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/hint_dialog.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"

namespace rumo {
namespace {

// Each test gets a fresh model and a shown main window, registered as the command window because
// app_command, app_update_menus and app_set_title take no window argument. Tests change global
// state (flags, header, results, hint mask), call app_update_menus where the controls must follow,
// then look at the controls by number.
class Bar : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path());
        app_settings_reset();
        model_init(SYS_SPACE_FRAME);
        header_read();
        window = std::make_unique<MainWindow>();
        set_command_window(window.get());
        window->resize(1100, 700);
        window->show();
        // Handles the pending show and layout events, so that visibility and positions read by the
        // tests are settled.
        QApplication::processEvents();
    }
    void TearDown() override {
        // Goes first: the undo test's hooks hold references to its local variables, which are gone
        // once the test body has returned. Closing the dialogs or running events must not reach
        // them.
        toolbar_set_undo_hooks({});
        close_work();
        close_display();
        QApplication::processEvents();
        // The registered pointer does not own the window, so it is cleared before the window is
        // destroyed.
        set_command_window(nullptr);
        window.reset();
        messages_reset();
        app_settings_reset();
        // The configured folder is a global setting and outlives this fixture's dir, so it is
        // turned away from it.
        host_set_config_dir(dir.path() / "gone");
    }
    // Finds a control by its object name, "ctl_1051" for 1051. The result is null for an unknown
    // number, and most callers use it unchecked.
    QWidget* control(int id) const {
        return window->buttons()->findChild<QWidget*>(QString("ctl_%1").arg(id));
    }
    // Null when the menu bar has no such item, which is how the tests recognise an optional item
    // that is absent.
    QAction* item(int id) const { return find_command(window->menuBar(), id); }
    // Makes the model look calculated with one zeroed record of 65536 bytes. dbm_put is given no
    // length, so the buffer must be at least as large as a record of this chapter. Call
    // app_update_menus afterwards for the controls to follow.
    void add_results() {
        const std::vector<char> rec(1 << 16, 0);
        dbm_put(CHAP_EVLB, 1, rec.data());
    }
    test::TempDir dir;
    std::unique_ptr<MainWindow> window;
};

TEST_F(Bar, ThirtyControlsInTheirOrderWithTheStatusTextsAsTips) {
    QStringList names;
    QLayout* row = window->buttons()->layout();
    // Layout entries without a widget, such as spacings, are skipped.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget()) names << w->objectName();
    QStringList expected;
    for (const ToolControl& c : kToolControls) expected << QString("ctl_%1").arg(c.id);
    // The fixed number catches a control dropped from the table, which the comparison of bar and
    // table alone would let pass.
    EXPECT_EQ(names.size(), 30);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(control(1051)->toolTip(), "Öffnet eine vorhandene oder erstellt eine neue Position");
    EXPECT_EQ(control(1627)->toolTip(), "Gesicherten Bearbeitungsstand\nwiederherstellen");
    EXPECT_EQ(control(2633)->toolTip(), "Blickrichtung in +Z");
    EXPECT_TRUE(control(2634)->toolTip().isEmpty());
}

TEST_F(Bar, DeletingResultsPutsTheInputCheckInThePlaceOfDelete) {
    add_results();
    app_update_menus();
    QApplication::processEvents();
    EXPECT_EQ(g_results_exist, 1);
    EXPECT_TRUE(control(1549)->isVisible());
    EXPECT_FALSE(control(1714)->isVisible());
    EXPECT_TRUE(item(40040)->isEnabled());
    EXPECT_FALSE(item(40030)->isEnabled());
    EXPECT_FALSE(control(1631)->isEnabled());
    // Taken while 1549 is visible. A hidden widget takes no room in a Qt layout, so 1714 must
    // later appear at this same x.
    const int place = control(1549)->x();

    // No app_update_menus follows: the command itself has to bring the menus and the bar up to
    // date.
    ASSERT_EQ(app_command(40040), 1);
    QApplication::processEvents();
    EXPECT_EQ(g_results_exist, 0);
    EXPECT_FALSE(control(1549)->isVisible());
    EXPECT_TRUE(control(1714)->isVisible());
    EXPECT_EQ(control(1714)->x(), place);
    EXPECT_FALSE(item(40040)->isEnabled());
    EXPECT_TRUE(item(40030)->isEnabled());
}

TEST_F(Bar, ProjectCentreGreysOpeningAndSavingUnderAnotherName) {
    const char* argv[] = {"rumo", "/norda"};
    host_parse_command_line(2, argv);
    // The window was built before the switch was parsed, so the state has to be applied again.
    app_update_menus();
    EXPECT_FALSE(control(1051)->isEnabled());
    EXPECT_FALSE(item(40053)->isEnabled());
    EXPECT_FALSE(item(40055)->isEnabled());
    EXPECT_TRUE(item(40054)->isEnabled());
}

TEST_F(Bar, OptionalItemsComeAndGoWithTheTestFlags) {
    EXPECT_EQ(item(40337), nullptr);
    EXPECT_EQ(item(40339), nullptr);
    EXPECT_EQ(item(40044), nullptr) << "no yoke catalogue here";
    EXPECT_FALSE(control(2634)->isVisibleTo(window.get()));

    g_app.test_flags = TEST_CSV_IMPORT | TEST_CONNECTION;
    app_update_menus();
    // Each pair is an optional item and the item that must come directly after it in the same
    // menu.
    for (const auto& [id, before] : {std::pair{40337, 40049}, std::pair{40339, 40036}}) {
        QAction* a = item(id);
        ASSERT_NE(a, nullptr) << id;
        auto* menu = qobject_cast<QMenu*>(a->parent());
        const QList<QAction*> actions = menu->actions();
        const auto at = actions.indexOf(a);
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 1, actions.size());
        EXPECT_EQ(actions[at + 1], item(before)) << id;
    }
    EXPECT_EQ(item(40337)->text(), "aus MS-Excel (CSV) ...");
    EXPECT_TRUE(control(2634)->isVisibleTo(window.get()));
    // A second update with unchanged flags must find the item already there.
    app_update_menus();
    EXPECT_EQ(window->menuBar()->findChildren<QAction*>("cmd_40337").size(), 1) << "inserted once";

    g_app.test_flags = 0;
    app_update_menus();
    EXPECT_EQ(item(40337), nullptr);
    EXPECT_EQ(item(40339), nullptr);
}

TEST_F(Bar, ViewButtonsTurnTheCameraAndCommandButtonsRunCommands) {
    struct Row {
        int id;
        double a, b, c;
    } rows[] = {{2628, 90, -90, 0},  {2629, -90, 90, 180}, {2630, 90, 0, 0},
                {2631, -90, 0, 180}, {2632, 0, 0, 0},      {2633, 180, 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(window->buttons()->run(r.id), 0) << r.id;
        // The expected angles are set and read back through the camera, so both sides of the
        // comparison pass through the same conversion.
        view_set_angles(r.a, r.b, r.c);
        double want[3], got[3];
        view_get_angles(&want[0], &want[1], &want[2]);
        // A start that matches none of the rows, so a button that does nothing is noticed.
        view_set_angles(0, 45, 0);
        window->buttons()->run(r.id);
        view_get_angles(&got[0], &got[1], &got[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << r.id;
    }
    window->buttons()->run(1025);
    EXPECT_DOUBLE_EQ(g_camera.view_angle, 0.01);
    window->buttons()->run(1026);
    EXPECT_DOUBLE_EQ(g_camera.view_angle, 30);
    EXPECT_EQ(window->buttons()->run(1628), 1);
    ASSERT_NE(g_work_dlg, nullptr);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");
}

TEST_F(Bar, UndoControlsShowTheRingAndRestoreTheSelectedCopy) {
    std::vector<int> calls;
    int levels = 0;
    int chosen = -1;
    // Stands in for the undo ring: mode 0 adds a level, other modes are just recorded in calls.
    toolbar_set_undo_hooks({[&](int mode) {
                                calls.push_back(mode);
                                if (mode == 0) ++levels;
                                return 1;
                            },
                            [&] { return levels; },
                            [&] {
                                std::vector<std::string> l;
                                // Newest first, with "A" at the end: one level gives "1", "A",
                                // hence the two entries expected below.
                                for (int i = levels; i >= 1; --i) l.push_back(std::to_string(i));
                                l.push_back("A");
                                return l;
                            },
                            [] { return 1; }, [&](int index) { chosen = index; }});
    app_update_menus();
    EXPECT_FALSE(control(1627)->isEnabled()) << "nothing to restore yet";
    EXPECT_EQ(window->buttons()->run(1634), 1);
    EXPECT_EQ(window->buttons()->undo_combo()->count(), 2);
    app_update_menus();
    EXPECT_TRUE(control(1627)->isEnabled());
    EXPECT_TRUE(control(2717)->isEnabled());

    app_command(40021);
    ASSERT_NE(g_view_dlg, nullptr);
    EXPECT_EQ(window->buttons()->run(1627), 1);
    QApplication::processEvents();
    EXPECT_EQ(g_view_dlg, nullptr) << "the display dialog closes before a restore";
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
    EXPECT_EQ(window->buttons()->undo_combo()->currentIndex(), 1);
    EXPECT_EQ(chosen, -1) << "filling the list is no choice of the user";
    // The list stands at 1, so this is a real change and reaches the last hook with index 0.
    window->buttons()->undo_combo()->setCurrentIndex(0);
    EXPECT_EQ(chosen, 0);

    // One level is still there, but existing results grey the undo controls all the same.
    add_results();
    app_update_menus();
    EXPECT_FALSE(control(1627)->isEnabled());
    EXPECT_FALSE(control(2717)->isEnabled());
}

// Runs `act` on the hint dialog once it is shown; counts the showings.
struct HintScript {
    int shown = 0;
    std::function<void(QDialog*)> act;
    // Call before each app_show_hint, which blocks while its dialog is open: the timer fires
    // inside the dialog's own event loop. The script must outlive the timer, and act must close
    // the dialog or the call does not return.
    void arm() {
        QTimer::singleShot(0, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            ++shown;
            act(d);
        });
    }
};

QAbstractButton* hint_button(QDialog* d, int id) {
    return d->findChild<QAbstractButton*>(QString("ctl_%1").arg(id));
}

TEST_F(Bar, HintFiveAsksWithoutABox) {
    HintScript s;
    QString first, second;
    bool box_shown = true;
    // The dialog is inspected while it is open, and the findings are copied out for the checks
    // after it has closed.
    s.act = [&](QDialog* d) {
        box_shown = hint_button(d, 1522)->isVisible();
        first = hint_button(d, 1)->text();
        second = hint_button(d, 2)->text();
        hint_button(d, 2)->click();
    };
    s.arm();
    EXPECT_EQ(app_show_hint(5, window.get()), 0);
    EXPECT_EQ(s.shown, 1);
    EXPECT_FALSE(box_shown);
    EXPECT_EQ(first, "&ja");
    EXPECT_EQ(second, "&nein");
}

TEST_F(Bar, TheBoxSuppressesAHintOnlyWhenTheFirstButtonEndsIt) {
    int32_t& mask = g_win_placement[WP_HINT_MASK];
    mask = 0;
    HintScript s;
    s.act = [](QDialog* d) {
        hint_button(d, 1522)->click();
        hint_button(d, 1522)->click();
        hint_button(d, 1)->click();
    };
    s.arm();
    EXPECT_EQ(app_show_hint(7, window.get()), 1);
    EXPECT_EQ(mask, 0) << "ticked and unticked in one showing";

    // Hint 1 is ticked but left by the second button, so its bit must not remain in the mask.
    s.act = [](QDialog* d) {
        hint_button(d, 1522)->click();
        hint_button(d, 2)->click();
    };
    s.arm();
    EXPECT_EQ(app_show_hint(1, window.get()), 0);
    EXPECT_EQ(mask, 0) << "a cancelled conversion is asked again";

    s.act = [](QDialog* d) {
        hint_button(d, 1522)->click();
        hint_button(d, 1)->click();
    };
    s.arm();
    EXPECT_EQ(app_show_hint(7, window.get()), 1);
    // Hint n owns bit n: 1 << 7 is 0x80.
    EXPECT_EQ(mask, 0x80);
    EXPECT_EQ(s.shown, 3);
    // Suppressed, the hint answers 1, as if the first button had been pressed.
    EXPECT_EQ(app_show_hint(7, window.get()), 1);
    QApplication::processEvents();
    EXPECT_EQ(s.shown, 3) << "a suppressed hint shows no dialog";

    EXPECT_EQ(app_show_hint(12, window.get()), 0) << "no such hint";
}

TEST_F(Bar, EachClickOfTheBoxSetsTheBitAtOnce) {
    int32_t& mask = g_win_placement[WP_HINT_MASK];
    mask = 0x1;
    struct Row {
        const char* name;
        int hint;
        int clicks;
        bool escape;  // closed with Escape instead of the first button
        // The mask after the last click with the dialog still open; left is the mask after it has
        // closed.
        int32_t while_open;
        int32_t left;
        int result;
    } rows[] = {
        // Hint 3 has one button: closing it counts like its button.
        {"one button, ticked, escape", 3, 1, true, 0x9, 0x9, 0},
        {"one button, unticked again", 3, 2, false, 0x1, 0x1, 1},
        {"question, ticked, confirmed", 7, 1, false, 0x81, 0x81, 1},
    };
    for (const Row& r : rows) {
        // Bit 0 belongs to another hint and must survive: hint 3 adds 0x8 to give 0x9, hint 7 adds
        // 0x80 to give 0x81.
        mask = 0x1;
        std::vector<int32_t> seen;
        HintScript s;
        s.act = [&](QDialog* d) {
            for (int i = 0; i < r.clicks; ++i) {
                hint_button(d, 1522)->click();
                seen.push_back(mask);
            }
            if (r.escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                hint_button(d, 1)->click();
        };
        s.arm();
        EXPECT_EQ(app_show_hint(r.hint, window.get()), r.result) << r.name;
        // Stops here if the script never ran, since back() needs a non-empty list.
        ASSERT_EQ(seen.size(), static_cast<size_t>(r.clicks)) << r.name;
        EXPECT_EQ(seen.back(), r.while_open) << r.name;
        EXPECT_EQ(mask, r.left) << r.name;
    }
}

TEST_F(Bar, TitleAfterTheSystemType) {
    // Without a system type two blanks stand where a grillage has "TR". The title follows the
    // header's type, so the model itself need not change.
    g_header.sys_type = 0;
    app_set_title();
    EXPECT_EQ(window->windowTitle().toStdString(), app_title_text());
    EXPECT_TRUE(window->windowTitle().startsWith("KV-RUMO/  "))
        << window->windowTitle().toStdString();
    g_header.sys_type = SYS_GRILLAGE;
    app_set_title();
    EXPECT_TRUE(window->windowTitle().startsWith("KV-RUMO/TR"));
}

}  // namespace
}  // namespace rumo
