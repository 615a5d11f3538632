#!/usr/bin/env bash
# Installs the Debian packages Zelkomo needs, when any is missing.
#   tools/install-deps.sh                  what building and running the program need
#   tools/install-deps.sh --package        what building the .deb and the .tar.gz needs
#   tools/install-deps.sh --test           what building and running the program need, plus what the
#                                          tests, benchmarks, fuzzers, package checks and screenshots need
#   tools/install-deps.sh --windows        what building and running the program need, plus what the
#                                          Windows cross build, its tests under Wine and its zip need
#   tools/install-deps.sh --fresh-machine  what tools/check-fresh-machine.sh needs to make its root
# --test, --package and --windows may be given together.
set -euo pipefail

# rsvg-convert (librsvg2-bin) renders the tool-bar glyphs.
build=(
    cmake g++ make pkg-config
    libicu-dev
    qt6-base-dev
    librsvg2-bin
)
run=(
    fonts-ipafont-gothic
    qt6-translations-l10n
)

usage() {
    echo "usage: $0 [--package] [--test] [--windows] | --fresh-machine" >&2
    exit 2
}

packages=()
if [ $# -eq 0 ]; then
    packages=("${build[@]}" "${run[@]}")
elif [ "$*" = "--fresh-machine" ]; then
    packages=(debootstrap debian-archive-keyring)
fi
for arg in "$@"; do
    case "$arg" in
    --package)
        # cpack's .deb needs dpkg-shlibdeps (dpkg-dev) and the file utility.
        packages+=("${build[@]}" dpkg-dev file)
        ;;
    --test)
        # locales: the sources of ja_JP.UTF-8, which the locale test compiles for its runs.
        packages+=(
            "${build[@]}" "${run[@]}"
            libgtest-dev libgmock-dev libbenchmark-dev
            xvfb xauth imagemagick xdotool
            clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
            dpkg-dev file desktop-file-utils appstream
            dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi dbus-x11
            locales
        )
        ;;
    --windows)
        # The mingw-w64 cross compiler (posix threads, which std::thread needs), Wine to run its
        # programs, the host Qt tools the cross-built Qt and the program use (moc, rcc, uic), what
        # apt-get source needs to unpack Debian's qt6-base source, GoogleTest's source to
        # cross-build it, and what the zip's check uses (unzip, Xvfb, xdotool, ImageMagick, Python, and
        # DejaVu, the Latin font of its Wine prefix without Japanese fonts).
        packages+=(
            "${build[@]}" "${run[@]}"
            g++-mingw-w64-x86-64-posix mingw-w64-tools
            wine64
            qt6-base-dev-tools
            dpkg-dev xz-utils perl ninja-build
            googletest
            unzip xvfb xdotool imagemagick python3
            fonts-dejavu-core
        )
        ;;
    --fresh-machine)
        [ $# -eq 1 ] || usage
        ;;
    *)
        usage
        ;;
    esac
done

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
