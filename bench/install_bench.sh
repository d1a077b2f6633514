#!/usr/bin/env bash
# Benchmark of a whole installation through the wizard's window under Wine:
# a 200 MB application (40 files of 5 MB, half text-like, half random),
# once stored and once compressed with zlib, against a plain `cp -r` and
# `sync` of the same files on the same file system, three runs each.
# The install time runs from the "Install now" click to page 5, less the
# run's fixed 1.75 s of pauses; it ends with a `sync` as the copy does. The
# start-up, from starting the setup program to its first page, is printed
# apart.
# Usage: bench/install_bench.sh [RUNS] (default 3). Needs build/native and
# build/win. Prints one line per run and a summary table. SETUP_PROGRAM names
# another setupclient.exe to measure (an older build, for comparison).
# To see where an install's time goes, BENCH_WRAP puts a command before the
# driver's `wine` (the setup program runs as its child), with %k replaced by
# the kind and %r by the run, e.g.
#   BENCH_WRAP='strace -f -c -o /tmp/strace-%k-%r.txt' bench/install_bench.sh 1
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-3}
setupmaker=$root/build/native/tool/setupmaker
exe=${SETUP_PROGRAM:-$root/build/win/win32/setupclient/setupclient.exe}
driver=$root/build/win/tests/wine/guidriver.exe
for f in "$setupmaker" "$exe" "$driver"; do [ -x "$f" ] || [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }; done

source tests/wine/prefix.sh
source bench/lib.sh
ensure_wine_template "$root/build/win/wine-template"
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wine-bench.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
new_wine_prefix "$root/build/win/wine-template" "$WINEPREFIX"
unset DISPLAY
wineserver -p30 >/dev/null 2>&1 </dev/null

c=$WINEPREFIX/drive_c
src=$c/bench-src
mkdir -p "$src"
make_bench_files "$src"

# make_setup KIND: C:\setup-KIND\setupclient.exe carrying the 40 files,
# stored as they are (stored) or compressed with zlib (zlib).
make_setup() {
    local kind=$1 work=$c/work-$1 f
    mkdir -p "$work" "$c/setup-$kind"
    {
        echo 'application "" "Bench App" "" ""'
        for f in "$src"/*; do echo "file \"\" \"%userdir%\\\\$(basename "$f")\" remove"; done
    } > "$work/script.txt"
    "$setupmaker" script-build "$work/script.txt" "$work/Install.dat" >/dev/null
    {
        echo 'file Install.dat => %currentdir%\Install.dat'
        for f in "$src"/*; do
            if [ "$kind" = zlib ]; then
                "$setupmaker" compress zlib "$f" "$work/$(basename "$f")" >/dev/null
                echo "file $(basename "$f") => %userdir%\\$(basename "$f")"
            else
                echo "file $f => %userdir%\\$(basename "$f")"
            fi
        done
    } > "$work/app.list"
    "$setupmaker" pack "$work/app.list" "$c/setup-$kind/setupclient.exe" "$exe" >/dev/null
    "$setupmaker" configure "$c/setup-$kind/setupclient.exe" "Bench App" 209715200 >/dev/null
    rm -rf "$work"
}
echo "making the setup programs..." >&2
make_setup stored
make_setup zlib

# install KIND RUN: seconds from "Install now" to page 5, less 1.75 s, plus
# the sync that writes the installed files out.
install() {
    local kind=$1 run=$2 log s0 s1 wrap
    wrap=${BENCH_WRAP:-}; wrap=${wrap//%k/$kind}
    wrap=${wrap//%r/$run}
    sync
    log=$(printf '%s\n' 'timeout 20000' 'echo LAUNCH' "start 'C:\\setup-$kind\\setupclient.exe'" \
        'window "Bench App Installation v2.2"' 'echo SHOWN' 'click #904' 'check #203' 'click #904' 'expect #301 visible' \
        "settext #303 'C:\\bench-$kind-$run'" 'click #904' 'box' 'press yes' 'expect #402 enabled' \
        'echo BEGIN' 'click #402' 'timeout 600000' 'expect #501 visible' 'echo END' 'timeout 20000' \
        'click #902' 'box' 'press yes' 'exit' | $wrap wine "$driver" -) || { echo "driver failed: $log" >&2; exit 1; }
    s0=$(bench_now)
    sync
    s1=$(bench_now)
    awk -v sync="$(echo "$s1 - $s0" | bc -l)" '
        /\] echo "?LAUNCH/ { match($0, /[0-9]+\.[0-9]+/); l = substr($0, RSTART, RLENGTH) }
        /\] echo "?SHOWN/ { match($0, /[0-9]+\.[0-9]+/); w = substr($0, RSTART, RLENGTH) }
        /\] echo "?BEGIN/ { match($0, /[0-9]+\.[0-9]+/); b = substr($0, RSTART, RLENGTH) }
        /\] echo "?END/ { match($0, /[0-9]+\.[0-9]+/); e = substr($0, RSTART, RLENGTH) }
        END { if (b == "" || e == "" || l == "" || w == "") exit 1; printf "%.2f %.2f\n", e - b - 1.75 + sync, w - l }' <<<"$log"
}
declare -a stored zlib copies starts
for run in $(seq "$runs"); do
    copies+=("$(bench_copy "$src" "$c/copy-$run")")
    read -r t w < <(install stored "$run")
    stored+=("$t"); starts+=("$w")
    read -r t w < <(install zlib "$run")
    zlib+=("$t"); starts+=("$w")
    # Check the installation is complete and right, then free the space.
    cmp -s "$src/random01.bin" "$c/bench-zlib-$run/random01.bin" || { echo "zlib install incomplete" >&2; exit 1; }
    cmp -s "$src/text20.txt" "$c/bench-stored-$run/text20.txt" || { echo "stored install incomplete" >&2; exit 1; }
    echo "run $run: copy ${copies[-1]} s, stored ${stored[-1]} s, zlib ${zlib[-1]} s" >&2
    rm -rf "$c/copy-$run" "$c/bench-stored-$run" "$c/bench-zlib-$run"
done

mc=$(bench_median "${copies[@]}"); ms=$(bench_median "${stored[@]}"); mz=$(bench_median "${zlib[@]}")
echo
echo "| 200 MB, $runs runs | runs (s) | median (s) | ratio to the copy |"
echo "|---|---|---|---|"
echo "| cp -r + sync | ${copies[*]} | $mc | 1.00 |"
echo "| install, stored | ${stored[*]} | $ms | $(bench_ratio "$ms" "$mc") |"
echo "| install, zlib | ${zlib[*]} | $mz | $(bench_ratio "$mz" "$mc") |"
# From starting the setup program to its first page shown: the start-up,
# with the check of the whole pack.
echo "start to first page (s), every install: ${starts[*]}; median $(bench_median "${starts[@]}")"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
