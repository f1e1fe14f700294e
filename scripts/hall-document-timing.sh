#!/usr/bin/env bash
# Writes the full result document of a generated hall of four bays (build/dev/tests/output/
# hall_document) and times LibreOffice converting it to PDF headless on one core, with a profile
# of its own. Prints the document's size, table rows, bytes per row, the conversion's wall and CPU
# time and the machine's load (/proc/loadavg) before and after.
# Usage: bash scripts/hall-document-timing.sh [core] [seconds allowed] [document.rtf]
#   core: the CPU the conversion is bound to (default: the last one); a given document is timed
#   as it is instead of a new one.
set -euo pipefail
core="${1:-$(( $(nproc) - 1 ))}"
allowed="${2:-1800}"
cd "$(dirname "$0")/.."

work="$(mktemp -d "${TMPDIR:-/tmp}/rumo-hall-timing.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [ $# -ge 3 ]; then
  document="$(realpath "$3")"
else
  cmake --build --preset dev --target hall_document >/dev/null
  document="$work/halle.rtf"
  build/dev/tests/output/hall_document "$document"
fi
bytes=$(stat -c %s "$document")
rows=$(grep -c '^\\row$' "$document" || true)
echo "document: $document"
echo "size: $bytes bytes, table rows: $rows, bytes per row: $(( bytes / (rows > 0 ? rows : 1) ))"
echo "load before: $(cat /proc/loadavg)"
TIMEFORMAT="conversion: wall %R s, user %U s, system %S s"
status=0
time timeout "$allowed" taskset -c "$core" soffice "-env:UserInstallation=file://$work/profile" \
  --headless --convert-to pdf --outdir "$work/out" "$document" >"$work/soffice.log" 2>&1 ||
  status=$?
echo "load after: $(cat /proc/loadavg)"
if [ "$status" -ne 0 ] || ! ls "$work/out/"*.pdf >/dev/null 2>&1; then
  echo "no PDF (exit code $status; 124: stopped after $allowed s)"
  exit 1
fi
echo "PDF: $(stat -c %s "$work"/out/*.pdf) bytes"
