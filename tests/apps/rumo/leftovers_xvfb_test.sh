#!/usr/bin/env bash
# Runs the real rumo, rumod and rumoze under an X server (tests/support/xvfb_run.sh), each on a
# copy of the sample position beside what killed writes of the programs leave (one name each,
# nobody holds them): the preview picture's "portal.bmp.~savAbC123", the section backup's
# "portal.teq.bak.~savAbC123", the dynamics protocol's "portal~dyna.txt.~savAbC123" and the
# copy of a companion "portal~notes.~savAbC123" that "Speichern unter" was making. Beside them lie
# files of the user: "portal.txt.~savABCDEF" (a name the programs never write), a text under the
# name of the pair's journal "portal.rmo.~pair", and "portal.teq.~old", a second name of the
# user's "Kopie.teq".
# Each start removes the killed writes' files and leaves the user's files byte for byte; its box
# names the journal that is not one of the programs' and says that it stays.
# Usage: leftovers_xvfb_test.sh <rumo> <rumod> <rumoze> <sample.rmo>
set -uo pipefail
rumo=$1 rumod=$2 rumoze=$3 sample=$4
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

dead="portal.bmp.~savAbC123 portal.teq.bak.~savAbC123 portal~dyna.txt.~savAbC123
  portal~notes.~savAbC123"
users="portal.txt.~savABCDEF portal.rmo.~pair portal.teq.~old Kopie.teq portal~notes"

lay_out() {  # folder
  rm -rf "$1"
  copy_sample "$1/portal.rmo"
  head -c 200000 /dev/urandom > "$1/portal.bmp.~savAbC123"
  head -c 4096 /dev/urandom > "$1/portal.teq.bak.~savAbC123"
  printf 'Eigenwerte\n' > "$1/portal~dyna.txt.~savAbC123"
  head -c 300000 /dev/urandom > "$1/portal~notes"
  head -c 100000 "$1/portal~notes" > "$1/portal~notes.~savAbC123"
  printf 'Notizen\n' > "$1/portal.txt.~savABCDEF"
  printf 'Meine Notizen zur Speicherung\n' > "$1/portal.rmo.~pair"
  head -c 8192 /dev/urandom > "$1/Kopie.teq"
  ln "$1/Kopie.teq" "$1/portal.teq.~old"
  (cd "$1" && sha1sum $users > "$work/users.sha1")
}

# Waits until the start has looked at the position's files: its box is in the log, or the main
# window (`2`) is up.
started() {  # folder window-pattern
  for _ in $(seq 1 60); do
    grep -qF "$1/portal.rmo.~pair" "$log" 2> /dev/null && return 0
    xdotool search --onlyvisible --name "$2" > /dev/null 2>&1 && { sleep 2; return 0; }
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.5
  done
  return 1
}

check_files() {  # label folder
  local d=$1 left="" f
  for f in $dead; do [ -e "$d/$f" ] && left="$left $f"; done
  check "$2: the killed writes' files go" "still there:$left" "$([ -z "$left" ] && echo 1 || echo 0)"
  check "$2: the user's files stay byte for byte" "$(cd "$d" && sha1sum -c --quiet "$work/users.sha1" 2>&1 | tr '\n' ' ')" \
    "$( (cd "$d" && sha1sum -c --quiet "$work/users.sha1" > /dev/null 2>&1) && echo 1 || echo 0)"
  check "$2: portal.teq.~old is still a second name of Kopie.teq" "$(ls -li "$d" | tr '\n' ' ')" \
    "$([ "$(stat -c %h "$d/Kopie.teq" 2> /dev/null)" = 2 ] && echo 1 || echo 0)"
  check "$2: the box says the journal is not the programs' and stays" "$(cat "$log")" \
    "$(grep -qF "Die Datei $d/portal.rmo.~pair stammt nicht von KV-RUMO und bleibt unverändert." \
      "$log" && echo 1 || echo 0)"
}

# rumo, started on the position.
p="$work/rumo"
lay_out "$p"
launch "$rumo" "$p/portal.rmo"
started "$p" "$main_pattern" || fail "rumo did not start: $(cat "$log")"
check_files "$p" rumo
stop

# rumod, on the position as rumo hands it over through the host settings.
p="$work/rumod"
lay_out "$p"
current_position "$p/portal.rmo"
program=rumod
launch "$rumod"
started "$p" "^KV-RUMO - $p/portal.rmo\$" || fail "rumod did not start: $(cat "$log")"
check_files "$p" rumod
stop

# rumoze.
p="$work/rumoze"
lay_out "$p"
program=rumoze
launch "$rumoze" "$p/portal.rmo"
started "$p" "^KV-RUMO.* - $p/portal.rmo\$" || fail "rumoze did not start: $(cat "$log")"
check_files "$p" rumoze
stop

checks_passed
echo "1 passed, 0 failed"
