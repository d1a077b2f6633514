#!/usr/bin/env bash
# A complete installation through the wizard's window: files in every
# compression method and plain, registry values, shortcuts, the install log,
# and the installed program started by Finish. Then the machine is checked
# from outside.
# Usage: install.sh GUIDRIVER SETUPCLIENT SETUPMAKER LAUNCHED
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/install-lib.sh"
gui_test_args "$@"
launched=$4
media="$WINEPREFIX/drive_c/media"
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
make_app "$src" "$launched"
build_setup "$media" "$src" "$(script_text)" "" "Tulip Writer" 200000

user=$(id -un)
programs="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
desktop="C:\\users\\$user\\Desktop"

{ to_page4_steps; cat <<STEPS; } | drive || fail "installation"
click $GUI4InstallCommand
timeout 60000
expect $GUI5Label visible
timeout 10000
expect $GUIBackCommand disabled
expect $GUI5Label like "*These links allow you to start Tulip Writer quick and easy.*"
expect $GUI5StartMenuFolderEnabledCheck enabled
expect $GUI5StartMenuFolderEnabledCheck checked
expect $GUI5StartMenuFolderNameText text "Tulip Folder"
expect $GUI5CreateDesktopShortCutCheck checked
settext $GUI5StartMenuFolderNameText "Tulip Apps"
click $GUINextCommand
expect $GUI6Label visible
expect $GUI6Label text "Tulip Writer has been installed successfully !\r\n\r\nYou can make Setup launch the installed program now."
expect $GUINextCommand text "Finish"
expect $GUIBackCommand disabled
check $GUI6LaunchCheck
click $GUINextCommand
no-box 300
exit 0
link '$programs\\Tulip Writer.lnk' 'C:\\Apps\\Tulip\\launched.exe'
link '$programs\\Tulip Data.lnk' 'C:\\Apps\\Tulip\\file7.dat'
link '$programs\\Tulip Apps\\Tulip Readme.lnk' 'C:\\Apps\\Tulip\\file1.dat'
link '$desktop\\Tulip Writer.lnk' 'C:\\Apps\\Tulip\\launched.exe'
STEPS

target="$WINEPREFIX/drive_c/Apps/Tulip"
for i in 0 1 2 3 4 5 6 7; do
    cmp -s "$src/file$i.dat" "$target/file$i.dat" || fail "file$i.dat differs from its source"
done
cmp -s "$launched" "$target/launched.exe" || fail "launched.exe differs from its source"
[ ! -e "$media/Install.dat" ] || fail "Install.dat is still in the setup directory"
ls "$media" | grep -qi '\.tmp$' && fail "a temporary file was left in the setup directory"
ls "$target" | grep -qi '\.tmp$' && fail "a temporary file was left in the target directory"

out=$(wine reg query 'HKCU\Software\Tulip Writer' /s 2>&1 | tr -d '\r')
grep -qE '^ +Version +REG_SZ +2\.2$' <<<"$out" || fail "registry value Version missing: $out"
grep -qE '^ +Data +REG_SZ +%userdir%\\file0\.dat$' <<<"$out" || fail "registry value Data missing: $out"

# The log is the script with the chosen Start-menu folder, and behind the
# files the folders the installation made: C:\Apps as it is, the target
# folder as %userdir%\.
work=$(mktemp -d)
{
    script_text | sed 's/"Tulip Folder"$/"Tulip Apps"/' | grep -E '^(application|file) '
    echo 'file "" "C:\\Apps\\" remove'
    echo 'file "" "%userdir%\\" remove'
    script_text | grep -vE '^(application|file) '
} > "$work/expected.txt"

"$SETUPMAKER" script-build "$work/expected.txt" "$work/expected.dat" >/dev/null || fail "script-build"
diff <("$SETUPMAKER" script-dump "$work/expected.dat") <("$SETUPMAKER" script-dump "$target/Uninstall.dat") ||
    fail "Uninstall.dat is not the script with the chosen folder"
rm -rf "$work"

# Finish started the installed program, quoted; it leaves its marker.
for _ in $(seq 500); do [ -s "$target/launched.txt" ] && break; sleep 0.02; done
[ -s "$target/launched.txt" ] || fail "the installed program was not started"
grep -qi '^"C:\\Apps\\Tulip\\launched.exe"' "$target/launched.txt" ||
    fail "started as $(cat "$target/launched.txt")"
echo "install test passed"
