#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG. Run it after changing the SVG and commit the
# PNGs with it; the build installs them as they are, so building needs no SVG renderer.
# Needs rsvg-convert (librsvg2-bin, which tools/install-deps.sh installs).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"

svg=org.zelkomo.Zelkomo.svg
for size in 48 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "$size.png.tmp" "$svg"
    mv "$size.png.tmp" "org.zelkomo.Zelkomo-$size.png"
done
