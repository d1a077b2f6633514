#!/usr/bin/env bash
# Abort and the window's close box ask first: No leaves the wizard where it
# was, Yes ends the program and removes what the setup unpacked. An
# Install.dat that was beside the setup before (a user's) is not the
# setup's: it stays as it was.
# Usage: abort.sh GUIDRIVER SETUPCLIENT SETUPMAKER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
media="$WINEPREFIX/drive_c/media"
new_setup "$media" "Tulip Writer" 2000000
echo "left over from an earlier run" > "$media/Install.dat"
cp "$media/Install.dat" "$WINEPREFIX/Install.dat.before"

{ to_page3_steps 'C:\media\setupclient.exe' "Tulip Writer Installation v2.2"; cat <<STEPS; } | drive || fail "abort"
settext $GUI3UserDirText 'C:\Apps\Tulip'
click $GUIAbortCommand
box
expect box title "Setup"
expect box text "Are you sure you want to abort the installation ?"
press no
no-box 300
alive
expect window visible
expect $GUI3Label visible
expect $GUI3UserDirText visible
expect $GUI3UserDirText text 'C:\Apps\Tulip'
expect $GUINextCommand enabled
close
box
expect box title "Setup"
expect box text "Are you sure you want to abort the installation ?"
press no
alive
expect $GUI3Label visible
# On the install page, before installing.
click $GUINextCommand
box
expect box text "The directory '"'C:\Apps\Tulip\'"' does not exist, do you want Setup to create it ?"
press yes
expect $GUI4Label visible
click $GUIAbortCommand
box
expect box text "Are you sure you want to abort the installation ?"
press no
no-box 300
alive
expect $GUI4Label visible
expect $GUI4InstallCommand enabled
expect $GUIBackCommand enabled
click $GUIAbortCommand
box
press yes
exit
STEPS
cmp -s "$WINEPREFIX/Install.dat.before" "$media/Install.dat" || fail "the Install.dat that was there was changed"
no_work_folder_left
[ -f "$media/setupclient.exe" ] || fail "the setup program is gone"
echo "abort test passed"
