#!/usr/bin/env bash
# Installs what building and testing need (Debian, as root). Quick when
# everything is already there: apt runs only for packages that are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
    wine wine64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
    xvfb xauth xdotool imagemagick ccache
    # apt-get source (the fuzz build's zlib, below) unpacks with dpkg-source.
    dpkg-dev
    libtomlplusplus-dev libcli11-dev
    # The LZMA SDK's C sources (the lzma method: decoder and encoder), built from /usr/include/lzma.
    lzma-dev
    # Signing of Setup.exe and Uninstall.exe (setupmaker build), and openssl for its test.
    osslsigncode openssl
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

# The fuzz build (build/sanitize) compiles zlib's inflate itself, with the
# sanitizers and the fuzzer's coverage, from Debian's source of the very
# zlib the other builds link (the same version as zlib1g-dev). It is kept
# outside the checkout, so that every work tree and CI's clone find it.
zlib_source=${INSTALLER_ZLIB_SOURCE:-/usr/local/src/installer-zlib}
zlib_version=$(dpkg-query -W -f='${source:Version}' zlib1g-dev)
if [ "$(cat "$zlib_source/.debian-version" 2>/dev/null)" != "$zlib_version" ]; then
    echo "Fetching the source of zlib $zlib_version"
    export DEBIAN_FRONTEND=noninteractive
    # A fresh Debian lists binary packages only: the same archives for sources.
    if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                >/etc/apt/sources.list.d/installer-deb-src.sources
        else
            sed -nE 's/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/installer-deb-src.list
        fi
    fi
    apt-get update -q
    work=$(mktemp -d)
    (cd "$work" && apt-get source -q "zlib=$zlib_version")
    rm -rf "$zlib_source"
    mkdir -p "$(dirname "$zlib_source")"
    mv "$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'zlib-*')" "$zlib_source"
    echo "$zlib_version" >"$zlib_source/.debian-version"
    rm -rf "$work"
fi
