#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal build, once
# built with AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzzer for a short while, then
# the packages and the code checks (clang-format, clang-tidy).
# ZELKOMO_FUZZ_SECONDS sets the time of each fuzzer (default 20; 0 skips them).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh --test
jobs=$(nproc)
fuzz_seconds=${ZELKOMO_FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZELKOMO_BENCHMARKS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKOMO_SANITIZE=ON -DBUILD_TESTING=ON -DZELKOMO_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
# The first report ends the test that made it, and so fails the run.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

if [ "$fuzz_seconds" -gt 0 ]; then
    echo "== fuzzers, ${fuzz_seconds} s each"
    fuzz/run.sh "$fuzz_seconds" build-fuzz
fi

# Built as a packager builds it, without the tests; see tools/check-packages.sh for what is checked.
echo "== packages: the .deb and the portable .tar.gz"
tools/check-packages.sh build-package "$jobs"

# clang-format over every tracked C++ file and clang-tidy over our sources; any finding fails the run.
echo "== code checks: clang-format and clang-tidy"
tools/check-code.sh build-tidy "$jobs"
