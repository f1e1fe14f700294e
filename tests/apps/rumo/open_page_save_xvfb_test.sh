#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on copies of the sample and
# types into the page "Numerische Ausgabe" of "Berechnung und Ausgabe", which keeps the output
# settings while it is open: a title "Halle Süd €" and the numeric document's name "Süd", each
# left with Tab. With the page still open, the tool bar's
#   1. "Sp": the position's file holds both in their Windows-1252 bytes, and "Ende" then asks
#      nothing;
#   2. "Ende": the question whether to save comes; "Ja" stores both;
#   3. "Ende": the question comes; "Nein" leaves the file byte for byte as it was;
#   4. "Öf" of another position beside it: the question whether to save comes, "Ja" stores both;
#      the other position opens as its file holds it ("Ende" asks nothing, its file unchanged).
# What the boxes say is read from RUMO_MESSAGE_LOG.
# Usage: open_page_save_xvfb_test.sh <rumo> <list_texts> <sample.rmo>
set -uo pipefail
rumo=$1 list_texts=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

# A German keyboard has "ü" and "€" (AltGr+E) on its keys: typed without remapping a key for
# each character, which the program may see only after the key itself.
setxkbmap de || fail "setxkbmap de"

# The title and the name as the file holds them (Windows-1252), and the sample's graphic name.
typed_texts=$(printf 'Halle S\xfcd \x80\nS\xfcd\ngrafik')
texts() { "$list_texts" "$1" || fail "$1 cannot be read"; }

start() {  # label -> position in `p`
  p="$work/$1"
  mkdir "$p"
  cp "$sample" "$p/portal.rmo"
  [ "$(texts "$p/portal.rmo")" != "$typed_texts" ] || fail "$1: the sample holds the texts"
  launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
  main_window "$1"
  [ "$(boxes)" -eq 0 ] || fail "$1: boxes at the start: $(cat "$log")"
}
# Types into a field of the page, the text as a user types it, and Tab.
type_field() {  # x y text
  xdotool mousemove --window "$calc" "$1" "$2" click 1
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  xdotool key Tab
  sleep 0.5
}
type_on_page() {
  local WIDTH HEIGHT
  numeric_output
  idle
  eval "$(xdotool getwindowgeometry --shell "$calc")"
  # "Titel" at the top right, the name "für Numerik" at the bottom left.
  type_field $((WIDTH - 177)) 95 "Halle Süd €"
  type_field 145 $((HEIGHT - 165)) "Süd"
  [ "$(boxes)" -eq 0 ] || fail "boxes while typing: $(cat "$log")"
}
# "Ende": the question whether to save (a box), answered with the key.
end_answered() {  # label key
  : > "$log"
  end_button
  question=$(box_window 10) || fail "$1: \"Ende\" asked nothing: the typed texts are lost"
  press "$question" "$2"
  ends_with 0 "$1"
}

# 1. "Sp" with the page open.
start save
type_on_page
save_button
idle
[ "$(texts "$p/portal.rmo")" = "$typed_texts" ] ||
  fail "Sp: the file holds $(texts "$p/portal.rmo" | od -c)"
alive || fail "Sp: rumo ended"
: > "$log"
end_button
box_window 4 > /dev/null && fail "Sp: \"Ende\" asked: rumo and its file differ: $(cat "$log")"
ends_with 0 "Sp"
echo "ok   \"Sp\" with the page open saves the title and the name"

# 2. "Ende", "Ja".
start yes
type_on_page
end_answered "Ende, Ja" alt+j
[ "$(texts "$p/portal.rmo")" = "$typed_texts" ] ||
  fail "Ende, Ja: the file holds $(texts "$p/portal.rmo" | od -c)"
echo "ok   \"Ende\" with the page open asks, and \"Ja\" saves the title and the name"

# 3. "Ende", "Nein".
start no
before=$(sha1sum < "$p/portal.rmo")
type_on_page
end_answered "Ende, Nein" alt+n
[ "$(sha1sum < "$p/portal.rmo")" = "$before" ] || fail "Ende, Nein: the file changed"
echo "ok   \"Ende\" with the page open asks, and \"Nein\" leaves the file as it was"
# 4. "Öf" of another position.
start open
cp "$sample" "$p/other.rmo"
other_before=$(sha1sum < "$p/other.rmo")
type_on_page
: > "$log"
click "$main" 20 37
question=$(box_window 10) || fail "Öf: no question whether to save: the typed texts are lost"
press "$question" alt+j
dialog=$(find_window "Neue Position anlegen" 20) || fail "Öf: no open dialog: $(cat "$log")"
type_name "$dialog" "$p/other.rmo"
find_window "other" 20 > /dev/null || fail "Öf: the other position did not open: $(cat "$log")"
idle
[ "$(texts "$p/portal.rmo")" = "$typed_texts" ] ||
  fail "Öf: the file holds $(texts "$p/portal.rmo" | od -c)"
: > "$log"
end_button
box_window 4 > /dev/null && fail "Öf: \"Ende\" asked: the other position took the page's texts"
ends_with 0 "Öf"
[ "$(sha1sum < "$p/other.rmo")" = "$other_before" ] || fail "Öf: the other position changed"
echo "ok   \"Öf\" with the page open asks and saves; the other position opens as it is"
echo "all passed"
