#!/usr/bin/env bash
# A Setup.exe made by the build command with one compression method for
# every file installs under /S byte for byte: a program, text, noise, an
# empty file, a file of a few bytes and one larger than a read window (a
# stream over several chunks for lzma). The uninstaller goes in with lzma,
# the method that stores it smallest, and removes it all with /S.
# Usage: built-method.sh GUIDRIVER SETUPCLIENT SETUPMAKER UNINSTALLER METHOD
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
uninstaller=$4
method=$5
drive_c="$WINEPREFIX/drive_c"
media="$drive_c/media"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

app="$work/app"
mkdir -p "$app/docs" "$media"
cp "$SETUPCLIENT" "$app/tulip.exe"
seq 1 40000 | sed 's/^/line of the tulip writer, number /' > "$app/docs/manual.txt"
head -c 200000 /dev/urandom > "$app/noise.bin"
# Larger than one read window even compressed: noise and text in turns.
for i in 1 2 3 4 5 6; do head -c 400000 /dev/urandom; seq 1 20000; done > "$app/large.bin"
: > "$app/empty.txt"
printf 'abc' > "$app/tiny.txt"
cat > "$app/tulip.toml" <<TOML
[application]
name = "Tulip Writer"
version = "1.0"
program = '%userdir%\\tulip.exe'
start_menu_folder = "Tulip Writer"

[setup]
compression = "$method"

[[files]]
source = "tulip.exe"
target = '%userdir%\\tulip.exe'

[[files]]
source = "docs/manual.txt"
target = '%userdir%\\docs\\manual.txt'

[[files]]
source = "noise.bin"
target = '%userdir%\\noise.bin'

[[files]]
source = "large.bin"
target = '%userdir%\\large.bin'

[[files]]
source = "empty.txt"
target = '%userdir%\\empty.txt'

[[files]]
source = "tiny.txt"
target = '%userdir%\\tiny.txt'
TOML
"$SETUPMAKER" build "$app/tulip.toml" -o "$media/Setup.exe" --setup-program "$SETUPCLIENT" \
    --uninstaller "$uninstaller" > "$work/build.txt" 2>&1 || fail "build: $(cat "$work/build.txt")"
grep -q "large.bin: .*($method)" "$work/build.txt" || fail "large.bin was not stored with $method: $(cat "$work/build.txt")"
grep -q 'Uninstall.exe: .*(lzma)' "$work/build.txt" || fail "the uninstaller was not stored with lzma: $(cat "$work/build.txt")"

drive <<STEPS || fail "unattended installation"
timeout 120000
start '"C:\\media\\Setup.exe" /S /LOG=C:\\setup.log /D=C:\\Apps\\Tulip'
quiet-exit 0
STEPS

target="$drive_c/Apps/Tulip"
for f in tulip.exe docs/manual.txt noise.bin large.bin empty.txt tiny.txt; do
    cmp "$app/$f" "$target/$f" || fail "$f differs from its source"
done

drive <<'STEPS' || fail "unattended removal"
timeout 60000
start '"C:\Apps\Tulip\Uninstall.exe" /S'
child
quiet-exit 0
STEPS
[ ! -e "$target" ] || fail "the application folder is still there: $(ls -A "$target")"
echo "setup built with $method passed"
