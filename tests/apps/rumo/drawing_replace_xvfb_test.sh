#!/usr/bin/env bash
# Runs the real rumo and the real rumoze under an X server (tests/support/xvfb_run.sh) from a
# program folder of their own; beside the position lies the user's drawing "portal.dwo" (bytes
# that are no drawing, so that a rumoze that read it would say so). "ZE" is clicked in rumo's tool
# bar and "Vorhandene Zeichnung ersetzen?" answered "Ja"; what the boxes said is read from
# RUMO_MESSAGE_LOG, which both programs write.
#  1. rumoze killed (SIGKILL) once its window has come, before any save: the drawing keeps its
#     bytes, and rumo's box names the signal and says that the drawing stays.
#  2. rumoze saves (Strg+S) and ends through "Datei" > "Beenden": the new drawing has taken the
#     old one's place, and no other file is left beside the position.
# rumo ends with 0 after each.
# Usage: drawing_replace_xvfb_test.sh <rumo> <rumoze> <sample.rmo>
set -uo pipefail
program=rumo
sample=$3
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

mkdir -p "$work/PROG"
cp "$1" "$work/PROG/rumo" && cp "$2" "$work/PROG/rumoze" || fail "cannot copy the programs"
rumo="$work/PROG/rumo"

p="$work/p"
pos="$p/portal.rmo"
dwo="$p/portal.dwo"
user_drawing="die Zeichnung des Benutzers"
drawing_window="^KV-RUMO.* - $pos\$"

ze_button() { click "$main" 497 37; }
# "ZE", "Ja" to the question, and rumoze's window: its id in `ze`, its process in `ze_pid`.
replace_drawing() {  # label
  local question
  : > "$log"
  ze_button
  question=$(box_window 20) || fail "$1: no question: $(cat "$log")"
  has "Vorhandene Zeichnung ersetzen?" || fail "$1: not the question: $(cat "$log")"
  press "$question" alt+j
  ze=$(find_window "$drawing_window") || fail "$1: no rumoze window: $(cat "$log")"
  ze_pid=$(pgrep -P "$pid" -x rumoze) || fail "$1: rumoze is not rumo's child"
  sleep 1
  [ "$(boxes)" -eq 1 ] || fail "$1: rumoze said something: $(cat "$log")"
}
names() { ls -A "$p"; }
end_rumo() {  # label
  main_window "$1"
  end_button
  box_window 4 > /dev/null && fail "$1: \"Ende\" asked: $(cat "$log")"
  ends_with 0 "$1"
}

copy_sample "$pos"
printf '%s\n' "$user_drawing" > "$dwo"

# 1. rumoze killed.
start_rumo "$pos"
replace_drawing "killed"
kill -KILL "$ze_pid"
for _ in $(seq 1 20); do
  kill -0 "$ze_pid" 2> /dev/null || break
  sleep 0.5
done
[ "$(cat "$dwo" 2> /dev/null)" = "$user_drawing" ] || fail "killed: the drawing is gone or changed"
box=$(box_window 30) || fail "killed: rumo shows no box: $(cat "$log")"
has "Die Übersichtszeichnung wurde durch das Signal 9 beendet." ||
  fail "killed: the box does not name the signal: $(cat "$log")"
has "Die vorhandene Zeichnung \"$dwo\" bleibt erhalten." ||
  fail "killed: the box does not say that the drawing stays: $(cat "$log")"
press "$box" Return
[ "$(boxes)" -eq 2 ] || fail "killed: not the question and one box: $(cat "$log")"
echo "ok   rumoze killed: the drawing stays, and the box says so"
end_rumo "killed"

# 2. rumoze saves the new drawing.
start_rumo "$pos"
before=$(names)
replace_drawing "saved"
xdotool windowfocus --sync "$ze" 2> /dev/null || true
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 1 20); do
  [ "$(head -c 7 "$dwo" 2> /dev/null)" = DWOFILE ] && break
  sleep 0.5
done
[ "$(head -c 25 "$dwo")" = "DWOFILE KV-RUMO/ZE V 1.00" ] || fail "saved: no new drawing at $dwo"
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$ze" 2> /dev/null || true
  xdotool key --clearmodifiers alt+d
  sleep 0.5
  xdotool key Up Return
  sleep 1
  kill -0 "$ze_pid" 2> /dev/null || break
  xdotool key Escape Escape
done
kill -0 "$ze_pid" 2> /dev/null && fail "saved: \"Datei\" > \"Beenden\" did not end rumoze"
main_window "saved"
[ "$(boxes)" -eq 1 ] || fail "saved: boxes besides the question: $(cat "$log")"
[ "$(names)" = "$before" ] || fail "saved: other files beside the position: $(names)"
echo "ok   rumoze saved: the new drawing replaced the old one"
end_rumo "saved"
echo "all passed"
