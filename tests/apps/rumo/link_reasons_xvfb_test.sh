#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) where a file beside the position
# is in the way, as a user meets it; what its boxes say is read from RUMO_MESSAGE_LOG.
#  1. The section database ".teq" is a link that loops, or a link to a missing file: one box at
#     the start says the real reason (not "write-protected"), the main window comes, and the
#     position and the link stay as they were.
#  2. "Importieren" > "aus KV-RUMO, KV-RUMO-Classic" on a named pipe: exactly one box refuses it
#     with the reason, the program lives and the position is unchanged.
#  3. A position that did not load completely is saved with "Sp" and kept as ".bak" (the question
#     answered No), where a folder or a named pipe has that name: one box says why the backup
#     cannot be kept ("der Name gehört ..."), the position file and the odd ".bak" stay as they
#     were.
#  4. A section database that could not be read is replaced at "Sp" (the question answered Yes):
#     the question says that the old file stays as ".bak", and it does, byte for byte.
#  5. "Sp" on a calculated position where a link to /dev/zero or a named pipe has the name of the
#     support-reaction export "~last.kvx": one box names the file and the reason, alike for both,
#     and the link or pipe stays.
# Usage: link_reasons_xvfb_test.sh <rumo> <calculate_position> <sample.rmo>
set -uo pipefail
rumo=$1 calculate=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

# 1 or 0 for check: the log holds the text, the program runs, the file has the md5 sum.
said() { has "$1" 2> /dev/null && echo 1 || echo 0; }
lives() { alive && echo 1 || echo 0; }
same() { [ "$(md5sum < "$1")" = "$2" ] && echo 1 || echo 0; }
start() {  # position
  launch "$rumo" "$1" > "$work/out.txt" 2>&1
}

# 1. The section database a link that leads nowhere.
for kind in loop dangling; do
  label="teq $kind"
  p="$work/$kind"
  teq_nowhere "$p/portal.rmo" "$kind"
  start "$p/portal.rmo"
  box_window 40 > /dev/null || check "$label" "no box at the start" 0
  answer_boxes
  main_window
  check "$label: one box" "$(boxes) boxes: $(cat "$log")" "$([ "$(boxes)" -eq 1 ] && echo 1 || echo 0)"
  check "$label: the real reason" "$(cat "$log")" "$(said "$reason")"
  check "$label: not called write-protected" "$(cat "$log")" \
    "$(grep -q 'portal.teq ist schreibgeschützt' "$log" && echo 0 || echo 1)"
  check "$label: rumo lives" "it ended" "$(lives)"
  stop
  check "$label: position unchanged" "changed" "$(same "$p/portal.rmo" "$before")"
  check "$label: the link stays" "$(ls -l "$p")" "$([ -L "$p/portal.teq" ] && echo 1 || echo 0)"
done

# 2. Another position read into the model from a named pipe.
p="$work/merge"
copy_sample "$p/portal.rmo"
mkfifo "$p/rohr.rmo"
before=$(md5sum < "$p/portal.rmo")
start "$p/portal.rmo"
main_window
check "merge: no box at the start" "$(cat "$log")" "$([ "$(boxes)" -eq 0 ] && echo 1 || echo 0)"
# "Eingabe" > "Importieren" (the sixth entry) > "aus KV-RUMO, KV-RUMO-Classic" (the second).
dialog=""
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$main" 2> /dev/null
  xdotool key --clearmodifiers alt
  sleep 0.5
  xdotool key Right Down
  sleep 0.5
  xdotool key Down Down Down Down Down Right
  sleep 0.5
  xdotool key Down Return
  dialog=$(find_window "Position importieren" 6) && break
  xdotool key Escape Escape Escape
done
[ -n "$dialog" ] || fail "merge: no dialog \"Position importieren\""
type_name "$dialog" "$p/rohr.rmo"
sleep 0.5
answer_boxes
check "merge: exactly one box" "$(boxes) boxes: $(cat "$log")" \
  "$([ "$(boxes)" -eq 1 ] && echo 1 || echo 0)"
check "merge: the reason" "$(cat "$log")" "$(said "keine gewöhnliche Datei")"
check "merge: rumo lives" "it ended" "$(lives)"
stop
check "merge: position unchanged" "changed" "$(same "$p/portal.rmo" "$before")"

# 3. The backup of a damaged position where a folder or a pipe has its name.
taken="der Name gehört einem Ordner, einer Pipe oder einem Gerät, keiner gewöhnlichen Datei"
size=$(stat -c %s "$sample")
for kind in folder fifo; do
  label="bak $kind"
  p="$work/bak-$kind"
  mkdir -p "$p"
  head -c $((size - 40)) "$sample" > "$p/portal.rmo"
  before=$(md5sum < "$p/portal.rmo")
  case $kind in
    folder) mkdir -p "$p/portal.rmo.bak/inhalt" ;;
    fifo) mkfifo "$p/portal.rmo.bak" ;;
  esac
  start "$p/portal.rmo"
  answer_boxes
  main_window
  : > "$log"
  # "Sp" on the tool bar; the question whether to overwrite the damaged file is answered No.
  save_button
  question=$(box_window 10) || fail "$label: no question: $(cat "$log")"
  has "unvollständig" || fail "$label: not the question: $(cat "$log")"
  press "$question" Escape
  answer_boxes
  check "$label: the question and one box" "$(cat "$log")" \
    "$([ "$(boxes)" -eq 2 ] && echo 1 || echo 0)"
  check "$label: the reason" "$(cat "$log")" \
    "$([ "$(said "portal.rmo.bak kann nicht gespeichert werden!")$(said "$taken")" = 11 ] && echo 1 || echo 0)"
  check "$label: rumo lives" "it ended" "$(lives)"
  stop
  check "$label: position unchanged" "changed" "$(same "$p/portal.rmo" "$before")"
  case $kind in
    folder) kept=$([ -d "$p/portal.rmo.bak/inhalt" ] && echo 1 || echo 0) ;;
    fifo) kept=$([ -p "$p/portal.rmo.bak" ] && echo 1 || echo 0) ;;
  esac
  check "$label: the $kind stays" "$(ls -l "$p")" "$kept"
done

# 4. A section database that could not be read, replaced on Yes.
p="$work/teq-bak"
copy_sample "$p/portal.rmo"
for _ in $(seq 1 2000); do printf 'kein Querschnitt '; done > "$p/portal.teq"
damaged=$(md5sum < "$p/portal.teq")
start "$p/portal.rmo"
answer_boxes
main_window
: > "$log"
save_button
question=$(box_window 10) || fail "teq bak: no question: $(cat "$log")"
press "$question" Return
answer_boxes
check "teq bak: the question alone" "$(cat "$log")" "$([ "$(boxes)" -eq 1 ] && echo 1 || echo 0)"
check "teq bak: the question names the backup" "$(cat "$log")" \
  "$(said "(Die alte Datei bleibt als $p/portal.teq.bak erhalten.)")"
check "teq bak: the old database kept" "$(ls -l "$p")" \
  "$([ -f "$p/portal.teq.bak" ] && same "$p/portal.teq.bak" "$damaged" || echo 0)"
check "teq bak: the database replaced" "unchanged" \
  "$([ "$(md5sum < "$p/portal.teq")" != "$damaged" ] && echo 1 || echo 0)"
check "teq bak: rumo lives" "it ended" "$(lives)"
stop

# 5. The support-reaction export where a link to an endless device or a pipe has its name.
for kind in endless fifo; do
  label="kvx $kind"
  p="$work/kvx-$kind"
  copy_sample "$p/portal.rmo"
  "$calculate" "$p/portal.rmo" export || fail "$label: the sample could not be calculated"
  kvx="$p/portal~last.kvx"
  case $kind in
    endless) ln -s /dev/zero "$kvx" ;;
    fifo) mkfifo "$kvx" ;;
  esac
  start "$p/portal.rmo"
  answer_boxes
  main_window
  # The hint that the system is calculated already goes with "weiter".
  hint=$(find_window "Hinweis" 10) || fail "$label: no hint on the calculated position"
  press "$hint" Return
  : > "$log"
  save_button
  sleep 1
  answer_boxes
  check "$label: one box" "$(boxes) boxes: $(cat "$log")" "$([ "$(boxes)" -eq 1 ] && echo 1 || echo 0)"
  check "$label: the file and the reason" "$(cat "$log")" \
    "$([ "$(said "Die Auflagerkräfte können nicht nach \"$kvx\" exportiert werden.")$(said "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)")" = 11 ] && echo 1 || echo 0)"
  check "$label: rumo lives" "it ended" "$(lives)"
  stop
  case $kind in
    endless) kept=$([ "$(readlink "$kvx")" = /dev/zero ] && echo 1 || echo 0) ;;
    fifo) kept=$([ -p "$kvx" ] && echo 1 || echo 0) ;;
  esac
  check "$label: it stays" "$(ls -l "$p")" "$kept"
done

checks_passed
echo "all passed"
