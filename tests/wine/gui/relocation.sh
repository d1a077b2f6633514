#!/usr/bin/env bash
# A setup program on a write-protected medium offers to copy itself to
# another directory, asks before overwriting a file there, then starts the
# copy, which shows its wizard. Answered No, the wizard goes on from the
# medium itself, working in a folder of its own below the temporary folder,
# which is gone when it ends.
# Usage: relocation.sh GUIDRIVER SETUPCLIENT SETUPMAKER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
source_dir="$WINEPREFIX/drive_c/media-files"
media="$WINEPREFIX/drive_c/media"
target="$WINEPREFIX/drive_c/copy"
new_setup "$source_dir" "Tulip Writer" 2000000
mkdir -p "$media" "$target"
echo "an older copy" > "$target/setupclient.exe"
mount --bind "$source_dir" "$media" || fail "bind mount"
trap 'umount "$media"' EXIT
trap 'exit 1' INT TERM
mount -o remount,bind,ro "$media" || fail "read-only remount"
touch "$media/probe" 2>/dev/null && fail "the medium is writable"

question="Sorry, installing from the current directory is not possible as the current directory is write-protected. Do you want to copy the Installer to an other directory ?"
drive <<STEPS || fail "relocation"
timeout 20000
start 'C:\media\setupclient.exe'
box
expect box title "setupclient"
expect box text "$question"
timeout 10000
press yes
folder 'C:\copy' "Select Installer target directory:"
box
expect box title "setupclient"
expect box text "File already exists in the selected directory, overwrite ?"
press no
# No returns to the first question, not to the folder browser.
box
expect box text "$question"
press yes
folder 'C:\copy' "Select Installer target directory:"
box
expect box text "File already exists in the selected directory, overwrite ?"
press yes
exit
attach 'C:\copy\setupclient.exe'
timeout 20000
window "Tulip Writer Installation v2.2"
expect $GUI1IntroLabel text "Congratulations for purchasing Tulip Writer."
STEPS
# Windows names are case-blind: the copy may be named setupclient.EXE, and
# it replaced the older file.
mapfile -t copies < <(find "$target" -maxdepth 1 -iname setupclient.exe)
[ ${#copies[@]} -eq 1 ] || fail "expected one copy of the setup program in the target, found: ${copies[*]}"
cmp -s "$source_dir/setupclient.exe" "${copies[0]}" || fail "the copy differs from the setup program"

drive <<STEPS || fail "relocation declined"
timeout 20000
start 'C:\media\setupclient.exe'
box
expect box text "$question"
press no
window "Tulip Writer Installation v2.2"
expect $GUI1IntroLabel text "Congratulations for purchasing Tulip Writer."
click $GUIAbortCommand
box
press yes
exit 6
STEPS
no_work_folder_left
echo "relocation test passed"
