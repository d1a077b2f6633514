#!/usr/bin/env bash
# setupmaker.exe, the build tool built for Windows, under Wine: given Windows
# paths (a manifest on Z:, an output folder with a blank and an output name
# in Cyrillic on C:), it finds the setup program and the uninstaller beside
# itself in the build tree and makes the demo's setup program with the very
# bytes the native tool makes; so too for a manifest and a file named in
# Cyrillic and Greek.
# Usage: windows-tool-test.sh SETUPMAKER_EXE NATIVE_SETUPMAKER SOURCE_DIR
set -uo pipefail
tool_exe=$1
setupmaker=$2
source_dir=$3
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$setupmaker" ] || fail "the native setupmaker is missing ($setupmaker); build build/native first"
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-tool.XXXXXX")
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all

"$setupmaker" build "$source_dir/examples/demo/demo.toml" -o "$work/native.exe" -q >/dev/null ||
    fail "the native tool cannot build the demo"
out_dir="$WINEPREFIX/drive_c/Setup Files"
mkdir -p "$out_dir"
manifest="Z:${source_dir//\//\\}\\examples\\demo\\demo.toml"
wine "$tool_exe" build "$manifest" -o 'C:\Setup Files\Демо.exe' -q >"$work/out.txt" 2>"$work/err.txt"
rc=$?
[ "$rc" = 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "setupmaker.exe build ended with $rc"; }
[ -f "$out_dir/Демо.exe" ] || { ls "$out_dir"; fail "setupmaker.exe wrote no 'Демо.exe'"; }
grep -q 'Демо.exe: Harbour Demo 1.0' "$work/out.txt" || { cat "$work/out.txt"; fail "the summary line is not in UTF-8"; }
cmp "$out_dir/Демо.exe" "$work/native.exe" || fail "setupmaker.exe made other bytes than the native tool"

# Names in any script: a manifest and its file in a Cyrillic folder, a
# Greek file name; both tools read them through their own paths.
project="$WINEPREFIX/drive_c/Проект"
mkdir -p "$project"
printf 'κείμενο\r\n' >"$project/Έγγραφο.txt"
cat >"$project/app.toml" <<'TOML'
[application]
name = "Проект"
version = "1.0"
program = '%userdir%\Έγγραφο.txt'
start_menu_folder = "Проект"

[[files]]
source = "Έγγραφο.txt"
target = '%userdir%\'
TOML
"$setupmaker" build "$project/app.toml" -o "$work/native-unicode.exe" -q >/dev/null ||
    fail "the native tool cannot build the Cyrillic project"
wine "$tool_exe" build 'C:\Проект\app.toml' -o 'C:\Проект\Setup.exe' -q >"$work/out.txt" 2>"$work/err.txt" ||
    { cat "$work/out.txt" "$work/err.txt"; fail "setupmaker.exe cannot build the Cyrillic project"; }
cmp "$project/Setup.exe" "$work/native-unicode.exe" || fail "setupmaker.exe made other bytes for the Cyrillic project"

# A command that fails reports it the same way (exit 1, the message on stderr).
wine "$tool_exe" build 'C:\none.toml' -o 'C:\Setup Files\x.exe' >/dev/null 2>"$work/err.txt"
rc=$?
[ "$rc" = 1 ] || fail "a missing manifest: exit $rc, not 1"
[ ! -e "$out_dir/x.exe" ] || fail "a failed build wrote its output"
echo "PASS: setupmaker.exe under Wine made the demo's setup program ($(stat -c %s "$work/native.exe") bytes) byte for byte as the native tool"
