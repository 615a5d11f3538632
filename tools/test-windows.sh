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
# A test program that fails is run once more: one run in some dozens ended under Wine at once, with
# no output, and passed when run again (its cause is not known yet).
ctest --preset windows --test-dir "$build" -j "$jobs" --repeat until-pass:2
