#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Korvane and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/korvane "$@"
