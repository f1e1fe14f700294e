#!/usr/bin/env bash
# Runs the real rumoze under an X server (tests/support/xvfb_run.sh) on a working copy of the sample
# position, with a folder, a named pipe nobody writes into or a link to /dev/zero in the place of
# each file it reads: the drawing file "Pos 1.dwo" beside the position, "RUMOZE.CFG",
# "DRAFBem.def" and "DRAF.PAT" in its configuration folder, and its window settings "rumoze.ini".
# A copy of the program stands in a folder of the test's own, so that its configuration folder is
# the test's too. For each of them:
#  1. unattended (RUMO_EXIT_AFTER_START), the program prints its title and ends with 0, and its
#     message names the file and why it was not read;
#  2. started as a user starts it, a box comes before the main window; answered with OK, the main
#     window comes up and the program lives; "Datei" > "Beenden" ends it with 0 without a
#     question. The position is unchanged (md5) and the odd file is still what it was.
# Usage: odd_files_xvfb_test.sh <rumoze> <window_shot> <sample.rmo>
set -uo pipefail
built=$1 shot=$2 sample=$3
program=rumoze
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"

mkdir -p "$work/CF" "$work/config"
rumoze_copy "$built"
pos="$work/Pos 1.rmo"
cp "$sample" "$pos"
before=$(md5sum < "$pos")
title="^KV-RUMO.* - $work/Pos 1.rmo\$"

passed=0
for file in "$work/Pos 1.dwo" "$work/CF/RUMOZE.CFG" "$work/CF/DRAFBem.def" "$work/CF/DRAF.PAT" \
            "$work/config/rumoze.ini"; do
  name=$(basename "$file")
  for kind in folder fifo link; do
    case=" ($name as $kind)"
    # A run before may have made the configuration files; only the one under test is odd.
    rm -rf "$work/Pos 1.dwo" "$work/CF/RUMOZE.CFG" "$work/CF/DRAFBem.def" "$work/CF/DRAF.PAT" \
           "$work/config/rumoze.ini"
    make_odd "$file" "$kind"

    # 1. Unattended: messages go to standard error.
    printed=$(RUMO_EXIT_AFTER_START=1 "$rumoze" "$pos" 2>"$work/errors")
    rc=$?
    [ "$rc" -eq 0 ] || fail "the unattended start ended with $rc$case: $(cat "$work/errors")"
    echo "$printed" | grep -q "$title" || fail "no title printed$case: $printed"
    grep -qF "$file" "$work/errors" || fail "the message does not name the file$case: $(cat "$work/errors")"
    grep -qF "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)" "$work/errors" \
      || fail "the message does not say why$case: $(cat "$work/errors")"
    still_odd "$file" "$kind" || fail "the unattended start replaced the file$case"

    # 2. As a user: the box, OK, the main window.
    launch "$rumoze" "$pos"
    box=$(find_window "^KV-RUMO/ZE\$") || fail "no box came$case"
    "$shot" "$box" "$out/rumoze_odd_${name}_$kind.png" >/dev/null 2>&1 || true
    to_main_window "$title"
    [ -n "$main" ] || fail "no main window after the box$case"
    sleep 1
    alive || fail "rumoze did not live with its window$case"
    quit_through_menu "$main" || fail "Datei > Beenden did not end rumoze$case"
    ends_with 0 "$name as $kind"
    [ "$(md5sum < "$pos")" = "$before" ] || fail "the position changed$case"
    still_odd "$file" "$kind" || fail "the file was replaced$case"
    passed=$((passed + 1))
  done
done
echo "$passed passed, 0 failed"
