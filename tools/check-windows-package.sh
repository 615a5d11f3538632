#!/usr/bin/env bash
# Makes the Windows zip with cpack in the cross build (tools/build-windows.sh) and checks it: it holds
# one folder with exactly the expected files; its README says in Japanese where data is read from and
# written to, that the zip is extracted first and on which Windows it runs, and names no file it lacks;
# every licence text the notice names is there, Qt's and those of the libraries built into it the same
# as in Debian's qt6-base source the cache's Qt was built from, with the versions that source gives, and
# where that source is; IPA Gothic and its licence are there; the program has its icon, version and
# manifest; the program, libraries and plugins are stripped and every library they load is in the
# folder or is the system's; and, unzipped into an empty Wine prefix whose fonts are only its own
# (the machine's are hidden from Wine's fontconfig), the program opens on the windows platform under
# Xvfb with the sample characters and no box: with IPA Gothic in the prefix, and with no Japanese font
# there, from the font beside it. A session that saves and opens set-ups through the system's dialogs
# saves first into Documents, then where the last set-up went, and leaves the registry as it was; a
# set-up in a folder with a Japanese name opens from the command line without a box.
#
# What the window shows is read from the screen, without OCR: a box is a second top-level window of
# the program (it has the program's title); the characters are the rows of the character list's
# drop-down, opened by a click. Their pictures must be three distinct rows of text, come back in the
# reverse order from a chr.txt of the same lines reversed, and again from %APPDATA%\zelkomo when the
# program's folder has no chr.txt. With chr.txt nowhere the check must see the box; with no Japanese
# font anywhere, other rows.
#
# Usage: tools/check-windows-package.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
# ZELKOMO_CHECK_SHOTS=folder keeps there a picture of each window the check looked at.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-windows}"
jobs="${2:-$(nproc)}"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

cache=$(tools/build-windows.sh "$build" "$jobs" | tail -n 1)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="zelkomo-$version-windows-x86_64"
zip="$build/$name.zip"
rm -f "$zip"
(cd "$build" && cpack >/dev/null)
[ -f "$zip" ] || {
    echo "check-windows-package.sh: cpack made no $zip" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/zelkomo-zip.XXXXXX")
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine stores Windows names in the host's file names through the host's locale: a UTF-8 one, whatever
# the caller's, or Japanese names cannot be written.
export LC_ALL=C.UTF-8
unset WINEPATH
xvfb_pid=""
cleanup() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "-- Windows zip ($zip, $(du -k "$zip" | cut -f1) kB)"
sample_files=$(cd sample && ls)
license_files=$(cd packaging/windows/licenses && ls -- *.txt)
font_readme=$(basename /usr/share/doc/fonts-ipafont-gothic/Readme_IPAfont*.txt)
{
    for dir in platforms styles translations fonts licenses; do echo "$name/$dir/"; done
    for file in zelkomo.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
        libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_ja.qm \
        LICENSE README.txt THIRD-PARTY-NOTICES.txt fonts/ipag.ttf fonts/IPA_Font_License_Agreement_v1.0.txt \
        "fonts/$font_readme" $sample_files; do
        echo "$name/$file"
    done
    for file in $license_files; do echo "$name/licenses/$file"; done
} | sort >"$work/expected"
unzip -Z1 "$zip" | sort >"$work/listed"
if diff -u "$work/expected" "$work/listed"; then
    ok "the zip holds one folder $name/ with the $(grep -vc '/$' "$work/listed") expected files and no others"
else
    fail "zip contents differ (- expected, + in the zip)"
fi
unzip -q "$zip" -d "$work/unzipped"
folder="$work/unzipped/$name"
cmp -s "$build/packaging/windows/README.txt" "$folder/README.txt" ||
    fail "README.txt is not packaging/windows/README.txt.in as configured"

echo "-- README, licences and notices"
# The README in Japanese says where data is read from and what is written, that the zip is extracted
# first, on which Windows it runs; it names no file the zip does not hold.
readme=$(sed '1s/^\xEF\xBB\xBF//' "$folder/README.txt" | tr -d '\r')
readme_missing=""
for said in 'zelkomo.exe と同じフォルダー' '%APPDATA%\zelkomo\' '書き込むもの' 'CSV で保存' 'セットアップを保存' \
    '先に展開' 'Windows 10' 'Windows 11' 'レジストリ' 'ドキュメント' '.json ファイルを Zelkomo に関連付け' \
    'fonts\ipag.ttf' 'THIRD-PARTY-NOTICES.txt'; do
    grep -qF -- "$said" <<<"$readme" || readme_missing+=" \"$said\""
done
[ -z "$readme_missing" ] || fail "README.txt does not say:$readme_missing"
for named in $(grep -oE '[A-Za-z0-9_.+-]+\.(md|txt|ttf|dll|exe)' <<<"$readme" | sort -u); do
    [ -n "$(find "$folder" -name "$named")" ] || fail "README.txt names $named, which the zip does not hold"
done
grep -q 'だけです。書くのは' <<<"$readme" && fail "README.txt says only the CSV file is written"
[ "$failures" -eq 0 ] && ok "README.txt: where data is read from and written to, extracting, Windows versions, no file it lacks"

# Every licence text the notice names is in the folder, and every one in the folder is named.
notice=$(tr -d '\r' <"$folder/THIRD-PARTY-NOTICES.txt")
named=$(grep -oE '(licenses|fonts)\\[A-Za-z0-9_.-]+\.(txt|ttf)' <<<"$notice" | tr '\\' / | sort -u)
for file in $named; do
    [ -f "$folder/$file" ] || fail "THIRD-PARTY-NOTICES.txt names $file, which the zip does not hold"
done
for file in $license_files; do
    grep -qx "licenses/$file" <<<"$named" || fail "licenses/$file is named by no line of THIRD-PARTY-NOTICES.txt"
done
# The Qt it names is the Qt built (the cache's record of Debian's source), and the versions of the
# libraries built into Qt are those of that source.
qt_deb=$(sed -n 's/^qt6-base //p' "$cache/complete.txt")
qt_version=${qt_deb%%+*}
grep -qF "Qt $qt_version " <<<"$notice" || fail "THIRD-PARTY-NOTICES.txt does not name Qt $qt_version"
grep -qF "apt-get source qt6-base=$qt_deb" <<<"$notice" || fail "THIRD-PARTY-NOTICES.txt does not say where qt6-base $qt_deb is"
for package in g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev; do
    deb=$(sed -n "s/^$package //p" "$cache/complete.txt")
    grep -qF "version $deb" <<<"$notice" || fail "THIRD-PARTY-NOTICES.txt does not name $package $deb"
done
grep -qF "version $(dpkg-query -W -f='${Version}' fonts-ipafont-gothic)" <<<"$notice" ||
    fail "THIRD-PARTY-NOTICES.txt does not name the fonts-ipafont-gothic version"
source_tar=$(ls "$(dirname "$cache")/downloads/qt6-base_$qt_deb"/qt6-base_*.orig.tar.xz)
debian_tar=$(ls "$(dirname "$cache")/downloads/qt6-base_$qt_deb"/qt6-base_*.debian.tar.*)
mkdir "$work/qt-source"
tar -xJf "$source_tar" -C "$work/qt-source" --strip-components=1 --wildcards \
    '*/LICENSES/LGPL-3.0-only.txt' '*/LICENSES/GPL-3.0-only.txt' '*/LICENSES/GPL-2.0-only.txt' \
    '*/LICENSES/Qt-GPL-exception-1.0.txt' \
    '*/qt_attribution.json' '*/3rdparty/*/LICENSE*' '*/3rdparty/*/LICENCE*' '*/3rdparty/*/*LICENSE*' '*/3rdparty/*/COPYING' \
    '*/3rdparty/freetype/docs/FTL.TXT' '*_LICENSE.txt' '*/LICENSE.siphash'
tar -xf "$debian_tar" -C "$work/qt-source" debian/copyright
same_as() { # file in the zip, file of the source
    cmp -s "$folder/licenses/$1" "$work/qt-source/$2" || fail "licenses/$1 is not $2 of qt6-base $qt_deb"
}
same_as Qt-LGPL-3.0.txt LICENSES/LGPL-3.0-only.txt
same_as GPL-3.0.txt LICENSES/GPL-3.0-only.txt
same_as Qt-GPL-2.0.txt LICENSES/GPL-2.0-only.txt
same_as qt6-base-debian-copyright.txt debian/copyright
t=src/3rdparty
same_as zlib.txt $t/zlib/LICENSE
same_as libpng.txt $t/libpng/LICENSE
same_as PCRE2.txt $t/pcre2/LICENCE
same_as PCRE2-SLJIT.txt $t/pcre2/LICENCE-SLJIT
same_as FreeType.txt $t/freetype/LICENSE.txt
same_as FreeType-FTL.txt $t/freetype/docs/FTL.TXT
same_as FreeType-BDF.txt $t/freetype/BDF-LICENSE.txt
same_as FreeType-PCF.txt $t/freetype/PCF-LICENSE.txt
same_as FreeType-zlib.txt $t/freetype/ZLIB-LICENSE.txt
same_as HarfBuzz.txt $t/harfbuzz-ng/COPYING
same_as TinyCBOR.txt $t/tinycbor/LICENSE
same_as double-conversion.txt $t/double-conversion/LICENSE
same_as SHA-3-brg_endian.txt $t/sha3/BRG_ENDIAN_LICENSE
same_as SHA-3-Keccak-CC0.txt $t/sha3/CC0_LICENSE
same_as BLAKE2.txt $t/blake2/COPYING
same_as RFC6234.txt $t/rfc6234/LICENSE
same_as easing.txt $t/easing/LICENSE
same_as Unicode.txt src/corelib/text/UNICODE_LICENSE.txt
same_as SipHash.txt src/corelib/tools/LICENSE.siphash
same_as qimagescale.txt src/gui/painting/QIMAGETRANSFORM_LICENSE.txt
same_as qregion.txt src/gui/painting/XCONSORTIUM_LICENSE.txt
# Each library's version in the notice is the version its qt_attribution.json gives.
for library in zlib libpng pcre2 freetype harfbuzz-ng tinycbor; do
    lib_version=$(python3 -c 'import re, sys; print(re.search(r"\"Version\": *\"([^\"+]+)", open(sys.argv[1]).read()).group(1))' \
        "$work/qt-source/$t/$library/qt_attribution.json")
    label=$(case $library in zlib) echo zlib ;; libpng) echo libpng ;; pcre2) echo PCRE2 ;; freetype) echo FreeType ;;
        harfbuzz-ng) echo HarfBuzz ;; tinycbor) echo TinyCBOR ;; esac)
    grep -qE "^ +$label $lib_version " <<<"$notice" ||
        fail "THIRD-PARTY-NOTICES.txt does not name $label $lib_version, the version in Qt's source"
done
# The runtime's and the font's licences are the Debian packages' own.
cmp -s "$folder/licenses/GCC-runtime-debian-copyright.txt" /usr/share/doc/gcc-mingw-w64-base/copyright ||
    fail "licenses/GCC-runtime-debian-copyright.txt is not gcc-mingw-w64-base's copyright"
cmp -s "$folder/licenses/mingw-w64-debian-copyright.txt" /usr/share/doc/mingw-w64-x86-64-dev/copyright ||
    fail "licenses/mingw-w64-debian-copyright.txt is not mingw-w64-x86-64-dev's copyright"
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$folder/licenses/GCC-runtime-debian-copyright.txt" ||
    fail "the GCC runtime's licence lacks its exception"
cmp -s "$folder/licenses/qt6-translations-debian-copyright.txt" /usr/share/doc/qt6-translations-l10n/copyright ||
    fail "licenses/qt6-translations-debian-copyright.txt is not qt6-translations-l10n's copyright"
same_as Qt-GPL-exception-1.0.txt LICENSES/Qt-GPL-exception-1.0.txt
grep -q "winpthreads" "$folder/licenses/mingw-w64-debian-copyright.txt" || fail "mingw-w64's licence does not cover winpthreads"
cmp -s "$folder/fonts/ipag.ttf" /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf || fail "fonts/ipag.ttf is not IPA Gothic"
grep -q "^IPAフォントライセンスv1.0" "$folder/fonts/IPA_Font_License_Agreement_v1.0.txt" &&
    [ "$(grep -c . "$folder/fonts/IPA_Font_License_Agreement_v1.0.txt")" -gt 200 ] ||
    fail "fonts/IPA_Font_License_Agreement_v1.0.txt is not the IPA Font License's text"
[ "$failures" -eq 0 ] && ok "licences: Qt's ($qt_deb), the $(grep -c '' <<<"$license_files") texts as in their sources, the notice's versions, IPA Gothic with its licence"

# Stripped: no symbols and no debugging sections. Every library that is no part of Windows is beside
# the program; the system's are known by name.
for file in "$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll; do
    short=${file#"$folder"/}
    sections=$(x86_64-w64-mingw32-objdump -h "$file")
    if grep -q '\.debug_' <<<"$sections" || ! x86_64-w64-mingw32-nm "$file" 2>&1 | grep -q 'no symbols'; then
        fail "$short is not stripped"
    fi
    while read -r dll; do
        case "${dll,,}" in
        qt6*.dll | lib*.dll)
            [ -f "$folder/$dll" ] || fail "$short loads $dll, which is not in the folder"
            ;;
        esac
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
[ "$failures" -eq 0 ] && ok "the program, libraries and plugins are stripped and load nothing missing"

echo "-- the program's resources"
# The resource types of the program (3 icon, 14 icon group, 16 version, 24 manifest), its manifest
# and its version strings, read from the file's resource section.
python3 - "$folder/zelkomo.exe" >"$work/resources" <<'EOF'
import re, struct, sys
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
optional = pe + 24
rva, size = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
table = optional + optional_size
def offset(address):
    for i in range(sections):
        virtual_size, virtual, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if virtual <= address < virtual + max(virtual_size, raw_size):
            return address - virtual + raw
    raise SystemExit("no section holds the address")
if not size:
    raise SystemExit(0)
base = offset(rva)
def entries(at):
    named, ids = struct.unpack_from("<HH", data, base + at + 12)
    for i in range(named + ids):
        yield struct.unpack_from("<II", data, base + at + 16 + 8 * i)
def leaves(at):
    for _, target in entries(at):
        if target & 0x80000000:
            yield from leaves(target & 0x7FFFFFFF)
        else:
            address, length = struct.unpack_from("<II", data, base + target)
            yield data[offset(address) : offset(address) + length]
for kind, target in entries(0):
    print("type", kind)
    for blob in leaves(target & 0x7FFFFFFF):
        if kind == 24:
            print("manifest", " ".join(blob.decode("utf-8").split()))
        if kind == 16:
            text = blob.decode("utf-16-le", "replace")
            for key in ("CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "ProductName", "ProductVersion"):
                found = re.search(key + "\0+([^\0]+)", text)
                print("version", key + "=" + (found.group(1) if found else ""))
EOF
for kind in 3 14 16 24; do
    grep -qx "type $kind" "$work/resources" || fail "zelkomo.exe has no resource of type $kind"
done
for setting in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>' \
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
    '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
    '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'; do
    grep '^manifest ' "$work/resources" | grep -qF -- "$setting" || fail "the manifest lacks $setting"
done
for field in "ProductName=Zelkomo" "FileVersion=$version" "ProductVersion=$version" \
    "LegalCopyright=$(grep -m1 '^Copyright ' LICENSE)"; do
    grep -qxF "version $field" "$work/resources" || fail "the version resource lacks $field"
done
[ "$failures" -eq 0 ] && ok "zelkomo.exe: its icon, the version $version of Zelkomo, a manifest (per-monitor DPI, long paths, UTF-8)"

# No path of the build machine in any binary, in 8-bit or UTF-16 text: not the clone's, the build's,
# Qt's cache or the home folder, nor the folder list of a Linux system.
qt_cache=$(sed -n 's/^ZELKOMO_QT_WINDOWS:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$qt_cache" ] || fail "$build/CMakeCache.txt names no ZELKOMO_QT_WINDOWS"
build_paths=("$PWD" "$(cd "$build" && pwd -P)" "$(dirname "${qt_cache:-/nonexistent/qt}")" /usr/local/share /usr/share)
[ "${HOME:-/}" != / ] && build_paths+=("$HOME")
if found=$(python3 - "$folder" "${build_paths[@]}" <<'EOF'
import os, sys
folder, paths = sys.argv[1], sys.argv[2:]
for root, _, files in os.walk(folder):
    for name in sorted(files):
        if not name.lower().endswith((".exe", ".dll")):
            continue
        data = open(os.path.join(root, name), "rb").read()
        for path in paths:
            if path.encode() in data or path.encode("utf-16-le") in data:
                print(f"{os.path.relpath(os.path.join(root, name), folder)} holds {path}")
EOF
) && [ -z "$found" ]; then
    ok "no binary holds a path of the build machine (${build_paths[*]})"
else
    fail "build paths in the binaries: ${found:-the search failed}"
fi

echo "-- the program's window under Wine"
# A display of its own, with no window manager: the program's windows are the X server's top level.
for display in $(seq 90 140); do
    [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] || break
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

# The prefix's fonts are the only ones: Latin fonts and IPA Gothic, then Latin fonts alone. Wine would
# also take every font of this machine through fontconfig; a configuration of no folders hides them.
# A home of its own, which Wine's Documents folder would otherwise be linked to.
mkdir "$work/fontconfig"
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$work/fontconfig/cache" \
    >"$work/fontconfig/fonts.conf"
export FONTCONFIG_FILE="$work/fontconfig/fonts.conf"
mkdir "$work/home"
export HOME="$work/home"
# The prefix is made with the display there, as Wine's desktop needs it.
"$wine" wineboot --init >/dev/null 2>&1
fonts="$WINEPREFIX/drive_c/windows/Fonts"
find "$fonts" -mindepth 1 -delete
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$fonts/"
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$fonts/"
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w >/dev/null 2>&1 || true
appdata=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' | head -n 1)
[ -d "$appdata" ] || {
    echo "check-windows-package.sh: the Wine prefix has no AppData\\Roaming" >&2
    exit 1
}
# The visible top-level windows titled Zelkomo, one "id width height" a line.
program_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Zelkomo$' 2>/dev/null); do
        xdotool getwindowgeometry --shell "$id" | awk -F= -v id="$id" '
            $1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print id, w, h }'
    done
}

# Starts the program of folder and waits for its window; then the result in WINDOW_RESULT:
# "box" when a second window of the program came up, "none" when no window did, else "rows" with the
# drop-down's rows written to rows-<run>-<n>.gray (pictures of 8-bit grey, "width height" in
# rows-<run>.size).
runs=0
look_at() { # folder [argument...]
    local folder=$1
    shift
    runs=$((runs + 1))
    # Ended by wineserver -k below; the shell's word of the kill goes nowhere.
    (cd "$folder" && "$wine" zelkomo.exe "$@" >"$work/program-$runs.log" 2>&1) 2>/dev/null &
    local program=$! main="" windows=""
    # The first start in a new prefix takes Wine longest.
    for _ in $(seq 240); do
        windows=$(program_windows)
        main=$(awk '$2 == 449 && $3 == 407 { print $1 }' <<<"$windows")
        [ -n "$windows" ] && [ -z "$main" ] && break # a box before the window
        [ -n "$main" ] && break
        sleep 0.5
    done
    # A box raised while the window starts comes up within moments of it.
    sleep 2
    windows=$(program_windows)
    main=$(awk '$2 == 449 && $3 == 407 { print $1 }' <<<"$windows")
    if [ "$(grep -c . <<<"$windows")" -gt 1 ] || { [ -n "$windows" ] && [ -z "$main" ]; }; then
        WINDOW_RESULT=box
    elif [ -z "$main" ]; then
        WINDOW_RESULT=none
    else
        [ -n "${ZELKOMO_CHECK_SHOTS:-}" ] && import -window "$main" "$ZELKOMO_CHECK_SHOTS/window-$runs.png"
        # The character list, 289 by 20 pixels at 16,45 in the window.
        xdotool mousemove --window "$main" 150 55 click 1
        local popup=""
        for _ in $(seq 40); do
            popup=$(program_windows | awk -v main="$main" '$1 != main && $2 == 289 { print $1 }')
            [ -n "$popup" ] && break
            sleep 0.25
        done
        if [ -z "$popup" ]; then
            WINDOW_RESULT=none
        else
            sleep 0.5
            import -window "$popup" -colorspace gray -depth 8 "gray:$work/rows-$runs.raw"
            xdotool getwindowgeometry --shell "$popup" | awk -F= '
                $1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print w, h }' >"$work/rows-$runs.size"
            WINDOW_RESULT=rows
        fi
    fi
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    wait "$program" || true
}

# The text rows of a drop-down's picture of items rows: the rows of items of one height (the font's
# line and a margin) inside a frame of 2, each without the frame and the focus rectangle's lines, as
# lines of hex. Empty rows are left out.
text_rows() { # run items
    python3 - "$work/rows-$1.raw" "$(cat "$work/rows-$1.size")" "$2" <<'EOF'
import sys
pixels = open(sys.argv[1], "rb").read()
width, height = (int(v) for v in sys.argv[2].split())
top = 2
item = (height - 2 * top) // int(sys.argv[3])
for start in range(top, height - top - item + 1, item):
    rows = [pixels[y * width + 3 : (y + 1) * width - 3] for y in range(start + 1, start + item - 1)]
    if any(min(row) < 128 for row in rows):
        print("".join(row.hex() for row in rows))
EOF
}

sample_rows=""
sample_lines=$(grep -c . "$folder/chr.txt")
look_at "$folder"
if [ "$WINDOW_RESULT" = rows ]; then
    sample_rows=$(text_rows "$runs" "$sample_lines")
    count=$(grep -c . <<<"$sample_rows" || true)
    distinct=$(sort -u <<<"$sample_rows" | grep -c . || true)
    lines=$(grep -c . "$folder/chr.txt")
    if [ "$count" -eq "$lines" ] && [ "$distinct" -eq "$lines" ]; then
        ok "the unzipped folder: the window, no box, $count distinct rows of text in the character list"
    else
        fail "the unzipped folder: $count rows of text ($distinct distinct) for the $lines lines of chr.txt"
    fi
else
    fail "the unzipped folder: $WINDOW_RESULT"
fi

# The same lines in the reverse order give the same rows in the reverse order: they are the lines.
cp -r "$folder" "$work/reversed"
tac "$folder/chr.txt" >"$work/reversed/chr.txt"
look_at "$work/reversed"
if [ "$WINDOW_RESULT" = rows ] && [ -n "$sample_rows" ] && [ "$(text_rows "$runs" "$sample_lines")" = "$(tac <<<"$sample_rows")" ]; then
    ok "chr.txt reversed: the same rows, reversed"
else
    fail "chr.txt reversed: $WINDOW_RESULT, not the sample's rows reversed"
fi

# Without chr.txt beside the program, the data in %APPDATA%\zelkomo.
cp -r "$folder" "$work/elsewhere"
mkdir "$appdata/zelkomo"
for file in zelkomo.ini chr.txt $(cut -c1-8 "$folder/chr.txt" | sed 's/ *$//; s/$/.txt/'); do
    mv "$work/elsewhere/$file" "$appdata/zelkomo/"
done
look_at "$work/elsewhere"
if [ "$WINDOW_RESULT" = rows ] && [ -n "$sample_rows" ] && [ "$(text_rows "$runs" "$sample_lines")" = "$sample_rows" ]; then
    ok "the data in %APPDATA%\\zelkomo: the sample's rows"
else
    fail "the data in %APPDATA%\\zelkomo: $WINDOW_RESULT, not the sample's rows"
fi

# The same check sees a box: no chr.txt anywhere.
rm -r "$appdata/zelkomo"
look_at "$work/elsewhere"
if [ "$WINDOW_RESULT" = box ]; then
    ok "no chr.txt anywhere: the box"
else
    fail "no chr.txt anywhere: $WINDOW_RESULT, not seen as a box"
fi

echo "-- the window without a Japanese font"
# IPA Gothic out of the prefix, and none through fontconfig: the program takes the one beside it, and
# the character list shows the very rows it shows with the font installed. Without the font beside
# it either, the rows differ (boxes), so the check would see a zip without the font.
rm "$fonts/ipag.ttf"
look_at "$folder"
if [ "$WINDOW_RESULT" = rows ] && [ -n "$sample_rows" ] && [ "$(text_rows "$runs" "$sample_lines")" = "$sample_rows" ]; then
    ok "no Japanese font in Windows: the sample's rows as with IPA Gothic installed, in the font beside the program"
else
    fail "no Japanese font in Windows: $WINDOW_RESULT, not the sample's rows"
fi
cp -r "$folder" "$work/no-font"
rm "$work/no-font/fonts/ipag.ttf"
look_at "$work/no-font"
if [ "$WINDOW_RESULT" = rows ] && [ -n "$sample_rows" ] && [ "$(text_rows "$runs" "$sample_lines")" != "$sample_rows" ]; then
    ok "no Japanese font anywhere: other rows, so the check tells the font from its absence"
else
    fail "no Japanese font anywhere: $WINDOW_RESULT, the same rows as with a font"
fi
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$fonts/"

echo "-- a session with the file dialogs, and the registry"
# The keys and values of the prefix's registry, one a line, without Wine's time stamps.
registry() {
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    python3 - "$WINEPREFIX" <<'EOF' | sort
import pathlib, re, sys
for name in ("system.reg", "user.reg", "userdef.reg"):
    key = None
    for line in (pathlib.Path(sys.argv[1]) / name).read_text(errors="replace").splitlines():
        if line.startswith("["):
            key = re.sub(r"\] [0-9]+$", "]", line)
            print(name, key)
        elif line and not line.startswith((";", "#", "WINE REGISTRY")):
            print(name, key, line)
EOF
}
# The window titled caption, waited for. (xdotool's search does not match Japanese names.)
dialog_window() {
    local id
    for _ in $(seq 60); do
        for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
            if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
                echo "$id"
                return
            fi
        done
        sleep 0.25
    done
}
# Keys to the window: a click on a spot of it that does nothing gives it the keyboard first, as there
# is no window manager to.
keys_to() { # window x y keys...
    local window=$1 x=$2 y=$3
    shift 3
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.3
    xdotool key "$@"
}
# Answers the set-up dialog titled caption: the name typed in place of the one proposed, unless
# empty, then Enter. Its tool bar's empty end is the spot clicked.
answer_dialog() { # caption name
    local dialog
    dialog=$(dialog_window "$1")
    [ -n "$dialog" ] || return 1
    sleep 0.5
    keys_to "$dialog" 500 15 ctrl+a
    [ -z "$2" ] || xdotool type --delay 20 "$2"
    xdotool key Return
}
# Waits for file to be there.
file_made() {
    for _ in $(seq 40); do
        [ -f "$1" ] && return 0
        sleep 0.25
    done
    return 1
}
documents=$(cd "$appdata/../.." && pwd)/Documents
saves="$WINEPREFIX/drive_c/saves"
mkdir -p "$saves"
# One start before the session, so that what Wine records at the first start of a program is not
# taken for the program's.
look_at "$folder"
registry >"$work/registry-before"
(cd "$folder" && "$wine" zelkomo.exe >"$work/session.log" 2>&1) 2>/dev/null &
session=$!
main=""
for _ in $(seq 120); do
    main=$(program_windows | awk '$2 == 449 && $3 == 407 { print $1 }')
    [ -n "$main" ] && break
    sleep 0.5
done
session_ok=0
if [ -n "$main" ]; then
    sleep 1
    # The window's empty spot: right of the character list, above the line count.
    saved=""
    keys_to "$main" 400 100 ctrl+s
    if answer_dialog 'セットアップを保存' ''; then
        for _ in $(seq 40); do
            saved=$(find "$documents/" -maxdepth 1 -name '*.json' | head -n 1)
            [ -n "$saved" ] && break
            sleep 0.25
        done
    fi
    if [ -n "$saved" ]; then
        ok "the set-up dialog opens in Documents: $(basename "$saved") saved there"
        keys_to "$main" 400 100 ctrl+s
        answer_dialog 'セットアップを保存' 'C:\saves\second.json' || true
        if file_made "$saves/second.json"; then
            keys_to "$main" 400 100 ctrl+s
            answer_dialog 'セットアップを保存' '' || true
            if file_made "$saves/$(basename "$saved")"; then
                ok "then where the last set-up went: $(basename "$saved") saved into C:\saves"
                session_ok=1
            else
                fail "the next set-up dialog did not open where the last set-up went"
            fi
        else
            fail "a set-up typed as C:\saves\second.json was not saved there"
        fi
        keys_to "$main" 400 100 ctrl+o
        if answer_dialog 'セットアップを開く' 'second.json'; then
            # A box stays; a window of the program going away as the dialog closes does not.
            alone=0
            for _ in 1 2 3; do
                sleep 2
                [ "$(program_windows | grep -c .)" -eq 1 ] && alone=1 && break
            done
            [ -n "${ZELKOMO_CHECK_SHOTS:-}" ] && import -window root "$ZELKOMO_CHECK_SHOTS/opened.png"
            [ "$alone" -eq 1 ] || fail "opening C:\saves\second.json raised a box: windows $(program_windows | tr '\n' ' ')"
        else
            fail "Ctrl+O showed no set-up dialog"
        fi
    else
        fail "Ctrl+S saved no set-up into Documents ($documents)"
    fi
    [ -n "${ZELKOMO_CHECK_SHOTS:-}" ] && import -window root "$ZELKOMO_CHECK_SHOTS/session.png"
    keys_to "$main" 400 100 ctrl+q
    for _ in $(seq 40); do
        kill -0 "$session" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$session" 2>/dev/null && fail "Ctrl+Q did not end the session"
else
    fail "the session's window did not come up"
fi
wait "$session" 2>/dev/null || true
registry >"$work/registry-after"
# What the system's own dialog records (its recent folders and files, its view, under the shell's
# Explorer key) is the system's; Wine writes
# the date of its display driver at every start.
changes=$(diff "$work/registry-before" "$work/registry-after" | grep '^[<>]' |
    grep -v -e 'CurrentVersion\\\\Explorer\\\\' -e '"DriverDateData"=' || true)
if grep -qi qtproject "$work/registry-after"; then
    fail "the registry holds a QtProject key after the session"
elif [ -n "$changes" ]; then
    fail "the session changed the registry:"$'\n'"$changes"
elif [ "$session_ok" -eq 1 ]; then
    ok "the registry after the session is as before it, but for the system dialog's recent folders"
fi

echo "-- a set-up in a folder with a Japanese name"
# Given on the command line, as Explorer gives a file dropped on the program: it opens without a box,
# and the same name without the file shows the box that says it cannot be opened.
if [ -f "$saves/second.json" ]; then
    japanese="$WINEPREFIX/drive_c/ゲーム のデータ"
    mkdir -p "$japanese"
    cp "$saves/second.json" "$japanese/セット 1.json"
    look_at "$folder" 'C:\ゲーム のデータ\セット 1.json'
    if [ "$WINDOW_RESULT" = rows ]; then
        ok "C:\ゲーム のデータ\セット 1.json opens without a box"
    else
        fail "C:\ゲーム のデータ\セット 1.json: $WINDOW_RESULT, not the window alone"
    fi
    rm "$japanese/セット 1.json"
    look_at "$folder" 'C:\ゲーム のデータ\セット 1.json'
    [ "$WINDOW_RESULT" = box ] || fail "a missing C:\ゲーム のデータ\セット 1.json: $WINDOW_RESULT, not seen as a box"
else
    fail "no set-up saved in the session to open from a Japanese folder"
fi

if [ "$failures" -gt 0 ]; then
    echo "Windows zip: $failures check(s) failed" >&2
    exit 1
fi
echo "Windows zip: all checks passed"
