#!/usr/bin/env bash
# The application's face in the programs the build command writes, as the
# binutils and Windows read it: sections and headers of a valid image, the
# checksum over the whole file, the version strings and the icons of
# Setup.exe and of the Uninstall.exe it installs.
# Usage: face-test.sh SETUPMAKER SETUPCLIENT_EXE UNINSTALL_EXE VERSIONINFO_EXE ICON
set -uo pipefail
setupmaker=$1
setupclient=$2
uninstall=$3
versioninfo=$4
icon=$5
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$setupmaker" ] || fail "the native setupmaker is missing ($setupmaker); build build/native first"
work=$(mktemp -d "${TMPDIR:-/tmp}/face.XXXXXX")
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
printf 'read me\r\n' >"$work/readme.txt"
cp "$icon" "$work/app.ico"
manifest() { # extra [application] lines
    cat <<TOML
[application]
name = "Harbour Tools"
program = '%userdir%\readme.txt'
$1

[[files]]
source = "readme.txt"
target = '%userdir%\readme.txt'
TOML
}
manifest 'version = "2.5.1"
publisher = "Example Ltd"
copyright = "© 2026 Example Ltd"
icon = "app.ico"' >"$work/app.toml"
manifest '' >"$work/plain.toml"

windows() { local p=$1; echo "Z:${p//\//\\}"; }
# objdump accepts the image and shows the rewritten resources and the moved
# relocations where the headers say; the checksum is the documented sum.
check_image() { # file
    local file=$1 headers
    headers=$(x86_64-w64-mingw32-objdump -h "$file" 2>&1) || fail "objdump -h $file: $headers"
    ! grep -qi "warning\|error" <<<"$headers" || fail "objdump -h $file: $headers"
    grep -q " \.rsrc " <<<"$headers" && grep -q " \.reloc " <<<"$headers" || fail "sections of $file: $headers"
    local private
    private=$(x86_64-w64-mingw32-objdump -p "$file" 2>&1) || fail "objdump -p $file"
    local rsrc reloc entry2 entry5 stored computed
    rsrc=$(awk '$2 == ".rsrc" {print $4, $3}' <<<"$headers")
    reloc=$(awk '$2 == ".reloc" {print $4, $3}' <<<"$headers")
    entry2=$(awk '/^Entry 2 / {print $3, $4}' <<<"$private")
    entry5=$(awk '/^Entry 5 / {print $3, $4}' <<<"$private")
    [ "$((16#${entry2% *}))" = "$((16#${rsrc% *} - 0x140000000))" ] && [ "${entry2#* }" = "${rsrc#* }" ] ||
        fail "$file: resource directory '$entry2', section '$rsrc'"
    [ "$((16#${entry5% *}))" = "$((16#${reloc% *} - 0x140000000))" ] ||
        fail "$file: relocation directory '$entry5', section '$reloc'"
    stored=$(awk '/^CheckSum/ {print $2}' <<<"$private")
    computed=$(python3 - "$file" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
field = struct.unpack_from('<I', data, 0x3C)[0] + 24 + 64
data[field:field + 4] = b'\0\0\0\0'
length = len(data)
if length % 2: data.append(0)
total = 0
for (word,) in struct.iter_unpack('<H', data):
    total += word
    total = (total & 0xFFFF) + (total >> 16)
print('%08x' % (total + length))
PY
)
    [ "$stored" = "$computed" ] || fail "$file: checksum $stored, the file sums to $computed"
    echo "$file: .rsrc $rsrc, .reloc $reloc, checksum $stored"
}

read_face() { # file -> the lines Windows reads
    wine "$versioninfo" "$(windows "$1")" | tr -d '\r'
}

for case in app plain; do
    out="$work/$case"
    mkdir -p "$out"
    "$setupmaker" build -q "$work/$case.toml" -o "$out/Setup.exe" --setup-program "$setupclient" \
        --uninstaller "$uninstall" >/dev/null || fail "setupmaker build $case"
    "$setupmaker" extract "$out/Setup.exe" "$out/x" >/dev/null || fail "extract $case"
    "$setupmaker" decompress "$out/x/userdir/Uninstall.exe" >/dev/null || fail "decompress $case"
    check_image "$out/Setup.exe"
    check_image "$out/x/userdir/Uninstall.exe"
done

expect() { # file, role, expected lines
    local got
    got=$(read_face "$1")
    diff <(echo "$3") <(echo "$got") >/dev/null || fail "$2 reads as:
$got
expected:
$3"
    echo "$2:"; sed 's/^/    /' <<<"$got"
}
for role in Setup Uninstall; do
    file="$work/app/Setup.exe"; [ "$role" = Uninstall ] && file="$work/app/x/userdir/Uninstall.exe"
    expect "$file" "$role with every key" "file version 2.5.1.0, product version 2.5.1.0, type 1
translation 0409 04b0
CompanyName: Example Ltd
FileDescription: Harbour Tools $role
FileVersion: 2.5.1
LegalCopyright: © 2026 Example Ltd
ProductName: Harbour Tools
ProductVersion: 2.5.1
icons: 1, pictures 32x32 16x16"
    # Without an icon in the manifest: the project's setup icon, the uninstaller's own.
    file="$work/plain/Setup.exe" own="16x16 32x32 48x48"
    [ "$role" = Uninstall ] && file="$work/plain/x/userdir/Uninstall.exe" own="16x16 32x32"
    expect "$file" "$role with the name only" "file version 0.0.0.0, product version 0.0.0.0, type 1
translation 0409 04b0
CompanyName: (none)
FileDescription: Harbour Tools $role
FileVersion: (none)
LegalCopyright: (none)
ProductName: Harbour Tools
ProductVersion: (none)
icons: 1, pictures $own"
done
echo "PASS: both programs carry the application's version information and icon, in valid images"
