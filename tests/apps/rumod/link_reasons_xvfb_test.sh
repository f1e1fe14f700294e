#!/usr/bin/env bash
# Runs the real rumod under an X server (tests/support/xvfb_run.sh) as rumo starts it, where the
# position's files are links that lead nowhere; what its boxes say is read from RUMO_MESSAGE_LOG.
#  1. The section database "<name>.teq" is a link that loops, or a link to a missing file: one box
#     at the start says the real reason, as rumo says it; OK goes on to the sheet, and "Abbrechen"
#     with "Nein" ends it with 0, the position and the link as they were.
#  2. The position itself is a link that loops: one box says that it cannot be opened, with the
#     reason, and rumod ends without a sheet.
# Usage: link_reasons_xvfb_test.sh <rumod> <sample.rmo>
set -uo pipefail
rumod=$1 sample=$2
program=rumod
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

# 1. The section database.
for kind in loop dangling; do
  p="$work/$kind"
  pos="$p/Pos 1.rmo"
  teq_nowhere "$pos" "$kind"
  current_position "$pos"
  launch "$rumod" 2> "$p/stderr"
  box=$(find_window "^KV-RUMO\$" 30) || fail "$kind: no box at the start"
  press_until_gone "$box" Return "^KV-RUMO\$"
  sheet=$(find_window "^KV-RUMO - $pos\$") || fail "$kind: no sheet after the box: $(cat "$log")"
  [ "$(boxes)" -eq 1 ] || fail "$kind: not one box: $(cat "$log")"
  grep -qF "$reason" "$log" || fail "$kind: not the reason: $(cat "$log")"
  grep -qF "kann hier nicht gespeichert werden" "$log" || fail "$kind: $(cat "$log")"
  # "Abbrechen", the last button at the sheet's lower right, asks whether to save; No ends.
  question=$(rumod_button "$sheet" 50) || fail "$kind: Abbrechen asked nothing"
  press_until_ended "$question" alt+n
  ends_with 0 "$kind"
  [ "$(md5sum < "$pos")" = "$before" ] || fail "$kind: the position file changed"
  [ -L "$p/Pos 1.teq" ] || fail "$kind: the link was not left as it was"
  echo "ok   teq $kind"
done

# 2. The position a link that loops.
p="$work/rmo-loop"
mkdir -p "$p"
ln -s "$p/b.rmo" "$p/Pos 1.rmo"
ln -s "$p/Pos 1.rmo" "$p/b.rmo"
current_position "$p/Pos 1.rmo"
launch "$rumod" 2> "$p/stderr"
box=$(find_window "^KV-RUMO\$" 30) || fail "rmo loop: no box"
xdotool windowfocus --sync "$box" 2> /dev/null || true
xdotool key Return
wait_exit
rc=$?
[ "$rc" -ne 0 ] || fail "rmo loop: rumod ended with 0"
[ "$(boxes)" -eq 1 ] || fail "rmo loop: not one box: $(cat "$log")"
grep -qF "Fehler beim Öffnen der RUMO-Datenbank" "$log" || fail "rmo loop: $(cat "$log")"
grep -qF "Zu viele Ebenen aus symbolischen Verknüpfungen" "$log" ||
  fail "rmo loop: no reason: $(cat "$log")"
echo "ok   rmo loop"
echo "all passed"
