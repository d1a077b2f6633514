#!/usr/bin/env bash
# Wine prefixes for the tests: one template made once per build, and a fresh
# copy of it for every test that changes the machine. Sourced by the scripts
# in this folder.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# make_wine_template DIR: a headless, sandboxed prefix (about 11 s).
make_wine_template() {
    local dir=$1
    rm -rf "$dir" "$dir.tmp"
    mkdir -p "$dir.tmp"
    (
        export WINEPREFIX="$dir.tmp"
        unset DISPLAY
        wineboot -i >/dev/null 2>&1
        # Windows work without an X server.
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f >/dev/null 2>&1
        # Desktop, Documents... are links into $HOME by default: make them real folders.
        for l in "$WINEPREFIX/drive_c/users/$(id -un)"/*; do
            if [ -L "$l" ]; then rm "$l"; mkdir "$l"; fi
        done
        wineserver -w
    )
    [ -f "$dir.tmp/system.reg" ] || { echo "wineboot failed to make a prefix" >&2; return 1; }
    mv "$dir.tmp" "$dir"
}

# add_wine_fonts DIR: Wine's own fonts (Debian's fonts-wine) in the prefix's
# font folder. This Wine build does not find them where the package puts
# them, and without its Marlett every title bar shows the letters "0 1 r"
# instead of its buttons.
add_wine_fonts() {
    local fonts=/usr/share/wine/fonts target=$1/drive_c/windows/Fonts
    [ -d "$fonts" ] && [ ! -f "$target/marlett.ttf" ] || return 0
    mkdir -p "$target"
    cp "$fonts"/*.ttf "$target/"
}

# ensure_wine_template DIR: makes the template unless it is there (safe when
# several tests start at once).
ensure_wine_template() {
    local dir=$1
    mkdir -p "$(dirname "$dir")"
    (
        flock 9
        [ -f "$dir/system.reg" ] || make_wine_template "$dir"
        add_wine_fonts "$dir"
    ) 9>"$dir.lock"
}

# new_wine_prefix TEMPLATE DIR: a fresh copy for one test. Wine's own
# system32 (630 of 700 MB) is shared with the template through hard links:
# its folders are the test's own (new files there are private), but a test
# must not overwrite one of Wine's files there in place.
new_wine_prefix() {
    local template=$1 dir=$2 system=drive_c/windows/system32
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$template" && tar -c --exclude="./$system" .) | (cd "$dir" && tar -x)
    cp -al "$template/$system" "$dir/$system"
}

# The Windows user's folders inside a prefix.
wine_user_dir() { echo "$1/drive_c/users/$(id -un)"; }
