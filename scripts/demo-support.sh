# shellcheck shell=bash disable=SC2034,SC2154
# Shared by the demo scripts that drive the real Korvane window under Xvfb with xdotool; sourced,
# not run. The caller starts with begin_demo, which sets `binary`, `scratch` (a folder of its own)
# and `shots` (where screenshots go), and reads `failed` at the end.

app_pid=""
xvfb_pid=""

# The start every demo shares: the binary and the screenshot folder from the script's arguments
# (by default the dev build and build/demo-NAME), a scratch folder of its own with the home in it,
# removed on exit once the session is stopped and the caller's demo_cleanup, if any, has run.
begin_demo() {
    local name=$1
    binary=$(realpath "${2:-build/dev/korvane}")
    shots=$(realpath -m "${3:-build/demo-$name}")
    mkdir -p "$shots"
    scratch=$(mktemp -d "/tmp/korvane-$name-XXXXXX")
    trap end_demo EXIT
    isolate_home
}

end_demo() {
    stop_session
    if declare -F demo_cleanup >/dev/null; then demo_cleanup; fi
    rm -rf "$scratch"
}

# Points every per-user file of the run into the scratch folder.
isolate_home() {
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config"
    export XDG_DATA_HOME="$scratch/home/data" XDG_CACHE_HOME="$scratch/home/cache"
    export XDG_STATE_HOME="$scratch/home/state" XDG_RUNTIME_DIR="$scratch/home/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
        "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# The results demos' tree in $data, whose rows those demos click at known places. It is made of
# sparse files, which take no room on the disk, so the program is set to count lengths.
make_results_tree() {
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
    mkdir -p "$XDG_CONFIG_HOME/KorvaneApp"
    printf '[Preferences]\r\nSizeOnDisk=0\r\n' >"$XDG_CONFIG_HOME/KorvaneApp/KorvaneApp.appsettings"
}

# Starts Xvfb and the program in the given folder, which its folder chooser opens on.
start_session() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    DISPLAY=":$(cat "$scratch/display")"
    export DISPLAY
    (cd "$2" && exec "$1") >"$scratch/korvane.log" 2>&1 &
    app_pid=$!
    window=$(xdotool search --sync --onlyvisible --name Korvane | head -1)
    sleep 1
    geometry
}

stop_session() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X
    wy=$Y
}
full_size() { xdotool windowmove "$window" 0 0 windowsize "$window" 1280 800; sleep 1; geometry; }
smallest() { xdotool windowsize "$window" 840 520; sleep 1; geometry; }

# Positions are relative to the window's top left corner.
point() { xdotool mousemove $((wx + $1)) $((wy + $2)); sleep "${3:-0.6}"; }
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1; sleep "${3:-1}"; }
right_click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 3; sleep "${3:-1}"; }
key() { xdotool key "$@"; sleep 0.8; }
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+$wx+$wy" +repage "$shots/$1.png"; }
# The colour of a pixel of a screenshot as RRGGBB.
pixel() { convert "$shots/$1.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# Drags from one point to another; a screenshot named by a fifth argument is taken while the
# mouse is over the target.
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
    sleep 0.5
    if [ -n "${5:-}" ]; then shot "$5"; fi
    xdotool mouseup 1
    sleep 1
}

failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi; }

# Welcome page, then "Scan Folder" on the drives page, taking the folder the program was started
# in as the chooser offers it. In the full-size window.
add_start_folder() {
    full_size
    click 917 262                      # welcome page: Continue
    click 70 773 2                     # drives page: Scan Folder
    xdotool search --sync --onlyvisible --name "Select one or more folders" >/dev/null
    sleep 0.5
    key Return
}

# Clicks the Scan/View button of the folder entry under the drives, in the full-size window. The
# drive list holds every mount the machine has now (other programs' too), so the entry is looked
# for below them and clicked only when it is there: a wrong row would scan, and later delete in,
# someone else's folder.
click_folder_entry() {
    local drives row
    drives=$("$binary" drives | wc -l)
    row=$((130 + 68 * drives))
    shot drives-page
    if [ "$row" -gt 700 ] || [ "$(pixel drives-page 48 "$row")" != FBC564 ] ||
        [ "$(pixel drives-page 48 $((row + 68)))" = FBC564 ]; then
        echo "FAILED: the folder entry is not the one row below the $drives drives; stopped" >&2
        exit 1
    fi
    click 1187 "$row" "${1:-1.5}"
}
