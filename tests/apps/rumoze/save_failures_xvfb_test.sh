#!/usr/bin/env bash
# Runs the real rumoze under an X server (tests/support/xvfb_run.sh) on a working copy of the sample
# position, as a user meets it, with files it saves write-protected; what its boxes say is read
# from RUMO_MESSAGE_LOG.
#  1. "Datei" > "Ausgabe" with the drawing file "Pos 1.dwo" write-protected: one box (the file
#     message 2008) names the file and the reason; none follows it. The
#     CAD drawing "Pos 1.dxf" is written, the drawing file keeps its bytes, and the program stays
#     open until "Beenden" ends it with 0.
#  2. "Datei" > "Voreinstellung..." > OK (save the defaults) with "RUMOZE.CFG" write-protected: one
#     box names the file and the reason; the file keeps its bytes.
# Usage: save_failures_xvfb_test.sh <rumoze> <sample.rmo>
set -uo pipefail
built=$1 sample=$2
program=rumoze
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumoze_boxes.sh
source "$(dirname "$0")/rumoze_boxes.sh"

rumoze_copy "$built"
pos="$work/pos/Pos 1.rmo"
dwo="$work/pos/Pos 1.dwo"
cfg="$work/CF/RUMOZE.CFG"
copy_sample "$pos"

# True when the log begins with the given text (compared as UTF-8, line breaks included).
log_begins() {
  /usr/bin/python3 -c 'import sys; sys.exit(0 if open(sys.argv[1], encoding="utf-8").read().startswith(sys.argv[2]) else 1)' \
    "$log" "$1"
}
start() {
  launch "$rumoze" "$pos"
  main=$(find_window "^KV-RUMO.* - $pos\$") || fail "no main window: $(cat "$log")"
  sleep 1
}
quit() {
  file_menu "$main" b || fail "Datei > Beenden did not end rumoze"
  ends_with 0
}

# A drawing file and the defaults file as the program writes them: one output that succeeds.
start
file_menu "$main" a || fail "Datei > Ausgabe did nothing"
wait_exit || fail "the first output did not end rumoze: $(cat "$log")"
[ -f "$dwo" ] && [ -f "$cfg" ] || fail "no drawing file or defaults file after the first output"
[ "$(boxes)" -eq 0 ] || fail "a box at the first output: $(cat "$log")"

# 1. The drawing file write-protected.
chmod 444 "$dwo"
drawing=$(md5sum < "$dwo")
rm -f "$work/pos/Pos 1.dxf"
start
[ "$(boxes)" -eq 0 ] || fail "a box at start: $(cat "$log")"
file_menu "$main" a || fail "Datei > Ausgabe did nothing (drawing file write-protected)"
sleep 1
answer_boxes
alive || fail "rumoze ended although the drawing file was not saved: $(cat "$log")"
log_begins "[KV-RUMO/ZE] Fehler beim Öffnen der RUMO/ZE-Datei
\" $dwo\".
" || fail "the box does not name the drawing file: $(cat "$log")"
grep -q "schreibgeschützt" "$log" || fail "the box names no reason: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "not one box for the drawing file: $(cat "$log")"
[ -f "$work/pos/Pos 1.dxf" ] || fail "no CAD drawing"
[ "$(md5sum < "$dwo")" = "$drawing" ] || fail "the drawing file changed"
quit

# 2. The defaults file write-protected.
chmod 444 "$cfg"
defaults=$(md5sum < "$cfg")
start
file_menu "$main" v "^Standardwerte\$" || fail "Datei > Voreinstellung... did not open its dialog"
dialog=$(find_window "^Standardwerte\$") || fail "no defaults dialog"
xdotool windowfocus --sync "$dialog" 2> /dev/null || true
xdotool key Return
find_window "^KV-RUMO/ZE\$" > /dev/null || fail "no box for the defaults file: $(cat "$log")"
answer_boxes
log_begins "[KV-RUMO/ZE] Fehler beim Öffnen der RUMO/ZE-Datei
\" $cfg\".
" || fail "the box does not name the defaults file: $(cat "$log")"
grep -q "schreibgeschützt" "$log" || fail "the box names no reason: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "not one box for the defaults file: $(cat "$log")"
[ "$(md5sum < "$cfg")" = "$defaults" ] || fail "the defaults file changed"
quit
echo "passed"
