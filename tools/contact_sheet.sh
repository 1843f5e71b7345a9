#!/usr/bin/env bash
# Makes the contact sheet of all fourteen techniques: the program's own grid view, written
# headless after FRAMES frames (default 24).
# Usage: tools/contact_sheet.sh [MODEL.3ds] [OUT.png]
# Needs a release build (scripts/run or cmake --preset release).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program="$here/build/release/quintarra"
model=${1:-"$here/examples/torus_knot.3ds"}
out=${2:-"$here/docs/images/contact_sheet.png"}
mkdir -p "$(dirname "$out")"
"$program" --snapshot "$out" --grid --frames "${FRAMES:-24}" "$model"
echo "wrote $out"
