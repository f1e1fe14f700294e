#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh), started from a working folder
# that holds a user's files named ".dwo" and ".rmo", on a copy of the sample position. The
# position's files are then moved away and "Öffnen... / Neu..." is given a new name whose system
# type is not chosen: the position cannot be opened again, and rumo runs without a position.
# What the boxes said is read from RUMO_MESSAGE_LOG.
#  "Ausgabe" > "Übersichtszeichnung" (ZE), "Eingabe" > "Tabellendialog" (Tab) and Strg+L each
#  refuse with one box "Es ist keine Position geöffnet." and nothing else: no question, no program
#  started (rumo has no child process), and the working folder keeps its files byte for byte with
#  none added.
# Usage: no_position_launch_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

mkdir -p "$work/away" "$work/n" "$work/wd"
copy_sample "$work/p/portal.rmo"
printf 'eine Zeichnung des Benutzers\n' > "$work/wd/.dwo"
printf 'eine Datei des Benutzers\n' > "$work/wd/.rmo"
before=$(folder_state "$work/wd")

# A box: a window named "KV-RUMO" other than the main window. Waits up to tries x 0.5 s.
box() {  # [tries]
  local b
  for _ in $(seq 1 "${1:-20}"); do
    b=$(xdotool search --onlyvisible --name '^KV-RUMO$' 2> /dev/null | grep -vx "$main" | tail -1)
    [ -n "$b" ] && { echo "$b"; return 0; }
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.5
  done
  return 1
}

cd "$work/wd" || fail "no working folder"
start_rumo "$work/p/portal.rmo"

# "Position" > "Öffnen... / Neu..." with a new name, once the position's file is gone; the system
# type is not chosen, and the position that was open cannot be read again.
new_without_system "$work/p/portal.rmo" "$work/away" "$work/n/neu.rmo"
b=$(box) || fail "no box after the system type was not chosen"
has "kann nicht wieder geöffnet werden" || fail "the position was read again: $(cat "$log")"
press "$b" Escape
idle

# The keys go to the main window, each after the last has taken.
refused() {  # label, keys...
  local label=$1 b
  shift
  : > "$log"
  menu_item 1 "$main" "$@" -- true
  b=$(box) || fail "$label: no box: $(cat "$log")"
  [ -z "$(pgrep -P "$pid")" ] || fail "$label: a program was started: $(pgrep -a -P "$pid")"
  [ "$(boxes)" -eq 1 ] && grep -qxF "[KV-RUMO] Es ist keine Position geöffnet." "$log" ||
    fail "$label: $(cat "$log")"
  press "$b" Escape
  b=$(box 2) && fail "$label: a second box: $(cat "$log")"
  [ -z "$(pgrep -P "$pid")" ] || fail "$label: a program was started: $(pgrep -a -P "$pid")"
  [ "$(folder_state "$work/wd")" = "$before" ] ||
    fail "$label: the working folder changed: $(diff <(echo "$before") <(folder_state "$work/wd"))"
  echo "ok   $label"
}
refused "Übersichtszeichnung" alt+a z
refused "Tabellendialog" alt+e Down Down Down Return
refused "Einbinden (Strg+L)" ctrl+l
stop
echo "all passed"
