#!/usr/bin/env bash
# Builds Zelkomo as a packager does (Release, no tests, prefix /usr), makes the .deb and the portable
# .tar.gz with cpack and checks them: the install tree, the desktop entry and the AppStream metadata
# through their validators, the .deb's control fields and file list, the manual page and the README in
# both packages, that the packaged program answers --help and --version without a display, and that
# the program, started from the portable folder and from the install tree, opens its window on the
# sample characters with no box (tools/check-window.py, under Xvfb and AT-SPI). Then the Windows zip
# (tools/check-windows-package.sh, in the cross build build-windows/). Exits non-zero when any check
# fails.
#
# Usage: tools/check-packages.sh [build-dir] [jobs]     (defaults: build-package, nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-package}
jobs=${2:-$(nproc)}
app_id=org.zelkomo.Zelkomo
# Started from the install tree, the program finds its data under share/zelkomo through the XDG data
# folders; 0 would only report that start instead of requiring it.
installed_start_required=1

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

echo "-- build and packages ($build)"
# The package preset of CMakePresets.json (Release, no tests, prefix /usr), in the folder given.
cmake --preset package -B "$build" -DZELKOMO_WERROR="${ZELKOMO_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
rm -f "$build"/zelkomo_*.deb "$build"/zelkomo-*.tar.gz
(cd "$build" && cpack >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/zelkomo_${version}-1_${arch}.deb"
portable_name="zelkomo-${version}-linux-$(uname -m)"
archive="$build/$portable_name.tar.gz"
for package in "$deb" "$archive"; do
    [ -f "$package" ] || { echo "FAIL: cpack made no $package" >&2; exit 1; }
done
ok "cpack made $(basename "$deb") and $(basename "$archive")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# What the system layout holds, relative to the root: the .deb and the install tree must both be this.
sample_files=$(cd sample && find . -maxdepth 1 -type f -printf '%f\n' | sort)
{
    echo usr/bin/zelkomo
    echo "usr/share/applications/$app_id.desktop"
    echo usr/share/doc/zelkomo/README.md.gz
    echo usr/share/doc/zelkomo/changelog.Debian.gz
    echo usr/share/doc/zelkomo/copyright
    for size in 48 128 256; do echo "usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"; done
    echo "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    echo usr/share/man/ja/man1/zelkomo.1.gz
    echo usr/share/man/man1/zelkomo.1.gz
    echo "usr/share/metainfo/$app_id.metainfo.xml"
    for name in $sample_files; do echo "usr/share/zelkomo/$name"; done
} | sort >"$work/expected-files"

echo "-- install tree"
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
(cd "$root" && find . -type f -printf '%P\n' | sort) >"$work/installed-files"
if diff -u "$work/expected-files" "$work/installed-files"; then
    ok "cmake --install put the $(wc -l <"$work/expected-files") expected files and no others"
else
    fail "install tree differs from the expected files (- expected, + installed)"
fi
[ -x "$root/usr/bin/zelkomo" ] || fail "usr/bin/zelkomo is not executable"
for size in 48 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a $size px PNG"
done
cmp -s "$root/usr/share/doc/zelkomo/copyright" packaging/copyright || fail "copyright file differs"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
changelog="$root/usr/share/doc/zelkomo/changelog.Debian.gz"
gzip -dc "$changelog" | head -n 1 | grep -q "^zelkomo ($version-1) " || fail "changelog does not start at $version-1"
# The manual page of this version, and the README with its pictures named, not linked.
manual="$root/usr/share/man/man1/zelkomo.1.gz"
for manual in "$manual" "$root/usr/share/man/ja/man1/zelkomo.1.gz"; do
    gzip -dc "$manual" | head -n 1 | grep -qF ".TH ZELKOMO 1 \"\" \"Zelkomo $version\"" ||
        fail "$manual is not the manual page of Zelkomo $version"
done
manual="$root/usr/share/man/man1/zelkomo.1.gz"
readme="$root/usr/share/doc/zelkomo/README.md.gz"
gzip -dc "$readme" >"$work/README.md"
if ! grep -qF "## User's guide / 利用の手引き" "$work/README.md"; then
    fail "$readme holds no user's guide"
elif grep -qF '![' "$work/README.md"; then
    fail "$readme links pictures it does not hold"
fi

echo "-- validators"
desktop="$root/usr/share/applications/$app_id.desktop"
if output=$(desktop-file-validate "$desktop" 2>&1) && ! grep -qE ': (error|warning):' <<<"$output"; then
    ok "desktop-file-validate${output:+ (only hints: ${output#"$desktop: "})}"
else
    fail "desktop-file-validate: $output"
fi
# appstreamcli fails on warnings as well as errors.
if output=$(appstreamcli validate --no-net "$metainfo" 2>&1) &&
    output_tree=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
    ok "appstreamcli validate and validate-tree: $(tail -n 1 <<<"$output")"
else
    fail "appstreamcli: $output ${output_tree:-}"
fi

echo "-- .deb"
file -b "$deb" | grep -q '^Debian binary package' || fail "$deb is not a Debian package"
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
    local value
    value=$(field "$1")
    if [[ "$value" =~ $2 ]]; then
        ok "$1: $value"
    else
        fail "$1 is '$value', expected /$2/"
    fi
}
expect_field Package '^zelkomo$'
expect_field Version "^${version//./\\.}-1$"
expect_field Architecture "^$arch$"
expect_field Section '^games$'
expect_field Priority '^optional$'
expect_field Maintainer '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$'
expect_field Recommends '^qt6-translations-l10n$'
expect_field Description '^combo damage calculator for a fighting game'$'\n'' Zelkomo lists'
# The libraries from dpkg-shlibdeps, the platform plugins and the font named by hand.
depends=$(field Depends)
missing=""
for dependency in fonts-ipafont-gothic qt6-qpa-plugins libqt6widgets6 libqt6gui6 libicu libc6; do
    grep -qE "(^|, )$dependency" <<<"$depends" || missing+=" $dependency"
done
if [ -z "$missing" ]; then
    ok "Depends: $depends"
else
    fail "Depends lacks$missing: $depends"
fi
dpkg-deb -c "$deb" >"$work/deb-listing"
awk '$1 ~ /^-/ { sub(/^\.\//, "", $6); print $6 }' "$work/deb-listing" | sort >"$work/deb-files"
if diff -u "$work/expected-files" "$work/deb-files"; then
    ok "the .deb holds the $(wc -l <"$work/deb-files") expected files and no others"
else
    fail ".deb file list differs from the expected files (- expected, + in the .deb)"
fi
grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/zelkomo$' "$work/deb-listing" ||
    fail "usr/bin/zelkomo in the .deb is not an executable owned by root"
if awk '$2 != "root/root"' "$work/deb-listing" | grep -q .; then
    fail "files in the .deb not owned by root"
fi
dpkg-deb -x "$deb" "$work/deb-root"
file -b "$work/deb-root/usr/bin/zelkomo" | grep -q ', stripped' || fail "the .deb's program is not stripped"

echo "-- portable .tar.gz"
tar -tzf "$archive" | sort >"$work/archive-files"
{
    for name in zelkomo zelkomo.1 LICENSE README.md $sample_files fonts/ fonts/ipag.ttf \
        fonts/IPA_Font_License_Agreement_v1.0.txt "fonts/$(basename /usr/share/doc/fonts-ipafont-gothic/Readme_IPAfont*.txt)"; do
        echo "$portable_name/$name"
    done
} | sort >"$work/expected-archive"
if diff -u "$work/expected-archive" "$work/archive-files"; then
    ok "the archive holds one folder $portable_name/ with the program and its data"
else
    fail "archive contents differ (- expected, + in the archive)"
fi
mkdir "$work/portable"
tar -xzf "$archive" -C "$work/portable"
portable="$work/portable/$portable_name"
gzip -dc "$work/deb-root/usr/share/man/man1/zelkomo.1.gz" | cmp -s - "$portable/zelkomo.1" ||
    fail "the portable folder's zelkomo.1 is not the .deb's manual page"
cmp -s "$work/README.md" "$portable/README.md" ||
    fail "the portable folder's README.md is not the .deb's README, its pictures named"

echo "-- the program's answers without a display"
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
for program in "$root/usr/bin/zelkomo" "$portable/zelkomo"; do
    if version_answer=$(no_display "$program" --version 2>&1) && help_answer=$(no_display "$program" --help 2>&1) &&
        [ "$(head -n 1 <<<"$version_answer")" = "Zelkomo $version" ] && grep -q '^Usage: zelkomo ' <<<"$help_answer"; then
        ok "$program --version and --help"
    else
        fail "$program --version or --help: ${version_answer:-} ${help_answer:-}"
    fi
done

echo "-- the program's window"
# check-window.py exits 0 on the window with the characters, 1 on a box, 2 on other characters, 3 when
# nothing came up. Its output, with the X server's and D-Bus's, goes to a log shown on a failure.
runs=0
check_window() { # expected-status chr.txt program [arguments...]
    local expected=$1 status=0
    shift
    runs=$((runs + 1))
    WINDOW_LOG="$work/window-$runs.log"
    timeout 90 dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" \
        tools/check-window.py --characters "$@" >"$WINDOW_LOG" 2>&1 || status=$?
    WINDOW_RESULT=$(grep '^window check' "$WINDOW_LOG" || echo "no result (status $status)")
    [ "$status" -eq "$expected" ]
}
window_failed() {
    cat "$WINDOW_LOG" >&2
    fail "$1: $WINDOW_RESULT"
}
if check_window 0 "$portable/chr.txt" "$portable/zelkomo"; then
    ok "portable folder: $WINDOW_RESULT"
else
    window_failed "portable folder"
fi
# The same check sees a box: the portable folder without its character list.
cp -r "$portable" "$work/no-characters"
rm "$work/no-characters/chr.txt"
if check_window 1 "$portable/chr.txt" "$work/no-characters/zelkomo"; then
    ok "portable folder without chr.txt: $WINDOW_RESULT"
else
    window_failed "portable folder without chr.txt, not seen as a box"
fi
# The program itself under the locales a machine may start it with (LANG unset, C, and Japanese where
# installed), from a folder of Japanese name, opening a set-up of Japanese names given as its argument:
# the same window each time, and no box (a name read wrongly would leave a move or the file unfound).
japanese="$work/データ 楓"
mkdir "$japanese"
cp -r "$portable" "$japanese/"
printf '%s\n' '{"format": "zelkomo-setup", "version": 1, "character": "kaede", "candidates": ["立ち弱斬り", "足払い"]}' \
    >"$japanese/セット.json"
locales=(unset C)
if locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    locales+=(ja_JP.UTF-8)
fi
for locale_name in "${locales[@]}"; do
    locale_set=()
    if [ "$locale_name" != unset ]; then
        locale_set=("LANG=$locale_name")
    fi
    if check_window 0 "$portable/chr.txt" env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANG -u LANGUAGE \
        "${locale_set[@]}" "$japanese/$portable_name/zelkomo" "$japanese/セット.json"; then
        ok "LANG $locale_name, a Japanese folder and set-up: $WINDOW_RESULT"
    else
        window_failed "LANG $locale_name, a Japanese folder and set-up"
    fi
done
# On a machine without IPA Gothic (fontconfig shows no font at all), the portable program takes the
# one in its fonts/ folder; without that either, it says which package to install.
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$work/fc-cache" >"$work/no-fonts.conf"
no_font_message="install IPA Gothic (fonts-ipafont-gothic)"
font_run() { # program: its messages in its first 3 seconds, with no font of the machine's
    FONTCONFIG_FILE="$work/no-fonts.conf" QT_QPA_PLATFORM=offscreen timeout 3 "$1" 2>&1 >/dev/null || true
}
cp -r "$portable" "$work/no-font"
rm -r "$work/no-font/fonts"
if font_run "$portable/zelkomo" | grep -qF "$no_font_message"; then
    fail "the portable program without the machine's fonts did not take its own IPA Gothic"
elif ! font_run "$work/no-font/zelkomo" | grep -qF "$no_font_message"; then
    fail "the portable program without any Japanese font did not say which package to install"
else
    ok "portable folder on a machine without IPA Gothic: its own font; without that, the package named"
fi
# The install tree, its data found through the XDG data folders (an empty user data folder first).
mkdir "$work/data-home"
if check_window 0 "$root/usr/share/zelkomo/chr.txt" env XDG_DATA_HOME="$work/data-home" \
    XDG_DATA_DIRS="$root/usr/share" "$root/usr/bin/zelkomo"; then
    ok "install tree: $WINDOW_RESULT"
elif [ "$installed_start_required" -eq 1 ]; then
    window_failed "install tree"
else
    echo "note (not required yet): install tree: $WINDOW_RESULT"
fi

echo "-- the Windows zip"
# It needs the cross build, shared with the windows stage (build-windows/); ZELKOMO_WINDOWS=0 leaves it
# out with the rest of Windows.
if [ "${ZELKOMO_WINDOWS:-1}" = 0 ]; then
    echo "skipped: ZELKOMO_WINDOWS=0"
elif tools/check-windows-package.sh build-windows "$jobs"; then
    ok "the Windows zip"
else
    fail "the Windows zip (tools/check-windows-package.sh)"
fi

if [ "$failures" -gt 0 ]; then
    echo "packages: $failures check(s) failed" >&2
    exit 1
fi
echo "packages: all checks passed"
