#!/usr/bin/env bash
# Sourced by the scripts that run Windows programs under Wine. wine_sandbox_create SANDBOX makes a
# throw-away prefix in SANDBOX/prefix that cannot reach the host's files, and leaves its server
# running with the environment exported:
#   - HOME points at a scratch folder before Wine first starts, so the user-folder links that a new
#     prefix makes (Desktop, Documents, Downloads, ...) lead only there; they are then replaced by
#     real folders;
#   - the Z: drive (which maps "/") is removed; the only other drive, S:, maps SANDBOX/scratch,
#     and TEMP points there.
# scripts/wine-sandboxed.sh checks all of that again before each program starts.
# wine_sandbox_stop ends the prefix's server; wine_sandbox_run runs a Wine command from S:\.

wine_sandbox_wine=/usr/lib/wine/wine64
wine_sandbox_server=/usr/lib/wine/wineserver

wine_sandbox_create() {
    local sandbox=$1 link drive
    if [[ -d "$sandbox/prefix" ]]; then
        WINEPREFIX="$sandbox/prefix" "$wine_sandbox_server" -k 2>/dev/null || true
    fi
    rm -rf "$sandbox"
    mkdir -p "$sandbox/home" "$sandbox/scratch" "$sandbox/prefix"
    WINE_SANDBOX=$sandbox

    export HOME="$sandbox/home" WINEPREFIX="$sandbox/prefix" WINEDEBUG=-all
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$sandbox/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY

    # Wine's service processes inherit the output of whoever starts them first: start them here,
    # with their output discarded, so that nothing later waits on them (ctest would).
    "$wine_sandbox_server" -p
    "$wine_sandbox_wine" wineboot --init </dev/null >/dev/null 2>&1

    while IFS= read -r -d '' link; do
        rm "$link"
        mkdir "$link"
    done < <(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -print0)
    for drive in "$WINEPREFIX"/dosdevices/?:; do
        [[ "${drive##*/}" == "c:" ]] || rm "$drive"
    done
    ln -s ../../scratch "$WINEPREFIX/dosdevices/s:"
    printf '%s' "$sandbox" >"$WINEPREFIX/korvane-sandbox"

    # The drive manager read the drives when the prefix was made: start Wine again so that it
    # lists S: and no longer Z:.
    "$wine_sandbox_server" -k
    "$wine_sandbox_server" -w
    "$wine_sandbox_server" -p
    "$wine_sandbox_wine" wineboot </dev/null >/dev/null 2>&1

    # Debian's Wine keeps its own fonts in a package of their own, so the Windows fonts folder is
    # empty; programs that read it directly (Qt's offscreen platform in page tests) get the fonts
    # that Wine's GDI takes from the host, as Linux's page tests do.
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

    # Windows 10 is the version the program is written for.
    wine_sandbox_run winecfg -v win10
    wine_sandbox_run reg add 'HKCU\Environment' /v TEMP /d 'S:\' /f
    wine_sandbox_run reg add 'HKCU\Environment' /v TMP /d 'S:\' /f
}

wine_sandbox_run() {
    (cd "$WINE_SANDBOX/scratch" && "$wine_sandbox_wine" "$@" </dev/null >/dev/null 2>&1)
}

# Lists, loudly, the test programs that scripts/wine-sandboxed.sh started twice because the first
# start ended without a line of output.
wine_sandbox_report_retries() {
    [[ -s "$WINE_SANDBOX/retries.log" ]] || return 0
    echo "==================== Wine start-up retries ====================" >&2
    cat "$WINE_SANDBOX/retries.log" >&2
    echo "===============================================================" >&2
}

wine_sandbox_stop() {
    "$wine_sandbox_server" -k 2>/dev/null || true
}
