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
expect #101 visible
expect #101 text "Welcome!"
expect #102 visible
expect #102 text "Congratulations for purchasing Tulip Writer."
expect #103 visible
expect #103 text "Press 'Next' to start the installation now. \r\nIf you wish to leave Setup without installing then press 'Abort'."
expect #903 hidden
expect #904 enabled
expect #904 text "Next >"
expect #902 text "Abort"
timeout 10000
click #904
# Page 2: the licence must be accepted.
expect #203 visible
expect #201 text "Please read the license agreement carefully:"
expect #202 contains "THIS SOFTWARE IS LICENSED"
expect #203 text "I accept the license agreement"
expect #203 unchecked
expect #101 hidden
expect #903 visible
expect #903 enabled
click #904
box
expect box title "Setup"
expect box text "Sorry, you cannot continue the installation if you do not accept the license agreement !\nPlease enable the check box or press 'Abort'."
press ok
expect #203 visible
expect #301 hidden
# Back to page 1 and forward again: the box is still unticked.
click #903
expect #101 visible
expect #903 hidden
click #904
expect #203 visible
expect #203 unchecked
check #203
click #904
# Page 3: texts and the proposed directory.
expect #301 visible
expect #203 hidden
expect #301 text "You now have the opportunity to select the folder Setup will use for installing.\r\n\r\nIf you do not agree with the default folder then you can enter a new path or press 'Browse' to select an existing folder.\r\n\r\nYou generally can leave Setup without installing through pressing 'Abort'."
expect #302 text "Please select installation directory:"
expect #304 text "Browse..."
expect #303 text 'C:\Program Files\Tulip Writer\'
expect #904 enabled
# Browse: the application's folder is added to the chosen one, once.
click #304
folder 'C:\Apps' "Select target directory:"
expect #303 text 'C:\Apps\Tulip Writer\'
click #304
folder 'C:\Apps\Tulip Writer' "Select target directory:"
expect #303 text 'C:\Apps\Tulip Writer\'
settext #303 'C:\Program Files\Tulip Writer\'
click #304
folder-cancel
no-box 200
expect #303 text 'C:\Program Files\Tulip Writer\'
# Back keeps the ticked box.
click #903
expect #203 checked
click #904
expect #303 text 'C:\Program Files\Tulip Writer\'
click #902
box
press yes
exit
STEPS
echo "wizard pages test passed"
