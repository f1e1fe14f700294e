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

main_pattern="^KV-RUMO/3D|^KV-RUMO/ER"
failures=0
boxes=0
log="$work/messages.log"
export RUMO_MESSAGE_LOG="$log"

make_odd() {  # path kind
  rm -rf "$1"
  case $2 in
    folder) mkdir -p "$1/inhalt" ;;  # not empty, so that no clean-up can remove it
    fifo) mkfifo "$1" ;;
    endless) ln -s /dev/zero "$1" ;;
  esac
}

# The smallest visible window titled "KV-RUMO", when small enough for a message box (the main
# window bears that title too until its position is shown).
message_box() {
  local best="" best_area=0 id w h
  for id in $(xdotool search --onlyvisible --name "^KV-RUMO$" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
    w=${WIDTH:-0} h=${HEIGHT:-0}
    if [ -z "$best" ] || [ $((w * h)) -lt "$best_area" ]; then
      best=$id best_area=$((w * h))
    fi
  done
  [ -n "$best" ] && [ "$best_area" -lt 250000 ] && echo "$best"
}

# Answers every box with Return until the main window stands alone; fails when the program ends
# or no main window comes. Counts the boxes answered in `boxes`.
settle() {
  boxes=0
  local quiet=0
  for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || return 1
    local box
    box=$(message_box)
    if [ -n "$box" ]; then
      boxes=$((boxes + 1))
      quiet=0
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key Return
      sleep 0.7
      continue
    fi
    if xdotool search --onlyvisible --name "$main_pattern" >/dev/null 2>&1; then
      quiet=$((quiet + 1))
      [ "$quiet" -ge 4 ] && return 0
    fi
    sleep 0.5
  done
  return 1
}

# "Position" > "Beenden" (the menu bar is reached with Alt alone); boxes on the way are answered
# with Return. Fails when the program does not end.
quit() {
  local main box
  for _ in 1 2 3 4 5; do
    main=$(xdotool search --onlyvisible --name "$main_pattern" 2>/dev/null | head -1)
    [ -n "$main" ] && xdotool windowfocus --sync "$main" 2>/dev/null
    xdotool key --clearmodifiers alt
    sleep 0.5
    xdotool key Down
    sleep 0.5
    xdotool key Up Return
    sleep 1
    kill -0 "$pid" 2>/dev/null || break
    if box=$(message_box); then
      echo "  a box at the end: answered with Return"
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key Return
      sleep 1
    fi
    kill -0 "$pid" 2>/dev/null || break
    xdotool key Escape Escape
  done
  wait_exit
}

check() {  # label condition-text ok
  if [ "$3" = 1 ]; then echo "ok   $1"; else echo "FAIL $1: $2"; failures=$((failures + 1)); fi
}

abandon() {  # a run that went wrong: the program stopped for good
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

end_and_compare() {  # label position md5-before: Beenden ends with 0 and the position is unchanged
  echo "     $1: $boxes box(es) answered"
  quit
  local rc=$?
  check "$1" "ended with $rc after Beenden" "$([ "$rc" -eq 0 ] && echo 1 || echo 0)"
  check "$1 position unchanged" "the position file changed" \
    "$([ "$(md5sum < "$2")" = "$3" ] && echo 1 || echo 0)"
}

# The sample saved once by the program, so that the position has its section database beside it
# as a position in use has: "Position" > "Speichern", then "Beenden".
mkdir -p "$work/saved"
cp "$sample" "$work/saved/portal.rmo"
"$rumo" "$work/saved/portal.rmo" > "$work/out.txt" 2>&1 &
pid=$!
settle || fail "no main window on the sample"
for _ in 1 2 3 4 5; do
  main=$(xdotool search --onlyvisible --name "$main_pattern" 2>/dev/null | head -1)
  [ -n "$main" ] && xdotool windowfocus --sync "$main" 2>/dev/null
  xdotool key --clearmodifiers alt
  sleep 0.5
  xdotool key Down
  sleep 0.5
  xdotool key Down Return
  sleep 1.5
  [ -f "$work/saved/portal.teq" ] && break
  xdotool key Escape Escape
done
[ -f "$work/saved/portal.teq" ] || fail "Speichern wrote no section database"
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
    : > "$log"
    "$rumo" "$work/p/portal.rmo" > "$work/out.txt" 2>&1 &
    pid=$!
    if ! settle; then
      check "$label" "no main window (the program hangs or ended)" 0
      sed 's/^/  | /' "$work/out.txt" | head -5
      abandon
      continue
    fi
    promised=0
    case $neighbour in teq | settings) promised=1 ;; esac
    if [ "$promised" = 1 ] && [ "$boxes" -lt 1 ]; then
      check "$label" "no box names the file" 0
    fi
    end_and_compare "$label" "$work/p/portal.rmo" "$before"
    if [ "$neighbour" = settings ]; then
      check "$label: one box in the run" "$(grep -c '^\[' "$log") boxes: $(cat "$log")" \
        "$([ "$(grep -c '^\[' "$log")" -eq 1 ] && grep -qF "Die Einstellungsdatei $odd ist" "$log" &&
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
    "$rumo" "$work/p/good.rmo" > "$work/out.txt" 2>&1 &
    pid=$!
    if ! settle; then
      check "$label" "no main window on the good position" 0
      abandon
      continue
    fi
    dialog=""
    for _ in 1 2 3 4 5; do
      main=$(xdotool search --onlyvisible --name "$main_pattern" 2>/dev/null | head -1)
      [ -n "$main" ] && xdotool windowfocus --sync "$main" 2>/dev/null
      xdotool key --clearmodifiers alt
      sleep 0.5
      xdotool key Down
      sleep 0.5
      xdotool key Return
      dialog=$(find_window "Neue Position anlegen" 6) && break
      xdotool key Escape Escape
    done
    if [ -z "$dialog" ]; then
      check "$label" "no open dialog" 0
      abandon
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
      abandon
      continue
    fi
    if ! xdotool search --onlyvisible --name "odd" >/dev/null 2>&1; then
      check "$label" "the main window does not show the opened position" 0
    fi
    if [ "$neighbour" = teq ] && [ "$boxes" -lt 1 ]; then
      check "$label" "no box names the section database" 0
    fi
    end_and_compare "$label" "$work/p/odd.rmo" "$before"
  done
done

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "all passed"
