#!/usr/bin/env bash
# Every .exe and .dll of the Windows build imports only DLLs that Windows
# itself ships (the programs are linked statically). Wine prefixes in the
# build folder (the test template) hold Wine's own binaries: not ours.
set -uo pipefail
dir=$1
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|uuid|msvcrt|ws2_32|version|winmm|imm32)\.dll$'
bad=0
count=0
while IFS= read -r -d '' f; do
    count=$((count + 1))
    while read -r dll; do
        if ! grep -qiE "$allowed" <<<"$dll"; then
            echo "$f imports $dll"
            bad=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/.*DLL Name: //p')
done < <(find "$dir" \( -name '*.exe' -o -name '*.dll' \) -not -path '*/CMakeFiles/*' -not -path '*/drive_c/*' -print0)
echo "imports checked in $count Windows binaries"
[ "$count" -gt 0 ] && [ "$bad" -eq 0 ]
