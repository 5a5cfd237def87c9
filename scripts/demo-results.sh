#!/usr/bin/env bash
# Drives the real Korvane window under Xvfb with xdotool along the main road: scan a folder, View,
# drill down by a slice and by a list item, go back by the crumbs, drag two folders and a file into
# the bin, take the file back out, delete with confirmation (a locked folder makes errors), Rescan,
# View again. Saves a screenshot of every step and checks what is left on disk. The results are
# looked at in the smallest window (840 x 520); the drives page is driven in the full-size one,
# where the folder's entry shows below every drive the machine has mounted.
#
# Usage: scripts/demo-results.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
begin_demo results "$@"
data="$scratch/data"
lock_folder() {
    if [ "$(id -u)" = 0 ]; then chattr "$1i" "$data/Locked"; else chmod "a$( [ "$1" = + ] && echo - || echo +)w" "$data/Locked"; fi
}
demo_cleanup() {
    lock_folder - 2>/dev/null || true
}

make_results_tree

start_session "$binary" "$data"
add_start_folder
click_folder_entry 3               # Scan
click_folder_entry                 # View
smallest
shot 01-results
click 341 191                      # the Videos slice
shot 02-slice-opened
click 581 144                      # the Holiday list item
shot 03-item-opened
click 281 19                       # the Videos crumb
click 206 19                       # the root label
shot 04-back-at-root
# Bottom up, so that each row still stands where it was listed.
drag 601 326 261 466               # the file disk-image.img into the bin
drag 581 274 261 461               # the Locked folder
drag 581 144 261 461               # the Videos folder
shot 05-bin
click 37 433                       # the circle of disk-image.img takes it back out
shot 06-taken-back
lock_folder +
click 441 394                      # Delete
shot 07-confirm
click 293 299 0.3                  # I have read and understood the above (below the list of paths)
click 449 387 3                    # Delete permanently
shot 08-completed
click 619 385 3                    # Rescan: the results page comes back at the level
shot 09-rescanned

check "Videos is gone with the folders its deletion emptied" '[ ! -e "$data/Videos" ]'
check "the locked folder kept its files" '[ -f "$data/Locked/a.bin" ] && [ -f "$data/Locked/b.bin" ]'
check "the file taken back out stays" '[ -f "$data/disk-image.img" ]'
check "everything else stays" '[ -f "$data/Music/album.flac" ] && [ -f "$data/notes.txt" ]'
echo "screenshots in $shots"
exit $failed
