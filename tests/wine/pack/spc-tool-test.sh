#!/usr/bin/env bash
# The stand-alone extractor with a pack that setupmaker built natively:
# setupmaker pack LIST OUT spc.exe, then the program extracts itself.
# Usage: spc-tool-test.sh SETUPMAKER SPC_EXE
set -uo pipefail
setupmaker=$1
spc=$2
if [ ! -x "$setupmaker" ]; then
    echo "FAIL: the native setupmaker is missing ($setupmaker); build build/native first"
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/spc-tool.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'hello from a setupmaker pack\r\n' >"$work/hello.txt"
head -c 300000 /dev/urandom >"$work/data.bin"
cat >"$work/app.list" <<'LIST'
# extracted beside the program
file hello.txt => %currentdir%\out\hello.txt
file data.bin => %currentdir%\out\sub\data.bin
LIST
"$setupmaker" pack "$work/app.list" "$work/myspc.exe" "$spc" || { echo "FAIL: setupmaker pack"; exit 1; }
"$setupmaker" inspect "$work/myspc.exe" | grep -q '2 records, 2 files, ' || { echo "FAIL: inspect"; exit 1; }

WINEDEBUG=-all wine "$work/myspc.exe"
rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: myspc.exe ended with $rc"; exit 1; }
cmp "$work/hello.txt" "$work/out/hello.txt" || { echo "FAIL: hello.txt"; exit 1; }
cmp "$work/data.bin" "$work/out/sub/data.bin" || { echo "FAIL: data.bin"; exit 1; }
echo "PASS: spc.exe extracted the pack setupmaker appended to it"
