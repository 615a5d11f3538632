#!/usr/bin/env bash
# Cross-builds Zelkomo for 64-bit Windows with mingw-w64: the program, its tests and its zip's files,
# with Qt and GoogleTest from the cache tools/build-qt-windows.sh keeps outside the clone, built first
# when missing. Prints the cache folder on its last line.
#   tools/build-windows.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-windows}"
jobs="${2:-$(nproc)}"

tools/install-deps.sh --windows
cache=$(tools/build-qt-windows.sh "$jobs" | tail -n 1)

echo "-- cross build in $build (Qt and GoogleTest from $cache)" >&2
mkdir -p "$build"
# The windows preset of CMakePresets.json, in the folder given.
cmake --preset windows -B "$build" -DZELKOMO_QT_WINDOWS="$cache" -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" \
    >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || {
    tail -n 60 "$build/build.log" >&2
    echo "build-windows.sh: the cross build failed, see $build/build.log" >&2
    exit 1
}
echo "$cache"
