#!/usr/bin/env bash
# Abort and the window's close box ask first: No leaves the wizard where it
# was, Yes ends the program and deletes the installation script.
# Usage: abort.sh GUIDRIVER SETUPCLIENT SETUPMAKER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
media="$WINEPREFIX/drive_c/media"
new_setup "$media" "Tulip Writer" 2000000
echo "left over from an earlier run" > "$media/Install.dat"

drive <<STEPS || fail "abort"
timeout 20000
start 'C:\media\setupclient.exe'
window "Tulip Writer Installation v2.2"
click #904
check #203
timeout 10000
click #904
expect #301 visible
settext #303 'C:\Apps\Tulip'
click #902
box
expect box title "Setup"
expect box text "Are you sure you want to abort the installation ?"
press no
no-box 300
alive
expect window visible
expect #301 visible
expect #303 visible
expect #303 text 'C:\Apps\Tulip'
expect #904 enabled
close
box
expect box title "Setup"
expect box text "Are you sure you want to abort the installation ?"
press no
alive
expect #301 visible
# On the install page, before installing.
click #904
box
expect box text "The directory '"'C:\Apps\Tulip\'"' does not exist, do you want Setup to create it ?"
press yes
expect #401 visible
click #902
box
expect box text "Are you sure you want to abort the installation ?"
press no
no-box 300
alive
expect #401 visible
expect #402 enabled
expect #903 enabled
click #902
box
press yes
exit
STEPS
[ ! -e "$media/Install.dat" ] || fail "Install.dat was not deleted"
[ -f "$media/setupclient.exe" ] || fail "the setup program is gone"
echo "abort test passed"
