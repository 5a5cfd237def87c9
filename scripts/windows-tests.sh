#!/usr/bin/env bash
# Cross-builds the engine and its tests for Windows with MinGW-w64 and runs the tests under Wine,
# in a throw-away prefix under the build folder that cannot reach the host's files:
#   - HOME points at a scratch folder before Wine first starts, so the user-folder links that a new
#     prefix makes (Desktop, Documents, Downloads, ...) lead only there; they are then replaced by
#     real folders;
#   - the Z: drive (which maps "/") is removed; the only other drive, S:, maps a scratch folder,
#     and TEMP points there, so every scratch folder of a test lies on S:.
# scripts/wine-sandboxed.sh checks all of that again before each test starts. Arguments go to
# ctest (`-R UpdateDescription` runs only those tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh windows

cmake --preset windows >/dev/null
cmake --build --preset windows

sandbox="$PWD/build/windows/wine-sandbox"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [[ -d "$sandbox/prefix" ]]; then
    WINEPREFIX="$sandbox/prefix" "$wineserver" -k 2>/dev/null || true
fi
rm -rf "$sandbox"
mkdir -p "$sandbox/home" "$sandbox/scratch" "$sandbox/prefix"

export HOME="$sandbox/home" WINEPREFIX="$sandbox/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$sandbox/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

# Wine's service processes inherit the output of whoever starts them first: start them here, with
# their output discarded, so ctest never waits on them.
cleanup() { "$wineserver" -k 2>/dev/null || true; }
trap cleanup EXIT
"$wineserver" -p
"$wine" wineboot --init </dev/null >/dev/null 2>&1

while IFS= read -r -d '' link; do
    rm "$link"
    mkdir "$link"
done < <(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -print0)
for drive in "$WINEPREFIX"/dosdevices/?:; do
    [[ "${drive##*/}" == "c:" ]] || rm "$drive"
done
ln -s ../../scratch "$WINEPREFIX/dosdevices/s:"

# Links cannot be made from inside Wine; the walk and reparse-point tests read these (S:\links).
links="$sandbox/scratch/links"
mkdir -p "$links/tree/real" "$links/target"
head -c 3000 /dev/zero >"$links/target/outside.bin"
head -c 1000 /dev/zero >"$links/tree/real/inside.bin"
ln -s ../target "$links/tree/dirlink"
ln -s ../target/outside.bin "$links/tree/filelink"
# One deletion test empties this copy of its own.
mkdir -p "$links/deletion/collected/sub"
head -c 10 /dev/zero >"$links/deletion/collected/own.bin"
ln -s ../../target/outside.bin "$links/deletion/collected/filelink"
ln -s ../../../target "$links/deletion/collected/sub/dirlink"
ln -s ../target "$links/deletion/collectedlink"
printf '%s' "$sandbox" >"$WINEPREFIX/korvane-sandbox"

# The drive manager read the drives when the prefix was made: start Wine again so that it lists S:
# and no longer Z:.
"$wineserver" -k
"$wineserver" -w
"$wineserver" -p
"$wine" wineboot </dev/null >/dev/null 2>&1

# Windows 10 is the version the program is written for; TEMP on S: keeps test files there.
run() { (cd "$sandbox/scratch" && "$wine" "$@" </dev/null >/dev/null 2>&1); }
run winecfg -v win10
run reg add 'HKCU\Environment' /v TEMP /d 'S:\' /f
run reg add 'HKCU\Environment' /v TMP /d 'S:\' /f

# Now and then a test program under Wine ends before its first line of output (seen about once in
# ten runs, never twice in a row for one test); a second start tells that apart from a failing test,
# which fails both times.
ctest --preset windows -j2 --repeat until-pass:2 "$@"
