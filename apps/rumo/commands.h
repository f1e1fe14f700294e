// The main window's commands (menu 104 and the tool bar), callable without the menu. The work
// dialogs that later parts of the program provide are represented by pages that say so.
#pragma once

class QWidget;

namespace rumo {

class MainWindow;

// The main window the commands act on (set by the program at start; tests set their own).
void set_command_window(MainWindow* window);
MainWindow* command_window();

// Whether this version of the program has the command.
bool app_command_available(int command);

// Runs a command; returns 1 when it was run, 0 when the program has no such command.
int app_command(int command);

// Runs a calculation job (calc_run) with every window of the program disabled, so nothing can
// change or free the model while the worker uses it; the event loop keeps running meanwhile.
// `keep` (the calculation dialog, which offers the cancel) stays enabled and locks its own
// controls. Returns the run's exit code.
int frame_calc_run(int job, QWidget* keep = nullptr);
// True while frame_calc_run waits for its worker.
bool frame_calc_running();

// Installs the wait of calc_run: a local event loop until the worker has ended.
void install_calc_wait_pump();

// 1 while a result chapter holds a record; recomputed by app_update_menus.
extern int g_results_exist;

// Recomputes g_results_exist and sets the menu items and tool-bar controls for input or result
// mode, the project-centre start, the optional items and the undo ring.
void app_update_menus();

// The main window's title (app_title_text).
void app_set_title();

// Brings everything up to date after the whole model changed (loaded, generated, imported or
// restored): the test dialog, the sections, the self-weight case, all display lists, the
// position's stored view fitted to its nodes, the group states, menus, group title and window
// title, the result picture's scale, and the header's version.
void app_refresh();

// app_refresh at the opening of a position, then the ready text in the status bar.
void app_position_opened();

// After the model was replaced in place (undo restore, reload of the saved state, import): lists,
// symbols, title and groups follow the model, the camera stays, the work dialog reads anew.
void app_model_replaced();

// The view window's screen rectangle as used for the dialog positions.
void clamp_dialogs_into_view();

}  // namespace rumo
