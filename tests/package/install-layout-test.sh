#!/usr/bin/env bash
# `cmake --install` of the build tree into a scratch prefix lays the program out as the Linux
# file-system hierarchy expects, and the program installed there finds its translations.
# Usage: install-layout-test.sh BUILD_DIR
set -uo pipefail
build=$1
# shellcheck source=tests/package/package-support.sh
source "$(dirname "$0")/package-support.sh"

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install exits $?"

id=org.korvane.Korvane
expected=(
    bin/korvane
    share/korvane/languages/de.lng share/korvane/languages/es.lng share/korvane/languages/fr.lng
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
    share/doc/korvane/copyright share/doc/korvane/changelog.Debian.gz
    share/doc/korvane/THIRD-PARTY-NOTICES.txt
    share/man/man1/korvane.1.gz share/lintian/overrides/korvane
)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    # Width and height are the first fields of a PNG's header chunk.
    [[ $(od -An -j12 -N12 -tx1 "$png" | tr -d ' \n') == $(printf '49484452%08x%08x' "$size" "$size") ]] ||
        fail "$png is not a $size x $size PNG"
done
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ "$actual" == "$wanted" ]] || fail "installed files differ: $(diff <(echo "$wanted") <(echo "$actual"))"
[[ -d "$prefix/bin/Languages" ]] && fail "translations also beside the program"

check_installed_program "$prefix/bin/korvane" "$prefix/share/korvane/languages"
exit $failed
