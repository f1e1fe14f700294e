#!/usr/bin/env bash
# Runs the real rumoze under an X server (tests/support/xvfb_run.sh) on working copies of the sample
# position, as a user meets it; what its boxes say is read from RUMO_MESSAGE_LOG.
#  1. "Datei" > "Ausgabe" with "Pos 1.dxf.tmp" left by the user as a link to a letter of theirs,
#     and as a named pipe nobody writes into: the program does not freeze, ends with 0 as after
#     every complete output, the CAD drawing "Pos 1.dxf" is a DXF that ezdxf reads without audit
#     errors, the letter keeps its bytes and the link or pipe is still there. The drawing (the
#     plan of the portal, its columns seen end-on) holds each line once: the beam's body its two
#     edges and two end sides with its axis, each column its end rectangle; its one dimension
#     chain "6.00" once.
#  2. "Ausgabe" under a file-size limit set at start, below the size of the command buffer and
#     below that of the CAD drawing: one box names the reason ("Datei zu groß"), the program
#     stays open, and neither "Pos 1.dxf" nor a temporary file is left.
#  3. A position whose file is a named pipe: one box names the file and the reason ("keine
#     gewöhnliche Datei"), and the program ends after OK.
#  4. A position whose file gives a node number twice: one warning names the chapter ("Knoten")
#     and ends with its last line, before the main window comes; after OK the window comes and
#     "Beenden" ends with 0.
#  5. A position cut short in its last chapter, the output settings: one warning names the chapter
#     as the user knows it ("Ausgabeeinstellungen"), not by its code, and ends with its last line.
#  6. "Ausgabe" with a named pipe or a link to a device as the CAD drawing "Pos 1.dxf": one box
#     names the file and the reason, the pipe or link stays, and no temporary file is left.
# Usage: output_files_xvfb_test.sh <rumoze> <sample.rmo> <dxf_read_back.py>
set -uo pipefail
built=$1 sample=$2 read_back=$3
program=rumoze
# shellcheck source=../../support/program_session.sh
source "$(dirname "$0")/../../support/program_session.sh"
# shellcheck source=rumoze_boxes.sh
source "$(dirname "$0")/rumoze_boxes.sh"

rumoze_copy "$built"

title_of() { echo "^KV-RUMO.* - $1\$"; }
start() {  # position [file-size limit in KiB]
  launch ${2:+-f "$2"} "$rumoze" "$1"
}
main_window() {  # position
  main=$(find_window "$(title_of "$1")") || fail "no main window: $(cat "$log")"
  sleep 1
}
quit() {
  file_menu "$main" b || fail "Datei > Beenden did not end rumoze"
  ends_with 0
}
audited() {  # dxf
  /usr/bin/python3 "$read_back" "$1" > "$work/read_back.txt" 2>&1
  grep -qx "audit_errors=0" "$work/read_back.txt"
}

# 1. A link and a pipe at the old temporary name.
for kind in link fifo; do
  case=" (Pos 1.dxf.tmp as $kind)"
  folder="$work/tmp_$kind"
  pos="$folder/Pos 1.rmo"
  copy_sample "$pos"
  echo "the user's letter" > "$folder/Brief.txt"
  letter=$(md5sum < "$folder/Brief.txt")
  if [ "$kind" = link ]; then
    ln -s "$folder/Brief.txt" "$folder/Pos 1.dxf.tmp"
  else
    mkfifo "$folder/Pos 1.dxf.tmp"
  fi
  start "$pos"
  main_window "$pos"
  file_menu "$main" a || fail "Datei > Ausgabe did nothing or froze rumoze$case"
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.5
  done
  alive && fail "rumoze did not end after the output (frozen?)$case: $(cat "$log")"
  ends_with 0 "$kind"
  [ "$(boxes)" -eq 0 ] || fail "a box came$case: $(cat "$log")"
  [ "$(md5sum < "$folder/Brief.txt")" = "$letter" ] || fail "the user's letter changed$case"
  if [ "$kind" = link ]; then
    [ "$(readlink "$folder/Pos 1.dxf.tmp")" = "$folder/Brief.txt" ] || fail "the link went$case"
  else
    [ -p "$folder/Pos 1.dxf.tmp" ] || fail "the pipe went$case"
  fi
  [ -f "$folder/Pos 1.dxf" ] && [ ! -L "$folder/Pos 1.dxf" ] || fail "no CAD drawing$case"
  audited "$folder/Pos 1.dxf" || fail "the CAD drawing is no readable DXF$case: $(tail -1 "$work/read_back.txt")"
  grep -qx "doubled_lines=0" "$work/read_back.txt" ||
    fail "lines drawn twice$case: $(grep doubled_lines "$work/read_back.txt")"
  grep -qx "count.1.LINE=$((1 + 2 + 2 + 2 * 4))" "$work/read_back.txt" ||
    fail "not the lines of the portal's plan$case: $(grep count.1.LINE "$work/read_back.txt")"
  [ "$(grep -c '^text=3|.*|6\.00$' "$work/read_back.txt")" -eq 1 ] ||
    fail "the span is not dimensioned once$case: $(grep '^text=3|' "$work/read_back.txt")"
done

# 2. File-size limits below the command buffer's size (1 KiB) and below the CAD drawing's (4 KiB).
for limit in 1 4; do
  case=" (limit of $limit KiB)"
  folder="$work/limit_$limit"
  pos="$folder/Pos 1.rmo"
  copy_sample "$pos"
  start "$pos" "$limit"
  main_window "$pos"
  [ "$(boxes)" -eq 0 ] || fail "a box at start$case: $(cat "$log")"
  file_menu "$main" a || fail "Datei > Ausgabe did nothing$case"
  sleep 1
  kill -0 "$pid" 2> /dev/null || fail "rumoze ended$case: $(cat "$log")"
  answer_boxes
  grep -q "Datei zu groß" "$log" || fail "the message names no reason$case: $(cat "$log")"
  [ "$(boxes)" -eq 1 ] || fail "not one box$case: $(cat "$log")"
  [ -e "$folder/Pos 1.dxf" ] && fail "a CAD drawing was left$case"
  [ -z "$(find "$folder" -name '*.~sav*')" ] || fail "a temporary file was left$case"
  kill -0 "$pid" 2> /dev/null || fail "rumoze ended after the box$case"
  quit
done

# 3. A pipe in the position's place.
mkdir -p "$work/pipe"
pos="$work/pipe/Pipe.rmo"
mkfifo "$pos"
start "$pos"
find_window "^KV-RUMO/ZE\$" > /dev/null || fail "no box for the pipe: $(cat "$log")"
answer_boxes
wait_exit
grep -qF "$pos" "$log" || fail "the box does not name the file: $(cat "$log")"
grep -qF "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)" "$log" ||
  fail "the box does not say why: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "not one box for the pipe: $(cat "$log")"
[ -p "$pos" ] || fail "the pipe went"

# 4. Node 4 numbered 3 (the later record holds the number), the last member led back to node 1.
mkdir -p "$work/doubled"
pos="$work/doubled/Pos 1.rmo"
/usr/bin/python3 - "$sample" "$pos" << 'EOF' || fail "cannot make the position with a doubled node"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
count = struct.unpack_from("<i", data, 12)[0]
chapters = {}
for j in range(count):
    at = 32 + 32 * j
    name = bytes(data[at:at + 4]).decode("latin-1")
    chapters[name] = struct.unpack_from("<ii", data, at + 20)
knot, stab = chapters["KNOT"], chapters["STAB"]
assert struct.unpack_from("<i", data, knot[0] + 3 * knot[1])[0] == 4
struct.pack_into("<i", data, knot[0] + 3 * knot[1], 3)
assert struct.unpack_from("<iii", data, stab[0] + 2 * stab[1]) == (3, 3, 4)
struct.pack_into("<i", data, stab[0] + 2 * stab[1] + 8, 1)
open(sys.argv[2], "wb").write(data)
EOF
start "$pos"
find_window "^KV-RUMO/ZE\$" > /dev/null || fail "no warning for the doubled node: $(cat "$log")"
answer_boxes
main_window "$pos"
grep -q "Knoten: Nummer 3 mehrfach, 1 Datensatz" "$log" || fail "the warning does not name the chapter: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "not one box for the doubled node: $(cat "$log")"
[ "$(grep -c '^$' "$log")" -eq 0 ] || fail "the warning ends with an empty line: $(cat -A "$log")"
quit

# 5. The file cut in the middle of the record of its last chapter, "LIST".
mkdir -p "$work/cut"
pos="$work/cut/Pos 1.rmo"
/usr/bin/python3 - "$sample" "$pos" << 'EOF' || fail "cannot make the cut position"
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<i", data, 12)[0]
last = 32 + 32 * (count - 1)
assert data[last:last + 4] == b"LIST"
offset = struct.unpack_from("<i", data, last + 20)[0]
open(sys.argv[2], "wb").write(data[:offset + 100])
EOF
start "$pos"
find_window "^KV-RUMO/ZE\$" > /dev/null || fail "no warning for the cut file: $(cat "$log")"
answer_boxes
main_window "$pos"
grep -q "^Ausgabeeinstellungen: 0 Datensätze gelesen, 1 am Dateiende verloren\$" "$log" ||
  fail "the warning does not name the chapter: $(cat "$log")"
grep -q "Kapitel LIST" "$log" && fail "the warning names the chapter by its code: $(cat "$log")"
[ "$(boxes)" -eq 1 ] || fail "not one box for the cut file: $(cat "$log")"
[ "$(grep -c '^$' "$log")" -eq 0 ] || fail "the warning ends with an empty line: $(cat -A "$log")"
quit

# 6. A pipe and a link to a device under the CAD drawing's own name.
for kind in fifo device; do
  case=" (Pos 1.dxf as $kind)"
  folder="$work/dxf_$kind"
  pos="$folder/Pos 1.rmo"
  copy_sample "$pos"
  if [ "$kind" = fifo ]; then mkfifo "$folder/Pos 1.dxf"; else ln -s /dev/zero "$folder/Pos 1.dxf"; fi
  start "$pos"
  main_window "$pos"
  file_menu "$main" a || fail "Datei > Ausgabe did nothing or froze rumoze$case"
  sleep 1
  kill -0 "$pid" 2> /dev/null || fail "rumoze ended$case: $(cat "$log")"
  answer_boxes
  grep -qF "$folder/Pos 1.dxf" "$log" || fail "the box does not name the drawing$case: $(cat "$log")"
  grep -qF "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)" "$log" ||
    fail "the box does not say why$case: $(cat "$log")"
  [ "$(boxes)" -eq 1 ] || fail "not one box$case: $(cat "$log")"
  if [ "$kind" = fifo ]; then
    [ -p "$folder/Pos 1.dxf" ] || fail "the pipe went$case"
  else
    [ "$(readlink "$folder/Pos 1.dxf")" = /dev/zero ] || fail "the link went$case"
  fi
  [ -z "$(find "$folder" -name '*.~sav*')" ] || fail "a temporary file was left$case"
  quit
done
echo "passed"
