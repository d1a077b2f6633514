#!/usr/bin/env bash
# The uninstaller where its folders, its log or its hand-over are not what
# they seem; one CASE per prefix:
#   links     a folder reached through a link (a Unix symbolic link inside
#             drive_c is one to a Windows program) is neither cleared nor
#             removed: the user's Documents behind C:\DocLink, an empty album
#             behind the application's Data folder; a special folder reached
#             under another name is still that folder; links to the user's
#             files in the application's folder are neither deleted nor
#             recycled
#   log       /LOG= with a relative name lies in the caller's current folder,
#             though the run moves to a copy in the temporary folder; an
#             existing log is replaced; a link at its name is refused (exit 1)
#   handover  a copy handed a file that is not the uninstaller it was made
#             from (a user's document beside a planted log, another program)
#             keeps that file and ends with exit 3; handed the real one, it
#             deletes it
#   no-temp   without a usable temporary folder the copy is tried once, the
#             application is removed in place, the program and its log stay
#             (exit 3); run again with one, it finishes
# Usage: uninstall-safety.sh GUIDRIVER SETUPMAKER UNINSTALL HANDOVER CASE
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
GUIDRIVER=$1
SETUPMAKER=$2
UNINSTALL=$3
HANDOVER=$4
[ -x "$SETUPMAKER" ] || fail "build tool $SETUPMAKER not built (scripts/build.sh builds it)"
drive_c="$WINEPREFIX/drive_c"
user=$(id -un)
profile="$drive_c/users/$user"
trash="${XDG_DATA_HOME:?}/Trash/files"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# installed DIR [LINE...]: DIR (a Unix path) as an installed application:
# the uninstaller, app.dat, and an install log that records app.dat, the
# script lines LINE and DIR itself as made by the installation.
installed() {
    local dir=$1
    shift
    mkdir -p "$dir"
    cp "$UNINSTALL" "$dir/Uninstall.exe"
    echo "the application's data" > "$dir/app.dat"
    {
        echo 'application "" "Tulip" "%userdir%\\app.dat" ""'
        echo 'file "" "%userdir%\\app.dat" remove'
        echo 'file "" "%userdir%\\" remove'
        [ $# -eq 0 ] || printf '%s\n' "$@"
    } > "$work/log.txt"
    "$SETUPMAKER" script-build "$work/log.txt" "$dir/Uninstall.dat" >/dev/null || fail "script-build"
}

# remove_quietly FOLDER ARGS CODE: runs FOLDER\Uninstall.exe ARGS (a Windows
# folder) and drives the copy it hands the run to until its end, with CODE.
remove_quietly() {
    drive <<STEPS || fail "Uninstall.exe $2 in $1"
timeout 60000
start '"$1\\Uninstall.exe" $2'
child
quiet-exit $3
STEPS
}

# holds DIR NAMES: DIR holds exactly these names (sorted, blank-separated).
holds() {
    [ "$(ls -A "$1" | sort | tr '\n' ' ' | sed 's/ $//')" = "$2" ] || fail "$1 holds: $(ls -A "$1" | tr '\n' ' ')"
}

nothing_recycled() {
    [ -z "$(ls -A "$trash" 2>/dev/null)" ] || fail "files went to the Recycle Bin: $(ls -A "$trash")"
}

case_links() {
    # Installed through C:\DocLink, a link to the user's Documents.
    local docs="$profile/Documents"
    mkdir -p "$docs"
    echo "curriculum" > "$docs/cv.pdf"
    echo "four years of work" > "$docs/thesis.docx"
    installed "$docs"
    ln -s "$docs" "$drive_c/DocLink"
    remove_quietly 'C:\DocLink' '/S /LOG=C:\doclink.log' 0
    [ -d "$docs" ] && [ ! -L "$docs" ] || fail "the Documents folder was removed"
    holds "$docs" "cv.pdf thesis.docx"
    [ "$(cat "$docs/thesis.docx")" = "four years of work" ] || fail "thesis.docx was changed"
    [ -L "$drive_c/DocLink" ] || fail "the link C:\\DocLink was removed"
    log_has "$drive_c/doclink.log" 'Removed: C:\DocLink\app.dat'
    log_has "$drive_c/doclink.log" 'Result: 0 removed'
    nothing_recycled

    # Pictures, a special folder, is a link to the folder the application
    # was installed into: that folder is Pictures under another name.
    local pictures="$drive_c/Holiday Pictures"
    installed "$pictures"
    echo "sunset" > "$pictures/beach.jpg"
    rm -rf "$profile/Pictures"
    ln -s "$pictures" "$profile/Pictures"
    remove_quietly 'C:\Holiday Pictures' '/S /LOG=C:\pictures.log' 0
    [ -d "$pictures" ] || fail "the folder Pictures leads to was removed"
    holds "$pictures" "beach.jpg"
    log_has "$drive_c/pictures.log" 'Result: 0 removed'
    nothing_recycled

    # A link on the way: the application's Data folder leads to an album of
    # the user's, empty but for an empty folder. And links to the user's
    # files in the application's folder: one in a recorded file's place, one
    # beside (Wine shows both as plain files, and deletes what they lead to).
    local album="$profile/Videos/Album" app="$drive_c/Apps/Tulip"
    mkdir -p "$album/Sub"
    echo "my notes" > "$docs/notes.txt"
    installed "$app" 'file "" "%userdir%\\Data\\Sub\\clip.dat" remove' 'file "" "%userdir%\\Data\\" remove' \
        'file "" "%userdir%\\Data\\Sub\\" remove' 'file "" "%userdir%\\tool.exe" remove'
    ln -s "$album" "$app/Data"
    ln -s "$docs/thesis.docx" "$app/tool.exe"
    ln -s "$docs/notes.txt" "$app/notes.txt"
    remove_quietly 'C:\Apps\Tulip' '/S /LOG=C:\tulip.log' 0
    [ -d "$album/Sub" ] || fail "the user's album behind the application's Data link was removed"
    [ -L "$app/Data" ] || fail "the Data link was removed"
    [ "$(cat "$docs/thesis.docx" 2>/dev/null)" = "four years of work" ] || fail "deleted through the link tool.exe"
    [ "$(cat "$docs/notes.txt" 2>/dev/null)" = "my notes" ] || fail "deleted or recycled through the link notes.txt"
    [ ! -e "$app/app.dat" ] && [ ! -e "$app/Uninstall.dat" ] || fail "the application's files stayed"
    log_has "$drive_c/tulip.log" 'Result: 0 removed'
    nothing_recycled
}

case_log() {
    # Started in C:\Work, /LOG=un.log is C:\Work\un.log.
    mkdir -p "$drive_c/Work"
    installed "$drive_c/App"
    (cd "$drive_c/Work" && remove_quietly 'C:\App' '/S /LOG=un.log' 0) || exit 1
    log_has "$drive_c/Work/un.log" 'Removed: C:\App\app.dat'
    log_has "$drive_c/Work/un.log" 'Result: 0 removed'
    [ -z "$(find "$drive_c/users" -iname 'un.log')" ] || fail "a log went elsewhere: $(find "$drive_c/users" -iname 'un.log')"
    [ ! -e "$drive_c/App" ] || fail "the application folder is still there: $(ls -A "$drive_c/App")"

    # An existing log is replaced: nothing of the earlier one is left.
    installed "$drive_c/App2"
    for _ in $(seq 200); do printf 'Removed: an earlier run of a much longer log\r\n'; done > "$drive_c/Work/un.log"
    (cd "$drive_c/Work" && remove_quietly 'C:\App2' '/S /LOG=un.log' 0) || exit 1
    ! grep -q 'earlier run' "$drive_c/Work/un.log" || fail "the earlier log was not replaced"
    [ "$(tail -n 1 "$drive_c/Work/un.log" | tr -d '\r')" = "Result: 0 removed" ] || fail "the log does not end with its result"

    # A link at the log's name is not written through: the run is refused.
    local docs="$profile/Documents"
    mkdir -p "$docs"
    echo "four years of work" > "$docs/thesis.docx"
    ln -s "$docs/thesis.docx" "$drive_c/Work/planted.log"
    installed "$drive_c/App3"
    (cd "$drive_c/Work" && remove_quietly 'C:\App3' '/S /LOG=planted.log' 1) || exit 1
    [ "$(cat "$docs/thesis.docx")" = "four years of work" ] || fail "the log was written through the link"
    [ -L "$drive_c/Work/planted.log" ] || fail "the link at the log's name was removed"
    [ -f "$drive_c/App3/app.dat" ] && [ -f "$drive_c/App3/Uninstall.dat" ] || fail "the refused run removed something"
}

case_handover() {
    local temp="$profile/Temp" docs="$profile/Documents" log
    mkdir -p "$temp" "$docs"
    local copy="$temp/Uninstall-7E570001.exe" wincopy="C:\\users\\$user\\Temp\\Uninstall-7E570001.exe"
    cp "$UNINSTALL" "$copy"

    # handed NAMED ARGS: the copy runs with a hand-over naming NAMED; prints
    # its exit code.
    handed() { (cd "$temp" && wine "$HANDOVER" "$1" "$wincopy" "${@:2}") >"$work/handover.out" 2>&1; echo $?; }

    # A user's document beside a planted install log.
    installed "$docs"
    rm "$docs/Uninstall.exe"
    echo "four years of work" > "$docs/thesis.docx"
    [ "$(handed "C:\\users\\$user\\Documents\\thesis.docx" /S '/LOG=C:\planted.log')" = 3 ] ||
        fail "the copy handed a document ended otherwise: $(cat "$work/handover.out")"
    [ "$(cat "$docs/thesis.docx" 2>/dev/null)" = "four years of work" ] || fail "the document named as the program was deleted"
    [ -f "$docs/Uninstall.dat" ] || fail "the log beside the document was deleted"
    [ ! -e "$docs/app.dat" ] || fail "the application the log records was not removed"
    log="$drive_c/planted.log"
    log_has "$log" "Kept: C:\\users\\$user\\Documents\\thesis.docx"
    log_has "$log" "Kept: C:\\users\\$user\\Documents\\Uninstall.dat"
    log_has "$log" 'Result: 3 not all files removed'

    # Another program named Uninstall.exe.
    installed "$drive_c/Other"
    cp "$HANDOVER" "$drive_c/Other/Uninstall.exe"
    cp "$HANDOVER" "$work/other.exe"
    [ "$(handed 'C:\Other\Uninstall.exe' /S)" = 3 ] || fail "the copy handed another program: $(cat "$work/handover.out")"
    cmp -s "$work/other.exe" "$drive_c/Other/Uninstall.exe" || fail "the other program was deleted"
    [ -f "$drive_c/Other/Uninstall.dat" ] || fail "the other program's log was deleted"

    # The uninstaller the copy was made from goes, with its log and folder.
    installed "$drive_c/App"
    [ "$(handed 'C:\App\Uninstall.exe' /S '/LOG=C:\real.log')" = 0 ] ||
        fail "the copy handed its own uninstaller: $(cat "$work/handover.out")"
    [ ! -e "$drive_c/App" ] || fail "the uninstaller's folder stayed: $(ls -A "$drive_c/App")"
    log_has "$drive_c/real.log" 'Result: 0 removed'
}

case_no_temp() {
    local stderr="$work/stderr"
    installed "$drive_c/App"
    echo "level 3" > "$drive_c/App/savegame.dat"
    wine reg export 'HKCU\Environment' 'C:\environment.reg' /y >/dev/null 2>&1 || fail "saving the environment"
    for name in TEMP TMP; do
        wine reg add 'HKCU\Environment' /v "$name" /d 'C:\No Temp' /f >/dev/null 2>&1 || fail "setting $name"
    done
    wine 'C:\App\Uninstall.exe' /S '/LOG=C:\notemp.log' 2>"$stderr"
    local code=$?
    [ "$code" = 3 ] || fail "ended with $code without a temporary folder: $(cat "$stderr")"
    # One name tried: a missing folder fails every name alike.
    local tries
    tries=$(grep -c 'No Temp\\Uninstall-[0-9A-F]\{8\}\.exe' "$stderr")
    [ "$tries" = 1 ] || fail "$tries names tried for the copy: $(cat "$stderr")"
    [ ! -e "$drive_c/App/app.dat" ] || fail "the application was not removed"
    cmp -s "$UNINSTALL" "$drive_c/App/Uninstall.exe" || fail "the uninstaller was not kept"
    [ -f "$drive_c/App/Uninstall.dat" ] || fail "the install log was not kept"
    log_has "$drive_c/notemp.log" 'Kept: C:\App\Uninstall.exe'
    log_has "$drive_c/notemp.log" 'Kept: C:\App\Uninstall.dat'
    log_has "$drive_c/notemp.log" 'Result: 3 not all files removed'

    # With a temporary folder again, a second run finishes.
    wine reg import 'C:\environment.reg' >/dev/null 2>&1 || fail "restoring the environment"
    remove_quietly 'C:\App' '/S /LOG=C:\finish.log' 0
    [ ! -e "$drive_c/App" ] || fail "the second run left the folder: $(ls -A "$drive_c/App")"
    log_has "$drive_c/finish.log" 'Result: 0 removed'
}

case "${5:-}" in
links) case_links ;;
log) case_log ;;
handover) case_handover ;;
no-temp) case_no_temp ;;
*) fail "unknown case ${5:-}" ;;
esac
echo "uninstall-safety $5 passed"
