#!/usr/bin/env bash
# Helpers of the GUI test scripts. Sourced; expects WINEPREFIX (set by
# in-fresh-prefix.sh) and GUIDRIVER, the driver's .exe.
set -uo pipefail
export WINEDEBUG=-all
# Size texts use the user's digit grouping: an English (US) user's comma.
export LC_ALL=C.UTF-8
# The windows' control ids by name: $GUINextCommand, $UninstallLabel1...
source "$(dirname "${BASH_SOURCE[0]}")/control-ids.sh" || exit 1

# winpath UNIXPATH: the same file as Wine names it (Z: is the Unix root).
winpath() {
    local p
    p=$(realpath -m "$1")
    p=${p//\//\\}
    printf 'Z:%s' "$p"
}

# drive STEPS...: runs the driver on the step script read from standard input.
drive() { wine "$GUIDRIVER" - "$@"; }

# The user's temporary folder (GetTempPathA) of the prefix, as Wine sets it:
# C:\users\USER\Temp.
temp_folder() { printf '%s' "$WINEPREFIX/drive_c/users/$(id -un)/Temp"; }

# no_work_folder_left: no folder a setup unpacked into stays in the
# temporary folder.
no_work_folder_left() {
    local temp
    temp=$(temp_folder)
    [ -d "$temp" ] || fail "no temporary folder $temp"
    [ -z "$(find "$temp" -mindepth 1 -maxdepth 1 -iname 'Setup-*')" ] ||
        fail "a setup's work folder was left: $(ls -A "$temp")"
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# log_has FILE LINE: the log (CR LF lines) holds exactly this line. Read
# whole first: "grep -q" in a pipe ends at the first match, and the writer
# cut off by that counts as a failure under pipefail.
log_has() {
    local text
    text=$(tr -d '\r' < "$1")
    grep -qxF -- "$2" <<<"$text" || fail "$(basename "$1") lacks the line: $2
it holds:
$text"
}

# The setup program under test and the build tool that patches it; the
# scripts of this folder take them as arguments: GUIDRIVER SETUPCLIENT SETUPMAKER.
gui_test_args() {
    GUIDRIVER=$1
    SETUPCLIENT=$2
    SETUPMAKER=$3
    [ -x "$SETUPMAKER" ] || fail "build tool $SETUPMAKER not built (scripts/build.sh builds it)"
}

# new_setup DIR NAME SIZE: DIR/setupclient.exe whose configuration records
# name the application NAME needing SIZE bytes.
new_setup() {
    mkdir -p "$1"
    cp "$SETUPCLIENT" "$1/setupclient.exe"
    "$SETUPMAKER" configure "$1/setupclient.exe" "$2" "$3" >/dev/null || fail "patching the setup program"
}

# map_drives LETTER UNIXDIR TYPE [LETTER UNIXDIR TYPE]...: Wine drives of the
# given types (cdrom, network, floppy, hd) that show UNIXDIR. Wine reads the
# drive types when it starts, so it is restarted.
map_drives() {
    while [ $# -ge 3 ]; do
        mkdir -p "$2"
        ln -sfn "$2" "$WINEPREFIX/dosdevices/$1:"
        wine reg add 'HKLM\Software\Wine\Drives' /v "$1:" /d "$3" /f >/dev/null 2>&1 || fail "mapping drive $1:"
        shift 3
    done
    wineserver -k
    wineserver -w
    # On its own, so that it does not hold the test runner's output open.
    wineserver -p30 >/dev/null 2>&1 </dev/null
}

# to_page3_steps SETUP CAPTION: the driver's steps that start the setup
# program SETUP (a Windows path), wait for its window CAPTION and go through
# the welcome page and the accepted licence to the target directory page;
# later steps wait up to 10 s.
to_page3_steps() {
    cat <<STEPS
timeout 20000
start '$1'
window "$2"
click $GUINextCommand
check $GUI2LicenseCheck
timeout 10000
click $GUINextCommand
expect $GUI3Label visible
expect $GUI3UserDirText visible
STEPS
}
