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
"$rumo" "$work/portal.rmo" &
pid=$!
main=$(find_window "^KV-RUMO/3D|^KV-RUMO/ER") || fail "no main window"
sleep 1
"$shot" "$main" "$out/rumo_main_window.png" || fail "the main window is blank"
xdotool windowsize --sync "$main" 1000 700 2>/dev/null || xdotool windowsize "$main" 1000 700
sleep 1
# Nothing was changed: "Beenden" ends the program without a question. Keys can get lost while the
# window is still settling: try the menu a few times.
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  # Alt+P is the view's key for landscape printing, so the menu bar is reached with Alt alone.
  xdotool key --clearmodifiers alt
  sleep 0.5
  xdotool key Down
  sleep 0.5
  xdotool key Up Return
  sleep 1
  kill -0 "$pid" 2>/dev/null || break
  find_window "^KV-RUMO$" 2 > /dev/null && fail "a save question although nothing was changed"
  xdotool key Escape Escape
done
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "rumo ended with $rc after Beenden"
[ "$(md5sum < "$work/portal.rmo")" = "$before" ] || fail "the position changed although nothing was changed"

# The next start shows the window at the size it was given.
"$rumo" "$work/portal.rmo" &
pid=$!
main=$(find_window "^KV-RUMO/3D|^KV-RUMO/ER") || fail "no main window at the second start"
sleep 1
size=$(xdotool getwindowgeometry "$main" | sed -n 's/^ *Geometry: //p')
[ "$size" = "1000x700" ] || fail "the second start shows the window at $size, not 1000x700"
"$shot" "$main" "$out/rumo_main_window_again.png" || fail "the main window is blank at the second start"
kill "$pid"
wait "$pid" 2>/dev/null
pid=""

# 2. No position: the question for one, cancelled.
rm -rf "$work/config"
"$rumo" &
pid=$!
dialog=$(find_window "Neue Position anlegen") || fail "no open dialog"
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Escape
  sleep 1
  kill -0 "$pid" 2>/dev/null || break
done
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "rumo ended with $rc after the open dialog was cancelled"
echo "1 passed, 0 failed"
