#!/usr/bin/env bash
# Helpers of the GUI test scripts. Sourced; expects WINEPREFIX (set by
# in-fresh-prefix.sh) and GUIDRIVER, the driver's .exe.
set -uo pipefail
export WINEDEBUG=-all

# winpath UNIXPATH: the same file as Wine names it (Z: is the Unix root).
winpath() {
    local p
    p=$(realpath -m "$1")
    p=${p//\//\\}
    printf 'Z:%s' "$p"
}

# drive STEPS...: runs the driver on the step script read from standard input.
drive() { wine "$GUIDRIVER" - "$@"; }

fail() { echo "FAIL: $*" >&2; exit 1; }
