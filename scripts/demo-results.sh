#!/usr/bin/env bash
# Drives the real Korvane window under Xvfb with xdotool along the main road: scan a folder, View,
# drill down by a slice and by a list item, go back by the crumbs, drag two folders and a file into
# the bin, take the file back out, delete with confirmation (a locked folder makes errors), Rescan,
# View again. Saves a screenshot of every step and checks what is left on disk.
#
# Usage: scripts/demo-results.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/dev/korvane}")
shots=$(realpath -m "${2:-build/demo-results}")
mkdir -p "$shots"

scratch=$(mktemp -d /tmp/korvane-demo-XXXXXX)
data="$scratch/data"
app_pid=""
xvfb_pid=""
lock_folder() {
    if [ "$(id -u)" = 0 ]; then chattr "$1i" "$data/Locked"; else chmod "a$( [ "$1" = + ] && echo - || echo +)w" "$data/Locked"; fi
}
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    lock_folder - 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# Per-user files of the run stay in the scratch folder.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data"
export XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/home/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

mkdir -p "$data"/{Videos/Holiday,Videos/Talks,Music,Photos/2025,Documents,Locked,Downloads}
truncate -s 900M "$data/Videos/Holiday/beach.mkv"
truncate -s 400M "$data/Videos/Talks/keynote.mp4"
truncate -s 300M "$data/Music/album.flac"
truncate -s 250M "$data/Photos/2025/raw.cr3"
truncate -s 120M "$data/Documents/report.pdf"
truncate -s 200M "$data/Locked/a.bin"
truncate -s 10M "$data/Locked/b.bin"
truncate -s 350M "$data/Downloads/installer.iso"
truncate -s 500M "$data/disk-image.img"
truncate -s 80M "$data/notes.txt"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"

(cd "$scratch" && exec "$binary") >"$scratch/korvane.log" 2>&1 &
app_pid=$!
window=$(xdotool search --sync --onlyvisible --name Korvane | head -1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X
wy=$Y

# Positions are relative to the window's top left corner.
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep "${3:-1}"; }
drag() {
    xdotool mousemove $((wx + $1)) $((wy + $2)) mousedown 1
    sleep 0.3
    xdotool mousemove $((wx + $1 - 10)) $((wy + $2 + 10))
    sleep 0.3
    xdotool mousemove $((wx + ($1 + $3) / 2)) $((wy + ($2 + $4) / 2))
    sleep 0.3
    xdotool mousemove $((wx + $3)) $((wy + $4))
    sleep 0.3
    xdotool mousemove $((wx + $3 + 5)) $((wy + $4))
    sleep 0.3
    xdotool mouseup 1
    sleep 1
}
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+$wx+$wy" +repage "$shots/$1.png"; }

click 598 262                      # welcome page: Continue
click 70 494 1.5                   # drives page: Scan Folder
xdotool type --delay 20 "$data"
xdotool key Return
sleep 1.5
click 747 198 3                    # Scan
click 747 198 1.5                  # View
shot 01-results
click 341 191                      # the Videos slice
shot 02-slice-opened
click 581 78                       # the Holiday list item
shot 03-item-opened
click 281 19                       # the Videos crumb
click 206 19                       # the root label
shot 04-back-at-root
drag 581 78 261 466                # the Videos folder into the bin
drag 581 156 261 461               # the Locked folder
drag 601 182 261 461               # the file disk-image.img
shot 05-bin
click 37 433                       # the circle of disk-image.img takes it back out
shot 06-taken-back
lock_folder +
click 481 394                      # Delete
shot 07-confirm
click 300 276 0.3                  # I have read and understood the above
click 577 356 3                    # Delete permanently
shot 08-completed
click 619 385 3                    # Rescan
shot 09-rescanned
click 747 198 1.5                  # View the new scan
shot 10-after-rescan

failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi; }
check "the files below Videos are gone" '[ -z "$(find "$data/Videos" -type f)" ]'
check "the folders below Videos stay" '[ -d "$data/Videos/Holiday" ] && [ -d "$data/Videos/Talks" ]'
check "the locked folder kept its files" '[ -f "$data/Locked/a.bin" ] && [ -f "$data/Locked/b.bin" ]'
check "the file taken back out stays" '[ -f "$data/disk-image.img" ]'
check "everything else stays" '[ -f "$data/Music/album.flac" ] && [ -f "$data/notes.txt" ]'
echo "screenshots in $shots"
exit $failed
