#!/usr/bin/env bash
# The Debian package of the build tree: lintian finds no error in it, it installs with dpkg into a
# scratch root, and the program installed there finds its translations and scans.
# Usage: deb-test.sh BUILD_DIR
set -uo pipefail
build=$1
# shellcheck source=tests/package/package-support.sh
source "$(dirname "$0")/package-support.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack exits"; exit 1; }
debs=("$scratch"/out/korvane_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { fail "no single package: ${debs[*]}"; exit 1; }
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6network6 libsystemd0 libstdc++6; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Qt Charts is GPL only, which the program's licence does not allow, and the artwork is rendered
# at build time: neither module may be linked.
for library in libqt6charts6 libqt6svg6 libqt6svgwidgets6; do
    grep -q "\b$library\b" <<<"$depends" && fail "Depends has $library: $depends"
done

# Lintian's warnings are shown; its errors fail the test.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian finds errors"

# An empty dpkg database of its own makes the scratch root a system dpkg can install into. The
# dependencies are the host's libraries, which the scratch database does not know; a user other
# than root may install there and may lack the system folders in PATH.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log="$scratch/dpkg.log" --force-depends --force-not-root --force-bad-path \
    -i "$deb" >"$scratch/dpkg.out" 2>&1 || { cat "$scratch/dpkg.out" >&2; fail "dpkg -i exits"; }
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}\n' korvane | grep -qx "install ok installed" ||
    fail "dpkg does not list korvane as installed"

check_installed_program "$root/usr/bin/korvane" "$root/usr/share/korvane/languages"
exit $failed
