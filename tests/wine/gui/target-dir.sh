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

drive <<STEPS || fail "target directory page"
timeout 20000
start 'C:\media\setupclient.exe'
window "Tulip Writer Installation v2.2"
click #904
check #203
timeout 10000
click #904
expect #303 visible
# Next is enabled from the third character on.
settext #303 ""
expect #904 disabled
type #303 "C:"
expect #904 disabled
type #303 '\'
expect #904 enabled
type #303 "\b"
expect #904 disabled
# Form: neither a drive path nor a network path.
settext #303 "Cxx"
click #904
box
expect box title "Setup"
expect box text "Sorry, "'Cxx\'" is not a valid directory !\nPossible errors could be:\n-the drive name is invalid\n-the drive is write-protected\n-you have no write access for the drive\nPlease enter an other installation directory."
press ok
expect #303 text 'Cxx\'
expect #301 visible
# Characters.
settext #303 'C:\a*b'
click #904
box
expect box title "Setup"
expect box text "A directory name must not contain the following chars:\n<|>\"/*?"
press ok
expect #303 text 'C:\a*b\'
# Going back with an invalid text shows nothing.
click #903
no-box 300
expect #203 visible
click #904
expect #303 text 'C:\a*b\'
# Drive types: a CD-ROM is refused, a network drive accepted.
settext #303 'R:\Apps'
click #904
box
expect box title "Setup"
expect box text "Sorry, you can install on a hard disk, floppy or network drive only !"
press ok
expect #301 visible
settext #303 'S:\Apps'
click #904
box
expect box text "The directory '"'S:\Apps\'"' does not exist, do you want Setup to create it ?"
press no
no-box 300
expect #301 visible
expect #401 hidden
# A nested directory is created after one question.
settext #303 'C:\new\sub\deeper'
click #904
box
expect box title "Setup"
expect box text "The directory '"'C:\new\sub\deeper\'"' does not exist, do you want Setup to create it ?"
press yes
# Page 4.
expect #401 visible
expect #301 hidden
expect #401 text "You are now ready to install Tulip Writer.\r\n\r\nPress 'Install now' to install or 'Abort' if you wish to leave Setup without installing."
expect #402 text "Install now"
expect #405 text "Space required: 1,953 KB"
expect #406 like "Space available: *KB"
expect #904 disabled
expect #903 enabled
# An existing directory asks before it is used again.
click #903
expect #303 text 'C:\new\sub\deeper\'
click #904
box
expect box text "The directory '"'C:\new\sub\deeper\'"' already exists. When installing there files may be overwritten, do you want to continue ?"
press no
expect #301 visible
click #904
box
press yes
expect #401 visible
click #902
box
press yes
exit
STEPS
[ -d "$nested" ] || fail "the nested target directory was not created"
[ ! -e "$WINEPREFIX/share/Apps" ] || fail "S:\\Apps was created although the question was answered No"
echo "target directory test passed"
