#!/usr/bin/env bash
# Setup with /S: no window at all, the same installation the wizard makes
# with the user changing nothing (files, registry values, shortcuts in the
# proposed Start-menu folder, the install log), no program started, exit
# code 0 and a log of what was done; the failures end with their codes.
# Where the setup unpacks its script: a read-only setup folder, a user's
# own Install.dat beside the setup, two setups started together from one
# folder all install, each leaving nothing in the temporary folder. A
# target folder quoted whole, as list-based callers pass it.
# Then Uninstall with /S: everything removed without a window (0), the
# user's file in the folder the installation made moved to the Recycle Bin,
# and a file in use skipped (3); an installation into a folder that existed
# keeps the user's file there untouched.
# Usage: unattended.sh GUIDRIVER SETUPCLIENT SETUPMAKER LAUNCHED UNINSTALL
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/install-lib.sh"
gui_test_args "$@"
launched=$4
UNINSTALL=$5
drive_c="$WINEPREFIX/drive_c"
media="$drive_c/media"
src=$(mktemp -d)
readonly_dir="$drive_c/ReadOnly"
readonly_media="$drive_c/ro-media"
cleanup() {
    mountpoint -q "$readonly_dir" && umount "$readonly_dir"
    mountpoint -q "$readonly_media" && umount "$readonly_media"
    rm -rf "$src"
}
trap cleanup EXIT
make_app "$src" "$launched"
# The usual script with a shortcut in a Start-menu folder of its own.
app_text() {
    script_text
    echo 'shortcut "Tools" "Tulip Tool" "%userdir%\\launched.exe"'
}
build_setup "$media" "$src" "$(app_text)" "" "Tulip Writer" 200000

user=$(id -un)
programs="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
desktop="C:\\users\\$user\\Desktop"
unix_programs="$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
unix_desktop="$drive_c/users/$user/Desktop"

# ---- the installation, no window, into a folder with a blank in its name
drive <<STEPS || fail "unattended installation"
timeout 60000
start '"C:\\media\\setupclient.exe" /S /LOG=C:\\setup.log /D=C:\\Some Dir\\App'
quiet-exit 0
link '$programs\\Tulip Writer.lnk' 'C:\\Some Dir\\App\\launched.exe'
link '$programs\\Tulip Data.lnk' 'C:\\Some Dir\\App\\file7.dat'
link '$programs\\Tulip Folder\\Tulip Readme.lnk' 'C:\\Some Dir\\App\\file1.dat'
link '$programs\\Tools\\Tulip Tool.lnk' 'C:\\Some Dir\\App\\launched.exe'
link '$desktop\\Tulip Writer.lnk' 'C:\\Some Dir\\App\\launched.exe'
STEPS

target="$drive_c/Some Dir/App"
for i in 0 1 2 3 4 5 6 7; do
    cmp -s "$src/file$i.dat" "$target/file$i.dat" || fail "file$i.dat differs from its source"
done
cmp -s "$launched" "$target/launched.exe" || fail "launched.exe differs from its source"
[ ! -e "$media/Install.dat" ] || fail "Install.dat is still in the setup directory"
ls "$media" "$target" | grep -qi '\.tmp$' && fail "a temporary file was left"
[ ! -e "$target/launched.txt" ] || fail "the installed program was started"

out=$(wine reg query 'HKCU\Software\Tulip Writer' /s 2>&1 | tr -d '\r')
grep -qE '^ +Version +REG_SZ +2\.2$' <<<"$out" || fail "registry value Version missing: $out"
grep -qE '^ +Data +REG_SZ +%userdir%\\file0\.dat$' <<<"$out" || fail "registry value Data missing: $out"

# The install log is the script with its own Start-menu folder, as the
# wizard writes it when the user changes nothing, and the two folders the
# installation made: the one above the target folder as it is, the target
# folder as %userdir%\, behind the files.
work=$(mktemp -d)
{
    app_text | grep -E '^(application|file) '
    echo 'file "" "C:\\Some Dir\\" remove'
    echo 'file "" "%userdir%\\" remove'
    app_text | grep -vE '^(application|file) '
} > "$work/expected.txt"

"$SETUPMAKER" script-build "$work/expected.txt" "$work/expected.dat" >/dev/null || fail "script-build"
diff <("$SETUPMAKER" script-dump "$work/expected.dat") <("$SETUPMAKER" script-dump "$target/Uninstall.dat") ||
    fail "Uninstall.dat is not the script"
rm -rf "$work"

log="$drive_c/setup.log"
log_has "$log" 'Setup: C:\media\setupclient.EXE'
log_has "$log" 'Application: Tulip Writer'
log_has "$log" 'Target: C:\Some Dir\App\'
log_has "$log" 'Written: C:\Some Dir\App\file0.dat'
log_has "$log" 'Written: C:\Some Dir\App\launched.exe'
log_has "$log" 'Registry: HKCU\Software\Tulip Writer\Version'
log_has "$log" "Shortcut: $desktop\\Tulip Writer.lnk"
log_has "$log" "Shortcut: $programs\\Tulip Folder\\Tulip Readme.lnk"
log_has "$log" 'Written: C:\Some Dir\App\Uninstall.dat'
[ "$(tail -n 1 "$log" | tr -d '\r')" = "Result: 0 installed" ] || fail "the log does not end with its result"

# ---- failures: each its code, no window, nothing installed
mkdir -p "$readonly_dir"
mount --bind "$readonly_dir" "$readonly_dir" && mount -o remount,bind,ro "$readonly_dir" ||
    fail "making a read-only folder"
NO_SCRIPT=1 build_setup "$drive_c/noscript" "$src" "$(script_text)" "" "Tulip Writer" 200000
drive <<'STEPS' || fail "unattended failures"
timeout 60000
start '"C:\media\setupclient.exe" /S /LOG=C:\bad-name.log /D=C:\Bad*Name'
quiet-exit 3
start '"C:\media\setupclient.exe" /S /LOG=C:\read-only.log /D=C:\ReadOnly\App'
quiet-exit 3
start '"C:\noscript\setupclient.exe" /S /LOG=C:\no-script.log /D=C:\NoScript'
quiet-exit 4
start '"C:\media\setupclient.exe" /S /LOG=C:\switch.log /X'
quiet-exit 1
STEPS
log_has "$drive_c/bad-name.log" 'Error: target folder: A directory name must not contain the following chars: <|>"/*?'
log_has "$drive_c/bad-name.log" 'Result: 3 target folder not usable'
log_has "$drive_c/read-only.log" 'Result: 3 target folder not usable'
[ -z "$(ls -A "$readonly_dir")" ] || fail "something was written into the read-only folder"
log_has "$drive_c/no-script.log" "Error: install run: Error: InstallFile 'C:\\noscript\\Install.dat' not found !"
log_has "$drive_c/no-script.log" 'Result: 4 install run failed'
[ ! -e "$drive_c/noscript/Install.dat" ] || fail "the setup folder keeps a script"
log_has "$drive_c/switch.log" 'Error: command line: unknown switch /X'

# ---- where the setup unpacks its script
# installed_in UNIXDIR: every file of the application arrived there.
installed_in() {
    local i
    for i in 0 1 2 3 4 5 6 7; do
        cmp -s "$src/file$i.dat" "$1/file$i.dat" || fail "file$i.dat in $1 differs from its source"
    done
    [ -f "$1/Uninstall.dat" ] || fail "no install log in $1"
}
# unpacked_in_temp LOG: the script was written below the temporary folder.
unpacked_in_temp() {
    tr -d '\r' < "$1" | grep -qE '^Written: C:\\users\\[^\\]+\\Temp\\Setup-[0-9A-F]{8}\\Install\.dat$' ||
        fail "$(basename "$1") names no script below the temporary folder: $(tr -d '\r' < "$1")"
}

# A read-only medium: /S installs, unpacking into a folder of its own.
mkdir -p "$readonly_media"
mount --bind "$media" "$readonly_media" && mount -o remount,bind,ro "$readonly_media" ||
    fail "making a read-only setup folder"
touch "$readonly_media/probe" 2>/dev/null && fail "the setup folder is writable"
drive <<'STEPS' || fail "unattended installation from a read-only folder"
timeout 60000
start '"C:\ro-media\setupclient.exe" /S /LOG=C:\from-ro.log /D=C:\FromReadOnly'
quiet-exit 0
STEPS
installed_in "$drive_c/FromReadOnly"
unpacked_in_temp "$drive_c/from-ro.log"
log_has "$drive_c/from-ro.log" 'Result: 0 installed'
no_work_folder_left

# A user's own Install.dat beside the setup stays as it was.
own="$drive_c/own"
mkdir -p "$own"
cp "$media/setupclient.exe" "$own/"
printf 'my own notes\r\n' > "$own/Install.dat"
cp "$own/Install.dat" "$src/own-Install.dat"
drive <<'STEPS' || fail "unattended installation beside a user's Install.dat"
timeout 60000
start '"C:\own\setupclient.exe" /S /LOG=C:\own.log /D=C:\Own App'
quiet-exit 0
STEPS
installed_in "$drive_c/Own App"
cmp -s "$src/own-Install.dat" "$own/Install.dat" || fail "the user's Install.dat was changed"
unpacked_in_temp "$drive_c/own.log"
no_work_folder_left

# Two setups started together from one folder both install.
wine 'C:\media\setupclient.exe' /S '/LOG=C:\twin1.log' '/D=C:\Twin1' &
first=$!
wine 'C:\media\setupclient.exe' /S '/LOG=C:\twin2.log' '/D=C:\Twin2' &
second=$!
wait "$first" || fail "the first of two setups ended with $?: $(tr -d '\r' < "$drive_c/twin1.log")"
wait "$second" || fail "the second of two setups ended with $?: $(tr -d '\r' < "$drive_c/twin2.log")"
installed_in "$drive_c/Twin1"
installed_in "$drive_c/Twin2"
[ ! -e "$media/Install.dat" ] || fail "Install.dat is still in the setup directory"
no_work_folder_left

# The target folder and the log quoted whole, as list-based callers write
# an argument with blanks: wine passes each of these as "/D=C:\My Apps\X".
mkdir -p "$drive_c/My Logs"
wine 'C:\media\setupclient.exe' /S '/D=C:\My Apps\X' '/LOG=C:\My Logs\quoted.log' ||
    fail "quoted switches ended with $?"
installed_in "$drive_c/My Apps/X"
log_has "$drive_c/My Logs/quoted.log" 'Target: C:\My Apps\X\'
log_has "$drive_c/My Logs/quoted.log" 'Result: 0 installed'

# Without /S a bad switch is shown with the switches Setup knows.
drive <<'STEPS' || fail "bad switch with the window"
start '"C:\media\setupclient.exe" /X'
box
expect box title "Setup"
expect box contains "unknown switch /X"
expect box contains "/D=folder"
press ok
exit 1
STEPS

# With the window, /LOG= writes the same lines: an Abort, answered Yes,
# is a cancelled installation.
drive <<STEPS || fail "logged run with the window"
timeout 20000
start '"C:\\media\\setupclient.exe" /LOG=C:\\window.log'
window "Tulip Writer Installation v2.2"
click $GUIAbortCommand
box
press yes
exit 6
STEPS
log_has "$drive_c/window.log" 'Question: Are you sure you want to abort the installation ? -> Yes'
log_has "$drive_c/window.log" 'Result: 6 cancelled'

# ---- removal without a window: everything goes, the user's file to the
# Recycle Bin (Wine's is the XDG trash, kept in the test's prefix)
trash="${XDG_DATA_HOME:?}/Trash/files"
cp "$UNINSTALL" "$target/Uninstall.exe"
echo "level 3, 1200 points" > "$target/savegame.dat"
drive <<'STEPS' || fail "unattended removal"
timeout 60000
start '"C:\Some Dir\App\Uninstall.exe" /S /LOG=C:\remove.log'
child
quiet-exit 0
STEPS
# The run moved to a copy of the uninstaller, which removed the program, its
# log and the folder once the started program had ended.
[ ! -e "$target" ] || fail "the application folder is still there: $(ls -A "$target")"
[ -z "$(find "$drive_c/users" -iname 'Uninstall-*.exe' 2>/dev/null)" ] || fail "the uninstaller's copy was left"
! wine reg query 'HKCU\Software\Tulip Writer' >/dev/null 2>&1 || fail "the registry key is still there"
[ ! -e "$unix_desktop/Tulip Writer.lnk" ] || fail "the desktop shortcut is still there"
[ ! -e "$unix_programs/Tulip Writer.lnk" ] && [ ! -e "$unix_programs/Tulip Data.lnk" ] ||
    fail "a Start-menu shortcut is still there"
[ ! -e "$unix_programs/Tulip Folder" ] || fail "the Start-menu folder is still there"
[ ! -e "$unix_programs/Tools" ] || fail "the emptied Tools folder is still there"
[ -d "$unix_programs" ] || fail "the programs folder was removed"
log_has "$drive_c/remove.log" 'Removed: C:\Some Dir\App\file0.dat'
log_has "$drive_c/remove.log" 'Removed registry key: HKCU\Software\Tulip Writer'
log_has "$drive_c/remove.log" 'Recycled: C:\Some Dir\App\savegame.dat'
log_has "$drive_c/remove.log" 'Result: 0 removed'
[ "$(cat "$trash/savegame.dat" 2>/dev/null)" = "level 3, 1200 points" ] ||
    fail "the user's file is not in the Recycle Bin: $(ls -A "$trash" 2>&1)"
[ "$(ls -A "$trash")" = "savegame.dat" ] || fail "more went to the Recycle Bin: $(ls -A "$trash")"

# ---- installed into a folder that existed: the user's letter there stays,
# untouched, and nothing goes to the Recycle Bin
mkdir -p "$drive_c/Data"
printf 'Dear Tulip,\r\nthank you.\r\n' > "$drive_c/Data/letter.txt"
cp -p "$drive_c/Data/letter.txt" "$src/letter.orig"
drive <<'STEPS' || fail "installation into C:\Data"
timeout 60000
start '"C:\media\setupclient.exe" /S /D=C:\Data'
quiet-exit 0
STEPS
[ -f "$drive_c/Data/file0.dat" ] || fail "nothing was installed into C:\Data"
cp "$UNINSTALL" "$drive_c/Data/Uninstall.exe"
drive <<'STEPS' || fail "removal from C:\Data"
timeout 60000
start '"C:\Data\Uninstall.exe" /S /LOG=C:\data-remove.log'
child
quiet-exit 0
STEPS
cmp -s "$drive_c/Data/letter.txt" "$src/letter.orig" || fail "the user's letter.txt was changed or removed"
[ "$(stat -c %Y "$drive_c/Data/letter.txt")" = "$(stat -c %Y "$src/letter.orig")" ] || fail "letter.txt was rewritten"
[ "$(ls -A "$drive_c/Data")" = "letter.txt" ] || fail "C:\Data holds: $(ls -A "$drive_c/Data")"
log_has "$drive_c/data-remove.log" 'Removed: C:\Data\file0.dat'
log_has "$drive_c/data-remove.log" 'Result: 0 removed'
! grep -q '^Recycled:' "$drive_c/data-remove.log" || fail "a file went to the Recycle Bin from C:\Data"
[ "$(ls -A "$trash")" = "savegame.dat" ] || fail "the Recycle Bin holds: $(ls -A "$trash")"

# ---- no Recycle Bin to be had (Wine's trash folder cannot be made): the
# user's file stays where it is, never deleted instead, and keeps its folder
drive <<'STEPS' || fail "installation into C:\NoBin"
timeout 60000
start '"C:\media\setupclient.exe" /S /D=C:\NoBin'
quiet-exit 0
STEPS
cp "$UNINSTALL" "$drive_c/NoBin/Uninstall.exe"
echo "level 9" > "$drive_c/NoBin/savegame.dat"
XDG_DATA_HOME="$WINEPREFIX/no-such-folder/xdg-data" drive <<'STEPS' || fail "removal without a Recycle Bin"
timeout 60000
start '"C:\NoBin\Uninstall.exe" /S /LOG=C:\nobin-remove.log'
child
quiet-exit 0
STEPS
[ "$(cat "$drive_c/NoBin/savegame.dat" 2>/dev/null)" = "level 9" ] || fail "the user's file went without a Recycle Bin"
[ ! -e "$drive_c/NoBin/file0.dat" ] || fail "the application's files stayed"
! grep -q '^Recycled:' "$drive_c/nobin-remove.log" || fail "a file was reported recycled without a Recycle Bin"
log_has "$drive_c/nobin-remove.log" 'Result: 0 removed'

# ---- a file in use is skipped: exit code 3, the rest removed
drive <<'STEPS' || fail "installation for the held file"
timeout 60000
start '"C:\media\setupclient.exe" /S /D=C:\Held'
quiet-exit 0
STEPS
cp "$UNINSTALL" "$drive_c/Held/Uninstall.exe"
drive <<'STEPS' || fail "removal with a file in use"
timeout 60000
hold 'C:\Held\file3.dat'
start '"C:\Held\Uninstall.exe" /S /LOG=C:\held.log'
child
quiet-exit 3
release 'C:\Held\file3.dat'
STEPS
[ -f "$drive_c/Held/file3.dat" ] || fail "the file in use is gone"
[ ! -e "$drive_c/Held/file0.dat" ] && [ ! -e "$drive_c/Held/Uninstall.dat" ] || fail "the other files stayed"
[ -f "$drive_c/Held/Uninstall.exe" ] || fail "the uninstaller went after an incomplete removal"
log_has "$drive_c/held.log" "Question: removal: Error deleting file: C:\\Held\\file3.dat Press 'Cancel' to skip this file. -> Cancel"
log_has "$drive_c/held.log" 'Result: 3 not all files removed'
echo "unattended test passed"
