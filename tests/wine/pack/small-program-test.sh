#!/usr/bin/env bash
# A pack appended to the setup program as compiled (setupmaker pack), and the
# pack of a Setup.exe from setupmaker build, which carries the application's
# icon and version information too, are found by the setup program's own
# search, which starts behind the program image; where a search from the
# file's first byte finds them (the marker within its first 256,000 bytes)
# is shown beside it.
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

printf 'file readme.txt => %%userdir%%\\readme.txt\n' >"$work/app.list"
"$setupmaker" pack "$work/app.list" "$work/Packed.exe" "$setupclient" >/dev/null || fail "setupmaker pack"

# Where the tool's own walk (which starts behind the program image) finds it,
# and where the extractor's searches do.
marker_at() { # file -> the tool's position
    "$setupmaker" inspect "$1" | sed -n 's/^pack start marker at position //p'
}
search() { # file [setup]
    WINEDEBUG=-all wine "$marker" "Z:${1//\//\\}" ${2:+"$2"} | tr -d '\r'
}
expected=$(marker_at "$work/Packed.exe")
[ -n "$expected" ] || fail "setupmaker inspect finds no pack in Packed.exe"
found=$(search "$work/Packed.exe" setup)
echo "setupclient.exe: $(stat -c %s "$setupclient") bytes; packed: marker at $expected, found by the setup at $found, from position 1 at $(search "$work/Packed.exe")"
[ "$found" = "$expected" ] || fail "the setup's search finds the marker at '$found', not at $expected"

expected=$(marker_at "$work/Setup.exe")
[ -n "$expected" ] || fail "setupmaker inspect finds no pack in Setup.exe"
found=$(search "$work/Setup.exe" setup)
echo "built Setup.exe: marker at $expected, found by the setup at $found, from position 1 at $(search "$work/Setup.exe")"
[ "$found" = "$expected" ] || fail "the setup's search finds the marker at '$found', not at $expected"
echo "PASS: the setup's search finds the pack behind the program as compiled and in the built Setup.exe"
