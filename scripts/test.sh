#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Korvane with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev -j2
