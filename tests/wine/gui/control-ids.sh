#!/usr/bin/env bash
# The control ids of the two programs' windows as the driver's steps name
# them, read from the headers the programs are built with, so that a script
# cannot drift from the programs: $GUINextCommand is "#904" (the wizard's
# client/MfrmControls.h), $UninstallLabel1 "#101" (the uninstaller's
# uninstaller/MfrmControls.h, its names prefixed with "Uninstall").
# Sourced; tests/wine/gui/check-control-ids.sh checks the scripts' use.

# control_ids HEADER PREFIX: "PREFIXName id" for every id the header defines.
control_ids() {
    sed -n 's/^inline constexpr ControlId \([A-Za-z0-9_]*\) = \([0-9][0-9]*\);.*/'"$2"'\1 \2/p' "$1"
}

control_ids_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
while read -r control_name control_id; do
    printf -v "$control_name" '#%s' "$control_id"
done < <(control_ids "$control_ids_source/client/MfrmControls.h" ""
         control_ids "$control_ids_source/uninstaller/MfrmControls.h" Uninstall)
unset control_name control_id
[ -n "${GUINextCommand:-}" ] && [ -n "${UninstallLabel1:-}" ] ||
    { echo "control-ids.sh: no control ids read from $control_ids_source" >&2; return 1; }
