#!/usr/bin/env bash
# An application whose names are in many scripts, for the Unicode tests:
# file and folder names in the Latin letters of code page 1252, Cyrillic,
# Greek, Chinese and emoji (beyond the Basic Multilingual Plane), a file
# deeper than 300 UTF-16 units below the installation folder, an
# application name and Start-menu folder in Cyrillic, registry values and
# shortcuts named in those scripts. Sourced after lib.sh; expects
# WINEPREFIX, SETUPCLIENT, SETUPMAKER, UNINSTALL and LAUNCHED.

drive_c="$WINEPREFIX/drive_c"
app_name='Приложение Тест'
app_key='Software\Приложение Тест'
apps_entry='Software\Microsoft\Windows\CurrentVersion\Uninstall\UnicodeTest'
menu='Программы Теста'
# The files below the installation folder, as Windows names them.
app_files=(
    'Café Menü.txt'
    'Документы\Отчёт за год.txt'
    'Ελληνικά\Έγγραφο.txt'
    '文档\说明文件.txt'
    '😀 Emoji\🎉 Party.txt'
)
# Six levels of some 50 Cyrillic letters each: the file lies more than 300
# UTF-16 units deep below a short installation folder already.
deep_file='deep'
for level in 1 2 3 4 5 6; do
    deep_file+="\\Уровень $level $(printf 'я%.0s' $(seq 40))"
done
deep_file+='\Файл в глубине.txt'
app_files+=("$deep_file")
# The shortcuts: "FOLDER|NAME|TARGET below the installation folder".
app_shortcuts=(
    '%USERFOLDER%|Приложение Тест|launched.exe'
    '%USERFOLDER%|Отчёт за год|Документы\Отчёт за год.txt'
    '|文档 😀|文档\说明文件.txt'
)

# units TEXT: the length of TEXT in UTF-16 units, as Windows counts a path.
units() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | wc -c | awk '{ print $1 / 2 }'; }

# unix_of 'C:\x\y': where Wine keeps that file.
unix_of() {
    local p=${1#[Cc]:\\}
    printf '%s/%s' "$drive_c" "${p//\\//}"
}

# script_quoted TEXT: TEXT in the script text form, "\" doubled.
script_quoted() { printf '"%s"' "${1//\\/\\\\}"; }

# script_build TEXT OUT: the install script from its text form.
script_build() { "$SETUPMAKER" script-build "$1" "$2" >/dev/null || fail "script-build"; }

# dump_has DUMP LINE: script-dump's text DUMP holds LINE.
dump_has() { grep -qxF "$2" <<<"$1"; }

# The installation script in its text form.
unicode_script_text() {
    local file entry folder name target
    echo "application \"\" $(script_quoted "$app_name") $(script_quoted '%userdir%\launched.exe') $(script_quoted "$menu")"
    for file in "${app_files[@]}"; do echo "file \"\" $(script_quoted "%userdir%\\$file") remove"; done
    echo "file \"\" $(script_quoted '%userdir%\launched.exe') remove"
    echo "file \"\" $(script_quoted '%userdir%\Uninstall.exe') keep"
    echo "registry HKEY_CURRENT_USER $(script_quoted "$app_key") $(script_quoted 'Путь') $(script_quoted '%userdir%\Документы')"
    echo "registry HKEY_CURRENT_USER $(script_quoted "$apps_entry") \"DisplayName\" $(script_quoted "$app_name")"
    echo "registry HKEY_CURRENT_USER $(script_quoted "$apps_entry") \"DisplayVersion\" \"2.2\""
    for entry in "${app_shortcuts[@]}"; do
        IFS='|' read -r folder name target <<<"$entry"
        echo "shortcut $(script_quoted "$folder") $(script_quoted "$name") $(script_quoted "%userdir%\\$target")"
    done
}

# make_unicode_files SRC: the application's files as SRC/f0.dat, f1.dat, ...
# in the order of app_files, text-like and random bytes each.
make_unicode_files() {
    local i
    mkdir -p "$1"
    for i in "${!app_files[@]}"; do
        { seq 1 $((300 * (i + 1))) | sed "s/^/line $i /"; head -c $((2000 + 500 * i)) /dev/urandom; } >"$1/f$i.dat"
    done
}

# build_unicode_setup MEDIA SRC: MEDIA/setupclient.exe carrying the
# application (its files made in SRC by make_unicode_files), made with the
# build tool's pack, script-build and configure commands. Half the files are
# compressed (zlib), half stored.
build_unicode_setup() {
    local media=$1 src=$2 work i
    work=$(mktemp -d)
    mkdir -p "$media"
    make_unicode_files "$src"
    unicode_script_text > "$work/script.txt"
    script_build "$work/script.txt" "$work/Install.plain"
    "$SETUPMAKER" compress zlib "$work/Install.plain" "$work/Install.dat" >/dev/null || fail "compress the script"
    {
        echo "file Install.dat => %currentdir%\\Install.dat"
        for i in "${!app_files[@]}"; do
            if ((i % 2)); then
                cp "$src/f$i.dat" "$work/f$i.packed"
            else
                "$SETUPMAKER" compress zlib "$src/f$i.dat" "$work/f$i.packed" >/dev/null || fail "compress f$i.dat"
            fi
            echo "file f$i.packed => %userdir%\\${app_files[$i]}"
        done
        cp "$LAUNCHED" "$work/launched.exe"
        echo "file launched.exe => %userdir%\\launched.exe"
        cp "$UNINSTALL" "$work/Uninstall.exe"
        echo "file Uninstall.exe => %userdir%\\Uninstall.exe"
    } >"$work/app.list"
    "$SETUPMAKER" pack "$work/app.list" "$media/setupclient.exe" "$SETUPCLIENT" >/dev/null || fail "pack"
    "$SETUPMAKER" configure "$media/setupclient.exe" "$app_name" 300000 >/dev/null || fail "configure"
    rm -rf "$work"
}

# build_manifest_setup SETUP SRC: the same application made by the build
# tool's build command from a manifest (in SRC, with the files below SRC/app
# under their own names: the source tree named in every script too).
build_manifest_setup() {
    local setup=$1 src=$2 i entry folder name target
    make_unicode_files "$src"
    for i in "${!app_files[@]}"; do
        mkdir -p "$(dirname "$src/app/${app_files[$i]//\\//}")"
        cp "$src/f$i.dat" "$src/app/${app_files[$i]//\\//}"
    done
    cp "$LAUNCHED" "$src/launched.exe"
    {
        cat <<TOML
[application]
name = '$app_name'
id = 'UnicodeTest'
version = "2.2"
program = '%userdir%\\launched.exe'
start_menu_folder = '$menu'

[[files]]
source = "app"
target = '%userdir%\\'
compression = "zlib"

[[files]]
source = "launched.exe"
target = '%userdir%\\launched.exe'

[[registry]]
root = "HKEY_CURRENT_USER"
key = '$app_key'
name = 'Путь'
value = '%userdir%\\Документы'
TOML
        for entry in "${app_shortcuts[@]}"; do
            IFS='|' read -r folder name target <<<"$entry"
            echo
            echo '[[shortcuts]]'
            echo "folder = '$folder'"
            echo "name = '$name'"
            echo "target = '%userdir%\\$target'"
        done
    } >"$src/app.toml"
    mkdir -p "$(dirname "$setup")"
    "$SETUPMAKER" build "$src/app.toml" -o "$setup" --setup-program "$SETUPCLIENT" --uninstaller "$UNINSTALL" \
        >/dev/null || fail "building the setup program from its manifest"
}

# registry_text KEY: the key and its values as Wine exports them, in UTF-8.
registry_text() {
    local file="$WINEPREFIX/export-$$.reg"
    rm -f "$file"
    wine reg export "HKCU\\$1" 'C:\export-'$$'.reg' >/dev/null 2>&1 || { echo "<no key>"; return; }
    iconv -f UTF-16 -t UTF-8 <"$drive_c/export-$$.reg" | tr -d '\r'
    rm -f "$drive_c/export-$$.reg"
}

# check_installed DIR PROGRAMS SRC: every file of the application byte for
# byte under its name in DIR (a C: path), the install log, the registry
# values and the shortcuts in the Start-menu folder PROGRAMS\MENU (names
# checked on the Unix side: Wine keeps Windows names there in UTF-8).
check_installed() {
    local dir=$1 programs=$2 src=$3 unix i entry folder name target out
    unix=$(unix_of "$dir")
    for i in "${!app_files[@]}"; do
        cmp -s "$src/f$i.dat" "$unix/${app_files[$i]//\\//}" ||
            fail "${app_files[$i]} is not in $dir byte for byte: $(ls -R "$unix" | head -40)"
    done
    (( $(units "$dir\\$deep_file") > 300 )) || fail "the deep file is only $(units "$dir\\$deep_file") units deep"
    cmp -s "$LAUNCHED" "$unix/launched.exe" || fail "launched.exe differs from its source"
    [ -f "$unix/Uninstall.dat" ] && [ -f "$unix/Uninstall.exe" ] || fail "no install log or uninstaller in $dir"
    grep -qi '\.tmp$' <<<"$(ls -R "$unix")" && fail "a temporary file was left in $dir"
    # The install log records every file under its name.
    out=$("$SETUPMAKER" script-dump "$unix/Uninstall.dat")
    for i in "${!app_files[@]}"; do
        dump_has "$out" "file \"\" $(script_quoted "%userdir%\\${app_files[$i]}") remove" ||
            fail "the install log lacks ${app_files[$i]}: $out"
    done
    dump_has "$out" "$(unicode_script_text | head -n 1)" || fail "the install log lacks the application line: $out"

    out=$(registry_text "$app_key")
    grep -qxF '"Путь"="%userdir%\\Документы"' <<<"$out" || fail "the registry value Путь is missing: $out"
    out=$(registry_text "$apps_entry")
    grep -qxF "\"DisplayName\"=\"$app_name\"" <<<"$out" || fail "the Apps & Features entry lacks its name: $out"
    grep -qxF "\"InstallLocation\"=\"${dir//\\/\\\\}\"" <<<"$out" || fail "the Apps & Features entry lacks its folder: $out"

    for entry in "${app_shortcuts[@]}"; do
        IFS='|' read -r folder name target <<<"$entry"
        [ "$folder" = '%USERFOLDER%' ] && folder=$menu
        [ -f "$(unix_of "$programs${folder:+\\$folder}")/$name.lnk" ] ||
            fail "no shortcut $name.lnk in $programs\\$folder: $(ls -R "$(unix_of "$programs")")"
    done
}

# link_steps DIR PROGRAMS STEP: the driver's steps that check each shortcut's
# target with STEP (link, or link-ansi where Wine's link writer cannot keep
# the target whole).
link_steps() {
    local dir=$1 programs=$2 step=$3 entry folder name target
    for entry in "${app_shortcuts[@]}"; do
        IFS='|' read -r folder name target <<<"$entry"
        [ "$folder" = '%USERFOLDER%' ] && folder=$menu
        echo "$step '$programs${folder:+\\$folder}\\$name.lnk' '$dir\\$target'"
    done
}

# check_removed DIR PROGRAMS: nothing of the application is left: its
# folder, its Start-menu folder and shortcuts, its registry values and
# Apps & Features entry.
check_removed() {
    local dir=$1 programs=$2 entry folder name target
    [ ! -e "$(unix_of "$dir")" ] || fail "$dir is still there: $(ls -R "$(unix_of "$dir")" | head -20)"
    [ ! -e "$(unix_of "$programs\\$menu")" ] || fail "the Start-menu folder $menu is still there"
    for entry in "${app_shortcuts[@]}"; do
        IFS='|' read -r folder name target <<<"$entry"
        [ "$folder" = '%USERFOLDER%' ] && continue
        [ ! -e "$(unix_of "$programs${folder:+\\$folder}")/$name.lnk" ] || fail "the shortcut $name.lnk is still there"
        [ -z "$folder" ] || [ ! -e "$(unix_of "$programs\\$folder")" ] || fail "the shortcut folder $folder is still there"
    done
    [ "$(registry_text "$app_key")" = "<no key>" ] || fail "the registry key $app_key is still there"
    [ "$(registry_text "$apps_entry")" = "<no key>" ] || fail "the Apps & Features entry is still there"
}
