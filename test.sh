#!/usr/bin/env bash
# Installs what is missing, then builds and checks Zelkomo in named stages:
#
#   ./test.sh                 every stage, in the order below
#   ./test.sh STAGE...        only the stages named, in the order given
#   ./test.sh --list          the stages and what each does
#
# Setting ZELKOMO_<STAGE>=0 skips a stage (ZELKOMO_FUZZ=0, ZELKOMO_PACKAGE=0, ...);
# ZELKOMO_FUZZ_SECONDS sets the time of each fuzzer (default 20; 0 skips them too). Every build of
# these stages treats a compiler warning as an error.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ZELKOMO_WERROR=ON
# The builds and test runs of CMakePresets.json's workflows take as many jobs as there are processors.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs

stage_names=()
stage_titles=()
# Declares a stage: its name, and what it does in a few words. The stage itself is the function
# stage_<name>, written right after its declaration; a stage is added with these two alone.
stage() {
    stage_names+=("$1")
    stage_titles+=("$2")
}
skipped=()
# Ends the stage that calls it without running it, saying why.
skip() {
    echo "   skipped: $*"
    skipped+=("$current")
}

stage quick "a normal build (build/) and every test: GoogleTest for the core, Qt Test for the window"
stage_quick() {
    cmake --workflow --preset quick
}

stage asan "the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
stage_asan() {
    # At -O1 with line tables, as sanitizer builds are commonly made: the reports still name the file
    # and the line, and the build takes little more than half the time it takes at -O2 with full debug
    # information. The first report ends the test that made it, and so fails the run.
    cmake --workflow --preset asan
}

stage fuzz "each fuzzer of fuzz/fuzzers.txt for a while (build-fuzz/)"
stage_fuzz() {
    local seconds=${ZELKOMO_FUZZ_SECONDS:-20}
    if [ "$seconds" -eq 0 ]; then
        skip "ZELKOMO_FUZZ_SECONDS=0"
        return
    fi
    echo "   ${seconds} s each"
    fuzz/run.sh "$seconds" build-fuzz
}

stage package "the .deb and the portable .tar.gz, built as a packager builds them (build-package/), and the Windows zip"
stage_package() {
    # See tools/check-packages.sh for what is checked.
    tools/check-packages.sh build-package "$jobs"
}

stage windows "the Windows cross build (build-windows/) and its tests under Wine"
stage_windows() {
    # See tools/test-windows.sh; the first run on a machine builds Qt for Windows into a cache
    # outside the clone (about 33 minutes on 2 cores), later runs find it there.
    tools/test-windows.sh build-windows "$jobs"
}

stage lint "clang-format over every tracked C++ file, clang-tidy over our sources (build-tidy/)"
stage_lint() {
    # Any finding fails the run.
    tools/check-code.sh build-tidy "$jobs"
}

usage() {
    echo "usage: $0 [--list | STAGE...]" >&2
    echo "stages: ${stage_names[*]}" >&2
    exit 2
}

if [ "${1:-}" = "--list" ]; then
    for i in "${!stage_names[@]}"; do
        printf '%-8s %s\n' "${stage_names[$i]}" "${stage_titles[$i]}"
    done
    exit 0
fi
chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=("${stage_names[@]}")
for name in "${chosen[@]}"; do
    [[ " ${stage_names[*]} " == *" $name "* ]] || usage
done

# The Windows stage, the Windows zip (in the package stage) and the Windows side of the code checks
# need the cross build's packages.
if [ "${ZELKOMO_WINDOWS:-1}" = 0 ] || ! [[ " ${chosen[*]} " =~ \ (windows|package|lint)\  ]]; then
    tools/install-deps.sh --test
else
    tools/install-deps.sh --test --windows
fi
times=()
for name in "${chosen[@]}"; do
    for i in "${!stage_names[@]}"; do
        [ "${stage_names[$i]}" = "$name" ] && echo "== $name: ${stage_titles[$i]}"
    done
    current=$name
    switch="ZELKOMO_${name^^}"
    if [ "${!switch:-1}" = 0 ]; then
        skip "$switch=0"
        continue
    fi
    started=$SECONDS
    "stage_$name"
    times+=("$name $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s")
done
ran=()
for name in "${chosen[@]}"; do
    [[ " ${skipped[*]} " == *" $name "* ]] || ran+=("$name")
done
echo "== passed: ${ran[*]:-nothing}${skipped[*]:+; skipped: ${skipped[*]}}"
# What each stage took, for the CI's time budget.
echo "== times on $jobs processors: $(IFS=,; echo "${times[*]:-none}" | sed 's/,/, /g'); $((SECONDS / 60)) min $((SECONDS % 60)) s in all"
