#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) as a user would:
#  1. on the sample position: the main window shows its menu and status bar (a picture of it is
#     taken and must not be blank); it is given the size 1000 x 700; "Position" > "Beenden" ends
#     the program without a save question (nothing was changed), with 0, and the position file is
#     unchanged. The next start shows the window at 1000 x 700. The pictures are kept in
#     RUMO_SHOT_DIR when that names a folder.
#  2. without a position: the open dialog appears; Escape cancels it and the program ends with 0.
# Usage: startup_xvfb_test.sh <rumo> <window_shot> <sample.rmo>
set -uo pipefail
rumo=$1 shot=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

# 1. Start on the sample position, give the window a size, and quit through the menu.
cp "$sample" "$work/portal.rmo"
before=$(md5sum < "$work/portal.rmo")
launch "$rumo" "$work/portal.rmo"
main_window
"$shot" "$main" "$out/rumo_main_window.png" || fail "the main window is blank"
xdotool windowsize --sync "$main" 1000 700 2>/dev/null || xdotool windowsize "$main" 1000 700
sleep 1
# Nothing was changed: "Beenden" ends the program without a question. Keys can get lost while the
# window is still settling: the menu is tried a few times.
no_question() {
  find_window "^KV-RUMO$" 2 > /dev/null && fail "a save question although nothing was changed"
}
quit_rumo no_question
rc=$?
[ "$rc" -eq 0 ] || fail "rumo ended with $rc after Beenden"
[ "$(md5sum < "$work/portal.rmo")" = "$before" ] || fail "the position changed although nothing was changed"

# The next start shows the window at the size it was given.
launch "$rumo" "$work/portal.rmo"
main_window "the second start"
size=$(xdotool getwindowgeometry "$main" | sed -n 's/^ *Geometry: //p')
[ "$size" = "1000x700" ] || fail "the second start shows the window at $size, not 1000x700"
"$shot" "$main" "$out/rumo_main_window_again.png" || fail "the main window is blank at the second start"
stop

# 2. No position: the question for one, cancelled.
rm -rf "$work/config"
launch "$rumo"
dialog=$(find_window "Neue Position anlegen") || fail "no open dialog"
press_until_ended "$dialog" Escape
ends_with 0 "the open dialog cancelled"
echo "1 passed, 0 failed"
