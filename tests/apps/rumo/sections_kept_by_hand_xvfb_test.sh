#!/usr/bin/env bash
# Runs the real rumo, rumod and rumoze under an X server (tests/support/xvfb_run.sh) on a copy of
# the sample position whose section database "portal.teq" holds bytes that are no section
# database, with RUMO_SECTIONS_KEPT exported by hand, as a shell or a left-over environment gives
# it. Only rumo itself may tell the programs it starts that the user chose to keep the database;
# such a value silences nothing:
#  rumoze and rumod (unattended: RUMO_EXIT_AFTER_START, messages on standard error) name the
#  database, with the variable set to its name and to a mark of another process; rumo shows the
#  box that names it, with the variable set to its name and to a mark of the shell that started
#  it. The database keeps its bytes throughout.
# Usage: sections_kept_by_hand_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
damaged_sections
said="$teq kann nicht gelesen werden"

# A mark of the process `pid` for the database as it is: process, device, inode, size,
# modification time in nanoseconds, path.
mark_of() {  # pid
  local t
  t=$(stat -c '%.9Y' "$teq")
  echo "$1:$(stat -c '%d:%i:%s' "$teq"):${t/./}:$teq"
}
unchanged() {  # label
  [ "$(sha1sum < "$teq")" = "$teq_before" ] || fail "$1: the section database changed"
}

# 1. rumoze (which makes the position the current one) and rumod, unattended.
for value in name other; do
  case $value in
    name) kept=$teq ;;
    other) kept=$(mark_of 1) ;;
  esac
  for other in rumoze rumod; do
    label="$other, the variable set to a $value"
    args=()
    [ "$other" = rumoze ] && args=("$pos")
    RUMO_SECTIONS_KEPT="$kept" RUMO_EXIT_AFTER_START=1 "$(dirname "$rumo")/$other" "${args[@]}" \
      > "$work/out.txt" 2> "$work/errors.txt"
    grep -qF "$said" "$work/errors.txt" || fail "$label: nothing said: $(cat "$work/errors.txt")"
    unchanged "$label"
    echo "ok   $label"
  done
done

# 2. rumo as a user meets it: the box that names the database, answered with Escape.
for value in name shell; do
  label="rumo, the variable set to a $value"
  rm -f "$pos.~lck"
  case $value in
    name) export RUMO_SECTIONS_KEPT="$teq" ;;
    shell) export RUMO_SECTIONS_KEPT="$(mark_of $$)" ;;
  esac
  launch "$rumo" "$pos" > "$work/out.txt" 2>&1
  escape_to "$main_pattern"
  [ "$(teq_boxes)" -eq 1 ] || fail "$label: $(teq_boxes) boxes name the section database: $(cat "$log")"
  grep -qF "$said" "$log" || fail "$label: $(cat "$log")"
  stop
  unchanged "$label"
  echo "ok   $label"
done
echo "all passed"
