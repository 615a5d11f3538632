#!/usr/bin/env bash
# Takes a picture of the main window and the ranking after a search bigger than the store (the
# sample's kaede, 12 moves, the starter fixed, positions 1-8 candidates) on a virtual screen.
#   tools/screenshot-best.sh [BENCHMARK] [OUTPUT]
#   (defaults: build/bench/window/best_window_bench, docs/best.png; a build with -DZELKOMO_BENCHMARKS=ON)
# Needs the test packages: tools/install-deps.sh --test
set -euo pipefail

bench=$(realpath "${1:-build/bench/window/best_window_bench}")
output=$(realpath -m "${2:-docs/best.png}")

if [ "${ZELKOMO_SCREENSHOT_INNER:-}" != 1 ]; then
    ZELKOMO_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$bench" "$output"
fi

log=$(mktemp)
# One round of the benchmark, after which it keeps both windows open side by side.
"$bench" 1 --hold >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 240); do
    grep -q "holding the windows open" "$log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.5
done
grep -q "holding the windows open" "$log" || { echo "the search did not end" >&2; exit 1; }
sleep 1.5
import -window root "$output.full.png"
# The two windows, without the empty screen below them.
convert "$output.full.png" -crop 1018x522+0+0 +repage "$output"
rm -f "$output.full.png"
echo "wrote $output"
