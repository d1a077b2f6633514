#!/usr/bin/env bash
# The main job, shown: makes the setup program of Harbour Demo, our small
# example application, from its manifest (examples/demo/demo.toml) with one
# command, into build/demo/DemoSetup.exe. Then it runs it under Wine in a
# fresh prefix: installs through the wizard driven by the GUI driver, checks
# what was installed, starts the application, uninstalls, and reports what it
# saw, with screenshots in build/demo/screenshots.
# Usage: scripts/demo.sh (scripts/setup.sh runs it after the build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source tests/wine/gui/control-ids.sh
# DEMO_UNDER_WINE=0 builds the setup program only.
run_under_wine=${DEMO_UNDER_WINE:-1}

setupmaker=$root/build/native/tool/setupmaker
setupclient=$root/build/win/win32/setupclient/setupclient.exe
uninstaller=$root/build/win/win32/uninstall/Uninstall.exe
driver=$root/build/win/tests/wine/guidriver.exe
out=$root/build/demo
setup=$out/DemoSetup.exe
shots=$out/screenshots
app='C:\Program Files\Harbour Demo'
export WINEDEBUG=-all

# ---- what the machine holds of the application: files, registry values,
# shortcuts, one per line.
if [ "${1:-}" = --snapshot ]; then
    user=$WINEPREFIX/drive_c/users/$(id -un)
    dir="$WINEPREFIX/drive_c/Program Files/Harbour Demo"
    if [ -d "$dir" ]; then
        (cd "$dir" && find . -type f | sed 's|^\./||' | sort | while read -r f; do
            printf 'file  %s\\%s (%s bytes)\n' "$app" "${f//\//\\}" "$(stat -c %s "$f")"
        done)
    fi
    # No key (after the removal) is no value. The second key is the entry in
    # the list of installed programs (Apps & Features).
    for key in 'Software\Installer Project\Harbour Demo' \
        'Software\Microsoft\Windows\CurrentVersion\Uninstall\HarbourDemo'; do
        { wine reg query "HKCU\\$key" 2>/dev/null || true; } | tr -d '\r' |
            sed -n 's/^    \([^ ].*[^ ]\)    \(REG_SZ\|REG_DWORD\)    \(.*\)$/\1 = \3/p' |
            sed "s|^|registry  HKEY_CURRENT_USER\\\\${key//\\/\\\\}: |"
    done
    for place in "$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" "$user/Desktop"; do
        [ -d "$place" ] || continue
        (cd "$place" && find . -name '*.lnk' | sed 's|^\./||' | sort | while read -r l; do
            printf 'shortcut  %s\\%s\n' "$(basename "$place")" "${l//\//\\}"
        done)
    done
    exit 0
fi

# ---- inside the X server (see run_under_wine below): drive the wizard and
# the uninstaller, taking a screenshot wherever the driver says "SHOT name".
if [ "${DEMO_INSIDE:-}" = 1 ]; then
    # drive LOG: runs the driver on the steps from stdin in a Wine desktop
    # window; returns when it has ended. Its exit code does not pass through
    # the desktop, so the steps end with "echo DONE".
    drive() {
        local log=$1
        cat >"$log.steps"
        wine explorer /desktop=demo,800x600 "$driver" - <"$log.steps" >"$log" 2>&1 &
        local pid=$! taken=""
        while kill -0 "$pid" 2>/dev/null; do
            for name in $(tr -d '\r' <"$log" 2>/dev/null | sed -n 's/^SHOT //p'); do
                case " $taken " in *" $name "*) continue ;; esac
                sleep 0.3
                import -window root "$shots/$name.png" 2>/dev/null || true
                taken="$taken $name"
            done
            sleep 0.1
        done
        grep -q '^DONE' "$log"
    }
    drive "$out/install.log" <<STEPS || { echo "the install through the wizard failed:" >&2; cat "$out/install.log" >&2; exit 1; }
timeout 30000
start 'C:\media\DemoSetup.exe'
window-part "Harbour Demo"
expect $GUI1NextLabel visible
echo SHOT 1-welcome
sleep 1000
click $GUINextCommand
expect $GUI2LicenseCheck visible
echo SHOT 2-licence
sleep 1000
check $GUI2LicenseCheck
click $GUINextCommand
expect $GUI3UserDirText visible
expect $GUI3UserDirText text '$app\'
echo SHOT 3-folder
sleep 1000
click $GUINextCommand
box
press yes
expect $GUI4InstallCommand visible
echo SHOT 4-install
sleep 1000
timeout 120000
click $GUI4InstallCommand
expect $GUI5StartMenuFolderEnabledCheck visible
timeout 30000
expect $GUI5StartMenuFolderNameText text "Harbour Demo"
check $GUI5CreateDesktopShortCutCheck
echo SHOT 5-shortcuts
sleep 1000
click $GUINextCommand
expect $GUI6LaunchCheck visible
check $GUI6LaunchCheck
echo SHOT 6-finish
sleep 1000
click $GUINextCommand
exit
attach '$app\harbour.exe'
window "Harbour Demo"
echo SHOT 7-application
sleep 1000
click "Close"
exit 0
echo DONE
STEPS
    cmp -s "$WINEPREFIX/drive_c/Program Files/Harbour Demo/harbour.exe" "$root/build/win/examples/demo/harbour.exe" ||
        { echo "the installed harbour.exe differs from the one built" >&2; exit 1; }
    bash "$0" --snapshot >"$out/installed.txt"
    drive "$out/uninstall.log" <<STEPS || { echo "the removal failed:" >&2; cat "$out/uninstall.log" >&2; exit 1; }
timeout 30000
start '$app\Uninstall.exe'
child
box
expect box contains "Harbour Demo"
echo SHOT 8-uninstall
sleep 1000
press yes
timeout 60000
box
echo SHOT 9-uninstalled
sleep 1000
press ok
exit
echo DONE
STEPS
    bash "$0" --snapshot >"$out/left.txt"
    exit 0
fi

# ---- the setup program, from the manifest
for f in "$setupmaker" "$setupclient" "$uninstaller"; do
    [ -f "$f" ] || { echo "missing $f: run scripts/build.sh first" >&2; exit 1; }
done
mkdir -p "$out"
echo "== Making the demo's setup program from examples/demo/demo.toml"
"$setupmaker" build examples/demo/demo.toml -o "$setup" --setup-program "$setupclient" --uninstaller "$uninstaller"

if [ "$run_under_wine" != 1 ]; then
    echo "(The install and removal under Wine are left out: DEMO_UNDER_WINE=$run_under_wine.)"
else
    [ -f "$driver" ] || { echo "missing $driver: run scripts/build.sh first" >&2; exit 1; }
    echo "== Installing and removing it under Wine, in a fresh prefix"
    source tests/wine/prefix.sh
    ensure_wine_template "$root/build/win/wine-template"
    export WINEPREFIX
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/wine-demo.XXXXXX")
    trap 'wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
    new_wine_prefix "$root/build/win/wine-template" "$WINEPREFIX"
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
    wineserver -w
    mkdir -p "$WINEPREFIX/drive_c/media" "$shots"
    rm -f "$shots"/*.png
    cp "$setup" "$WINEPREFIX/drive_c/media/DemoSetup.exe"
    DEMO_INSIDE=1 xvfb-run -a -s '-screen 0 800x600x24' bash "$0"

    # The result, as a person would check it.
    grep -q 'harbour.exe' "$out/installed.txt" || { echo "the program was not installed" >&2; exit 1; }
    grep -q '^registry .*Version = 1.0' "$out/installed.txt" || { echo "the registry value is missing" >&2; exit 1; }
    [ "$(grep -c '^shortcut' "$out/installed.txt")" -ge 3 ] || { echo "shortcuts are missing" >&2; exit 1; }
    # Left behind may be only the file marked keep: the uninstaller removed
    # itself and its log too, through a copy in the temporary folder, which
    # is gone as well.
    kept='\\data\\settings.ini '
    ! grep -v "$kept" "$out/left.txt" | grep -q . || { echo "the removal left:" >&2; cat "$out/left.txt" >&2; exit 1; }
    grep -q '^registry .*Uninstall\\HarbourDemo: UninstallString = ' "$out/installed.txt" ||
        { echo "the Apps & Features entry is missing" >&2; exit 1; }
    ! find "$WINEPREFIX/drive_c/users" -iname 'Uninstall-*.exe' | grep -q . ||
        { echo "the uninstaller's temporary copy was left" >&2; exit 1; }
    [ ! -f "$WINEPREFIX/drive_c/media/Install.dat" ] || { echo "Install.dat was left in the setup folder" >&2; exit 1; }

    echo
    echo "Harbour Demo, installed with build/demo/DemoSetup.exe under Wine:"
    echo "  Files installed:"
    sed -n 's/^file  /    /p' "$out/installed.txt"
    echo "  Registry values:"
    sed -n 's/^registry  /    /p' "$out/installed.txt"
    echo "  Shortcuts:"
    sed -n 's/^shortcut  /    /p' "$out/installed.txt"
    echo "  The uninstaller removed:"
    grep -vxFf "$out/left.txt" "$out/installed.txt" | sed 's/^[a-z]*  /    /'
    if [ -s "$out/left.txt" ]; then
        echo "  and left:"
        sed 's/^[a-z]*  /    /; s/\\data\\settings.ini .*/& - marked keep = true in the manifest/' "$out/left.txt"
    fi
    echo "  Screenshots of every page and of the uninstaller: build/demo/screenshots/"
fi

echo
echo "Your own setup program: describe your application in a manifest (examples/demo/demo.toml"
echo "shows and explains every key), then run"
echo "    build/native/tool/setupmaker build path/to/manifest.toml -o Setup.exe"
