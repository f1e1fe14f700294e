#!/usr/bin/env bash
# What the tests share that run a real program under an X server of their own
# (tests/support/xvfb_run.sh) and drive it with xdotool as a user would: a working folder that is
# also HOME, the settings folder and the runtime folder, removed at the end with a program that
# still runs stopped; pictures kept in RUMO_SHOT_DIR when that names a folder (`out`); waiting for
# a window, for the program to settle and for its end.
# Source it after setting `program` to the program's name (for messages); start the program in
# the background and keep its process id in `pid`.
work=$(mktemp -d)
out=${RUMO_SHOT_DIR:-$work}
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

export HOME="$work" RUMO_CONFIG_DIR="$work/config" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"
unset LC_ALL
command -v xdotool >/dev/null || fail "xdotool is not installed (scripts/install-deps.sh)"

find_window() {  # name pattern [tries of 0.5 s, default 60] -> window id
  local id=""
  for _ in $(seq 1 "${2:-60}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# Waits until the program has done what it is doing: its processor time grows by less than 50 ms
# in a second (up to a minute).
idle() {
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || return 1
  for _ in $(seq 1 60); do
    sleep 1
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || return 1
    [ $((after - before)) -lt 5 ] && return 0
    before=$after
  done
  return 1
}

wait_exit() {  # -> exit code of the program, waiting up to 30 s
  for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; local rc=$?; pid=""; return $rc; }
    sleep 0.5
  done
  fail "$program did not end"
}
