#!/usr/bin/env bash
# Installs the Debian packages Zelkomo needs, when any is missing.
#   tools/install-deps.sh          what building and running the program need
#   tools/install-deps.sh --test   that, plus what the tests, benchmarks, fuzzers and screenshots need
#   tools/install-deps.sh --windows  that, plus what the Windows cross build and its tests under Wine
#                                  need (the options may be combined)
set -euo pipefail

with_test=0
with_windows=0
for arg in "$@"; do
    case "$arg" in
        --test) with_test=1 ;;
        --windows) with_windows=1 ;;
        *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

packages=(
    cmake g++ make pkg-config
    libicu-dev
    qt6-base-dev qt6-svg-dev
    fonts-ipafont-gothic
    qt6-translations-l10n
)
if [ "$with_test" -eq 1 ]; then
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb xauth imagemagick xdotool
        clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
        dpkg-dev file desktop-file-utils appstream
        dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi dbus-x11
        librsvg2-bin
    )
fi
if [ "$with_windows" -eq 1 ]; then
    # The mingw-w64 cross compiler (posix threads, which std::thread needs), Wine to run its programs,
    # the host Qt tools the cross-built Qt and the program use (moc, rcc, uic), what apt-get source
    # needs to unpack Debian's qt6-base source, and GoogleTest's source to cross-build it.
    packages+=(
        g++-mingw-w64-x86-64-posix mingw-w64-tools
        wine64
        qt6-base-dev-tools
        dpkg-dev xz-utils perl ninja-build
        googletest
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
