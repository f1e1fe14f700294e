#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) and asks only what can be done;
# what its boxes say is read from RUMO_MESSAGE_LOG.
#  1. A write-protected position, open read-only, changed (a new coordinate system): "Ende" asks,
#     but offers no "Ja" (Alt+J does nothing and no refusal follows); "Abbrechen" keeps the program,
#     "Nein" ends it with 0, and the position and its folder stay as they were.
#  2. The same, answered "Speichern unter...": the changes go into a copy under a new name, the
#     program ends with 0 and leaves no lock and no undo copies of the copy; the write-protected
#     position stays as it was.
#  3. "Eingabe" > "Tabellendialog..." while the settings file is a named pipe: rumod's box names
#     the settings file as the cause (not "keine aktuelle Position"), and rumo then says the exit
#     code without claiming that changes were lost.
# Usage: end_questions_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

# Starts rumo on a write-protected copy of the sample in folder $1, answers the box that says so
# and changes the model.
start_read_only() {
  p="$work/$1"
  copy_sample "$p/portal.rmo"
  chmod 0444 "$p/portal.rmo"
  before=$(sha1sum < "$p/portal.rmo")
  launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
  box=$(box_window 40) || fail "$1: no box about the write-protected position: $(cat "$log")"
  press "$box" Return
  main_window "$1"
  [ "$(boxes)" -eq 1 ] || fail "$1: not one box at the start: $(cat "$log")"
  xdotool getwindowname "$main" | grep -q "(schreibgeschützt)$" ||
    fail "$1: the title is $(xdotool getwindowname "$main")"
  add_coordinate_system
  [ "$(boxes)" -eq 1 ] || fail "$1: a box at the change: $(cat "$log")"
}
end_question() {
  end_button
  question=$(box_window 10) || fail "$1: no question at the end: the change was not noticed"
}

# 1. No "Ja" on a read-only position.
start_read_only readonly
end_question readonly
press "$question" alt+j
[ "$(boxes)" -eq 1 ] || fail "readonly: \"Ja\" was offered and refused: $(cat "$log")"
kill -0 "$pid" 2> /dev/null || fail "readonly: rumo ended on Alt+J"
box_window 2 > /dev/null || fail "readonly: the question went on Alt+J"
press "$question" Escape
kill -0 "$pid" 2> /dev/null || fail "readonly: rumo ended on \"Abbrechen\""
box_window 2 > /dev/null && fail "readonly: a box after \"Abbrechen\": $(cat "$log")"
end_question readonly
press "$question" alt+n
ends_with 0 readonly
[ "$(boxes)" -eq 1 ] || fail "readonly: more boxes: $(cat "$log")"
[ "$(sha1sum < "$p/portal.rmo")" = "$before" ] || fail "readonly: the position changed"
[ "$(find "$p" -mindepth 1 | wc -l)" -eq 1 ] || fail "readonly: files were made: $(ls "$p")"
echo "ok   read-only position: no \"Ja\" at the end"

# 2. "Speichern unter..." keeps the changes in a copy.
start_read_only copy
end_question copy
press "$question" alt+s
dialog=$(find_window "Position als Kopie sichern und öffnen" 20) ||
  fail "copy: \"Speichern unter...\" opened no dialog: $(cat "$log")"
xdotool windowfocus --sync "$dialog" 2> /dev/null || true
xdotool type --delay 20 "$p/kopie.rmo"
press "$dialog" Return
ends_with 0 copy
[ "$(boxes)" -eq 1 ] || fail "copy: more boxes: $(cat "$log")"
[ "$(sha1sum < "$p/portal.rmo")" = "$before" ] || fail "copy: the position changed"
[ -f "$p/kopie.rmo" ] || fail "copy: no copy: $(ls "$p")"
cmp -s "$p/portal.rmo" "$p/kopie.rmo" && fail "copy: the copy does not hold the change"
[ -e "$p/kopie.rmo.~lck" ] && fail "copy: the copy's lock was left"
leftover=$(cd "$p" && ls -d kopie~* 2> /dev/null)
[ -z "$leftover" ] || fail "copy: the copy's undo copies were left: $leftover"
echo "ok   read-only position: the changes saved under another name"

# 3. rumod with a settings file it cannot read.
p="$work/settings"
copy_sample "$p/portal.rmo"
ini="$work/config/host.ini"
launch "$rumo" "$p/portal.rmo" > "$work/out.txt" 2>&1
main_window settings
[ -f "$ini" ] || fail "settings: rumo wrote no settings file"
rm -f "$ini"
mkfifo "$ini"
box=$(table_input "$main" "^KV-RUMO\$") || fail "settings: no box at the table input: $(cat "$log")"
# rumo's own write of the settings fails at the hand-over too; every box is answered with OK
# until rumo's window is back without one.
for _ in $(seq 1 8); do
  press "$box" Return
  box=$(xdotool search --onlyvisible --name "^KV-RUMO\$" 2> /dev/null | tail -1)
  [ -z "$box" ] && xdotool search --onlyvisible --name "^KV-RUMO/" > /dev/null 2>&1 && break
  [ -z "$box" ] && { sleep 1; box=$(find_window "^KV-RUMO\$" 20) || break; }
done
main_window "settings: after rumod"
box_window 2 > /dev/null && fail "settings: a box is left: $(cat "$log")"
# rumod's box: the settings file alone is the cause.
rumod_box=$(grep -A3 -F "[KV-RUMO] Fehler beim Lesen der Einstellungen" "$log")
[ -n "$rumod_box" ] || fail "settings: rumod said nothing: $(cat "$log")"
echo "$rumod_box" | grep -qF "Die Einstellungsdatei $ini ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät)" ||
  fail "settings: rumod did not name the settings file: $(cat "$log")"
has "Es ist keine aktuelle Position eingestellt" &&
  fail "settings: rumod's box blames no current position: $(cat "$log")"
has "Fehler beim Öffnen der RUMO-Datenbank" &&
  fail "settings: rumod's box blames the model file: $(cat "$log")"
has "Die Tabelleneingabe endete mit dem Fehlercode 1." ||
  fail "settings: rumo did not say rumod's exit code: $(cat "$log")"
has "Ihre Änderungen sind nicht gespeichert worden." &&
  fail "settings: rumo claims lost changes although rumod changed nothing: $(cat "$log")"
[ -p "$ini" ] || fail "settings: the pipe was replaced"
rm -f "$ini"
end_button
box_window > /dev/null && fail "settings: a question or message at the end: $(cat "$log")"
ends_with 0 settings
echo "ok   settings file a pipe at the table input"
echo "all passed"
