#!/usr/bin/env bash
# The build tool's peak memory (maximum resident size, /usr/bin/time -v) when
# it builds a setup of the 200 MB set (40 files of 5 MB, half text, half
# random, bench/lib.sh) and of one 1 GB file, each compressed with zlib, and
# with lzma (the 200 MB set also in solid blocks); and how fast it refuses a
# file beyond the format's limit (a sparse file of 4 GiB, nothing read).
# (lzma codes at about 1-2 MB/s: the lzma rows take most of the time.)
#
#   bench/tool_memory.sh [SETUPMAKER [OTHER_SETUPMAKER]]
#
# SETUPMAKER defaults to build/native/tool/setupmaker; OTHER_SETUPMAKER, when
# given (an older build, say), is measured the same way beside it. The setup
# program and uninstaller come from build/win (BENCH_SETUP_PROGRAM,
# BENCH_UNINSTALLER name others). BENCH_WORK (default a new folder in /tmp)
# holds the payloads, about 1.2 GB, and the setups.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. bench/lib.sh

tools=("${1:-$root/build/native/tool/setupmaker}")
[ -n "${2:-}" ] && tools+=("$2")
program=${BENCH_SETUP_PROGRAM:-$root/build/win/win32/setupclient/setupclient.exe}
uninstaller=${BENCH_UNINSTALLER:-$root/build/win/win32/uninstall/Uninstall.exe}
for f in "${tools[@]}" "$program" "$uninstaller" /usr/bin/time; do
    [ -e "$f" ] || { echo "missing $f (build it first: scripts/build.sh)" >&2; exit 1; }
done
work=${BENCH_WORK:-$(mktemp -d /tmp/tool-memory.XXXXXX)}
mkdir -p "$work"
[ -n "${BENCH_WORK:-}" ] || trap 'rm -rf "$work"' EXIT

[ -d "$work/set200" ] || make_bench_files "$work/set200"
if [ ! -f "$work/one1g/big.bin" ]; then
    mkdir -p "$work/one1g"
    echo "making one file of 1 GB..." >&2
    # Half text, half random, so that zlib works on both kinds.
    { for i in $(seq 1 100); do cat "$work/set200/text01.txt"; done | head -c 536870912
      head -c 536870912 /dev/urandom; } > "$work/one1g/big.bin"
fi
mkdir -p "$work/huge"
[ -f "$work/huge/huge.bin" ] || truncate -s 4G "$work/huge/huge.bin"

manifest() { # dir method solid -> manifest path
    cat > "$1-$2-$3.toml" <<EOF
[application]
name = "Memory bench"
[setup]
compression = "$2"
solid = $3
[[files]]
source = "$(basename "$1")"
target = '%userdir%\\'
EOF
    echo "$1-$2-$3.toml"
}

# measure TOOL MANIFEST: "peak_KB seconds exit"
measure() {
    local log=$work/time.log code=0
    /usr/bin/time -v "$1" build -q "$2" -o "$work/Setup.exe" --setup-program "$program" \
        --uninstaller "$uninstaller" > /dev/null 2> "$log" || code=$?
    local kb secs
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$log")
    echo "$kb $secs $code"
    rm -f "$work/Setup.exe"
}

printf '| tool | payload | method | peak memory (MB) | time (m:s) | exit |\n|---|---|---|---|---|---|\n'
for tool in "${tools[@]}"; do
    for row in "set200 zlib false" "one1g zlib false" "huge zlib false" "set200 lzma false" "set200 lzma true" \
               "one1g lzma false"; do
        read -r payload method solid <<< "$row"
        read -r kb secs code < <(measure "$tool" "$(manifest "$work/$payload" "$method" "$solid")")
        [ "$solid" = true ] && method="$method, solid"
        printf '| %s | %s | %s | %s | %s | %s |\n' "$tool" "$payload" "$method" "$(echo "$kb / 1024" | bc)" "$secs" "$code"
    done
done
