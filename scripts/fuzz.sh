#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in the sanitizer build of the preset asan) and runs each for
# a time budget.
# Usage: bash scripts/fuzz.sh [seconds per target] [target ...]
#   CI:        bash scripts/fuzz.sh            (four minutes in all, shared out over the cores)
#   long run:  bash scripts/fuzz.sh 3600       (an hour each)
#   one:       bash scripts/fuzz.sh 600 fuzz_model_load
# A fuzzer uses one core: as many run at once as there are cores. Without a time per target, each
# gets budget x cores / targets (FUZZ_BUDGET seconds in all, 240 unless set; at least 15 s, at
# most 120 s), so that the whole run takes about the budget on any machine. Each target starts
# from its seeds (fuzz/corpus/<target>/) and its kept corpus (build/fuzz/corpus/<target>/), which
# collects what it finds and stays for the next run; inputs that crash go to build/fuzz/artifacts/.
# Each target gets its dictionary (fuzz/dict/<target>.dict). The targets' scratch files go to a
# folder of this run under TMPDIR. Prints executions per second per target and exits non-zero when
# a target finds a crash, a leak, a time-out or undefined behaviour.
set -euo pipefail
cd "$(dirname "$0")/.."

cores="$(nproc)"
cmake --preset asan
cmake --build --preset fuzz --parallel "$cores"

if [ "$#" -gt 1 ]; then
  targets=()
  for name in "${@:2}"; do targets+=("build/asan/fuzz/$name"); done
else
  targets=(build/asan/fuzz/fuzz_*)
fi
if [ -n "${1:-}" ]; then
  seconds="$1"
else
  budget="${FUZZ_BUDGET:-240}"
  seconds=$(( budget * cores / ${#targets[@]} ))
  [ "$seconds" -gt 120 ] && seconds=120
  [ "$seconds" -lt 15 ] && seconds=15
fi

kept="build/fuzz/corpus"
artifacts="build/fuzz/artifacts"
mkdir -p "$kept" "$artifacts"
work="$(mktemp -d)"
trap 'kill $(jobs -pr) 2>/dev/null || true; rm -rf "$work"' EXIT
# Scratch files of the targets, removed with the run's folder.
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"
running=()
failed=0
summary=()
# Waits for the oldest running target and shows the end of its output (more of it on a crash).
finish_oldest() {
  local name="${running[0]}"
  running=("${running[@]:1}")
  echo "== $name for ${seconds}s"
  local speed
  if wait "$(cat "$work/$name.pid")"; then
    tail -4 "$work/$name.log"
  else
    tail -60 "$work/$name.log"
    echo "== $name FAILED"
    failed=1
  fi
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$name.log" | tail -1)"
  summary+=("$(printf '%-24s %8s exec/s' "$name" "${speed:-?}")")
}
for target in "${targets[@]}"; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  mkdir -p "$kept/$name"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts/$name-")
  [ -f "fuzz/dict/$name.dict" ] && options+=(-dict="fuzz/dict/$name.dict")
  asan="${ASAN_OPTIONS:-}"
  case "$name" in
    # These keep the program's store between inputs, as the programs do between positions.
    fuzz_model_load|fuzz_calc_run) options+=(-detect_leaks=0) ;;
    # Many small objects per input: without filling new blocks, with a smaller quarantine and
    # without allocation stacks (a crash found is run again for them) it runs half again as fast.
    fuzz_position_sections)
      options+=(-detect_leaks=0)
      asan="max_malloc_fill_size=0:quarantine_size_mb=16:malloc_context_size=0${asan:+:$asan}" ;;
  esac
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  [ "${#running[@]}" -lt "$cores" ] || finish_oldest
  ASAN_OPTIONS="$asan" "$target" "${options[@]}" "$kept/$name" "${seeds[@]}" > "$work/$name.log" 2>&1 &
  echo $! > "$work/$name.pid"
  running+=("$name")
done
while [ "${#running[@]}" -gt 0 ]; do
  finish_oldest
done
echo "== executions per second"
printf '%s\n' "${summary[@]}"
exit "$failed"
