#!/usr/bin/env bash
# Runs the real rumod under an X server (tests/support/xvfb_run.sh) as rumo starts it, on a working
# copy of the sample position, with something other than a plain file beside the position under
# each name rumod reads at its start: the section database "<name>.teq", the journal of a paired
# save "<name>.rmo.~pair" and the lock "<name>.rmo.~lck"; each of them a folder, a named pipe
# nobody writes into and a link to /dev/zero. In every case each box is answered (the section
# database's warning names the file and why; the journal's says that the file is not one of the
# program's and stays; the lock's names the file and why, and its position then opens
# read-only), the sheet comes up with the position in its title (marked "(schreibgeschützt)" for
# the lock) and the program stays alive; "Abbrechen" asks whether to save, "Nein" ends it with 0,
# and the position file is byte for byte what it was; the odd ".teq" is still there as it was made,
# and under the program's own names of the journal and the lock no file is left in its place.
# Usage: odd_neighbours_xvfb_test.sh <rumod> <window_shot> <sample.rmo>
set -uo pipefail
rumod=$1 shot=$2 sample=$3
program=rumod
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

cases=0
for neighbour in teq rmo.~pair rmo.~lck; do
  for kind in folder fifo endless; do
    case_dir="$work/$neighbour-$kind"
    pos="$case_dir/Pos 1.rmo"
    copy_sample "$pos"
    before=$(md5sum < "$pos")
    odd="$case_dir/Pos 1.$neighbour"
    make_odd "$odd" "$kind"
    current_position "$pos"
    what="$neighbour as $kind"

    launch "$rumod" 2>"$case_dir/stderr"
    marked=""
    # The database cannot be read, the journal is none of the program's, or the lock cannot be
    # made: the warning names the file, and OK goes on.
    box=$(find_window "^KV-RUMO\$") || fail "$what: no warning about the file"
    "$shot" "$box" "$out/rumod_odd_${neighbour}_$kind.png" >/dev/null || true
    press_until_gone "$box" Return "^KV-RUMO\$" || fail "$what: the warning did not close with OK"
    [ "$neighbour" = rmo.~lck ] && marked=" \\(schreibgeschützt\\)"
    sheet=$(find_window "^KV-RUMO - $pos$marked\$") || fail "$what: no sheet with the position in its title"
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "$what: rumod ended with its sheet"
    "$shot" "$sheet" "$out/rumod_odd_sheet_${neighbour}_$kind.png" || fail "$what: the sheet is blank"
    # "Abbrechen", the last button at the sheet's lower right, asks whether to save; No ends
    # without writing.
    question=$(rumod_button "$sheet" 50) || fail "$what: Abbrechen asked nothing"
    press_until_ended "$question" alt+n
    ends_with 0 "$what"
    [ "$(md5sum < "$pos")" = "$before" ] || fail "$what: the position file changed"
    # Under the program's own names of the journal and the lock a leftover may be cleared, but no
    # file may be left in its place; the section database stays as it was.
    if [ "$neighbour" != teq ]; then
      [ -f "$odd" ] && [ ! -L "$odd" ] && fail "$what: a file was made in its place"
    else
      still_odd "$odd" "$kind" || fail "$what: the odd file was not left as it was"
    fi
    cases=$((cases + 1))
  done
done
echo "$cases passed, 0 failed"
