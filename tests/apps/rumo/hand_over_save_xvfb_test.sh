#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) from a program folder of its
# own, whose rumod and rumoze only note that they were started and keep a copy of the file they
# were given. What the boxes said is read from RUMO_MESSAGE_LOG; the tool-bar buttons are clicked
# with the mouse.
#  1. A new coordinate system, then a user's plain file "portal.rmo.~pair" beside the position:
#     the save before "Tab" and before "ZE" is refused. Each says so in one box and starts
#     nothing; the position file stays as it was. The change stays in rumo: once the file is
#     gone, "Ende" asks whether to save it, and "Ja" writes it.
#  2. A new coordinate system whose number is still being typed in the object dialog, then "ZE":
#     the file rumoze gets holds it, and so does the position afterwards.
#  3. "ZE" beside the position's drawing, "Ja" to "Vorhandene Zeichnung ersetzen?", while rumoze
#     cannot be started: the drawing stays and the box says so. A rumoze that ends without saving
#     a new drawing leaves it too: after exit code 0 without a further box, after exit code 1
#     with a box that names the code and says that the drawing stays.
# Usage: hand_over_save_xvfb_test.sh <rumo> <count_records> <sample.rmo>
set -uo pipefail
rumo=$1 count_records=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"
chap_kosy=2

# The program folder: rumo itself and the programs it starts, which note their start and copy
# the position file they were given.
bin="$work/bin"
mkdir -p "$bin"
cp "$rumo" "$bin/rumo"
rumo="$bin/rumo"
for other in rumod rumoze; do
  cat > "$bin/$other" << EOF
#!/bin/sh
echo "$other \$*" >> "$work/started"
cp "\$1" "$work/$other.got"
EOF
  chmod +x "$bin/$other"
done

tab_button() { click "$main" 365 37; }
ze_button() { click "$main" 497 37; }
kosy_in() {  # model file
  "$count_records" "$1" "$chap_kosy" || fail "$1 cannot be read"
}
start() {  # position
  launch "$rumo" "$1" > "$work/out.txt" 2>&1
  main_window
  [ "$(boxes)" -eq 0 ] || fail "boxes at the start: $(cat "$log")"
}

# 1. The save before the hand-over is refused.
p="$work/a"
mkdir "$p"
cp "$sample" "$p/portal.rmo"
[ "$(kosy_in "$p/portal.rmo")" -eq 0 ] || fail "the sample has coordinate systems"
start "$p/portal.rmo"
# The number edit of the new coordinate system opens with a proposed number, taken with Return.
add_coordinate_system
press "$object" Return
[ "$(boxes)" -eq 0 ] || fail "a box at the change: $(cat "$log")"
printf 'eine Datei des Benutzers\n' > "$p/portal.rmo.~pair"
before=$(sha1sum "$p/portal.rmo" "$p/portal.rmo.~pair")

refused() {  # label button
  local label=$1 box
  : > "$log"
  "$2"
  box=$(box_window 20) || fail "$label: no box: $(cat "$log")"
  [ -e "$work/started" ] && fail "$label: a program was started: $(cat "$work/started")"
  [ -z "$(pgrep -P "$pid")" ] || fail "$label: a program runs: $(pgrep -a -P "$pid")"
  has "[KV-RUMO] Die Datei $p/portal.rmo kann nicht gespeichert werden!" ||
    fail "$label: the box does not say that the position cannot be saved: $(cat "$log")"
  press "$box" Return
  sleep 0.5
  [ -e "$work/started" ] && fail "$label: a program was started: $(cat "$work/started")"
  box_window 2 > /dev/null && fail "$label: a second box: $(cat "$log")"
  [ "$(boxes)" -eq 1 ] || fail "$label: not one box: $(cat "$log")"
  [ "$(sha1sum "$p/portal.rmo" "$p/portal.rmo.~pair")" = "$before" ] ||
    fail "$label: the position or the user's file changed"
  alive || fail "$label: rumo ended"
  echo "ok   $label: nothing started, the position file unchanged"
}
refused "Tab" tab_button
refused "ZE" ze_button

rm "$p/portal.rmo.~pair"
: > "$log"
end_button
question=$(box_window 10) || fail "refused hand-overs: \"Ende\" asked nothing: the change was lost"
press "$question" alt+j
ends_with 0 "refused hand-overs"
[ "$(kosy_in "$p/portal.rmo")" -eq 1 ] || fail "the change was not saved at the end"
[ -e "$work/started" ] && fail "a program was started: $(cat "$work/started")"
echo "ok   the change kept in rumo and saved at the end"

# 2. "ZE" while the number of a new coordinate system is being typed.
p="$work/b"
mkdir "$p"
cp "$sample" "$p/portal.rmo"
start "$p/portal.rmo"
add_coordinate_system
ze_button
appears "$work/rumoze.got" || fail "open entry: rumoze was not started: $(cat "$log")"
idle
[ "$(boxes)" -eq 0 ] || fail "open entry: boxes: $(cat "$log")"
[ "$(kosy_in "$work/rumoze.got")" -eq 1 ] ||
  fail "open entry: the file rumoze got lacks the new coordinate system"
end_button
box_window 4 > /dev/null && fail "open entry: \"Ende\" asked: rumo and its file differ"
ends_with 0 "open entry"
[ "$(kosy_in "$p/portal.rmo")" -eq 1 ] || fail "open entry: the position lacks it"
echo "ok   open entry in the object dialog handed to rumoze"

# 3. The drawing goes only once rumoze runs.
p="$work/c"
mkdir "$p"
cp "$sample" "$p/portal.rmo"
drawing="die Zeichnung des Benutzers"
printf '%s\n' "$drawing" > "$p/portal.dwo"
rm -f "$work/started"
chmod -x "$bin/rumoze"
start "$p/portal.rmo"
replace_drawing() {  # label
  : > "$log"
  ze_button
  question=$(box_window 20) || fail "$1: no question: $(cat "$log")"
  has "Vorhandene Zeichnung ersetzen?" || fail "$1: not the question: $(cat "$log")"
  press "$question" alt+j
}
replace_drawing "not started"
box=$(box_window 20) || fail "not started: no box: $(cat "$log")"
has "konnte nicht gestartet werden" || fail "not started: the box does not say so: $(cat "$log")"
has "Die vorhandene Zeichnung \"$p/portal.dwo\" bleibt erhalten." ||
  fail "not started: the box does not say that the drawing stays: $(cat "$log")"
press "$box" Return
idle
[ "$(cat "$p/portal.dwo" 2> /dev/null)" = "$drawing" ] || fail "not started: the drawing is gone"
[ "$(boxes)" -eq 2 ] || fail "not started: not the question and one box: $(cat "$log")"
echo "ok   rumoze not started: the drawing stays, and the box says so"

chmod +x "$bin/rumoze"
replace_drawing "started"
appears "$work/started" || fail "started: rumoze was not started: $(cat "$log")"
idle
[ "$(boxes)" -eq 1 ] || fail "started: boxes: $(cat "$log")"
[ "$(cat "$p/portal.dwo" 2> /dev/null)" = "$drawing" ] ||
  fail "started: rumoze saved no drawing, yet the old one is gone"
echo "ok   rumoze ended without a new drawing: the drawing stays"

# A rumoze that ends at once with exit code 1.
echo 'exit 1' >> "$bin/rumoze"
rm -f "$work/started"
replace_drawing "exit code 1"
appears "$work/started" || fail "exit code 1: rumoze was not started: $(cat "$log")"
[ "$(cat "$p/portal.dwo" 2> /dev/null)" = "$drawing" ] || fail "exit code 1: the drawing is gone"
box=$(box_window 20) || fail "exit code 1: no box: $(cat "$log")"
has "Die Übersichtszeichnung endete mit dem Fehlercode 1." ||
  fail "exit code 1: the box does not name the exit code: $(cat "$log")"
has "Die vorhandene Zeichnung \"$p/portal.dwo\" bleibt erhalten." ||
  fail "exit code 1: the box does not say that the drawing stays: $(cat "$log")"
press "$box" Return
idle
[ "$(boxes)" -eq 2 ] || fail "exit code 1: not the question and one box: $(cat "$log")"
echo "ok   rumoze ended with exit code 1: the drawing stays, and the box says so"
end_button
box_window 4 > /dev/null && fail "after the drawing: \"Ende\" asked: $(cat "$log")"
ends_with 0 "after the drawing"
echo "all passed"
