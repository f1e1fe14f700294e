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

mkdir -p "$work/away" "$work/n"
copy_sample "$work/p/portal.rmo"
end_question() {  # label
  local question
  for _ in 1 2 3; do
    end_button
    question=$(box_window 10) && { echo "$question"; return 0; }
  done
  fail "$1: no question at the end: $(cat "$log")"
}

start_rumo "$work/p/portal.rmo"

# "Position" > "Öffnen... / Neu..." with a new name, once the position's file is gone; the system
# type is not chosen, and the position that was open cannot be read again.
new_without_system "$work/p/portal.rmo" "$work/away" "$work/n/neu.rmo"
box=$(box_window 20) || fail "no box after the system type was not chosen"
has "kann nicht wieder geöffnet werden" || fail "the position was read again: $(cat "$log")"
press "$box" Return
idle
: > "$log"

# No "Ja": Alt+J leaves the question as it is.
question=$(end_question "Alt+J")
press "$question" alt+j
alive || fail "rumo ended on Alt+J"
[ "$(boxes)" -eq 0 ] || fail "Alt+J: a box: $(cat "$log")"
box_window 2 > /dev/null || fail "the question went on Alt+J"
# "Abbrechen" keeps the program.
press "$question" Escape
alive || fail "rumo ended on \"Abbrechen\""
box_window 2 > /dev/null && fail "a box after \"Abbrechen\": $(cat "$log")"
echo "ok   no \"Ja\", and \"Abbrechen\" keeps rumo"

# "Speichern unter..." saves the model under the name given, and rumo ends.
: > "$log"
question=$(end_question "Speichern unter")
press "$question" alt+s
dialog=$(find_window "Position als Kopie sichern und öffnen" 20) ||
  fail "\"Speichern unter...\" opened no dialog: $(cat "$log")"
type_name "$dialog" "$work/n/kopie.rmo"
ends_with 0
[ "$(boxes)" -eq 0 ] || fail "a box: $(cat "$log")"
[ -s "$work/n/kopie.rmo" ] || fail "no saved model: $(ls "$work/n")"
[ -e "$work/n/kopie.rmo.~lck" ] && fail "the lock was left"
cmp -s "$work/away/portal.rmo" "$work/p/portal.rmo" 2> /dev/null && fail "the old position came back"
echo "ok   \"Speichern unter...\" saves the model and ends rumo"
echo "all passed"
