#!/usr/bin/env bash
# The GUI scripts name the windows' controls only through control-ids.sh,
# which reads the programs' headers: fails when a script uses a bare control
# id ("click #904"), a control name that the headers do not define (a control
# renamed or removed), or when a header gives two controls one id.
# Usage: check-control-ids.sh (from anywhere in the source tree).
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
source "$root/tests/wine/gui/control-ids.sh" || exit 1
scripts=()
for f in "$root"/tests/wine/gui/*.sh "$root"/scripts/*.sh; do
    [ "$f" -ef "$0" ] || scripts+=("$f")
done
status=0

for header in client/MfrmControls.h uninstaller/MfrmControls.h; do
    dup=$(control_ids "$root/$header" "" | awk '{print $2}' | sort | uniq -d)
    [ -z "$dup" ] || { echo "$header: more than one control with id $dup"; status=1; }
done

# A bare id in a driver step or a step text.
bare=$(grep -nE "(^|[\"' ])(click|close|check|uncheck|settext|type|expect) #[0-9]+" "${scripts[@]}")
[ -z "$bare" ] || { echo "control ids must be named (control-ids.sh), not written as numbers:"; echo "$bare"; status=1; }

# Names that look like control names but are not defined.
while IFS=: read -r file line name; do
    [ -n "${!name+x}" ] && [[ ${!name} == '#'* ]] && continue
    echo "${file#"$root"/}:$line: \$$name is no control of client/MfrmControls.h or uninstaller/MfrmControls.h"
    status=1
done < <(grep -noE '\$\{?(GUI([0-9]|[A-Z][a-z])[0-9A-Za-z]*|Setup[A-Za-z]*Picture|SetUp[A-Za-z]*|Uninstall(Label|Image)[0-9A-Za-z]*)' "${scripts[@]}" |
         sed -E 's/\$\{?//')

[ "$status" = 0 ] && echo "the control names of ${#scripts[@]} scripts match the headers"
exit $status
