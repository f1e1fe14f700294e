// rumoze's main frame as the user meets it, on the offscreen platform over the sample position:
// menu 128 with its texts, ids and accelerators, the tool bars and their check buttons, the status
// bar, the title, the update rules on the real area and drawing, the undo and redo tool tips and
// commands, the close sequence with its question and the settings it stores, the three-way
// question box, the key relay and the keypad's decimal key, texts that fit, and the start-up's
// refusal without a CAD.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/rumoze/commands.h"
#include "apps/rumoze/frame_commands.h"
#include "apps/rumoze/main_window.h"
#include "apps/rumoze/rumoze_panes.h"
#include "apps/rumoze/startup.h"
#include "drawing/cad_context.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "drawing/drawing_model.h"
#include "drawing/dwo_doc.h"
#include "drawing/ui/colour_dialogs.h"
#include "drawing/ui/edit_area.h"
#include "drawing/undo.h"
#include "drawing/view_layout.h"
#include "drawing/window_placement.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/platform/qt/qt_test_app.h"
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
    // The CAD program is not installed here.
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
    EXPECT_NE(messages.boxes.back().text.find("Fehler beim Öffnen der RUMO/ZE-Datei"),
              std::string::npos);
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

}  // namespace
}  // namespace rumo
