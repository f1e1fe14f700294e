#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) on copies of the sample. A
# setting of an open page of "Berechnung und Ausgabe" stays in the program until the page closes;
# with the page still open, the tool bar's "Anz" opens "Anzeigeparameter" on "Ansicht", the view
# list chooses the view before the current one, and "Sp" saves. The file holds the page's
# setting and the chosen view (the sample: view 3, delta 0.1 %, no shear deformations), and
# "Ende" then asks nothing:
#   1. "delta [%]" of "Nichtlineare Berechnung" typed as 0.25 and left with Tab;
#   2. "Berechnung unter Berücksichtigung der Schubsteifigkeit" of "Lineare Berechnung" clicked.
# Usage: calc_settings_views_xvfb_test.sh <rumo> <system_values> <sample.rmo>
set -uo pipefail
rumo=$1 system_values=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

value() {  # path name
  "$system_values" "$1" | awk -v n="$2" '$1 == n { print $2 }'
}
[ "$(value "$sample" current_view)" = 3 ] || fail "the sample's current view is not 3"

# The pages' settings, each as a user sets it in the open dialog `calc`.
nonlinear_delta() {
  click "$calc" 236 17  # "Nichtlineare Berechnung"
  idle
  xdotool mousemove --window "$calc" 248 284 click 1  # "delta [%]"
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "0.25"
  xdotool key Tab
  sleep 0.5
}
linear_shear() {
  click "$calc" 18 279  # the shear deformations' check box at the bottom left
}

# label | how the page is set | field in the system record | value the file must hold
cases=(
  "delta|nonlinear_delta|delta|0.25"
  "shear|linear_shear|shear_def|1"
)
for case in "${cases[@]}"; do
  IFS='|' read -r label set_page field expected <<< "$case"
  p="$work/$label"
  mkdir "$p"
  cp "$sample" "$p/portal.rmo"
  launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
  main_window "$label"
  idle
  click "$main" 427 37  # "Ber"
  calc=$(find_window "Berechnung und Ausgabe" 10) || fail "$label: no \"Berechnung und Ausgabe\""
  idle
  "$set_page"
  click "$main" 628 37  # "Anz"
  display=$(find_window "Anzeigeparameter" 10) || fail "$label: no \"Anzeigeparameter\""
  idle
  click "$display" 240 91  # the view list, open; the view before the current one
  press "$display" Up Return
  idle
  [ "$(boxes)" -eq 0 ] || fail "$label: boxes: $(cat "$log")"
  save_button
  idle
  alive || fail "$label: rumo ended at \"Sp\""
  check "$label: the page's setting saved" \
    "$field is $(value "$p/portal.rmo" "$field"), not $expected" \
    "$([ "$(value "$p/portal.rmo" "$field")" = "$expected" ] && echo 1 || echo 0)"
  check "$label: the chosen view saved" \
    "the current view is $(value "$p/portal.rmo" current_view), not 2" \
    "$([ "$(value "$p/portal.rmo" current_view)" = 2 ] && echo 1 || echo 0)"
  # What rumo holds is what it saved: "Ende" asks nothing.
  : > "$log"
  end_button
  box_window 4 > /dev/null && fail "$label: \"Ende\" asked: rumo and its file differ"
  ends_with 0 "$label"
done
checks_passed
echo "all passed"
