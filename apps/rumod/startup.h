// rumod, the table input: starts on the host's current position, shows the sheet, writes the
// position when the user confirms, and ends.
#pragma once

namespace rumo {

// The program's run inside an existing QApplication: opens the position, runs the sheet modally
// and lets everything go; returns the exit code (TableInputExit). With the environment variable
// RUMO_EXIT_AFTER_START set the sheet is confirmed with OK as soon as it runs, and given up when
// that save fails (an unattended start; rumod_main then shows no message boxes).
int rumod_run();

// The program; returns its exit code.
int rumod_main(int argc, char** argv);

}  // namespace rumo
