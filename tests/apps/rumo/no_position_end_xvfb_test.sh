#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on a copy of the sample
# position. The position's file is then moved away and "Öffnen... / Neu..." is given a new name
# whose system type is not chosen: the position cannot be opened again, and rumo runs without a
# position. "Ende" then asks only what can be done, as for a read-only position: whether to save
# the model under a name. It offers no "Ja" (Alt+J does nothing), "Abbrechen" keeps the program,
# and "Speichern unter..." saves the model under the name given and ends rumo with 0.
# What the boxes said is read from RUMO_MESSAGE_LOG (the question at the end is not one of them).
# Usage: no_position_end_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"
log="$work/messages.log"
export RUMO_MESSAGE_LOG="$log"

mkdir -p "$work/p" "$work/away" "$work/n"
cp "$sample" "$work/p/portal.rmo"
press() {  # window keys...
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool key --clearmodifiers "$@"
  sleep 1.5
}
end_question() {  # label
  local question
  for _ in 1 2 3; do
    xdotool mousemove --window "$main" 51 37 click 1
    question=$(box_window 10) && { echo "$question"; return 0; }
  done
  fail "$1: no question at the end: $(cat "$log")"
}

"$rumo" "$work/p/portal.rmo" > "$work/out.txt" 2>&1 &
pid=$!
main=$(find_window "^KV-RUMO/(3D|ER)") || fail "no main window: $(cat "$log")"
idle

# "Position" > "Öffnen... / Neu..." with a new name, once the position's file is gone; the system
# type is not chosen, and the position that was open cannot be read again.
dialog=""
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$main" 2> /dev/null || true
  xdotool key --clearmodifiers alt
  sleep 0.5
  xdotool key Down Return
  dialog=$(find_window "Neue Position anlegen" 6) && break
  xdotool key Escape Escape
done
[ -n "$dialog" ] || fail "no open dialog"
mv "$work/p/portal.rmo" "$work/away/"
xdotool windowfocus --sync "$dialog" 2> /dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$work/n/neu.rmo"
sleep 0.5
xdotool key Return
settings=$(find_window "Einstellungen" 20) || fail "no settings dialog for the system type"
xdotool windowfocus --sync "$settings" 2> /dev/null
xdotool key Escape
box=$(box_window 20) || fail "no box after the system type was not chosen"
grep -qF "kann nicht wieder geöffnet werden" "$log" || fail "the position was read again: $(cat "$log")"
press "$box" Return
idle
: > "$log"

# No "Ja": Alt+J leaves the question as it is.
question=$(end_question "Alt+J")
press "$question" alt+j
kill -0 "$pid" 2> /dev/null || fail "rumo ended on Alt+J"
[ "$(boxes)" -eq 0 ] || fail "Alt+J: a box: $(cat "$log")"
box_window 2 > /dev/null || fail "the question went on Alt+J"
# "Abbrechen" keeps the program.
press "$question" Escape
kill -0 "$pid" 2> /dev/null || fail "rumo ended on \"Abbrechen\""
box_window 2 > /dev/null && fail "a box after \"Abbrechen\": $(cat "$log")"
echo "ok   no \"Ja\", and \"Abbrechen\" keeps rumo"

# "Speichern unter..." saves the model under the name given, and rumo ends.
: > "$log"
question=$(end_question "Speichern unter")
press "$question" alt+s
dialog=$(find_window "Position als Kopie sichern und öffnen" 20) ||
  fail "\"Speichern unter...\" opened no dialog: $(cat "$log")"
xdotool windowfocus --sync "$dialog" 2> /dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$work/n/kopie.rmo"
press "$dialog" Return
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "rumo ended with $rc: $(cat "$log")"
[ "$(boxes)" -eq 0 ] || fail "a box: $(cat "$log")"
[ -s "$work/n/kopie.rmo" ] || fail "no saved model: $(ls "$work/n")"
[ -e "$work/n/kopie.rmo.~lck" ] && fail "the lock was left"
cmp -s "$work/away/portal.rmo" "$work/p/portal.rmo" 2> /dev/null && fail "the old position came back"
echo "ok   \"Speichern unter...\" saves the model and ends rumo"
echo "all passed"
