#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on positions whose names begin
# alike, and drives "Öffnen... / Neu..." and "Speichern unter..." as a user would; what its boxes
# say is read from RUMO_MESSAGE_LOG.
#  1. "Löschen" of "A" in the open dialog, answered Ja, while "A~x" beside it is the open position:
#     A's files go; A~x's model file, document and section database stay byte for byte, and so do
#     its live lock file and its undo copies.
#  2. "Löschen" of "A" while a second rumo holds "A": nothing is deleted, and one box names the
#     holder by its process.
#  3. "Speichern unter..." from P to Q beside a temporary file of "P~notes" that a killed write
#     left: Q~notes is a byte copy of P~notes, and no temporary file of Q~notes appears.
# Usage: position_files_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2> /dev/null; cleanup' EXIT

# shellcheck source=position_dialog.sh
source "$(dirname "$0")/position_dialog.sh"

saved_sample "$work/saved/S.rmo"

# 1. "Löschen" of "A" with "A~x" open in this rumo.
p="$work/beside"
mkdir "$p"
cp "$sample" "$p/A.rmo"
echo "A's document" > "$p/A.rtf"
echo "A's notes" > "$p/A~notes"
cp "$work/saved/S.rmo" "$p/A~x.rmo"
cp "$work/saved/S.teq" "$p/A~x.teq"
echo "A~x's document" > "$p/A~x.rtf"
start_rumo "$p/A~x.rmo"
[ -e "$p/A~x.rmo.~lck" ] && [ -e "$p/A~x~00.~rmo" ] ||
  fail "beside: no lock file or undo copy to begin with: $(ls "$p")"
before=$(sums "$p" 'A~x*')
: > "$log"
dialog=$(position_menu Return find_window "Neue Position anlegen" 10) || fail "beside: no open dialog"
delete_typed "$dialog" A 1
after=$(sums "$p" 'A~x*')
[ "$after" = "$before" ] ||
  fail "beside: A~x's files changed; before:
$before
after:
$after"
for f in A.rmo A.rtf A~notes; do [ -e "$p/$f" ] && fail "beside: $f was not deleted"; done
[ "$(boxes)" -eq 1 ] || fail "beside: more than the question: $(cat "$log")"
xdotool key Escape
sleep 1
quit
echo "ok   Löschen of A leaves the open A~x whole"

# 2. "Löschen" of "A" while a second rumo holds it.
p="$work/held"
mkdir "$p"
cp "$sample" "$p/A.rmo"
echo "A's document" > "$p/A.rtf"
cp "$sample" "$p/B.rmo"
RUMO_MESSAGE_LOG="$work/holder.log" "$rumo" "$p/A.rmo" > "$work/holder.txt" 2>&1 &
holder=$!
pid=$holder
find_window "$main_pattern" > /dev/null || fail "held: no main window of the holder: $(cat "$work/holder.txt")"
idle
[ -e "$p/A~00.~rmo" ] || fail "held: the holder made no undo copy: $(ls "$p")"
before=$(sums "$p" 'A*')
launch "$rumo" "$p/B.rmo" > "$work/out.txt" 2>&1
for _ in $(seq 1 60); do
  [ "$(xdotool search --onlyvisible --name "$main_pattern" 2> /dev/null | wc -l)" -ge 2 ] && break
  sleep 0.5
done
idle
main_pattern="^KV-RUMO/.* - $p/B.rmo"
main=$(xdotool search --onlyvisible --name "$main_pattern" 2> /dev/null | head -1)
[ -n "$main" ] || fail "held: no main window on B: $(cat "$log" "$work/out.txt")"
xdotool windowactivate --sync "$main" 2> /dev/null
dialog=$(position_menu Return find_window "Neue Position anlegen" 10) || fail "held: no open dialog"
delete_typed "$dialog" A 0
dismiss
# On a question (as before) Ja is given, so that nothing but the holder's lock keeps the files.
if has "wirklich gelöscht werden?"; then sleep 1.5; fi
[ "$(sums "$p" 'A*')" = "$before" ] || fail "held: A's files changed: $(ls "$p")"
has "Die Position \"$p/A.rmo\" wird gerade von rumo (Prozess $holder," ||
  fail "held: the holder is not named: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "held: not one box: $(cat "$log")"
xdotool key Escape
sleep 1
quit
kill "$holder" 2> /dev/null
wait "$holder" 2> /dev/null
holder=""
main_pattern="^KV-RUMO/3D|^KV-RUMO/ER"
echo "ok   Löschen of a held position names the holder and deletes nothing"

# 3. "Speichern unter..." beside a dead temporary file of "P~notes".
p="$work/saveas"
mkdir "$p"
cp "$sample" "$p/P.rmo"
head -c 200000 /dev/urandom > "$p/P~notes"
start_rumo "$p/P.rmo"
# What a copy onto P~notes that was killed leaves: a part of it, locked by nobody.
head -c 70000 "$p/P~notes" > "$p/P~notes.~savAbC123"
save_as "$p/Q.rmo"
find_window "^KV-RUMO/.* - $p/Q.rmo" 20 > /dev/null
idle
[ -f "$p/Q.rmo" ] || fail "save as: no Q.rmo: $(ls "$p"; cat "$log")"
cmp -s "$p/P~notes" "$p/Q~notes" || fail "save as: Q~notes is no copy of P~notes: $(ls -l "$p")"
leftover=$(cd "$p" && ls -d Q~notes.~sav* 2> /dev/null)
[ -z "$leftover" ] || fail "save as: a temporary file was copied on: $leftover"
quit
echo "ok   Speichern unter copies no temporary file"
echo "all passed"
