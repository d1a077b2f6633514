#!/usr/bin/env bash
# The target directory page: Next follows the length of the typed text; the
# checks of form, characters and drive type; the create and overwrite
# questions, with a nested directory created on disk; then the install
# page's texts and space figures.
# Usage: target-dir.sh GUIDRIVER SETUPCLIENT SETUPMAKER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
new_setup "$WINEPREFIX/drive_c/media" "Tulip Writer" 2000000
map_drives r "$WINEPREFIX/cdrom" cdrom s "$WINEPREFIX/share" network
nested="$WINEPREFIX/drive_c/new/sub/deeper"

caption="Tulip Writer Installation v2.2"
{ to_page3_steps 'C:\media\setupclient.exe' "$caption"; cat <<STEPS; } | drive || fail "target directory page"
# Next is enabled from the third character on.
settext $GUI3UserDirText ""
expect $GUINextCommand disabled
type $GUI3UserDirText "C:"
expect $GUINextCommand disabled
type $GUI3UserDirText '\'
expect $GUINextCommand enabled
type $GUI3UserDirText "\b"
expect $GUINextCommand disabled
# Form: neither a drive path nor a network path.
settext $GUI3UserDirText "Cxx"
click $GUINextCommand
box
expect box title "Setup"
expect box text "Sorry, "'Cxx\'" is not a valid directory !\nPossible errors could be:\n-the drive name is invalid\n-the drive is write-protected\n-you have no write access for the drive\nPlease enter an other installation directory."
press ok
expect $GUI3UserDirText text 'Cxx\'
expect $GUI3Label visible
# Characters.
settext $GUI3UserDirText 'C:\a*b'
click $GUINextCommand
box
expect box title "Setup"
expect box text "A directory name must not contain the following chars:\n<|>\"/*?"
press ok
expect $GUI3UserDirText text 'C:\a*b\'
# Going back with an invalid text shows nothing.
click $GUIBackCommand
no-box 300
expect $GUI2LicenseCheck visible
click $GUINextCommand
expect $GUI3UserDirText text 'C:\a*b\'
# Drive types: a CD-ROM is refused, a network drive accepted.
settext $GUI3UserDirText 'R:\Apps'
click $GUINextCommand
box
expect box title "Setup"
expect box text "Sorry, you can install on a hard disk, floppy or network drive only !"
press ok
expect $GUI3Label visible
settext $GUI3UserDirText 'S:\Apps'
click $GUINextCommand
box
expect box text "The directory '"'S:\Apps\'"' does not exist, do you want Setup to create it ?"
press no
no-box 300
expect $GUI3Label visible
expect $GUI4Label hidden
# A nested directory is created after one question.
settext $GUI3UserDirText 'C:\new\sub\deeper'
click $GUINextCommand
box
expect box title "Setup"
expect box text "The directory '"'C:\new\sub\deeper\'"' does not exist, do you want Setup to create it ?"
press yes
# Page 4.
expect $GUI4Label visible
expect $GUI3Label hidden
expect $GUI4Label text "You are now ready to install Tulip Writer.\r\n\r\nPress 'Install now' to install or 'Abort' if you wish to leave Setup without installing."
expect $GUI4InstallCommand text "Install now"
expect $GUI4SpaceRequiredLabel text "Space required: 1,953 KB"
expect $GUI4SpaceAvailableLabel like "Space available: *KB"
expect $GUINextCommand disabled
expect $GUIBackCommand enabled
# An existing directory asks before it is used again.
click $GUIBackCommand
expect $GUI3UserDirText text 'C:\new\sub\deeper\'
click $GUINextCommand
box
expect box text "The directory '"'C:\new\sub\deeper\'"' already exists. When installing there files may be overwritten, do you want to continue ?"
press no
expect $GUI3Label visible
click $GUINextCommand
box
press yes
expect $GUI4Label visible
click $GUIAbortCommand
box
press yes
exit
STEPS
[ -d "$nested" ] || fail "the nested target directory was not created"
[ ! -e "$WINEPREFIX/share/Apps" ] || fail "S:\\Apps was created although the question was answered No"
echo "target directory test passed"
