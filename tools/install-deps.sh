#!/usr/bin/env bash
# Installs the Debian packages Zelkomo needs, when any is missing.
#   tools/install-deps.sh          what building and running the program need
#   tools/install-deps.sh --test   that, plus what the tests, benchmarks, fuzzers and screenshots need
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libicu-dev
    qt6-base-dev qt6-svg-dev
    fonts-ipafont-gothic
    qt6-translations-l10n
)
if [ "${1:-}" = "--test" ]; then
    packages+=(
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb xauth imagemagick xdotool
        clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
        dpkg-dev file desktop-file-utils appstream
        dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi dbus-x11
        librsvg2-bin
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
