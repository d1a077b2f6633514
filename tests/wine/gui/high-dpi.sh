#!/usr/bin/env bash
# The wizard on a screen of 144 DPI (Wine's LogPixels): its window, controls
# and picture are half as large again as at 96 DPI, and the process runs with
# the common controls of version 6 that its manifest asks for.
# Usage: high-dpi.sh GUIDRIVER SETUPCLIENT SETUPMAKER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
new_setup "$WINEPREFIX/drive_c/media" "Tulip Writer" 2000000

# Wine reads the screen's DPI when it starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "setting the DPI"
wineserver -k
wineserver -w
wineserver -p30 >/dev/null 2>&1 </dev/null

# At 96 DPI: client area 477 x 305, Next 85 x 25, the picture 124 x 236, the
# licence check box 301 x 17, the folder's text box (with its edge) 185 x 21.
drive <<STEPS || fail "the wizard at 144 DPI"
timeout 20000
start 'C:\media\setupclient.exe'
window "Tulip Writer Installation v2.2"
module comctl32.dll common-controls_6595b64144ccf1df_6.0.
expect window size 716x458
expect $GUINextCommand size 128x38
expect $SetupPicture size 186x354
expect $GUI1NextLabel visible
click $GUINextCommand
expect $GUI2LicenseCheck visible
expect $GUI2LicenseCheck size 452x26
check $GUI2LicenseCheck
click $GUINextCommand
expect $GUI3UserDirText visible
expect $GUI3UserDirBrowseCommand size 110x32
close
box
press yes
exit
STEPS
