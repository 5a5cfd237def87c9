#!/usr/bin/env bash
# Builds korvane.exe with its GUI for Windows and its installer, then checks them under Wine in
# the sandboxed prefix of scripts/wine-sandbox.sh (build/windows-gui/wine-sandbox):
#   build     Qt for Windows when this machine has none yet (scripts/build-qt-mingw.sh, long the
#             first time), then korvane.exe and the installer
#   install   silent install, start of the installed program under Xvfb (it must write its day's
#             log), screenshots of the real window, silent uninstall that must leave no program
#             files; screenshots go to build/windows-gui/screenshots
#   tests     the GUI's Qt tests under Wine, on the offscreen platform plugin
# Usage: scripts/windows-gui.sh [build|install|tests]...   (no step: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
steps=("$@")
[[ ${#steps[@]} -gt 0 ]] || steps=(build install tests)

KORVANE_QT_MINGW=$(scripts/build-qt-mingw.sh --print-prefix)
export KORVANE_QT_MINGW
build="$repo/build/windows-gui"
version=$(sed -n 's/^project(Korvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer="$build/korvane-$version-setup.exe"

failed=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi; }

step_build() {
    scripts/setup-debian.sh windows-gui
    [[ -f "$KORVANE_QT_MINGW/.complete" ]] || scripts/build-qt-mingw.sh
    cmake --preset windows-gui >/dev/null
    cmake --build --preset windows-gui --target korvane installer
    ls -l "$build/korvane.exe" "$installer"
}

# shellcheck source=scripts/wine-sandbox.sh
source scripts/wine-sandbox.sh
sandbox="$build/wine-sandbox"
sandboxed="$repo/scripts/wine-sandboxed.sh"
# Runs a Windows program in the sandbox from S:\, which Wine needs as the working folder.
win() { (cd "$sandbox/scratch" && "$sandboxed" "$@"); }
wine_sandbox_ready=""
sandbox_up() {
    [[ -z "$wine_sandbox_ready" ]] || return 0
    trap 'stop_session; wine_sandbox_stop' EXIT
    wine_sandbox_create "$sandbox"
    wine_sandbox_ready=1
}

program_folder() { echo "$WINEPREFIX/drive_c/Program Files/Korvane"; }
start_menu_entry() { echo "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Korvane.lnk"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane'
# The version the uninstall entry names; nothing when there is no entry.
registered() {
    win reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' |
        sed -n 's/.*DisplayVersion *REG_SZ *//p'
}
has_start_menu_entry() { [[ -f "$(start_menu_entry)" ]]; }
only_the_users_file_is_left() {
    [[ "$(find "$(program_folder)" -type f)" == "$(program_folder)/Languages/xx.lng" ]]
}
has_day_log() { [[ -n "$(find "$WINEPREFIX/drive_c/users" -name "kvx$(date +%F).log" -print -quit)" ]]; }
# Waits, a bounded while, for a condition that another process brings about.
wait_for() {
    local _
    for _ in $(seq 120); do
        if eval "$1"; then return 0; fi
        sleep 0.5
    done
    return 1
}

# The real window, driven with xdotool through the helpers of the Linux demos. The program is
# the installed one, started from a tree on S:.
app_pid=""
xvfb_pid=""
stop_session() { :; }
step_install() {
    sandbox_up
    cp "$installer" "$sandbox/scratch/setup-korvane.exe"
    win setup-korvane.exe /S
    check "the program is installed" '[[ -f "$(program_folder)/korvane.exe" ]]'
    check "its languages are installed" '[[ $(ls "$(program_folder)/Languages") == "de.lng
es.lng
fr.lng" ]]'
    check "its uninstaller is installed" '[[ -f "$(program_folder)/Uninstall.exe" ]]'
    check "its third-party notices are installed" \
        'grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$(program_folder)/THIRD-PARTY-NOTICES.txt"'
    # What korvane.exe loads from its own folder: Qt's base modules, their platform and TLS
    # plugins, the MinGW runtime; no Qt Charts, no Qt Svg.
    local runtime
    for runtime in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll platforms/qwindows.dll \
        tls/qschannelbackend.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        check "it installs $runtime" '[[ -f "$(program_folder)/$runtime" ]]'
    done
    check "it is a windowed program, with no console of its own" \
        '[[ "$(x86_64-w64-mingw32-objdump -p "$(program_folder)/korvane.exe")" == *"(Windows GUI)"* ]]'
    check "its commands print to the console they were started from" \
        'win "C:\\Program Files\\Korvane\\korvane.exe" about | tr -d "\r" | grep "^Version: *$version$" >/dev/null'
    check "it installs no Qt Charts and no Qt Svg" \
        '[[ -z "$(find "$(program_folder)" -iname "*Charts*" -o -iname "*Svg*")" ]]'
    echo "installed: $(du -sh "$(program_folder)" | cut -f1) in $(find "$(program_folder)" -type f | wc -l) files;" \
        "installer $(du -h "$installer" | cut -f1)"
    # Wine's shell writes the shortcut a moment after the installer has ended.
    check "the Start menu has its entry" 'wait_for has_start_menu_entry'
    check "it is registered as version $version" '[[ "$(registered)" == "$version" ]]'

    scratch="$sandbox/scratch"
    shots="$build/screenshots"
    rm -rf "$shots" && mkdir -p "$shots"
    tree="$scratch/tree"
    mkdir -p "$tree"/{Videos/Holiday,Music,Documents,Downloads}
    truncate -s 900M "$tree/Videos/Holiday/beach.mkv"
    truncate -s 300M "$tree/Music/album.flac"
    truncate -s 120M "$tree/Documents/report.pdf"
    truncate -s 350M "$tree/Downloads/installer.iso"
    binary="$scratch/korvane-installed"
    printf '#!/bin/sh\nexec "%s" "C:\\\\Program Files\\\\Korvane\\\\korvane.exe" "$@"\n' \
        "$sandboxed" >"$binary"
    chmod +x "$binary"
    # Wine's desktop process starts with the first program that needs it and keeps the display it
    # found: the installer ran without one, so the prefix starts again for the window's session.
    "$wine_sandbox_server" -k
    "$wine_sandbox_server" -w
    # shellcheck source=scripts/demo-support.sh
    source scripts/demo-support.sh
    start_session "$binary" "$tree"
    shot windows-welcome
    check "the installed program writes its day's log" 'wait_for has_day_log'
    full_size
    click 917 262 2                    # welcome page: Continue
    shot windows-drives
    # The drives are C: and S:, in that order; S: holds the tree.
    click 1187 198 4                   # S:: Scan
    click 1187 198 2                   # S:: View
    smallest
    shot windows-results
    drag 581 144 261 466               # the biggest folder into the bin
    drag 581 144 261 461               # the next one, first in the list now
    shot windows-bin
    click 452 394 2                    # Delete
    shot windows-delete
    key Escape
    click 810 19 2                     # "?": the About window
    shot windows-about
    key Escape
    click 715 19 2                     # the German flag
    shot windows-results-de
    stop_session
    app_pid=""
    win wineboot --shutdown >/dev/null 2>&1 || true

    # A translation of the user's own, beside the installed ones, outlives the uninstall.
    printf ';LangName=Mine\r\n' >"$(program_folder)/Languages/xx.lng"
    win "C:\\Program Files\\Korvane\\Uninstall.exe" /S
    # The uninstaller runs on from a copy of itself in TEMP and returns at once.
    check "the uninstall leaves no program files" 'wait_for only_the_users_file_is_left'
    check "the user's own file stays" '[[ -f "$(program_folder)/Languages/xx.lng" ]]'
    rm -r "$(program_folder)"
    check "the Start menu entry is gone" '! has_start_menu_entry'
    check "the registration is gone" '[[ -z "$(registered)" ]]'
}

step_tests() {
    cmake --preset windows-gui >/dev/null
    local targets=()
    for source in tests/gui/*.cpp; do
        targets+=("guitest_$(basename "$source" .cpp)")
    done
    cmake --build --preset windows-gui --target "${targets[@]}"
    sandbox_up
    # Each test once; only a silent Wine start is retried, and listed (scripts/wine-sandboxed.sh).
    KORVANE_WINE_RETRY_SILENT=1 ctest --preset windows-gui -L gui || failed=1
    wine_sandbox_report_retries
}

for step in "${steps[@]}"; do
    case "$step" in
    build) step_build ;;
    install) step_install ;;
    tests) step_tests ;;
    *)
        echo "usage: $0 [build|install|tests]..." >&2
        exit 2
        ;;
    esac
done
exit $failed
