#!/usr/bin/env bash
# Runs the real rumoze under an X server (tests/support/xvfb_run.sh) as a user would, on a working
# copy of the sample position named on its command line:
#  1. the main window comes up with the model's path in its title (a picture of it is taken and
#     must not be blank; kept in RUMO_SHOT_DIR when that names a folder); "Datei" > "Beenden"
#     ends the unchanged new drawing without a question and with 0, writes no drawing file and
#     stores the window placement and the screen colours;
#  2. started again, Ctrl+S saves the drawing beside the position, and "Beenden" asks nothing;
#  3. started again on the saved drawing, the sheet turned upright in "Datei" > "Optionen...":
#     "Beenden" asks whether the changes are saved; "Nein" ends with 0 and the file stays as saved;
#  4. unattended (RUMO_EXIT_AFTER_START), with the flag "-FromDRAF": the title is printed and
#     the program ends with 0;
#  5. two rumoze on the position: the second asks whether to open it read-only, naming the first
#     by its process; "Ja" opens it with "(schreibgeschützt)" in its title, where "Speichern" and
#     "Ausgabe" are greyed: Ctrl+S and their letters in "Datei" do nothing and the drawing file
#     stays alone; both end with 0.
# Usage: startup_xvfb_test.sh <rumoze> <window_shot> <sample.rmo>
set -uo pipefail
rumoze=$1 shot=$2 sample=$3
program=rumoze
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

pos="$work/Pos 1.rmo"
copy_sample "$pos"
before=$(md5sum < "$pos")
main_pattern="^KV-RUMO.* - $work/Pos 1.rmo\$"

# 1. Start, picture, quit: the new drawing is unchanged.
launch "$rumoze" "$pos"
main_window "the first start"
"$shot" "$main" "$out/rumoze_main_window.png" || fail "the main window is blank"
quit_through_menu "$main" || fail "Datei > Beenden did not end the unchanged drawing"
ends_with 0 "after Beenden"
[ -e "$work/Pos 1.dwo" ] && fail "a drawing file was written without a save"
[ "$(md5sum < "$pos")" = "$before" ] || fail "the model file changed"
grep -q '^MainWndPos=' "$work/config/rumoze.ini" || fail "no window placement stored"
grep -q '^ColSettings=' "$work/config/rumoze.ini" || fail "no screen colours stored"

# 2. Start again, save with Ctrl+S, quit without a question.
launch "$rumoze" "$pos"
main_window "the second start"
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --clearmodifiers ctrl+s
  sleep 1
  [ -s "$work/Pos 1.dwo" ] && break
done
[ -s "$work/Pos 1.dwo" ] || fail "Ctrl+S wrote no drawing file"
quit_through_menu "$main" || fail "the saved drawing did not close without a question"
ends_with 0 "after saving"
saved=$(md5sum < "$work/Pos 1.dwo")

# 3. A change through the options sheet, then the question on closing.
launch "$rumoze" "$pos"
main_window "the third start"
sheet=$(menu_item 5 "$main" alt+d o -- find_window "^Optionen\$" 10) || fail "Datei > Optionen... opened no sheet"
sleep 0.5
"$shot" "$sheet" "$out/rumoze_options.png" >/dev/null || true
# "Hochformat" is the second radio button below the format list of the first page.
xdotool mousemove --window "$sheet" 40 110 click 1
sleep 0.5
xdotool windowfocus --sync "$sheet" 2>/dev/null || true
xdotool key Return
sleep 1
xdotool search --onlyvisible --name "^Optionen\$" >/dev/null 2>&1 && fail "the sheet did not close with OK"
quit_through_menu "$main" "^KV-RUMO/ZE\$" || fail "no save question after a change"
question=$(find_window "^KV-RUMO/ZE\$" 10)
"$shot" "$question" "$out/rumoze_save_question.png" >/dev/null || true
press_until_ended "$question" alt+n
ends_with 0 "after Nein"
[ "$(md5sum < "$work/Pos 1.dwo")" = "$saved" ] || fail "the drawing file changed although the answer was No"

# 4. The unattended start prints the title.
title=$(RUMO_EXIT_AFTER_START=1 "$rumoze" "$pos" -FromDRAF) || fail "the unattended start failed"
[ "$title" = "$(echo "$title" | grep "^KV-RUMO.* - $work/Pos 1.rmo\$")" ] || fail "title: $title"

# 5. Two rumoze on one position.
launch "$rumoze" "$pos"
first=$pid
main=$(find_window "$main_pattern") || fail "no main window of the first rumoze"
for _ in $(seq 1 60); do
  grep -q "^pid=$first\$" "$pos.~lck" 2>/dev/null && break
  sleep 0.5
done
grep -q "^program=rumoze\$" "$pos.~lck" || fail "the first rumoze holds no lock"
"$rumoze" "$pos" 2>"$work/second.err" &
second=$!
pid=$second
question=$(find_window "^KV-RUMO/ZE\$") || fail "the second rumoze did not ask"
"$shot" "$question" "$out/rumoze_second_opener.png" >/dev/null || true
press_until_gone "$question" alt+j "^KV-RUMO/ZE\$"
# The title's mark, "(schreibgeschützt)", in a pattern that does not depend on the locale.
copy=$(find_window "^KV-RUMO.* - $work/Pos 1.rmo \\(schreibgesch.{1,2}tzt\\)\$") \
  || fail "Ja opened no window marked read-only"
[ "$copy" != "$main" ] || fail "the holder's window is marked read-only"
# "Speichern" and "Ausgabe" are greyed: Ctrl+S and their letters in "Datei" do nothing.
for keys in ctrl+s "alt+d p" "alt+d a"; do
  xdotool windowfocus --sync "$copy" 2>/dev/null || true
  # shellcheck disable=SC2086
  xdotool key --clearmodifiers $keys
  sleep 1
  [ "$keys" = "alt+d a" ] && "$shot" "$copy" "$out/rumoze_read_only_menu.png" >/dev/null 2>&1
  xdotool search --onlyvisible --name "^KV-RUMO/ZE\$" >/dev/null 2>&1 && fail "$keys in the read-only window was not greyed"
  xdotool key Escape Escape
  kill -0 "$pid" 2>/dev/null || fail "$keys ended the read-only rumoze"
done
[ "$(md5sum < "$work/Pos 1.dwo")" = "$saved" ] || fail "the read-only rumoze wrote the drawing file"
[ -e "$work/Pos 1.dxf" ] && fail "the read-only rumoze wrote a CAD drawing"
quit_through_menu "$copy" || fail "the read-only rumoze did not end"
ends_with 0 "the read-only one"
pid=$first
quit_through_menu "$main" || fail "the first rumoze did not end"
ends_with 0 "the first one"
[ -e "$pos.~lck" ] && fail "the lock file stayed behind"
echo "1 passed, 0 failed"
