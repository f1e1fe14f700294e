#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on positions whose files are far
# beyond what the program reads, made as sparse files that take no room on the disk:
#  1. the sample position as it is, for the program's peak memory on it;
#  2. the sample's position file padded with zeros to 2,500 MB, more than a model file can hold
#     (2 GB);
#  3. the sample with a section database ".teq" of 600 MB beside it, more than it may have (512 MB).
# Every box is answered with Return until the main window stands alone. Such a file is refused by
# its size without being read: the peak memory of the running program (VmHWM) stays within 100 MB
# of its peak on the sample, and a box names the refused file (for the section database, one box
# in all: the undo copy does not try it again).
# Usage: large_files_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
main_pattern="^KV-RUMO/3D|^KV-RUMO/ER|^KV-RUMO$"
command -v truncate > /dev/null || fail "truncate is not installed (coreutils)"

# The peak resident memory of the running program in kB.
peak_kb() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"
}

# Starts rumo on a position, settles it and keeps its peak memory in `peak` (kB); the program is
# stopped then.
peak_on() {  # position
  launch "$rumo" "$1" > "$work/out.txt" 2>&1
  settle || fail "$1: no main window (the program hangs or ended): $(cat "$log" "$work/out.txt")"
  idle || fail "$1: the program does not come to rest"
  peak=$(peak_kb)
  [ -n "$peak" ] || fail "no memory figures of the program"
  stop
}

mkdir "$work/sample" "$work/large" "$work/teq"
cp "$sample" "$work/sample/portal.rmo"
peak_on "$work/sample/portal.rmo"
sample_kb=$peak
echo "sample: $((sample_kb / 1024)) MB"
allowed_kb=$((sample_kb + 100 * 1024))

cp "$sample" "$work/large/portal.rmo"
truncate -s 2500M "$work/large/portal.rmo"
peak_on "$work/large/portal.rmo"
large_kb=$peak
echo "position of 2,500 MB: $((large_kb / 1024)) MB"
grep -q "größer als 2 GB" "$log" || fail "no box names the position's size: $(cat "$log")"
[ "$large_kb" -le "$allowed_kb" ] ||
  fail "the position of 2,500 MB took $((large_kb / 1024)) MB, the sample $((sample_kb / 1024)) MB"

cp "$sample" "$work/teq/portal.rmo"
truncate -s 600M "$work/teq/portal.teq"
peak_on "$work/teq/portal.rmo"
teq_kb=$peak
echo "section database of 600 MB: $((teq_kb / 1024)) MB"
grep -q "portal.teq kann nicht gelesen werden" "$log" ||
  fail "no box names the section database: $(cat "$log")"
[ "$(boxes)" -eq 1 ] ||
  fail "not one box for the section database of 600 MB: $(cat "$log")"
[ "$teq_kb" -le "$allowed_kb" ] ||
  fail "the section database of 600 MB took $((teq_kb / 1024)) MB, the sample $((sample_kb / 1024)) MB"
echo "1 passed, 0 failed"
