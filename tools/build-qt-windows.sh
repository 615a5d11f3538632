#!/usr/bin/env bash
# Cross-builds Qt for 64-bit Windows from Debian's own qt6-base source, and GoogleTest from
# /usr/src/googletest, into a cache folder outside the clone, where it is kept:
#   ${ZELKOMO_CACHE:-${XDG_CACHE_HOME:-~/.cache}/zelkomo}/qt-windows-<key>/
#       qt/           Core, Gui, Widgets, Test, the windows and offscreen platform plugins, the Vista style
#       googletest/   GoogleTest and GoogleMock, static
#       translations/qtbase_ja.qm   Qt's own texts in Japanese, from qt6-translations-l10n
#       toolchain/    the CMake toolchain file both were built with
# The key is made of the Qt version, the mingw-w64 versions and a hash of the configure line and the
# toolchain file, so a change to any of them builds a new folder. When the folder is complete, nothing
# is done.
#   tools/build-qt-windows.sh [JOBS]      builds what is missing, then prints the folder
#   tools/build-qt-windows.sh --print     only prints the folder (built or not)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

print_only=0
jobs=$(nproc)
case "${1:-}" in
    --print) print_only=1 ;;
    '') ;;
    *) jobs=$1 ;;
esac

cache_root=${ZELKOMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelkomo}
toolchain_src=$repo/cmake/mingw-w64-x86_64.cmake

version_of() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null || {
        echo "build-qt-windows.sh: $1 is not installed (tools/install-deps.sh --windows)" >&2
        exit 1
    }
}
# The cross-built Qt must be the version of the host tools (moc, rcc, uic) it is used with.
qt_deb_version=$(version_of qt6-base-dev-tools)
qt_version=${qt_deb_version%%+*}
qt_version=${qt_version%%-*}
gcc_deb_version=$(version_of g++-mingw-w64-x86-64-posix)
crt_deb_version=$(version_of mingw-w64-x86-64-dev)
gtest_deb_version=$(version_of googletest)

# As proven to build from Debian's source with no patch: no ICU, OpenGL, D-Bus or zstd; the bundled
# zlib, PCRE, libpng, FreeType (the offscreen platform needs it) and HarfBuzz; no SQL, network,
# print support, Concurrent or XML; no tablet events (Debian's tarball drops the wintab header).
# Nor the plugins the program does not ship: the Direct2D platform (an eighth of the build; the
# DirectWrite fonts of the windows platform stay, they need only the direct2d feature) and the GIF and
# ICO image formats. Nor what neither the program nor its tests use: Vulkan, the Fusion style, session
# management, PDF, the Markdown and ODF text formats, the Android deployment tool.
configure_options=(
    -release -shared -nomake examples -nomake tests
    -no-icu -no-opengl -no-dbus -no-zstd -no-feature-vulkan
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -no-libjpeg
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-feature-tabletevent
    -no-feature-direct2d1_1 -no-feature-gif -no-feature-ico
    -no-feature-style-fusion -no-feature-sessionmanager -no-feature-pdf
    -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-textodfwriter
    -no-feature-androiddeployqt
    -xplatform win32-g++
    -qt-host-path /usr
)
configure_cmake_options=(
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)
# The DLLs name their sources in assertion messages (__FILE__): as paths under qtbase/, so that no
# folder of the build machine is in them. The work folder is made from the key, so the key holds the
# flags with <work> in its place.
prefix_map_note="-ffile-prefix-map=<work>/src/=qtbase/ -ffile-prefix-map=<work>/build/=qtbase-build/"

key_text=$(
    printf 'qt6-base %s\ng++-mingw-w64-x86-64-posix %s\nmingw-w64-x86-64-dev %s\ngoogletest %s\n' \
        "$qt_deb_version" "$gcc_deb_version" "$crt_deb_version" "$gtest_deb_version"
    printf 'configure %s -- %s\n' "${configure_options[*]}" "${configure_cmake_options[*]}"
    printf '%s\n' "$prefix_map_note"
    cat "$toolchain_src"
)
key_hash=$(printf '%s' "$key_text" | sha256sum | cut -c1-12)
gcc_version=${gcc_deb_version%%-*}
crt_version=${crt_deb_version%%-*}
dest=$cache_root/qt-windows-$qt_version-gcc$gcc_version-mingw$crt_version-$key_hash
stamp=$dest/complete.txt

if [ "$print_only" -eq 1 ]; then
    echo "$dest"
    exit 0
fi

mkdir -p "$cache_root"
# One build at a time, even from several clones.
exec 9>"$cache_root/.qt-windows.lock"
flock 9

if [ -f "$stamp" ]; then
    echo "$dest"
    exit 0
fi

start=$(date +%s)
work=$dest.work
rm -rf "$dest" "$work"
mkdir -p "$work" "$dest/toolchain" "$dest/translations"
log=$work/build.log
echo "Building Qt $qt_version for Windows into $dest (log: $log)" >&2

fail() {
    echo "build-qt-windows.sh: $1 failed; the end of $log:" >&2
    tail -n 60 "$log" >&2
    exit 1
}

cp "$toolchain_src" "$dest/toolchain/mingw-w64-x86_64.cmake"
toolchain=$dest/toolchain/mingw-w64-x86_64.cmake

# Qt's Japanese texts are plain data, the same for every platform.
cp /usr/share/qt6/translations/qtbase_ja.qm "$dest/translations/" ||
    { echo "build-qt-windows.sh: qtbase_ja.qm missing (qt6-translations-l10n)" >&2; exit 1; }

# Debian's source of exactly the host tools' version, through a private apt configuration: a copy of
# the machine's own sources with deb-src in place of deb. The system's apt configuration is untouched.
downloads=$cache_root/downloads/qt6-base_$qt_deb_version
if ! ls "$downloads"/*.dsc >/dev/null 2>&1; then
    apt_dir=$work/apt
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
    fi
    for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        case "$f" in
            *.sources) sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")" ;;
            *.list) sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")" ;;
        esac
    done
    apt_options=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
        -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${apt_options[@]}" update >>"$log" 2>&1 || fail "apt-get update (deb-src)"
    mkdir -p "$downloads.partial"
    (cd "$downloads.partial" &&
        apt-get "${apt_options[@]}" source --download-only "qt6-base=$qt_deb_version") >>"$log" 2>&1 ||
        fail "apt-get source qt6-base=$qt_deb_version"
    rm -rf "$downloads"
    mv "$downloads.partial" "$downloads"
fi
(cd "$work" && dpkg-source -x "$downloads"/qt6-base_*.dsc src) >>"$log" 2>&1 || fail "dpkg-source -x"

echo "Configuring Qt" >&2
prefix_maps=${prefix_map_note//<work>/$work}
mkdir -p "$work/build"
(cd "$work/build" &&
    "$work/src/configure" -prefix "$dest/qt" "${configure_options[@]}" -- \
        -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${configure_cmake_options[@]}" \
        -DCMAKE_C_FLAGS="$prefix_maps" -DCMAKE_CXX_FLAGS="$prefix_maps") >>"$log" 2>&1 ||
    fail "Qt's configure"
echo "Building Qt with $jobs jobs" >&2
cmake --build "$work/build" --parallel "$jobs" >>"$log" 2>&1 || fail "Qt's build"
cmake --install "$work/build" >>"$log" 2>&1 || fail "Qt's install"
for f in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll \
    plugins/platforms/qwindows.dll plugins/platforms/qoffscreen.dll \
    plugins/styles/qwindowsvistastyle.dll; do
    [ -f "$dest/qt/$f" ] || fail "Qt's install of $f"
done

echo "Building GoogleTest" >&2
cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$dest/googletest" \
    -DBUILD_GMOCK=ON >>"$log" 2>&1 || fail "GoogleTest's configure"
cmake --build "$work/googletest" --parallel "$jobs" >>"$log" 2>&1 || fail "GoogleTest's build"
cmake --install "$work/googletest" >>"$log" 2>&1 || fail "GoogleTest's install"

printf '%s\n' "$key_text" >"$stamp.partial"
mv "$stamp.partial" "$stamp"
rm -rf "$work"
echo "Qt for Windows built in $(($(date +%s) - start)) s, $(du -sh "$dest" | cut -f1)" >&2
echo "$dest"
