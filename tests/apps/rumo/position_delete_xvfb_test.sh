#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) and drives "Löschen" of the open
# dialog ("Position" > "Öffnen... / Neu...") as a user would: a name typed, the button clicked and
# the question answered Ja; what the boxes say is read from RUMO_MESSAGE_LOG.
#  1. With "A" open: "Löschen" of "A~x", of "A.b" and of "B[1]" deletes their files, and A's stay
#     byte for byte. "Löschen" of "A" itself says why in one box, with no question, and deletes
#     nothing.
#  2. Beside positions that other copies of rumo have: one holds "S", whose S.rmo and S.teq are links
#     to A.rmo and A.teq; one opened the write-protected W.rmo, read-only; one holds the new
#     position "N~x", which has its lock and undo copies (after "S+") but no model file yet.
#     "Löschen" of "A" deletes nothing and names S, its holder and the file S has of A's; of "W"
#     deletes nothing and says that another program has it open; of "N" deletes N's files and
#     leaves N~x's.
#  3. Undo copies kept in the private temporary folder by a rumo that was killed on "K": "Löschen"
#     of "K" in another rumo removes them with K's files.
#  4. A rumo in another folder holds "H" there, whose H.rmo and H.teq are links to this folder's
#     H.rmo and H.teq: "Löschen" of "H" here deletes nothing and says that another program has it
#     open.
# Usage: position_delete_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=position_dialog.sh
source "$(dirname "$0")/position_dialog.sh"
any_main=$main_pattern
others=()
trap 'for o in "${others[@]}"; do kill "$o" 2> /dev/null; done; cleanup' EXIT

gone() {  # label folder files... : each file is gone
  local label=$1 folder=$2 f
  shift 2
  for f in "$@"; do [ -e "$folder/$f" ] && fail "$label: $f was not deleted: $(cat "$log")"; done
  return 0
}
# Starts another rumo on `position` with a message log of its own; its process id is in $other,
# and in $pid for the waits until the rumo to be driven starts.
start_other() {  # position log
  RUMO_MESSAGE_LOG="$2" "$rumo" "$1" > "$2.out" 2>&1 &
  other=$!
  pid=$other
  others+=("$other")
}
# The main window of the rumo whose position is `position`.
main_of() {  # position -> window id
  find_window "^KV-RUMO/.* - $1" 60
}

saved_sample "$work/saved/S.rmo"

# 1. With "A" open.
p="$work/open"
mkdir "$p"
cp "$work/saved/S.rmo" "$p/A.rmo"
cp "$work/saved/S.teq" "$p/A.teq"
echo "A's notes" > "$p/A~notes"
cp "$sample" "$p/A~x.rmo"
echo "A~x's document" > "$p/A~x.rtf"
cp "$sample" "$p/A.b.rmo"
echo "A.b's document" > "$p/A.b.rtf"
cp "$sample" "$p/B[1].rmo"
echo "B[1]'s notes" > "$p/B[1]~notes"
start_rumo "$p/A.rmo"
[ -e "$p/A.rmo.~lck" ] && [ -e "$p/A~00.~rmo" ] || fail "open: no lock or undo copy of A: $(ls "$p")"
own='A.rmo A.teq A~notes A.rmo.~lck A~00.~rmo A~00.~teq'
before=$(sums "$p" "$own")
dialog=$(position_menu Return find_window "Neue Position anlegen" 10) || fail "open: no open dialog"
for name in 'A~x' 'A.b' 'B[1]'; do
  : > "$log"
  delete_typed "$dialog" "$name" 1
  [ "$(boxes)" -eq 1 ] || fail "open: Löschen of $name showed more than the question: $(cat "$log")"
done
gone "open" "$p" 'A~x.rmo' 'A~x.rtf' 'A.b.rmo' 'A.b.rtf' 'B[1].rmo' 'B[1]~notes'
: > "$log"
delete_typed "$dialog" A 0
has "Die Position \"$p/A.rmo\" ist geöffnet; sie wird nicht gelöscht." ||
  fail "open: Löschen of the open A did not say why: $(cat "$log")"
has "wirklich gelöscht werden?" && fail "open: Löschen of the open A asked: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "open: Löschen of the open A showed more than one box: $(cat "$log")"
dismiss
[ "$(sums "$p" "$own")" = "$before" ] || fail "open: A's files changed: $(ls -l "$p")"
xdotool key Escape
sleep 1
quit
echo "ok   Löschen beside the open A takes the others' files; the open A is refused with the reason"

# 2. Beside positions that other copies of rumo have.
p="$work/others"
mkdir "$p"
cp "$work/saved/S.rmo" "$p/A.rmo"
cp "$work/saved/S.teq" "$p/A.teq"
echo "A's document" > "$p/A.rtf"
ln -s A.rmo "$p/S.rmo"
ln -s A.teq "$p/S.teq"
cp "$sample" "$p/W.rmo"
chmod 444 "$p/W.rmo"
cp "$sample" "$p/N.rmo"
echo "N's document" > "$p/N.rtf"
cp "$sample" "$p/B.rmo"
# W first, while its box about the write protection is the only one on the screen.
start_other "$p/W.rmo" "$work/w.log"
reader=$other
dismiss
grep -qF "schreibgeschützt geöffnet" "$work/w.log" || fail "others: no box of the reader of W: $(cat "$work/w.log"*)"
main_of "$p/W.rmo" > /dev/null || fail "others: no main window on W: $(cat "$work/w.log"*)"
start_other "$p/S.rmo" "$work/s.log"
holder=$other
main_of "$p/S.rmo" > /dev/null || fail "others: no main window on S: $(cat "$work/s.log"*)"
[ -e "$p/S.rmo.~lck" ] || fail "others: S is not held: $(ls "$p")"
start_other "$p/N~x.rmo" "$work/n.log"
maker=$other
settings=$(find_window "Einstellungen" 40) || fail "others: no settings dialog for N~x: $(cat "$work/n.log"*)"
xdotool windowfocus --sync "$settings" 2> /dev/null
xdotool key Return
n_main=$(main_of "$p/N~x.rmo") || fail "others: no main window on N~x: $(cat "$work/n.log"*)"
sleep 2
click "$n_main" 152 37  # "S+"
appears "$p/N~x~01.~teq"
[ -e "$p/N~x.rmo.~lck" ] && [ -e "$p/N~x~01.~rmo" ] && [ ! -e "$p/N~x.rmo" ] ||
  fail "others: N~x has not its lock and undo copies alone: $(ls "$p")"
before_a=$(sums "$p" 'A.rmo A.teq A.rtf')
before_w=$(sums "$p" 'W.rmo')
before_n=$(sums "$p" 'N~x*')

main_pattern="^KV-RUMO/.* - $p/B.rmo"
start_rumo "$p/B.rmo"
dialog=$(position_menu Return find_window "Neue Position anlegen" 10) || fail "others: no open dialog"
# A question (none is due) is answered Ja, so that nothing but the check keeps the files.
refused() {  # name what-the-box-says
  : > "$log"
  delete_typed "$dialog" "$1" 0
  dismiss
  sleep 1.5
  has "$2" || fail "others: Löschen of $1 did not say \"$2\": $(cat "$log")"
  [ "$(boxes)" -eq 1 ] || fail "others: Löschen of $1 showed more than one box: $(cat "$log")"
}
refused A "Die Position \"$p/A.rmo\" wird nicht gelöscht: ihre Datei \"$p/A.rmo\" gehört auch zur Position \"$p/S.rmo\", die gerade von rumo (Prozess $holder,"
[ "$(sums "$p" 'A.rmo A.teq A.rtf')" = "$before_a" ] || fail "others: A's files changed: $(ls -l "$p")"
refused W "Die Position \"$p/W.rmo\" ist in einem anderen Programm geöffnet; sie wird nicht gelöscht."
[ "$(sums "$p" 'W.rmo')" = "$before_w" ] || fail "others: W changed: $(ls -l "$p")"
: > "$log"
delete_typed "$dialog" N 1
gone "others" "$p" N.rmo N.rtf
[ "$(sums "$p" 'N~x*')" = "$before_n" ] || fail "others: N~x's files changed: $(ls -l "$p")"
xdotool key Escape
sleep 1
quit
for o in "${others[@]}"; do kill "$o" 2> /dev/null; wait "$o" 2> /dev/null; done
others=()
main_pattern=$any_main
echo "ok   Löschen leaves what other copies of rumo have: a held link, a read-only open, a new position"

# 3. Undo copies in the private temporary folder, left by a rumo that was killed on "K".
p="$work/private"
mkdir "$p"
cp "$sample" "$p/K.rmo"
cp "$sample" "$p/B.rmo"
printf '[profile]\nundo=40,1,\n' > "$work/config/host.ini"
start_rumo "$p/K.rmo"
copies=$(find "$work/rumo-undo-$(id -u)" -name 'K~*' 2> /dev/null)
[ -n "$copies" ] && [ ! -e "$p/K~00.~rmo" ] ||
  fail "private: K's undo copies are not in the private folder: $(ls -R "$work/rumo-undo-"* "$p")"
stop KILL
main_pattern="^KV-RUMO/.* - $p/B.rmo"
start_rumo "$p/B.rmo"
for c in $copies; do [ -e "$c" ] || fail "private: $c went before Löschen"; done
dialog=$(position_menu Return find_window "Neue Position anlegen" 10) || fail "private: no open dialog"
: > "$log"
delete_typed "$dialog" K 1
gone "private" "$p" K.rmo
for c in $copies; do [ -e "$c" ] && fail "private: $c was not deleted: $(ls -R "$work/rumo-undo-"*)"; done
xdotool key Escape
sleep 1
quit
main_pattern=$any_main
echo "ok   Löschen removes the position's undo copies in the private folder"

# 4. H held by a rumo in another folder through links to this folder's files.
p="$work/linked"
away="$work/away"
mkdir "$p" "$away"
cp "$work/saved/S.rmo" "$p/H.rmo"
cp "$work/saved/S.teq" "$p/H.teq"
echo "H's document" > "$p/H.rtf"
cp "$sample" "$p/B.rmo"
ln -s "$p/H.rmo" "$away/H.rmo"
ln -s "$p/H.teq" "$away/H.teq"
start_other "$away/H.rmo" "$work/h.log"
holder=$other
main_of "$away/H.rmo" > /dev/null || fail "linked: no main window on H: $(cat "$work/h.log"*)"
[ -e "$away/H.rmo.~lck" ] && [ ! -e "$p/H.rmo.~lck" ] || fail "linked: H is not held there: $(ls "$away" "$p")"
before_h=$(sums "$p" 'H.rmo H.teq H.rtf')
main_pattern="^KV-RUMO/.* - $p/B.rmo"
start_rumo "$p/B.rmo"
dialog=$(position_menu Return find_window "Neue Position anlegen" 10) || fail "linked: no open dialog"
refused H "Die Position \"$p/H.rmo\" ist in einem anderen Programm geöffnet; sie wird nicht gelöscht."
[ "$(sums "$p" 'H.rmo H.teq H.rtf')" = "$before_h" ] || fail "linked: H's files changed: $(ls -l "$p")"
xdotool key Escape
sleep 1
quit
kill -0 "$holder" 2> /dev/null || fail "linked: the holder ended"
for o in "${others[@]}"; do kill "$o" 2> /dev/null; wait "$o" 2> /dev/null; done
others=()
main_pattern=$any_main
echo "ok   Löschen leaves a position that a rumo in another folder holds through links"
echo "all passed"
