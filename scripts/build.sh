#!/usr/bin/env bash
# Builds everything: the native core, tool and tests (gcc), the same with
# ASan+UBSan and the fuzz targets (clang), and the Windows programs and the
# tests that run under Wine (mingw-w64).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

# Compiler cache: rebuilds in another checkout (CI's fresh clone, a second
# work tree) reuse the objects, since paths below the checkout are relative.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure() { # dir, cmake args...
    local dir=$1; shift
    [ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@"
}

configure build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DINSTALLER_SANITIZE=ON -DINSTALLER_FUZZ=ON
configure build/win -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"

for dir in build/native build/sanitize build/win; do
    echo "== building $dir"
    cmake --build "$dir" -j "$jobs"
done
