#!/usr/bin/env bash
# Runs the real rumo and rumod under an X server (tests/support/xvfb_run.sh) with a settings file
# "host.ini" kept as a symbolic link into another folder, as tools that keep a user's settings in
# one place keep it, whose values the user wrote with blanks around "=" ("Test = 256," shows the
# undo settings in "Einstellungen"). rumo is started on the position, "Tab" hands it to rumod,
# and while rumod runs another program changes "Threads = 2" to "Threads = 3" in the linked file;
# rumod ends with "Abbrechen" and "Nein". The undo count is changed in "Eingabe" >
# "Einstellungen..." and rumo ends with "Ende". Then:
#  - host.ini is still the same link, and the file it leads to holds rumo's settings;
#  - the spaced values were read: the undo count field was there to change, its line took the
#    new count in place, and no second "Test", "undo" or "current" line was written;
#  - the other program's "Threads = 3" stays, and every other line of the user's stays as it was.
# Usage: linked_settings_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
needs_beside "$rumo" rumod

p="$work/p"
copy_sample "$p/portal.rmo"
mkdir -p "$work/config" "$work/dotfiles"
target="$work/dotfiles/rumo.ini"
ini="$work/config/host.ini"
printf '%s\n' "; Einstellungen des Anwenders" "[profile]" "Test = 256," "Threads = 2" \
  "undo = 40,0," "" "[host]" "current = $p/portal.rmo" > "$target"
ln -s ../dotfiles/rumo.ini "$ini"

start_rumo "$p/portal.rmo"

# "Tab": rumod on the position; meanwhile another program changes a value in the linked file.
sheet=$(table_input "$main" "^KV-RUMO - $p/portal.rmo\$") ||
  fail "Tab: no sheet of rumod: $(cat "$log")"
sleep 1
sed -i 's/^Threads = 2$/Threads = 3/' "$target"
grep -qx "Threads = 3" "$target" || fail "the other program's change was not made"
question=$(rumod_button "$sheet" 50) || fail "rumod: \"Abbrechen\" asked nothing"
press "$question" alt+n
main_window "after rumod"
: > "$log"  # rumod's question stays behind

# "Einstellungen": the undo count 40 becomes 30.
settings=$(menu_item 3 "$main" alt+e Return -- find_window "Einstellungen" 20) ||
  fail "no dialog \"Einstellungen\""
click "$settings" 300 309  # "max. Anzahl"
xdotool key ctrl+a
xdotool type --delay 20 "30"
sleep 0.5
click "$settings" 297 389  # "Übernehmen"
xdotool search --onlyvisible --name "Einstellungen" > /dev/null 2>&1 &&
  fail "the dialog \"Einstellungen\" is still open"
grep -qx "undo = 30,0," "$target" ||
  fail "the undo count did not reach the linked file: $(cat "$target")"

for _ in 1 2 3; do
  end_button
  alive || break
done
ends_with 0
[ -s "$log" ] && fail "a box: $(cat "$log")"

[ -L "$ini" ] || fail "host.ini is no longer a link: $(ls -l "$work/config")"
[ "$(readlink "$ini")" = ../dotfiles/rumo.ini ] || fail "the link leads elsewhere: $(readlink "$ini")"
[ "$(ls -A "$work/config")" = host.ini ] || fail "files beside the link: $(ls -A "$work/config")"
[ "$(ls -A "$work/dotfiles")" = rumo.ini ] || fail "files beside the target: $(ls -A "$work/dotfiles")"
echo "ok   the link stays, and its target was written"

# The user's lines in their order, the changed ones changed in place, each value once.
printf '%s\n' "; Einstellungen des Anwenders" "[profile]" "Test = 256," "Threads = 3" \
  "undo = 30,0," "" "[host]" "current = $p/portal.rmo" > "$work/want.ini"
awk 'BEGIN { n = 0; i = 0 }
     NR == FNR { want[n++] = $0; next }
     i < n && $0 == want[i] { i++ }
     END { exit (i != n) }' "$work/want.ini" "$target" ||
  fail "the user's lines are not kept: $(cat "$target")"
for name in Test Threads undo current; do
  [ "$(grep -c "^$name *=" "$target")" -eq 1 ] ||
    fail "\"$name\" is not there once: $(cat "$target")"
done
grep -q "^Wsave=" "$target" || fail "rumo wrote no settings of its own: $(cat "$target")"
echo "ok   the spaced values were read, the other program's change stays"
echo "all passed"
