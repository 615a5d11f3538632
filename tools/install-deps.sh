#!/usr/bin/env bash
# Installs the Debian packages Zelkomo needs, when any is missing.
#   tools/install-deps.sh                  what building and running the program need
#   tools/install-deps.sh --package        what building the .deb and the .tar.gz needs
#   tools/install-deps.sh --test           what building and running the program need, plus what the
#                                          tests, benchmarks, fuzzers, package checks and screenshots need
#   tools/install-deps.sh --fresh-machine  what tools/check-fresh-machine.sh needs to make its root
set -euo pipefail

build=(
    cmake g++ make pkg-config
    libicu-dev
    qt6-base-dev qt6-svg-dev
)
run=(
    fonts-ipafont-gothic
    qt6-translations-l10n
)

case "${1:-}" in
"")
    packages=("${build[@]}" "${run[@]}")
    ;;
--package)
    # cpack's .deb needs dpkg-shlibdeps (dpkg-dev) and the file utility.
    packages=("${build[@]}" dpkg-dev file)
    ;;
--test)
    packages=(
        "${build[@]}" "${run[@]}"
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb xauth imagemagick xdotool
        clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
        dpkg-dev file desktop-file-utils appstream
        dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi dbus-x11
        librsvg2-bin
    )
    ;;
--fresh-machine)
    packages=(debootstrap debian-archive-keyring)
    ;;
*)
    echo "usage: $0 [--package | --test | --fresh-machine]" >&2
    exit 2
    ;;
esac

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
