#!/usr/bin/env bash
# Runs a program of the Windows cross build under Wine: CTest's emulator in that build (the toolchain
# file sets it), so that `ctest` runs the Windows tests as it runs the Linux ones.
#   tools/wine-run.sh PROGRAM.exe [ARG...]
# The build folder is the nearest folder above the program holding wine-run.env (written when the
# build is configured): the folders of Qt's and the mingw runtime's DLLs, and IPA Gothic's.
#
# Each run has a Wine prefix of its own, a copy of one made once per build folder (hard links, but for
# the registry files Wine rewrites in place), so that runs side by side share no registry, %TEMP% or
# %APPDATA%; it is removed afterwards. Wine stores Windows names in the host's file names through the
# host's locale, which must be UTF-8 for Japanese names: the run gets C.UTF-8 whatever the caller's.
# Wine hands no variable starting with QT_ to its programs, but gives WINEQT_X to them as QT_X: each
# QT_X of the caller is passed so. A Qt Test program writes its log to a file, shown when it ends:
# under Wine its standard output stays empty while it tests.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM.exe [ARG...]" >&2
    exit 2
fi
program=$(realpath "$1")
shift

build=$(dirname "$program")
while [ ! -f "$build/wine-run.env" ]; do
    if [ "$build" = / ]; then
        echo "wine-run.sh: no wine-run.env in a folder above $program" >&2
        exit 2
    fi
    build=$(dirname "$build")
done
# ZELKOMO_WINE_DLL_DIRS (";"-separated) and ZELKOMO_WINE_FONT_DIR.
# shellcheck source=/dev/null
. "$build/wine-run.env"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
dos_path() { printf 'Z:%s' "${1//\//\\}"; }

# The prefix every run copies, made once; wineboot takes seconds, a copy of hard links no time.
template=$build/wine/template
if [ ! -f "$template/complete" ]; then
    mkdir -p "$build/wine"
    exec 9>"$build/wine/template.lock"
    flock 9
    if [ ! -f "$template/complete" ]; then
        rm -rf "$template"
        WINEPREFIX=$template "$wine" wineboot --init >/dev/null 2>&1
        WINEPREFIX=$template "$wineserver" -w
        touch "$template/complete"
    fi
    exec 9>&-
fi
WINEPREFIX=$(mktemp -d "$build/wine/run.XXXXXX")
export WINEPREFIX
cp -al "$template/." "$WINEPREFIX/"
# Wine writes its registry files in place: through a hard link a run's settings (a file dialog's
# history) would reach the template and every run after it, so those are copies of their own.
for registry in "$template"/*.reg; do
    cp --remove-destination "$registry" "$WINEPREFIX/"
done
log=
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    if [ -n "$log" ]; then
        rm -f "$log"
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

dll_path=
IFS=';' read -r -a dll_dirs <<<"$ZELKOMO_WINE_DLL_DIRS"
for dir in "${dll_dirs[@]}"; do
    dll_path+="${dll_path:+;}$(dos_path "$dir")"
done
export WINEPATH="$dll_path"
while IFS='=' read -r name _; do
    [[ "$name" == QT_* ]] && export "WINE$name=${!name}"
done < <(env)
# The offscreen platform finds fonts only in Qt's lib/fonts or in QT_QPA_FONTDIR.
if [ -z "${QT_QPA_FONTDIR:-}" ]; then
    WINEQT_QPA_FONTDIR=$(dos_path "$ZELKOMO_WINE_FONT_DIR")
    export WINEQT_QPA_FONTDIR
fi

# One run: its output (a Qt Test program's log, or what the program wrote) goes to $log, shown after.
run_once() {
    status=0
    : >"$log"
    case "$(basename "$program")" in
        tst_*.exe) "$wine" "$program" -o "$(dos_path "$log"),txt" "$@" || status=$? ;;
        *) "$wine" "$program" "$@" >"$log" || status=$? ;;
    esac
}
log=$(mktemp "$build/wine/log.XXXXXX")
run_once "$@"
# Now and then a program ends under Wine at once, failing with no output at all, and passes when run
# again (cause unknown). Only that case is run once more, and it is recorded for the stage to list: a
# test that fails with any output fails.
if [ "$status" -ne 0 ] && [ ! -s "$log" ]; then
    echo "wine-run.sh: $(basename "$program") ended with status $status and no output; running it again" >&2
    printf '%s %s (status %s)\n' "$(basename "$program")" "$*" "$status" >>"$build/wine/retried.txt"
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    run_once "$@"
fi
cat "$log"
exit "$status"
