#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) as a user would:
#  1. on the sample position: the main window shows its menu and status bar (a picture of it is
#     taken and must not be blank); "Position" > "Beenden", "Nein" to the save question; the
#     program ends with 0 and the position file is unchanged. The picture is kept in RUMO_SHOT_DIR
#     when that names a folder.
#  2. without a position: the open dialog appears; Escape cancels it and the program ends with 0.
# Usage: startup_xvfb_test.sh <rumo> <window_shot> <sample.rmo>
set -uo pipefail
rumo=$1 shot=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

# 1. Start on the sample position and quit through the menu.
cp "$sample" "$work/portal.rmo"
before=$(md5sum < "$work/portal.rmo")
"$rumo" "$work/portal.rmo" &
pid=$!
main=$(find_window "^KV-RUMO/3D|^KV-RUMO/ER") || fail "no main window"
sleep 1
"$shot" "$main" "$out/rumo_main_window.png" || fail "the main window is blank"
# Keys can get lost while the window is still settling: try the menu a few times.
query=""
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  # Alt+P is the view's key for landscape printing, so the menu bar is reached with Alt alone.
  xdotool key --clearmodifiers alt
  sleep 0.5
  xdotool key Down
  sleep 0.5
  xdotool key Up Return
  query=$(find_window "^KV-RUMO$" 10) && break
  xdotool key Escape Escape
done
[ -n "$query" ] || fail "no save question after Position > Beenden"
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$query" 2>/dev/null || true
  xdotool key alt+n
  sleep 1
  kill -0 "$pid" 2>/dev/null || break
done
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "rumo ended with $rc after Beenden"
[ "$(md5sum < "$work/portal.rmo")" = "$before" ] || fail "the position changed although the answer was No"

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
