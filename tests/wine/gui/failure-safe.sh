#!/usr/bin/env bash
# Setup /S when the machine gets in the way, one case per run:
#   disk-full     a drive that fills up in the middle of the run: exit 4,
#                 nothing of the application left, the log ends "Result: 4"
#   held-upgrade  version 1 installed; version 2 while version 1's program
#                 is held open by a running program: exit 4 and version 1
#                 whole, registered and removable; once it is closed,
#                 version 2 goes into the same folder without /D= and
#                 removes the file only version 1 had
# Usage: failure-safe.sh GUIDRIVER SETUPCLIENT SETUPMAKER LAUNCHED CASE
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/install-lib.sh"
gui_test_args "$@"
launched=$4
case=$5
drive_c="$WINEPREFIX/drive_c"
media="$drive_c/media"
src=$(mktemp -d)
small="$WINEPREFIX/small"
cleanup() {
    mountpoint -q "$small" && umount "$small"
    rm -rf "$src"
}
trap cleanup EXIT
make_app "$src" "$launched"

apps_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tulip'
# The usual script with an Apps & Features entry of version $1 (its lines
# before the shortcuts) and, when given, the file line $2 behind the
# application line.
versioned_script() {
    local key=${apps_key//\\/\\\\}
    script_text | EXTRA=${2:-} ENTRY="registry HKEY_CURRENT_USER \"$key\" \"DisplayName\" \"Tulip Writer\"
registry HKEY_CURRENT_USER \"$key\" \"DisplayVersion\" \"$1\"" awk '
        NR == 1 { print; if (ENVIRON["EXTRA"] != "") print ENVIRON["EXTRA"]; next }
        /^shortcut/ && !done { print ENVIRON["ENTRY"]; done = 1 }
        { print }'
}

case $case in
disk-full)
    # A drive D: of 64 KB: the application's files need more.
    mkdir -p "$small"
    mount -t tmpfs -o size=64k tmpfs "$small" || fail "mounting a small file system"
    map_drives d "$small" hd
    build_setup "$media" "$src" "$(script_text)" "" "Tulip Writer" 1000
    drive <<'STEPS' || fail "$case"
timeout 60000
start '"C:\media\setupclient.exe" /S /LOG=C:\full.log /D=D:\Tulip'
quiet-exit 4
STEPS
    [ -z "$(ls -A "$small")" ] || fail "the failed run left: $(ls -AR "$small")"
    ! wine reg query 'HKCU\Software\Tulip Writer' >/dev/null 2>&1 || fail "registry values were left"
    log_has "$drive_c/full.log" "Error: install run: The installation was not successful. Please verify there is enough space available on the target drive and try again !"
    log_has "$drive_c/full.log" 'Result: 4 install run failed'
    ;;
held-upgrade)
    only_old() {
        echo "only version 1 has this" > "$1/notes.txt"
        echo 'file notes.txt => %userdir%\notes.txt' >> "$1/app.list"
    }
    PACK_HOOK=only_old build_setup "$media/v1" "$src" \
        "$(versioned_script 1.0 'file "" "%userdir%\\notes.txt" remove')" "" "Tulip Writer" 1000
    drive <<'STEPS' || fail "installing version 1"
timeout 60000
start '"C:\media\v1\setupclient.exe" /S /D=C:\Apps\Tulip'
quiet-exit 0
STEPS
    target="$drive_c/Apps/Tulip"
    v1=$(mktemp -d)
    cp -r "$target/." "$v1/"
    # Version 2: other bytes in every file.
    src2=$(mktemp -d)
    make_app "$src2" "$launched"
    printf 'version 2' >> "$src2/launched.exe"
    build_setup "$media/v2" "$src2" "$(versioned_script 2.0)" "" "Tulip Writer" 1000
    drive <<'STEPS' || fail "version 2 while version 1 runs"
timeout 60000
hold 'C:\Apps\Tulip\launched.exe'
start '"C:\media\v2\setupclient.exe" /S /LOG=C:\held.log'
quiet-exit 4
release 'C:\Apps\Tulip\launched.exe'
STEPS
    diff -r "$v1" "$target" || fail "version 1 is not whole after the failed upgrade"
    log_has "$drive_c/held.log" "Question: install run: The file C:\\Apps\\Tulip\\launched.exe is in use by another program. Close that program and press 'Retry', or press 'Cancel' to undo the installation. -> Cancel"
    log_has "$drive_c/held.log" 'Result: 4 install run failed'
    out=$(wine reg query "HKCU\\$apps_key" /v DisplayVersion 2>&1 | tr -d '\r')
    grep -qE 'DisplayVersion +REG_SZ +1\.0$' <<<"$out" || fail "the entry does not show version 1: $out"
    # Closed: the upgrade goes where version 1 is, without /D=.
    drive <<'STEPS' || fail "version 2"
timeout 60000
start '"C:\media\v2\setupclient.exe" /S /LOG=C:\upgrade.log'
quiet-exit 0
STEPS
    log_has "$drive_c/upgrade.log" 'Target: C:\Apps\Tulip\'
    cmp -s "$src2/launched.exe" "$target/launched.exe" || fail "launched.exe is not version 2's"
    for i in 0 1 2 3 4 5 6 7; do cmp -s "$src2/file$i.dat" "$target/file$i.dat" || fail "file$i.dat is not version 2's"; done
    [ ! -e "$target/notes.txt" ] || fail "the file only version 1 had is still there"
    ls -A "$target" | grep -qi '\.tmp$' && fail "temporary or moved-aside files were left: $(ls -A "$target")"
    out=$(wine reg query "HKCU\\$apps_key" /v DisplayVersion 2>&1 | tr -d '\r')
    grep -qE 'DisplayVersion +REG_SZ +2\.0$' <<<"$out" || fail "the entry does not show version 2: $out"
    rm -rf "$v1" "$src2"
    ;;
*) fail "unknown case $case" ;;
esac
echo "failure-safe $case passed"
