#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) where its position cannot be
# locked, and unattended on a calculated position; what its boxes say is read from
# RUMO_MESSAGE_LOG.
#  1. The lock file "portal.rmo.~lck" is a named pipe or a folder: one box names the lock file and
#     why, the title says "(schreibgeschützt)", "Sp" does nothing, "Ende" ends without a question,
#     and the position, its neighbours and the odd lock file stay as they were.
#  2. Unattended (RUMO_EXIT_AFTER_START) on a position with results: rumo ends with 0 without
#     asking, and neither its lock file nor an undo copy is left.
#  3. "Eingabe" > "Tabellendialog..." hands the position to rumod, and while rumod runs a named
#     pipe takes the lock file's place: after rumod's "OK" one box says that the lock cannot be
#     taken back, "Ende" ends with 0 without a question, no undo copy ("~00.~rmo", "~00.~teq") is
#     left, and the pipe stays.
# Usage: lock_file_xvfb_test.sh <rumo> <calculate_position> <sample.rmo>
set -uo pipefail
rumo=$1 calculate=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

# 1. A lock file that cannot be one.
for kind in fifo folder; do
  p="$work/$kind"
  copy_sample "$p/portal.rmo"
  lock="$p/portal.rmo.~lck"
  odd_lock "$lock" "$kind"
  before=$(md5sum < "$p/portal.rmo")
  launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
  box=$(box_window 40) || fail "$kind: no box at the start: $(cat "$log" "$work/out.txt")"
  xdotool windowfocus --sync "$box" 2> /dev/null || true
  xdotool key Return
  main_window "$kind"
  [ "$(boxes)" -eq 1 ] || fail "$kind: not one box: $(cat "$log")"
  said_not_locked "$p/portal.rmo" "$lock" "$kind"
  xdotool getwindowname "$main" | grep -q "(schreibgeschützt)$" ||
    fail "$kind: the title is $(xdotool getwindowname "$main")"
  save_button
  box_window > /dev/null && fail "$kind: \"Sp\" was offered: $(cat "$log")"
  end_button
  box_window > /dev/null && fail "$kind: a question or message at the end: $(cat "$log")"
  ends_with 0 "$kind"
  [ "$(md5sum < "$p/portal.rmo")" = "$before" ] || fail "$kind: the position changed"
  lock_kept "$lock" "$kind" || fail "$kind: the lock file was replaced"
  [ "$(find "$p" -mindepth 1 -maxdepth 1 | wc -l)" -eq 2 ] ||
    fail "$kind: files were made: $(ls "$p")"
  echo "ok   lock file a $kind"
done

# 2. Unattended on a calculated position.
p="$work/calculated"
copy_sample "$p/portal.rmo"
"$calculate" "$p/portal.rmo" || fail "the sample could not be calculated"
: > "$log"
RUMO_EXIT_AFTER_START=1 "$rumo" "$p/portal.rmo" > "$work/out.txt" 2> "$work/errors.txt" &
pid=$!
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "unattended: rumo ended with $rc: $(cat "$work/errors.txt")"
grep -q "^KV-RUMO/ER.* - $p/portal.rmo\$" "$work/out.txt" ||
  fail "unattended: no title printed: $(cat "$work/out.txt")"
[ "$(boxes)" -eq 0 ] || fail "unattended: a box: $(cat "$log")"
[ -e "$p/portal.rmo.~lck" ] && fail "unattended: the lock file was left"
[ -z "$(find "$p" -name 'portal~*')" ] || fail "unattended: undo copies were left: $(ls "$p")"
echo "ok   unattended on a calculated position"

# 3. The lock cannot be taken back after a hand-over (rumod stands beside rumo).
p="$work/handed"
copy_sample "$p/portal.rmo"
lock="$p/portal.rmo.~lck"
launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
main_window handed
[ -e "$p/portal~00.~rmo" ] || fail "handed: no undo copy to begin with: $(ls "$p")"
sheet=$(table_input "$main" "^KV-RUMO - $p/portal.rmo") || fail "handed: no sheet of rumod: $(cat "$log")"
rm -f "$lock"
mkfifo "$lock"
# rumod's "OK", left of "Abbrechen" at the sheet's lower right.
eval "$(xdotool getwindowgeometry --shell "$sheet")"
xdotool mousemove --window "$sheet" $((WIDTH - 140)) $((HEIGHT - 22)) click 1
box=$(box_window 40) || fail "handed: no box after rumod: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "handed: not one box: $(cat "$log")"
has "kann nicht wieder gesperrt werden; sie ist nun schreibgeschützt geöffnet." ||
  fail "handed: $(cat "$log")"
press "$box" Return
main_window "handed: after rumod"
end_button
box_window > /dev/null && fail "handed: a question or message at the end: $(cat "$log")"
ends_with 0 handed
[ -z "$(find "$p" -name 'portal~*')" ] || fail "handed: undo copies were left: $(ls "$p")"
[ -p "$lock" ] || fail "handed: the pipe was replaced"
echo "ok   lock not taken back after a hand-over"
echo "all passed"
