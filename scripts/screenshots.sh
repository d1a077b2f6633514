#!/usr/bin/env bash
# Screenshots of the setup wizard and the uninstaller: runs the Windows build
# under a virtual X server (Xvfb) in a Wine desktop window, drives it with the
# GUI driver and saves PNGs of pages 1 to 6, of page 4 in the middle of the
# install run, of the welcome animation in mid-drop, and of the uninstaller's
# window and messages.
# Usage: scripts/screenshots.sh [OUTDIR] [DPI] (default build/screenshots, 96).
# At another DPI the screen and the Wine desktop grow by the same factor.
# Needs build/win (setupclient.exe, Uninstall.exe, guidriver.exe),
# build/native's setupmaker, xvfb-run and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source tests/wine/gui/control-ids.sh
out=$(realpath -m "${1:-build/screenshots}")
dpi=${2:-96}
# scaled N: N pixels at 96 DPI on this screen.
scaled() { echo $(( ($1 * dpi + 48) / 96 )); }
screen="$(scaled 800)x$(scaled 600)"

exe=$root/build/win/win32/setupclient/setupclient.exe
driver=$root/build/win/tests/wine/guidriver.exe
uninstall=$root/build/win/win32/uninstall/Uninstall.exe
desktop="shots,$screen"
export WINEDEBUG=-all

# ---- inside the X server: start the wizard and take the pictures
if [ "${SCREENSHOTS_INSIDE:-}" = 1 ]; then
    # One driver run does it all (programs it starts end with it); it echoes
    # a marker on each page and waits while the picture is taken.
    log=$out/driver.log
    printf '%s\n' 'start C:\setup\setupclient.exe' 'window-part "Installation v2.2"' \
        "expect $GUINextCommand enabled" "expect $GUI1NextLabel visible" 'echo SHOT page1' 'sleep 3000' \
        "click $GUINextCommand" "expect $GUI2LicenseText visible" 'echo SHOT page2' 'sleep 3000' \
        "check $GUI2LicenseCheck" "click $GUINextCommand" "expect $GUI3UserDirText visible" 'echo SHOT page3' 'sleep 3000' \
        "click $GUINextCommand" 'box' 'press yes' "expect $GUI4InstallCommand visible" 'echo SHOT page4' 'sleep 3000' \
        "click $GUI4InstallCommand" "expect $GUI4ProgressLabel text \"Copying files, please wait...\"" 'sleep 1500' 'echo SHOT page4-run' \
        'sleep 3000' 'timeout 60000' "expect $GUI5Label visible" 'timeout 10000' 'echo SHOT page5' 'sleep 3000' \
        "click $GUINextCommand" "expect $GUI6Label visible" 'echo SHOT page6' 'sleep 3000' \
        "uncheck $GUI6LaunchCheck" "click $GUINextCommand" 'exit' |
        wine explorer /desktop=$desktop "$driver" - >"$log" 2>&1 &
    # The animation starts as the window appears: a second of flash, then
    # the drop. Frames are taken as fast as ImageMagick can; the mid-drop
    # one is picked afterwards.
    for _ in $(seq 300); do grep -q "expect \"$GUINextCommand\"" "$log" 2>/dev/null && break; sleep 0.02; done
    for i in $(seq -w 1 60); do
        grep -q 'SHOT page1' "$log" && break
        import -window root "$out/frame-$i.png" 2>/dev/null || true
    done
    for page in page1 page2 page3 page4 page4-run page5 page6; do
        for _ in $(seq 200); do grep -q "SHOT $page" "$log" && break; sleep 0.1; done
        grep -q "SHOT $page" "$log" || { echo "driver did not reach $page:" >&2; cat "$log" >&2; exit 1; }
        sleep 0.3
        import -window root "$out/$page.png"
    done
    wait

    # The uninstaller: its question, a file in use, the window alone while it
    # waits before the end, the closing message; then the message without a log.
    log=$out/driver-uninstall.log
    printf '%s\n' "hold 'C:\Apps\Tulip Writer\help.txt'" "start 'C:\Apps\Tulip Writer\Uninstall.exe'" \
        'child' 'window Uninstall' 'box' 'echo SHOT uninstall-question' 'sleep 3000' \
        'press yes' 'box' 'echo SHOT uninstall-retry' 'sleep 3000' \
        'press cancel' 'echo SHOT uninstall-window' 'box' 'echo SHOT uninstall-finished' 'sleep 3000' \
        'press ok' 'exit' "start 'C:\Apps\NoLog\Uninstall.exe'" 'box' 'echo SHOT uninstall-no-log' 'sleep 3000' \
        'press ok' 'exit' |
        wine explorer /desktop=$desktop "$driver" - >"$log" 2>&1 &
    for shot in uninstall-question uninstall-retry uninstall-window uninstall-finished uninstall-no-log; do
        for _ in $(seq 200); do grep -q "SHOT $shot" "$log" && break; sleep 0.1; done
        grep -q "SHOT $shot" "$log" || { echo "driver did not reach $shot:" >&2; cat "$log" >&2; exit 1; }
        sleep 0.3
        import -window root "$out/$shot.png"
    done
    wait
    exit 0
fi

for f in "$exe" "$driver" "$uninstall"; do [ -f "$f" ] || { echo "missing $f: build build/win first" >&2; exit 1; }; done
mkdir -p "$out"
rm -f "$out"/*.png

source tests/wine/prefix.sh
ensure_wine_template "$root/build/win/wine-template"
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wine-shots.XXXXXX")
new_wine_prefix "$root/build/win/wine-template" "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
# The program runs from a writable folder of the prefix.
mkdir -p "$WINEPREFIX/drive_c/setup"
# A real installation, made with the build tool: two files of 1 MB with a
# pause between them, so that page 4 is caught with its bar half filled.
setupmaker=${SETUPMAKER:-$root/build/native/tool/setupmaker}
[ -x "$setupmaker" ] || { echo "missing $setupmaker: build build/native first" >&2; exit 1; }
work=$WINEPREFIX/pack-work
mkdir -p "$work"
head -c 1000000 /dev/urandom > "$work/part1.dat"
head -c 1000000 /dev/urandom > "$work/part2.dat"
printf '%s\n' 'application "" "Tulip Writer" "%userdir%\\part1.dat" "Tulip Writer"' \
    'file "" "%userdir%\\part1.dat" remove' 'file "" "%userdir%\\part2.dat" remove' > "$work/script.txt"
"$setupmaker" script-build "$work/script.txt" "$work/Install.dat" >/dev/null
printf '%s\n' 'file Install.dat => %currentdir%\Install.dat' 'file part1.dat => %userdir%\part1.dat' 'pause 6' \
    'file part2.dat => %userdir%\part2.dat' > "$work/app.list"
"$setupmaker" pack "$work/app.list" "$WINEPREFIX/drive_c/setup/setupclient.exe" "$exe" >/dev/null
"$setupmaker" configure "$WINEPREFIX/drive_c/setup/setupclient.exe" "Tulip Writer" 2000000 >/dev/null

# An application for the uninstaller, installed through the wizard out of
# sight (the prefix still draws no windows), and a copy without its log.
(
    source tests/wine/gui/lib.sh
    GUIDRIVER=$driver SETUPCLIENT=$exe UNINSTALL=$uninstall SETUPMAKER=$setupmaker
    source tests/wine/gui/installed-app.sh
    install_application "Tulip Writer" 'C:\Apps\Tulip Writer' "Tulip Writer" 'Software\Maker\Tulip'
) || { echo "installing the application for the uninstaller failed" >&2; exit 1; }
mkdir -p "$WINEPREFIX/drive_c/Apps/NoLog"
cp "$uninstall" "$WINEPREFIX/drive_c/Apps/NoLog/Uninstall.exe"
# From here on the windows are drawn, on the virtual X server.
wineserver -w
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
wineserver -k; wineserver -w

# Wine reads the screen's DPI when it starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -k; wineserver -w

SCREENSHOTS_INSIDE=1 out=$out xvfb-run -a -s "-screen 0 ${screen}x24" bash "$0" "$out" "$dpi"

# Mid-drop: a frame after the flash in which the computer's blue screen is
# inside the picture but above where it lands. The window is centred: its
# client area (477 x 305 at 96 DPI) starts at (161, 147), the picture at
# (12, 12) in it; at another DPI all of it scales.
pixel() { convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null; }
picked=""
for f in "$out"/frame-*.png; do
    [ "$(pixel "$f" "$(scaled 250)" "$(scaled 165)")" != "0,0,0" ] || continue        # still the black flash
    [ "$(pixel "$f" "$(scaled 210)" "$(scaled 270)")" != "32,64,160" ] || continue    # already landed
    for y in $(seq 165 10 255); do
        if [ "$(pixel "$f" "$(scaled 210)" "$(scaled "$y")")" = "32,64,160" ]; then picked=$f; break 2; fi
    done
done
if [ -n "$picked" ]; then
    cp "$picked" "$out/animation.png"
else
    echo "no mid-drop frame caught" >&2
fi
rm -f "$out"/frame-*.png
ls "$out"
