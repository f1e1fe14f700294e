// The main window on the offscreen platform: menu, status bar, placement rules and the
// work-dialog protocol through the commands.
#include "apps/rumo/main_window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/menu.h"
#include "edit/ui/toolbox.h"
#include "engine/calc_run.h"
#include "frame/app_settings.h"
#include "frame/frame_texts.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/display_dialog.h"
#include "platform/host/host.h"
#include "platform/qt/status_bar.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "tests/frame/sample_position.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/scene/scene_draw.h"

namespace rumo {
namespace {

// Drives a real main window over a fresh space-frame model, mostly by sending command numbers
// through app_command and then looking at what the program leaves behind. The tests read that
// outcome from process-wide state: g_work_dlg and g_view_dlg for the open dialogs, g_win_placement
// for stored positions, the store's chapters for results. Because this state outlives a test,
// SetUp prepares config directory, settings and model before it builds the window, and TearDown
// closes the dialogs before it drops the window. A test that installs a hook or changes a global
// beyond this puts it back itself.
class Main : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path());
        app_settings_reset();
        model_init(SYS_SPACE_FRAME);
        window = std::make_unique<MainWindow>();
        // app_command takes only a number, so the window it acts on has to be registered before a
        // test sends its first command.
        set_command_window(window.get());
        window->resize(1000, 700);
        window->show();
        // Delivers the pending show and resize events, so each test starts with a window that has
        // its size and layout.
        QApplication::processEvents();
    }
    void TearDown() override {
        // Both dialogs are closed and their events run while the main window still exists.
        close_work();
        close_display();
        QApplication::processEvents();
        // The registered pointer does not own the window; it is cleared before the reset so that
        // no command can reach a destroyed window.
        set_command_window(nullptr);
        window.reset();
        messages_reset();
        app_settings_reset();
        // Leaves the process-wide config path on a subfolder that nothing here creates, instead of
        // on this test's settings.
        host_set_config_dir(dir.path() / "gone");
    }
    // Members are destroyed in reverse order, so the directory and the message recorder outlive
    // the window that may still use them.
    test::TempDir dir;
    test::RecordingMessages boxes;
    std::unique_ptr<MainWindow> window;
};

TEST_F(Main, MenuHasTheGermanPopupsAndCommands) {
    QStringList popups;
    for (QAction* a : window->menuBar()->actions()) popups << a->text();
    // The comparison covers order and the ampersands that mark the keyboard mnemonics.
    EXPECT_EQ(popups, (QStringList{"&Position", "&Eingabe", "&Ausgabe", "&Anzeige", "&?"}));
    struct Row {
        int id;
        const char* text;
    } rows[] = {{40053, "Öffnen... / Neu..."},
                {40020, "Beenden"},
                {40031, "Objektdialog..."},
                {40336, "3D Lärmschutzwände..."},
                {40049, "aus KV-DRAF (DWG)"},
                {40034, "Übersichts&zeichnung ..."},
                {40065, "Einbinden, gedreht (Alt+L)"},
                {40026, "Alle Hinweise an"}};
    for (const Row& r : rows) {
        QAction* a = find_command(window->menuBar(), r.id);
        // Stops the test before the null pointer would be used in the next line; the id tells
        // which row was missing.
        ASSERT_NE(a, nullptr) << r.id;
        EXPECT_EQ(a->text(), QString::fromUtf8(r.text));
    }
    EXPECT_TRUE(find_command(window->menuBar(), 40031)->isEnabled());
    // The fresh model holds no results, so input commands such as this one are not greyed.
    EXPECT_TRUE(find_command(window->menuBar(), 40041)->isEnabled());
    EXPECT_TRUE(find_command(window->menuBar(), 40043)->isEnabled());
    EXPECT_TRUE(find_command(window->menuBar(), 40335)->isEnabled());
}

TEST_F(Main, StatusBarHasItsPartsAndTheReadyText) {
    PartStatusBar* bar = window->part_status_bar();
    EXPECT_EQ(bar->part_text(0), QString::fromUtf8("Drücken Sie F1, um Hilfe zu erhalten"));
    // The clock part is as wide as its font needs for the time, at least 50 pixels.
    EXPECT_EQ(bar->part_width(4), std::max(50, bar->width_for(4, "00:00:00")));
    EXPECT_EQ(bar->part_width(3), 120);
    EXPECT_EQ(bar->part_width(2), 230);
    // The store's status output reaches part 0 and the progress bar.
    status_out(STATUS_TEXT, 0, 0, "Datenbank einlesen");
    // Step 1 of 3 has to come out as a whole percentage: 100 / 3 = 33.3, shown as 33.
    status_out(STATUS_PROGRESS, 1, 3);
    QApplication::processEvents();
    EXPECT_EQ(bar->part_text(0), "Datenbank einlesen");
    EXPECT_EQ(bar->progress_bar()->value(), 33);
    EXPECT_NE(window->findChild<QToolBar*>("toolbar"), nullptr);
    EXPECT_NE(window->view(), nullptr);
}

TEST_F(Main, MinimumSizeAndPlacement) {
    // Asks for far less than the minimum; the window has to stop at 540 by 360 or more.
    window->resize(100, 100);
    QApplication::processEvents();
    EXPECT_GE(window->width(), 540);
    EXPECT_GE(window->height(), 360);
    window->setGeometry(40, 50, 800, 600);
    QApplication::processEvents();
    // The placement record follows the window once its resize events have run, without the window
    // being closed first.
    EXPECT_EQ(g_win_placement[WP_MAIN_W], 800);
    EXPECT_EQ(g_win_placement[WP_MAIN_H], 600);
    EXPECT_EQ(g_win_placement[WP_MAXIMIZED], 0);
}

TEST_F(Main, OnlyOneWorkDialogIsOpen) {
    ASSERT_EQ(app_command(40031), 1);
    // A copy of the guarded pointer stays on the first dialog when g_work_dlg moves on to the
    // next, and turns null when that dialog is deleted.
    QPointer<ModelessDialog> object = g_work_dlg;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->objectName(), "dlg_object");
    EXPECT_TRUE(object->isVisible());
    EXPECT_NE(object->findChild<QWidget*>("dlg_obj_kosy"), nullptr) << "opens on its first tab";

    ASSERT_EQ(app_command(40030), 1);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_toolbox");
    // Deletion may still be pending at this point, so a hidden dialog counts as closed too.
    EXPECT_TRUE(object.isNull() || !object->isVisible()) << "the object dialog is closed first";
    QApplication::processEvents();
    // Deferred deletions are not carried out by a plain processEvents outside a running event
    // loop, so they are flushed by name before the pointer is expected to be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(object.isNull());

    // "Gruppe definieren" of a toolbox page opens the display parameters on their groups tab.
    auto* toolbox = dynamic_cast<Toolbox*>(g_work_dlg.data());
    ASSERT_NE(toolbox, nullptr);
    toolbox->choose_tab(TBX_DELETE);
    // The page's buttons carry their control number as object name.
    auto* group = toolbox->current_page()->findChild<QPushButton*>("1010");
    ASSERT_NE(group, nullptr);
    group->click();
    auto* display = dynamic_cast<DisplayDialog*>(g_view_dlg.data());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->shown_tab(), 3);
    // Closed here so that the display dialog found further down comes from command 40021 and not
    // from the toolbox button.
    close_display();

    // The display parameters are not a work dialog: they stay open beside it.
    ASSERT_EQ(app_command(40021), 1);
    ASSERT_EQ(app_command(40032), 1);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_calc");
    EXPECT_NE(g_view_dlg, nullptr);

    int visible_work = 0;
    // Closed dialogs can still exist as hidden top-level widgets, so only visible ones count. With
    // the display parameters left out by name, dlg_calc is the one that remains.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName().startsWith("dlg_") &&
            w->objectName() != "dlg_view_params")
            ++visible_work;
    EXPECT_EQ(visible_work, 1);
}

TEST_F(Main, DialogsTakeAndKeepTheirStoredPositions) {
    // The stored position is set before the command, because the dialog takes it when it opens.
    g_win_placement[WP_WORK_X] = 210;
    g_win_placement[WP_WORK_Y] = 220;
    app_command(40031);
    QApplication::processEvents();
    EXPECT_EQ(g_work_dlg->pos(), QPoint(210, 220));
    g_work_dlg->move(260, 270);
    QApplication::processEvents();
    // Moving the dialog writes its new position back to the same two entries.
    EXPECT_EQ(g_win_placement[WP_WORK_X], 260);
    EXPECT_EQ(g_win_placement[WP_WORK_Y], 270);

    // "Dialogfenster zurücksetzen" pulls a lost dialog back into the view.
    g_win_placement[WP_WORK_X] = -5000;
    app_command(40333);
    // The expected left edge is that of the view in screen coordinates, the system in which the
    // dialog's position is stored: -5000 becomes view.x().
    const QPoint view = window->view()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(g_win_placement[WP_WORK_X], view.x());
    EXPECT_EQ(g_work_dlg->pos().x(), view.x());
}

TEST_F(Main, DeleteResultsClearsTheResultChaptersAndOpensTheObjectDialog) {
    // An empty record is enough, since the test only looks at the number of records in each
    // chapter.
    ResultRecord r{};
    dbm_put(CHAP_EVLB, 1, &r);
    dbm_put(CHAP_EVDB, 1, &r);
    // app_command answers 1 for a command it carried out and 0 for a number it does not know, as
    // the last check shows.
    ASSERT_EQ(app_command(40040), 1);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVDB), 0);
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");
    EXPECT_EQ(app_command(40999), 0) << "a command this version does not have";
}

TEST_F(Main, TextsFollowTheChosenLanguage) {
    std::filesystem::create_directories(dir.path() / "loc");
    // Under the program's section, a "<" line holds the German text and the ">" line below it the
    // translation. The stream is a temporary, so the file is closed and complete at the end of
    // this statement, before it is read.
    std::ofstream(dir.path() / "loc" / "rumo_i.englisch.loc")
        << "[rumo]\n<Beenden\n>Exit\n"
           "<Drücken Sie F1, um Hilfe zu erhalten\n"
           ">For help, press F1\n";
    loc_set_folder(dir.path() / "loc");
    host_set("setp/LOC/Brix Eingabe", "englisch");
    // Comes after folder and language are both set, so texts looked up earlier in German do not
    // linger.
    LOC_Clear();
    // A second window is needed, as the fixture's own was already built with the German texts.
    MainWindow english;
    EXPECT_EQ(find_command(english.menuBar(), 40020)->text(), "Exit");
    EXPECT_EQ(find_command(english.menuBar(), 40054)->text(), "Speichern")
        << "no entry: the German text";
    EXPECT_EQ(english.part_status_bar()->part_text(0), "For help, press F1");
    // Folder and language are process-wide, so both go back before the next test builds its
    // window.
    loc_set_folder({});
    host_set("setp/LOC/Brix Eingabe", "deutsch");
    LOC_Clear();
}

TEST_F(Main, ModalStepsHideTheOpenDialogs) {
    app_command(40031);
    app_command(40021);
    QPointer<ModelessDialog> work = g_work_dlg, display = g_view_dlg;
    // Hidden by hand before the guard exists, to show that the guard restores only what it hid
    // itself.
    display->hide();
    {
        // The guard works by scope: the dialogs go away here and come back when the block ends,
        // while the main window stays visible.
        HiddenPopups hidden(window.get());
        EXPECT_FALSE(work->isVisible());
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_TRUE(work->isVisible());
    EXPECT_FALSE(display->isVisible()) << "a dialog hidden before stays hidden";
}

TEST_F(Main, InputCheckRunsWithEveryWindowDisabled) {
    sample::build_portal_frame();
    header_read();
    app_command(40031);
    app_command(40021);
    std::vector<bool> enabled_while_running;
    // The calculation calls this hook while it waits. It notes three states and then keeps events
    // flowing until running() turns false.
    calc_set_wait_pump([&](const std::function<bool()>& running) {
        enabled_while_running.push_back(window->isEnabled());
        enabled_while_running.push_back(g_work_dlg == nullptr);
        enabled_while_running.push_back(g_view_dlg && g_view_dlg->isEnabled());
        while (running()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    ASSERT_EQ(app_command(40035), 1);
    // The hook refers to a local vector, so it must not outlive the test.
    calc_set_wait_pump(nullptr);
    // Window disabled, work dialog gone, display dialog disabled. The exact match also shows that
    // the hook ran once, since a second call would add three more entries.
    EXPECT_EQ(enabled_while_running, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(g_view_dlg->isEnabled());
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().text, "Eingabedaten wurden überprüft");
    // The work dialog that was closed for the run is open again afterwards.
    EXPECT_EQ(g_work_dlg->objectName(), "dlg_object");
}

// The yoke generator's menu item, present while the catalogue is, has its command.
TEST_F(Main, YokeCommandExists) {
    EXPECT_TRUE(app_command_available(40044));
}

// The display-parameter dialog's buttons call these: pictures of the view and the background.
TEST_F(Main, PictureCommandsExistAndTheBackgroundSwitchFlipsTheSign) {
    for (int id : {40062, 40063, 40064, 40065, 40066, 40105, 40106})
        EXPECT_TRUE(app_command_available(id)) << id;
    g_background_width = -32;  // loaded, hidden
    ASSERT_EQ(app_command(40106), 1);
    // The magnitude is the width and the sign says whether the background is shown, so the switch
    // turns -32 into 32 and back without losing the size.
    EXPECT_EQ(g_background_width, 32);
    app_command(40106);
    EXPECT_EQ(g_background_width, -32);
    g_background_width = 0;
}

TEST_F(Main, EveryMenuItemShowsItsStatusTextWhileHovered) {
    PartStatusBar* bar = window->part_status_bar();
    int items = 0;
    // The search goes down through the popups, so items of nested menus are found too.
    for (QAction* a : window->menuBar()->findChildren<QAction*>()) {
        const int id = a->data().toInt();
        // Separators and popup titles carry no command number; their empty data reads as 0.
        if (id <= 0) continue;
        ++items;
        // Emits the action's hovered signal directly, so no mouse movement is needed.
        a->hover();
        // Without this check a missing text would pass the next comparison whenever the status
        // part was empty as well.
        EXPECT_FALSE(frame_string(id).empty()) << id;
        EXPECT_EQ(bar->part_text(0).toStdString(), frame_string(id)) << id;
    }
    EXPECT_GE(items, 35) << "the items of menu 104 without the optional ones";
    const struct {
        int command;
        const char* text;
    } imports[] = {{40045, "Eingabe und Optimierung von Fachwerkträgern mit KV-VELM"},
                   {40046, "Eingabe und Optimierung eingeschossiger Gebäude mit KV-OSTR"},
                   {40047, "Eingabe und Optimierung mehrgeschossiger Gebäude mit KV-MERU"}};
    // These rows compare with literal texts, while the loop above only compares the status bar
    // with the program's own string table.
    for (const auto& row : imports) {
        find_command(window->menuBar(), row.command)->hover();
        EXPECT_EQ(bar->part_text(0), QString::fromUtf8(row.text)) << row.command;
    }
}

TEST_F(Main, SavingHidesTheWorkDialogMeanwhileAndKeepsItOpen) {
    sample::build_portal_frame();
    header_read();
    const std::filesystem::path pos = dir.path() / "pos.rmo";
    // With a current file set, 40054 can save without asking for a name.
    RTFX_SetCurrentFile(pos.c_str());
    std::vector<std::string> seen;
    auto look = [&seen](const char* step) {
        const bool shown = g_work_dlg && g_work_dlg->isVisible();
        seen.push_back(std::string(step) + (shown ? ": dialog shown" : ": dialog hidden"));
    };
    set_preview_writer([&look](int) { look("preview"); });
    // Returning false stands for a cancelled dialog, so 40055 gets no further than "save as" and
    // never reaches the preview.
    set_position_dialogs(nullptr, [&look](const std::string&, const std::string&, std::string&) {
        look("save as");
        return false;
    });
    const struct {
        int command;
        const char* step;  // what the save does while the dialogs are away
    } rows[] = {{40054, "preview: dialog hidden"}, {40055, "save as: dialog hidden"}};
    for (const auto& row : rows) {
        app_command(40031);
        app_command(40021);
        const QPointer<ModelessDialog> work = g_work_dlg;
        ASSERT_TRUE(work && work->isVisible());
        seen.clear();
        ASSERT_EQ(app_command(row.command), 1);
        EXPECT_EQ(seen, std::vector<std::string>{row.step}) << row.command;
        // The same object has to come back: the dialog was hidden and shown again, not closed and
        // rebuilt.
        EXPECT_EQ(g_work_dlg, work) << row.command;
        EXPECT_TRUE(work->isVisible()) << row.command;
        EXPECT_FALSE(g_view_dlg && g_view_dlg->isVisible()) << row.command;
    }
    // Only 40054 can have written the file, because the other save was cancelled.
    EXPECT_TRUE(std::filesystem::exists(pos)) << "40054 saved";
    // Both hooks refer to a local lambda and are removed before it goes out of scope.
    set_preview_writer(nullptr);
    set_position_dialogs(nullptr, nullptr);
}

TEST_F(Main, HintsOnAgainClearsTheMask) {
    // Two separate bits, 0x80 and 0x08, so clearing just one of them would be noticed.
    g_win_placement[WP_HINT_MASK] = 0x88;
    app_command(40026);
    EXPECT_EQ(g_win_placement[WP_HINT_MASK], 0);
}

}  // namespace
}  // namespace rumo
