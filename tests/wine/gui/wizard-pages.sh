#!/usr/bin/env bash
# The setup program's first pages: caption and welcome texts from its patched
# configuration records, the licence page refusing to go on unaccepted, and
# the target directory page's texts, proposed directory and folder browser.
# Usage: wizard-pages.sh GUIDRIVER SETUPCLIENT SETUPMAKER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
new_setup "$WINEPREFIX/drive_c/media" "Tulip Writer" 2000000
mkdir -p "$WINEPREFIX/drive_c/Apps/Tulip Writer"

drive <<STEPS || fail "wizard pages"
timeout 20000
start 'C:\media\setupclient.exe'
window "Tulip Writer Installation v2.2"
# Page 1, once the welcome animation has shown the labels.
expect $GUI1WelcomeLabel visible
expect $GUI1WelcomeLabel text "Welcome!"
expect $GUI1IntroLabel visible
expect $GUI1IntroLabel text "Congratulations for purchasing Tulip Writer."
expect $GUI1NextLabel visible
expect $GUI1NextLabel text "Press 'Next' to start the installation now. \r\nIf you wish to leave Setup without installing then press 'Abort'."
expect $GUIBackCommand hidden
expect $GUINextCommand enabled
expect $GUINextCommand text "Next >"
expect $GUIAbortCommand text "Abort"
timeout 10000
click $GUINextCommand
# Page 2: the licence must be accepted.
expect $GUI2LicenseCheck visible
expect $GUI2LicenseLabel text "Please read the license agreement carefully:"
expect $GUI2LicenseText contains "THIS SOFTWARE IS LICENSED"
expect $GUI2LicenseCheck text "I accept the license agreement"
expect $GUI2LicenseCheck unchecked
expect $GUI1WelcomeLabel hidden
expect $GUIBackCommand visible
expect $GUIBackCommand enabled
click $GUINextCommand
box
expect box title "Setup"
expect box text "Sorry, you cannot continue the installation if you do not accept the license agreement !\nPlease enable the check box or press 'Abort'."
press ok
expect $GUI2LicenseCheck visible
expect $GUI3Label hidden
# Back to page 1 and forward again: the box is still unticked.
click $GUIBackCommand
expect $GUI1WelcomeLabel visible
expect $GUIBackCommand hidden
click $GUINextCommand
expect $GUI2LicenseCheck visible
expect $GUI2LicenseCheck unchecked
check $GUI2LicenseCheck
click $GUINextCommand
# Page 3: texts and the proposed directory.
expect $GUI3Label visible
expect $GUI2LicenseCheck hidden
expect $GUI3Label text "You now have the opportunity to select the folder Setup will use for installing.\r\n\r\nIf you do not agree with the default folder then you can enter a new path or press 'Browse' to select an existing folder.\r\n\r\nYou generally can leave Setup without installing through pressing 'Abort'."
expect $GUI3UserDirFrame text "Please select installation directory:"
expect $GUI3UserDirBrowseCommand text "Browse..."
expect $GUI3UserDirText text 'C:\Program Files\Tulip Writer\'
expect $GUINextCommand enabled
# Browse: the application's folder is added to the chosen one, once.
click $GUI3UserDirBrowseCommand
folder 'C:\Apps' "Select target directory:"
expect $GUI3UserDirText text 'C:\Apps\Tulip Writer\'
click $GUI3UserDirBrowseCommand
folder 'C:\Apps\Tulip Writer' "Select target directory:"
expect $GUI3UserDirText text 'C:\Apps\Tulip Writer\'
settext $GUI3UserDirText 'C:\Program Files\Tulip Writer\'
click $GUI3UserDirBrowseCommand
folder-cancel
no-box 200
expect $GUI3UserDirText text 'C:\Program Files\Tulip Writer\'
# Back keeps the ticked box.
click $GUIBackCommand
expect $GUI2LicenseCheck checked
click $GUINextCommand
expect $GUI3UserDirText text 'C:\Program Files\Tulip Writer\'
click $GUIAbortCommand
box
press yes
exit
STEPS
echo "wizard pages test passed"
