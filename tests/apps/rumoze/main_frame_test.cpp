// rumoze's main frame as the user meets it, on the offscreen platform over the sample position:
// menu 128 with its texts, ids and accelerators, the tool bars and their check buttons, the status
// bar, the title, the update rules on the real area and drawing, the undo and redo tool tips and
// commands, the close sequence with its question and the settings it stores, the three-way
// question box, the key relay and the keypad's decimal key, texts that fit, and the start-up's
// refusal without a CAD.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/rumoze/commands.h"
#include "apps/rumoze/frame_commands.h"
#include "apps/rumoze/main_window.h"
#include "apps/rumoze/rumoze_panes.h"
#include "apps/rumoze/startup.h"
#include "drawing/cad_context.h"
#include "drawing/dim_styles.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "drawing/drawing_model.h"
#include "drawing/dwo_doc.h"
#include "drawing/ui/colour_dialogs.h"
#include "drawing/ui/draw_area.h"
#include "drawing/ui/dwo_views.h"
#include "drawing/ui/edit_area.h"
#include "drawing/ui/option_tool_bar.h"
#include "drawing/ui/view_dialog.h"
#include "drawing/undo.h"
#include "drawing/view_layout.h"
#include "drawing/window_placement.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/sections_db/section_db.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/platform/qt/qt_test_app.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_room.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// The program's own panes over a working copy of the sample position, with the configuration
// folder, the host settings and rumoze's own settings in the test's folder.
class RumozeFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        keepCf = g_cfDir;
        keepDwo = g_dwoPath;
        g_cfDir = dir / "CF";
        pos = dir / "portal frame.rmo";
        fs::copy_file(RUMO_SAMPLE_POSITION, pos);
        RTFX_SetCurrentFile(("\"" + pos.string() + "\"").c_str());
        g_dwoPath = dir / "portal frame.dwo";
        ASSERT_TRUE(PrepareConfigFolder());
        InstallViewLayout();
        g_firstLayout = true;
    }
    void TearDown() override {
        frame.reset();
        doc.reset();
        if (g_section_db.project >= 0) TEQ_DB_Close(g_section_db.project);
        g_section_db.project = -1;
        dbm_free_chapters();
        g_cfDir = keepCf;
        g_dwoPath = keepDwo;
        g_dwoNewDrawing = false;
        g_firstLayout = true;
    }

    // A frame on a new document; the save question answers from `answers` and records its text.
    void open_frame() {
        frame.reset();
        doc = std::make_unique<CDwoDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        doc->askSaveChanges = [this](const std::string& text) -> int {
            questions.push_back(text);
            if (answers.empty()) return SAVE_NO;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        frame = std::make_unique<CMainFrame>(*doc, RumozePanes());
        ASSERT_TRUE(frame->Create());
        frame->resize(1000, 700);
        frame->show();
        QApplication::processEvents();
    }

    CDrawing& drawing() { return *frame->Drawing(); }
    EditAreaLogic& area() { return frame->Area()->Logic(); }

    // A frame on a position open read-only: the title says so; "Speichern" and "Ausgabe" are
    // greyed in the menu and on the bar, and neither Strg+S nor a click on them writes or says
    // anything.
    void expect_read_only_frame() {
        EXPECT_EQ(FrameTitle(), "KV-RUMO" + host_get("KV-Version/").value_or("?") + " - " +
                                    pos.string() + " (schreibgeschützt)");
        frame->UpdateCommandUi();
        ASSERT_GE(drawing().GetViewCount(), 1) << "with a view both would be offered";
        auto* file = frame->menuBar()->findChild<QMenu*>("&Datei");
        ASSERT_TRUE(file);
        int greyed = 0;
        for (QAction* a : file->actions()) {
            const int id = a->data().toInt();
            if (id == ID_SAVE || id == ID_OUTPUT) {
                EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
                ++greyed;
            } else if (id == ID_OPTIONS) {
                EXPECT_TRUE(a->isEnabled()) << "only what writes is greyed";
            }
        }
        EXPECT_EQ(greyed, 2);
        messages.boxes.clear();
        for (const int id : {ID_SAVE, ID_OUTPUT}) {
            QWidget* button = frame->StandardBar()->widgetForAction(frame->Action(id));
            ASSERT_TRUE(button) << id;
            EXPECT_FALSE(button->isEnabled()) << id;
            QTest::mouseClick(button, Qt::LeftButton);
        }
        frame->activateWindow();
        QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(messages.boxes.empty()) << messages.boxes[0].text;
        EXPECT_TRUE(frame->isVisible());
    }

    // Three undoable actions on the frame's drawing: a new view, a change of it, a new view.
    void three_actions() {
        CDrawing& d = drawing();
        CDrawingView base;
        ASSERT_TRUE(d.GetView(0, base));
        for (const int type : {UNDO_NEW, UNDO_CHANGE, UNDO_NEW}) {
            d.BeginUndoAction(type);
            if (type == UNDO_NEW) {
                CDrawingView v;
                v.Init(&d);
                v.AddViewMember(CViewMember{0, 0, 0});
                v.position.Set(10.0 * d.GetViewCount(), 5, 0);
                v.Recalc();
                d.AddView(v);
            } else {
                CDrawingView v;
                d.GetView(1, v);
                v.shiftX += 1;
                d.SetView(1, v);
            }
            d.EndUndoAction();
        }
    }

    test::TempDir dir;
    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    fs::path pos, keepCf, keepDwo;
    std::unique_ptr<CDwoDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::string> questions;
    std::vector<int> answers;
};

// The menu as the user reads it: per popup its title, then each item's id and text, "-" for a
// separator.
std::vector<std::string> menu_lines(QMenuBar* bar) {
    std::vector<std::string> lines;
    for (QAction* top : bar->actions()) {
        lines.push_back("[" + top->text().toStdString() + "]");
        for (QAction* a : top->menu()->actions())
            lines.push_back(a->isSeparator()
                                ? "-"
                                : a->objectName().toStdString() + " " + a->text().toStdString());
    }
    return lines;
}

TEST_F(RumozeFrame, MenuTextsAndIdsAsTheProgramHasThem) {
    open_frame();
    const std::vector<std::string> expected = {
        "[&Datei]",
        "57600 &Neu\tStrg+N",
        "32773 S&peichern\tStrg+S",
        "32775 &Voreinstellung...",
        "-",
        "32771 &Optionen...",
        "32772 &Ausgabe",
        "57665 &Beenden",
        "[&Bearbeiten]",
        "3204 Ansicht  &Neu",
        "3205 Ansichten &Verschieben",
        "3104 Ansichten &Löschen\tEntf",
        "3107 Ansicht &Ändern",
        "3203 &Ursprung setzen",
        "-",
        "3105 &Rückgängig\tStrg+Z",
        "3106 Wi&ederherstellen\tStrg+Y",
        "[&Ansicht]",
        "59392 &Symbolleiste",
        "59393 S&tatusleiste",
        "4006 &Ansichtsleiste",
        "4007 &Optionsleiste",
        "-",
        "3103 &Bildschirmfüllend",
        "3200 Ver&größern",
        "3201 Ver&kleinern",
        "3202 &Verschieben",
        "-",
        "32774 &Einstellungen...",
        "[&Hilfe]",
        "57667 &Hilfethemen",
        "-",
        "57664 &Info über KV-RUMO/ZE",
    };
    EXPECT_EQ(menu_lines(frame->menuBar()), expected);
}

TEST_F(RumozeFrame, EveryItemAndButtonHasACommand) {
    open_frame();
    std::vector<QAction*> offered;
    for (QAction* top : frame->menuBar()->actions())
        for (QAction* a : top->menu()->actions()) offered.push_back(a);
    for (QToolBar* bar : {frame->StandardBar(), frame->ViewBar()})
        for (QAction* a : bar->actions()) offered.push_back(a);
    for (QAction* a : offered) {
        if (a->isSeparator()) continue;
        EXPECT_TRUE(HasFrameCommand(a->data().toInt())) << a->objectName().toStdString();
    }
    EXPECT_FALSE(HasFrameCommand(4711));
}

TEST_F(RumozeFrame, AcceleratorsRunTheirCommands) {
    open_frame();
    const struct {
        int id;
        const char* keys;
    } rows[] = {{57600, "Ctrl+N"}, {32773, "Ctrl+S"}, {3106, "Ctrl+Y"},
                {3105, "Ctrl+Z"},  {32775, ""},       {3104, ""}};
    for (const auto& r : rows)
        EXPECT_EQ(frame->Action(r.id)->shortcut(), QKeySequence(QString(r.keys))) << r.id;
    // Ctrl+S typed in the frame saves the drawing.
    ASSERT_FALSE(fs::exists(g_dwoPath));
    frame->activateWindow();
    frame->Action(ID_SAVE)->trigger();
    EXPECT_TRUE(fs::exists(g_dwoPath));
    EXPECT_EQ(g_drawingChecksum, drawing().Checksum());
}

// The bar's buttons in order, 0 for a separator.
std::vector<int> bar_ids(QToolBar* bar) {
    std::vector<int> ids;
    for (QAction* a : bar->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    return ids;
}

TEST_F(RumozeFrame, ToolBarsWithTheirButtonsCaptionsAndPlaces) {
    open_frame();
    QToolBar* standard = frame->findChild<QToolBar*>("59392");
    QToolBar* views = frame->findChild<QToolBar*>("4006");
    QToolBar* options = frame->findChild<QToolBar*>("4007");
    ASSERT_TRUE(standard && views && options);
    EXPECT_EQ(bar_ids(standard), (std::vector<int>{57600, 32773, 32772, 0, 3204, 3205, 3104, 3203,
                                                   0, 3105, 3106, 0, 57664}));
    EXPECT_EQ(bar_ids(views), (std::vector<int>{3110, 3103, 3200, 3201, 3202}));
    EXPECT_EQ(standard->windowTitle(), "Standardleiste");
    EXPECT_EQ(views->windowTitle(), "Ansichtsleiste");
    EXPECT_EQ(options->windowTitle(), "Optionsleiste");
    EXPECT_EQ(frame->toolBarArea(standard), Qt::TopToolBarArea);
    EXPECT_EQ(frame->toolBarArea(options), Qt::TopToolBarArea);
    EXPECT_EQ(frame->toolBarArea(views), Qt::LeftToolBarArea);
    EXPECT_EQ(options->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // The option bar on the standard bar's row, to its right.
    EXPECT_EQ(options->geometry().top(), standard->geometry().top());
    EXPECT_GT(options->geometry().left(), standard->geometry().left());
    // Check buttons stay pressed in their mode; the others do not.
    for (QToolBar* bar : {standard, views})
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            const int id = a->data().toInt();
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            ASSERT_TRUE(button) << id;
            EXPECT_EQ(button->objectName().toInt(), id);
            const bool check =
                id == 3200 || id == 3201 || id == 3202 || id == 3203 || id == 3204 || id == 3205;
            EXPECT_EQ(button->isCheckable(), check) << id;
            EXPECT_FALSE(button->icon().isNull()) << id;
        }
    area().ToggleViewMode(ID_ZOOM_OUT);
    frame->UpdateCommandUi();
    auto* zoomOut = qobject_cast<QToolButton*>(views->widgetForAction(frame->Action(ID_ZOOM_OUT)));
    EXPECT_TRUE(zoomOut->isChecked());
    area().ToggleViewMode(ID_ZOOM_OUT);
    frame->UpdateCommandUi();
    EXPECT_FALSE(zoomOut->isChecked());
}

TEST_F(RumozeFrame, TitleStatusBarAndPrompts) {
    open_frame();
    EXPECT_EQ(FrameTitle(),
              "KV-RUMO" + host_get("KV-Version/").value_or("?") + " - " + pos.string());
    QLabel* prompt = frame->StatusPane(0);
    ASSERT_TRUE(prompt && frame->StatusPane(1));
    EXPECT_EQ(frame->statusBar()->objectName(), "59393");
    EXPECT_EQ(prompt->text(), "Drücken Sie F1, um Hilfe zu erhalten.");
    // The fly-by prompt of a button, and back to the idle text.
    QStatusTipEvent tip(frame->Action(ID_NEW_VIEW)->statusTip());
    QApplication::sendEvent(frame.get(), &tip);
    EXPECT_EQ(prompt->text(), "Neue Ansicht aus markierten Stäben erzeugen.");
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(frame.get(), &none);
    EXPECT_EQ(prompt->text(), "Drücken Sie F1, um Hilfe zu erhalten.");
    // The three panes in the two splitters, the first pane two thirds wide on a first start.
    auto* outer = frame->findChild<QSplitter*>("outer_splitter");
    auto* inner = frame->findChild<QSplitter*>("inner_splitter");
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer->widget(0), frame->Panes().view1);
    EXPECT_EQ(inner->widget(0), frame->Panes().view2);
    EXPECT_EQ(inner->widget(1), frame->Panes().view3);
}

TEST_F(RumozeFrame, UpdateRulesFollowTheAreaAndTheDrawing) {
    open_frame();
    ASSERT_EQ(drawing().GetViewCount(), 1) << "the base view of a first start";
    frame->UpdateCommandUi();
    EXPECT_FALSE(frame->Action(ID_DELETE_VIEWS)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_UNDO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_NEW_VIEW)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_SAVE)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_TOOLS_OFF)->isEnabled());
    // A mode switched on without marks is switched off by its rule.
    area().ToggleEditMode(ID_MOVE_VIEWS);
    frame->UpdateCommandUi();
    EXPECT_EQ(area().modes[AREA_MODE_MOVE], 0);
    EXPECT_FALSE(frame->Action(ID_MOVE_VIEWS)->isChecked());
    // With marked members the new view and the move are offered.
    area().markedMembers = 2;
    area().ToggleEditMode(ID_MOVE_VIEWS);
    frame->UpdateCommandUi();
    EXPECT_TRUE(frame->Action(ID_NEW_VIEW)->isEnabled());
    EXPECT_TRUE(frame->Action(ID_MOVE_VIEWS)->isChecked());
    EXPECT_TRUE(frame->Action(ID_TOOLS_OFF)->isEnabled());
    // The grid command toggles the drawing's grid.
    const int16_t grid = drawing().gridOn;
    frame->OnCommand(ID_GRID);
    EXPECT_NE(drawing().gridOn, grid);
    // The bar commands hide and show their bars, with the menu's check.
    frame->OnCommand(ID_VIEW_BAR);
    EXPECT_FALSE(frame->ViewBar()->isVisible());
    EXPECT_FALSE(frame->Action(ID_VIEW_BAR)->isChecked());
    frame->OnCommand(ID_OPTION_BAR);
    EXPECT_FALSE(frame->OptionBar()->isVisible());
    EXPECT_FALSE(frame->Action(ID_OPTION_BAR)->isChecked());
    frame->OnCommand(ID_VIEW_BAR);
    EXPECT_TRUE(frame->ViewBar()->isVisible());
    EXPECT_TRUE(frame->Action(ID_VIEW_BAR)->isChecked());
}

TEST_F(RumozeFrame, UndoAndRedoCarryTheirLevelsInTheToolTips) {
    open_frame();
    frame->UpdateCommandUi();
    auto* undoButton = frame->StandardBar()->widgetForAction(frame->Action(ID_UNDO));
    EXPECT_EQ(undoButton->toolTip(), "Rückgängig");
    three_actions();
    ASSERT_EQ(drawing().GetViewCount(), 3);
    frame->UpdateCommandUi();
    EXPECT_TRUE(frame->Action(ID_UNDO)->isEnabled());
    EXPECT_EQ(undoButton->toolTip(), "3. zurücknehmen: Ansicht/Neu");
    EXPECT_EQ(frame->Action(ID_REDO)->toolTip(), "Wiederherstellen");
    area().markedViews = 1;
    frame->OnCommand(ID_UNDO);
    EXPECT_EQ(drawing().GetViewCount(), 2);
    EXPECT_EQ(area().markedViews, 0) << "the counts are reset after a step";
    EXPECT_EQ(undoButton->toolTip(), "2. zurücknehmen: Ansicht/Ändern");
    EXPECT_EQ(frame->Action(ID_REDO)->toolTip(), "1. wiederherstellen: Ansicht/Neu");
    frame->OnCommand(ID_REDO);
    EXPECT_EQ(drawing().GetViewCount(), 3);
    EXPECT_FALSE(frame->Action(ID_REDO)->isEnabled());
}

TEST_F(RumozeFrame, NewAsksForChangesAndStartsFromTheBaseView) {
    open_frame();
    three_actions();
    const struct {
        const char* name;
        int answer;
        int views;
        bool written;
    } rows[] = {{"cancel keeps the drawing", SAVE_CANCEL, 3, false},
                {"yes saves, then only the base view", SAVE_YES, 1, true}};
    for (const auto& r : rows) {
        questions.clear();
        answers = {r.answer};
        frame->OnCommand(ID_FILE_NEW);
        EXPECT_EQ(questions.size(), 1u) << r.name;
        EXPECT_EQ(drawing().GetViewCount(), r.views) << r.name;
        EXPECT_EQ(fs::exists(g_dwoPath), r.written) << r.name;
    }
    EXPECT_FALSE(frame->Action(ID_UNDO)->isEnabled()) << "a new drawing has nothing to undo";
    // The saved file is not read again by "Neu".
    questions.clear();
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(drawing().GetViewCount(), 1);
}

TEST_F(RumozeFrame, AboutBoxListsTheModulesAndHelpSaysItIsMissing) {
    open_frame();
    const std::string about = AboutText();
    size_t at = 0;
    for (const char* module : {"rumoze.exe", "icad.exe", "teqext.dll", "teqreg.dll", "brixrtfx.dll",
                               "ladex.dll", "kvdom.dll"}) {
        const size_t found = about.find(module, at);
        ASSERT_NE(found, std::string::npos) << module << " in order";
        at = found;
    }
    EXPECT_NE(about.find("rumoze.exe\tV2017"), std::string::npos) << about;
    // The CAD program is not installed.
    EXPECT_NE(about.find("icad.exe\tnicht vorhanden"), std::string::npos) << about;
    QString shown;
    test::when_modal_opens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        shown = box->text();
        box->accept();
    });
    frame->OnCommand(ID_APP_ABOUT);
    EXPECT_EQ(shown.toStdString(), about);
    for (const int id : {ID_HELP_FINDER, ID_HELP}) {
        messages.boxes.clear();
        frame->OnCommand(id);
        ASSERT_EQ(messages.boxes.size(), 1u) << id;
        EXPECT_NE(messages.boxes[0].text.find("keine Hilfe installiert"), std::string::npos);
        EXPECT_NE(messages.boxes[0].text.find("rumoze.HLP"), std::string::npos);
    }
}

TEST_F(RumozeFrame, TheDialogCommandsWorkOnTheFirstPane) {
    open_frame();
    // The colour dialog starts from the area's own colours; its OK puts them back there.
    area().colours[AREA_COL_MEMBERS] = 0x00a0b0c0;
    bool sawAreaColours = false;
    test::when_modal_opens([&](QWidget* modal) {
        auto* dialog = qobject_cast<CColourDlg*>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), "402");
        sawAreaColours = dialog->Working() == area().colours;
        dialog->accept();
    });
    frame->OnCommand(ID_COLOURS);
    EXPECT_TRUE(sawAreaColours);
    EXPECT_EQ(area().colours[AREA_COL_MEMBERS], 0x00a0b0c0u);
    // The options sheet and the defaults dialog open over the frame and change nothing on Cancel.
    const struct {
        int id;
        const char* title;
    } rows[] = {{ID_OPTIONS, "Optionen"}, {ID_DEFAULTS, "Standardwerte"}};
    for (const auto& r : rows) {
        const int32_t before = drawing().Checksum();
        QString title;
        test::when_modal_opens([&](QWidget* modal) {
            title = modal->windowTitle();
            EXPECT_EQ(modal->parentWidget(), frame.get());
            static_cast<QDialog*>(modal)->reject();
        });
        frame->OnCommand(r.id);
        EXPECT_EQ(title, r.title) << r.id;
        EXPECT_EQ(drawing().Checksum(), before) << r.id;
    }
}

struct CloseRow {
    const char* name;
    bool changed;
    int answer;
    bool closes;
    bool written;
};

void PrintTo(const CloseRow& row, std::ostream* os) {
    *os << row.name;
}

class CloseSequence : public RumozeFrame, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(CloseSequence, AsksSavesAndStoresTheSettings) {
    const CloseRow& r = GetParam();
    open_frame();
    if (r.changed)
        three_actions();
    else
        g_drawingChecksum = drawing().Checksum();
    answers = {r.answer};
    area().colours[AREA_COL_GRID] = 0x123456;
    const bool closed = frame->close();
    EXPECT_EQ(closed, r.closes);
    if (r.changed) {
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Änderungen in \"" + g_dwoPath.string() + "\" speichern?");
    } else {
        EXPECT_TRUE(questions.empty());
    }
    EXPECT_EQ(fs::exists(g_dwoPath), r.written);
    if (r.written) {
        CDrawing back;
        back.Init(&doc->project, 0);
        ASSERT_EQ(ReadDwoFile(g_dwoPath.string(), &back), 1);
        EXPECT_EQ(back.GetViewCount(), drawing().GetViewCount());
    }
    const auto colours = GetProfileString("Settings", "ColSettings");
    const auto placement = GetProfileString("Settings", "MainWndPos");
    const auto bars = GetProfileString("Settings", "General");
    EXPECT_EQ(colours.has_value(), r.closes);
    EXPECT_EQ(placement.has_value(), r.closes);
    EXPECT_EQ(bars.has_value(), r.closes);
    if (colours) {
        EXPECT_EQ(*colours, FormatColSettings(area().colours));
    }
}

const CloseRow kCloseRows[] = {
    {"UnchangedClosesWithoutAQuestion", false, SAVE_NO, true, false},
    {"CancelKeepsTheWindowOpen", true, SAVE_CANCEL, false, false},
    {"NoClosesWithoutWriting", true, SAVE_NO, true, false},
    {"YesWritesTheDrawing", true, SAVE_YES, true, true},
};

INSTANTIATE_TEST_SUITE_P(Rumoze, CloseSequence, ::testing::ValuesIn(kCloseRows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RumozeFrame, AFailedSaveKeepsTheWindowOpenAndTheQuestionArmed) {
    g_dwoPath = dir / "gone" / "portal frame.dwo";
    open_frame();
    three_actions();
    answers = {SAVE_YES, SAVE_NO};
    EXPECT_FALSE(frame->close());
    ASSERT_FALSE(messages.boxes.empty());
    EXPECT_TRUE(messages.boxes.back().text.starts_with(
        "Fehler beim Öffnen der RUMO/ZE-Datei\n\" " + g_dwoPath.string() + "\".\n"))
        << messages.boxes.back().text;
    EXPECT_FALSE(GetProfileString("Settings", "MainWndPos")) << "nothing stored before it closes";
    // Asked again, and No then closes.
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(RumozeFrame, ColoursPlacementAndPanesComeBackAsStored) {
    const int panes[2] = {420, 260};
    WindowPlacement stored;
    stored.normal = {40, 30, 40 + 1100, 30 + 760};
    ASSERT_TRUE(SaveWindowPlacement(stored, PLACEMENT_MAIN, panes[0], panes[1]));
    ASSERT_TRUE(WriteProfileString("Settings", "ColSettings", "1,2,3"));
    open_frame();
    EXPECT_EQ(area().colours[0], 1u);
    EXPECT_EQ(area().colours[2], 3u);
    EXPECT_EQ(area().colours[3], kAreaDefaultColours[3])
        << "a colour without a number keeps its value";
    EXPECT_EQ(frame->Panes().view1->width(), panes[0]);
    EXPECT_EQ(frame->Panes().view2->height(), panes[1]);
    g_drawingChecksum = drawing().Checksum();
    ASSERT_TRUE(frame->close());
    const std::string text = GetProfileString("Settings", "ColSettings").value_or("");
    EXPECT_EQ(text.substr(0, 6), "1,2,3,");
    WindowPlacement back;
    int backPanes[2] = {};
    ASSERT_EQ(ScanWindowPlacement(GetProfileString("Settings", "MainWndPos").value_or(""), back,
                                  backPanes),
              12);
    EXPECT_EQ(backPanes[0], panes[0]);
    EXPECT_EQ(backPanes[1], panes[1]);
    // A second frame reads the same text back.
    open_frame();
    EXPECT_EQ(FormatColSettings(area().colours), text);
}

TEST_F(RumozeFrame, TheSaveQuestionHasThreeAnswers) {
    open_frame();
    const struct {
        const char* button;
        int answer;
    } rows[] = {{"yes", SAVE_YES}, {"no", SAVE_NO}, {"cancel", SAVE_CANCEL}};
    for (const auto& r : rows) {
        QString text;
        QStringList buttons;
        test::when_modal_opens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            text = box->text();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            box->findChild<QPushButton*>(r.button)->click();
        });
        EXPECT_EQ(AskSaveChangesBox(frame.get(), "Änderungen in \"x.dwo\" speichern?"), r.answer)
            << r.button;
        EXPECT_EQ(text, "Änderungen in \"x.dwo\" speichern?");
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
        buttons.clear();
    }
}

TEST_F(RumozeFrame, KeysReachTheFirstPaneFromAnywhereInTheFrame) {
    open_frame();
    auto* edit = new QLineEdit(frame->OptionBar());
    frame->OptionBar()->addWidget(edit);
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
    area().ToggleViewMode(ID_PAN);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &escape);
    EXPECT_EQ(area().modes[AREA_MODE_PAN], 0) << "Escape turns the tools off";
}

TEST(RumozeKeys, TheKeypadDecimalKeyTypesAPoint) {
    KeypadPointFilter filter;
    qApp->installEventFilter(&filter);
    QLineEdit edit;
    edit.show();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* text;
        const char* typed;
    } rows[] = {
        {"keypad comma of a German layout", Qt::Key_Comma, Qt::KeypadModifier, ",", "."},
        {"keypad point", Qt::Key_Period, Qt::KeypadModifier, ".", "."},
        {"the comma key stays a comma", Qt::Key_Comma, Qt::NoModifier, ",", ","},
    };
    for (const auto& r : rows) {
        edit.clear();
        QKeyEvent press(QEvent::KeyPress, r.key, r.mods, r.text);
        QApplication::sendEvent(&edit, &press);
        EXPECT_EQ(edit.text().toStdString(), r.typed) << r.name;
    }
    qApp->removeEventFilter(&filter);
}

TEST_F(RumozeFrame, NoTextIsCutAndAPictureIsTaken) {
    open_frame();
    const auto cuts = test::texts_without_room(frame.get());
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    QLabel* prompt = frame->StatusPane(0);
    EXPECT_GE(prompt->contentsRect().width(), prompt->fontMetrics().horizontalAdvance(
                                                  "Neue Ansicht aus markierten Stäben erzeugen."));
    const QImage image = frame->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(test::shot_path("rumoze_main_frame.png")));
}

// A device that cannot reach its CAD.
class NoCad final : public CCadDevice {
  public:
    int Connect() override { return 0; }
};

TEST_F(RumozeFrame, WithoutACadTheProgramEndsBeforeAnyWindow) {
    g_cad.SetDeviceFactory([] { return std::make_unique<NoCad>(); });
    EXPECT_EQ(rumoze_run({pos.string()}, RumozePanes()), RUMOZE_NO_CAD);
    g_cad.SetDeviceFactory(nullptr);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::error);
    EXPECT_EQ(messages.boxes[0].text, "Keine Verbindung zum CAD-System herstellbar!");
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<CMainFrame*>(w) && w->isVisible());
}

TEST_F(RumozeFrame, AnUnattendedStartTakesTheModelFromTheCommandLine) {
    // Another position is the host's current one; the command line names the sample.
    const fs::path other = dir / "other.rmo";
    fs::copy_file(pos, other);
    RTFX_SetCurrentFile(("\"" + other.string() + "\"").c_str());
    qputenv("RUMO_EXIT_AFTER_START", "1");
    const int code = rumoze_run({pos.string(), "-FromDRAF"}, RumozePanes());
    qunsetenv("RUMO_EXIT_AFTER_START");
    EXPECT_EQ(code, RUMOZE_OK);
    EXPECT_EQ(host_current_position(), pos);
    EXPECT_EQ(g_dwoPath, dir / "portal frame.dwo");
    EXPECT_TRUE(fs::exists(g_cfDir / "RUMOZE.CFG"));
    EXPECT_TRUE(messages.boxes.empty()) << messages.boxes[0].text;
}

// Started for a new drawing, rumoze does not read the file beside the position (here one that is
// no drawing, which a read would report) and leaves it as it is: only a save replaces it.
TEST_F(RumozeFrame, ANewDrawingLeavesTheOldFileUnread) {
    const fs::path old = dir / "portal frame.dwo";
    const struct {
        const char* name;
        std::vector<std::string> params;
        size_t boxes;
    } rows[] = {{"new drawing", {pos.string(), "-NewDrawing"}, 0},
                {"the file read", {pos.string()}, 1}};
    qputenv("RUMO_EXIT_AFTER_START", "1");
    for (const auto& r : rows) {
        { std::ofstream(old) << "die Zeichnung des Benutzers\n"; }
        messages.boxes.clear();
        EXPECT_EQ(rumoze_run(r.params, RumozePanes()), RUMOZE_OK) << r.name;
        EXPECT_EQ(messages.boxes.size(), r.boxes) << r.name;
        std::ifstream in(old);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "die Zeichnung des Benutzers\n") << r.name;
    }
    qunsetenv("RUMO_EXIT_AFTER_START");
}

// A click on each switch of the option bar in the running main window switches its flag of the
// drawing once, and the button shows it; a second click switches it back.
TEST_F(RumozeFrame, EachOptionBarSwitchSwitchesItsFlagOnceInTheMainWindow) {
    open_frame();
    auto* bar = frame->findChild<OptionToolBar*>("4007");
    ASSERT_NE(bar, nullptr);
    const struct {
        int id;
        int16_t CDrawing::*flag;
    } rows[] = {{3100, &CDrawing::gridOn},
                {3101, &CDrawing::gridSnapOn},
                {3102, &CDrawing::pointSnapOn},
                {3108, &CDrawing::screenLabels}};
    for (const auto& r : rows) {
        QAction* action = bar->Command(r.id);
        ASSERT_NE(action, nullptr) << r.id;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << r.id;
        for (int click = 1; click <= 2; ++click) {
            const int16_t before = drawing().*r.flag;
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(drawing().*r.flag, before ? 0 : 1) << r.id << " click " << click;
            EXPECT_EQ(action->isChecked(), drawing().*r.flag != 0) << r.id << " click " << click;
        }
    }
    // The spacing field follows its switch: the grid switched on enables the grid spacing.
    if (drawing().gridOn)
        QTest::mouseClick(bar->widgetForAction(bar->Command(3100)), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(bar->Edit(2100)->isEnabled());
    QTest::mouseClick(bar->widgetForAction(bar->Command(3100)), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(drawing().gridOn, 1);
    EXPECT_TRUE(bar->Edit(2100)->isEnabled());
}

// Strg+Z typed in a spacing field undoes the drawing's last step (a deleted view comes back),
// not the field's typing; Strg+Y redoes it.
TEST_F(RumozeFrame, UndoKeysInASpacingFieldActOnTheDrawing) {
    open_frame();
    three_actions();
    const int views = drawing().GetViewCount();
    ASSERT_EQ(views, 3);
    // A view deleted: marked and deleted as the command does.
    drawing().BeginUndoAction(UNDO_DELETE);
    ASSERT_EQ(drawing().DeleteView(2), 1);
    drawing().EndUndoAction();
    ASSERT_EQ(drawing().GetViewCount(), 2);
    auto* bar = frame->findChild<OptionToolBar*>("4007");
    if (!drawing().gridOn) frame->OnCommand(ID_GRID);
    bar->UpdateCmdUI();
    QLineEdit* edit = bar->Edit(2100);
    ASSERT_TRUE(edit->isEnabled());
    frame->activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(edit, "7");
    const QString typed = edit->text();
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(drawing().GetViewCount(), 3) << "the deleted view is back";
    EXPECT_EQ(edit->text(), typed) << "the field's typing is not undone";
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(drawing().GetViewCount(), 2) << "and deleted again";
    // One step per key: the deletion comes back, then the last new view goes.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(drawing().GetViewCount(), 3);
    EXPECT_EQ(drawing().GetUndoLevel(0), 2) << "three steps left";
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(drawing().GetViewCount(), 2) << "the last new view is taken back";
    EXPECT_EQ(drawing().GetUndoLevel(0), 1);
}

// Typed key by key: a comma is the decimal point in the option bar's fields and in the sheets'
// number fields; a point stays a point under a German locale.
TEST_F(RumozeFrame, TypedDecimalCommasAndPointsAreTaken) {
    const std::string keepNumeric = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const QLocale keepLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open_frame();
    auto* bar = frame->findChild<OptionToolBar*>("4007");
    if (!drawing().gridOn) frame->OnCommand(ID_GRID);
    if (!drawing().pointSnapOn) frame->OnCommand(ID_POINT_SNAP);
    bar->UpdateCmdUI();
    const struct {
        int edit;
        const char* typed;
        double CDrawing::*value;
        double want;
        const char* shown;
    } rows[] = {{2100, "0,5", &CDrawing::gridSpacing, 0.5, "0.500"},
                {2100, "0.25", &CDrawing::gridSpacing, 0.25, "0.250"},
                {2102, "1,125", &CDrawing::snapRadius, 1.125, "1.125"}};
    for (const auto& r : rows) {
        QLineEdit* edit = bar->Edit(r.edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, r.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(drawing().*r.value, r.want) << r.typed << (german ? " (German)" : "");
        EXPECT_EQ(edit->text().toStdString(), r.shown) << r.typed;
    }
    // "Raster/Punktschnapp" of the options sheet: the grid spacing typed with a comma.
    test::when_modal_opens([](QWidget* modal) {
        auto* tabs = modal->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        auto* field = tabs->currentWidget()->findChild<QLineEdit*>("1050");
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, "1,5");
        auto* ok = modal->findChild<QPushButton*>("1");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    frame->Action(ID_OPTIONS)->trigger();
    EXPECT_EQ(drawing().gridSpacing, 1.5);
    EXPECT_TRUE(messages.boxes.empty()) << messages.boxes[0].text;
    QLocale::setDefault(keepLocale);
    std::setlocale(LC_NUMERIC, keepNumeric.c_str());
}

// OK in "Optionen" after only looking at its pages changes nothing: the drawing is not marked as
// changed, with a new style file (which names the default's dimension style) and with an older
// one that holds fewer styles than the default's index.
TEST_F(RumozeFrame, LookingThroughTheOptionsChangesNothing) {
    const struct {
        const char* name;
        const char* styleFile;  // nullptr: none yet, the program makes it
        int shownStyle;
        const char* shownName;
    } rows[] = {{"new style file", nullptr, 4, "Bemassung4"},
                {"one style only",
                 "Default \t0 \t200 \t1 \t0.75 \tCONTINUOUS \tMSTRICH \t0.1 \t1 "
                 "\t7 \t7 \tCONTINUOUS \tSTANDARD \t0.15 \t0 \t0.5\r\n",
                 -1, ""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        g_dimStyles.clear();
        fs::remove(g_cfDir / "DRAFBem.def");
        if (r.styleFile) std::ofstream(g_cfDir / "DRAFBem.def", std::ios::binary) << r.styleFile;
        ASSERT_TRUE(g_cad.Connect());
        open_frame();
        const int32_t before = drawing().Checksum();
        ASSERT_EQ(g_settings.dimStyle, 4);
        int shown = -2;
        QString shownName;
        test::when_modal_opens([&](QWidget* modal) {
            auto* tabs = modal->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
            }
            auto* styles = tabs->widget(4)->findChild<QComboBox*>("1150");
            ASSERT_NE(styles, nullptr);
            shown = styles->currentIndex();
            shownName = styles->currentText();
            QTest::mouseClick(modal->findChild<QPushButton*>("1"), Qt::LeftButton);
        });
        frame->Action(ID_OPTIONS)->trigger();
        EXPECT_EQ(shown, r.shownStyle);
        EXPECT_EQ(shownName.toStdString(), r.shownName);
        EXPECT_EQ(g_settings.dimStyle, 4);
        EXPECT_EQ(drawing().Checksum(), before) << "nothing was changed";
        g_cad.Disconnect();
    }
    g_dimStyles.clear();
}

// The colour chooser of a swatch speaks German, as the program does.
TEST_F(RumozeFrame, TheSwatchColourChooserIsGerman) {
    InstallQtTranslations();
    open_frame();
    QStringList buttons;
    test::when_modal_opens([&](QWidget* modal) {
        auto* dialog = qobject_cast<CColourDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        test::when_modal_opens([&](QWidget* chooser) {
            for (QPushButton* b : chooser->findChildren<QPushButton*>())
                if (b->isVisible()) buttons << b->text();
            EXPECT_TRUE(chooser->grab().save(test::shot_path("rumoze_colour_chooser.png")));
            static_cast<QDialog*>(chooser)->reject();
        });
        QTest::mouseClick(dialog->Swatch(0), Qt::LeftButton);
        dialog->reject();
    });
    frame->Action(ID_COLOURS)->trigger();
    EXPECT_TRUE(buttons.contains("Abbrechen")) << buttons.join("|").toStdString();
    EXPECT_FALSE(buttons.contains("Cancel")) << buttons.join("|").toStdString();
}

// After OK in the view dialog the new view waits for the click that places it: the status bar
// says so until the click, then shows the idle text again.
TEST_F(RumozeFrame, TheStatusBarSaysThatANewViewWaitsForItsPlace) {
    open_frame();
    auto* first = static_cast<CDwoView1*>(frame->Panes().view1);
    first->runViewDialog = [](CViewDlg& dialog) {
        dialog.accept();
        return true;
    };
    CPoint3D lo, hi;
    ASSERT_EQ(drawing().GetViewRect(0, lo, hi), 1);
    ASSERT_GT(area().PickMarks(lo, hi, 0), 0);
    area().CommitMarks(1);
    ASSERT_GT(area().markedMembers, 0);
    frame->UpdateCommandUi();
    QLabel* prompt = frame->StatusPane(0);
    QTest::mouseClick(frame->StandardBar()->widgetForAction(frame->Action(ID_NEW_VIEW)),
                      Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(area().modes[AREA_MODE_NEW_VIEW], 1);
    EXPECT_EQ(prompt->text().toStdString(),
              "Klicken Sie in die Zeichnung, um die neue Ansicht abzulegen (Esc bricht ab).");
    EXPECT_GE(prompt->contentsRect().width(),
              prompt->fontMetrics().horizontalAdvance(prompt->text()));
    // A fly-by prompt in between, and back to the placing text.
    QStatusTipEvent tip(frame->Action(ID_SAVE)->statusTip());
    QApplication::sendEvent(frame.get(), &tip);
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(frame.get(), &none);
    EXPECT_EQ(prompt->text().toStdString(),
              "Klicken Sie in die Zeichnung, um die neue Ansicht abzulegen (Esc bricht ab).");
    // The click places it.
    QWidget* control = &first->Area().Control();
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    QApplication::processEvents();
    frame->UpdateCommandUi();
    EXPECT_EQ(drawing().GetViewCount(), 2);
    EXPECT_EQ(prompt->text().toStdString(), "Drücken Sie F1, um Hilfe zu erhalten.");
}

// The real rumoze in a process of its own, offscreen, on the test's position and settings.
class RumozeProcess {
  public:
    RumozeProcess(const fs::path& position, bool unattended) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("RUMO_CONFIG_DIR", QString::fromStdString(host_config_dir().string()));
        if (unattended)
            env.insert("RUMO_EXIT_AFTER_START", "1");
        else
            env.remove("RUMO_EXIT_AFTER_START");
        process_.setProcessEnvironment(env);
        process_.setProgram(RUMOZE_PROGRAM);
        process_.setArguments({QString::fromStdString(position.string())});
        process_.start();
    }
    ~RumozeProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(-1);
        }
    }
    // Waits until the program holds the position's lock; false when it ended first.
    bool HoldsLock(const fs::path& position) {
        while (process_.state() != QProcess::NotRunning || process_.waitForStarted(-1)) {
            const auto holder = position_lock_holder(position);
            if (holder && holder->pid == process_.processId()) return true;
            if (process_.waitForFinished(50)) return false;
        }
        return false;
    }
    int Finish(std::string* errors) {
        process_.waitForFinished(-1);
        if (errors) *errors = process_.readAllStandardError().toStdString();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    qint64 Pid() const { return process_.processId(); }

  private:
    QProcess process_;
};

// Two rumoze on one position: the second is told which rumoze holds it; it ends, or opens the
// position read-only, marked in its title, with saving and the output greyed; closing with "Ja"
// is refused with the holder's name and the drawing file stays as the holder has it.
TEST_F(RumozeFrame, ASecondRumozeIsToldWhoHoldsThePositionAndOnlyReads) {
    RumozeProcess holder(pos, false);
    ASSERT_TRUE(holder.HoldsLock(pos)) << "the first rumoze took the lock";
    EXPECT_TRUE(fs::exists(fs::path(pos.string() + ".~lck")));
    const std::string who = "rumoze (Prozess " + std::to_string(holder.Pid());

    // Declined: the program ends without a window.
    messages.answer(0);
    qputenv("RUMO_EXIT_AFTER_START", "1");
    EXPECT_EQ(rumoze_run({pos.string()}, RumozePanes()), RUMOZE_NOT_STARTED);
    qunsetenv("RUMO_EXIT_AFTER_START");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::question);
    EXPECT_NE(messages.boxes[0].text.find("\"" + pos.string() + "\" wird gerade von " + who),
              std::string::npos)
        << messages.boxes[0].text;
    EXPECT_NE(messages.boxes[0].text.find("schreibgeschützt geöffnet werden?"), std::string::npos);

    // Read-only.
    messages.boxes.clear();
    messages.answer(1);
    PositionLock lock;
    ASSERT_EQ(ClaimPosition(pos, lock), PositionClaim::read_only);
    EXPECT_FALSE(lock.held());
    std::ofstream(g_dwoPath, std::ios::binary) << "the holder's drawing";
    open_frame();
    three_actions();
    expect_read_only_frame();
    EXPECT_FALSE(fs::exists(fs::path(g_dwoPath).replace_extension(g_cad.FileExtension())));
    // Closing with "Ja" cannot save: the window stays; "Nein" closes.
    answers = {SAVE_YES, SAVE_NO};
    messages.boxes.clear();
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(test::slurp_bytes(g_dwoPath.string()), "the holder's drawing");
    position_mark_read_only(pos, false);

    // The holder's own save is its to make: it still holds the lock.
    const auto still = position_lock_holder(pos);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->pid, holder.Pid());
}

// The other way round: while this rumoze holds the position, a second rumoze process is told so
// and, unattended (every question answered No), ends without opening it.
TEST_F(RumozeFrame, ASecondRumozeProcessLeavesAHeldPositionAlone) {
    PositionLock lock;
    ASSERT_EQ(ClaimPosition(pos, lock), PositionClaim::taken);
    ASSERT_TRUE(lock.held());
    RumozeProcess second(pos, true);
    std::string errors;
    EXPECT_EQ(second.Finish(&errors), RUMOZE_NOT_STARTED);
    EXPECT_NE(errors.find("wird gerade von rumoze (Prozess " + std::to_string(::getpid())),
              std::string::npos)
        << errors;
    lock.release();
    // Free again, the second one starts.
    RumozeProcess third(pos, true);
    EXPECT_EQ(third.Finish(&errors), RUMOZE_OK) << errors;
}

// A folder, a pipe or a link in the lock file's place: nothing would keep another program off the
// position, so rumoze opens it read-only without a question; one box names the lock file and why.
TEST_F(RumozeFrame, ALockThatCannotBeMadeOpensThePositionReadOnly) {
    const fs::path lock_file = position_lock_file(pos);
    for (const test::OddFile kind : test::kOddFiles) {
        SCOPED_TRACE(test::odd_file_name(kind));
        test::make_odd_file(lock_file, kind);
        const std::string reason =
            kind == test::OddFile::endless
                ? " ist eine symbolische Verknüpfung auf /dev/zero, keine gewöhnliche Datei."
                : " ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät).";
        messages.boxes.clear();
        PositionLock lock;
        ASSERT_EQ(ClaimPosition(pos, lock), PositionClaim::read_only);
        EXPECT_FALSE(lock.held());
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning);
        EXPECT_EQ(messages.boxes[0].text,
                  "Die Position \"" + pos.string() +
                      "\" kann nicht gesperrt werden; sie ist schreibgeschützt geöffnet.\n"
                      "Die Sperrdatei " +
                      lock_file.string() + reason);
        open_frame();
        expect_read_only_frame();
        EXPECT_TRUE(frame->close());
        position_mark_read_only(pos, false);
    }
    std::error_code ec;
    fs::remove_all(lock_file, ec);
}

// While rumo holds its position (outside a launch of rumoze), rumoze says that rumo has it; opened
// read-only, its title says so and its drawing is neither saved nor output.
TEST_F(RumozeFrame, APositionRumoHoldsOpensOnlyReadOnly) {
    // rumo in a process of its own: it takes the lock as rumo does and holds it until told.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t rumo = ::fork();
    if (rumo == 0) {
        // Only the parent writes to `go`: its end makes the read return.
        ::close(ready[0]);
        ::close(go[1]);
        PositionLock lock;
        const char c = lock.acquire(pos, "rumo") == PositionLock::Result::taken ? 'h' : 'n';
        char g = 0;
        if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &g, 1) != 1) ::_exit(1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'h');
    const std::string who = "rumo (Prozess " + std::to_string(rumo);
    messages.answer(1);
    PositionLock lock;
    ASSERT_EQ(ClaimPosition(pos, lock), PositionClaim::read_only);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find("wird gerade von " + who), std::string::npos)
        << messages.boxes[0].text;
    open_frame();
    expect_read_only_frame();
    // Closing with "Ja" cannot save either, and says who has the position.
    answers = {SAVE_YES, SAVE_NO};
    drawing().gridOn = !drawing().gridOn;
    messages.boxes.clear();
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find("Sie wird von " + who), std::string::npos)
        << messages.boxes[0].text;
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(fs::exists(g_dwoPath));
    position_mark_read_only(pos, false);
    const char g = 'g';
    EXPECT_EQ(::write(go[1], &g, 1), 1);
    int status = 0;
    ::waitpid(rumo, &status, 0);
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

}  // namespace
}  // namespace rumo
