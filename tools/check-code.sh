#!/usr/bin/env bash
# Checks the code without running it: every C++ file of ours is formatted as .clang-format says, no
# file includes the tests' support from the root, and clang-tidy (the checks of .clang-tidy) finds
# nothing in our sources. Exits non-zero on any finding.
# The files come from tools/list-files.sh (git, or the tree where there is no git); an empty list is
# a failure, never a check of nothing.
#
# Usage: tools/check-code.sh [build-dir] [jobs]     (defaults: build-tidy, nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-tidy}"
jobs="${2:-$(nproc)}"
status=0

# list_sources NAME PATTERN...: the files of ours matching the patterns into the array NAME.
list_sources() {
    local -n files=$1
    shift
    mapfile -t files < <(tools/list-files.sh "$@")
    if [ ${#files[@]} -eq 0 ]; then
        echo "check-code: no files match $* in $PWD; nothing to check" >&2
        exit 1
    fi
}

cxx_files=() main_sources=() fuzz_sources=()
list_sources cxx_files '*.cpp' '*.h'
list_sources main_sources 'app/*.cpp' 'data/*.cpp' 'search/*.cpp' 'tests/*.cpp' 'bench/*.cpp'
list_sources fuzz_sources 'fuzz/*.cpp'

echo "-- clang-format (${#cxx_files[@]} files)"
if ! clang-format-14 --dry-run --Werror "${cxx_files[@]}"; then
    echo "clang-format: the files above differ from .clang-format; run clang-format-14 -i on them" >&2
    status=1
fi

echo "-- includes"
# The tests' support headers are included by their bare name through the support targets' own folder,
# which the program's targets do not see; spelled from the root they would reach the program's code.
if grep -n '#include "tests/' "${cxx_files[@]}"; then
    echo "includes: the files above reach tests/ from the root; include the support headers by name" >&2
    status=1
fi

echo "-- reserved names"
# Instead of clang-tidy's bugprone-reserved-identifier, off in .clang-tidy: the same names and more.
if ! tools/check-reserved-names.py "${cxx_files[@]}"; then
    echo "reserved names: the names above are the implementation's; rename them" >&2
    status=1
fi

echo "-- clang-tidy (${#main_sources[@]} + ${#fuzz_sources[@]} files, some also as Windows compiles them)"
# Configured with clang so that the compile database matches the compiler clang-tidy emulates, and
# without precompiled headers: each source is checked with the includes it names. Of the build, only
# the moc files the sources include are made, by each autogen target's own step run directly: the
# autogen targets would first build the libraries their targets link. The fuzzers are a project of
# their own and get a compile database of their own.
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=ON -DZELKOMO_BENCHMARKS=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
    -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
mapfile -t autogen < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([A-Za-z0-9_]*_autogen\)$/\1/p')
if [ ${#autogen[@]} -eq 0 ]; then
    echo "clang-tidy: the build in $build has no autogen targets" >&2
    exit 1
fi
build_dir=$(cd "$build" && pwd)
autogen_info=()
for target in "${autogen[@]}"; do
    info=$(find "$build_dir" -path "*/CMakeFiles/$target.dir/AutogenInfo.json" -print -quit)
    [ -n "$info" ] || { echo "clang-tidy: no AutogenInfo.json for $target in $build" >&2; exit 1; }
    autogen_info+=("$info")
done
config=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
printf '%s\n' "${autogen_info[@]}" | xargs -P "$jobs" -I{} cmake -E cmake_autogen {} "$config" >"$build/build.log" 2>&1 || {
    tail -n 40 "$build/build.log" >&2
    echo "clang-tidy: making the moc files failed, see $build/build.log" >&2
    exit 1
}
cmake -S fuzz -B "$build/fuzz" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" \
    >"$build/fuzz-configure.log" 2>&1 || {
    cat "$build/fuzz-configure.log" >&2
    exit 1
}

# The sources the Linux build does not compile, and those with parts for Windows alone, are tidied
# as the Windows cross build compiles them (tools/build-windows.sh, in build-windows/), as clang
# targeting mingw-w64 with the cross compiler's C++ library; ZELKOMO_WINDOWS=0 leaves them out.
compiled() { # compile-database file...: those of the files the database compiles
    local database=$1
    shift
    python3 - "$database" "$@" <<'EOF'
import json, os, sys
compiled = {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
for path in sys.argv[2:]:
    if os.path.realpath(path) in compiled:
        print(path)
EOF
}
linux_sources=() windows_sources=() untidied=()
mapfile -t linux_sources < <(compiled "$build/compile_commands.json" "${main_sources[@]}")
for source in "${main_sources[@]}"; do
    if ! printf '%s\n' "${linux_sources[@]}" | grep -qxF "$source" || grep -q '_WIN32' "$source"; then
        windows_sources+=("$source")
    fi
done
windows_args=()
if [ ${#windows_sources[@]} -gt 0 ]; then
    if [ "${ZELKOMO_WINDOWS:-1}" = 0 ]; then
        untidied=("${windows_sources[@]}")
        windows_sources=()
    else
        tools/build-windows.sh build-windows "$jobs" >"$build/windows-build.log" 2>&1 || {
            tail -n 40 "$build/windows-build.log" >&2
            echo "clang-tidy: the Windows cross build failed, see $build/windows-build.log" >&2
            exit 1
        }
        # The cross build's compile database without its precompiled headers, which are GCC's:
        # clang would take the .gch beside the header for one of its own.
        mkdir -p "$build/windows"
        python3 - build-windows/compile_commands.json "$build/windows/compile_commands.json" <<'EOF'
import json, re, sys
entries = json.load(open(sys.argv[1]))
for entry in entries:
    entry["command"] = re.sub(r" -Winvalid-pch -include \S+/cmake_pch\.hxx", "", entry["command"])
json.dump(entries, open(sys.argv[2], "w"), indent=1)
EOF
        windows_args=(-extra-arg=--target=x86_64-w64-mingw32)
        while read -r dir; do
            windows_args+=("-extra-arg=-isystem$dir")
        done < <(x86_64-w64-mingw32-g++-posix -xc++ -E -v /dev/null 2>&1 |
            sed -n '/^#include <...>/,/^End of/s/^ \(.*\/include\/c++.*\)/\1/p')
    fi
fi

tidy_log="$build/clang-tidy.log"
{
    run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "${linux_sources[@]/#/$PWD/}" || true
    run-clang-tidy-14 -p "$build/fuzz" -j "$jobs" -quiet "${fuzz_sources[@]/#/$PWD/}" || true
    if [ ${#windows_sources[@]} -gt 0 ]; then
        run-clang-tidy-14 -p "$build/windows" -j "$jobs" -quiet "${windows_args[@]}" \
            "${windows_sources[@]/#/$PWD/}" || true
    fi
} 2>&1 | sed 's/\x1b\[[0-9;]*m//g' >"$tidy_log"
# Every finding counts but one kind: the analyzer's leak reports inside Qt's and Google Benchmark's
# headers (/usr/include), on the function objects QTimer::singleShot, QMetaObject::invokeMethod and
# connect hand over to Qt, and on benchmarks handed to the registry, which those libraries own.
findings="$build/clang-tidy-findings.txt"
awk '
    /^[^ ]+:[0-9]+:[0-9]+: (warning|error): / {
        keep = !($0 ~ /^\/usr\/include\// && $0 ~ /\[clang-analyzer-cplusplus\.NewDeleteLeaks[],]/)
        if (keep) count++
    }
    /^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$/ { keep = 0; next }
    /treated as errors$/ || /^clang-tidy-14 / || /^Error while processing/ || /^Suppressed / || /^Use -header-filter/ { keep = 0; next }
    keep { print }
    END { exit count > 0 }
' "$tidy_log" >"$findings" || {
    cat "$findings" >&2
    echo "clang-tidy: findings above, full output in $tidy_log" >&2
    status=1
}
# A source missing from the compile databases would be passed over without a word.
ran=$(grep -c '^clang-tidy-14 ' "$tidy_log" || true)
expected=$((${#linux_sources[@]} + ${#fuzz_sources[@]} + ${#windows_sources[@]}))
if [ "$ran" -ne "$expected" ]; then
    echo "clang-tidy: ran $ran times for the $expected sources and builds; see $tidy_log" >&2
    status=1
fi
echo "clang-tidy: ${#linux_sources[@]} sources as Linux compiles them, ${#fuzz_sources[@]} fuzzers, ${#windows_sources[@]} as Windows does"
if [ ${#untidied[@]} -gt 0 ]; then
    echo "clang-tidy: left out with ZELKOMO_WINDOWS=0, as Windows compiles them: ${untidied[*]}"
fi
# A source that did not compile gives no findings of its own.
if grep -q '^Error while processing' "$tidy_log" && ! [ -s "$findings" ]; then
    grep '^Error while processing' "$tidy_log" >&2
    status=1
fi

[ "$status" -eq 0 ] && echo "code checks: no findings"
exit "$status"
