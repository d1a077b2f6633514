#!/usr/bin/env bash
# Builds what the main job needs: the build tool setupmaker (build/native,
# gcc), the setup program, the uninstaller, the demo application and the GUI
# driver the demo run uses (build/win, mingw-w64).
#   --all   everything: both trees whole with their tests, and the native
#           core and tests again with ASan+UBSan and the fuzz targets
#           (build/sanitize, clang), as scripts/test.sh needs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
all=0
case ${1:-} in
    --all) all=1 ;;
    "") ;;
    *) echo "usage: scripts/build.sh [--all]" >&2; exit 2 ;;
esac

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
configure build/win -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
if ((all)); then
    configure build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DINSTALLER_SANITIZE=ON -DINSTALLER_FUZZ=ON
    for dir in build/native build/sanitize build/win; do
        echo "== building $dir"
        cmake --build "$dir" -j "$jobs"
    done
else
    echo "== building build/native (setupmaker)"
    cmake --build build/native -j "$jobs" --target setupmaker
    echo "== building build/win (setup program, uninstaller, demo application, GUI driver)"
    cmake --build build/win -j "$jobs" --target setupclient uninstall harbour guidriver
fi
