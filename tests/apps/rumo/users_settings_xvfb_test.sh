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
log="$work/messages.log"
export RUMO_MESSAGE_LOG="$log"

p="$work/p"
mkdir -p "$p" "$work/config"
cp "$sample" "$p/portal.rmo"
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
press() {  # window keys...
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool key --clearmodifiers "$@"
  sleep 1
}

# 1. rumo, "Ende" on the tool bar.
lay_out "$p/portal.rmo"
"$rumo" > "$work/out.txt" 2>&1 &
pid=$!
main=$(find_window "^KV-RUMO/3D|^KV-RUMO/ER") || fail "rumo: no main window: $(cat "$log")"
idle
for _ in 1 2 3; do
  xdotool mousemove --window "$main" 51 37 click 1
  sleep 1
  kill -0 "$pid" 2> /dev/null || break
done
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "rumo ended with $rc: $(cat "$log")"
[ -s "$log" ] && fail "rumo: a box: $(cat "$log")"
check_kept "rumo: start and \"Ende\""

# 2. rumod, "Abbrechen" and "Nein".
program=rumod
lay_out "$p/portal.rmo"
"$rumod" 2> "$work/stderr" &
pid=$!
sheet=$(find_window "^KV-RUMO - $p/portal.rmo\$") || fail "rumod: no sheet: $(cat "$log")"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$sheet")"
question=""
for _ in 1 2 3 4 5; do
  xdotool mousemove --window "$sheet" $((WIDTH - 50)) $((HEIGHT - 22)) click 1
  question=$(find_window "^KV-RUMO\$" 10) && break
done
[ -n "$question" ] || fail "rumod: \"Abbrechen\" asked nothing"
for _ in 1 2 3; do
  press "$question" alt+n
  kill -0 "$pid" 2> /dev/null || break
done
wait_exit
rc=$?
[ "$rc" -eq 0 ] || fail "rumod ended with $rc: $(cat "$log")"
check_kept "rumod: start and \"Abbrechen\""

# 3. rumod refuses a position that is gone.
lay_out "$p/fehlt.rmo"
"$rumod" 2> "$work/stderr" &
pid=$!
box=$(find_window "^KV-RUMO\$" 40) || fail "rumod refusing: no box"
for _ in 1 2 3; do
  press "$box" Return
  kill -0 "$pid" 2> /dev/null || break
done
wait_exit
rc=$?
[ "$rc" -eq 1 ] || fail "rumod refusing ended with $rc: $(cat "$log")"
grep -qF "Datei oder Verzeichnis nicht gefunden" "$log" || fail "rumod refusing: $(cat "$log")"
check_kept "rumod: a refused start"
echo "all passed"
