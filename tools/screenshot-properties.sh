#!/usr/bin/env bash
# Takes a picture of the properties dialog on a virtual screen.
#   tools/screenshot-properties.sh [PROGRAM] [OUTPUT]   (defaults: build/app/zelkomo, docs/properties.png)
# Needs the test packages: tools/install-deps.sh --test
set -euo pipefail

program=$(realpath "${1:-build/app/zelkomo}")
output=$(realpath -m "${2:-docs/properties.png}")

if [ "${ZELKOMO_SCREENSHOT_INNER:-}" != 1 ]; then
    ZELKOMO_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program" "$output"
fi

# The program reads its data files from its own directory, where the build puts the samples.
"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 50); do
    window=$(xdotool search --name '^Zelkomo$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the main window did not appear" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key --window "$window" ctrl+comma
sleep 1

dialog=$(xdotool search --name '^プロパティ$' 2>/dev/null | head -n 1 || true)
[ -n "$dialog" ] || { echo "the properties dialog did not open" >&2; exit 1; }
import -window "$dialog" "$output"
echo "wrote $output"
