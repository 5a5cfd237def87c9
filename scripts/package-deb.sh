#!/usr/bin/env bash
# Builds the release program and packs it as a Debian package; prints the package's path.
# Usage: scripts/package-deb.sh [OUTPUT_FOLDER]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-build/package}")

scripts/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release
mkdir -p "$output"
cpack -G DEB --config build/release/CPackConfig.cmake -B "$output" >/dev/null
rm -rf "$output/_CPack_Packages"
ls "$output"/korvane_*.deb
