#!/usr/bin/env bash
# Runs the real rumo under an X server (tests/support/xvfb_run.sh) and puts the view's picture into
# the position's picture document with "Einbinden, normal" (Strg+L, a real key press) where that
# document cannot be written; what its boxes say is read from RUMO_MESSAGE_LOG.
#  0. The first picture makes the document; no box.
#  1. A file-size limit of the running program (prlimit) just above the document's size: one box
#     names the document and "Datei zu groß"; the document keeps its old bytes and no temporary
#     file is left.
#  2. A folder, a pipe nobody reads and a file of the user that is no RTF document under the
#     document's name: one box each with the document and the reason; what stands there stays.
#  3. "Erstellen" on the page "Numerische Ausgabe" of "Berechnung und Ausgabe" (the input data
#     checked in the print selection) where a pipe, a folder or a link to /dev/zero has the result document's
#     name "portal.rtf": no question whether to continue it, one box with the document and the
#     reason, and what stands there stays.
# After each the program still runs.
# A refused write leaves the position's folder as it found it: no name comes or goes, whatever
# form a temporary file takes.
# Usage: picture_document_xvfb_test.sh <rumo> <sample.rmo>
set -uo pipefail
rumo=$1 sample=$2
program=rumo
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumo_boxes.sh
source "$(dirname "$0")/rumo_boxes.sh"

names() { (cd "$folder" && find . -mindepth 1 -maxdepth 1 | sort); }
insert() {
  names_before=$(names)
  insert_picture
}
# What the last insert added to the folder or took from it.
leftovers() { diff <(echo "$names_before") <(names) | grep '^[<>]'; }
# One box that names the document and the reason.
one_box() {  # label reason
  [ "$(boxes)" -eq 1 ] || fail "$1: not one box: $(cat "$log")"
  grep -qF "$doc: $2" "$log" || fail "$1: the box does not name the document and \"$2\": $(cat "$log")"
  [ -z "$(leftovers)" ] || fail "$1: the folder changed: $(leftovers)"
}

folder="$work/pic"
copy_sample "$folder/portal.rmo"
launch "$rumo" "$folder/portal.rmo"
main_window

# 0. The document is made.
insert
[ "$(boxes)" -eq 0 ] || fail "a box for a good picture: $(cat "$log")"
doc=$(find "$folder" -maxdepth 1 -name 'portal*.rtf' | head -1)
[ -n "$doc" ] || fail "no picture document: $(ls -a "$folder")"
grep -q '\\pict' "$doc" || fail "no picture in $doc"

# 1. The file-size limit (soft only, so that it can be lifted again).
before=$(md5sum < "$doc")
limit=$(($(stat -c %s "$doc") + 2048))
size_limit "$limit:"
insert
size_limit unlimited:
one_box "limit" "Datei zu groß"
[ "$(md5sum < "$doc")" = "$before" ] || fail "limit: the document changed"

# 2. Odd things under the document's name.
rm -f "$doc"
mkdir -p "$doc/inhalt"
insert
one_box "folder" "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)"
[ -d "$doc/inhalt" ] || fail "folder: the folder changed"

rm -rf "$doc"
mkfifo "$doc"
insert
one_box "pipe" "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)"
[ -p "$doc" ] || fail "pipe: the pipe was replaced"

rm -f "$doc"
printf 'Notizen des Anwenders\n' > "$doc"
insert
one_box "no RTF" "kein RTF-Dokument"
[ "$(cat "$doc")" = "Notizen des Anwenders" ] || fail "no RTF: the file changed"

# 3. The result document, made with "Erstellen", where something else has its name.
result="$folder/portal.rtf"
numeric_output
for kind in pipe folder endless; do
  rm -rf "$result"
  case $kind in
    pipe) mkfifo "$result" ;;
    folder) mkdir -p "$result/inhalt" ;;
    endless) ln -s /dev/zero "$result" ;;
  esac
  create_refused "result $kind"
  [ "$(boxes)" -eq 1 ] || fail "result $kind: not one box: $(cat "$log")"
  grep -qF "$result: keine gewöhnliche Datei (Ordner, Pipe oder Gerät)" "$log" ||
    fail "result $kind: the box does not name the document and the reason: $(cat "$log")"
  case $kind in
    pipe) [ -p "$result" ] || fail "result $kind: the pipe was replaced" ;;
    folder) [ -d "$result/inhalt" ] || fail "result $kind: the folder changed" ;;
    endless) [ "$(readlink "$result")" = /dev/zero ] || fail "result $kind: the link was replaced" ;;
  esac
done

alive || fail "rumo ended"
stop
echo "1 passed, 0 failed"
