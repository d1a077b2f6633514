#!/usr/bin/env bash
# Uninstall.exe removes what the install log records and nothing of the
# user's: files, folders, registry keys and values, shortcuts, the
# Start-menu folder, a shortcut folder of the script's own (Tools) and the
# Apps & Features entry go; a file marked to keep, another program's value
# in a shared key and a user's file in an installation folder that existed
# before (Documents) stay. After a complete removal the uninstaller, its log
# and the emptied installation folder are gone too: the started program
# hands the run to a copy of itself in the temporary folder (the driver's
# "child"), which leaves nothing behind either; a kept file keeps its folder,
# and a special folder as the installation folder is never removed. A file
# in use brings Retry/Cancel; without a log only a message shows; No removes
# nothing. Each application is installed through the wizard first.
# Usage: uninstall.sh GUIDRIVER SETUPCLIENT SETUPMAKER UNINSTALL
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
UNINSTALL=$4

source "$here/installed-app.sh"

key_exists() { wine reg query "$1" >/dev/null 2>&1; }
value_exists() { wine reg query "$1" /v "$2" >/dev/null 2>&1; }
apps_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# check_apps_entry ID NAME DIR ICON: the Apps & Features entry of the
# application install_application installed last, every value with its type.
check_apps_entry() {
    local id=$1 name=$2 dir=$3 icon=$4 out src="$drive_c/setups/$installed_count-src"
    out=$(wine reg query "$apps_key\\$id" 2>&1 | tr -d '\r')
    # The installed files and the uninstaller as installed (the build writes
    # the application's version information into it), in KB rounded up.
    local installed="$drive_c/${dir#C:\\}"
    installed=${installed//\\//}
    local bytes=$(( $(stat -c %s "$src/tulip.exe" "$src/spell.dll" "$src/help.txt" "$src/settings.ini" \
                      "$installed/Uninstall.exe" | paste -sd+) ))
    local -a expected=(
        "DisplayName|REG_SZ|$name"
        "DisplayVersion|REG_SZ|2.2"
        "InstallLocation|REG_SZ|$dir"
        "UninstallString|REG_SZ|\"$dir\\Uninstall.exe\""
        "QuietUninstallString|REG_SZ|\"$dir\\Uninstall.exe\" /S"
        "DisplayIcon|REG_SZ|$icon"
        "EstimatedSize|REG_DWORD|$(printf '0x%x' $(( (bytes + 1023) / 1024 )))"
        "NoModify|REG_DWORD|0x1"
        "NoRepair|REG_DWORD|0x1"
    )
    local entry value type data
    for entry in "${expected[@]}"; do
        IFS='|' read -r value type data <<<"$entry"
        grep -qxF "    $value    $type    $data" <<<"$out" || fail "the Apps & Features entry $id lacks $entry: $out"
    done
    ! grep -q Publisher <<<"$out" || fail "a Publisher value without a publisher: $out"
}

# The driver's "exit" after "child" waits for the copy's end, which comes
# after the started program's end and the removal of its files: the checks
# that follow see the final state.

# no_copy_left: the uninstaller's copies are gone; the system deletes a copy
# as it ends (a bounded wait for that).
no_copy_left() {
    local left
    for _ in $(seq 500); do
        left=$(find "$drive_c/users/$user" -iname 'Uninstall-*.exe' 2>/dev/null)
        [ -z "$left" ] && return 0
        sleep 0.02
    done
    fail "the uninstaller's copy was left: $left"
}

# remove_confirmed DIR WHAT: runs DIR\Uninstall.exe (DIR a C: path) through
# its copy, answers Yes and expects the success message; fails as WHAT.
remove_confirmed() {
    drive <<STEPS || fail "$2"
start '$1\Uninstall.exe'
child
window "Uninstall"
box
press yes
box
expect box text "Application has been removed successfully."
press ok
exit 0
STEPS
}

# Another program's value in the shared Run key.
wine reg add "$run_key" /v OtherApp /d 'C:\Other\other.exe' /f >/dev/null 2>&1 || fail "registry"

# ---- a confirmed run removes the application
# The folder above the installation folder is the user's, made before.
mkdir -p "$drive_c/Apps"
install_application "Tulip Writer" 'C:\Apps\Tulip Writer' "Tulip Writer" 'Software\Maker\Tulip' "
[[shortcuts]]
folder = 'Tools'
name = 'Tulip Tool'
target = '%userdir%\\tulip.exe'"
app="$drive_c/Apps/Tulip Writer"
[ -f "$programs/Tools/Tulip Tool.lnk" ] || fail "the shortcut in the script's own folder Tools was not made"
check_apps_entry TulipWriter "Tulip Writer" 'C:\Apps\Tulip Writer' 'C:\Apps\Tulip Writer\tulip.exe'
drive <<STEPS || fail "confirmed run"
timeout 15000
start 'C:\Apps\Tulip Writer\Uninstall.exe'
child
window "Uninstall"
expect $UninstallLabel1 text "Please wait, uninstalling..."
expect $UninstallImage1 visible
box
expect box text "Do you really want to remove 'Tulip Writer' from this computer ?"
expect box title "Uninstall"
# The progress window refuses to close; the close is handled before the answer.
close
press yes
expect window visible
box
expect window hidden
expect box text "Application has been removed successfully."
expect box title "Uninstall"
press ok
exit 0
STEPS
for f in tulip.exe Plugins/spell.dll help.txt Uninstall.dat; do
    [ ! -e "$app/$f" ] || fail "$f was not removed"
done
[ ! -e "$app/Plugins" ] || fail "the Plugins folder was not removed"
[ -f "$drive_c/windows/Tulip Writer.ini" ] || fail "the file marked to keep was removed"
! key_exists 'HKCU\Software\Maker\Tulip' || fail "the application's registry key is still there"
! value_exists "$run_key" "Tulip Writer" || fail "the application's Run value is still there"
value_exists "$run_key" OtherApp || fail "another program's Run value was removed: $(wine reg query "$run_key" 2>&1)"
[ ! -e "$desktop/Tulip Writer.lnk" ] || fail "the desktop shortcut is still there"
[ ! -e "$programs/Tulip Writer" ] || fail "the Start-menu folder is still there"
[ ! -e "$programs/Tools" ] || fail "the emptied Tools folder is still there"
! key_exists "$apps_key\\TulipWriter" || fail "the Apps & Features entry is still there"
key_exists "$apps_key" || fail "the Uninstall key above the entry was removed"
# The uninstaller, its log and the folder went after the started program's end.
[ ! -e "$app" ] || fail "the application folder is still there: $(ls -A "$app")"
[ -d "$drive_c/Apps" ] || fail "the folder above the application folder was removed"
no_copy_left

# ---- a file in use: Retry once it is free deletes it, Cancel skips it
install_application "Held App" 'C:\Apps\Held' "Held" 'Software\Maker\Held'
drive <<'STEPS' || fail "files in use"
timeout 15000
hold 'C:\Apps\Held\tulip.exe'
hold 'C:\Apps\Held\help.txt'
start 'C:\Apps\Held\Uninstall.exe'
child
window "Uninstall"
box
press yes
box
expect box text "Error deleting file: C:\\Apps\\Held\\tulip.exe\nPress 'Cancel' to skip this file."
expect box title "Uninstall"
press retry
box
expect box text "Error deleting file: C:\\Apps\\Held\\tulip.exe\nPress 'Cancel' to skip this file."
release 'C:\Apps\Held\tulip.exe'
press retry
box
expect box text "Error deleting file: C:\\Apps\\Held\\help.txt\nPress 'Cancel' to skip this file."
press cancel
box
expect box text "Uninstalling finished, not all files have been removed."
expect box title "Uninstall"
press ok
exit 3
STEPS
held="$drive_c/Apps/Held"
[ ! -e "$held/tulip.exe" ] || fail "the file freed before Retry was not deleted"
[ -f "$held/help.txt" ] || fail "the skipped file in use is gone"
[ ! -e "$held/Plugins" ] || fail "the Plugins folder was not removed"
! key_exists 'HKCU\Software\Maker\Held' || fail "the registry key of the run with a skipped file is still there"
# Not complete: the uninstaller and its folder stay.
[ -f "$held/Uninstall.exe" ] || fail "the uninstaller went after a run that skipped a file"
no_copy_left

# ---- without a log beside it: only the message, no window
nolog="$drive_c/Apps/NoLog"
mkdir -p "$nolog"
cp "$UNINSTALL" "$nolog/Uninstall.exe"
echo "data" > "$nolog/data.txt"
drive <<'STEPS' || fail "missing log"
start 'C:\Apps\NoLog\Uninstall.exe'
box
no-window
expect box text "Sorry, uninstallling is not possible as 'Uninstall.dat' was not found in the current directory. Try to reinstall the target application and then start uninstall again."
expect box title "Uninstall"
press ok
exit 2
STEPS
[ -f "$nolog/data.txt" ] && [ -f "$nolog/Uninstall.exe" ] || fail "the run without a log removed something"

# ---- No removes nothing
install_application "Kept App" 'C:\Apps\Kept' "Kept" 'Software\Maker\Kept'
drive <<'STEPS' || fail "answer No"
start 'C:\Apps\Kept\Uninstall.exe'
child
window "Uninstall"
box
expect box text "Do you really want to remove 'Kept App' from this computer ?"
press no
exit 4
STEPS
kept="$drive_c/Apps/Kept"
for f in tulip.exe Plugins/spell.dll help.txt Uninstall.dat Uninstall.exe; do
    [ -f "$kept/$f" ] || fail "answering No removed $f"
done
key_exists 'HKCU\Software\Maker\Kept\Settings\Window' || fail "answering No removed a registry key"
key_exists "$apps_key\\KeptApp" || fail "answering No removed the Apps & Features entry"
no_copy_left
value_exists "$run_key" "Kept App" || fail "answering No removed the Run value"
[ -f "$desktop/Kept App.lnk" ] && [ -f "$programs/Kept/Kept App.lnk" ] && [ -f "$programs/Kept/Help.lnk" ] ||
    fail "answering No removed a shortcut"

# ---- installed into the user's Documents: the user's own file there stays
documents="$drive_c/users/$user/Documents"
mkdir -p "$documents"
echo "my letter" > "$documents/letter.txt"
install_application "Docs App" "C:\\users\\$user\\Documents" "Docs" 'Software\Maker\Docs'
remove_confirmed "C:\\users\\$user\\Documents" "installed into Documents"
[ -f "$documents/letter.txt" ] || fail "the user's own file in the installation folder was deleted"
[ ! -e "$documents/tulip.exe" ] && [ ! -e "$documents/help.txt" ] || fail "a recorded file in Documents is still there"
[ ! -e "$documents/Plugins" ] || fail "the Plugins folder in Documents was not removed"
[ ! -e "$programs/Docs" ] || fail "the Start-menu folder Docs is still there"
[ ! -e "$documents/Uninstall.exe" ] && [ ! -e "$documents/Uninstall.dat" ] ||
    fail "the uninstaller or its log is still in Documents"
[ -d "$documents" ] || fail "the Documents folder was removed"

# ---- a file kept in a folder of the installation keeps that folder
install_application "Keeper" 'C:\Apps\Keeper' "Keeper" 'Software\Maker\Keeper' "
[[files]]
source = 'settings.ini'
target = '%userdir%\\data\\settings.ini'
keep = true"
remove_confirmed 'C:\Apps\Keeper' "a kept file in the application's folder"
keeper="$drive_c/Apps/Keeper"
[ "$(cd "$keeper" && find . -mindepth 1 | sort | tr '\n' ' ')" = "./data ./data/settings.ini " ] ||
    fail "the Keeper folder holds: $(cd "$keeper" && find . -mindepth 1)"
no_copy_left

# ---- installed into a special folder that is empty otherwise: it stays
music="$drive_c/users/$user/Music"
[ -d "$music" ] && [ -z "$(ls -A "$music")" ] || fail "the prefix has no empty Music folder"
install_application "Music App" "C:\\users\\$user\\Music" "Music" 'Software\Maker\Music'
check_apps_entry MusicApp "Music App" "C:\\users\\$user\\Music" "C:\\users\\$user\\Music\\tulip.exe"
remove_confirmed "C:\\users\\$user\\Music" "installed into Music"
[ -d "$music" ] || fail "the Music folder was removed"
[ -z "$(ls -A "$music")" ] || fail "the Music folder holds: $(ls -A "$music")"
! key_exists "$apps_key\\MusicApp" || fail "the Apps & Features entry of Music App is still there"
no_copy_left

echo "uninstall test passed"
