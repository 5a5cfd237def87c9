#!/usr/bin/env bash
# Renders every page and dialog in every language offscreen, and the drives page with its scans,
# then refreshes the pictures the README shows (docs/screenshots). Usage: scripts/screenshots.sh [FOLDER-FOR-ALL-PICTURES]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev --target korvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
all=${1:-$work/all}
XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen build/dev/korvane --screenshots "$all"
XDG_RUNTIME_DIR=$work build/dev/korvane --drives-screenshots "$all"
mkdir -p docs/screenshots
for name in welcome about dialog-confirm dialog-error update-offer update-error; do
    for code in en de; do
        cp "$all/$name-$code.png" docs/screenshots/
    done
done
for name in drives-scans-en drives-scans-de delete-confirm-de delete-done-de delete-confirm-es \
    delete-failed-es results-es; do
    cp "$all/$name.png" docs/screenshots/
done
