#!/usr/bin/env bash
# The pack of a Setup.exe that setupmaker builds from our setup program lies
# where a marker search from the file's first byte finds it (the marker
# within the first 256,000 bytes), not only behind the program image.
# Usage: small-program-test.sh SETUPMAKER SETUPCLIENT_EXE UNINSTALL_EXE PACK_MARKER_EXE
set -uo pipefail
setupmaker=$1
setupclient=$2
uninstall=$3
marker=$4
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$setupmaker" ] || fail "the native setupmaker is missing ($setupmaker); build build/native first"
work=$(mktemp -d "${TMPDIR:-/tmp}/small-program.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'read me\r\n' >"$work/readme.txt"
cat >"$work/app.toml" <<'TOML'
[application]
name = "Small"
version = "1.0"
program = '%userdir%\readme.txt'
start_menu_folder = "Small"

[[files]]
source = "readme.txt"
target = '%userdir%\readme.txt'
TOML
"$setupmaker" build "$work/app.toml" -o "$work/Setup.exe" --setup-program "$setupclient" \
    --uninstaller "$uninstall" >/dev/null || fail "setupmaker build"

# Where the tool's own walk (which starts behind the program image) finds it.
expected=$("$setupmaker" inspect "$work/Setup.exe" | sed -n 's/^pack start marker at position //p')
[ -n "$expected" ] || fail "setupmaker inspect finds no pack"
found=$(WINEDEBUG=-all wine "$marker" "Z:${work//\//\\}\\Setup.exe" | tr -d '\r')
echo "setupclient.exe: $(stat -c %s "$setupclient") bytes; marker at $expected, from position 1 found at $found"
[ "$found" = "$expected" ] || fail "a search from position 1 finds the marker at '$found', not at $expected"
echo "PASS: the pack's start marker lies within the search window from position 1"
