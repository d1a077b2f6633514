#!/usr/bin/env bash
# The optional codec library under Wine: absent, planted beside the program
# (never loaded), present in the system directory, present but incomplete.
# Usage: codec_library.sh CHECK_EXE GOOD_DLL PLANTED_DLL INCOMPLETE_DLL
set -euo pipefail
# The prefix shares system32 files with its template through hard links:
# replace files, never write into them.
check=$1 good=$2 planted=$3 incomplete=$4
sys32="$WINEPREFIX/drive_c/windows/system32"
app="$WINEPREFIX/drive_c/app"
mkdir -p "$app"
cp "$check" "$app/check.exe"
run() { echo "== $1"; wine 'C:\app\check.exe' "$1"; }

rm -f "$sys32/strcodec.dll"
run builtin
cp --remove-destination "$planted" "$app/strcodec.dll"
run builtin
cp --remove-destination "$good" "$sys32/strcodec.dll"
run library
cp --remove-destination "$incomplete" "$sys32/strcodec.dll"
run incomplete
