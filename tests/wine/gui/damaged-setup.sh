#!/usr/bin/env bash
# A Setup.exe made by the build tool's build command, damaged on its way to
# the user: the setup program refuses it with one message before any page,
# ends with exit code 2 and writes nothing. The whole one shows its wizard.
# Usage: damaged-setup.sh GUIDRIVER SETUPCLIENT SETUPMAKER UNINSTALLER CASE
#   whole      as built: the wizard's first page comes
#   data       one byte of a file's data changed
#   record     one byte of a file's record changed
#   truncated  the file cut off inside a file's data (an interrupted download)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
uninstaller=$4
case=$5
media="$WINEPREFIX/drive_c/media"
setup="$media/Setup.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The application: a program, a large data file stored as it is, a readme.
mkdir -p "$work/app" "$media"
cp "$SETUPCLIENT" "$work/app/tulip.exe"
head -c 300000 /dev/urandom > "$work/app/data.bin"
echo "Tulip Writer, read me" > "$work/app/readme.txt"
echo "Licence: use it." > "$work/app/LICENCE.txt"
cat > "$work/app/tulip.toml" <<'TOML'
[application]
name = "Tulip Writer"
version = "1.0"
program = '%userdir%\tulip.exe'
start_menu_folder = "Tulip Writer"
licence = "LICENCE.txt"

[[files]]
source = "tulip.exe"
target = '%userdir%\tulip.exe'
compression = "zlib"

[[files]]
source = "data.bin"
target = '%userdir%\data.bin'
compression = "none"

[[files]]
source = "readme.txt"
target = '%userdir%\readme.txt'

[[shortcuts]]
name = "Tulip Writer"
target = '%userdir%\tulip.exe'

[[registry]]
root = "HKEY_CURRENT_USER"
key = 'Software\Tulip Writer'
name = "Version"
value = "1.0"
TOML
"$SETUPMAKER" build -q "$work/app/tulip.toml" -o "$setup" --setup-program "$SETUPCLIENT" \
    --uninstaller "$uninstaller" >/dev/null || fail "build"

# Where data.bin's record and data lie: inspect lists "START-END: 810
# WriteFile text2 ..., N data bytes" with 1-based positions.
line=$("$SETUPMAKER" inspect "$setup" | grep ': 810 WriteFile text2 "%userdir%\\data.bin"') ||
    fail "inspect lists no record for data.bin"
start=${line%%-*}
rest=${line#*-}
end=${rest%%:*}
size=$(sed -E 's/.*, ([0-9]+) data bytes$/\1/' <<<"$line")
"$SETUPMAKER" inspect "$setup" | grep -q '^checks: whole' || fail "the built setup program is not whole"

# flip FILE OFFSET: changes one bit of the byte at the 0-based OFFSET.
flip() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
    printf "\\$(printf %03o $((byte ^ 1)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

case $case in
whole) ;;
data) flip "$setup" $((end + size / 2)) ;;
record) flip "$setup" $((start - 1 + (end - start) / 2)) ;;
truncated) truncate -s $((end + size / 2)) "$setup" ;;
*) fail "unknown case $case" ;;
esac

if [ "$case" = whole ]; then
    cat <<STEPS | drive || fail "$case"
timeout 20000
start 'C:\media\Setup.exe'
window "Tulip Writer Installation v1.0"
no-box 300
click $GUIAbortCommand
box
press yes
exit 6
STEPS
    echo "damaged setup case $case passed"
    exit 0
fi

"$SETUPMAKER" inspect "$setup" | grep -q '^checks: DAMAGED' || fail "the tool finds no damage"
stamp="$work/stamp"
touch "$stamp"
cat <<STEPS | drive || fail "$case"
timeout 20000
start 'C:\media\Setup.exe'
box
expect box title "Setup"
expect box text "The setup file is damaged or incomplete. Please download it again."
no-window
press ok
exit 2
STEPS
[ ! -e "$WINEPREFIX/drive_c/Program Files/Tulip Writer" ] || fail "the target folder was made"
[ "$(ls -A "$media")" = "Setup.exe" ] || fail "files were written beside the setup program: $(ls -A "$media")"
! wine reg query 'HKCU\Software\Tulip Writer' >/dev/null 2>&1 || fail "registry values were written"
written=$(find "$WINEPREFIX/drive_c" -newer "$stamp" -type f 2>/dev/null)
[ -z "$written" ] || fail "files were written: $written"
echo "damaged setup case $case passed"
