#!/usr/bin/env bash
# The Windows stage: cross-builds Zelkomo and its tests for 64-bit Windows (tools/build-windows.sh) and
# runs them with ctest, under Wine (tools/wine-run.sh, the build's emulator): the core's GoogleTest
# program, then each Qt Test program of the window on the offscreen platform with IPA Gothic. The
# tests that cannot run on Windows skip themselves there, saying why.
#   tools/test-windows.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-windows}"
jobs="${2:-$(nproc)}"

tools/build-windows.sh "$build" "$jobs" >/dev/null
rm -f "$build/wine/retried.txt"
status=0
ctest --preset windows --test-dir "$build" -j "$jobs" || status=$?
# The runs Wine ended at once with no output, which tools/wine-run.sh ran a second time.
if [ -s "$build/wine/retried.txt" ]; then
    echo "Run again after ending under Wine at once with no output:"
    sed 's/^/  /' "$build/wine/retried.txt"
fi
exit "$status"
