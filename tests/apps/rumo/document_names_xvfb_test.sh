#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on a position P beside the
# positions "P~grafik", "P~x" and "P~LK", whose main documents "P~grafik.rtf", "P~x.rtf" and
# "P~LK.rtf" are the names P's picture document, a numeric document "x" of P and P's combination
# protocol would have; what the boxes say is read from RUMO_MESSAGE_LOG.
#  1. The view's picture into the picture document (Strg+L, a real key press) under its default
#     name "grafik": one box names the document and the position "P~grafik" it belongs to, and
#     P~grafik's document keeps its bytes.
#  2. "Erstellen" on the page "Numerische Ausgabe" of "Berechnung und Ausgabe" with the name "x"
#     typed into the field "für Numerik": no question whether to continue the document, one box
#     that names the document and the position "P~x", and P~x's document keeps its bytes.
#  3. "Kollektive erzeugen" on the page "Nichtlineare Berechnung" with "Protokoll erstellen"
#     checked and OK: one box that names "P~LK.rtf" and the position "P~LK", and P~LK's document
#     keeps its bytes.
# Nothing is added to the folder, and the program still runs.
# Usage: document_names_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

names() { (cd "$p" && find . -mindepth 1 -maxdepth 1 ! -name '*.~lck' ! -name '*~00.~*' | sort); }
# One box that names `document` as one of the position `model`, and nothing else changed.
refused() {  # label document model sha1-before
  [ "$(boxes)" -eq 1 ] || fail "$1: not one box: $(cat "$log")"
  grep -qF "Das Dokument \"$2\" gehört zur Position \"$3\"; bitte einen anderen Namen wählen." "$log" ||
    fail "$1: the box does not name the document and its position: $(cat "$log")"
  [ "$(sha1sum < "$2")" = "$4" ] || fail "$1: $2 changed"
  [ "$(names)" = "$names_before" ] || fail "$1: the folder changed: $(names)"
  echo "ok   $1"
}

p="$work/pos"
mkdir "$p"
for name in P P~grafik P~x P~LK; do cp "$sample" "$p/$name.rmo"; done
for name in P~grafik P~x P~LK; do
  printf '{\\rtf1\\ansi %s: Statik\\par}\n' "$name" > "$p/$name.rtf"
done
graphic_before=$(sha1sum < "$p/P~grafik.rtf")
numeric_before=$(sha1sum < "$p/P~x.rtf")
protocol_before=$(sha1sum < "$p/P~LK.rtf")
launch "$rumo" "$p/P.rmo" > "$work/out.txt" 2>&1
main_window
names_before=$(names)

# 1. The picture document.
insert_picture
refused "picture document" "$p/P~grafik.rtf" "$p/P~grafik.rmo" "$graphic_before"

# 2. The numeric document "x".
numeric_output
eval "$(xdotool getwindowgeometry --shell "$calc")"
# The name field "für Numerik", at the bottom left beside "P~".
xdotool mousemove --window "$calc" 115 $((HEIGHT - 165)) click 1
xdotool key ctrl+a
xdotool type --delay 20 x
xdotool key Tab
sleep 0.5
create_refused "numeric document"
refused "numeric document" "$p/P~x.rtf" "$p/P~x.rmo" "$numeric_before"

# 3. The combination protocol: the page's tab, its "Kollektive erzeugen" (the button at the top
# between the lists), then in the dialog "Protokoll erstellen" (bottom left) and OK.
click "$calc" 236 17
click "$calc" 514 77
collectives=$(find_window "Lastkollektive bilden" 10) || fail "protocol: no dialog \"Lastkollektive bilden\""
click "$collectives" 18 310
: > "$log"
click "$collectives" 370 336
sleep 1
answer_boxes_alive
refused "combination protocol" "$p/P~LK.rtf" "$p/P~LK.rmo" "$protocol_before"

alive || fail "rumo ended"
stop
echo "all passed"
