#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on a large position (a plane
# frame of 250 bays and 150 storeys, about 20 MB) with a temporary folder (TMPDIR) of its own, and
# kills it with SIGKILL at random moments while it opens the position: one kill in each fifth of
# twice the time the window takes to show the position, or as soon as something new appears in
# the temporary folder. Then rumo is started on the position again and ended with "Beenden":
#  - nothing is left in the temporary folder, neither while it runs nor after it ended;
#  - nothing is left beside the position but its model file, which is unchanged.
# Usage: killed_open_xvfb_test.sh <rumo> <make_sample_position>
set -uo pipefail
rumo=$1 make_position=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
own_tmpdir
large_position P.rmo 250 150
model=$(md5sum < "$pos")
main_pattern="^KV-RUMO/ER"

temporary() { find "$TMPDIR" -mindepth 1 | sort; }
beside() { find "$work/pos" -mindepth 1 ! -name P.rmo | sort; }
now_ms() { date +%s%3N; }

start() {
  launch "$rumo" "$pos" > "$work/out.txt" 2>&1
  started=$(now_ms)
}

# The time the window takes to show the position; that run is killed once it has come to rest.
start
find_window "$main_pattern" 120 > /dev/null || fail "no main window: $(cat "$log" "$work/out.txt")"
shown=$(($(now_ms) - started))
idle || fail "the program does not come to rest"
stop KILL
echo "the window shows the position after $shown ms"

for fifth in 0 1 2 3 4; do
  delay=$(((fifth * 2 * shown + RANDOM % (2 * shown + 1)) / 5))
  left=$(temporary)
  start
  while [ $(($(now_ms) - started)) -lt "$delay" ] && [ "$(temporary)" = "$left" ]; do
    kill -0 "$pid" 2> /dev/null || fail "rumo ended while it opened the position: $(cat "$log")"
    sleep 0.01
  done
  stop KILL
  echo "killed after $(($(now_ms) - started)) ms (chosen $delay ms)"
done

start
main=$(find_window "$main_pattern" 120) || fail "no main window after the kills: $(cat "$log")"
idle || fail "the program does not come to rest"
[ -z "$(temporary)" ] || fail "files are left in the temporary folder: $(temporary)"
# "Beenden": nothing was changed, so no question. Keys can get lost while the window settles.
quit_rumo
rc=$?
[ "$rc" -eq 0 ] || fail "rumo ended with $rc after Beenden: $(cat "$log")"
[ -z "$(temporary)" ] || fail "files are left in the temporary folder: $(temporary)"
[ -z "$(beside)" ] || fail "files are left beside the position: $(beside)"
[ "$(md5sum < "$pos")" = "$model" ] || fail "the position changed"
echo "1 passed, 0 failed"
