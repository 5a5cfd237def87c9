#!/usr/bin/env bash
# Drives the real Korvane window under Xvfb with xdotool over an awkward tree: a file and a folder
# with 200-character names, a folder nested ten levels deep and a folder of fourteen small
# neighbouring folders. It looks at the long names in the list and the bin, the colours of the
# slices after a collect and after a rescan, a dense pie's labels, the crumbs ten levels down and
# their menu, and the keyboard, the mouse's back button, the item menu and a slice dragged to the
# bin; in the window's full size (1280 x 800) and in its smallest (840 x 520). Saves a screenshot
# of every step and checks what it can read from them.
#
# Usage: scripts/demo-results-awkward.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
begin_demo results-awkward "$@"
data="$scratch/data"

mkdir -p "$data"/{Videos/Holiday,Videos/Talks,Music,Photos/2025,Documents,Downloads,Libraries}
truncate -s 900M "$data/Videos/Holiday/beach.mkv"
truncate -s 400M "$data/Videos/Talks/keynote.mp4"
truncate -s 420M "$data/Music/album.flac"
truncate -s 300M "$data/Photos/2025/raw.cr3"
truncate -s 120M "$data/Documents/report.pdf"
truncate -s 350M "$data/Downloads/installer.iso"
long=$(printf 'Minutes of every meeting the steering committee held about the new building %.0s' 1 2 3)
long_folder=${long:0:200}
long_file="${long:0:193}.tar.gz"
mkdir -p "$data/$long_folder"
truncate -s 700M "$data/$long_folder/minutes.pdf"
truncate -s 650M "$data/$long_file"
deep="$data"
for name in Projects "Customer Accounts" "Northwind Traders" 2025 "Quarter 3" Deliverables \
    "Design Reviews" "Round Two" "Final Versions" "Approved by Client"; do
    deep="$deep/$name"
    mkdir -p "$deep"
    truncate -s 8M "$deep/notes.txt"
done
truncate -s 2000M "$deep/final.psd"
for i in $(seq -w 1 14); do
    mkdir -p "$data/Libraries/component-library-$i"
    truncate -s "$((20 + 10#$i))M" "$data/Libraries/component-library-$i/lib.so"
done
truncate -s 1500M "$data/Libraries/bundle.pack"

# The colours of the folder circles in the list of a full-size screenshot, one a line: not the
# files' grey, nor the page where the rows end.
folder_colors() {
    local y
    for y in 78 104 130 156 182 208; do
        pixel "$1" 781 "$y"
    done | grep -v -e '^808080$' -e '^292C32$' || true
}
distinct() { [ -n "$1" ] && [ -z "$(sort <<<"$1" | uniq -d)" ]; }

start_session "$binary" "$data"
add_start_folder
click_folder_entry 3               # Scan
click_folder_entry                 # View
shot 01-results

# 1. Long names: elided in the middle in the list and the bin, the size in view, the whole path
# in a tool tip; the columns share the window's width.
point 1000 156 2.5                 # the folder with the long name
shot 11-long-name-tooltip
drag 1000 182 380 745 12-long-file-over-bin
shot 13-long-name-in-bin
point 600 650
smallest
shot 14-long-name-narrow
full_size

# 5. The keyboard: the list has the focus, Down moves it, Return opens, Backspace goes back up.
key Down Down Down
shot 51-focus-moved
key Return                         # the folder with the long name
point 360 19 2.5                   # its crumb, cut short: the tool tip has the whole path
shot 15-long-name-crumb
key BackSpace
key Up Up
key Return                         # Libraries
# 3. A dense pie: six small neighbouring slices and the remainder; no label runs into another.
shot 31-dense-pie
point 393 185 2.5                  # a small slice: its tool tip
shot 32-dense-pie-tooltip
point 600 650
smallest
shot 33-dense-pie-narrow
full_size
key alt+Left
# 4. Ten levels down: the crumbs between the root and the last ones give way to a "..." crumb.
key Up
for _ in $(seq 10); do key Return; done
shot 41-deep-crumbs
click 268 19                       # the "..." crumb
shot 42-deep-crumbs-menu
key Escape
smallest
shot 43-deep-crumbs-narrow
full_size
point 1000 300
xdotool click 8                    # the mouse's back button
sleep 1
shot 52-back-button
click 206 19                       # the root crumb
right_click 1000 104               # the item menu
shot 53-item-menu
key Escape

# 2. Colours: a slice dragged into the bin, the folder that comes up takes a colour of its own.
drag 427 257 380 745 54-slice-over-bin
shot 21-colours-after-collect
check "no two folders share a colour after a collect" 'distinct "$(folder_colors 21-colours-after-collect)"'
click 714 673                      # Delete
click 512 408 0.3                  # I have read and understood the above
click 805 503 4                    # Delete permanently
shot 22-deleted
click 847 533 4                    # Rescan
click_folder_entry                 # View the new scan
shot 23-colours-after-rescan
check "no two folders share a colour after a rescan" 'distinct "$(folder_colors 23-colours-after-rescan)"'

check "the files below Projects are gone" '[ -z "$(find "$data/Projects" -type f)" ]'
check "the folders below Projects stay" '[ -d "$deep" ]'
check "the file with the long name is gone" '[ ! -e "$data/$long_file" ]'
check "the folder with the long name stays whole" '[ -f "$data/$long_folder/minutes.pdf" ]'
check "everything else stays" '[ -f "$data/Music/album.flac" ] && [ -f "$data/Libraries/bundle.pack" ]'
echo "screenshots in $shots"
exit $failed
