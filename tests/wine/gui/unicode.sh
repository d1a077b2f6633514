#!/usr/bin/env bash
# Names in any script and paths of any length, end to end: an application
# whose files, folders, registry values, shortcuts, Start-menu folder and
# name are in Latin, Cyrillic, Greek, Chinese and emoji, with a file more
# than 300 UTF-16 units deep (unicode-lib.sh), installed, checked byte for
# byte under its names from outside, and removed completely.
# Usage: unicode.sh GUIDRIVER SETUPCLIENT SETUPMAKER LAUNCHED UNINSTALL CASE
#   unattended     Setup /S into a folder the command line names in Cyrillic
#                  and Greek, with a log in a Cyrillic folder; Uninstall /S
#                  from there. /D=C:\Apps\Łódź as a shell passes it. A
#                  setup started from a folder named in Cyrillic and Chinese
#                  unpacks beside itself and its window asks nothing. An
#                  installed folder renamed to Cyrillic is removed from there.
#   wizard         the same through the windows: the captions and texts in
#                  Cyrillic, a target folder and a Start-menu folder typed in
#                  Cyrillic, Chinese and Greek, the installed program started
#                  from its Cyrillic folder; the uninstaller's window.
#   cyrillic-user  a machine that is not Western: the user's profile folder
#                  is named in Cyrillic and the system code page is Cyrillic
#                  (1251). The wizard installs into the proposed folder (the
#                  Cyrillic application name's), the shortcuts land in the
#                  Cyrillic profile, a setup on a read-only medium works in
#                  the Cyrillic temporary folder; the uninstaller's window
#                  removes everything, its copy running from that folder.
#   manifest       the application made by the build tool's build command
#                  from a manifest and a source tree named in those scripts
#                  (the tool takes any Unicode name since its texts became
#                  UTF-8), installed with /S into a Cyrillic folder and
#                  removed.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
LAUNCHED=$4
UNINSTALL=$5
case=$6
source "$here/unicode-lib.sh"

src=$(mktemp -d)
readonly_media="$drive_c/ro-media"
cleanup() {
    mountpoint -q "$readonly_media" 2>/dev/null && umount "$readonly_media"
    rm -rf "$src"
}
trap cleanup EXIT

user=$(id -un)
media='C:\media'
if [ "$case" = manifest ]; then
    # A manifest's shortcut lies in the application's folder or in one of
    # its own below the programs folder.
    app_shortcuts[2]='文档 😀|说明|文档\说明文件.txt'
    build_manifest_setup "$(unix_of "$media")/Setup.exe" "$src"
else
    build_unicode_setup "$(unix_of "$media")" "$src"
fi

# ---- a machine that is not Western (before anything of Wine starts)
if [ "$case" = cyrillic-user ]; then
    # Wine names the Windows user after $USER: the profile folder and the
    # temporary folder the registry names move with it. It takes the code
    # page from the locale's name, but the character set of Unix file names
    # from the C library's locale, which must exist (without it no Cyrillic
    # file name can be made): one of our own, through LOCPATH.
    wineserver -k
    wineserver -w
    mv "$drive_c/users/$user" "$drive_c/users/Иван" || fail "renaming the profile folder"
    user='Иван'
    export USER=$user LOGNAME=$user
    locales="$WINEPREFIX/locales"
    mkdir -p "$locales"
    localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" >/dev/null 2>&1 ||
        fail "making the Russian locale (localedef and Debian's locales package)"
    # Every Wine program of this test runs in the Russian locale.
    wine() { env LOCPATH="$locales" LC_ALL=ru_RU.UTF-8 wine "$@"; }
    wineserver -p30 >/dev/null 2>&1 </dev/null
    wine reg add 'HKCU\Environment' /v TEMP /d "C:\\users\\$user\\Temp" /f >/dev/null 2>&1 || fail "TEMP"
    wine reg add 'HKCU\Environment' /v TMP /d "C:\\users\\$user\\Temp" /f >/dev/null 2>&1 || fail "TMP"
    code_page=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP 2>/dev/null | tr -d '\r')
    grep -qE 'ACP +REG_SZ +1251$' <<<"$code_page" || fail "the code page is not Cyrillic: $code_page"
fi
profile="C:\\users\\$user"
programs="$profile\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
desktop="$profile\\Desktop"
temp="$profile\\Temp"
# The shortcuts' targets come back whole from Wine's link writer only when
# the code page holds them (it has no item list to keep them in; Windows
# keeps any): checked as that code page carries them, which on the Cyrillic
# machine is every Cyrillic target whole.
link_step=link-ansi

case $case in
unattended)
    dir='C:\Программы\Тест Δ'
    mkdir -p "$drive_c/Журнал"
    { cat <<STEPS; link_steps "$dir" "$programs" "$link_step"; } | drive || fail "unattended installation"
timeout 60000
start '"$media\\setupclient.exe" /S /LOG=C:\\Журнал\\setup.log /D=$dir'
quiet-exit 0
link-ansi '$desktop\\$app_name.lnk' '$dir\\launched.exe'
STEPS
    check_installed "$dir" "$programs" "$src"
    log="$drive_c/Журнал/setup.log"
    log_has "$log" "Application: $app_name"
    log_has "$log" "Target: $dir\\"
    log_has "$log" "Written: $dir\\Café Menü.txt"
    log_has "$log" "Written: $dir\\😀 Emoji\\🎉 Party.txt"
    log_has "$log" "Written: $dir\\$deep_file"
    log_has "$log" "Shortcut: $programs\\$menu\\Отчёт за год.lnk"
    log_has "$log" 'Result: 0 installed'

    drive <<STEPS || fail "unattended removal"
timeout 60000
start '"$dir\\Uninstall.exe" /S /LOG=C:\\Журнал\\remove.log'
child
quiet-exit 0
STEPS
    check_removed "$dir" "$programs"
    [ ! -e "$(unix_of "$desktop")/$app_name.lnk" ] || fail "the desktop shortcut is still there"
    log_has "$drive_c/Журнал/remove.log" "Removed: $dir\\$deep_file"
    log_has "$drive_c/Журнал/remove.log" 'Result: 0 removed'

    # The folder of the issue, given on the command line as a shell passes
    # it: installed under exactly that name, not a best-fit "Lodz".
    wine "$(unix_of "$media")/setupclient.exe" /S '/D=C:\Apps\Łódź' || fail "/D=C:\Apps\Łódź ended with $?"
    cmp -s "$src/f0.dat" "$drive_c/Apps/Łódź/Café Menü.txt" || fail "nothing installed into C:\Apps\Łódź: $(ls "$drive_c/Apps")"
    [ "$(ls "$drive_c/Apps")" = "Łódź" ] || fail "C:\Apps holds: $(ls "$drive_c/Apps")"
    drive <<STEPS || fail "removal from C:\\Apps\\Łódź"
timeout 60000
start '"C:\\Apps\\Łódź\\Uninstall.exe" /S'
child
quiet-exit 0
STEPS
    check_removed 'C:\Apps\Łódź' "$programs"

    # A setup started from a folder named in Cyrillic and Chinese finds it
    # writable: it unpacks its script there, and its window opens with no
    # question about a write-protected folder.
    downloads='C:\Загрузки 下载'
    mkdir -p "$(unix_of "$downloads")"
    cp "$(unix_of "$media")/setupclient.exe" "$(unix_of "$downloads")/"
    drive <<STEPS || fail "a setup started from a Cyrillic folder"
timeout 60000
start '"$downloads\\setupclient.exe" /S /LOG=C:\\Журнал\\downloads.log /D=C:\\Second'
quiet-exit 0
start '"$downloads\\setupclient.exe"'
window "$app_name Installation v2.2"
no-box 500
click $GUIAbortCommand
box
press yes
exit 6
start '"C:\\Second\\Uninstall.exe" /S'
child
quiet-exit 0
STEPS
    log_has "$drive_c/Журнал/downloads.log" "Written: $downloads\\Install.dat"
    [ ! -e "$(unix_of "$downloads")/Install.dat" ] || fail "the script stayed in $downloads"
    check_removed 'C:\Second' "$programs"

    # An application whose folder was renamed to Cyrillic after the
    # installation is removed from there.
    drive <<STEPS || fail "installation into C:\\Apps\\Plain"
timeout 60000
start '"$media\\setupclient.exe" /S /D=C:\\Apps\\Plain'
quiet-exit 0
STEPS
    mv "$drive_c/Apps/Plain" "$drive_c/Apps/Переименовано" || fail "renaming the installation folder"
    drive <<STEPS || fail "removal from the renamed folder"
timeout 60000
start '"C:\\Apps\\Переименовано\\Uninstall.exe" /S /LOG=C:\\Журнал\\renamed.log'
child
quiet-exit 0
STEPS
    log_has "$drive_c/Журнал/renamed.log" "Removed: C:\\Apps\\Переименовано\\Café Menü.txt"
    check_removed 'C:\Apps\Переименовано' "$programs"

    # A shortcut whose path the shell cannot take (200 Cyrillic letters in
    # the Start-menu folder pass its 259 units) is refused with its message;
    # everything else is installed, and the run ends with exit code 5.
    too_long=$(printf 'Ш%.0s' $(seq 200))
    app_shortcuts+=("%USERFOLDER%|$too_long|launched.exe")
    build_unicode_setup "$drive_c/long-link" "$src"
    drive <<STEPS || fail "installation with a shortcut beyond the shell's limit"
timeout 60000
start '"C:\\long-link\\setupclient.exe" /S /LOG=C:\\Журнал\\long-link.log /D=C:\\Long Link'
quiet-exit 5
STEPS
    unset 'app_shortcuts[-1]'
    check_installed 'C:\Long Link' "$programs" "$src"
    link="$programs\\$menu\\$too_long.lnk"
    log_has "$drive_c/Журнал/long-link.log" "Error: shortcuts and install log: The short cut '$link' cannot be created: its path, or the path of the file it starts, is longer than the 259 characters Windows allows for short cuts."
    log_has "$drive_c/Журнал/long-link.log" 'Result: 5 installed, but the install log or shortcuts not written'
    [ -z "$(find "$(unix_of "$programs")" -name 'ШШШ*')" ] || fail "a shortcut beyond the shell's limit was written"
    ;;

wizard | cyrillic-user)
    if [ "$case" = wizard ]; then
        dir='C:\Программы\Мастер 文'
        chosen_menu='Папка Ω'
        page3="settext $GUI3UserDirText '$dir'"
    else
        # The proposed folder: Program Files and the application's name.
        dir="C:\\Program Files\\$app_name"
        chosen_menu=$menu
        page3="expect $GUI3UserDirText text '$dir\'"
    fi
    { to_page3_steps "$media\\setupclient.exe" "$app_name Installation v2.2"; cat <<STEPS; } | drive ||
timeout 20000
$page3
click $GUINextCommand
box
expect box contains '$dir'
press yes
expect $GUI4InstallCommand enabled
click $GUI4InstallCommand
timeout 120000
expect $GUI5Label visible
timeout 20000
expect $GUI5Label like "*These links allow you to start $app_name quick and easy.*"
expect $GUI5StartMenuFolderNameText text "$menu"
settext $GUI5StartMenuFolderNameText '$chosen_menu'
check $GUI5CreateDesktopShortCutCheck
click $GUINextCommand
expect $GUI6Label text "$app_name has been installed successfully !\r\n\r\nYou can make Setup launch the installed program now."
check $GUI6LaunchCheck
click $GUINextCommand
no-box 300
exit 0
$link_step '$desktop\\$app_name.lnk' '$dir\\launched.exe'
STEPS
        fail "installation through the wizard"
    menu=$chosen_menu check_installed "$dir" "$programs" "$src"
    menu=$chosen_menu link_steps "$dir" "$programs" "$link_step" | drive || fail "the shortcuts' targets"
    # Finish started the installed program from its folder, quoted.
    marker="$(unix_of "$dir")/launched.txt"
    for _ in $(seq 500); do [ -s "$marker" ] && break; sleep 0.02; done
    grep -qiF "\"$dir\\launched.exe\"" "$marker" || fail "the installed program was not started: $(cat "$marker" 2>&1)"
    rm -f "$marker"

    drive <<STEPS || fail "removal through the uninstaller's window"
timeout 60000
start '"$dir\\Uninstall.exe"'
child
window "Uninstall"
box
expect box contains "$app_name"
press yes
box
expect box text "Application has been removed successfully."
press ok
exit 0
STEPS
    menu=$chosen_menu check_removed "$dir" "$programs"
    [ ! -e "$(unix_of "$desktop")/$app_name.lnk" ] || fail "the desktop shortcut is still there"
    for _ in $(seq 500); do
        [ -z "$(find "$(unix_of "$temp")" -iname 'Uninstall-*.exe')" ] && break
        sleep 0.02
    done
    [ -z "$(find "$(unix_of "$temp")" -iname 'Uninstall-*.exe')" ] || fail "the uninstaller's copy was left in $temp"
    if [ "$case" = cyrillic-user ]; then
        # A setup on a read-only medium works in a folder of its own below
        # the Cyrillic temporary folder, and removes it afterwards.
        mkdir -p "$readonly_media"
        mount --bind "$(unix_of "$media")" "$readonly_media" && mount -o remount,bind,ro "$readonly_media" ||
            fail "making a read-only setup folder"
        drive <<STEPS || fail "unattended installation from a read-only medium"
timeout 60000
start '"C:\\ro-media\\setupclient.exe" /S /LOG=C:\\ro.log'
quiet-exit 0
STEPS
        check_installed "$dir" "$programs" "$src"
        grep -qE "^Written: C:\\\\users\\\\$user\\\\Temp\\\\Setup-[0-9A-F]{8}\\\\Install\\.dat\$" <<<"$(tr -d '\r' <"$drive_c/ro.log")" ||
            fail "the script was not unpacked below $temp: $(tr -d '\r' <"$drive_c/ro.log")"
        [ -z "$(find "$(unix_of "$temp")" -mindepth 1 -maxdepth 1 -iname 'Setup-*')" ] ||
            fail "a work folder was left in $temp: $(ls -A "$(unix_of "$temp")")"
        drive <<STEPS || fail "unattended removal of the read-only medium's installation"
timeout 60000
start '"$dir\\Uninstall.exe" /S'
child
quiet-exit 0
STEPS
        check_removed "$dir" "$programs"
    fi
    ;;
manifest)
    dir='C:\Программы\Манифест'
    { cat <<STEPS; link_steps "$dir" "$programs" "$link_step"; } | drive || fail "installation of the manifest's setup"
timeout 60000
start '"$media\\Setup.exe" /S /LOG=C:\\manifest.log /D=$dir'
quiet-exit 0
STEPS
    check_installed "$dir" "$programs" "$src"
    log_has "$drive_c/manifest.log" "Written: $dir\\$deep_file"
    drive <<STEPS || fail "removal of the manifest's application"
timeout 60000
start '"$dir\\Uninstall.exe" /S'
child
quiet-exit 0
STEPS
    check_removed "$dir" "$programs"
    ;;
*) fail "unknown case $case" ;;
esac
echo "unicode test ($case) passed"
