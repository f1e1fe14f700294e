#!/usr/bin/env bash
# Runs the real rumo and rumod under an X server (tests/support/xvfb_run.sh) with a settings file
# "host.ini" the user has edited by hand: comments with ";" and "#" above "Threads=2", a free line
# and a blank one. Each program writes its own settings into it, and every line of the user's
# stays, in its order:
#  1. rumo on the position, ended with "Ende";
#  2. rumod on the position rumo hands over, ended with "Abbrechen" and "Nein";
#  3. rumod on a position that is gone, which it refuses with one box.
# Usage: users_settings_xvfb_test.sh <rumo> <rumod> <sample.rmo>
set -uo pipefail
rumo=$1 rumod=$2 sample=$3
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

p="$work/p"
mkdir -p "$work/config"
copy_sample "$p/portal.rmo"
ini="$work/config/host.ini"
users="$work/users.ini"
lay_out() {  # current position
  printf '%s\n' "[profile]" "; Threads wegen Lizenz auf 2" "# zweite Notiz" "Threads=2" \
    "Notiz des Anwenders ohne Gleichheitszeichen" "" "[host]" "current=$1" > "$users"
  cp "$users" "$ini"
  : > "$log"
}
# Every line of the user's file stands in the settings file, in its order, and the program has
# written its own settings there.
check_kept() {  # label
  awk 'BEGIN { n = 0; i = 0 }
       NR == FNR { want[n++] = $0; next }
       i < n && $0 == want[i] { i++ }
       END { exit (i != n) }' "$users" "$ini" ||
    fail "$1: the user's lines are not kept: $(cat "$ini")"
  [ "$(wc -l < "$ini")" -gt "$(wc -l < "$users")" ] ||
    fail "$1: the program wrote no settings of its own: $(cat "$ini")"
  echo "ok   $1"
}

# 1. rumo, "Ende" on the tool bar.
lay_out "$p/portal.rmo"
start_rumo
for _ in 1 2 3; do
  end_button
  alive || break
done
ends_with 0
[ -s "$log" ] && fail "rumo: a box: $(cat "$log")"
check_kept "rumo: start and \"Ende\""

# 2. rumod, "Abbrechen" and "Nein".
program=rumod
lay_out "$p/portal.rmo"
launch "$rumod" 2> "$work/stderr"
sheet=$(find_window "^KV-RUMO - $p/portal.rmo\$") || fail "rumod: no sheet: $(cat "$log")"
sleep 1
question=$(rumod_button "$sheet" 50) || fail "rumod: \"Abbrechen\" asked nothing"
press_until_ended "$question" alt+n
ends_with 0
check_kept "rumod: start and \"Abbrechen\""

# 3. rumod refuses a position that is gone.
lay_out "$p/fehlt.rmo"
launch "$rumod" 2> "$work/stderr"
box=$(find_window "^KV-RUMO\$" 40) || fail "rumod refusing: no box"
press_until_ended "$box" Return
ends_with 1 "refusing"
has "Datei oder Verzeichnis nicht gefunden" || fail "rumod refusing: $(cat "$log")"
check_kept "rumod: a refused start"
echo "all passed"
