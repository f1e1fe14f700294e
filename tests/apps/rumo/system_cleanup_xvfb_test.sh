#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) and cleans its system up with
# keys: "Eingabe" > "Toolbox...", tab "System bereinigen", "nicht verwendete Querschnitte" with
# "auch in lokaler Datenbank", "OK (undo)", then "Ende" answered "Nein". The position's section
# database holds the unused "HEB 200".
#  1. Started from a working folder that holds another position of the same name: that folder's
#     files stay byte for byte and nothing is added there, while the position's own ".teq" loses
#     "HEB 200" (and has it back after "Nein").
#  2. The position open read-only (its lock file a pipe; held by a running rumod and opened
#     read-only on "Ja"): one box says that the section database stays unchanged, and the
#     position's files stay byte for byte, with nothing added beside them.
# Usage: system_cleanup_xvfb_test.sh <rumo> <rumod> <section_db_file> <sample.rmo>
set -uo pipefail
rumo=$1 rumod=$2 teq_tool=$3 sample=$4
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"
holder=""  # a rumod that holds the position
trap '[ -n "$holder" ] && kill "$holder" 2> /dev/null; cleanup' EXIT
names_in() { "$teq_tool" "$1" list | tr '\n' ' '; }

answer_box() {  # key: answers the box that is open, when there is one
  local box
  box=$(box_window "${2:-4}") || return 1
  xdotool windowfocus --sync "$box" 2> /dev/null || true
  xdotool key "$1"
  sleep 1
}

# The toolbox on its clean-up tab, with the two boxes ticked, and "OK (undo)". The toolbox opens
# with its tab bar in focus; the page's controls follow it (after the bar's scroll button) in the
# order they are shown.
clean_up() {
  local main toolbox
  main=$(find_window "$main_pattern") || fail "$1: no main window: $(cat "$log")"
  toolbox=$(menu_item 3 "$main" alt "Right Down" "Down Down Return" -- find_window "Toolbox" 6) ||
    fail "$1: no toolbox"
  xdotool windowfocus --sync "$toolbox" 2> /dev/null
  sleep 0.5
  # "System bereinigen" is the last of the ten tabs.
  xdotool key --delay 150 Right Right Right Right Right Right Right Right Right
  sleep 0.5
  # The fourth box "nicht verwendete Querschnitte", then "auch in lokaler Datenbank".
  xdotool key --delay 150 Tab Tab Tab Tab Tab space Tab space
  # Past the five boxes below, "nichts" and "alles" to "OK (undo)".
  xdotool key --delay 150 Tab Tab Tab Tab Tab Tab Tab Tab space
  sleep 2
}

end_rumo() {  # label: "Ende", its question (when asked) answered "Nein"
  local main
  main=$(find_window "$main_pattern") || fail "$1: no main window at the end"
  xdotool windowfocus --sync "$main" 2> /dev/null
  end_button
  answer_box alt+n
  ends_with 0 "$1"
}

# A position "portal" with the sample's model and the unused "HEB 200" in its section database.
position() {  # folder
  copy_sample "$1/portal.rmo"
  "$teq_tool" "$1/portal.teq" make "HEB 200" || fail "no section database in $1"
}

# 1. From a working folder with a position of the same name.
w="$work/projekte"
position "$w"
"$teq_tool" "$w/portal.teq" make "HEB 200" "IPE 300" || fail "no section database in $w"
p="$work/elsewhere"
position "$p"
before=$(folder_state "$w")
: > "$log"
(cd "$w" && exec "$rumo" "$p/portal.rmo") > "$work/out.txt" 2>&1 &
pid=$!
clean_up "working folder"
[ "$(boxes)" -eq 0 ] || fail "working folder: a box: $(cat "$log")"
cleaned=$(names_in "$p/portal.teq")
after=$(folder_state "$w")
end_rumo "working folder"
[ "$after" = "$before" ] ||
  fail "working folder: its files changed: $(diff <(echo "$before") <(echo "$after"))"
[ "$(folder_state "$w")" = "$before" ] || fail "working folder: its files changed after \"Nein\""
case " $cleaned" in *" HEB 200 "*) fail "working folder: the position's HEB 200 is left" ;; esac
# "Nein" at the end takes the position back to its last saved state.
[ "$(names_in "$p/portal.teq")" = "HEB 200 " ] || fail "working folder: HEB 200 not back"
echo "ok   a working folder with another position of that name stays as it was"

# 2. The position open read-only.
for kind in fifo rumod; do
  p="$work/$kind"
  position "$p"
  case $kind in
    fifo) mkfifo "$p/portal.rmo.~lck" ;;
    rumod)
      current_position "$p/portal.rmo"
      "$rumod" > "$work/rumod.txt" 2>&1 &
      holder=$!
      pid=$holder  # find_window watches it
      find_window "^KV-RUMO - $p/portal.rmo\$" 30 > /dev/null ||
        fail "rumod: no sheet: $(xdotool search --onlyvisible --name KV-RUMO getwindowname %@ 2> /dev/null) $(cat "$work/rumod.txt")"
      pid=""
      ;;
  esac
  before=$(folder_state "$p")
  : > "$log"
  (cd "$work" && exec "$rumo" "$p/portal.rmo") > "$work/out.txt" 2>&1 &
  pid=$!
  # One box at the start: the reason (pipe) or the question (rumod), answered with Return / "Ja".
  answer_box Return 40 || fail "$kind: no box at the start"
  main=$(find_window "$main_pattern") || fail "$kind: no main window: $(cat "$log")"
  xdotool getwindowname "$main" | grep -q "(schreibgeschützt)$" ||
    fail "$kind: the title is $(xdotool getwindowname "$main")"
  starting=$(boxes)
  clean_up "$kind"
  said=$(($(boxes) - starting))
  answer_box Return
  end_rumo "$kind"
  after=$(folder_state "$p")
  [ "$after" = "$before" ] ||
    fail "$kind: the position changed: $(diff <(echo "$before") <(echo "$after"))"
  [ "$said" -eq 1 ] || fail "$kind: $said boxes for the clean-up: $(cat "$log")"
  has "Die Projekt-Querschnittsdatenbank bleibt unverändert:" &&
    has "Die Position ist schreibgeschützt geöffnet." ||
    fail "$kind: the box does not say why: $(cat "$log")"
  if [ "$kind" = rumod ]; then
    kill "$holder" 2> /dev/null
    wait "$holder" 2> /dev/null
    holder=""
  fi
  echo "ok   open read-only ($kind): nothing written"
done
echo "all passed"
