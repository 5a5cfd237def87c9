#!/usr/bin/env bash
# Cross-builds the engine and its tests for Windows with MinGW-w64 and runs the tests under Wine,
# in the throw-away prefix of scripts/wine-sandbox.sh under the build folder, which cannot reach
# the host's files; TEMP lies on its S: drive, so every scratch folder of a test does too.
# Arguments go to ctest (`-R UpdateDescription` runs only those tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh windows

cmake --preset windows >/dev/null
cmake --build --preset windows

# shellcheck source=scripts/wine-sandbox.sh
source scripts/wine-sandbox.sh
trap wine_sandbox_stop EXIT
sandbox="$PWD/build/windows/wine-sandbox"
wine_sandbox_create "$sandbox"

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

# Every test runs once: a test that fails, fails the leg. Only a program that ends before its
# first line of output (a Wine start-up fault, about once in ten runs, never twice in a row) is
# started once more by scripts/wine-sandboxed.sh, and every such retry is listed here.
export KORVANE_WINE_RETRY_SILENT=1
status=0
ctest --preset windows -j2 "$@" || status=$?
wine_sandbox_report_retries
exit "$status"
