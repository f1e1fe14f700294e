#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on a position P whose numeric
# document "P~Dach.rtf" exists, with the page "Numerische Ausgabe" of "Berechnung und Ausgabe"
# open, its first chapter checked and "Dach" typed as the document's name. With the page still
# open, "Position" > "Speichern unter..." Q; then on the page
#  1. "Erstellen" ("Nein" when asked whether to continue the document): Q's document "Q~Dach.rtf"
#     is written;
#  2. every listed document selected and "Löschen", "Ja": Q's document goes.
# P's files keep their bytes throughout. What the boxes say is read from RUMO_MESSAGE_LOG.
# Usage: document_save_as_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

p="$work/pos"
mkdir "$p"
cp "$sample" "$p/P.rmo"
printf '{\\rtf1\\ansi P: Dach\\par}\n' > "$p/P~Dach.rtf"
p_files() { (cd "$p" && sha1sum P.rmo P~Dach.rtf); }
start_rumo "$p/P.rmo"
numeric_output
eval "$(xdotool getwindowgeometry --shell "$calc")"
# The name field "für Numerik", at the bottom left beside "P~".
xdotool mousemove --window "$calc" 115 $((HEIGHT - 165)) click 1
xdotool key ctrl+a
xdotool type --delay 20 Dach
xdotool key Tab
sleep 0.5
before=$(p_files)
save_as "$p/Q.rmo"
find_window "^KV-RUMO/.* - $p/Q.rmo\$" 20 > /dev/null || fail "Q did not become the open position"
idle
[ "$(boxes)" -eq 0 ] || fail "boxes at \"Speichern unter\": $(cat "$log")"

# 1. "Erstellen", at the right above the document list's buttons.
eval "$(xdotool getwindowgeometry --shell "$calc")"
xdotool mousemove --window "$calc" $((WIDTH - 145)) $((HEIGHT - 201)) click 1
sleep 2
question=$(box_window 4) && press "$question" alt+n
idle
answer_boxes_alive
[ "$(p_files)" = "$before" ] || fail "Erstellen: P's files changed"
grep -q '^{\\rtf1' "$p/Q~Dach.rtf" 2> /dev/null || fail "Erstellen: no document Q~Dach.rtf: $(ls "$p")"
echo "ok   \"Erstellen\" after \"Speichern unter\" writes Q's document, P's stays"

# 2. The list's first line, then all of it, and "Löschen" below "Erstellen".
xdotool mousemove --window "$calc" $((WIDTH / 2)) $((HEIGHT - 220)) click 1
xdotool key ctrl+a
sleep 0.5
: > "$log"
xdotool mousemove --window "$calc" $((WIDTH - 80)) $((HEIGHT - 156)) click 1
question=$(box_window 6) || fail "Löschen: no question: $(ls "$p")"
press "$question" alt+j
answer_boxes_alive
[ "$(p_files)" = "$before" ] || fail "Löschen: P's files changed: $(ls "$p")"
[ -e "$p/Q~Dach.rtf" ] && fail "Löschen: Q's document stayed"
echo "ok   \"Löschen\" after \"Speichern unter\" deletes Q's documents, P's stay"
stop
echo "all passed"
