#!/usr/bin/env bash
# Runs a Windows program under Wine, but only inside the throw-away prefix that
# scripts/windows-tests.sh builds. ctest calls this for every Windows test executable; anything
# that looks like an ordinary prefix (the user's home behind its folders, "/" behind a drive
# letter) is refused before Wine starts, because a test that moves or deletes files there would
# reach the host's files.
set -euo pipefail

refuse() {
    echo "wine-sandboxed: $*; run scripts/windows-tests.sh" >&2
    exit 125
}

[[ -n "${WINEPREFIX:-}" ]] || refuse "WINEPREFIX is not set"
marker="$WINEPREFIX/korvane-sandbox"
[[ -f "$marker" ]] || refuse "$WINEPREFIX is not a Korvane sandbox"
sandbox=$(<"$marker")
[[ "$(realpath -m "$WINEPREFIX")" == "$sandbox"/* ]] || refuse "the prefix lies outside $sandbox"

real_home=$(getent passwd "$(id -u)" | cut -d: -f6)
[[ "$(realpath -m "$HOME")" != "$(realpath -m "$real_home")" ]] || refuse "HOME is the real home"

for drive in "$WINEPREFIX"/dosdevices/?:; do
    [[ -e "$drive" ]] || continue
    [[ "$(realpath -m "$drive")" == "$sandbox"/* ]] || refuse "drive ${drive##*/} leaves the sandbox"
done
links=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type l -print -quit)
[[ -z "$links" ]] || refuse "user folder $links is a link"

# Wine names a program started from a folder outside every drive with a broken path (no drive, no
# "\\?\" prefix), which its own module and version queries then fail to open. Programs therefore
# start from a copy on the sandbox's scratch drive.
if [[ $# -gt 0 && "$1" == *.exe && -f "$1" ]]; then
    programs="$sandbox/scratch/programs"
    mkdir -p "$programs"
    copy="$programs/$(basename "$1")"
    # ctest starts tests of one program side by side: one of them stages a fresh build while the
    # others wait, so none replaces a copy another has just started.
    exec {lock}>"$programs/.lock"
    flock "$lock"
    stage() {
        if [[ ! -f "$2" || "$1" -nt "$2" ]]; then
            staged=$(mktemp "$programs/.staged.XXXXXX")
            cp -p "$1" "$staged"
            mv -f "$staged" "$2"
        fi
    }
    stage "$1" "$copy"
    # A program built against a shared Qt loads its DLLs and plugins from its own folder.
    folder=$(dirname "$1")
    for file in "$folder"/*.dll "$folder"/{platforms,tls}/*.dll; do
        [[ -f "$file" ]] || continue
        relative=${file#"$folder"/}
        mkdir -p "$programs/$(dirname "$relative")"
        stage "$file" "$programs/$relative"
    done
    exec {lock}>&-
    shift
    set -- "$copy" "$@"
fi
if [[ "${KORVANE_WINE_RETRY_SILENT:-}" != 1 ]]; then
    exec /usr/lib/wine/wine64 "$@"
fi

# About one start in ten, a test program under Wine ends before its first line of output, and
# never twice in a row. Only that exact signature, no output at all on either stream, starts the
# program once more; the retry is written to the sandbox's retries.log, which the test scripts
# print at the end. A program that wrote anything has run and stands as it ended; one that is
# silent twice fails.
out=$(mktemp "$sandbox/.out.XXXXXX")
err=$(mktemp "$sandbox/.err.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    code=0
    /usr/lib/wine/wine64 "$@" >"$out" 2>"$err" || code=$?
    [[ -s "$out" || -s "$err" ]] && break
    if [[ $attempt -eq 1 ]]; then
        report="RETRIED: $* ended (exit $code) before its first line of output"
    else
        report="FAILED: $* ended (exit $code) twice before its first line of output"
        [[ $code -ne 0 ]] || code=1
    fi
    echo "wine-sandboxed: $report" >&2
    echo "$report" >>"$sandbox/retries.log"
done
cat "$out"
cat "$err" >&2
exit "$code"
