#!/usr/bin/env bash
# Installs what building, running and testing Korvane needs on Debian 12; installs nothing twice.
# Usage: scripts/setup-debian.sh [windows|windows-gui]
#   windows       adds the MinGW-w64 cross compiler and Wine
#   windows-gui   adds to those what cross-building Qt, the installer and the checks under Xvfb need
set -euo pipefail

packages=(
    g++ cmake ninja-build ccache pkg-config git
    libsystemd-dev zlib1g-dev libssl-dev openssl libxxhash-dev
    libgtest-dev libgmock-dev libbenchmark-dev googletest
    qt6-base-dev
    fonts-dejavu-core dbus clang libclang-rt-14-dev clang-format
    librsvg2-bin dpkg-dev desktop-file-utils appstream lintian
    python3 e2fsprogs util-linux xvfb xdotool
    ntfs-3g jdupes
)
if [[ "${1:-}" == windows* ]]; then
    packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64)
fi
if [[ "${1:-}" == "windows-gui" ]]; then
    packages+=(qt6-base-dev-tools nsis xvfb xdotool imagemagick)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
