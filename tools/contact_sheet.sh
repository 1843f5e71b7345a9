#!/usr/bin/env bash
# Makes a contact sheet of all fourteen techniques from headless snapshots.
# Usage: tools/contact_sheet.sh [MODEL.3ds] [OUT.png]
# Needs a release build (scripts/run or cmake --preset release) and ImageMagick.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program="$here/build/release/quintarra"
model=${1:-"$here/examples/torus_knot.3ds"}
out=${2:-"$here/docs/images/contact_sheet.png"}
frames=${FRAMES:-24}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start_mode=11  # the program starts in "Textured Line - Env. Mapping"
for mode in $(seq 0 13); do
    presses=$(( (mode - start_mode + 14) % 14 ))
    keys=""
    for _ in $(seq 1 $presses); do keys+="Space,"; done
    args=(--snapshot "$work/window_$mode.png" --framebuffer "$work/frame_$mode.png"
          --frames "$frames")
    [[ -n "$keys" ]] && args+=(--keys "${keys%,}")
    "$program" "${args[@]}" "$model"
    # The window image with its name strip, scaled down for the sheet.
    convert "$work/window_$mode.png" -resize 400x "$work/tile_$(printf %02d "$mode").png"
done
mkdir -p "$(dirname "$out")"
montage "$work"/tile_*.png -tile 4x -geometry +4+4 -background '#303030' "$out"
echo "wrote $out"
