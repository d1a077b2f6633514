#!/usr/bin/env bash
# The ways an installation through the wizard can fail or be stopped, one
# case per run: what the window shows and what is left on disk.
# Usage: install-fails.sh GUIDRIVER SETUPCLIENT SETUPMAKER LAUNCHED CASE
#   missing-script    the pack delivers no Install.dat
#   missing-file      the script lists a file the pack does not deliver
#   damaged-file      a listed file's compressed data is damaged
#   space-no          the drive is too small and the question is answered No
#   abort-during-run  Abort during the copy, answered Yes
#   bad-folder-name   a Start-menu folder name with a forbidden character
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/install-lib.sh"
gui_test_args "$@"
launched=$4
case=$5
media="$WINEPREFIX/drive_c/media"
target="$WINEPREFIX/drive_c/Apps/Tulip"
src=$(mktemp -d)
cleanup() { rm -rf "$src"; }
trap cleanup EXIT
make_app "$src" "$launched"
failure="The installation was not successful. Please verify there is enough space available on the target drive and try again !"

# Ends the program through Abort, answered Yes: exit code CODE (6 cancelled,
# 4 when the run had failed).
abort_steps() { printf '%s\n' "click $GUIAbortCommand" 'box' 'press yes' "exit $1"; }
# Page 4 after a failed run: the error label, and every way on open.
failed_page_steps() {
    printf '%s\n' "expect $GUI4ProgressLabel text \"Error during installation !\"" "expect $GUI4Label visible" \
        "expect $GUIBackCommand enabled" "expect $GUINextCommand enabled" "expect $GUI4InstallCommand enabled"
}
# From page 4: Install now, the steps given (boxes before the failure's),
# the failure's box, page 4 after the failed run, then Abort.
failed_run_steps() {
    echo "click $GUI4InstallCommand"
    [ $# -eq 0 ] || printf '%s\n' "$@"
    printf '%s\n' 'box' 'expect box title "Setup"' "expect box text \"$failure\"" 'press ok' 'no-box 300'
    failed_page_steps
    abort_steps 4
}
# A failed or cancelled run is undone: no file of the application, nor the
# folder page 3 made for it.
nothing_left() {
    [ ! -e "$target" ] || fail "the run was not undone: $(ls -A "$target")"
}
no_registry() {
    ! wine reg query 'HKCU\Software\Tulip Writer' >/dev/null 2>&1 || fail "registry values were written"
}

case $case in
missing-script)
    NO_SCRIPT=1 build_setup "$media" "$src" "$(script_text)" "" "Tulip Writer" 200000
    # The reader's own box comes before the failure's.
    script_box=$(cat <<'STEPS'
box
expect box text 'Error: InstallFile '"'"'C:\media\Install.dat'"'"' not found !'
expect box title "setupclient"
press ok
STEPS
)
    { to_page4_steps; failed_run_steps "$script_box"; } | drive || fail "$case"
    nothing_left
    no_registry
    ;;
missing-file)
    text=$(script_text | sed '2i file "" "%userdir%\\\\gone.dll" remove')
    build_setup "$media" "$src" "$text" "" "Tulip Writer" 200000
    { to_page4_steps; failed_run_steps; } | drive || fail "$case"
    nothing_left
    no_registry
    ;;
damaged-file)
    damage() { # the zlib file: bytes in the middle of its data overwritten
        printf '\xde\xad\xbe\xef%.0s' $(seq 16) | dd of="$1/file6.packed" bs=1 seek=300 conv=notrunc 2>/dev/null
        cp "$1/file6.packed" "$src/file6.damaged"
    }
    PACK_HOOK=damage build_setup "$media" "$src" "$(script_text)" "" "Tulip Writer" 200000
    { to_page4_steps; failed_run_steps; } | drive || fail "$case"
    nothing_left
    no_registry
    ;;
space-no)
    # A drive T: of 1 MB; the application says it needs 2,000,000 bytes.
    small="$WINEPREFIX/small"
    mkdir -p "$small"
    mount -t tmpfs -o size=1m tmpfs "$small" || fail "mounting a small file system"
    cleanup() { umount "$small"; rm -rf "$src"; }
    map_drives t "$small" hd
    build_setup "$media" "$src" "$(script_text)" "" "Tulip Writer" 2000000
    space_text='"The space on drive \nT:\\\nseems to be insufficient. Continue anyway ?"'
    { to_page4_steps 'T:\Tulip'; cat <<STEPS; abort_steps 6; } | drive || fail "$case"
expect $GUI4SpaceRequiredLabel text "Space required: 1,953 KB"
click $GUI4InstallCommand
box
expect box title "Setup"
expect box text $space_text
press no
no-box 500
expect $GUI4Label visible
expect $GUIBackCommand enabled
expect $GUI4InstallCommand enabled
expect $GUINextCommand disabled
STEPS
    [ -z "$(ls -A "$small/Tulip")" ] || fail "files were written after No: $(ls "$small/Tulip")"
    # The setup, still running, holds the script's name with an empty file.
    [ ! -s "$media/Install.dat" ] || fail "Install.dat was extracted after No"
    no_registry
    ;;
abort-during-run)
    # A small file, then a pause in which the Abort click is answered.
    pause_first() {
        echo "written before the pause" > "$1/first.txt"
        { echo 'file first.txt => %userdir%\first.txt'; echo 'pause 3'; cat "$1/app.list"; } > "$1/list.new"
        mv "$1/list.new" "$1/app.list"
    }
    PACK_HOOK=pause_first build_setup "$media" "$src" "$(script_text)" "" "Tulip Writer" 200000
    { to_page4_steps; cat <<STEPS; } | drive || fail "$case"
click $GUI4InstallCommand
click $GUIAbortCommand
box
expect box text "Are you sure you want to abort the installation ?"
expect $GUI4ProgressLabel text "Copying files, please wait..."
press yes
exit 6
STEPS
    # The file written before the pause went with the rest of the run.
    nothing_left
    [ ! -e "$media/Install.dat" ] || fail "Install.dat is left"
    no_registry
    ;;
bad-folder-name)
    build_setup "$media" "$src" "$(script_text)" "" "Tulip Writer" 200000
    folder_text='"A start menu folder name must not contain the following chars:\n<|>:\"/\\*?"'
    { to_page4_steps; cat <<STEPS; } | drive || fail "$case"
click $GUI4InstallCommand
timeout 60000
expect $GUI5Label visible
timeout 10000
settext $GUI5StartMenuFolderNameText 'Tulip:Apps'
click $GUINextCommand
box
expect box title "Setup"
expect box text $folder_text
press ok
no-box 300
expect $GUI5Label visible
expect $GUI5StartMenuFolderNameText text 'Tulip:Apps'
expect $GUINextCommand enabled
STEPS
    [ ! -e "$target/Uninstall.dat" ] || fail "the log was written"
    [ -e "$media/Install.dat" ] || fail "Install.dat was deleted"
    programs="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
    ls "$programs" | grep -q Tulip && fail "Start-menu entries were made: $(ls "$programs")"
    ;;
*) fail "unknown case $case" ;;
esac
echo "install failure case $case passed"
