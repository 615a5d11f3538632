#!/usr/bin/env bash
# Checks the code without running it: every tracked C++ file is formatted as .clang-format says, no
# file includes the tests' support from the root, and clang-tidy (the checks of .clang-tidy) finds
# nothing in our sources. Exits non-zero on any finding.
#
# Usage: tools/check-code.sh [build-dir] [jobs]     (defaults: build-tidy, nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-tidy}"
jobs="${2:-$(nproc)}"
status=0

echo "-- clang-format"
mapfile -t cxx_files < <(git ls-files '*.cpp' '*.h')
if ! clang-format-14 --dry-run --Werror "${cxx_files[@]}"; then
    echo "clang-format: the files above differ from .clang-format; run clang-format-14 -i on them" >&2
    status=1
fi

echo "-- includes"
# The tests' support headers are included by their bare name through the support targets' own folder,
# which the program's targets do not see; spelled from the root they would reach the program's code.
if git grep -n '#include "tests/' -- '*.cpp' '*.h'; then
    echo "includes: the files above reach tests/ from the root; include the support headers by name" >&2
    status=1
fi

echo "-- clang-tidy"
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

mapfile -t main_sources < <(git ls-files 'app/*.cpp' 'data/*.cpp' 'search/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
mapfile -t fuzz_sources < <(git ls-files 'fuzz/*.cpp')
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
# A source that did not compile gives no findings of its own.
if grep -q '^Error while processing' "$tidy_log" && ! [ -s "$findings" ]; then
    grep '^Error while processing' "$tidy_log" >&2
    status=1
fi

[ "$status" -eq 0 ] && echo "code checks: no findings"
exit "$status"
