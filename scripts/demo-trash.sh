#!/usr/bin/env bash
# Drives the real Korvane window under Xvfb with xdotool: scan a folder, collect two folders and a
# file in the bin, take the file back out, and move the two folders to the trash with the delete
# dialog's default button; then lists the scratch home's trash (trash-list, where trash-cli is
# installed, and ls) beside the screenshots. A second run of the window shows the drives page with
# a bar's tip, and `df` of the same mounts is written beside it. Checks that the folders went to
# the trash whole and that the file taken back out stayed.
#
# Usage: scripts/demo-trash.sh [KORVANE_BINARY] [SCREENSHOT_FOLDER]
# Needs xvfb, xdotool and imagemagick. Works only in a scratch folder of its own (home included).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/demo-support.sh
source scripts/demo-support.sh
begin_demo trash "$@"
data="$scratch/data"

# The tree of scripts/demo-results.sh, so that the rows stand where that script finds them.
make_results_tree

start_session "$binary" "$data"
add_start_folder
click_folder_entry 3               # Scan
click_folder_entry                 # View
smallest
# Bottom up, so that each row still stands where it was listed.
drag 601 326 261 466               # the file disk-image.img into the bin
drag 581 274 261 461               # the Locked folder
drag 581 144 261 461               # the Videos folder
shot trash-01-bin
click 37 433                       # the circle of disk-image.img takes it back out
shot trash-02-item-removed
click 441 394                      # Delete
shot trash-03-confirm
key Return                         # Move to Trash, the default button
sleep 2
shot trash-04-moved

trash="$XDG_DATA_HOME/Trash"
{
    echo "\$ ls -A \"\$XDG_DATA_HOME/Trash/files\""
    ls -A "$trash/files"
    if command -v trash-list >/dev/null; then
        echo "\$ trash-list"
        trash-list
    fi
} >"$shots/trash-listing.txt"
cat "$shots/trash-listing.txt"

check "Videos is in the trash whole" \
    '[ -f "$trash/files/Videos/Holiday/beach.mkv" ] && [ -f "$trash/info/Videos.trashinfo" ]'
check "Locked is in the trash whole" \
    '[ -f "$trash/files/Locked/b.bin" ] && [ -f "$trash/info/Locked.trashinfo" ]'
check "the two folders left the scanned folder" '[ ! -e "$data/Videos" ] && [ ! -e "$data/Locked" ]'
check "the file taken back out stays" '[ -f "$data/disk-image.img" ]'
check "everything else stays" '[ -f "$data/Music/album.flac" ] && [ -f "$data/notes.txt" ]'
stop_session

# The drives page of a second run, in a mount namespace of its own with a RAM disk of 512 MiB
# holding 100,000,000 bytes: nothing else writes there, so its figures hold still between
# Korvane's reading and df's, which runs in the same namespace just before the program starts.
export KORVANE_DEMO_BINARY=$binary KORVANE_DEMO_RAM=$scratch/ram
export KORVANE_DEMO_FIGURES=$shots/drives-df.txt
ram=$KORVANE_DEMO_RAM
mkdir -p "$ram"
cat >"$scratch/drives-session.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
mount -t tmpfs -o size=512m tmpfs "$KORVANE_DEMO_RAM"
head -c 100000000 /dev/zero >"$KORVANE_DEMO_RAM/filled.bin"
mapfile -t mounts < <("$KORVANE_DEMO_BINARY" drives | sed -n 's/^(\([^)]*\)).*/\1/p')
{
    echo "\$ korvane drives"
    "$KORVANE_DEMO_BINARY" drives
    echo "\$ df -h --output=size,used,avail,pcent,target MOUNTS"
    df -h --output=size,used,avail,pcent,target "${mounts[@]}"
    echo "\$ df -B1 --output=size,used,avail,target MOUNTS"
    df -B1 --output=size,used,avail,target "${mounts[@]}"
} >"$KORVANE_DEMO_FIGURES"
exec "$KORVANE_DEMO_BINARY"
EOF
chmod +x "$scratch/drives-session.sh"
# Without root, a user namespace of its own lets the session mount the RAM disk.
as_root=$([ "$(id -u)" = 0 ] || echo --map-root-user)
printf '#!/usr/bin/env bash\nexec unshare %s --mount --propagation private %q\n' "$as_root" \
    "$scratch/drives-session.sh" >"$scratch/drives-namespace.sh"
chmod +x "$scratch/drives-namespace.sh"
start_session "$scratch/drives-namespace.sh" "$data"
full_size
click 917 262                      # welcome page: Continue
point 600 216 2.5                  # the RAM disk's bar, the second drive
shot drives-bar-tip
click 1213 19                      # the French flag
click 1241 770                     # the settings gear
click 1241 701                     # the slider
key End                            # its last step, the longest label
shot drives-settings-fr
key Tab                            # the keys go on to the box, then along the entries
key Tab
key Tab
shot drives-keys-fr
key Escape                         # closes the callout; the keys stay on the entry
shot drives-escape-fr
cat "$shots/drives-df.txt"
check "the RAM disk is listed" 'grep -q "^($ram)  RAM disk" "$shots/drives-df.txt"'
echo "screenshots in $shots"
exit $failed
