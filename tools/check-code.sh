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

echo "-- clang-tidy (${#main_sources[@]} + ${#fuzz_sources[@]} files)"
# Built with clang so that the compile database matches the compiler clang-tidy emulates, and built
# fully so that the moc files the sources include exist. The fuzzers are a project of their own and
# get a compile database of their own.
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=ON -DZELKOMO_BENCHMARKS=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || {
    tail -n 40 "$build/build.log" >&2
    echo "clang-tidy: build failed, see $build/build.log" >&2
    exit 1
}
cmake -S fuzz -B "$build/fuzz" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" \
    >"$build/fuzz-configure.log" 2>&1 || {
    cat "$build/fuzz-configure.log" >&2
    exit 1
}

tidy_log="$build/clang-tidy.log"
{
    run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "${main_sources[@]/#/$PWD/}" || true
    run-clang-tidy-14 -p "$build/fuzz" -j "$jobs" -quiet "${fuzz_sources[@]/#/$PWD/}" || true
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
# A source missing from the compile database would be passed over without a word.
ran=$(grep -c '^clang-tidy-14 ' "$tidy_log" || true)
if [ "$ran" -ne $((${#main_sources[@]} + ${#fuzz_sources[@]})) ]; then
    echo "clang-tidy: ran on $ran of the $((${#main_sources[@]} + ${#fuzz_sources[@]})) sources; see $tidy_log" >&2
    status=1
fi
# A source that did not compile gives no findings of its own.
if grep -q '^Error while processing' "$tidy_log" && ! [ -s "$findings" ]; then
    grep '^Error while processing' "$tidy_log" >&2
    status=1
fi

[ "$status" -eq 0 ] && echo "code checks: no findings"
exit "$status"
