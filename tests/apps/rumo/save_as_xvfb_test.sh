#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) and drives "Speichern unter..."
# of the menu "Position" as a user would; what its boxes say is read from RUMO_MESSAGE_LOG.
#  1. Onto "Q" where the user's "Q.teq" and "Q~notes" exist without a model file "Q.rmo": the
#     question names both; "Nein" writes nothing, P stays open, and both keep their bytes.
#  2. After a change handed over to the overview drawing ("Ausgabe" > "Übersichtszeichnung",
#     rumoze closed with "Datei" > "Beenden"), which saved P: "Speichern unter..." Q leaves P's
#     model file as the hand-over saved it, byte for byte.
# Usage: save_as_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"
log="$work/messages.log"
export RUMO_MESSAGE_LOG="$log"
[ -x "$(dirname "$rumo")/rumoze" ] || fail "rumoze is not beside $rumo"
main_pattern="^KV-RUMO/(3D|ER)"

has() { grep -qF -- "$1" "$log"; }
press() {  # window keys...
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool key "$@"
  sleep 1.5
}
# An item of the menu "Position": the menu bar is reached with Alt alone; `downs` more Downs lead
# from the first item to the wanted one. Waits for the window named `expect`.
position_menu() {  # downs expect -> window id
  local main window
  for _ in 1 2 3 4 5; do
    main=$(xdotool search --onlyvisible --name "$main_pattern" 2> /dev/null | head -1)
    [ -n "$main" ] && xdotool windowfocus --sync "$main" 2> /dev/null
    xdotool key --clearmodifiers alt
    sleep 0.5
    xdotool key Down
    sleep 0.5
    for _ in $(seq 1 "$1"); do xdotool key Down; done
    xdotool key Return
    window=$(find_window "$2" 10) && { echo "$window"; return 0; }
    xdotool key Escape Escape
  done
  return 1
}
# "Speichern unter..." with the name typed into its dialog.
save_as() {  # path
  local dialog
  dialog=$(position_menu 2 "Position als Kopie sichern") || fail "no dialog \"Speichern unter\""
  xdotool windowfocus --sync "$dialog" 2> /dev/null
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  sleep 0.5
  xdotool key Return
  sleep 1.5
}
quit() {  # "Position" > "Beenden", the last item; the question at the end, if any, is "Nein"
  local main box
  for _ in 1 2 3; do
    main=$(xdotool search --onlyvisible --name "$main_pattern" 2> /dev/null | head -1)
    [ -n "$main" ] && xdotool windowfocus --sync "$main" 2> /dev/null
    xdotool key --clearmodifiers alt
    sleep 0.5
    xdotool key Down
    sleep 0.5
    xdotool key Up Return
    sleep 1.5
    box=$(box_window 2) && press "$box" alt+n
    kill -0 "$pid" 2> /dev/null || break
    xdotool key Escape Escape
  done
  wait_exit || fail "rumo ended with $?: $(cat "$log")"
}
start() {  # folder
  : > "$log"
  "$rumo" "$1/P.rmo" > "$work/out.txt" 2>&1 &
  pid=$!
  main=$(find_window "$main_pattern") || fail "no main window: $(cat "$log" "$work/out.txt")"
  idle
}

# 1. Files of Q without Q.rmo.
p="$work/users"
mkdir "$p"
cp "$sample" "$p/P.rmo"
echo "the user's section notes" > "$p/Q.teq"
echo "the user's notes" > "$p/Q~notes"
echo "P's notes" > "$p/P~notes"
before=$(cd "$p" && sha1sum Q.teq Q~notes)
start "$p"
save_as "$p/Q.rmo"
box=$(box_window 10) || fail "users: no question before Q's files were replaced: $(ls "$p")"
[ "$(boxes)" -eq 1 ] || fail "users: not one box: $(cat "$log")"
has "Diese Dateien existieren bereits:" || fail "users: the question is $(cat "$log")"
for f in Q.teq Q~notes; do has "$p/$f" || fail "users: the question does not name $f: $(cat "$log")"; done
press "$box" alt+n
box_window 2 > /dev/null && fail "users: a box after \"Nein\": $(cat "$log")"
[ "$(cd "$p" && sha1sum Q.teq Q~notes)" = "$before" ] || fail "users: Q's files changed"
[ -e "$p/Q.rmo" ] && fail "users: Q.rmo was written"
[ -e "$p/Q.rmo.~lck" ] && fail "users: Q's lock file was left"
xdotool search --onlyvisible --name "^KV-RUMO/.* - $p/P.rmo" > /dev/null 2>&1 ||
  fail "users: P is no longer the open position"
quit
echo "ok   Speichern unter asks before the user's files of Q are replaced"

# 2. "Speichern unter..." after the overview drawing.
p="$work/handed"
mkdir "$p"
cp "$sample" "$p/P.rmo"
start "$p"
# A change: the new-entry button of the object dialog's first tab adds a coordinate system.
object=$(find_window "Objektdialog") || fail "handed: no object dialog"
xdotool mousemove --window "$object" 53 302 click 1
sleep 1
xdotool windowfocus --sync "$main" 2> /dev/null || true
xdotool key --clearmodifiers alt+a
sleep 0.7
xdotool key z
drawing_pattern="^KV-RUMO0.* - $p/P.rmo\$"
find_window "$drawing_pattern" > /dev/null || fail "handed: no overview drawing: $(cat "$log")"
sleep 1
for _ in 1 2 3 4 5; do
  drawing=$(xdotool search --onlyvisible --name "$drawing_pattern" 2> /dev/null | head -1)
  [ -z "$drawing" ] && break
  xdotool windowfocus --sync "$drawing" 2> /dev/null || true
  xdotool key --clearmodifiers alt+d
  sleep 0.5
  xdotool key Up Return
  sleep 1.5
done
xdotool search --onlyvisible --name "$drawing_pattern" > /dev/null 2>&1 &&
  fail "handed: the overview drawing did not end"
find_window "$main_pattern" > /dev/null || fail "handed: rumo's window did not come back"
idle
[ "$(boxes)" -eq 0 ] || fail "handed: boxes at the hand-over: $(cat "$log")"
handed=$(sha1sum < "$p/P.rmo")
cmp -s "$sample" "$p/P.rmo" && fail "handed: the hand-over did not save P"
save_as "$p/Q.rmo"
for _ in $(seq 1 20); do
  xdotool search --onlyvisible --name "^KV-RUMO/.* - $p/Q.rmo" > /dev/null 2>&1 && break
  sleep 0.5
done
idle
[ -f "$p/Q.rmo" ] || fail "handed: no Q.rmo: $(ls "$p"; cat "$log")"
[ "$(boxes)" -eq 0 ] || fail "handed: boxes at Speichern unter: $(cat "$log")"
[ "$(sha1sum < "$p/P.rmo")" = "$handed" ] ||
  fail "handed: P.rmo is no longer what the hand-over saved"
quit
echo "ok   Speichern unter keeps what the hand-over saved into P"
echo "all passed"
