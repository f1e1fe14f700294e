// rumo's start and end: host services, settings, the main window, the companion version checks,
// the position to open, the object dialog, the event loop, and storing the settings at the end.
#pragma once

class QTranslator;

namespace rumo {

// Qt's own texts (file dialog, standard buttons) in German when the program's input language is
// German: installs Qt's German translation into the application, which owns it, and returns it;
// nullptr for another language or when the translation is not installed on the machine.
QTranslator* install_qt_translations();

// The view as the program wires it before its main window: the scene reads the program's display
// settings and system record and draws every frame of the view; picks reach the dialogs, and the
// display dialog and group changes repaint the view. Without it the view draws only its
// background and axis symbol. remove_view_wiring undoes it.
void install_view_wiring();
void remove_view_wiring();

// What the program keeps of its settings at its end (its own settings, the window placements and
// the colours), written to the settings file in one go: once, and only when a value changed.
void store_settings_at_end();

// The program; returns its exit code: 0 after a normal end or when the user cancels the opening
// of a position, -1 when a companion module is too old. With the environment variable
// RUMO_EXIT_AFTER_START set it shows no hint, prints the window title and ends with 0 as soon as
// its event loop runs, as "Beenden" ends with the save question answered No (an unattended
// start).
int rumo_main(int argc, char** argv);

}  // namespace rumo
