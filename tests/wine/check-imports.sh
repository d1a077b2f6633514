#!/usr/bin/env bash
# Imports of the Windows build.
#
# The programs (every .exe below win32/, so programs added later are checked
# too) import implicitly only Known DLLs: the loader takes those from the
# system whatever lies beside the program, so no DLL planted in a download
# folder is ever loaded at start-up. Anything else they load by full path.
#
# Every other .exe and .dll (tests, helpers) imports only DLLs that Windows
# itself ships (everything is linked statically). Wine prefixes in the build
# folder (the test template) hold Wine's own binaries: not ours.
set -uo pipefail
dir=$1
known='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|shlwapi|msvcrt|ws2_32|imm32|rpcrt4|sechost|combase|setupapi|psapi|normaliz|nsi|wldap32|imagehlp|shcore|gdiplus|clbcatq|coml2|msctf|difxapi|ntdll)\.dll$'
system='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shlwapi|msvcrt|ws2_32|version|winmm|imm32)\.dll$'
bad=0
count=0
programs=0
while IFS= read -r -d '' f; do
    count=$((count + 1))
    allowed=$system
    case "$f" in
    "$dir"/win32/*.exe) allowed=$known; programs=$((programs + 1)) ;;
    esac
    while read -r dll; do
        if ! grep -qiE "$allowed" <<<"$dll"; then
            [ "$allowed" = "$known" ] && echo "$f imports $dll, which is no Known DLL" || echo "$f imports $dll"
            bad=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/.*DLL Name: //p')
done < <(find "$dir" \( -name '*.exe' -o -name '*.dll' \) -not -path '*/CMakeFiles/*' -not -path '*/drive_c/*' -print0)
echo "imports checked in $count Windows binaries, $programs of them programs"
[ "$count" -gt 0 ] && [ "$programs" -gt 0 ] && [ "$bad" -eq 0 ]
