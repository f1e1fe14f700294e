#!/usr/bin/env bash
# xvfb_run.sh as the tests use it: servers started at the same moment get displays of their own
# that answer with the screen asked for; the command's exit status comes back; the server ends
# with the command.
# Usage: xvfb_run_test.sh <xvfb_run.sh>
set -uo pipefail
wrapper=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v xdotool > /dev/null || fail "xdotool is not installed (scripts/install-deps.sh)"

# Each command notes its display and the screen size it sees, then waits until all have started,
# so that all servers run at the same time.
count=6
pids=()
for i in $(seq 1 "$count"); do
  bash "$wrapper" 320x240x24 bash -c '
    echo "$DISPLAY" > "$1/display.$2"
    xdotool getdisplaygeometry > "$1/screen.$2" || exit 3
    for _ in $(seq 1 600); do
      [ "$(ls "$1" | grep -c "^screen\.")" -ge "$3" ] && exit 0
      sleep 0.1
    done
    exit 4' _ "$work" "$i" "$count" &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || fail "command $((i + 1)) ended with $? (3: no connection, 4: the others never ran)"
done
displays=$(cat "$work"/display.* | sort)
[ "$(echo "$displays" | wc -l)" -eq "$count" ] || fail "not every command saw a display: $displays"
[ "$(echo "$displays" | sort -u | wc -l)" -eq "$count" ] || fail "displays shared: $(echo $displays)"
for f in "$work"/screen.*; do
  [ "$(cat "$f")" = "320 240" ] || fail "$f: screen $(cat "$f") instead of 320 240"
done

# The command's exit status, and no server left behind on its display.
# The server is the wrapper's other child.
bash "$wrapper" 320x240x24 bash -c \
  'ps -o pid=,comm= --ppid "$PPID" | awk "\$2 == \"Xvfb\" { print \$1 }" > "$1/server"; exit 7' _ "$work"
rc=$?
[ "$rc" -eq 7 ] || fail "exit status $rc instead of the command's 7"
server=$(cat "$work/server")
[ -n "$server" ] || fail "no Xvfb beside the command"
kill -0 "$server" 2> /dev/null && fail "the server (process $server) still runs after its command"

# A command that cannot run fails, and says so.
out=$(bash "$wrapper" 320x240x24 /nonexistent/program 2>&1) && fail "a missing program passed"
echo "$out" | grep -q "nonexistent" || fail "no word of the missing program: $out"
echo "1 passed, 0 failed"
