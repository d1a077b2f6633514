#!/usr/bin/env bash
# Installs what building and testing need (Debian, as root). Quick when
# everything is already there: apt runs only for packages that are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
    wine wine64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
    xvfb xauth xdotool imagemagick ccache
    libtomlplusplus-dev libcli11-dev
    # Wine's own fonts: without its Marlett, title bars show "0 1 r" for their buttons.
    fonts-wine
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # wine32 cannot run here and breaks the wine wrapper: no recommends.
    apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "All packages present."
fi
