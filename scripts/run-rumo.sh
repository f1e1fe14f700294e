#!/usr/bin/env bash
# Installs what is needed, builds rumo with the programs it starts (the table input rumod and the
# overview drawing rumoze), and starts rumo on a position
# (default: a working copy of the sample portal frame shipped in resources/samples).
# Usage: bash scripts/run-rumo.sh [position.rmo]
set -euo pipefail
# A relative position is meant from the caller's folder, not from the repository.
position=""
if [ $# -ge 1 ]; then
  case "$1" in
    /*) position="$1" ;;
    *) position="$PWD/$1" ;;
  esac
fi
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev --parallel "$(nproc)" --target rumo rumod rumoze

# Without an argument: a working copy of the sample, so saving never changes the shipped file.
if [ -z "$position" ]; then
  mkdir -p build/dev/positions
  position=build/dev/positions/portal_frame.rmo
  [ -e "$position" ] || cp resources/samples/portal_frame.rmo "$position"
fi
exec build/dev/apps/rumo/rumo "$position"
