#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on a copy of the sample
# position (saved once, so that its section database lies beside it) beside which one file the
# program reads is no plain file: a folder, a named pipe
# nobody writes into, or a link to /dev/zero. The neighbours: the section database ".teq", the
# preview picture ".bmp", the undo copies "~00.~rmo" and "~00.~teq", the lock file ".rmo.~lck",
# the commit journal ".rmo.~pair", and the settings file "host.ini" in the settings folder.
#  1. At start: every box is answered with Return; the main window comes up and the program
#     lives; "Position" > "Beenden" ends it, and the position file is unchanged. Where the program
#     promises a box (the section database, the settings file) at least one came; for the
#     settings file exactly one in the whole run (from RUMO_MESSAGE_LOG), naming it: settings
#     that are not read cannot be saved there either, and that is said in the same box. The odd
#     file (but for the undo copies, which the ring clears) is still there, never replaced by a
#     plain file.
#  2. Through "Öffnen... / Neu...": started on a good position, the program opens one whose
#     ".teq" (or ".bmp") is odd; the same holds.
# Usage: odd_neighbours_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

# A box at "Beenden" is answered with Return.
box_at_the_end() {
  local box
  box=$(message_box) || return 0
  echo "  a box at the end: answered with Return"
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
  sleep 1
}
# "Position" > "Beenden", boxes on the way answered with Return. Fails when the program does not end.
quit() { quit_rumo box_at_the_end; }

end_and_compare() {  # label position md5-before: Beenden ends with 0 and the position is unchanged
  echo "     $1: $answered box(es) answered"
  quit
  local rc=$?
  check "$1" "ended with $rc after Beenden" "$([ "$rc" -eq 0 ] && echo 1 || echo 0)"
  check "$1 position unchanged" "the position file changed" \
    "$([ "$(md5sum < "$2")" = "$3" ] && echo 1 || echo 0)"
}

# The sample saved once by the program, so that the position has its section database beside it
# as a position in use has: "Position" > "Speichern", then "Beenden".
copy_sample "$work/saved/portal.rmo"
launch "$rumo" "$work/saved/portal.rmo" > "$work/out.txt" 2>&1
settle || fail "no main window on the sample"
saved() { sleep 1.5; [ -f "$work/saved/portal.teq" ]; }
position_menu "Down Return" saved || fail "Speichern wrote no section database"
quit || fail "the sample did not end after Speichern"
rm -f "$work/saved/"*~*

# 1. At start.
for neighbour in teq bmp undo_rmo undo_teq lock journal settings; do
  for kind in folder fifo endless; do
    label="start $neighbour $kind"
    rm -rf "$work/p" "$work/config"
    mkdir -p "$work/p"
    cp "$work/saved/portal.rmo" "$work/saved/portal.teq" "$work/p/"
    before=$(md5sum < "$work/p/portal.rmo")
    case $neighbour in
      teq) odd="$work/p/portal.teq" ;;
      bmp) odd="$work/p/portal.bmp" ;;
      undo_rmo) odd="$work/p/portal~00.~rmo" ;;
      undo_teq) odd="$work/p/portal~00.~teq" ;;
      lock) odd="$work/p/portal.rmo.~lck" ;;
      journal) odd="$work/p/portal.rmo.~pair" ;;
      settings) mkdir -p "$work/config"; odd="$work/config/host.ini" ;;
    esac
    make_odd "$odd" "$kind"
    [ "$kind" = folder ] && mkdir "$odd/inhalt"  # not empty, so that no clean-up can remove it
    launch "$rumo" "$work/p/portal.rmo" > "$work/out.txt" 2>&1
    if ! settle; then
      check "$label" "no main window (the program hangs or ended)" 0
      sed 's/^/  | /' "$work/out.txt" | head -5
      stop KILL
      continue
    fi
    promised=0
    case $neighbour in teq | settings) promised=1 ;; esac
    if [ "$promised" = 1 ] && [ "$answered" -lt 1 ]; then
      check "$label" "no box names the file" 0
    fi
    end_and_compare "$label" "$work/p/portal.rmo" "$before"
    if [ "$neighbour" = settings ]; then
      check "$label: one box in the run" "$(boxes) boxes: $(cat "$log")" \
        "$([ "$(boxes)" -eq 1 ] && grep -qF "Die Einstellungsdatei $odd ist" "$log" &&
          echo 1 || echo 0)"
    fi
    # Whatever stands under the name of a file the program reads or writes is still there: never
    # replaced by a plain file. (Undo copies are the ring's own names: it clears them.)
    case $neighbour in undo_*) continue ;; esac
    case $kind in
      folder) still=$([ -d "$odd" ] && echo 1 || echo 0) ;;
      fifo) still=$([ -p "$odd" ] && echo 1 || echo 0) ;;
      endless) still=$([ "$(readlink "$odd")" = /dev/zero ] && echo 1 || echo 0) ;;
    esac
    check "$label left alone" "the $kind was replaced" "$still"
  done
done

# 2. Through "Öffnen... / Neu...": from a good position to one with an odd neighbour.
for neighbour in teq bmp; do
  for kind in folder fifo endless; do
    label="open $neighbour $kind"
    rm -rf "$work/p" "$work/config"
    mkdir -p "$work/p"
    cp "$work/saved/portal.rmo" "$work/p/good.rmo"
    cp "$work/saved/portal.teq" "$work/p/good.teq"
    cp "$work/saved/portal.rmo" "$work/p/odd.rmo"
    cp "$work/saved/portal.teq" "$work/p/odd.teq"
    before=$(md5sum < "$work/p/odd.rmo")
    make_odd "$work/p/odd.$neighbour" "$kind"
    [ "$kind" = folder ] && mkdir "$work/p/odd.$neighbour/inhalt"
    launch "$rumo" "$work/p/good.rmo" > "$work/out.txt" 2>&1
    if ! settle; then
      check "$label" "no main window on the good position" 0
      stop KILL
      continue
    fi
    if ! dialog=$(position_menu Return find_window "Neue Position anlegen" 6); then
      check "$label" "no open dialog" 0
      stop KILL
      continue
    fi
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key ctrl+a
    xdotool type --delay 20 "$work/p/odd.rmo"
    sleep 0.5
    xdotool key Return
    sleep 1
    if ! settle; then
      check "$label" "no main window after Öffnen (the program hangs or ended)" 0
      stop KILL
      continue
    fi
    if ! xdotool search --onlyvisible --name "odd" >/dev/null 2>&1; then
      check "$label" "the main window does not show the opened position" 0
    fi
    if [ "$neighbour" = teq ] && [ "$answered" -lt 1 ]; then
      check "$label" "no box names the section database" 0
    fi
    end_and_compare "$label" "$work/p/odd.rmo" "$before"
  done
done

checks_passed
echo "all passed"
