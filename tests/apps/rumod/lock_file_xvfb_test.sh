#!/usr/bin/env bash
# Runs the real rumod under an X server (tests/support/xvfb_run.sh) as rumo starts it, where its
# position cannot be locked or no position is current; what its boxes say is read from
# RUMO_MESSAGE_LOG.
#  1. The lock file "<name>.rmo.~lck" is a named pipe or a folder: one box at the start names the
#     lock file and why; OK goes on to the sheet, whose title says "(schreibgeschützt)". The
#     sheet's "OK" is refused with a box ("schreibgeschützt geöffnet"); "Abbrechen" with "Nein"
#     ends rumod with the code of a save that failed. The position and the lock file stay as they
#     were.
#  2. Started with a position on its command line but none current: one box says that no position
#     is current, and rumod ends without a sheet.
#  3. The settings file "host.ini", through which rumo hands its position over, is a named pipe
#     or a link to /dev/zero: one box, whose first line names the settings as the cause and which
#     names the file; rumod ends without a sheet and the settings file stays as it was.
# Usage: lock_file_xvfb_test.sh <rumod> <sample.rmo>
set -uo pipefail
rumod=$1 sample=$2
program=rumod
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

# Answers the box that is open with `key` until none is left.
answer() {  # key
  local box
  for _ in 1 2 3 4 5; do
    box=$(xdotool search --onlyvisible --name "^KV-RUMO\$" 2> /dev/null | head -1)
    [ -n "$box" ] || return 0
    xdotool windowfocus --sync "$box" 2> /dev/null || true
    xdotool key "$1"
    sleep 1
  done
}

# 1. A lock file that cannot be one.
for kind in fifo folder; do
  p="$work/$kind"
  pos="$p/Pos 1.rmo"
  copy_sample "$pos"
  lock="$pos.~lck"
  odd_lock "$lock" "$kind"
  before=$(md5sum < "$pos")
  current_position "$pos"
  launch "$rumod" 2> "$p/stderr"
  find_window "^KV-RUMO\$" 30 > /dev/null || fail "$kind: no box at the start"
  answer Return
  sheet=$(find_window "^KV-RUMO - $pos \\(schreibgeschützt\\)\$") ||
    fail "$kind: no sheet marked read-only: $(xdotool search --onlyvisible --name KV-RUMO getwindowname %@ 2> /dev/null) $(cat "$log")"
  [ "$(boxes)" -eq 1 ] || fail "$kind: not one box at the start: $(cat "$log")"
  said_not_locked "$pos" "$lock" "$kind"
  # "OK", left of "Abbrechen" at the sheet's lower right: the save is refused.
  rumod_button "$sheet" 140 > /dev/null || fail "$kind: OK said nothing"
  has "Die Position ist schreibgeschützt geöffnet." || fail "$kind: not refused: $(cat "$log")"
  answer Return
  xdotool search --onlyvisible --name "^KV-RUMO - $pos" > /dev/null 2>&1 ||
    fail "$kind: the sheet did not stay after the refused save"
  # "Abbrechen" asks whether to save; No ends.
  rumod_button "$sheet" 50 > /dev/null || fail "$kind: Abbrechen asked nothing"
  answer alt+n
  ends_with 2 "$kind"
  [ "$(md5sum < "$pos")" = "$before" ] || fail "$kind: the position file changed"
  lock_kept "$lock" "$kind" || fail "$kind: the lock file was replaced"
  [ "$(find "$p" -mindepth 1 -maxdepth 1 ! -name stderr | wc -l)" -eq 2 ] ||
    fail "$kind: files were made: $(ls "$p")"
  echo "ok   lock file a $kind"
done

# 2. No current position.
rm -f "$work/config/host.ini"
p="$work/none"
copy_sample "$p/Pos 1.rmo"
launch "$rumod" "$p/Pos 1.rmo" 2> "$p/stderr"
find_window "^KV-RUMO\$" 30 > /dev/null || fail "no current position: no box"
answer Return
ends_with 1 "no current position"
[ "$(boxes)" -eq 1 ] || fail "no current position: not one box: $(cat "$log")"
has "Fehler beim Öffnen der RUMO-Datenbank" || fail "no current position: $(cat "$log")"
has "Es ist keine aktuelle Position eingestellt" ||
  fail "no current position: no reason: $(cat "$log")"
echo "ok   no current position"

# 3. Settings that cannot be read.
ini="$work/config/host.ini"
for kind in fifo endless; do
  make_odd "$ini" "$kind"
  launch "$rumod" "$p/Pos 1.rmo" 2> "$p/stderr"
  find_window "^KV-RUMO\$" 30 > /dev/null || fail "settings $kind: no box"
  answer Return
  ends_with 1 "settings $kind"
  [ "$(boxes)" -eq 1 ] || fail "settings $kind: not one box: $(cat "$log")"
  has "Es ist keine aktuelle Position eingestellt" &&
    fail "settings $kind: a cause besides the settings file: $(cat "$log")"
  has "Die Einstellungsdatei $ini ist keine gewöhnliche Datei (Ordner, Pipe oder Gerät)" ||
    fail "settings $kind: the settings file is not named: $(cat "$log")"
  grep -qxF "[KV-RUMO] Fehler beim Lesen der Einstellungen" "$log" ||
    fail "settings $kind: the box does not begin with the settings: $(cat "$log")"
  has "Fehler beim Öffnen der RUMO-Datenbank" &&
    fail "settings $kind: the box blames the model file: $(cat "$log")"
  case $kind in
    fifo) [ -p "$ini" ] || fail "settings $kind: the pipe was replaced" ;;
    endless) [ "$(readlink "$ini")" = /dev/zero ] || fail "settings $kind: the link was replaced" ;;
  esac
  echo "ok   settings file a $kind"
done
echo "all passed"
