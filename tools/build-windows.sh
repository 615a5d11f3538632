#!/usr/bin/env bash
# Cross-builds Zelkomo for 64-bit Windows with mingw-w64: the program, its tests and its zip's files,
# with Qt and GoogleTest from the cache tools/build-qt-windows.sh keeps outside the clone, built first
# when missing (about 12 minutes on 6 cores, 33 on 2). Prints the cache folder on its last line.
#   tools/build-windows.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-windows}"
jobs="${2:-$(nproc)}"

tools/install-deps.sh --windows
cache=$(tools/build-qt-windows.sh "$jobs" | tail -n 1)

echo "-- cross build in $build (Qt and GoogleTest from $cache)" >&2
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_FIND_ROOT_PATH="$cache/googletest;$cache/qt" \
    -DCMAKE_PREFIX_PATH="$cache/googletest;$cache/qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DZELKOMO_QT_TRANSLATIONS="$cache/translations" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" \
    -DBUILD_TESTING=ON -DZELKOMO_BENCHMARKS=OFF -DZELKOMO_WINDOW=ON >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || {
    tail -n 60 "$build/build.log" >&2
    echo "build-windows.sh: the cross build failed, see $build/build.log" >&2
    exit 1
}
echo "$cache"
