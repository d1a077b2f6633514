#!/usr/bin/env bash
# The Debian package of the build tool: cpack makes it from the native build
# tree (with the Windows build's programs), it holds the tool and the two
# Windows programs, and the tool unpacked from it (dpkg -x into a folder of
# its own) finds those programs beside itself and builds the demo's setup
# program byte for byte as the build tree's tool does.
# Usage: deb-test.sh NATIVE_BUILD_DIR SETUPMAKER SOURCE_DIR
set -uo pipefail
build_dir=$1
setupmaker=$2
source_dir=$3
fail() { echo "FAIL: $*"; exit 1; }
for f in "$source_dir/build/win/win32/setupclient/setupclient.exe" "$source_dir/build/win/win32/uninstall/Uninstall.exe" \
    "$source_dir/build/win/examples/demo/harbour.exe"; do
    [ -f "$f" ] || fail "$f is missing: build build/win first (scripts/build.sh)"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/deb-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack --config "$build_dir/CPackConfig.cmake" -G DEB >cpack.log 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for f in ./usr/bin/setupmaker ./usr/share/installer/setupclient.exe ./usr/share/installer/Uninstall.exe; do
    grep -qxF "$f" "$work/contents.txt" || { cat "$work/contents.txt"; fail "the package lacks $f"; }
done
cmp -s <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/installer/setupclient.exe) \
    "$source_dir/build/win/win32/setupclient/setupclient.exe" || fail "the packaged setupclient.exe is not the build's"

dpkg -x "$deb" "$work/root" || fail "dpkg -x"
"$work/root/usr/bin/setupmaker" build "$source_dir/examples/demo/demo.toml" -o "$work/installed.exe" -q >/dev/null ||
    fail "the installed setupmaker cannot build the demo"
"$setupmaker" build "$source_dir/examples/demo/demo.toml" -o "$work/tree.exe" -q >/dev/null ||
    fail "the build tree's setupmaker cannot build the demo"
cmp "$work/installed.exe" "$work/tree.exe" || fail "the installed tool's DemoSetup.exe differs from the build tree's"
echo "PASS: $(basename "$deb") ($(stat -c %s "$deb") bytes) holds the tool and both programs; the installed tool" \
    "built the demo ($(stat -c %s "$work/installed.exe") bytes) as the build tree's does"
