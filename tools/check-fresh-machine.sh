#!/usr/bin/env bash
# Runs ./test.sh as a new user would on a fresh Debian 12: makes a minbase root with debootstrap from
# this machine's own apt source, copies the source in as a source archive holds it (no .git), and runs
# ./test.sh inside it under chroot, in a bare environment (env -i: PATH and HOME alone, no LANG).
# Prints the stages as they start, then the summaries (ctest, the fuzzers, the packages, the code
# checks) and the time; exits non-zero when anything failed. Needs
# root (or sudo) for debootstrap, chroot and the mounts; it takes a while, so ./test.sh does not run it.
#
# Usage: tools/check-fresh-machine.sh [--keep] [work-dir] [cpus]
#   work-dir  holds the root and test.log, the whole output of ./test.sh (default build-fresh)
#   cpus      how many processors the root may use, the first of those this script may, which
#             ./test.sh then counts (default all)
#   --keep    leave the root in place afterwards (it is removed by default)
# ZELKOMO_FUZZ_SECONDS, when set, is handed to ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd -P)

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=ZELKOMO_FUZZ_SECONDS "$0" "$@"
fi

keep=0
if [ "${1:-}" = "--keep" ]; then
    keep=1
    shift
fi
work=${1:-build-fresh}
cpus=${2:-$(nproc)}
suite=bookworm
if ! [[ "$cpus" =~ ^[1-9][0-9]*$ ]] || [ "$cpus" -gt "$(nproc)" ]; then
    echo "usage: $0 [--keep] [work-dir] [cpus]" >&2
    exit 2
fi

tools/install-deps.sh --fresh-machine
mkdir -p "$work"
work=$(cd "$work" && pwd -P)
root="$work/root"
log="$work/test.log"
started=$(date +%s)

# The machine's apt entries as "URI SUITE COMPONENT...", from the one-line and the deb822 files.
apt_entries() {
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk '
        function flush(   u, s, nu, ns, i, j) {
            if (types ~ /(^| )deb( |$)/ && enabled !~ /^[Nn][Oo]$/) {
                nu = split(uris, u, " "); ns = split(suites, s, " ")
                for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j], components
            }
            types = uris = suites = components = enabled = ""
        }
        FILENAME ~ /\.list$/ {
            sub(/#.*/, "")
            if ($1 != "deb") next
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            line = $i " " $(i + 1)
            for (j = i + 2; j <= NF; j++) line = line " " $j
            print line
            next
        }
        FNR == 1 { flush() }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        {
            key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            if (key == "types:") types = value
            else if (key == "uris:") uris = value
            else if (key == "suites:") suites = value
            else if (key == "components:") components = value
            else if (key == "enabled:") enabled = value
        }
        END { flush() }
    ' "${files[@]}"
}
mapfile -t entries < <(apt_entries | awk -v suite="$suite" '$2 ~ "^" suite "(-updates|-security)?$"')
mirror=$(printf '%s\n' "${entries[@]}" | awk -v suite="$suite" '$2 == suite && / main( |$)/ { print $1; exit }')
if [ -z "$mirror" ]; then
    echo "check-fresh-machine: no '$suite main' source in /etc/apt/sources.list or sources.list.d" >&2
    exit 1
fi

mounts=()
cleanup() {
    local status=$? process mount i
    # Whatever the run left behind in the root (a D-Bus daemon, an X server) holds its mounts.
    for process in /proc/[0-9]*; do
        if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
            kill -KILL "${process#/proc/}" 2>/dev/null && sleep 1
        fi
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        mount=${mounts[i]}
        umount "$mount" 2>/dev/null || umount --lazy "$mount" || true
    done
    if grep -qF " $root/" /proc/self/mountinfo; then
        echo "check-fresh-machine: still mounted under $root; left in place" >&2
    elif [ "$keep" -eq 0 ] && [ -d "$root" ]; then
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -e "$root" ]; then
    if grep -qF " $root/" /proc/self/mountinfo; then
        echo "check-fresh-machine: $root has mounts from an earlier run; unmount them first" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
fi

echo "== debootstrap: Debian 12 ($suite) minbase from $mirror"
if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    echo "check-fresh-machine: debootstrap failed, see $work/debootstrap.log" >&2
    exit 1
fi
# The machine's Debian 12 sources, updates and security included, as a fresh installation has them.
printf 'deb %s\n' "${entries[@]}" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount_in_root() { # type target [options]
    mount -t "$1" ${3:+-o "$3"} "$1" "$root$2"
    mounts+=("$root$2")
}
mount_in_root proc /proc
mount_in_root sysfs /sys
mount_in_root devpts /dev/pts newinstance,ptmxmode=0666
mount_in_root tmpfs /dev/shm mode=1777

echo "== the source, as an archive holds it"
copy="$root/root/zelkomo"
mkdir -p "$copy"
if command -v git >/dev/null 2>&1 && top=$(git rev-parse --show-toplevel 2>/dev/null) &&
    [ "$(cd "$top" && pwd -P)" = "$source_dir" ]; then
    git archive --format=tar HEAD | tar -x -C "$copy"
    echo "git archive of $(git rev-parse --short HEAD)"
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "note: changes not committed are not in the copy"
    fi
else
    tools/list-files.sh --tree | tar -c --verbatim-files-from -T - | tar -x -C "$copy"
    echo "the tree without its build folders"
fi

echo "== ./test.sh in the root on $cpus processors (output in $log)"
# The bare environment a fresh container starts with: no LANG or LC_*, no TERM, DISPLAY or XDG_*.
environment=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root)
[ -n "${ZELKOMO_FUZZ_SECONDS:-}" ] && environment+=("ZELKOMO_FUZZ_SECONDS=$ZELKOMO_FUZZ_SECONDS")
# The stages of ./test.sh are shown as they start; the rest goes to the log.
# The first cpus of the processors this script may use: it may itself be held to some of them.
cpu_list=$(python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' "$cpus")
set +e
taskset -c "$cpu_list" chroot "$root" /usr/bin/env -i "${environment[@]}" \
    /bin/bash -c 'cd /root/zelkomo && ./test.sh' </dev/null 2>&1 | tee "$log" | grep --line-buffered '^== ' |
    sed -u 's/^/   /'
status=${PIPESTATUS[0]}
set -e

echo "== summaries"
grep -E '^(== |[0-9]+% tests passed|The following tests FAILED|[[:space:]]+[0-9]+ - .+ \(|Total Test time|fuzzers: |packages: |code checks: |FAIL: |clang-(format|tidy): |check-code: )' \
    "$log" || true
if [ "$status" -ne 0 ]; then
    echo "-- the end of $log:"
    tail -n 30 "$log"
fi
elapsed=$(($(date +%s) - started))
echo "fresh machine: ./test.sh exited $status after $((elapsed / 60)) min $((elapsed % 60)) s in all"
exit "$status"
