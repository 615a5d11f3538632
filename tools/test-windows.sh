#!/usr/bin/env bash
# The Windows stage: cross-builds Zelkomo and its tests for 64-bit Windows with mingw-w64 and runs
# them under Wine. Qt and GoogleTest come from the cache tools/build-qt-windows.sh keeps outside the
# clone, built first when missing (about 10 minutes on 8 cores, 40 on 2). Each test program is
# started once, in a Wine prefix of its own that is removed afterwards.
#   tools/test-windows.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
# Today the core's tests run; the window and its tests are not cross-built yet (they need Qt Svg).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-windows}"
jobs="${2:-$(nproc)}"

tools/install-deps.sh --windows
cache=$(tools/build-qt-windows.sh "$jobs" | tail -n 1)

echo "-- cross build in $build (Qt and GoogleTest from $cache)"
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_FIND_ROOT_PATH="$cache/googletest;$cache/qt" \
    -DCMAKE_PREFIX_PATH="$cache/googletest;$cache/qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_TESTING=ON -DZELKOMO_BENCHMARKS=OFF -DZELKOMO_WINDOW=OFF >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || {
    tail -n 60 "$build/build.log" >&2
    echo "test-windows.sh: the cross build failed, see $build/build.log" >&2
    exit 1
}

# A Wine prefix of its own; Wine's own messages are off. The programs find the mingw runtime's DLLs
# and Qt's through WINEPATH, in Wine's drive Z:, which is the build machine's root.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/zelkomo-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
dos_path() { printf 'Z:%s' "${1//\//\\}"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
winpthread=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
WINEPATH="$(dos_path "$runtime");$(dos_path "$winpthread");$(dos_path "$cache/qt/bin")"
export WINEPATH
"$wine" wineboot --init >/dev/null 2>&1

status=0
summary=()
# Runs one test program of the build under Wine and keeps its closing counts.
run_test() {
    local program=$1
    shift
    echo "-- $program under Wine"
    local log="$build/$(basename "$program" .exe).log"
    local start=$SECONDS
    # A program that hangs is stopped, so the stage fails instead of using up the run's time.
    if timeout --kill-after=30 "${ZELKOMO_WINDOWS_TEST_TIMEOUT:-1200}" "$wine" "$build/$program" "$@" 2>&1 |
        tee "$log"; then :; fi
    local result=${PIPESTATUS[0]}
    [ "$result" -eq 0 ] || status=1
    local passed skipped failed
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n 1)
    skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?,.*/\1/p' "$log" | tail -n 1)
    failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?,.*/\1/p' "$log" | tail -n 1)
    summary+=("$program: ${passed:-0} passed, ${failed:-0} failed, ${skipped:-0} skipped, exit $result, $((SECONDS - start)) s")
}

run_test tests/core_test.exe --gtest_color=no

echo "== Windows stage under Wine"
printf '%s\n' "${summary[@]}"
exit "$status"
