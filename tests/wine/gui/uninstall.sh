#!/usr/bin/env bash
# Uninstall.exe removes what the install log records and nothing of the
# user's: files, folders, registry keys and values, shortcuts and the
# Start-menu folder go; a file marked to keep, another program's value in a
# shared key and a user's file in the installation folder stay. A file in use
# brings Retry/Cancel; without a log only a message shows; No removes
# nothing. Each application is installed through the wizard first.
# Usage: uninstall.sh GUIDRIVER SETUPCLIENT SETUPMAKER UNINSTALL
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
UNINSTALL=$4

source "$here/installed-app.sh"

key_exists() { wine reg query "$1" >/dev/null 2>&1; }
value_exists() { wine reg query "$1" /v "$2" >/dev/null 2>&1; }

# Another program's value in the shared Run key.
wine reg add "$run_key" /v OtherApp /d 'C:\Other\other.exe' /f >/dev/null 2>&1 || fail "registry"

# ---- a confirmed run removes the application
install_application "Tulip Writer" 'C:\Apps\Tulip Writer' "Tulip Writer" 'Software\Maker\Tulip'
app="$drive_c/Apps/Tulip Writer"
drive <<STEPS || fail "confirmed run"
timeout 15000
start 'C:\Apps\Tulip Writer\Uninstall.exe'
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
value_exists "$run_key" OtherApp || fail "another program's Run value was removed"
[ ! -e "$desktop/Tulip Writer.lnk" ] || fail "the desktop shortcut is still there"
[ ! -e "$programs/Tulip Writer" ] || fail "the Start-menu folder is still there"
# The running uninstaller cannot delete itself; its folder keeps it alone.
[ "$(ls -A "$app")" = "Uninstall.exe" ] || fail "the application folder holds: $(ls -A "$app")"

# ---- a file in use: Retry once it is free deletes it, Cancel skips it
install_application "Held App" 'C:\Apps\Held' "Held" 'Software\Maker\Held'
drive <<'STEPS' || fail "files in use"
timeout 15000
hold 'C:\Apps\Held\tulip.exe'
hold 'C:\Apps\Held\help.txt'
start 'C:\Apps\Held\Uninstall.exe'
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
value_exists "$run_key" "Kept App" || fail "answering No removed the Run value"
[ -f "$desktop/Kept App.lnk" ] && [ -f "$programs/Kept/Kept App.lnk" ] && [ -f "$programs/Kept/Help.lnk" ] ||
    fail "answering No removed a shortcut"

# ---- installed into the user's Documents: the user's own file there stays
documents="$drive_c/users/$user/Documents"
mkdir -p "$documents"
echo "my letter" > "$documents/letter.txt"
install_application "Docs App" "C:\\users\\$user\\Documents" "Docs" 'Software\Maker\Docs'
drive <<STEPS || fail "installed into Documents"
start 'C:\users\\$user\Documents\Uninstall.exe'
window "Uninstall"
box
press yes
box
expect box text "Application has been removed successfully."
press ok
exit 0
STEPS
[ -f "$documents/letter.txt" ] || fail "the user's own file in the installation folder was deleted"
[ ! -e "$documents/tulip.exe" ] && [ ! -e "$documents/help.txt" ] || fail "a recorded file in Documents is still there"
[ ! -e "$documents/Plugins" ] || fail "the Plugins folder in Documents was not removed"
[ ! -e "$programs/Docs" ] || fail "the Start-menu folder Docs is still there"

echo "uninstall test passed"
