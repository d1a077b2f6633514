#!/usr/bin/env bash
# The GUI driver against a window of known behaviour: every kind of step
# works, and a failing step makes the driver fail with a clear message.
# Usage: testwindow-test.sh GUIDRIVER.exe TESTWINDOW.exe
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/lib.sh"
GUIDRIVER=$1
app=$(winpath "$2")
# The folder browser of this Wine navigates drive C: only.
mkdir -p "$WINEPREFIX/drive_c/picked" "$WINEPREFIX/drive_c/Папка"

drive <<STEPS || fail "driver steps against the test window"
timeout 10000
start '$app'
window-part "Test Win"
window "Driver Test Window"
expect window text "Driver Test Window"
# Typing and setting text reach the program's change handler.
type #101 "abc"
expect #103 text "abc"
type #101 "\b\bxy"
expect #103 text "axy"
expect #101 text "axy"
settext #101 'C:\Program Files\Demo\'
expect #103 text 'C:\Program Files\Demo\'
settext #101 "one "'C:\two\'" three"
expect #103 text 'one C:\two\ three'
settext #101 ""
expect #103 text ""
# Texts in any script: typed one UTF-16 unit at a time (an emoji is two),
# set and read back whole.
type #101 "Жук Δ 文 😀"
expect #103 text "Жук Δ 文 😀"
settext #101 'C:\Программы\Δ'
expect #103 text 'C:\Программы\Δ'
expect #101 contains "Програм"
settext #101 ""
# Check box by caption without its '&'.
expect "Tick me" unchecked
check "Tick me"
expect "Tick me" checked
expect #105 text "ticked"
check "Tick me"
uncheck "Tick me"
expect #105 text "not ticked"
expect "Disabled" disabled
expect "Disabled" visible
expect "Ask" enabled
# A modal message box opened by a click.
click "Ask"
box
expect box title "Question"
expect box text "First line\nSecond line"
expect box contains "Second"
expect box like "First*\n?econd*"
press no
expect #104 text "no"
click "Ask"
box
press yes
expect #104 text "yes"
no-box 100
# The folder browser.
click "Browse..."
folder 'C:\picked' "Pick a folder:"
expect #108 text 'C:\picked'
click "Browse..."
folder-cancel
expect #108 text "cancelled"
click "Browse..."
folder 'C:\Папка' "Pick a folder:"
expect #108 text 'C:\Папка'
alive
expect "Quit" like "Q*t"
close
exit 7
STEPS

# attach: finds a running program by the path of its file, letter case
# ignored in any script.
mkdir -p "$WINEPREFIX/drive_c/one" "$WINEPREFIX/drive_c/Окно"
cp "$2" "$WINEPREFIX/drive_c/one/testwindow.exe"
cp "$2" "$WINEPREFIX/drive_c/Окно/Тест.exe"
drive <<STEPS || fail "attach"
start 'C:\one\testwindow.exe'
window "Driver Test Window"
start '$app'
window "Driver Test Window"
click "Ask"
attach 'c:\ONE\testwindow.exe'
window "Driver Test Window"
no-box 200
close
exit 7
start '"C:\Окно\Тест.exe"'
window "Driver Test Window"
start '$app'
window "Driver Test Window"
attach 'c:\ОКНО\тест.EXE'
window "Driver Test Window"
close
exit 7
STEPS

# Failing steps: the driver exits non-zero and names what it waited for.
check_fails() { # expected message part, steps
    local expected=$1 out rc
    out=$(printf '%s\n' "start '$app'" "window \"Driver Test Window\"" "timeout 300" "$2" | drive 2>&1)
    rc=$?
    [ $rc -eq 1 ] || fail "driver exit code $rc for failing step '$2'; output: $out"
    grep -qF -- "$expected" <<<"$out" || fail "message for '$2' lacks '$expected'; output: $out"
}
check_fails 'expected text "nope", found "not ticked"' 'expect #105 text "nope"'
check_fails 'control "Disabled" is disabled' 'click "Disabled"'
check_fails 'control "Missing" not found' 'click "Missing"'
check_fails 'no message box within 300 ms' 'box'
check_fails 'expected like "n*x", found "no answer"' 'expect #104 like "n*x"'
check_fails 'the program did not end within 300 ms' 'exit'
check_fails 'no visible window with caption "Other"' 'window "Other"'
check_fails 'the program ended with exit code 7, expected 0' $'timeout 10000\nclick "Quit"\nexit 0'
# A step script that does not parse runs no step and exits with 2.
out=$(printf '%s\n' "start '$app'" 'expect #101 text "C:\Apps"' | drive 2>&1)
[ $? -eq 2 ] || fail "driver ran a script that does not parse: $out"
grep -qF 'line 2: unknown escape' <<<"$out" || fail "parse error message: $out"
echo "driver test passed"
