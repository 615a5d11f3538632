#!/usr/bin/env bash
# Builds the fuzzers and runs each for a bounded time on a copy of its seed corpus, then prints the
# executions each reached. Exits non-zero when any fuzzer crashed, hung, leaked or broke an invariant.
#
# Usage: fuzz/run.sh [seconds-per-fuzzer] [build-dir]     (defaults: 20, build-fuzz beside fuzz/)
# The fuzzers are those of fuzz/fuzzers.txt; ZELKOMO_WERROR=ON builds them with -Werror.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-20}"
build="${2:-$here/../build-fuzz}"
# The names CMakeLists.txt builds, one a line.
mapfile -t fuzzers < <(grep -E '^[a-z0-9_]+$' "$here/fuzzers.txt")

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [seconds-per-fuzzer] [build-dir]" >&2
    exit 2
fi

mkdir -p "$build"
build="$(cd "$build" && pwd)"
if ! { cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" &&
    cmake --build "$build" -j "$(nproc)"; } >"$build/build.log" 2>&1; then
    tail -n 40 "$build/build.log" >&2
    echo "fuzzers: build failed, see $build/build.log" >&2
    exit 1
fi

# Runs one fuzzer; its report goes to $work/report, its verdict to $work/passed.
run_one() {
    local fuzzer=$1
    # The fuzzer adds what it finds to this copy; the seeds in the repository stay as they are.
    local work="$build/runs/$fuzzer"
    rm -rf "$work"
    mkdir -p "$work/corpus"
    cp -R "$here/corpus/$fuzzer/." "$work/corpus/"
    local log="$work/fuzz.log"

    local status=0
    (cd "$work" && "$build/$fuzzer" corpus -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$work/") >"$log" 2>&1 || status=$?

    local executions artifact
    executions="$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)"
    if [ -z "$executions" ]; then
        executions="$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -n 1)"
    fi
    artifact="$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
        -o -name 'leak-*' \) | head -n 1)"

    if [ "$status" -ne 0 ] || [ -n "$artifact" ]; then
        {
            printf '%-15s FAILED after %s executions (exit %s), log %s\n' "$fuzzer" "${executions:-?}" "$status" "$log"
            grep -m 5 -E 'invariant broken|ERROR|runtime error|SUMMARY' "$log" | sed 's/^/    /' || true
            if [ -n "$artifact" ]; then
                echo "    input $artifact:"
                od -An -tx1 -v "$artifact" | head -n 16 | sed 's/^/   /'
            fi
        } >"$work/report"
    else
        printf '%-15s %s executions in %s s\n' "$fuzzer" "${executions:-?}" "$seconds" >"$work/report"
        : >"$work/passed"
    fi
}

# A fuzzer runs on one processor: as many run at once as there are, each for its whole time.
slots=$(nproc)
running=0
for fuzzer in "${fuzzers[@]}"; do
    if [ "$running" -ge "$slots" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "$fuzzer" &
    running=$((running + 1))
done
wait

failed=0
passed=0
for fuzzer in "${fuzzers[@]}"; do
    cat "$build/runs/$fuzzer/report" 2>/dev/null || printf '%-15s FAILED: no report\n' "$fuzzer"
    if [ -f "$build/runs/$fuzzer/passed" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done
echo "fuzzers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
