#!/usr/bin/env bash
# Imports of the Windows build.
#
# The programs (every .exe below win32/, so programs added later are checked
# too) import implicitly only Known DLLs: the loader takes those from the
# system whatever lies beside the program, so no DLL planted in a download
# folder is ever loaded at start-up. Anything else they load by full path.
#
# The programs call no "A" function of the system DLLs that has a "W" twin:
# every text crosses to Windows as UTF-16, whatever the user's code page.
# The twins are read from mingw-w64's import libraries.
#
# Every other .exe and .dll (tests, helpers) imports only DLLs that Windows
# itself ships (everything is linked statically). Wine prefixes in the build
# folder (the test template) hold Wine's own binaries: not ours.
set -uo pipefail
dir=$1
libs=/usr/x86_64-w64-mingw32/lib
textDlls='^(kernel32|user32|gdi32|shell32|advapi32|ole32)\.dll$'
# "dll function" for every function those DLLs export, lower-case DLL names.
exported=$(for dll in kernel32 user32 gdi32 shell32 advapi32 ole32; do
    [ -f "$libs/lib$dll.a" ] || { echo "no import library $libs/lib$dll.a" >&2; exit 1; }
    x86_64-w64-mingw32-nm "$libs/lib$dll.a" 2>/dev/null | sed -n "s/.* I __imp_\(.*\)$/$dll.dll \1/p"
done | sort -u) || exit 1
[ -n "$exported" ] || { echo "no exports read from $libs"; exit 1; }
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
    [ "$allowed" = "$known" ] || continue
    while read -r dll function; do
        dll=${dll,,}
        grep -qE "$textDlls" <<<"$dll" && [[ $function == *A ]] || continue
        if grep -qxF "$dll ${function%A}W" <<<"$exported"; then
            echo "$f imports $function from $dll: its \"W\" twin ${function%A}W takes every script"
            bad=1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$f" | awk '/DLL Name/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+ / { print dll, $NF }')
done < <(find "$dir" \( -name '*.exe' -o -name '*.dll' \) -not -path '*/CMakeFiles/*' -not -path '*/drive_c/*' -print0)
echo "imports checked in $count Windows binaries, $programs of them programs"
[ "$count" -gt 0 ] && [ "$programs" -gt 0 ] && [ "$bad" -eq 0 ]
