#!/usr/bin/env bash
# Drives the real Korvane window under Xvfb with xdotool: from the drives page to "Manage Default
# Folders", then moves Pictures with its contents to a new folder through the folder picker.
# Saves a screenshot of every step and checks user-dirs.dirs and the moved files on disk. HOME,
# user-dirs.dirs and every folder touched lie in a scratch folder of its own.
#
# Usage: scripts/demo-tweaks.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
begin_demo tweaks "$@"
rm -f "$shots"/*.png

case "$HOME/" in
"$scratch"/*) ;;
*)
    echo "FAILED: HOME is not in the scratch folder; stopped" >&2
    exit 1
    ;;
esac
cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<'DIRS'
# This file is written by xdg-user-dirs-update
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_TEMPLATES_DIR="$HOME/Templates"
XDG_PUBLICSHARE_DIR="$HOME/Public"
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
DIRS
mkdir -p "$HOME"/{Desktop,Downloads,Templates,Public,Documents,Music,Videos}
mkdir -p "$HOME/Pictures/Holiday 2026" "$HOME/Photo library"
printf 'beach' >"$HOME/Pictures/Holiday 2026/beach.jpg"
printf 'dunes' >"$HOME/Pictures/Holiday 2026/dunes.jpg"
head -c 300000 /dev/urandom >"$HOME/Pictures/portrait.png"
ln -s portrait.png "$HOME/Pictures/latest.png"
(cd "$HOME/Pictures" && find . -type f -exec sha256sum {} + | sort -k2) >"$scratch/before.sums"
target="$HOME/Photo library"

start_session "$binary" "$HOME"
full_size
click 917 262                      # welcome page: Continue
shot 01-drives
click 400 773 2                    # drives page: Manage Default Folders
shot 02-default-folders
click 1197 360 2                   # the Pictures row: Change
picker=$(xdotool search --sync --onlyvisible --name 'Please select new location for' | head -1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$picker")"
px=$X py=$Y pw=$WIDTH ph=$HEIGHT
pick() { xdotool mousemove $((px + $1)) $((py + $2)) click 1; sleep 0.8; }
# The picker's last rows, from the bottom: the contents box, the file types, the folder line with
# "Choose" at its right.
pick $((pw - 200)) $((ph - 22))    # the contents box
key Down Return                    # Move to a new location
pick $((pw / 2)) $((ph - 84))      # the folder line
xdotool type --delay 20 "$target"
sleep 0.5
key Escape                         # the completion list, if any
import -window root -crop "${pw}x${ph}+$px+$py" +repage "$shots/03-picker.png"
pick $((pw - 40)) $((ph - 84))     # Choose
sleep 2
geometry
shot 04-completed
key Return                         # OK
shot 05-new-path

check "user-dirs.dirs names the new folder" \
    'grep -qx "XDG_PICTURES_DIR=\"\$HOME/Photo library\"" "$XDG_CONFIG_HOME/user-dirs.dirs"'
check "the other lines of user-dirs.dirs stayed" \
    '[ "$(grep -vc PICTURES "$XDG_CONFIG_HOME/user-dirs.dirs")" = 8 ]'
check "every file arrived intact" \
    '[ "$(cd "$target" && find . -type f -exec sha256sum {} + | sort -k2)" = "$(cat "$scratch/before.sums")" ]'
check "the link moved as a link" '[ "$(readlink "$target/latest.png")" = portrait.png ]'
check "nothing is left in the old place" '[ ! -e "$HOME/Pictures" ]'
echo "screenshots in $shots"
exit $failed
