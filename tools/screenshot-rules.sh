#!/usr/bin/env bash
# Takes the pictures of the combo rules on a virtual screen: the main window and the ranking after a
# search under the sample kaede's rules (12 moves, the starter fixed, positions 1-8 candidates), and
# the rules window.
#   tools/screenshot-rules.sh [BENCHMARK] [RANKING OUTPUT] [RULES OUTPUT]
#   (defaults: build/bench/window/best_window_bench, docs/rules-ranking.png, docs/rules.png; a build
#   with -DZELKOMO_BENCHMARKS=ON)
# Needs the test packages: tools/install-deps.sh --test
set -euo pipefail

bench=$(realpath "${1:-build/bench/window/best_window_bench}")
ranking_output=$(realpath -m "${2:-docs/rules-ranking.png}")
rules_output=$(realpath -m "${3:-docs/rules.png}")

if [ "${ZELKOMO_SCREENSHOT_INNER:-}" != 1 ]; then
    ZELKOMO_SCREENSHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$bench" "$ranking_output" \
        "$rules_output"
fi

log=$(mktemp)
# One round under the rules, after which it keeps the main window and the ranking open side by side.
"$bench" 1 --hold-rules >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 240); do
    grep -q "holding the windows open" "$log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.5
done
grep -q "holding the windows open" "$log" || { echo "the search did not end" >&2; exit 1; }
sleep 1.5
import -window root "$ranking_output.full.png"
convert "$ranking_output.full.png" -crop 1018x522+0+0 +repage "$ranking_output"
rm -f "$ranking_output.full.png"
echo "wrote $ranking_output"

# The rules window, opened by its key from the main window.
main=$(xdotool search --name '^Zelkomo$' | head -n 1)
xdotool windowfocus --sync "$main"
xdotool key --window "$main" ctrl+shift+l
rules=""
for _ in $(seq 25); do
    rules=$(xdotool search --name '^つながり表$' 2>/dev/null | head -n 1 || true)
    [ -n "$rules" ] && break
    sleep 0.2
done
[ -n "$rules" ] || { echo "the rules window did not open" >&2; exit 1; }
sleep 1
import -window "$rules" "$rules_output"
echo "wrote $rules_output"
