#!/usr/bin/env bash
# Opens a saved scan in the real Korvane window under Xvfb with xdotool: a tree of its own is
# exported with `korvane scan --export` and then removed, as if it were on another machine; the
# drives page's "Open a saved scan..." button opens the export, and the results page shows it with
# the bin shut and Delete disabled. Saves a screenshot of each step.
#
# Usage: scripts/demo-saved-scan.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick. Works only in a scratch folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
begin_demo saved-scan "$@"
server="$scratch/server"

mkdir -p "$server"/{Backups/2025,Backups/2024,Media/Films,Media/Series,Home/anna,Home/ben,Logs}
truncate -s 1200M "$server/Backups/2025/full.tar"
truncate -s 700M "$server/Backups/2024/full.tar"
truncate -s 800M "$server/Media/Films/documentary.mkv"
truncate -s 450M "$server/Media/Series/episode-01.mkv"
truncate -s 300M "$server/Home/anna/thesis.pdf"
truncate -s 150M "$server/Home/ben/photos.zip"
truncate -s 90M "$server/Logs/syslog.1"
truncate -s 600M "$server/vm-disk.qcow2"
ln "$server/Backups/2025/full.tar" "$server/Backups/latest.tar"
"$binary" scan --export "$scratch/server-scan.json" "$server"
rm -rf "$server"

start_session "$binary" "$scratch"
full_size
click 917 262                      # welcome page: Continue
shot 01-drives
click 200 773 2                    # drives page: Open a saved scan...
xdotool search --sync --onlyvisible --name "Open a saved scan" >/dev/null
sleep 0.5
xdotool type --delay 20 "server-scan.json"
key Return
sleep 1
smallest
shot 02-saved-scan
click 481 394                      # where Delete is: disabled, nothing happens
shot 03-delete-disabled
click 341 191                      # the biggest slice opens its folder
shot 04-slice-opened

check "the results page shows the saved tree" '[ "$(pixel 02-saved-scan 341 191)" = 7799D6 ]'
check "Delete stays disabled and opens no dialog" \
    'cmp -s "$shots/02-saved-scan.png" "$shots/03-delete-disabled.png"'
check "a slice of the saved scan opens its folder" \
    '! cmp -s "$shots/03-delete-disabled.png" "$shots/04-slice-opened.png"'
echo "screenshots in $shots"
exit $failed
