#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) where its writes fail, as a user
# meets it; what its boxes say is read from RUMO_MESSAGE_LOG.
#  1. A file-size limit of 20 KiB (ulimit -f 20) at start: the undo copy cannot be written. The
#     program stays, one box names the reason ("Datei zu groß"), and the position is unchanged.
#  2. A limit of 100 KiB: the position is changed (a new coordinate system in the object dialog)
#     and saved with "Sp". The model is saved; the preview picture, larger than the limit, is
#     reported with the reason, and neither a cut picture nor a temporary file is left. Then the
#     limit of the running program is lowered below the model's size, the position changed and
#     saved again: the box names the reason, the program stays, the position file is the one of
#     the first save, no temporary file is left, and "Ende" asks whether to save the change.
#  3. Leftovers of undo copies that a killed program was writing go at the next start; other
#     files of the position stay.
#  4. A write-protected position file, and a position in a write-protected folder: the title says
#     "(schreibgeschützt)", one box says why the position cannot be saved there, "Sp" does
#     nothing, "Ende" ends without a question, and no file is made or changed. The mode bits
#     decide, also for root.
# Usage: write_limits_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

start() {  # position [file-size limit in KiB]
  launch ${2:+-f "$2"} "$rumo" "$1"
}
end_without_question() {
  end_button
  box_window > /dev/null && fail "a question or message at the end: $(cat "$log")"
  ends_with 0
}
temporaries() { find "$1" -maxdepth 1 -name '*.~sav*' -o -maxdepth 1 -name '*.~old' | sort; }

# 1. The limit at start.
copy_sample "$work/start/portal.rmo"
before=$(md5sum < "$work/start/portal.rmo")
start "$work/start/portal.rmo" 20
box_window 40 > /dev/null || fail "no message at start under the limit"
answer_boxes_alive
grep -q "Datei zu groß" "$log" || fail "the message names no reason: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "not one box at start: $(cat "$log")"
main_window
end_without_question
[ "$(md5sum < "$work/start/portal.rmo")" = "$before" ] || fail "the position changed"
[ -z "$(temporaries "$work/start")" ] || fail "left behind: $(temporaries "$work/start")"

# 2. The limit on "Sp".
copy_sample "$work/save/portal.rmo"
start "$work/save/portal.rmo" 100
main_window
[ "$(boxes)" -eq 0 ] || fail "a message at start: $(cat "$log")"
add_coordinate_system
save_button
answer_boxes_alive
grep -q "portal.bmp kann nicht geschrieben werden: Datei zu groß" "$log" ||
  fail "the preview's failure is not reported with its reason: $(cat "$log")"
[ -e "$work/save/portal.bmp" ] && fail "a cut preview picture was left"
[ -z "$(temporaries "$work/save")" ] || fail "left behind: $(temporaries "$work/save")"
saved=$(md5sum < "$work/save/portal.rmo")
[ "$saved" != "$(md5sum < "$work/start/portal.rmo")" ] || fail "the model was not saved"
# Below the model's size now.
size_limit 8192:8192
: > "$log"
add_coordinate_system
answer_boxes_alive
: > "$log"
save_button
answer_boxes_alive
grep -q "portal.rmo kann nicht geschrieben werden: Datei zu groß" "$log" ||
  fail "the model's failure is not reported with its reason: $(cat "$log")"
[ "$(md5sum < "$work/save/portal.rmo")" = "$saved" ] || fail "the position file changed"
[ -z "$(temporaries "$work/save")" ] || fail "left behind: $(temporaries "$work/save")"
# The change is kept: "Ende" asks whether to save it; Escape cancels, the program stays.
end_button
question=$(box_window 10) || fail "no save question: the change was lost"
press "$question" Escape
alive || fail "rumo ended after the question was cancelled"
stop

# 3. Leftovers of a killed program.
copy_sample "$work/stale/portal.rmo"
for name in "portal~00.~rmo.~savAb3xYz" "portal~00.~teq.~savQ9w8e7" "portal~01.~rmo.~old" \
  "portal~notiz.txt"; do
  echo x > "$work/stale/$name"
done
# The journal of a save of a copy that was killed.
printf 'rumo-pair 1\n1\n1\n' > "$work/stale/portal~00.~rmo.~pair"
start "$work/stale/portal.rmo"
main_window
for name in "portal~00.~rmo.~savAb3xYz" "portal~00.~teq.~savQ9w8e7" "portal~01.~rmo.~old" \
  "portal~00.~rmo.~pair"; do
  [ -e "$work/stale/$name" ] && fail "$name was not cleared at start"
done
[ -e "$work/stale/portal~notiz.txt" ] || fail "a file of the user was removed"
end_without_question

# 4. Write-protected file and folder.
for what in file folder; do
  copy_sample "$work/$what/portal.rmo"
  if [ "$what" = file ]; then chmod 0444 "$work/$what/portal.rmo"; else chmod 0555 "$work/$what"; fi
  before=$(md5sum < "$work/$what/portal.rmo")
  start "$work/$what/portal.rmo"
  answer_boxes_alive
  main_window
  [ "$(boxes)" -eq 1 ] || fail "$what: not one box: $(cat "$log")"
  grep -q "kann hier nicht gespeichert werden" "$log" || fail "$what: $(cat "$log")"
  grep -q "ist schreibgeschützt: Zugriff verweigert" "$log" || fail "$what: no reason: $(cat "$log")"
  xdotool getwindowname "$main" | grep -q "(schreibgeschützt)$" ||
    fail "$what: the title is $(xdotool getwindowname "$main")"
  save_button
  box_window > /dev/null && fail "$what: \"Sp\" was offered: $(cat "$log")"
  [ "$(boxes)" -eq 1 ] || fail "$what: more boxes: $(cat "$log")"
  end_without_question
  [ "$(md5sum < "$work/$what/portal.rmo")" = "$before" ] || fail "$what: the position changed"
  [ "$(find "$work/$what" -mindepth 1 | wc -l)" -eq 1 ] ||
    fail "$what: files were made: $(ls "$work/$what")"
  chmod 0755 "$work/$what"
done
echo "1 passed, 0 failed"
