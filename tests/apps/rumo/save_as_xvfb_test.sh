#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) and drives "Speichern unter..."
# of the menu "Position" as a user would; what its boxes say is read from RUMO_MESSAGE_LOG.
#  1. Onto "Q" where the user's "Q.teq" and "Q~notes" exist without a model file "Q.rmo": the
#     question names both; "Nein" writes nothing, P stays open, and both keep their bytes.
#  2. After a change handed over to the overview drawing ("Ausgabe" > "Übersichtszeichnung",
#     rumoze closed with "Datei" > "Beenden"), which saved P: "Speichern unter..." Q leaves P's
#     model file as the hand-over saved it, byte for byte.
# Usage: save_as_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=position_dialog.sh
source "$(dirname "$0")/position_dialog.sh"
needs_beside "$rumo" rumoze

# 1. Files of Q without Q.rmo.
p="$work/users"
mkdir "$p"
cp "$sample" "$p/P.rmo"
echo "the user's section notes" > "$p/Q.teq"
echo "the user's notes" > "$p/Q~notes"
echo "P's notes" > "$p/P~notes"
before=$(cd "$p" && sha1sum Q.teq Q~notes)
start_rumo "$p/P.rmo"
save_as "$p/Q.rmo"
box=$(box_window 10) || fail "users: no question before Q's files were replaced: $(ls "$p")"
[ "$(boxes)" -eq 1 ] || fail "users: not one box: $(cat "$log")"
has "Diese Dateien existieren bereits:" || fail "users: the question is $(cat "$log")"
for f in Q.teq Q~notes; do has "$p/$f" || fail "users: the question does not name $f: $(cat "$log")"; done
press "$box" alt+n
box_window 2 > /dev/null && fail "users: a box after \"Nein\": $(cat "$log")"
[ "$(cd "$p" && sha1sum Q.teq Q~notes)" = "$before" ] || fail "users: Q's files changed"
[ -e "$p/Q.rmo" ] && fail "users: Q.rmo was written"
[ -e "$p/Q.rmo.~lck" ] && fail "users: Q's lock file was left"
xdotool search --onlyvisible --name "^KV-RUMO/.* - $p/P.rmo" > /dev/null 2>&1 ||
  fail "users: P is no longer the open position"
quit say_no
echo "ok   Speichern unter asks before the user's files of Q are replaced"

# 2. "Speichern unter..." after the overview drawing.
p="$work/handed"
mkdir "$p"
cp "$sample" "$p/P.rmo"
start_rumo "$p/P.rmo"
add_coordinate_system
xdotool windowfocus --sync "$main" 2> /dev/null || true
xdotool key --clearmodifiers alt+a
sleep 0.7
xdotool key z
drawing_pattern="^KV-RUMO0.* - $p/P.rmo\$"
find_window "$drawing_pattern" > /dev/null || fail "handed: no overview drawing: $(cat "$log")"
sleep 1
for _ in 1 2 3 4 5; do
  drawing=$(xdotool search --onlyvisible --name "$drawing_pattern" 2> /dev/null | head -1)
  [ -z "$drawing" ] && break
  xdotool windowfocus --sync "$drawing" 2> /dev/null || true
  xdotool key --clearmodifiers alt+d
  sleep 0.5
  xdotool key Up Return
  sleep 1.5
done
xdotool search --onlyvisible --name "$drawing_pattern" > /dev/null 2>&1 &&
  fail "handed: the overview drawing did not end"
find_window "$main_pattern" > /dev/null || fail "handed: rumo's window did not come back"
idle
[ "$(boxes)" -eq 0 ] || fail "handed: boxes at the hand-over: $(cat "$log")"
handed=$(sha1sum < "$p/P.rmo")
cmp -s "$sample" "$p/P.rmo" && fail "handed: the hand-over did not save P"
save_as "$p/Q.rmo"
find_window "^KV-RUMO/.* - $p/Q.rmo" 20 > /dev/null
idle
[ -f "$p/Q.rmo" ] || fail "handed: no Q.rmo: $(ls "$p"; cat "$log")"
[ "$(boxes)" -eq 0 ] || fail "handed: boxes at Speichern unter: $(cat "$log")"
[ "$(sha1sum < "$p/P.rmo")" = "$handed" ] ||
  fail "handed: P.rmo is no longer what the hand-over saved"
quit say_no
echo "ok   Speichern unter keeps what the hand-over saved into P"
echo "all passed"
