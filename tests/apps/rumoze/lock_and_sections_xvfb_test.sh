#!/usr/bin/env bash
# Runs the real rumoze under an X server (tests/support/xvfb_run.sh) on a working copy of the sample
# position whose section database is damaged, or whose lock file cannot be one; what its boxes say
# is read from RUMO_MESSAGE_LOG. A copy of the program stands in a folder of the test's own, so
# that its configuration folder is the test's too.
#  1. "Pos 1.teq" holds 20,000 bytes that are no section database: unattended
#     (RUMO_EXIT_AFTER_START) the program ends with 0 and names the file; started as a user, one
#     box names it, the main window comes and "Datei" > "Beenden" ends with 0. Neither run changes
#     the file (md5).
#  2. The lock file "Pos 1.rmo.~lck" is a named pipe or a folder: one box names the lock file and
#     why, the title says "(schreibgeschützt)", Ctrl+S writes no drawing, "Beenden" ends with 0,
#     and the position and the lock file stay as they were.
# Usage: lock_and_sections_xvfb_test.sh <rumoze> <sample.rmo>
set -uo pipefail
built=$1 sample=$2
program=rumoze
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

mkdir -p "$work/CF"
rumoze_copy "$built"
pos="$work/Pos 1.rmo"
teq="$work/Pos 1.teq"
title="^KV-RUMO.* - $work/Pos 1.rmo"

end_with_zero() {  # label
  quit_through_menu "$main" || fail "$1: Datei > Beenden did not end rumoze"
  ends_with 0 "$1"
}

# 1. A damaged section database.
cp "$sample" "$pos"
head -c 20000 /dev/urandom > "$teq"
damaged=$(md5sum < "$teq")
RUMO_EXIT_AFTER_START=1 "$rumoze" "$pos" > "$work/out.txt" 2> "$work/errors.txt"
rc=$?
[ "$rc" -eq 0 ] || fail "unattended: ended with $rc: $(cat "$work/errors.txt")"
grep -qF "$teq kann nicht gelesen werden" "$work/errors.txt" ||
  fail "unattended: the file is not named: $(cat "$work/errors.txt")"
[ "$(md5sum < "$teq")" = "$damaged" ] || fail "unattended: the section database was written over"
echo "ok   damaged section database, unattended"

launch "$rumoze" "$pos"
find_window "^KV-RUMO/ZE\$" > /dev/null || fail "no box came for the section database"
to_main_window "$title" || fail "no main window after the box"
[ "$(boxes)" -eq 1 ] || fail "not one box: $(cat "$log")"
has "$teq kann nicht gelesen werden" || fail "the box does not name the file: $(cat "$log")"
end_with_zero "damaged section database"
[ "$(md5sum < "$teq")" = "$damaged" ] || fail "the section database was written over"
echo "ok   damaged section database"
rm -f "$teq"

# 2. A lock file that cannot be one.
for kind in fifo folder; do
  rm -rf "$pos.~lck" "$work/Pos 1.dwo"
  cp "$sample" "$pos"
  before=$(md5sum < "$pos")
  odd_lock "$pos.~lck" "$kind"
  launch "$rumoze" "$pos"
  find_window "^KV-RUMO/ZE\$" > /dev/null || fail "$kind: no box came"
  to_main_window "$title" || fail "$kind: no main window after the box"
  [ "$(boxes)" -eq 1 ] || fail "$kind: not one box: $(cat "$log")"
  said_not_locked "$pos" "$pos.~lck" "$kind"
  # The title's mark in a pattern that does not depend on the locale.
  xdotool getwindowname "$main" | grep -qE " \\(schreibgesch.{1,2}tzt\\)\$" ||
    fail "$kind: the title is $(xdotool getwindowname "$main")"
  xdotool windowfocus --sync "$main" 2> /dev/null || true
  xdotool key --clearmodifiers ctrl+s
  sleep 1
  [ -e "$work/Pos 1.dwo" ] && fail "$kind: Ctrl+S wrote the drawing"
  [ "$(boxes)" -eq 1 ] || fail "$kind: Ctrl+S said something: $(cat "$log")"
  end_with_zero "$kind"
  [ "$(md5sum < "$pos")" = "$before" ] || fail "$kind: the position changed"
  lock_kept "$pos.~lck" "$kind" || fail "$kind: the lock file was replaced"
  echo "ok   lock file a $kind"
done
echo "all passed"
