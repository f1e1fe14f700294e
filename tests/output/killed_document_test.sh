#!/usr/bin/env bash
# The result document of the generated hall (hall_document: the document run of a calculated
# position, some 18 MB of RTF) killed with SIGKILL while it writes "M.rtf" beside the position
# "M.rmo", until a kill has left the document's temporary file behind. Then:
#  1. a start of the real rumo on the position removes what the killed writes left, and the old
#     document keeps its bytes;
#  2. after one more kill, a complete document leaves nothing beside the position but the
#     document itself.
# hall_document keeps its settings in a folder of the temporary folder, which a kill leaves: the
# test gives it a temporary folder of its own, so nothing is left outside the test's folder.
# Usage: killed_document_test.sh <hall_document> <rumo> <sample.rmo>
set -uo pipefail
hall_document=$1 rumo=$2 sample=$3
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
outer_tmp=${TMPDIR:-/tmp}
export HOME="$work" RUMO_CONFIG_DIR="$work/config" XDG_RUNTIME_DIR="$work" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
started=()  # the process ids of hall_document
# The settings folders of the runs in a temporary folder.
settings_folders() {  # folder
  local p
  for p in "${started[@]}"; do
    [ -e "$1/rumo-hall-document-$p" ] && echo "$1/rumo-hall-document-$p"
  done
}
mkdir -p "$work/pos"
cp "$sample" "$work/pos/M.rmo"
echo "{\\rtf1 the user's old document}" > "$work/pos/M.rtf"
old=$(md5sum < "$work/pos/M.rtf")

temps() { find "$work/pos" -maxdepth 1 \( -name 'M.rtf.*' -o -name '.M.rtf.*' \) | sort; }
# Starts the document and kills it once its temporary file is there; true when one was left.
killed_document() {
  "$hall_document" "$work/pos/M.rtf" > /dev/null 2>&1 &
  pid=$!
  started+=("$pid")
  for _ in $(seq 1 2400); do
    [ -n "$(temps)" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.05
  done
  sleep 0.2
  kill -KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  pid=""
  [ -n "$(temps)" ]
}

left=0
for _ in 1 2 3; do killed_document && left=1; done
[ "$left" -eq 1 ] || fail "no kill left a temporary file (the document was complete first)"
[ "$(md5sum < "$work/pos/M.rtf")" = "$old" ] || fail "a killed document changed the old one"

# 1. The next start on the position.
QT_QPA_PLATFORM=offscreen RUMO_EXIT_AFTER_START=1 timeout 120 "$rumo" "$work/pos/M.rmo" ||
  fail "rumo did not start and end on the position"
[ -z "$(temps)" ] || fail "the start left the killed documents' temporary files: $(temps)"
[ "$(md5sum < "$work/pos/M.rtf")" = "$old" ] || fail "the start changed the old document"

# 2. Killed once more, then written completely.
killed_document || fail "the second kill left no temporary file"
rm -rf "${TMPDIR:?}"/*
"$hall_document" "$work/pos/M.rtf" > "$work/hall.txt" 2>&1 &
pid=$!
started+=("$pid")
wait "$pid" || fail "hall_document: $(cat "$work/hall.txt")"
pid=""
[ -z "$(temps)" ] || fail "temporary files are left after a complete document: $(temps)"
head -c 5 "$work/pos/M.rtf" | grep -q '{\\rtf' || fail "the complete document is no RTF"
[ -z "$(find "$TMPDIR" -mindepth 1)" ] ||
  fail "the complete document left in the temporary folder: $(find "$TMPDIR" -mindepth 1)"
[ -z "$(settings_folders "$outer_tmp")" ] ||
  fail "left in $outer_tmp: $(settings_folders "$outer_tmp")"
echo "passed"
