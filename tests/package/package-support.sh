# shellcheck shell=bash disable=SC2034
# Shared by the package tests; sourced, not run. Gives each test a scratch folder of its own,
# removed on exit, and the checks they make of an installed korvane.

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvane-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# Checks that the program at $1 finds the translations in $2 and scans a small tree of the
# scratch folder.
check_installed_program() {
    local program=$1 languages=$2 about language
    about=$("$program" about) || fail "korvane about exits $?"
    grep -qxF "Languages folder: $languages" <<<"$about" ||
        fail "korvane about does not name $languages: $about"
    local line
    line=$(grep '^Languages: ' <<<"$about")
    for language in English Deutsch Español Français; do
        grep -qF " $language" <<<"$line" || fail "korvane about does not list $language: $about"
    done

    mkdir -p "$scratch/tree/photos"
    head -c 300000 /dev/zero >"$scratch/tree/photos/holiday.jpg"
    head -c 1000 /dev/zero >"$scratch/tree/notes.txt"
    local scan
    scan=$("$program" scan --apparent-size --json "$scratch/tree") || fail "korvane scan exits $?"
    grep -qF "\"$scratch/tree/photos\": 300000" <<<"$scan" ||
        fail "korvane scan misses a folder: $scan"
}
