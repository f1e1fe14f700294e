#!/usr/bin/env bash
# Runs a command under an X server of its own. Xvfb chooses a free display itself and reports it
# (-displayfd), so that tests started at the same moment never pick the same one, as they can
# with xvfb-run -a. The server ends with the command; the command's exit status is returned.
# Usage: xvfb_run.sh <screen WxHxD> <command> [argument ...]
set -uo pipefail
if [ "$#" -lt 2 ]; then
  echo "usage: xvfb_run.sh <screen WxHxD> <command> [argument ...]" >&2
  exit 2
fi
screen=$1
shift
command -v Xvfb > /dev/null || { echo "FAIL: Xvfb is not installed (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX") || exit 1
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server writes the number of its display to fd 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3> "$work/display" > "$work/xvfb.log" 2>&1 &
server=$!
display=""
for _ in $(seq 1 600); do
  display=$(head -1 "$work/display" 2> /dev/null)
  [ -n "$display" ] && break
  if ! kill -0 "$server" 2> /dev/null; then
    echo "FAIL: Xvfb ended before it reported a display:" >&2
    cat "$work/xvfb.log" >&2
    server=""
    exit 1
  fi
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "FAIL: Xvfb reported no display within 60 s:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

# Not exec'd: the server is ended when the command ends, also on a crash.
DISPLAY=":$display" "$@"
