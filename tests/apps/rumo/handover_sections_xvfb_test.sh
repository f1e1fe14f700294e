#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on a copy of the sample position
# whose section database "portal.teq" holds bytes that are no section database, and hands the
# position over with real keys: "Eingabe" > "Tabellendialog..." (rumod, closed with OK) and
# "Ausgabe" > "Übersichtszeichnung" (rumoze, closed with "Datei" > "Beenden"). Every box is answered
# with Escape (the question whether to replace the database: Nein); what the boxes said is read
# from RUMO_MESSAGE_LOG, which all three programs write.
#  At the start one box names the database. Each hand-over, from the save before the launch to
#  the position read back, shows one box that names it, not one per program and step; the
#  database keeps its bytes throughout.
# Usage: handover_sections_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
damaged_sections

menu() {  # alt-key keys...
  local main
  main=$(xdotool search --onlyvisible --name "$main_pattern" | head -1)
  xdotool windowfocus --sync "$main" 2> /dev/null || true
  xdotool key --clearmodifiers "$1"
  sleep 0.7
  shift
  xdotool key "$@"
}
one_box() {  # label
  [ "$(teq_boxes)" -eq 1 ] || fail "$1: $(teq_boxes) boxes name the section database: $(cat "$log")"
  [ "$(sha1sum < "$teq")" = "$teq_before" ] || fail "$1: the section database changed"
  echo "ok   $1"
}

launch "$rumo" "$pos" > "$work/out.txt" 2>&1
escape_to "$main_pattern"
one_box "start"

# The table input: its sheet's OK is the second button from the right.
: > "$log"
menu alt+e Down Down Down Return
escape_to "^KV-RUMO - $pos\$"
sheet=$(xdotool search --onlyvisible --name "^KV-RUMO - $pos\$" | head -1)
eval "$(xdotool getwindowgeometry --shell "$sheet")"
for _ in 1 2 3 4 5; do
  xdotool mousemove --window "$sheet" $((WIDTH - 140)) $((HEIGHT - 22)) click 1
  sleep 1
  xdotool search --onlyvisible --name "^KV-RUMO - $pos\$" > /dev/null 2>&1 || break
  [ -n "$(any_box)" ] && break
done
escape_to "$main_pattern"
one_box "Tabellendialog"

# The overview drawing.
: > "$log"
menu alt+a z
escape_to "^KV-RUMO0.* - $pos\$"
drawing=$(xdotool search --onlyvisible --name "^KV-RUMO0.* - $pos\$" | head -1)
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$drawing" 2> /dev/null || true
  xdotool key --clearmodifiers alt+d
  sleep 0.5
  xdotool key Up Return
  sleep 1
  xdotool search --onlyvisible --name "^KV-RUMO0.* - $pos\$" > /dev/null 2>&1 || break
  [ -n "$(any_box)" ] && break
  xdotool key Escape Escape
done
escape_to "$main_pattern"
one_box "Übersichtszeichnung"

stop
echo "all passed"
