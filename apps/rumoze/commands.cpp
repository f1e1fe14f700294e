// The command table of the main frame.
#include "apps/rumoze/commands.h"

#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

#include "apps/rumoze/frame_commands.h"
#include "apps/rumoze/main_window.h"
#include "drawing/cad_context.h"
#include "drawing/draw_paths.h"
#include "drawing/draw_settings.h"
#include "drawing/drawing_access.h"
#include "drawing/drawing_file.h"
#include "drawing/dwo_doc.h"
#include "drawing/option_pages.h"
#include "drawing/ui/colour_dialogs.h"
#include "drawing/ui/edit_area.h"
#include "drawing/ui/help_button.h"
#include "drawing/ui/option_sheets.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"

namespace rumo {

namespace {

using Run = void (*)(CMainFrame& frame, int id);

// Ties command ids to handlers of one common signature, so that the menu, the bars or any other
// caller need only an id and the frame. A lookup walks the table and calls the handler with the
// same id it matched, which lets one handler serve several commands. Handlers that work on the
// drawing or the edit area fetch it from the frame on each call and do nothing when there is none.
// Pane work goes through the frame's factory functions, each tested before it is called because it
// may be unset.
struct FrameCommandEntry {
    int id;
    Run run;
};

// The area's own toggles and modes.
void area_command(CMainFrame& frame, int id) {
    CEditArea* area = frame.Area();
    if (!area) return;
    EditAreaLogic& logic = area->Logic();
    switch (id) {
        case ID_GRID:
            logic.ToggleGrid();
            break;
        case ID_GRID_SNAP:
            logic.ToggleGridSnap();
            break;
        case ID_POINT_SNAP:
            logic.TogglePointSnap();
            break;
        case ID_LABELS:
            logic.ToggleLabels();
            break;
        case ID_FIT:
            logic.FitAndRedraw();
            break;
        case ID_TOOLS_OFF:
            logic.ToolsOff();
            break;
        // The table sends zoom in, zoom out and pan here. An id newly routed to this handler
        // without a case of its own would be treated as a view mode as well.
        default:
            frame.ActivateFirstPane();
            logic.ToggleViewMode(id);
            break;
    }
}

void pane_command(CMainFrame& frame, int id) {
    // A range test on the id values: renumbering the commands from ID_ORIGIN to ID_MOVE_VIEWS
    // changes which of them bring the first pane to the front.
    if (id >= ID_ORIGIN && id <= ID_MOVE_VIEWS) frame.ActivateFirstPane();
    if (frame.Factory().command && frame.Panes().view1)
        frame.Factory().command(frame.Panes().view1, id);
}

void undo_redo(CMainFrame& frame, int id) {
    CDrawing* drawing = frame.Drawing();
    CEditArea* area = frame.Area();
    // Direction 1 is redo, 0 is undo. When no step was taken, the modes, counts and panes stay as
    // they are.
    if (!drawing || !drawing->UndoRedo(id == ID_REDO ? 1 : 0)) return;
    // Modes and counts are reset before the panes refresh, so that the refresh finds them cleared.
    // A missing area does not stop the refresh.
    if (area) {
        area->Logic().ResetModes();
        area->Logic().ResetCounts();
    }
    if (frame.Factory().refresh) frame.Factory().refresh(frame.Panes());
}

void save(CMainFrame& frame, int) {
    if (CDrawing* drawing = frame.Drawing()) SaveDrawingFile(g_dwoPath, drawing);
}

std::function<void()> fit_and_redraw(CMainFrame& frame) {
    // Holds the frame by reference, so the function must not outlive it; the area is looked up
    // only when the function runs.
    return [&frame] {
        if (CEditArea* area = frame.Area()) area->Logic().FitAndRedraw();
    };
}

void options(CMainFrame& frame, int) {
    CDrawing* drawing = frame.Drawing();
    if (!drawing) return;
    OptionSheetHooks hooks;
    hooks.fitAndRedraw = fit_and_redraw(frame);
    hooks.showSpacings = [&frame] {
        if (frame.Factory().showSpacings) frame.Factory().showSpacings(frame.OptionBar());
    };
    RunOptionsSheet(&frame, *drawing, g_settings, ReadCadStyleLists(g_cad), hooks);
}

void colours(CMainFrame& frame, int) {
    if (CEditArea* area = frame.Area())
        RunColourDialog(&frame, area->Logic().colours, fit_and_redraw(frame));
}

void defaults(CMainFrame& frame, int) {
    if (CDrawing* drawing = frame.Drawing())
        RunDefaultsDialog(&frame, *drawing, fit_and_redraw(frame));
}

void toggle_bar(CMainFrame& frame, int id) {
    QWidget* bar = id == ID_VIEW_BAR       ? frame.ViewBar()
                   : id == ID_OPTION_BAR   ? frame.OptionBar()
                   : id == ID_VIEW_TOOLBAR ? frame.StandardBar()
                                           : static_cast<QWidget*>(frame.statusBar());
    // isVisibleTo asks whether the bar would show with its frame. Plain isVisible is false for
    // every bar while the frame is hidden, and the toggle would then only ever show bars.
    if (bar) bar->setVisible(!bar->isVisibleTo(&frame));
}

// "&Neu": the document loads the model again (asking first for unsaved changes); the panes then
// start a new drawing.
void new_document(CMainFrame& frame, int) {
    // A false result ends the command before the panes are touched, so they keep showing the
    // present drawing.
    if (!frame.Doc().OnNewDocument()) return;
    if (frame.Factory().initialUpdate) frame.Factory().initialUpdate(frame.Panes());
}

void exit_program(CMainFrame& frame, int) {
    // Goes through the window's close event, so the frame can still refuse to close.
    frame.close();
}

void about(CMainFrame& frame, int) {
    ShowAboutBox(&frame);
}

// No help file is installed with the programs.
void help(CMainFrame&, int) {
    ShowMissingHelp();
}

// Each id belongs here once: the lookup stops at the first match, and a second entry would never
// run.
constexpr FrameCommandEntry kCommands[] = {
    {ID_GRID, area_command},
    {ID_GRID_SNAP, area_command},
    {ID_POINT_SNAP, area_command},
    {ID_FIT, area_command},
    {ID_DELETE_VIEWS, pane_command},
    {ID_UNDO, undo_redo},
    {ID_REDO, undo_redo},
    {ID_CHANGE_VIEW, pane_command},
    {ID_LABELS, area_command},
    {ID_TOOLS_OFF, area_command},
    {ID_ZOOM_IN, area_command},
    {ID_ZOOM_OUT, area_command},
    {ID_PAN, area_command},
    {ID_ORIGIN, pane_command},
    {ID_NEW_VIEW, pane_command},
    {ID_MOVE_VIEWS, pane_command},
    {ID_OPTIONS, options},
    {ID_OUTPUT, pane_command},
    {ID_SAVE, save},
    {ID_COLOURS, colours},
    {ID_DEFAULTS, defaults},
    {ID_VIEW_BAR, toggle_bar},
    {ID_OPTION_BAR, toggle_bar},
    {ID_VIEW_TOOLBAR, toggle_bar},
    {ID_VIEW_STATUS_BAR, toggle_bar},
    {ID_FILE_NEW, new_document},
    {ID_APP_EXIT, exit_program},
    {ID_APP_ABOUT, about},
    {ID_HELP_FINDER, help},
    {ID_HELP, help},
    {ID_CONTEXT_HELP, help},
    {ID_DEFAULT_HELP, help},
};

}  // namespace

bool RunFrameCommand(CMainFrame& frame, int id) {
    for (const FrameCommandEntry& c : kCommands) {
        if (c.id != id) continue;
        c.run(frame, id);
        // True says only that the id is in the table; the handler may have done nothing, such as a
        // save without a drawing.
        return true;
    }
    return false;
}

bool HasFrameCommand(int id) {
    for (const FrameCommandEntry& c : kCommands)
        if (c.id == id) return true;
    return false;
}

std::string AboutText() {
    static constexpr const char* kModules[] = {"rumoze.exe", "icad.exe",     "teqext.dll",
                                               "teqreg.dll", "brixrtfx.dll", "ladex.dll",
                                               "kvdom.dll"};
    // This line break and the one that starts each module's line leave an empty line below the
    // program name.
    std::string text = FrameString(STR_APP_NAME) + "\n";
    for (const char* module : kModules) {
        const std::string version =
            host_get(std::string("KV-Version/") + module).value_or("nicht vorhanden");
        text += std::string("\n") + module + "\t" + version;
    }
    return text;
}

void ShowAboutBox(QWidget* parent) {
    QMessageBox box(parent);
    box.setObjectName("about");
    box.setWindowTitle(QString::fromStdString("Info über " + FrameString(STR_APP_NAME)));
    box.setText(QString::fromStdString(AboutText()));
    box.exec();
}

}  // namespace rumo
