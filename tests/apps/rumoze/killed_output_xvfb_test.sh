#!/usr/bin/env bash
# Runs the real rumoze under an X server (tests/support/xvfb_run.sh) on a large position (a plane
# frame of 100 bays and 60 storeys, some 6,000 nodes) and kills it with SIGKILL while "Datei" >
# "Ausgabe" writes the CAD drawing, until a kill has left the drawing's temporary file behind.
#  1. The next start on the position removes what the killed writes left (their temporary files
#     and the command buffer's folder); the old drawing is never touched.
#  2. A complete "Ausgabe" afterwards leaves nothing beside the position but the drawing, and no
#     buffer folder in TMPDIR.
#  3. A rumoze at work on the position keeps its temporary file: a start of a second rumoze on the
#     position (stopped by SIGSTOP while the first writes) does not take it away, and the first
#     completes its output.
# Usage: killed_output_xvfb_test.sh <rumoze> <make_sample_position>
set -uo pipefail
built=$1 make_position=$2
program=rumoze
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
own_tmpdir
rumoze_copy "$built"
large_position P.rmo 100 60
echo "the user's old drawing" > "$work/pos/P.dxf"
drawing=$(md5sum < "$work/pos/P.dxf")

temps() { find "$work/pos" -maxdepth 1 -name '*.~sav*' | sort; }
buffers() { find "$TMPDIR" -mindepth 1 -maxdepth 1 | sort; }
start() {
  launch "$rumoze" "$pos"
  main=$(find_window "^KV-RUMO.* - $pos\$" 120) || fail "no main window: $(cat "$log")"
  sleep 1
}
# "Datei" > "Ausgabe" by keys; a few tries while the window settles, until the drawing is being
# written (its temporary file is there) or the program has ended.
output() {
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$main" 2> /dev/null || true
    xdotool key --clearmodifiers alt+d
    sleep 0.5
    xdotool key a
    for _ in $(seq 1 400); do
      [ -n "$(temps)" ] && return 0
      kill -0 "$pid" 2> /dev/null || return 0
      sleep 0.05
    done
    xdotool key Escape Escape
  done
  return 1
}
# The output runs to its end: rumoze ends with 0, and nothing but the drawing is left.
completed() {
  for _ in $(seq 1 240); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.5
  done
  ends_with 0 "after the output"
  [ -z "$(temps)" ] || fail "temporary files are left after a complete output: $(temps)"
}

# 1. Killed while it writes.
left=""
for attempt in 1 2 3 4 5; do
  start
  output || fail "Datei > Ausgabe did not start the output"
  stop KILL
  left=$(temps)
  [ -n "$left" ] && break
done
[ -n "$left" ] || fail "no kill left a temporary file behind (the output ended first each time)"
[ -n "$(buffers)" ] || fail "the killed rumoze left no command buffer (test set-up)"
[ "$(md5sum < "$work/pos/P.dxf")" = "$drawing" ] || fail "the killed output changed the old drawing"

start
[ -z "$(temps)" ] || fail "the start left the temporary files of the killed output: $(temps)"

# 2. A complete output; rumoze ends with 0 after it.
output || fail "Datei > Ausgabe did not start the output"
completed
[ "$(md5sum < "$work/pos/P.dxf")" != "$drawing" ] || fail "the complete output wrote no drawing"
[ -z "$(buffers)" ] || fail "command buffer folders are left in TMPDIR: $(buffers)"

# 3. Another rumoze at work on the same position keeps its temporary file while this one starts.
checked=0
for attempt in 1 2 3 4 5; do
  start
  first_pid=$pid first_main=$main
  output || fail "Datei > Ausgabe did not start the output"
  kill -STOP "$first_pid" 2> /dev/null
  writing=$(temps)
  if [ -n "$writing" ]; then
    "$rumoze" "$pos" &
    pid=$!
    # The holder question (open read-only?) is answered yes; then the main window comes.
    box=$(find_window "^KV-RUMO/ZE\$" 120) && xdotool windowfocus --sync "$box" key Return
    find_window "^KV-RUMO.* - $pos\$" 120 > /dev/null ||
      { kill -CONT "$first_pid"; fail "the second rumoze did not open the position: $(cat "$log")"; }
    sleep 1
    for file in $writing; do
      [ -e "$file" ] ||
        { kill -CONT "$first_pid"; fail "a start took the temporary file of a write at work: $file"; }
    done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    checked=1
  fi
  kill -CONT "$first_pid" 2> /dev/null
  pid=$first_pid main=$first_main
  completed
  [ "$checked" -eq 1 ] && break
done
[ "$checked" -eq 1 ] || fail "the output was never caught while it wrote"
echo "passed"
