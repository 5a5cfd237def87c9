#!/usr/bin/env bash
# Drives the real Korvane window under Xvfb with xdotool: a folder that is the top of an NTFS
# volume (an image made with mkntfs and mounted with ntfs-3g) is scanned through the volume's
# table, and its entry says "Fast scan". Screenshot: docs/screenshots/drives-fast-scan.png when
# given docs/screenshots as the folder.
# Usage: scripts/demo-fast-scan.sh [BINARY] [SCREENSHOT-FOLDER]   (as root: it mounts)
# Needs xvfb, xdotool, imagemagick, ntfs-3g. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-support.sh
begin_demo fast-scan "${1:-}" "${2:-}"
failed=0

volume="$scratch/volume"
mkdir -p "$volume"
truncate -s 64M "$scratch/ntfs.img"
mkntfs -F -q -f -L Card "$scratch/ntfs.img" >/dev/null 2>&1
ntfs-3g "$scratch/ntfs.img" "$volume"
demo_cleanup() { umount "$volume" 2>/dev/null || umount -l "$volume" 2>/dev/null || true; }
mkdir -p "$volume/Photos/2026" "$volume/Music"
head -c 3000000 /dev/urandom >"$volume/Photos/2026/beach.jpg"
head -c 2000000 /dev/urandom >"$volume/Music/album.flac"
head -c 500000 /dev/urandom >"$volume/notes.txt"
sync

start_session "$binary" "$volume"
add_start_folder
click_folder_entry 3               # Scan
shot drives-fast-scan
if "$binary" scan "$volume" | grep -q "method mft"; then
    echo "ok: korvane scan reads the volume's table"
else
    echo "FAILED: korvane scan walked the volume"
    failed=1
fi
[[ -n "${2:-}" ]] || echo "screenshot: $shots/drives-fast-scan.png"
exit $failed
