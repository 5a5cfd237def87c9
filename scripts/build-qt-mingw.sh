#!/usr/bin/env bash
# Cross-builds the Qt that the Windows GUI links against, from Debian's own Qt sources, with
# Debian's native Qt of the same version as host tools. Only the modules Korvane uses are built.
# The result lives outside the repository, keyed by version and options, so a machine pays for
# it once; a run that finds it complete does nothing.
#
# Qt is shared: korvane.exe loads Qt's DLLs and plugins from its own folder, so a user can replace
# them, as Qt's LGPL asks. Only Qt's base modules are built (Core, Gui, Widgets, Network, Test).
#
# Usage: scripts/build-qt-mingw.sh [--print-prefix]
#   --print-prefix   print the install folder and exit (does not build)
# Environment: KORVANE_QT_CACHE (default ~/.cache/korvane), JOBS (default 2).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
qt_version=6.4.2
# Each module's source package, pinned to the version Debian installs natively for the host tools.
modules=(qt6-base=6.4.2+dfsg-10)
toolchain="$repo/cmake/qt-mingw-toolchain.cmake"
host_cmake=/usr/lib/x86_64-linux-gnu/cmake

base_options=(
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake"
    -DBUILD_SHARED_LIBS=ON
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_opengl=OFF
    -DINPUT_opengl=no
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_testlib=ON
    -DFEATURE_network=ON
    -DFEATURE_schannel=ON
    -DFEATURE_openssl=OFF
    -DINPUT_openssl=no
    -DFEATURE_tabletevent=OFF
    # The platform plugin uses Direct2D's font database whenever DirectWrite 3 is on, so both go
    # together; GDI's font database is what the plugin falls back to.
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    -DFEATURE_pkg_config=OFF
)

cache=${KORVANE_QT_CACHE:-$HOME/.cache/korvane}
key=$( (
    echo "${modules[*]} ${base_options[*]}"
    cat "$toolchain"
) | sha256sum | cut -c1-12)
prefix="$cache/qt-$qt_version-mingw-$key"

if [[ "${1:-}" == "--print-prefix" ]]; then
    echo "$prefix"
    exit 0
fi
if [[ -f "$prefix/.complete" ]]; then
    echo "Qt for Windows already built: $prefix"
    exit 0
fi

"$repo/scripts/setup-debian.sh" windows-gui
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

# Source packages come from the same mirror as the binary ones.
src_list=/etc/apt/sources.list.d/korvane-deb-src.sources
if [[ ! -f "$src_list" ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        "${sudo_cmd[@]}" tee "$src_list" >/dev/null
    "${sudo_cmd[@]}" apt-get update -qq
fi

work="$cache/qt-$qt_version-mingw-$key.work"
mkdir -p "$work/src" "$prefix"
cp "$toolchain" "$prefix/mingw-toolchain.cmake"
jobs=${JOBS:-2}
stamp() { echo "[$(date -u +%H:%M:%S)] $*"; }
started=$(date +%s)

# Each module is fetched, built and installed in turn; one already installed is skipped, so an
# interrupted run resumes where it stopped.
for pinned in "${modules[@]}"; do
    module=${pinned%%=*}
    [[ -f "$prefix/.installed-$module" ]] && continue
    if ! compgen -G "$work/src/$module-$qt_version*/" >/dev/null; then
        stamp "$module: fetch sources"
        (cd "$work/src" && apt-get source -qq "$pinned" >/dev/null) || {
            echo "build-qt-mingw: the mirror gives no source package $pinned" >&2
            exit 1
        }
    fi
    source=$(compgen -G "$work/src/$module-$qt_version*/" | head -n1)
    stamp "$module: configure"
    if [[ "$module" == qt6-base ]]; then
        cmake -S "$source" -B "$work/build/$module" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-toolchain.cmake" \
            -DCMAKE_INSTALL_PREFIX="$prefix" "${base_options[@]}" >"$work/$module-configure.log"
    else
        "$prefix/bin/qt-cmake" -S "$source" -B "$work/build/$module" -G Ninja \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF >"$work/$module-configure.log"
    fi
    stamp "$module: build"
    cmake --build "$work/build/$module" -j "$jobs"
    cmake --install "$work/build/$module" >/dev/null
    touch "$prefix/.installed-$module"
done

touch "$prefix/.complete"
stamp "done in $(($(date +%s) - started)) s; installed $(du -sh "$prefix" | cut -f1) in $prefix"
echo "The sources and build tree in $work can be removed."
