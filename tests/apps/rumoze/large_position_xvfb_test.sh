#!/usr/bin/env bash
# Runs the real rumoze under an X server (tests/support/xvfb_run.sh) on a position with more
# members than an overview drawing holds: a plane frame of 200 bays and 160 storeys (64,160
# members of one segment each) with a project section database beside it. What the box says is
# read from RUMO_MESSAGE_LOG.
#  One box refuses the position: its first line "Fehler beim Lesen der RUMO-Datenbank!", then the
#  position, then why (its 64,160 members, at most 64,000). Nothing is written: every file in the
#  position's folder keeps its bytes (sha1), none is added; the program ends.
# Usage: large_position_xvfb_test.sh <rumoze> <make_sample_position> <section_db_file>
set -uo pipefail
built=$1 make_position=$2 make_sections=$3
program=rumoze
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumoze_boxes.sh
source "$(dirname "$0")/rumoze_boxes.sh"

large_position Halle.rmo 200 160
rumoze_copy "$built"
"$make_sections" "$work/pos/Halle.teq" make "IPE 300" > /dev/null ||
  fail "cannot make the section database"
before=$(folder_state "$work/pos")

launch "$rumoze" "$pos"
find_window "^KV-RUMO/ZE\$" 240 > /dev/null || fail "no box came: $(cat "$log" 2> /dev/null)"
answer_boxes
wait_exit
rc=$?
[ "$rc" -ne 0 ] || fail "rumoze ended with 0 on a position it cannot draw"
after=$(folder_state "$work/pos")
[ "$after" = "$before" ] || fail "the position's folder changed: $(diff <(echo "$before") <(echo "$after"))"
[ "$(boxes)" -eq 1 ] || fail "not one box: $(cat "$log")"
head -1 "$log" | grep -qxF "[KV-RUMO/ZE] Fehler beim Lesen der RUMO-Datenbank!" ||
  fail "the box does not begin with the reading error: $(cat "$log")"
grep -qxF "\"$pos\"" "$log" || fail "the box does not name the position: $(cat "$log")"
why="Die Position hat 64160 Stäbe; die Übersichtszeichnung kann höchstens 64000 Stäbe darstellen."
grep -qxF "$why" "$log" ||
  fail "the box does not say why: $(cat "$log")"
echo "ok   a position of 64160 members is refused, nothing written"
echo "all passed"
