#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on copies of the sample: what
# the user typed survives the open pages of "Berechnung und Ausgabe".
#   1. With "Numerische Ausgabe" or "Grafische Ausgabe" open, "Anz" > "Schrift" >
#      "Nachkommastellen" 2 → 4 and Tab; then "Sp", "Ende" → "Ja" or "Öf" → "Ja": the file holds
#      4 (the open page never puts its own copy of the output settings back over it).
#   2. On "Numerische Ausgabe" a title (or the first page) typed and not left, then the dialog's
#      close button, or a click on another tab; "Sp": the file holds what was typed, and "Ende"
#      then asks nothing.
# Usage: open_page_fields_xvfb_test.sh <rumo> <list_texts> <list_values> <close_window> <sample.rmo>
set -uo pipefail
rumo=$1 list_texts=$2 list_values=$3 close_window=$4 sample=$5
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

# "ü" is on the German keyboard's keys.
setxkbmap de || fail "setxkbmap de"

value() {  # path name
  "$list_values" "$1" | awk -v n="$2" '$1 == n { print $2 }'
}
title() {  # path
  "$list_texts" "$1" | head -1
}
[ "$(value "$sample" label_decimals)" = 2 ] || fail "the sample's decimals are not 2"
[ "$(value "$sample" first_page)" = 0 ] || fail "the sample's first page is not 0"
[ -z "$(title "$sample")" ] || fail "the sample has a title"

start() {  # label -> position in `p`
  p="$work/$1"
  mkdir "$p"
  cp "$sample" "$p/portal.rmo"
  cp "$sample" "$p/other.rmo"
  launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
  main_window "$1"
  idle
  [ "$(boxes)" -eq 0 ] || fail "$1: boxes at the start: $(cat "$log")"
}

# The output pages, each opened from the tool bar's "Ber" as a user does.
numeric_page() { numeric_output; idle; }
graphic_page() {
  click "$main" 427 37
  calc=$(find_window "Berechnung und Ausgabe" 10) || fail "no dialog \"Berechnung und Ausgabe\""
  click "$calc" 565 17
  idle
}
# "Anz", its tab "Schrift", the field "Nachkommastellen": 4 and Tab.
four_decimals() {
  click "$main" 628 37
  display=$(find_window "Anzeigeparameter" 10) || fail "no \"Anzeigeparameter\""
  idle
  click "$display" 180 24
  xdotool mousemove --window "$display" 80 285 click 1
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "4"
  xdotool key Tab
  idle
}
# The tool bar's commands that save, "Ende" and "Öf" answered "Ja" where they ask.
by_save() { save_button; idle; }
by_end() {
  : > "$log"
  end_button
  question=$(box_window 10) || fail "\"Ende\" asked nothing"
  press "$question" alt+j
  ends_with 0 "Ende"
}
by_open() {
  local dialog
  : > "$log"
  click "$main" 20 37
  question=$(box_window 10) || fail "\"Öf\" asked nothing"
  press "$question" alt+j
  dialog=$(find_window "Neue Position anlegen" 20) || fail "Öf: no open dialog: $(cat "$log")"
  type_name "$dialog" "$p/other.rmo"
  find_window "other" 20 > /dev/null || fail "Öf: the other position did not open: $(cat "$log")"
  idle
}
# Ends rumo where it still runs; "Ende" must ask nothing: rumo holds what its file holds.
end_quietly() {  # label
  alive || return 0
  : > "$log"
  end_button
  box_window 4 > /dev/null && fail "$1: \"Ende\" asked: rumo and its file differ: $(cat "$log")"
  ends_with 0 "$1"
}

# 1. page | command | label
for case in "numeric_page|by_save|numeric, Sp" "numeric_page|by_end|numeric, Ende" \
  "numeric_page|by_open|numeric, Öf" "graphic_page|by_save|graphic, Sp" \
  "graphic_page|by_end|graphic, Ende" "graphic_page|by_open|graphic, Öf"; do
  IFS='|' read -r page command label <<< "$case"
  start "decimals_${page}_$command"
  "$page"
  four_decimals
  "$command"
  check "$label: the decimals saved" "the file holds $(value "$p/portal.rmo" label_decimals)" \
    "$([ "$(value "$p/portal.rmo" label_decimals)" = 4 ] && echo 1 || echo 0)"
  end_quietly "$label"
done

# 2. Typed into a field of the page and not left.
type_unleft() {  # x y text
  xdotool mousemove --window "$calc" "$1" "$2" click 1
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  sleep 0.5
}
typed_title() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$calc")"
  type_unleft $((WIDTH - 177)) 95 "Halle Süd"
}
typed_first_page() { type_unleft 820 123 "5"; }
close_button() { "$close_window" "$calc" || fail "close_window"; idle; }
other_tab() { click "$calc" 76 17; idle; }
saved_title() { [ "$(title "$p/portal.rmo")" = "$(printf 'Halle S\xfcd')" ]; }
saved_first_page() { [ "$(value "$p/portal.rmo" first_page)" = 5 ]; }

# field | how the typing ends | what the file holds | label
for case in "typed_title|close_button|saved_title|title, close button" \
  "typed_title|other_tab|saved_title|title, another tab" \
  "typed_first_page|close_button|saved_first_page|first page, close button"; do
  IFS='|' read -r typed ending saved label <<< "$case"
  start "${typed}_$ending"
  numeric_page
  "$typed"
  "$ending"
  [ "$(boxes)" -eq 0 ] || fail "$label: boxes: $(cat "$log")"
  save_button
  idle
  check "$label: saved by \"Sp\"" "the file holds: $("$list_texts" "$p/portal.rmo" | head -1), \
first page $(value "$p/portal.rmo" first_page)" "$("$saved" && echo 1 || echo 0)"
  end_quietly "$label"
done
checks_passed
echo "all passed"
