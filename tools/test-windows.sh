#!/usr/bin/env bash
# The Windows stage: cross-builds Zelkomo and its tests for 64-bit Windows (tools/build-windows.sh) and
# runs them under Wine: the core's GoogleTest program, then each Qt Test program of the window on the
# offscreen platform with IPA Gothic. Each test program is started once, in a Wine prefix of its own
# that is removed afterwards. The window tests that cannot exist on Windows are left out as
# tests/gui/left-out-on-windows.txt says, and a line there that names nothing fails the stage.
#   tools/test-windows.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
# ZELKOMO_WINDOWS_TEST_TIMEOUT (seconds, default 1200) stops a test program that hangs.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-windows}"
jobs="${2:-$(nproc)}"

cache=$(tools/build-windows.sh "$build" "$jobs" | tail -n 1)
build=$(cd "$build" && pwd)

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

# Runs one Qt Test program under Wine on the offscreen platform, with the functions (or rows) given,
# all of them when none is. Its log goes to a file, which Qt Test writes there under Wine, where its
# standard output stays empty while it tests.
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

# The left-out list: "program -- why", "program function -- why" or "program function:row -- why".
left_out=tests/gui/left-out-on-windows.txt
left_out_lines=()
mapfile -t left_out_lines < <(grep -v '^#' "$left_out" | grep -v '^[[:space:]]*$')
left_out_fail() {
    echo "test-windows.sh: $left_out: $*" >&2
    status=1
}
# The arguments that run every function and row of program but those the list leaves out, into the
# array selection; empty when nothing of it is left out.
selection=()
select_tests() {
    local program=$1 name=${1%.exe}
    selection=()
    local excluded=() line what
    for line in "${left_out_lines[@]}"; do
        what=${line%% -- *}
        [ "${what%% *}" = "$name" ] || continue
        [ "$what" != "$name" ] && excluded+=("${what#* }")
    done
    [ ${#excluded[@]} -eq 0 ] && return
    local functions tags
    functions=$("$wine" "$build/tests/gui/$program" -functions | tr -d '\r' | sed 's/()$//')
    tags=$("$wine" "$build/tests/gui/$program" -datatags | tr -d '\r')
    local item
    for item in "${excluded[@]}"; do
        if [[ "$item" == *:* ]]; then
            grep -qxF "${item%%:*}" <<<"$functions" &&
                grep -qxF "${item%%:*} ${item#*:}" <<<"$(sed 's/^[^ ]* //' <<<"$tags")" ||
                left_out_fail "$name has no function and row $item"
        else
            grep -qxF "$item" <<<"$functions" || left_out_fail "$name has no function $item"
        fi
    done
    local function tag
    while IFS= read -r function; do
        printf '%s\n' "${excluded[@]}" | grep -qxF "$function" && continue
        # A function with a row left out runs its other rows by name.
        if printf '%s\n' "${excluded[@]}" | grep -q "^$function:"; then
            while IFS= read -r tag; do
                printf '%s\n' "${excluded[@]}" | grep -qxF "$function:$tag" || selection+=("$function:$tag")
            done < <(sed -n "s/^[^ ]* $function \(.*\)/\1/p" <<<"$tags")
        else
            selection+=("$function")
        fi
    done <<<"$functions"
}

run_gtest tests/core_test.exe --gtest_color=no
for line in "${left_out_lines[@]}"; do
    what=${line%% -- *}
    [ "$what" = "${what%% *}" ] || continue
    [ -f "$build/tests/gui/$what.exe" ] && left_out_fail "$what is left out but was built"
    [ -f "tests/gui/$what.cpp" ] || left_out_fail "there is no program $what"
    summary+=("tests/gui/$what.exe: left out (${line#* -- })")
done
for program in "$build"/tests/gui/tst_*.exe; do
    program=$(basename "$program")
    select_tests "$program"
    run_qttest "tests/gui/$program" "${selection[@]}"
done

echo "== Windows stage under Wine"
printf '%s\n' "${summary[@]}"
for line in "${left_out_lines[@]}"; do
    what=${line%% -- *}
    [ "$what" != "${what%% *}" ] && echo "left out: ${what/ /: } (${line#* -- })"
done
exit "$status"
