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
// Returns the run's exit code.
int frame_calc_run(int job);
// True while frame_calc_run waits for its worker.
bool frame_calc_running();

// Installs the wait of calc_run: a local event loop until the worker has ended.
void install_calc_wait_pump();

// After a position was opened (at start and by "Öffnen... / Neu..."): the view takes the
// position's stored view, or the default one, fitted to its nodes; the symbols follow the model's
// size; the title names the position; the status bar shows the ready text again.
void app_position_opened();

// After the model was replaced in place (undo restore, reload of the saved state, import): lists,
// symbols, title and groups follow the model, the camera stays, the work dialog reads anew.
void app_model_replaced();

// The view window's screen rectangle as used for the dialog positions.
void clamp_dialogs_into_view();

}  // namespace rumo
