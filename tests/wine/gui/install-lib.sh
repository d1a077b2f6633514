#!/usr/bin/env bash
# Building a whole installation for the install tests with the build tool's
# own commands: the application's files, stored plain and in every
# compression method, the installation script, the pack behind the setup
# program, and its configuration. Sourced after lib.sh.

# The seven method names of the compressed-file format.
methods=("huffman" "rle" "rle huffman" "huffman rle" "lz77" "lz77 rle huffman" "zlib")

# make_app SRCDIR LAUNCHED: the application's files in SRCDIR: text-like and
# random files, one per method and one plain, plus the marker program.
make_app() {
    local src=$1 i
    mkdir -p "$src"
    for i in 0 1 2 3 4 5 6 7; do
        # Text-like halves and random halves, so each method has work to do.
        { seq 1 $((2000 + 700 * i)) | sed "s/^/line $i of the tulip writer, number /"
          head -c $((3000 + 1000 * i)) /dev/urandom; } > "$src/file$i.dat"
    done
    cp "$2" "$src/launched.exe"
}

# build_setup MEDIA SRCDIR SCRIPTTEXT LISTEXTRA NAME SIZE: MEDIA/setupclient.exe
# carrying Install.dat (zlib) made from SCRIPTTEXT, file$i.dat stored with
# method i (file7 plain), launched.exe plain, then the list lines LISTEXTRA.
build_setup() {
    local media=$1 src=$2 text=$3 extra=$4 name=$5 size=$6 work i
    work=$(mktemp -d)
    printf '%s\n' "$text" > "$work/script.txt"
    "$SETUPMAKER" script-build "$work/script.txt" "$work/Install.plain" >/dev/null || fail "script-build"
    "$SETUPMAKER" compress zlib "$work/Install.plain" "$work/Install.dat" >/dev/null || fail "compress script"
    {
        [ -n "${NO_SCRIPT:-}" ] || echo "file Install.dat => %currentdir%\\Install.dat"
        for i in 0 1 2 3 4 5 6; do
            "$SETUPMAKER" compress "${methods[$i]}" "$src/file$i.dat" "$work/file$i.packed" >/dev/null ||
                fail "compress ${methods[$i]}"
            echo "file file$i.packed => %userdir%\\file$i.dat"
        done
        cp "$src/file7.dat" "$work/file7.packed"
        echo "file file7.packed => %userdir%\\file7.dat"
        cp "$src/launched.exe" "$work/launched.exe"
        echo "file launched.exe => %userdir%\\launched.exe"
        [ -z "$extra" ] || printf '%s\n' "$extra"
    } > "$work/app.list"
    [ -z "${PACK_HOOK:-}" ] || "$PACK_HOOK" "$work"
    mkdir -p "$media"
    "$SETUPMAKER" pack "$work/app.list" "$media/setupclient.exe" "$SETUPCLIENT" >/dev/null || fail "pack"
    "$SETUPMAKER" configure "$media/setupclient.exe" "$name" "$size" >/dev/null || fail "configure"
    rm -rf "$work"
}

# The script text of the usual installation: all files, two registry values
# under HKCU, two shortcuts and one in the application's own folder.
script_text() {
    local i
    echo 'application "" "Tulip Writer" "%userdir%\\launched.exe" "Tulip Folder"'
    for i in 0 1 2 3 4 5 6 7; do echo "file \"\" \"%userdir%\\\\file$i.dat\" remove"; done
    echo 'file "" "%userdir%\\launched.exe" remove'
    echo 'registry HKEY_CURRENT_USER "Software\\Tulip Writer" "Version" "2.2"'
    echo 'registry HKEY_CURRENT_USER "Software\\Tulip Writer\\Paths" "Data" "%userdir%\\file0.dat"'
    echo 'shortcut "" "Tulip Writer" "%userdir%\\launched.exe"'
    echo 'shortcut "" "Tulip Data" "%userdir%\\file7.dat"'
    echo 'shortcut "%userfolder%" "Tulip Readme" "%userdir%\\file1.dat"'
}

# The driver's steps from the start to page 4 with the target directory
# TARGET (default C:\Apps\Tulip), which is created.
to_page4_steps() {
    to_page3_steps 'C:\media\setupclient.exe' "Tulip Writer Installation v2.2"
    cat <<STEPS
timeout 20000
settext $GUI3UserDirText '${1:-C:\Apps\Tulip}'
click $GUINextCommand
box
press yes
expect $GUI4Label visible
expect $GUI4InstallCommand enabled
STEPS
}
