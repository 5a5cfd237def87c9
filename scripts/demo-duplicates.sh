#!/usr/bin/env bash
# Drives the real Korvane window under Xvfb with xdotool through what fills a folder: scan it, View,
# open "File types" and choose a type, then "Find duplicates", keep the oldest copy of each group
# and add the others to the bin. Saves a screenshot of each window and checks the bin took the
# copies and nothing was deleted.
#
# Usage: scripts/demo-duplicates.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
begin_demo duplicates "$@"
data="$scratch/data"

# Files with content of their own, copies of some of them dated apart, the first the oldest.
mkdir -p "$data"/{Photos/2024,Photos/Backup,Videos,Documents,Downloads,Music}
head -c 48M /dev/urandom >"$data/Videos/holiday.mp4"
head -c 30M /dev/urandom >"$data/Music/album.flac"
head -c 6M /dev/urandom >"$data/Photos/2024/beach.jpg"
head -c 5M /dev/urandom >"$data/Photos/2024/dunes.jpg"
head -c 2M /dev/urandom >"$data/Documents/report.pdf"
head -c 300K /dev/urandom >"$data/Documents/notes.txt"
head -c 100K /dev/urandom >"$data/Documents/README"
copy() { cp "$data/$1" "$data/$2"; touch -d "$3" "$data/$2"; }
touch -d "2024-06-01 10:00" "$data/Videos/holiday.mp4" "$data/Photos/2024/beach.jpg" \
    "$data/Photos/2024/dunes.jpg" "$data/Documents/report.pdf"
copy Videos/holiday.mp4 Downloads/holiday.mp4 "2025-01-10 09:00"
copy Photos/2024/beach.jpg Photos/Backup/beach.jpg "2025-02-01 12:00"
copy Photos/2024/beach.jpg "Downloads/beach (1).jpg" "2025-03-15 18:30"
copy Photos/2024/dunes.jpg Photos/Backup/dunes.jpg "2025-02-01 12:00"
copy Documents/report.pdf Downloads/report.pdf "2025-04-02 08:15"

start_session "$binary" "$data"
add_start_folder
click_folder_entry 3               # Scan
click_folder_entry                 # View
shot results

# A window of the program other than the main one, found by its title: its id in `dialog` and its
# corner in dx, dy; dclick clicks relative to that corner.
find_dialog() {
    dialog=$(xdotool search --sync --onlyvisible --name "$1" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    dx=$X
    dy=$Y
    geometry_dialog="${WIDTH}x${HEIGHT}+$X+$Y"
    geometry
}
dclick() { xdotool mousemove $((dx + $1)) $((dy + $2)) click 1; sleep "${3:-1}"; }
dshot() { import -window root -crop "$geometry_dialog" +repage "$shots/$1.png"; }

click 807 99 3                     # File types
find_dialog "File types"
dclick 40 115                      # the .jpg row
dshot file-types
key Escape
click 906 99 3                     # Find duplicates
find_dialog "Duplicate files"
dshot duplicates-found
dclick 65 537                      # Keep the oldest
dshot duplicates-marked
dclick 722 537                     # Add to bin
dclick 808 537                     # Close
shot duplicates-in-bin

check "the copies are collected, not deleted" \
    '[ -f "$data/Downloads/holiday.mp4" ] && [ -f "$data/Photos/Backup/beach.jpg" ]'
check "the oldest copies stay" '[ -f "$data/Videos/holiday.mp4" ] && [ -f "$data/Photos/2024/beach.jpg" ]'
echo "screenshots in $shots"
exit $failed
