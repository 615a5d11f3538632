#!/usr/bin/env bash
# Lists the project's own files, one path a line relative to the source root, sorted bytewise: from
# git when the root is a git checkout and git is installed, otherwise from the tree itself, leaving
# out what builds and runs make (the build folders, any CMake build tree, the fuzzers' run corpus).
# Both give the same list in a clean checkout.
#
# Usage: tools/list-files.sh [--tree] [PATTERN...]
#   --tree    list from the tree even where git could
#   PATTERN   keep only the paths it matches, as a git pathspec does: '*' matches across '/', so
#             'app/*.cpp' is every .cpp file under app/
set -euo pipefail
cd "$(dirname "$0")/.."

from_tree=0
if [ "${1:-}" = "--tree" ]; then
    from_tree=1
    shift
fi
patterns=("$@")

is_git_checkout() {
    command -v git >/dev/null 2>&1 || return 1
    local top
    top=$(git rev-parse --show-toplevel 2>/dev/null) || return 1
    [ "$(cd "$top" && pwd -P)" = "$(pwd -P)" ]
}

list_all() {
    if [ "$from_tree" -eq 0 ] && is_git_checkout; then
        git -c core.quotePath=false ls-files
        return
    fi
    # A folder holding CMakeCache.txt is a build tree wherever it was made.
    find . \( -path ./.git -o -path ./build -o -path './build-*' -o -path ./fuzz/corpus-run \
        -o \( -type d -exec test -e '{}/CMakeCache.txt' ';' \) \) -prune \
        -o \( -type f -o -type l \) ! -name '*.png.tmp' -printf '%P\n'
}

matches() {
    [ ${#patterns[@]} -eq 0 ] && return 0
    local pattern
    for pattern in "${patterns[@]}"; do
        # shellcheck disable=SC2053 # the pattern is meant to match as a glob
        [[ "$1" == $pattern ]] && return 0
    done
    return 1
}

list_all | LC_ALL=C sort | while IFS= read -r path; do
    if matches "$path"; then printf '%s\n' "$path"; fi
done
