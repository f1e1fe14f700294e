#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each for a short time.
# Usage: bash scripts/fuzz.sh [seconds per target]
# Without a number each target gets 60 s while there are few, and a share of 4 minutes when
# there are many (at least 20 s each), so CI stays short. A fuzzer uses one core: as many run
# at once as there are cores. Exits non-zero when a target finds a crash.
# Seeds: fuzz/corpus/<target>/ when present; new inputs go to a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)" --target rumo_fuzzers

targets=(build/fuzz/fuzz/fuzz_*)
if [ -n "${1:-}" ]; then
  seconds="$1"
else
  seconds=$(( 240 / ${#targets[@]} ))
  [ "$seconds" -gt 60 ] && seconds=60
  [ "$seconds" -lt 20 ] && seconds=20
fi

work="$(mktemp -d)"
trap 'kill $(jobs -pr) 2>/dev/null || true; rm -rf "$work"' EXIT
running=()
failed=0
# Waits for the oldest running target and shows the end of its output (more of it on a crash).
finish_oldest() {
  local name="${running[0]}"
  running=("${running[@]:1}")
  echo "== $name for ${seconds}s"
  if wait "$(cat "$work/$name.pid")"; then
    tail -4 "$work/$name.log"
  else
    tail -60 "$work/$name.log"
    echo "== $name FAILED"
    failed=1
  fi
}
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  mkdir -p "$work/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  [ "${#running[@]}" -lt "$(nproc)" ] || finish_oldest
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/$name" "${seeds[@]}" > "$work/$name.log" 2>&1 &
  echo $! > "$work/$name.pid"
  running+=("$name")
done
while [ "${#running[@]}" -gt 0 ]; do
  finish_oldest
done
exit "$failed"
