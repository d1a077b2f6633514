#!/usr/bin/env bash
# examples/german built with the build command and installed through the
# wizard: every page's captions, the licence and the messages in German,
# the title with the manifest's version; then the uninstaller in German.
# Usage: german.sh GUIDRIVER SETUPCLIENT SETUPMAKER UNINSTALL HARBOUR SOURCE_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
uninstaller=$4
harbour=$5
source_dir=$6

# The example as it stands in the source tree, with the demo program where
# its manifest looks for it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/examples" "$work/build/win/examples/demo"
cp -r "$source_dir/examples/german" "$work/examples/german"
cp "$harbour" "$work/build/win/examples/demo/harbour.exe"
media="$WINEPREFIX/drive_c/media"
mkdir -p "$media"
"$SETUPMAKER" build "$work/examples/german/german.toml" -o "$media/Setup.exe" --setup-program "$SETUPCLIENT" \
    --uninstaller "$uninstaller" >/dev/null || fail "the German example does not build"

drive <<STEPS || fail "the wizard in German"
timeout 20000
start 'C:\media\Setup.exe'
window "Installation von Harbour Demo 1.0"
expect $GUI1WelcomeLabel visible
expect $GUI1WelcomeLabel text "Willkommen!"
expect $GUI1IntroLabel visible
expect $GUI1IntroLabel text "Vielen Dank, dass Sie sich für Harbour Demo entschieden haben."
expect $GUI1NextLabel visible
expect $GUI1NextLabel text "Klicken Sie auf 'Weiter', um die Installation zu beginnen.\r\nKlicken Sie auf 'Abbrechen', um Setup ohne Installation zu verlassen."
expect $GUIAbortCommand text "Abbrechen"
expect $GUINextCommand text "Weiter >"
expect $GUINextCommand enabled
timeout 10000
click $GUINextCommand
expect $GUI2LicenseCheck visible
expect $GUI2LicenseLabel text "Bitte lesen Sie die Lizenzvereinbarung sorgfältig:"
expect $GUI2LicenseText contains "LIZENZVEREINBARUNG FÜR HARBOUR DEMO\r\n\r\nDiese Software"
expect $GUI2LicenseText contains "wählen Sie jetzt „Abbrechen“."
expect $GUI2LicenseCheck text "Ich akzeptiere die Lizenzvereinbarung"
expect $GUIBackCommand text "< Zurück"
click $GUINextCommand
box
expect box title "Setup"
expect box text "Ohne Zustimmung zur Lizenzvereinbarung kann die Installation nicht fortgesetzt werden.\r\nBitte setzen Sie das Häkchen oder klicken Sie auf 'Abbrechen'."
press ok
check $GUI2LicenseCheck
click $GUINextCommand
expect $GUI3Label visible
expect $GUI3Label text "Wählen Sie jetzt den Ordner, in den Setup installieren soll.\r\n\r\nSie können einen anderen Pfad eingeben oder mit 'Suchen' einen vorhandenen Ordner wählen.\r\n\r\nMit 'Abbrechen' verlassen Sie Setup ohne Installation."
expect $GUI3UserDirFrame text "Bitte wählen Sie den Installationsordner:"
expect $GUI3UserDirBrowseCommand text "Suchen..."
settext $GUI3UserDirText 'C:\Apps\Harbour'
click $GUINextCommand
box
expect box text "Das Verzeichnis 'C:\\\\Apps\\\\Harbour\\\\' gibt es nicht. Soll Setup es anlegen?"
press yes
expect $GUI4Label visible
expect $GUI4Label text "Setup kann Harbour Demo jetzt installieren.\r\n\r\nKlicken Sie auf 'Installieren' oder auf 'Abbrechen', um Setup ohne Installation zu verlassen."
expect $GUI4InstallCommand text "Installieren"
expect $GUI4SpaceRequiredLabel like "Benötigter Platz: * KB"
expect $GUI4SpaceAvailableLabel like "Verfügbarer Platz: *"
click $GUI4InstallCommand
timeout 60000
expect $GUI5Label visible
timeout 10000
expect $GUI5Label text "Setup kann Verknüpfungen zur installierten Anwendung anlegen.\r\n\r\nDamit starten Sie Harbour Demo schnell und einfach.\r\n\r\nSie können eine Verknüpfung später jederzeit wieder löschen."
expect $GUI5StartMenuFolderEnabledCheck text "Startmenü-Ordner anlegen:"
expect $GUI5CreateDesktopShortCutCheck text "Verknüpfung auf dem Desktop"
click $GUINextCommand
expect $GUI6Label visible
expect $GUI6Label text "Harbour Demo wurde erfolgreich installiert!\r\n\r\nSetup kann das installierte Programm jetzt starten."
expect $GUI6LaunchCheck text "Programm jetzt starten"
expect $GUINextCommand text "Fertig"
uncheck $GUI6LaunchCheck
click $GUINextCommand
no-box 300
exit 0
STEPS

app="$WINEPREFIX/drive_c/Apps/Harbour"
[ -f "$app/Uninstall.lng" ] || fail "the uninstaller's texts were not installed"
cmp -s "$work/examples/german/liesmich.txt" "$app/liesmich.txt" || fail "liesmich.txt differs from its source"

drive <<STEPS || fail "the uninstaller in German"
timeout 15000
start 'C:\Apps\Harbour\Uninstall.exe'
child
window "Deinstallation"
expect $UninstallLabel1 text "Bitte warten, wird entfernt..."
box
expect box text "Möchten Sie 'Harbour Demo' wirklich von diesem Computer entfernen?"
expect box title "Deinstallation"
press yes
box
expect box text "Die Anwendung wurde erfolgreich entfernt."
expect box title "Deinstallation"
press ok
exit 0
STEPS
for _ in $(seq 500); do [ ! -e "$app" ] && break; sleep 0.02; done
[ ! -e "$app/Uninstall.lng" ] || fail "the uninstaller's texts file was left"
[ ! -e "$app/harbour.exe" ] || fail "harbour.exe was left"
echo "german test passed"
