#!/usr/bin/env bash
# Renders the PNG icons from the SVG drawings after a change to them (needs rsvg-convert, from the
# librsvg2-bin package). The PNGs are kept in the repository, so the build needs no SVG renderer.
# 16 and 32 pixels come from ventorel-small.svg, drawn with fewer and bolder strokes to stay
# legible; the larger sizes from ventorel.svg, which is also installed as the scalable icon.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  source=ventorel.svg
  [ "$size" -le 32 ] && source=ventorel-small.svg
  rsvg-convert --width "$size" --height "$size" "$source" --output "ventorel-$size.png"
done
