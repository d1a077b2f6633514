#!/usr/bin/env bash
# Gives the fresh prefix the drives a user may meet, then runs a test
# program in it: R: CD-ROM, S: floppy, T: network, U: RAM disk (each a
# folder of its own), C: the fixed system drive, Q: not mapped. And links,
# which a Windows program cannot make under Wine: in C:\links-test, Folder
# (with file.txt), FolderLink leading to it and FileLink.txt to its file.
# Usage: with-drives.sh PROGRAM.exe [ARGS...]
set -euo pipefail
: "${WINEPREFIX:?run me in a fresh prefix}"

# Wine reads the drive types once, when its first program starts: they go
# into the registry file while no Wine server runs.
wineserver -k >/dev/null 2>&1 || true
wineserver -w
drives="$WINEPREFIX/test-drives"
{
    echo
    echo '[Software\\Wine\\Drives]'
    for entry in r=cdrom s=floppy t=network u=ramdisk; do
        letter=${entry%%=*}
        mkdir -p "$drives/$letter"
        ln -sfn "$drives/$letter" "$WINEPREFIX/dosdevices/$letter:"
        echo "\"$letter:\"=\"${entry#*=}\""
    done
} >>"$WINEPREFIX/system.reg"
rm -f "$WINEPREFIX/dosdevices/q:"
links="$WINEPREFIX/drive_c/links-test"
mkdir -p "$links/Folder"
echo "in the folder" > "$links/Folder/file.txt"
ln -s "$links/Folder" "$links/FolderLink"
ln -s "$links/Folder/file.txt" "$links/FileLink.txt"
wineserver -p30 >/dev/null 2>&1 </dev/null

wine "$@"
