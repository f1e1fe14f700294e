// Starting the other programs of the suite from rumo: the position is saved, the program runs
// while rumo's windows are hidden, and the position is read back or the import taken over. The one
// place that starts a process is launch_run_and_wait.
#pragma once

#include <functional>
#include <string>

#include "frame/launch_logic.h"

class QWidget;

namespace rumo {

// Starts the program with its argument list (never through a shell): shows the command first
// when the start option "call" is set, closes the work dialog and the display parameters, hides
// `owner` and its dialogs, waits for the program's end and shows them again. Returns 1 when the
// program ran; 0 when it could not be started, reported as "... konnte nicht gestartet werden"
// with nothing else changed. `exit_code`, when given, receives the program's exit code after it
// ran (-1 when a signal ended it; `signal_number` then receives its number, else 0); `kept`, when
// not empty, is a line the box adds when the program could not be started.
int launch_run_and_wait(QWidget* owner, const LaunchCommand& command, int* exit_code = nullptr,
                        const std::string& kept = {}, int* signal_number = nullptr);

// What the import programs hand back goes through the generators' reader. ask_mode(window, 3,
// preset) returns the signed import mode (0 nothing, 1 replace, 2 add; negative: the system only);
// read_model(file, with_loads) returns -1 when the file is missing. Unset: nothing is imported.
struct ImportHooks {
    std::function<int(QWidget* window, int kind, int preset)> ask_mode;
    std::function<int(const std::string& file, int with_loads)> read_model;
    // Reads and checks the file before the question; false after the failure was reported (the
    // import then ends and nothing changes). Unset: every file passes.
    std::function<bool(const std::string& file)> check;
};
void launch_set_import_hooks(ImportHooks hooks);

// The table input's exit code when it opened no position: it showed no sheet, changed nothing and
// has said why.
inline constexpr int kTableInputOpenedNothing = 1;

// The launches of the menu commands; `window` is the main window. Without an open position each
// says "Es ist keine Position geöffnet." and returns 0 with nothing written or started.
// Those that save the position first (table input, overview drawing, CAD interface, timber
// connections) close the work dialog and the display parameters before, so that what these still
// hold is saved too; when the save fails (it says why) they start nothing and return 0, and the
// model, the position's lock and its saved state stay as they were.
// The table input: the position is read back after it ended; an exit code other than 0 is
// reported, with the loss of the changes unless it opened nothing.
int launch_table_input(QWidget* window);
// The overview drawing. A drawing beside the position is replaced only when the user agrees and
// rumoze saves a new one over it; an end of rumoze by an exit code other than 0 or a signal is
// reported, with the drawing kept when it was to be replaced and is still the old one.
int launch_overview_drawing(QWidget* window);
int launch_cad_interface(QWidget* window);
// The import mode taken over (absolute value), 0 when nothing was imported or nothing ran.
int launch_import_program(QWidget* window, const char* word);
int launch_import_cad(QWidget* window);
// 1 after the library ran, 0 when it was refused.
int launch_timber_conn(QWidget* window);

}  // namespace rumo
