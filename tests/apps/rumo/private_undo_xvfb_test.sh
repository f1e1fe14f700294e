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
# Usage: private_undo_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"
log="$work/messages.log"
export RUMO_MESSAGE_LOG="$log"
main_pattern="^KV-RUMO/3D|^KV-RUMO/ER"
root="$XDG_RUNTIME_DIR/rumo-undo-$(id -u)"
# The undo copies go into the private folder.
mkdir -p "$work/config"
printf '[profile]\nundo=100,1,\n' > "$work/config/host.ini"

# The folder in the private folder that holds the copy 00 of the position named `name`.
copies_of() {  # name
  find "$root" -mindepth 2 -maxdepth 2 -name "$1~00.~rmo" -printf '%h\n' 2> /dev/null | head -1
}
start() {  # position
  : > "$log"
  "$rumo" "$1" > "$work/out.txt" 2>&1 &
  pid=$!
  main=$(find_window "$main_pattern" 60) || fail "no main window on $1: $(cat "$log" "$work/out.txt")"
  idle || fail "rumo does not come to rest on $1"
}
keys() {  # keys... (each after the last has taken)
  xdotool windowfocus --sync "$main" 2> /dev/null || true
  xdotool key --clearmodifiers "$1"
  shift
  for k in "$@"; do
    sleep 0.5
    xdotool key "$k"
  done
}
quit() {  # "Position" > "Beenden", the last item; a question about saving is answered "Nein"
  local question
  for _ in 1 2 3 4 5; do
    keys alt Down Up Return
    sleep 1.5
    kill -0 "$pid" 2> /dev/null || break
    if question=$(box_window 4); then
      xdotool windowfocus --sync "$question" 2> /dev/null
      xdotool key alt+n
      sleep 1.5
      kill -0 "$pid" 2> /dev/null || break
    fi
    xdotool key Escape Escape
  done
  wait_exit || fail "rumo ended with $?: $(cat "$log")"
}
# Whether a process holds the lock of the model file `rmo`.
locked() {  # rmo
  [ -e "$1.~lck" ] && ! flock -n "$1.~lck" true
}

# 1. Copies that a killed rumo left, and the ends of other runs.
mkdir -p "$work/p" "$work/q"
cp "$sample" "$work/p/P.rmo"
cp "$sample" "$work/q/Q.rmo"
start "$work/p/P.rmo"
hp=$(copies_of P)
[ -n "$hp" ] || fail "killed: no copy of P in the private folder: $(find "$work" -name 'P~*')"
kill -KILL "$pid"
wait "$pid" 2> /dev/null
pid=""
left=$(cd "$hp" && ls)

start "$work/q/Q.rmo"
hq=$(copies_of Q)
[ -n "$hq" ] || fail "other: no copy of Q in the private folder"
quit
[ -e "$hq" ] && fail "other: Q's folder stays after Beenden: $(ls -a "$hq")"
[ "$(cd "$hp" && ls)" = "$left" ] || fail "other: P's copies changed: $(ls "$hp")"
echo "ok   Beenden removes the position's folder in the private folder, and only that"

start "$work/p/P.rmo"
[ "$(copies_of P)" = "$hp" ] || fail "again: P's copies are not in P's folder"
quit
[ -e "$hp" ] && fail "again: P's folder stays after Beenden: $(ls -a "$hp")"
[ -z "$(ls -A "$root")" ] || fail "again: left in the private folder: $(find "$root" -mindepth 1)"
echo "ok   the killed run's copies go with the next run of their position"

# 2. A position that cannot be opened again.
mkdir -p "$work/a" "$work/away" "$work/n"
cp "$sample" "$work/a/A.rmo"
start "$work/a/A.rmo"
ha=$(copies_of A)
[ -n "$ha" ] || fail "reopen: no copy of A in the private folder"
locked "$work/a/A.rmo" || fail "reopen: A is not locked while it is open"
dialog=""
for _ in 1 2 3 4 5; do
  keys alt Down Return
  dialog=$(find_window "Neue Position anlegen" 6) && break
  xdotool key Escape Escape
done
[ -n "$dialog" ] || fail "reopen: no open dialog"
mv "$work/a/A.rmo" "$work/away/"
xdotool windowfocus --sync "$dialog" 2> /dev/null
xdotool key ctrl+a
xdotool type --delay 20 "$work/n/neu.rmo"
sleep 0.5
xdotool key Return
settings=$(find_window "Einstellungen" 20) || fail "reopen: no settings dialog for the system type"
xdotool windowfocus --sync "$settings" 2> /dev/null
xdotool key Escape
box=$(box_window 20) || fail "reopen: no box after the system type was not chosen: $(cat "$log")"
grep -qF "kann nicht wieder geöffnet werden" "$log" || fail "reopen: A was read again: $(cat "$log")"
grep -qF "Der zuletzt gespeicherte Stand bleibt in \"$ha/A~00.~rmo\" erhalten." "$log" ||
  fail "reopen: the box does not name copy 00: $(cat "$log")"
xdotool windowfocus --sync "$box" 2> /dev/null
xdotool key Return
idle
locked "$work/a/A.rmo" && fail "reopen: rumo still holds A's lock"
locked "$work/n/neu.rmo" && fail "reopen: rumo holds the lock of the new name"
cmp -s "$ha/A~00.~rmo" "$work/away/A.rmo" || fail "reopen: copy 00 is not A's last saved state"
quit
cmp -s "$ha/A~00.~rmo" "$work/away/A.rmo" || fail "reopen: copy 00 is gone after Beenden"
mv "$work/away/A.rmo" "$work/a/"
start "$work/a/A.rmo"
quit
[ -e "$ha" ] && fail "reopen: A's copies stay after its next run: $(ls -a "$ha")"
[ -z "$(ls -A "$root")" ] || fail "reopen: left in the private folder: $(find "$root" -mindepth 1)"
echo "ok   a position that cannot be opened again is let go, its copies kept"
echo "1 passed, 0 failed"
