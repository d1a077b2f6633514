#!/usr/bin/env bash
# Runs one command in a fresh Wine prefix made for it and removes the prefix
# afterwards. The command sees WINEPREFIX; a program to run under Wine is
# given as "wine prog.exe args" or as a script that calls wine itself.
# Usage: in-fresh-prefix.sh TEMPLATE_DIR COMMAND [ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prefix.sh"

template=$1; shift
ensure_wine_template "$template" || exit 1

export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wine-test.XXXXXX")
# The prefix and its Wine server go also when the test is interrupted.
cleanup() {
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
new_wine_prefix "$template" "$WINEPREFIX"
unset DISPLAY
# A failing Win32 call of our programs names itself in the test's log.
export INSTALLER_TRACE=1
# Wine's Recycle Bin is the XDG trash: the test's own, never the user's.
# Wine makes only the Trash folder itself, so the folder above it is made here.
export XDG_DATA_HOME="$WINEPREFIX/xdg-data"
mkdir -p "$XDG_DATA_HOME"

# wineserver must not inherit the test runner's output pipe, or the runner
# waits for it; start it on its own first. It stays up between the test's
# Wine programs, and ends by itself a while after a killed test's last one.
wineserver -p30 >/dev/null 2>&1 </dev/null
"$@"
