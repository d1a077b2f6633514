#!/usr/bin/env bash
# An installed application for the uninstaller's tests, installed the way a
# user does it: a setup program made by the build tool from a manifest, run
# through the wizard's pages by the GUI driver. Sourced after lib.sh; expects
# WINEPREFIX, GUIDRIVER, SETUPCLIENT, UNINSTALL (Uninstall.exe) and
# SETUPMAKER (the build tool).

drive_c="$WINEPREFIX/drive_c"
user=$(id -un)
programs="$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
desktop="$drive_c/users/$user/Desktop"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
installed_count=0

# unixpath 'C:\x\y': where Wine keeps that file.
unixpath() {
    local p=${1#C:\\}
    printf '%s/%s' "$drive_c" "${p//\\//}"
}

# toml_literal TEXT: TEXT as a TOML literal string (TEXT holds no ').
toml_literal() { printf "'%s'" "$1"; }

# install_application NAME DIR MENU KEY [TOML]: installs NAME into DIR (a C: path)
# with the Start-menu folder MENU and a desktop shortcut; its settings go
# under HKCU\KEY. The install log then records DIR\tulip.exe,
# DIR\Plugins\spell.dll, DIR\help.txt, DIR\Uninstall.exe (added by the build
# tool), the kept file C:\windows\NAME.ini, the values KEY Version,
# KEY\Settings\Window Left and NAME in the current user's Run key, and the
# shortcuts NAME and Help in MENU. TOML is added to the manifest (more files).
install_application() {
    local name=$1 dir=$2 menu=$3 key=$4 extra=${5:-}
    installed_count=$((installed_count + 1))
    local media="$drive_c/setups/$installed_count" src="$drive_c/setups/$installed_count-src"
    mkdir -p "$media" "$src" || fail "making the setup folder of $name"
    echo "program" > "$src/tulip.exe"
    echo "plugin" > "$src/spell.dll"
    echo "help" > "$src/help.txt"
    echo "settings shared with other programs" > "$src/settings.ini"
    cat > "$src/app.toml" <<TOML
[application]
name = $(toml_literal "$name")
version = "2.2"
program = '%userdir%\\tulip.exe'
start_menu_folder = $(toml_literal "$menu")

[setup]
compression = "lz77"

[[files]]
source = "tulip.exe"
target = '%userdir%\\tulip.exe'
compression = "zlib"

[[files]]
source = "spell.dll"
target = '%userdir%\\Plugins\\spell.dll'

[[files]]
source = "help.txt"
target = '%userdir%\\help.txt'
compression = "none"

[[files]]
source = "settings.ini"
target = $(toml_literal "%windir%\\$name.ini")
keep = true

[[shortcuts]]
name = $(toml_literal "$name")
target = '%userdir%\\tulip.exe'

[[shortcuts]]
folder = "%userfolder%"
name = "Help"
target = '%userdir%\\help.txt'

[[registry]]
root = "HKEY_CURRENT_USER"
key = $(toml_literal "$key")
name = "Version"
value = "2.2"

[[registry]]
root = "HKEY_CURRENT_USER"
key = $(toml_literal "$key\\Settings\\Window")
name = "Left"
value = "10"

[[registry]]
root = "HKEY_CURRENT_USER"
key = 'Software\\Microsoft\\Windows\\CurrentVersion\\Run'
name = $(toml_literal "$name")
value = $(toml_literal "$dir\\tulip.exe")
$extra
TOML
    "$SETUPMAKER" build "$src/app.toml" -o "$media/Setup.exe" --setup-program "$SETUPCLIENT" \
        --uninstaller "$UNINSTALL" >/dev/null || fail "building the setup program of $name"

    # The folder exists (a question whether to use it) or is made (whether
    # to create it): either way one question, answered Yes.
    { to_page3_steps "C:\\setups\\$installed_count\\Setup.exe" "$name Installation v2.2"; cat <<STEPS; } |
timeout 20000
settext $GUI3UserDirText '$dir'
click $GUINextCommand
box
press yes
expect $GUI4InstallCommand enabled
click $GUI4InstallCommand
timeout 120000
expect $GUI5Label visible
timeout 20000
settext $GUI5StartMenuFolderNameText '$menu'
check $GUI5StartMenuFolderEnabledCheck
check $GUI5CreateDesktopShortCutCheck
click $GUINextCommand
expect $GUI6Label visible
uncheck $GUI6LaunchCheck
click $GUINextCommand
exit 0
STEPS
        drive || fail "installing $name through the wizard"
    local target; target=$(unixpath "$dir")
    [ -f "$target/Uninstall.dat" ] && [ -f "$target/Uninstall.exe" ] && [ -f "$target/Plugins/spell.dll" ] ||
        fail "the installation of $name is incomplete: $(ls -R "$target")"
    [ -f "$desktop/$name.lnk" ] && [ -f "$programs/$menu/Help.lnk" ] ||
        fail "the shortcuts of $name were not made"
    wine reg query "HKCU\\$key\\Settings\\Window" /v Left >/dev/null 2>&1 || fail "the registry values of $name were not written"
}
