#!/usr/bin/env bash
# The Windows stage: cross-builds Zelkomo and its tests for 64-bit Windows with mingw-w64 and runs
# them under Wine. Qt and GoogleTest come from the cache tools/build-qt-windows.sh keeps outside the
# clone, built first when missing (about 10 minutes on 8 cores, 40 on 2). Each test program is
# started once, in a Wine prefix of its own that is removed afterwards.
#   tools/test-windows.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
# The window is left out (ZELKOMO_WINDOW=OFF) until it builds without Qt Svg, which is not
# cross-built; ZELKOMO_WINDOWS_WINDOW=ON builds it and runs each of its Qt Test programs too.
# ZELKOMO_WINDOWS_TEST_TIMEOUT (seconds, default 1200) stops a test program that hangs.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-windows}"
jobs="${2:-$(nproc)}"
window="${ZELKOMO_WINDOWS_WINDOW:-OFF}"

tools/install-deps.sh --windows
cache=$(tools/build-qt-windows.sh "$jobs" | tail -n 1)

echo "-- cross build in $build (Qt and GoogleTest from $cache)"
mkdir -p "$build"
build=$(cd "$build" && pwd)
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_FIND_ROOT_PATH="$cache/googletest;$cache/qt" \
    -DCMAKE_PREFIX_PATH="$cache/googletest;$cache/qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_TESTING=ON -DZELKOMO_BENCHMARKS=OFF -DZELKOMO_WINDOW="$window" >"$build/configure.log" 2>&1 || {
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

# Wine hands no variable starting with QT_ to its programs, but gives WINEQT_X to them as QT_X. The
# offscreen platform finds fonts only in Qt's lib/fonts or in QT_QPA_FONTDIR: IPA Gothic's folder.
export WINEQT_QPA_PLATFORM=offscreen
WINEQT_QPA_FONTDIR=$(dos_path /usr/share/fonts/opentype/ipafont-gothic)
export WINEQT_QPA_FONTDIR

status=0
summary=()
timeout_seconds=${ZELKOMO_WINDOWS_TEST_TIMEOUT:-1200}

# Runs one GoogleTest program of the build under Wine and keeps its closing counts.
run_gtest() {
    local program=$1
    shift
    echo "-- $program under Wine"
    local log="$build/$(basename "$program" .exe).log"
    local start=$SECONDS
    # A program that hangs is stopped, so the stage fails instead of using up the run's time.
    set +e
    timeout --kill-after=30 "$timeout_seconds" "$wine" "$build/$program" "$@" 2>&1 | tee "$log"
    local result=${PIPESTATUS[0]}
    set -e
    [ "$result" -eq 0 ] || status=1
    local passed skipped failed
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n 1)
    skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?,.*/\1/p' "$log" | tail -n 1)
    failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?,.*/\1/p' "$log" | tail -n 1)
    summary+=("$program: ${passed:-0} passed, ${failed:-0} failed, ${skipped:-0} skipped, exit $result, $((SECONDS - start)) s")
}

# Runs one Qt Test program under Wine on the offscreen platform. Its log goes to a file, which Qt
# Test writes there under Wine, where its standard output stays empty.
run_qttest() {
    local program=$1
    shift
    echo "-- $program under Wine"
    local log="$build/$(basename "$program" .exe).log"
    local start=$SECONDS
    rm -f "$log"
    local result=0
    timeout --kill-after=30 "$timeout_seconds" "$wine" "$build/$program" -o "$(dos_path "$log"),txt" "$@" ||
        result=$?
    [ -f "$log" ] && cat "$log"
    [ "$result" -eq 0 ] || status=1
    local totals
    totals=$(sed -n 's/^Totals: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped.*/\1 passed, \2 failed, \3 skipped/p' \
        "$log" 2>/dev/null | tail -n 1)
    summary+=("$program: ${totals:-no totals}, exit $result, $((SECONDS - start)) s")
}

run_gtest tests/core_test.exe --gtest_color=no
if [ "$window" = ON ]; then
    for program in "$build"/tests/gui/tst_*.exe; do
        run_qttest "tests/gui/$(basename "$program")"
    done
fi

echo "== Windows stage under Wine"
printf '%s\n' "${summary[@]}"
exit "$status"
