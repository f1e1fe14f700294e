#!/usr/bin/env bash
# Runs the real rumo, rumod and rumoze under an X server (tests/support/xvfb_run.sh), each on a
# copy of the sample position beside files of the user that only look like leftovers of the
# programs: a hidden copy ".portal.rtf.backup", "portal.txt.~savABCDEF" (a name the programs
# never write), a second name
# "portal.rmo.~savHard01" of another file, and a folder "rumo-cad-ABCDEF" with a file in it in the
# temporary folder. Beside them lies what a killed write of the model file really leaves
# ("portal.rmo.~savDead01": one name, nobody holds it) and an abandoned CAD buffer folder of ours.
#  1. rumo starts and puts the view's picture into the position's document (Strg+L): the user's
#     files stay as they were, the killed write's file goes.
#  2. rumod starts on the position as rumo hands it over: the same.
#  3. rumoze starts: the same, and in the temporary folder the user's folder stays with its file
#     while the abandoned buffer folder goes.
#  4. rumoze with TMPDIR naming a folder that does not exist: its one box says that there is no
#     connection to the CAD and why, naming the folder.
# Usage: users_files_xvfb_test.sh <rumo> <rumod> <rumoze> <sample.rmo>
set -uo pipefail
rumo=$1 rumod=$2 rumoze=$3 sample=$4
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
export TMPDIR="$work/tmp"

# A folder with the position, the user's look-alikes and a killed write's leftover.
lay_out() {  # folder
  rm -rf "$1" "$TMPDIR"
  mkdir -p "$1" "$TMPDIR/rumo-cad-ABCDEF" "$TMPDIR/rumo-cad-Old123"
  cp "$sample" "$1/portal.rmo"
  printf 'Sicherung des Anwenders\n' > "$1/.portal.rtf.backup"
  printf 'Notizen\n' > "$1/portal.txt.~savABCDEF"
  printf 'Kopie des Anwenders\n' > "$1/Kopie.rmo"
  ln "$1/Kopie.rmo" "$1/portal.rmo.~savHard01"
  printf 'Skizze\n' > "$TMPDIR/rumo-cad-ABCDEF/skizze.txt"
  head -c 4096 "$sample" > "$1/portal.rmo.~savDead01"
  printf 'records\n' > "$TMPDIR/rumo-cad-Old123/BrixData.buf"
}

# The user's files are all there with their contents; the killed write's file is gone.
check_files() {  # label folder
  local d=$2 kept=1 missing=""
  for f in .portal.rtf.backup portal.txt.~savABCDEF portal.rmo.~savHard01 Kopie.rmo; do
    [ -f "$d/$f" ] || { kept=0; missing="$missing $f"; }
  done
  grep -q '^Sicherung des Anwenders$' "$d/.portal.rtf.backup" 2> /dev/null || kept=0
  grep -q '^Kopie des Anwenders$' "$d/portal.rmo.~savHard01" 2> /dev/null || kept=0
  [ "$(stat -c %h "$d/Kopie.rmo" 2> /dev/null)" = 2 ] || kept=0
  check "$1: the user's files stay" "removed or changed:${missing:- (contents)}" "$kept"
  check "$1: the killed write's file goes" "portal.rmo.~savDead01 is still there" \
    "$([ ! -e "$d/portal.rmo.~savDead01" ] && echo 1 || echo 0)"
}

# 1. rumo, with a picture put into the document.
p="$work/rumo"
lay_out "$p"
launch "$rumo" "$p/portal.rmo"
main_window rumo
document() { find "$p" -maxdepth 1 -name 'portal*.rtf' | head -1; }
for _ in 1 2 3; do
  xdotool windowfocus --sync "$main" 2> /dev/null || true
  xdotool key ctrl+l
  sleep 2
  [ -n "$(document)" ] && break
done
check "rumo: Strg+L writes the document" "no document: $(ls -a "$p" | tr '\n' ' ')" \
  "$([ -n "$(document)" ] && echo 1 || echo 0)"
check_files "rumo" "$p"
stop

# 2. rumod, on the position handed over through the host settings.
p="$work/rumod"
lay_out "$p"
current_position "$p/portal.rmo"
launch "$rumod"
program=rumod
find_window "^KV-RUMO - $p/portal.rmo\$" > /dev/null || fail "rumod: no sheet: $(cat "$log")"
sleep 1
check_files "rumod" "$p"
stop

# 3. rumoze.
p="$work/rumoze"
lay_out "$p"
program=rumoze
launch "$rumoze" "$p/portal.rmo"
find_window "^KV-RUMO.* - $p/portal.rmo\$" > /dev/null || fail "rumoze: no main window: $(cat "$log")"
sleep 1
check_files "rumoze" "$p"
check "rumoze: the user's folder in TMPDIR stays" "$(ls -R "$TMPDIR" | tr '\n' ' ')" \
  "$([ -f "$TMPDIR/rumo-cad-ABCDEF/skizze.txt" ] && echo 1 || echo 0)"
check "rumoze: an abandoned buffer folder goes" "rumo-cad-Old123 is still there" \
  "$([ ! -e "$TMPDIR/rumo-cad-Old123" ] && echo 1 || echo 0)"
stop

# 4. rumoze with a temporary folder that does not exist.
TMPDIR="$work/fehlt" launch "$rumoze" "$p/portal.rmo"
box=$(find_window "^KV-RUMO/ZE\$" 40) || fail "rumoze without TMPDIR: no box: $(cat "$log")"
press_until_ended "$box" Return
wait_exit
check "rumoze without TMPDIR: one box" "$(cat "$log")" \
  "$([ "$(boxes)" = 1 ] && echo 1 || echo 0)"
check "rumoze without TMPDIR: the box keeps its text" "$(cat "$log")" \
  "$(grep -qF 'Keine Verbindung zum CAD-System herstellbar!' "$log" && echo 1 || echo 0)"
check "rumoze without TMPDIR: the box names the folder and why" "$(cat "$log")" \
  "$(grep -qF "$work/fehlt ist nicht verwendbar: " "$log" && echo 1 || echo 0)"

checks_passed
echo "1 passed, 0 failed"
