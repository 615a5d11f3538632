#!/usr/bin/env bash
# Makes the Windows zip with cpack in the cross build (tools/build-windows.sh) and checks it: it holds
# one folder with exactly the expected files; the program, libraries and plugins are stripped and
# every library they load is in the folder or is the system's; and, unzipped into an empty Wine prefix
# with only IPA Gothic in its Fonts folder, the program opens on the windows platform under Xvfb with
# the sample characters and no box.
#
# What the window shows is read from the screen, without OCR: a box is a second top-level window of
# the program (it has the program's title); the characters are the rows of the character list's
# drop-down, opened by a click. Their pictures must be three distinct rows of text, come back in the
# reverse order from a chr.txt of the same lines reversed, and again from %APPDATA%\zelkomo when the
# program's folder has no chr.txt. With chr.txt nowhere the check must see the box.
#
# Usage: tools/check-windows-package.sh [build-dir] [jobs]     (defaults: build-windows, nproc)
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

tools/build-windows.sh "$build" "$jobs" >/dev/null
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
{
    for dir in platforms styles translations; do echo "$name/$dir/"; done
    for file in zelkomo.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll \
        libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_ja.qm \
        LICENSE README.txt $sample_files; do
        echo "$name/$file"
    done
} | sort >"$work/expected"
unzip -Z1 "$zip" | sort >"$work/listed"
if diff -u "$work/expected" "$work/listed"; then
    ok "the zip holds one folder $name/ with the $(grep -vc '/$' "$work/listed") expected files and no others"
else
    fail "zip contents differ (- expected, + in the zip)"
fi
unzip -q "$zip" -d "$work/unzipped"
folder="$work/unzipped/$name"
cmp -s packaging/windows/README.txt "$folder/README.txt" || fail "README.txt is not packaging/windows/README.txt"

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

# The prefix is made with the display there, as Wine's desktop needs it.
"$wine" wineboot --init >/dev/null 2>&1
fonts="$WINEPREFIX/drive_c/windows/Fonts"
find "$fonts" -mindepth 1 -delete
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$fonts/"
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
look_at() {
    local folder=$1
    runs=$((runs + 1))
    # Ended by wineserver -k below; the shell's word of the kill goes nowhere.
    (cd "$folder" && "$wine" zelkomo.exe >"$work/program-$runs.log" 2>&1) 2>/dev/null &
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

# The text rows of a drop-down's picture: the rows of items 12 pixels high inside a frame of 2,
# each without the frame and the focus rectangle's lines, as lines of hex. Empty rows are left out.
text_rows() { # run
    python3 - "$work/rows-$1.raw" "$(cat "$work/rows-$1.size")" <<'EOF'
import sys
pixels = open(sys.argv[1], "rb").read()
width, height = (int(v) for v in sys.argv[2].split())
top, item = 2, 12
for start in range(top, height - top - item + 1, item):
    rows = [pixels[y * width + 3 : (y + 1) * width - 3] for y in range(start + 1, start + item - 1)]
    if any(min(row) < 128 for row in rows):
        print("".join(row.hex() for row in rows))
EOF
}

sample_rows=""
look_at "$folder"
if [ "$WINDOW_RESULT" = rows ]; then
    sample_rows=$(text_rows "$runs")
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
if [ "$WINDOW_RESULT" = rows ] && [ -n "$sample_rows" ] && [ "$(text_rows "$runs")" = "$(tac <<<"$sample_rows")" ]; then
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
if [ "$WINDOW_RESULT" = rows ] && [ -n "$sample_rows" ] && [ "$(text_rows "$runs")" = "$sample_rows" ]; then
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

if [ "$failures" -gt 0 ]; then
    echo "Windows zip: $failures check(s) failed" >&2
    exit 1
fi
echo "Windows zip: all checks passed"
