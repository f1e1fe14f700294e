#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) with its undo copies in the
# private folder ("$XDG_RUNTIME_DIR/rumo-undo-<uid>/<key of the position>/"); what its boxes say is
# read from RUMO_MESSAGE_LOG.
#  1. rumo on P is killed: P's copies stay in P's folder there. A new rumo on Q ends with
#     "Beenden": Q's folder goes with its copies, P's copies stay. rumo on P again, ended: P's
#     folder goes too, and nothing is left in the private folder.
#  2. rumo on A, "Öffnen... / Neu..." of a new name whose system type is not chosen, once A's file
#     is gone: A cannot be opened again. rumo then holds no lock, neither A's nor the new name's;
#     A's copies stay, before "Beenden" and after it, since they are all that is left of it, and
#     the box names copy 00. Once A is back, its next run takes them.
#  3. rumo on C, a change, "Ende" and "Ja" to the save question: the change is saved and C's
#     folder in the private folder is gone, not left behind empty.
# Usage: private_undo_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=position_dialog.sh
source "$(dirname "$0")/position_dialog.sh"
root="$XDG_RUNTIME_DIR/rumo-undo-$(id -u)"
# The undo copies go into the private folder.
mkdir -p "$work/config"
printf '[profile]\nundo=100,1,\n' > "$work/config/host.ini"

# The folder in the private folder that holds the copy 00 of the position named `name`.
copies_of() {  # name
  find "$root" -mindepth 2 -maxdepth 2 -name "$1~00.~rmo" -printf '%h\n' 2> /dev/null | head -1
}
start() {  # position
  start_rumo "$1" || fail "rumo does not come to rest on $1"
}
# Whether a process holds the lock of the model file `rmo`.
locked() {  # rmo
  [ -e "$1.~lck" ] && ! flock -n "$1.~lck" true
}

# 1. Copies that a killed rumo left, and the ends of other runs.
copy_sample "$work/p/P.rmo"
copy_sample "$work/q/Q.rmo"
start "$work/p/P.rmo"
hp=$(copies_of P)
[ -n "$hp" ] || fail "killed: no copy of P in the private folder: $(find "$work" -name 'P~*')"
stop KILL
left=$(cd "$hp" && ls)

start "$work/q/Q.rmo"
hq=$(copies_of Q)
[ -n "$hq" ] || fail "other: no copy of Q in the private folder"
quit say_no
[ -e "$hq" ] && fail "other: Q's folder stays after Beenden: $(ls -a "$hq")"
[ "$(cd "$hp" && ls)" = "$left" ] || fail "other: P's copies changed: $(ls "$hp")"
echo "ok   Beenden removes the position's folder in the private folder, and only that"

start "$work/p/P.rmo"
[ "$(copies_of P)" = "$hp" ] || fail "again: P's copies are not in P's folder"
quit say_no
[ -e "$hp" ] && fail "again: P's folder stays after Beenden: $(ls -a "$hp")"
[ -z "$(ls -A "$root")" ] || fail "again: left in the private folder: $(find "$root" -mindepth 1)"
echo "ok   the killed run's copies go with the next run of their position"

# 2. A position that cannot be opened again.
mkdir -p "$work/away" "$work/n"
copy_sample "$work/a/A.rmo"
start "$work/a/A.rmo"
ha=$(copies_of A)
[ -n "$ha" ] || fail "reopen: no copy of A in the private folder"
locked "$work/a/A.rmo" || fail "reopen: A is not locked while it is open"
new_without_system "$work/a/A.rmo" "$work/away" "$work/n/neu.rmo" reopen
box=$(box_window 20) || fail "reopen: no box after the system type was not chosen: $(cat "$log")"
has "kann nicht wieder geöffnet werden" || fail "reopen: A was read again: $(cat "$log")"
has "Der zuletzt gespeicherte Stand bleibt in \"$ha/A~00.~rmo\" erhalten." ||
  fail "reopen: the box does not name copy 00: $(cat "$log")"
press "$box" Return
idle
locked "$work/a/A.rmo" && fail "reopen: rumo still holds A's lock"
locked "$work/n/neu.rmo" && fail "reopen: rumo holds the lock of the new name"
cmp -s "$ha/A~00.~rmo" "$work/away/A.rmo" || fail "reopen: copy 00 is not A's last saved state"
# Without a position the title names no system type.
main_pattern="^KV-RUMO/ "
quit say_no
main_pattern="^KV-RUMO/3D|^KV-RUMO/ER"
cmp -s "$ha/A~00.~rmo" "$work/away/A.rmo" || fail "reopen: copy 00 is gone after Beenden"
mv "$work/away/A.rmo" "$work/a/"
start "$work/a/A.rmo"
quit say_no
[ -e "$ha" ] && fail "reopen: A's copies stay after its next run: $(ls -a "$ha")"
[ -z "$(ls -A "$root")" ] || fail "reopen: left in the private folder: $(find "$root" -mindepth 1)"
echo "ok   a position that cannot be opened again is let go, its copies kept"

# 3. "Ende" with "Ja" after a change.
copy_sample "$work/c/C.rmo"
start "$work/c/C.rmo"
hc=$(copies_of C)
[ -n "$hc" ] || fail "end saved: no copy of C in the private folder"
add_coordinate_system
press "$object" Return
before=$(md5sum < "$work/c/C.rmo")
: > "$log"
end_button
question=$(box_window 10) || fail "end saved: \"Ende\" asked nothing: $(cat "$log")"
press "$question" alt+j
ends_with 0 "end saved"
[ "$(md5sum < "$work/c/C.rmo")" != "$before" ] || fail "end saved: the change was not saved"
[ -e "$hc" ] && fail "end saved: C's folder stays after \"Ja\": $(ls -a "$hc")"
[ -z "$(ls -A "$root")" ] || fail "end saved: left in the private folder: $(find "$root" -mindepth 1)"
echo "ok   \"Ende\" with \"Ja\" leaves no folder in the private folder"
echo "1 passed, 0 failed"
