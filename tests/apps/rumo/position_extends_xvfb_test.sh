#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) and drives "Löschen" of the open
# dialog as a user would, on positions whose names extend another's; a file belongs to the
# position whose name it extends furthest.
#  1. Beside the positions "A" and "A.b" and the user's "A.b~notes": "Löschen" of "A" deletes A's
#     files; A.b's, with A.b~notes, stay byte for byte.
#  2. Another rumo holds "P", with its undo copies "P~00.~rmo" and "P~00.~teq" beside it, and a
#     position "P~00" stands beside: "Löschen" of "P~00" deletes P~00's files, and P's copies stay
#     byte for byte, and that rumo still ends normally.
#  3. The full path of a position in the dialog's folder deletes it; a path into another folder is
#     refused with a box that says so, and deletes nothing.
# Usage: position_extends_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=position_dialog.sh
source "$(dirname "$0")/position_dialog.sh"
any_main=$main_pattern
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2> /dev/null; cleanup' EXIT

p="$work/pos"
mkdir "$p" "$p/unter"
cp "$sample" "$p/A.rmo"
echo "A's notes" > "$p/A~notes"
cp "$sample" "$p/A.b.rmo"
echo "A.b's notes" > "$p/A.b~notes"
echo "A.b's document" > "$p/A.b.rtf"
cp "$sample" "$p/P.rmo"
cp "$sample" "$p/P~00.rmo"
echo "P~00's document" > "$p/P~00.rtf"
cp "$sample" "$p/C.rmo"
cp "$sample" "$p/unter/D.rmo"
cp "$sample" "$p/B.rmo"

# The holder of P, with a message log of its own.
RUMO_MESSAGE_LOG="$work/holder.log" "$rumo" "$p/P.rmo" > "$work/holder.txt" 2>&1 &
holder=$!
pid=$holder
find_window "^KV-RUMO/.* - $p/P.rmo" 60 > /dev/null ||
  fail "no main window of the holder of P: $(cat "$work/holder.txt")"
idle
[ -e "$p/P.rmo.~lck" ] && [ -e "$p/P~00.~rmo" ] && [ -e "$p/P~00.~teq" ] ||
  fail "the holder of P has not its lock and undo copies beside it: $(ls "$p")"
copies=$(sums "$p" 'P~00.~rmo P~00.~teq')
abs=$(sums "$p" 'A.b.rmo A.b~notes A.b.rtf')

main_pattern="^KV-RUMO/.* - $p/B.rmo"
start_rumo "$p/B.rmo"
dialog=$(position_menu Return find_window "Neue Position anlegen" 10) || fail "no open dialog"

# "Löschen" of `name`, answered Ja: the files `gone` are deleted, those of `kept` have the sums
# `before`, and the question was the only box.
deletes() {  # name gone kept before
  local f
  : > "$log"
  delete_typed "$dialog" "$1" 1
  for f in $2; do [ -e "$p/$f" ] && fail "$1: $f was not deleted: $(ls "$p")"; done
  [ "$(sums "$p" "$3")" = "$4" ] || fail "$1: $3 changed: $(ls -l "$p")"
  [ "$(boxes)" -eq 1 ] || fail "$1: more than the question: $(cat "$log")"
}

# 1.
deletes A 'A.rmo A~notes' 'A.b.rmo A.b~notes A.b.rtf' "$abs"
echo "ok   Löschen of A leaves A.b~notes, a file of the position A.b"

# 2.
deletes 'P~00' 'P~00.rmo P~00.rtf' 'P~00.~rmo P~00.~teq' "$copies"
echo "ok   Löschen of P~00 while P is held leaves P's undo copies"

# 3.
: > "$log"
delete_typed "$dialog" "$p/C" 1
[ -e "$p/C.rmo" ] && fail "full path: C.rmo was not deleted: $(cat "$log")"
: > "$log"
delete_typed "$dialog" "$p/unter/D" 0
has "\"$p/unter/D\" ist kein Name einer Position im Ordner \"$p\"; nichts wurde gelöscht." ||
  fail "other folder: the box does not say why: $(cat "$log")"
has "wirklich gelöscht werden?" && fail "other folder: asked: $(cat "$log")"
dismiss
[ -e "$p/unter/D.rmo" ] || fail "other folder: D.rmo was deleted"
echo "ok   Löschen of a full path deletes the position in the dialog's folder, and says why not elsewhere"
xdotool key Escape
sleep 1
quit

# The holder ends with "Beenden" (a question to save, none is due, would be answered Nein).
main_pattern="^KV-RUMO/.* - $p/P.rmo"
pid=$holder
log="$work/holder.log"
quit_rumo "xdotool key n" || fail "the holder of P ended with $?: $(cat "$work/holder.log")"
holder=""
main_pattern=$any_main
echo "all passed"
