#!/usr/bin/env bash
# Where a setup made by the build command puts the application, and the
# links it makes.
# Usage: place.sh GUIDRIVER SETUPCLIENT SETUPMAKER UNINSTALLER CASE
#   standard-user  Program Files read-only (a user without administrator
#                  rights): page 3 and /S propose the user's own programs
#                  folder; /S installs there with the links' details and no
#                  desktop link (desktop_shortcut = false); Uninstall /S
#                  removes it
#   writable       Program Files writable: page 3 proposes it
#   machine        scope = "machine": /S installs into Program Files with an
#                  Apps & Features entry under HKEY_LOCAL_MACHINE and the links
#                  of all users; Uninstall /S removes them the same way; with
#                  Program Files read-only the setup says why and installs
#                  nothing
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
uninstaller=$4
case=$5
drive_c="$WINEPREFIX/drive_c"
media="$drive_c/media"
setup="$media/Setup.exe"
work=$(mktemp -d)
program_files="$drive_c/Program Files"
cleanup() {
    mountpoint -q "$program_files" && umount "$program_files"
    rm -rf "$work"
}
trap cleanup EXIT
user=$(id -un)

# read_only_program_files: Program Files as a standard user meets it.
read_only_program_files() {
    mount --bind "$program_files" "$program_files" && mount -o remount,bind,ro "$program_files" ||
        fail "making Program Files read-only"
}

mkdir -p "$work/app" "$media"
cp "$SETUPCLIENT" "$work/app/tulip.exe"
echo "Tulip Writer, read me" > "$work/app/readme.txt"
scope=user
[ "$case" = machine ] && scope=machine
cat > "$work/app/tulip.toml" <<TOML
[application]
name = "Tulip Writer"
version = "1.0"
id = "TulipWriter"
program = '%userdir%\\tulip.exe'
start_menu_folder = "Tulip Writer"
scope = "$scope"
desktop_shortcut = false

[[files]]
source = "tulip.exe"
target = '%userdir%\\tulip.exe'

[[files]]
source = "readme.txt"
target = '%userdir%\\docs\\readme.txt'

[[shortcuts]]
name = "Tulip Writer"
target = '%userdir%\\tulip.exe'
arguments = '/open "%1"'
icon = '%userdir%\\tulip.exe,1'
description = "Writes tulips"

[[shortcuts]]
name = "Read me"
target = '%userdir%\\docs\\readme.txt'
TOML
"$SETUPMAKER" build -q "$work/app/tulip.toml" -o "$setup" --setup-program "$SETUPCLIENT" \
    --uninstaller "$uninstaller" >/dev/null || fail "build"

# proposes FOLDER: page 3 shows FOLDER; the wizard is left without installing.
proposes() {
    { to_page3_steps 'C:\media\Setup.exe' "Tulip Writer Installation v1.0"; cat <<STEPS; } | drive ||
expect $GUI3UserDirText text '$1'
click $GUIAbortCommand
box
press yes
exit
STEPS
        fail "page 3 does not propose $1"
}

case $case in
standard-user)
    read_only_program_files
    own="C:\\users\\$user\\AppData\\Local\\Programs\\Tulip Writer"
    unix_own="$drive_c/users/$user/AppData/Local/Programs/Tulip Writer"
    programs="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tulip Writer"
    proposes "$own\\"
    drive <<STEPS || fail "installing as a standard user"
timeout 60000
start '"C:\\media\\Setup.exe" /S /LOG=C:\\setup.log'
quiet-exit 0
link '$programs\\Tulip Writer.lnk' '$own\\tulip.exe'
link-details '$programs\\Tulip Writer.lnk' '$own' '/open "%1"' '$own\\tulip.exe,1' 'Writes tulips'
link-details '$programs\\Read me.lnk' '$own\\docs' '' ',0' ''
STEPS
    [ -f "$unix_own/tulip.exe" ] || fail "tulip.exe is not in the user's own programs folder"
    [ -z "$(ls -A "$program_files" | grep -i tulip)" ] || fail "something went into Program Files"
    [ ! -e "$drive_c/users/$user/Desktop/Tulip Writer.lnk" ] || fail "a desktop link was made"
    log_has "$drive_c/setup.log" "Target: $own\\"
    out=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TulipWriter' /v InstallLocation 2>&1 | tr -d '\r')
    grep -qF "$own" <<<"$out" || fail "the Apps & Features entry names another folder: $out"
    drive <<STEPS || fail "removing"
timeout 60000
start '"$own\\Uninstall.exe" /S'
child
quiet-exit 0
STEPS
    [ ! -e "$unix_own" ] || fail "the installation folder stayed: $(ls -A "$unix_own")"
    [ ! -e "$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tulip Writer" ] ||
        fail "the Start-menu folder stayed"
    ;;
writable)
    proposes 'C:\Program Files\Tulip Writer\'
    # The probe left nothing behind.
    [ -z "$(ls -A "$program_files" | grep -vE '^(Common Files|Internet Explorer|Windows Media Player|Windows NT|Windows Mail|Windows Photo Viewer|Windows Sidebar|Windows Defender|Microsoft.NET|Windows Journal)$')" ] ||
        fail "Program Files holds something new: $(ls -A "$program_files")"
    ;;
machine)
    target='C:\Program Files\Tulip Writer'
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TulipWriter'
    common='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tulip Writer'
    unix_common="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tulip Writer"
    drive <<STEPS || fail "installing for all users"
timeout 60000
start '"C:\\media\\Setup.exe" /S /LOG=C:\\setup.log'
quiet-exit 0
link '$common\\Tulip Writer.lnk' '$target\\tulip.exe'
link-details '$common\\Tulip Writer.lnk' '$target' '/open "%1"' '$target\\tulip.exe,1' 'Writes tulips'
STEPS
    [ -f "$program_files/Tulip Writer/tulip.exe" ] || fail "tulip.exe is not in Program Files"
    out=$(wine reg query "$key" /v InstallLocation 2>&1 | tr -d '\r')
    grep -qF "$target" <<<"$out" || fail "no Apps & Features entry for all users: $out"
    wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TulipWriter' >/dev/null 2>&1 &&
        fail "an entry for the user alone was made too"
    [ ! -e "$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tulip Writer" ] ||
        fail "the user's own Start menu got the links"
    drive <<STEPS || fail "removing"
timeout 60000
start '"$target\\Uninstall.exe" /S'
child
quiet-exit 0
STEPS
    wine reg query "$key" >/dev/null 2>&1 && fail "the entry for all users stayed"
    [ ! -e "$unix_common" ] || fail "the Start-menu folder of all users stayed: $(ls -A "$unix_common")"
    [ ! -e "$program_files/Tulip Writer" ] || fail "the installation folder stayed"

    # Without the rights: said at once, nothing installed.
    read_only_program_files
    drive <<STEPS || fail "a setup for all users without the rights"
timeout 60000
start '"C:\\media\\Setup.exe" /S /LOG=C:\\refused.log'
quiet-exit 3
STEPS
    grep -qF "Setup installs Tulip Writer for all users of this computer, which needs administrator rights" \
        "$drive_c/refused.log" || fail "the log does not say why: $(cat "$drive_c/refused.log")"
    wine reg query "$key" >/dev/null 2>&1 && fail "an entry was made without the rights"
    ;;
*) fail "unknown case $case" ;;
esac
echo "ok $case"
