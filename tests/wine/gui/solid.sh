#!/usr/bin/env bash
# A solid setup made by the build command: many small files compressed
# together in blocks, beside files that go alone. Setup /S installs every
# file byte for byte; the installed Uninstall.exe /S removes them all.
# Usage: solid.sh GUIDRIVER SETUPCLIENT SETUPMAKER UNINSTALLER
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
gui_test_args "$@"
uninstaller=$4
media="$WINEPREFIX/drive_c/media"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 120 small text files in three folders, an empty one, small random ones
# (which compression does not shrink), a file larger than a block's files
# may be, and a folder compressed with another method.
mkdir -p "$work/app/docs/a" "$work/app/docs/b" "$work/app/docs/c" "$work/app/other" "$media"
for i in $(seq 1 120); do
    folder=$(printf 'a\nb\nc\n' | sed -n "$((i % 3 + 1))p")
    { for j in $(seq 1 $((i % 17 + 2))); do echo "line $j of page $i: the setup writes this file from a solid block"; done
    } > "$work/app/docs/$folder/page$i.txt"
done
: > "$work/app/docs/a/empty.txt"
head -c 777 /dev/urandom > "$work/app/docs/b/random1.bin"
head -c 4000 /dev/urandom > "$work/app/docs/c/random2.bin"
for i in $(seq 1 40000); do echo "large file line $i"; done > "$work/app/docs/large.txt"
for i in 1 2 3; do seq 1 $((i * 300)) > "$work/app/other/numbers$i.txt"; done
cat > "$work/app/solid.toml" <<'TOML'
[application]
name = "Solid Tulip"
version = "1.0"
program = '%userdir%\docs\a\page3.txt'

[setup]
compression = "zlib"
solid = true

[[files]]
source = "docs"
target = '%userdir%\docs\'

[[files]]
source = "other"
target = '%userdir%\other\'
compression = "rle huffman"
TOML
"$SETUPMAKER" build -q "$work/app/solid.toml" -o "$media/Setup.exe" --setup-program "$SETUPCLIENT" \
    --uninstaller "$uninstaller" >/dev/null || fail "build"
listing=$("$SETUPMAKER" inspect "$media/Setup.exe")
grep -q '^checks: whole' <<<"$listing" || fail "the built setup program is not whole"
[ "$(grep -c ': 825 SolidBlock' <<<"$listing")" -ge 2 ] || fail "no solid blocks: $listing"

drive <<STEPS || fail "unattended installation"
timeout 60000
start '"C:\\media\\Setup.exe" /S /LOG=C:\\setup.log /D=C:\\Apps\\Solid'
quiet-exit 0
STEPS
target="$WINEPREFIX/drive_c/Apps/Solid"
count=0
while IFS= read -r -d '' file; do
    relative=${file#"$work/app/"}
    cmp -s "$file" "$target/$relative" || fail "$relative differs from its source"
    count=$((count + 1))
done < <(find "$work/app/docs" "$work/app/other" -type f -print0)
[ "$count" -eq 127 ] || fail "compared $count files, expected 127"
[ -f "$target/Uninstall.exe" ] || fail "no uninstaller"
[ -z "$(find "$target" -name '*.tmp' -o -name '*.partial')" ] || fail "temporary files were left"

drive <<STEPS || fail "unattended removal"
timeout 60000
start '"C:\\Apps\\Solid\\Uninstall.exe" /S /LOG=C:\\remove.log'
child
quiet-exit 0
STEPS
# The run moved to a copy of the uninstaller, which removed the folder.
[ ! -e "$target" ] || fail "the installation folder is still there: $(find "$target" | head)"
echo "solid setup passed"
