#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) from a program folder of its
# own, whose rumod and rumoze only note that they were started, on a model whose section 1 is a
# concrete section with reinforcement data. On "Grafische Ausgabe" of "Berechnung und Ausgabe" the
# division "Teilung" is typed (0.35) and left, then "Bewehrung" opens the reinforcement dialog,
# whose call waits while the main window stays usable; there d.n is typed (4) and "Übernehmen"
# clicked. With the dialog still open, a command of the main window's tool bar that closes the
# calculation dialog, one row each:
#   Ber, Ob (the object dialog), Lö (the results deleted), Tb (the toolbox), Tab (the table
#   input handed over), ZE (the overview drawing handed over): rumo goes on, and "Ende", "Ja" to
#   the question whether to save, when it comes, ends it with exit code 0;
#   Öf: the question whether to save, "Ja", and the open dialog cancelled: rumo goes on;
#   Ende: the question whether to save, "Ja": rumo ends with exit code 0.
# Each time the position's file holds both the division and d.n.
# The same dialog opened from the object dialog's "Querschnitte" (d.n typed and applied), then
# "Ber": the reinforcement dialog ends with the object dialog, rumo goes on, and "Ende", "Ja"
# saves d.n.
# Usage: reinforcement_wait_xvfb_test.sh <rumo> <calculate_position> <reinforcement_values>
#        <sample.rmo>
set -uo pipefail
rumo=$1 calculate=$2 values=$3 sample=$4
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

bin="$work/bin"
mkdir -p "$bin"
cp "$rumo" "$bin/rumo"
rumo="$bin/rumo"
for other in rumod rumoze; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/started"\n' "$other" "$work" > "$bin/$other"
  chmod +x "$bin/$other"
done

# The model calculated (the results can be deleted) and as input only (the input commands are
# open).
for kind in concrete concrete_input; do
  cp "$sample" "$work/$kind.rmo"
  "$calculate" "$work/$kind.rmo" "$kind" || fail "the $kind model cannot be made"
done
[ "$("$values" "$work/concrete.rmo")" != "$(printf 'teilung 0.35\nd_n 4.00')" ] ||
  fail "the model holds the values already"

# The notes of an opened dialog on a calculated model ("Hinweis"), each taken with Return.
hints() {
  local hint
  while hint=$(find_window "Hinweis" 4); do press "$hint" Return; done
}

# The reinforcement dialog, once it has come, below the main window and off its tool bar: d.n
# 4 and "Übernehmen".
d_n_applied() {  # label
  local reinforcement
  reinforcement=$(find_window "Bewehrungsangaben" 10) || fail "$1: no reinforcement dialog"
  xdotool windowmove "$reinforcement" 100 560
  sleep 1
  xdotool mousemove --window "$reinforcement" 605 69 click 1
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "4"
  xdotool key Tab
  sleep 0.5
  click "$reinforcement" 563 312
  [ "$(boxes)" -eq 0 ] || fail "$1: boxes before the command: $(cat "$log")"
  xdotool search --onlyvisible --name "Bewehrungsangaben" > /dev/null 2>&1 ||
    fail "$1: the reinforcement dialog did not stay open"
}

# "Ber", "Grafische Ausgabe", "Teilung" 0.35 left with Tab, then "Bewehrung" and d.n applied.
reinforcement_applied() {  # label
  local WIDTH HEIGHT
  click "$main" 427 37
  calc=$(find_window "Berechnung und Ausgabe" 10) || fail "$1: no dialog \"Berechnung und Ausgabe\""
  click "$calc" 560 17
  idle
  eval "$(xdotool getwindowgeometry --shell "$calc")"
  xdotool mousemove --window "$calc" $((WIDTH - 138)) 46 click 1
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "0.35"
  xdotool key Tab
  sleep 0.5
  click "$calc" $((WIDTH - 36)) 46
  d_n_applied "$1"
}

# "Ende" and "Ja" when asked whether to save.
end_saving() {  # label
  local question
  : > "$log"
  end_button
  question=$(box_window 6) && press "$question" alt+j
  ends_with 0 "$1"
}

values_saved() {  # label [division, 0.35]
  local got
  got=$("$values" "$p/portal.rmo") || fail "$1: the position cannot be read"
  [ "$got" = "$(printf 'teilung %s\nd_n 4.00' "${2:-0.35}")" ] || fail "$1: the position holds $got"
}

row() {  # label model x-of-the-button
  local label=$1 question dialog
  p="$work/$label"
  mkdir "$p"
  cp "$work/$2.rmo" "$p/portal.rmo"
  launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
  main_window "$label"
  hints
  reinforcement_applied "$label"
  : > "$log"
  click "$main" "$3" 37
  case $label in
    Ende)
      question=$(box_window 10) || fail "Ende: no question whether to save: $(cat "$log")"
      press "$question" alt+j
      ends_with 0 "Ende"
      ;;
    Öf)
      question=$(box_window 10) || fail "Öf: no question whether to save: $(cat "$log")"
      press "$question" alt+j
      dialog=$(find_window "Neue Position anlegen" 20) || fail "Öf: no open dialog: $(cat "$log")"
      press "$dialog" Escape
      hints
      alive || fail "Öf: rumo ended: $(cat "$work/out.txt")"
      values_saved "Öf"
      end_saving "Öf"
      ;;
    *)
      sleep 2
      hints
      settle || fail "$label: rumo ended: $(cat "$log" "$work/out.txt")"
      alive || fail "$label: rumo ended: $(cat "$work/out.txt")"
      end_saving "$label"
      ;;
  esac
  values_saved "$label"
  echo "ok   $label while the reinforcement dialog waits"
}

row Ber concrete 427
row Ob concrete_input 302
row Lö concrete 395
row Tb concrete_input 334
row Tab concrete_input 365
row ZE concrete_input 497
row Öf concrete 20
row Ende concrete 51

# From the object dialog's page "Querschnitte", its button "Angaben zur Bewehrung".
p="$work/sections"
mkdir "$p"
cp "$work/concrete_input.rmo" "$p/portal.rmo"
launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
main_window "Querschnitte"
click "$main" 302 37
object=$(find_window "Objektdialog" 10) || fail "Querschnitte: no object dialog"
click "$object" 370 18
idle
click "$object" 690 345
d_n_applied "Querschnitte"
click "$main" 427 37
find_window "Berechnung und Ausgabe" 10 > /dev/null || fail "Querschnitte: no calculation dialog"
sleep 1
alive || fail "Querschnitte: rumo ended: $(cat "$work/out.txt")"
xdotool search --onlyvisible --name "Bewehrungsangaben" > /dev/null 2>&1 &&
  fail "Querschnitte: the reinforcement dialog stayed after the object dialog closed"
end_saving "Querschnitte"
values_saved "Querschnitte" 0.20
echo "ok   Ber while the reinforcement dialog of the object dialog waits"
grep -q '^rumod' "$work/started" || fail "\"Tab\" started no rumod"
grep -q '^rumoze' "$work/started" || fail "\"ZE\" started no rumoze"
echo "all passed"
