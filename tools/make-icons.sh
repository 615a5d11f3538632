#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG, and the Windows program's icon file
# (packaging/windows/zelkomo.ico: the sizes Explorer and the task bar ask for, each a PNG, as Windows
# Vista and later read them). Run it after changing the SVG and commit the PNGs and the icon file with
# it; the build uses them as they are, so building needs no SVG renderer.
# Needs rsvg-convert (librsvg2-bin, which tools/install-deps.sh installs) and python3.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"

svg=org.zelkomo.Zelkomo.svg
for size in 48 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "$size.png.tmp" "$svg"
    mv "$size.png.tmp" "org.zelkomo.Zelkomo-$size.png"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ico_sizes="16 20 24 32 40 48 64 256"
for size in $ico_sizes; do
    rsvg-convert --width "$size" --height "$size" --output "$work/$size.png" "$svg"
done
# An icon file: its header, one 16-byte entry a picture, then the pictures (the width and height
# bytes of 256 are 0).
python3 - "$work" "../windows/zelkomo.ico" $ico_sizes <<'PY'
import struct, sys
work, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
pictures = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
data = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for size, picture in zip(sizes, pictures):
    data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(picture), offset)
    offset += len(picture)
open(out + ".tmp", "wb").write(data + b"".join(pictures))
PY
mv ../windows/zelkomo.ico.tmp ../windows/zelkomo.ico
