#!/usr/bin/env bash
# The machine as the setup program leaves it after an installation, made by
# hand: the files, the registry values, the shortcuts and the install log.
# Sourced after lib.sh; expects WINEPREFIX and UNINSTALL (Uninstall.exe),
# SETUPMAKER (the build tool) and MAKE_SHELL_LINK (make_shell_link.exe).
# install_application is the one step that a wizard install can replace.

drive_c="$WINEPREFIX/drive_c"
user=$(id -un)
programs="$drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
desktop="$drive_c/users/$user/Desktop"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# unixpath 'C:\x\y': where Wine keeps that file.
unixpath() {
    local p=${1#C:\\}
    printf '%s/%s' "$drive_c" "${p//\\//}"
}

# quoted TEXT: TEXT as a quoted text of the build tool's script format.
quoted() {
    local s=${1//\\/\\\\}
    printf '"%s"' "${s//\"/\\\"}"
}

# install_application NAME DIR MENU KEY: the machine as the setup program
# leaves it after installing NAME into DIR (a C: path) with the Start-menu
# folder MENU and its settings under HKCU\KEY. Recorded in DIR\Uninstall.dat:
# DIR\tulip.exe, DIR\Plugins\spell.dll, DIR\help.txt, the kept file
# C:\windows\NAME.ini, the values KEY Version, KEY\Settings\Window Left and
# NAME in the current user's Run key, and the shortcuts NAME and Help in
# MENU; the desktop shortcut NAME is identified by the name alone.
install_application() {
    local name=$1 dir=$2 menu=$3 key=$4
    local target; target=$(unixpath "$dir")
    mkdir -p "$target/Plugins" "$programs/$menu" || fail "making $dir"
    echo "program" > "$target/tulip.exe"
    echo "plugin" > "$target/Plugins/spell.dll"
    echo "help" > "$target/help.txt"
    echo "settings shared with other programs" > "$drive_c/windows/$name.ini"
    cp "$UNINSTALL" "$target/Uninstall.exe"

    wine reg add "HKCU\\$key" /v Version /d 2.2 /f >/dev/null 2>&1 || fail "registry of $name"
    wine reg add "HKCU\\$key\\Settings\\Window" /v Left /d 10 /f >/dev/null 2>&1 || fail "registry of $name"
    wine reg add "$run_key" /v "$name" /d "$dir\\tulip.exe" /f >/dev/null 2>&1 || fail "registry of $name"

    wine "$MAKE_SHELL_LINK" '..\..\Desktop' "$name" "$dir\\tulip.exe" || fail "desktop shortcut of $name"
    wine "$MAKE_SHELL_LINK" "$menu" "$name" "$dir\\tulip.exe" || fail "shortcut of $name"
    wine "$MAKE_SHELL_LINK" "$menu" "Help" "$dir\\help.txt" || fail "shortcut of $name"

    local log="$WINEPREFIX/log.txt"
    {
        echo "application \"\" $(quoted "$name") \"%userdir%\\\\tulip.exe\" $(quoted "$menu")"
        echo 'file "" "%userdir%\\tulip.exe" remove'
        echo 'file "" "%USERDIR%\\Plugins\\spell.dll" remove'
        echo 'file "" "%userdir%\\help.txt" remove'
        echo "file \"\" $(quoted "%windir%\\$name.ini") keep"
        echo "registry HKEY_CURRENT_USER $(quoted "$key") \"Version\" \"2.2\""
        echo "registry HKEY_CURRENT_USER $(quoted "$key\\Settings\\Window") \"Left\" \"10\""
        echo "registry HKEY_CURRENT_USER \"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run\" $(quoted "$name") $(quoted "$dir\\tulip.exe")"
        echo "shortcut \"%USERFOLDER%\" $(quoted "$name") \"%userdir%\\\\tulip.exe\""
        echo "shortcut \"%userfolder%\" \"Help\" \"%userdir%\\\\help.txt\""
    } > "$log"
    "$SETUPMAKER" script-build "$log" "$target/Uninstall.dat" || fail "writing the log of $name"
}
