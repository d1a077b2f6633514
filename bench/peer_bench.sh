#!/usr/bin/env bash
# Side by side with a peer installer builder, NSIS (Debian's `nsis`,
# `makensis`, its 64-bit Unicode stub): the same application packed into a
# Setup.exe by our tool and by makensis, once with zlib and once stored.
# Both setup programs do the same work: the files, an uninstaller, and the
# application's entry under the current user's
# Software\Microsoft\Windows\CurrentVersion\Uninstall.
#
# Applications (trees), chosen with BENCH_TREES (default "headers dlls synthetic"):
# - headers: the mingw-w64 headers (/usr/share/mingw-w64/include or
#   /usr/x86_64-w64-mingw32/include; about 1,500 small text files in folders);
# - dlls: Wine's Windows DLLs (/usr/lib/x86_64-linux-gnu/wine/x86_64-windows),
#   the first BENCH_DLLS of them by name (default 250);
# - synthetic: BENCH_FILES files (default 40) of BENCH_FILE_SIZE bytes
#   (default 5 MB), half text-like, half random (bench/lib.sh).
#
# Measured, RUNS times each (default 3):
# - the build of each Setup.exe;
# - an unattended install (`Setup.exe /S /D=C:\bench\app`), each into a
#   fresh prefix whose Wine server is kept running (`wineserver -p`) and
#   warmed (`wine cmd /c exit 0` and a GUI program that does nothing) before
#   the clock starts: Wine's own start-up and shutdown, seconds that differ
#   between programs, stay outside. The time runs from the start of
#   `wine Setup.exe` to its end plus a `sync`. Every install is checked
#   afterwards: each installed file byte-equal to its source, the
#   uninstaller there, the entry in the registry;
# - a warm no-op beside it: `wine rundll32.exe user32.dll,MessageBeep` in the
#   same warm prefix, timed the same way (the part of each time that is Wine
#   starting and ending a program);
# - `cp -r` + `sync` of the same files: the floor of any install.
# Times per file are the install's median divided by the tree's files.
# The table (markdown) goes to stdout and to build/bench/peer.md.
#
# Profile: BENCH_STRACE=DIR adds one install of each setup under
# `strace -f -c` (the setup program's side of Wine; the server is not its
# child), summaries in DIR/TREE-SIDE-KIND.txt, outside the timed runs.
#
# Usage: bench/peer_bench.sh [RUNS]. Needs build/native and build/win
# (scripts/build.sh); installs `nsis` when makensis is missing.
# Environment, for quick trials: BENCH_TREES, BENCH_KINDS ("zlib stored",
# the default, or any of zlib, lzma (the peer's lzma without /SOLID: each
# file on its own, as ours), stored, solid (zlib with small files compressed
# together; the peer's /SOLID zlib) and solid-lzma (the same with lzma; the
# peer's /SOLID lzma)), BENCH_SIDES ("ours peer", the default, or one),
# BENCH_DLLS, BENCH_FILES, BENCH_FILE_SIZE, BENCH_TIMEOUT (seconds an
# install may take, default 300: a setup program that waits for a user
# fails then). To measure another build (an older one, for before and
# after): BENCH_SETUPMAKER names its setupmaker, BENCH_SETUP_PROGRAM its
# setupclient.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-3}
trees=${BENCH_TREES:-headers dlls synthetic}
kinds=${BENCH_KINDS:-zlib stored}
sides=${BENCH_SIDES:-ours peer}
count=${BENCH_FILES:-40}
size=${BENCH_FILE_SIZE:-5242880}
dlls=${BENCH_DLLS:-250}
limit=${BENCH_TIMEOUT:-300}
strace_dir=${BENCH_STRACE:-}
setupmaker=${BENCH_SETUPMAKER:-$root/build/native/tool/setupmaker}
setup_program=${BENCH_SETUP_PROGRAM:-$root/build/win/win32/setupclient/setupclient.exe}
for f in "$setupmaker" "$setup_program" build/win/win32/uninstall/Uninstall.exe; do
    [ -f "$f" ] || { echo "missing $f: run scripts/build.sh first" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "wine is missing: run scripts/setup.sh first" >&2; exit 1; }
if [[ " $sides " == *" peer "* ]] && ! command -v makensis >/dev/null; then
    echo "installing nsis..." >&2
    apt-get install -y --no-install-recommends nsis >&2 ||
        { apt-get update >&2 && apt-get install -y --no-install-recommends nsis >&2; }
fi
if [ -n "$strace_dir" ]; then
    command -v strace >/dev/null || { echo "BENCH_STRACE needs strace" >&2; exit 1; }
    mkdir -p "$strace_dir"
    strace_dir=$(cd "$strace_dir" && pwd)
fi

source tests/wine/prefix.sh
source bench/lib.sh
template=$root/build/win/wine-template
ensure_wine_template "$template"
unset DISPLAY

work=$root/build/bench/peer-work
prefix=$work/prefix
# Ends the Wine session of the prefix in use (if any), then removes it all.
finish() {
    if [ -d "$prefix" ]; then WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap finish EXIT
rm -rf "$work"
mkdir -p "$work"

# make_tree TREE DIR: the application's files.
make_tree() {
    local tree=$1 dir=$2 source
    case $tree in
    headers)
        for source in /usr/share/mingw-w64/include /usr/x86_64-w64-mingw32/include; do
            [ -d "$source" ] && break
        done
        [ -d "$source" ] || { echo "no mingw-w64 headers found" >&2; exit 1; }
        # (-L: the headers' folder may be made of links.)
        cp -rL "$source" "$dir"
        ;;
    dlls)
        source=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
        [ -d "$source" ] || { echo "no $source" >&2; exit 1; }
        mkdir -p "$dir"
        find "$source" -maxdepth 1 -name '*.dll' | sort | head -n "$dlls" | xargs -d '\n' cp -L -t "$dir"
        ;;
    synthetic) make_bench_files "$dir" "$count" "$size" ;;
    *) echo "unknown tree '$tree' (headers, dlls, synthetic)" >&2; exit 1 ;;
    esac
}

# write_manifest KIND DIR APP: our manifest, every file compressed with KIND
# (zlib or lzma) or stored as it is (none), the script likewise.
write_manifest() {
    local method=$1 solid=false
    [ "$1" = stored ] && method=none
    [ "$1" = solid ] && method=zlib solid=true
    [ "$1" = solid-lzma ] && method=lzma solid=true
    cat > "$2/manifest.toml" <<MANIFEST
[application]
name = "Bench App"
version = "1.0"
publisher = "Bench"

[setup]
compression = "$method"
solid = $solid

[[files]]
source = "$3"
target = '%userdir%\\'
MANIFEST
}

# write_nsi KIND DIR APP BYTES: the peer's script. Its normal unattended
# setup: silent, the files below the folder given by /D=, the uninstaller
# written beside them, the Apps & Features entry with the same values as ours.
write_nsi() {
    local compression="SetCompressor $1"
    [ "$1" = stored ] && compression='SetCompress off'
    [ "$1" = solid ] && compression='SetCompressor /SOLID zlib'
    [ "$1" = solid-lzma ] && compression='SetCompressor /SOLID lzma'
    cat > "$2/setup.nsi" <<NSI
Unicode true
Target amd64-unicode
$compression
Name "Bench App"
OutFile "Setup.exe"
InstallDir "\$LOCALAPPDATA\\Bench App"
RequestExecutionLevel user
SilentInstall silent
SilentUnInstall silent
!define ENTRY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BenchApp"

Section
    SetOutPath "\$INSTDIR"
    File /r "$3/*"
    WriteUninstaller "\$INSTDIR\\uninst.exe"
    WriteRegStr HKCU "\${ENTRY}" "DisplayName" "Bench App"
    WriteRegStr HKCU "\${ENTRY}" "DisplayVersion" "1.0"
    WriteRegStr HKCU "\${ENTRY}" "Publisher" "Bench"
    WriteRegStr HKCU "\${ENTRY}" "InstallLocation" "\$INSTDIR"
    WriteRegStr HKCU "\${ENTRY}" "UninstallString" '"\$INSTDIR\\uninst.exe"'
    WriteRegStr HKCU "\${ENTRY}" "QuietUninstallString" '"\$INSTDIR\\uninst.exe" /S'
    WriteRegStr HKCU "\${ENTRY}" "DisplayIcon" "\$INSTDIR\\uninst.exe"
    WriteRegDWORD HKCU "\${ENTRY}" "EstimatedSize" $(($4 / 1024))
    WriteRegDWORD HKCU "\${ENTRY}" "NoModify" 1
    WriteRegDWORD HKCU "\${ENTRY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    RMDir /r "\$INSTDIR"
    DeleteRegKey HKCU "\${ENTRY}"
SectionEnd
NSI
}

# build TREE SIDE KIND: SIDE's Setup.exe in $work/TREE-SIDE-KIND, built RUNS
# times; sets build_time (the median) and setup_size.
build() {
    local tree=$1 side=$2 kind=$3 dir=$work/$1-$2-$3 app=$work/app-$1 run t0 t1 times=()
    mkdir -p "$dir"
    if [ "$side" = ours ]; then write_manifest "$kind" "$dir" "$app"; else write_nsi "$kind" "$dir" "$app" "$tree_bytes"; fi
    for run in $(seq "$runs"); do
        rm -f "$dir/Setup.exe"
        t0=$(bench_now)
        if [ "$side" = ours ]; then
            "$setupmaker" build "$dir/manifest.toml" -o "$dir/Setup.exe" -q --setup-program "$setup_program" \
                --uninstaller "$root/build/win/win32/uninstall/Uninstall.exe" >/dev/null
        else
            # (-V1: errors only; it warns that a program named Setup.exe gets compatibility shims on Windows.)
            makensis -V1 "$dir/setup.nsi" >/dev/null
        fi
        t1=$(bench_now)
        times+=("$(bench_seconds "$t0" "$t1")")
    done
    echo "build $tree $side $kind: ${times[*]} s" >&2
    build_time=$(bench_median "${times[@]}")
    setup_size=$(stat -c %s "$dir/Setup.exe")
}

# warm_prefix: a fresh prefix from the template whose Wine server stays up
# and has started a console and a GUI program once, so that the clock sees
# no first-start work.
warm_prefix() {
    rm -rf "$prefix"
    new_wine_prefix "$template" "$prefix"
    WINEPREFIX=$prefix wineserver -p
    WINEPREFIX=$prefix wine cmd /c exit 0 >/dev/null 2>&1
    WINEPREFIX=$prefix wine rundll32.exe user32.dll,MessageBeep >/dev/null 2>&1 || true
}

# end_prefix: ends its Wine session and removes it.
end_prefix() {
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
    rm -rf "$prefix"
}

# timed COMMAND...: runs COMMAND under Wine in the warm prefix; sets elapsed
# (seconds until it has ended and a `sync` has written its files out) and
# status (its exit code; 124 when it took longer than BENCH_TIMEOUT and was ended).
timed() {
    local t0 t1
    sync
    t0=$(bench_now)
    status=0
    WINEPREFIX=$prefix timeout "$limit" wine "$@" >/dev/null 2>&1 || status=$?
    sync
    t1=$(bench_now)
    elapsed=$(bench_seconds "$t0" "$t1")
}

# has_entry: whether the prefix's live registry has an Apps & Features entry
# named "Bench App" for the user.
has_entry() {
    WINEPREFIX=$prefix wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r\0' | grep -q 'DisplayName.*Bench App'
}

# What the setup programs' exit codes say.
declare -A meaning_of=([ours-1]="bad command line" [ours-2]="the setup file is damaged or incomplete"
    [ours-3]="the target folder is not usable" [ours-4]="the install run failed"
    [ours-5]="installed, but the install log or shortcuts could not be written"
    [peer-1]="cancelled or failed" [peer-2]="aborted by the script")

# install TREE SIDE KIND RUN: the warm no-op, then SIDE's Setup.exe installed
# unattended, both in one warm prefix; checks what it did; sets noop_time
# and install_time. A failed or incomplete install ends the benchmark.
install() {
    local tree=$1 side=$2 kind=$3 run=$4 target f what="$1 $2 $3, run $4"
    # Ours: the uninstaller and its install log; the peer's uninstaller
    # reads what to remove from itself.
    local written=(Uninstall.exe Uninstall.dat)
    [ "$side" = peer ] && written=(uninst.exe)
    warm_prefix
    timed rundll32.exe user32.dll,MessageBeep
    noop_time=$elapsed
    timed "$work/$tree-$side-$kind/Setup.exe" /S '/D=C:\bench\app'
    if [ "$status" = 124 ]; then
        echo "$what: Setup.exe returned $status (still running after $limit s: ended; does it know /S?)" >&2
        exit 1
    elif [ "$status" != 0 ]; then
        echo "$what: Setup.exe returned $status${meaning_of[$side-$status]:+ (${meaning_of[$side-$status]})}" >&2
        exit 1
    fi
    target=$prefix/drive_c/bench/app
    (cd "$target" 2>/dev/null && sha256sum --quiet --strict -c "$work/app-$tree.sha256" >&2) ||
        { echo "$what: the installed files differ from the application's" >&2; exit 1; }
    for f in "${written[@]}"; do
        [ -f "$target/$f" ] || { echo "$what: no $f in the installation folder" >&2; exit 1; }
    done
    has_entry || { echo "$what: no Apps & Features entry \"Bench App\" in the registry" >&2; exit 1; }
    install_time=$elapsed
    end_prefix
}

# profile TREE SIDE KIND: one more install under strace -c, not timed.
profile() {
    local out=$strace_dir/$1-$2-$3.txt
    warm_prefix
    WINEPREFIX=$prefix timeout "$limit" strace -f -c -o "$out" wine "$work/$1-$2-$3/Setup.exe" /S '/D=C:\bench\app' \
        >/dev/null 2>&1 || echo "$1 $2 $3: the profiled install returned $?" >&2
    end_prefix
}

declare -A build_of size_of runs_of median_of files_of bytes_of copy_of noop_of
for tree in $trees; do
    app=$work/app-$tree
    make_tree "$tree" "$app"
    (cd "$app" && find . -type f -print0 | sort -z | xargs -0 sha256sum) > "$work/app-$tree.sha256"
    files_of[$tree]=$(find "$app" -type f | wc -l)
    tree_bytes=$(find "$app" -type f -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }')
    bytes_of[$tree]=$tree_bytes
    echo "$tree: ${files_of[$tree]} files, $tree_bytes bytes" >&2
    for kind in $kinds; do
        for side in $sides; do
            build "$tree" "$side" "$kind"
            build_of[$tree-$side-$kind]=$build_time
            size_of[$tree-$side-$kind]=$setup_size
            [ -z "$strace_dir" ] || profile "$tree" "$side" "$kind"
        done
    done
    copies=() noops=()
    for run in $(seq "$runs"); do
        copies+=("$(bench_copy "$app" "$work/copy")")
        rm -rf "$work/copy"
        line="$tree, run $run: copy ${copies[-1]} s"
        for kind in $kinds; do
            for side in $sides; do
                install "$tree" "$side" "$kind" "$run"
                runs_of[$tree-$side-$kind]="${runs_of[$tree-$side-$kind]:-} $install_time"
                noops+=("$noop_time")
                line+=", $side $kind $install_time s (no-op $noop_time s)"
            done
        done
        echo "$line" >&2
    done
    copy_of[$tree]=$(bench_median "${copies[@]}")
    noop_of[$tree]=$(bench_median "${noops[@]}")
done

for key in "${!runs_of[@]}"; do
    # (unquoted: the runs are words)
    # shellcheck disable=SC2086
    median_of[$key]=$(bench_median ${runs_of[$key]})
done

# versus KEY ARRAY: KEY's value in ARRAY as a ratio to the peer's, or "-".
versus() {
    local -n values=$2
    local peer=${1/-ours-/-peer-}
    if [ -z "${values[$peer]:-}" ] || [ -z "${values[$1]:-}" ]; then echo -; return; fi
    bench_ratio "${values[$1]}" "${values[$peer]}"
}

# per_file SECONDS FILES: milliseconds per file, one decimal.
per_file() { echo "$1 * 1000 / $2" | bc -l | xargs printf '%.1f\n'; }

nsis_version=$(command -v makensis >/dev/null && makensis -VERSION || echo "-")
table() {
    local tree kind side key run_list name
    echo "$runs runs; $(wine --version), makensis $nsis_version; warm Wine server (\`wineserver -p\`, warmed with" \
        "a console and a GUI program), each install into a fresh prefix, timed to its end plus \`sync\`;" \
        "load average before the table: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo
    echo "| application | files | bytes | Setup.exe | build (s) | size (bytes) | install, runs (s) |" \
        "install, median (s) | ms per file | install ÷ peer | size ÷ peer | install ÷ copy |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
    for tree in $trees; do
        for kind in $kinds; do
            for side in $sides; do
                key=$tree-$side-$kind
                name="ours, $kind"
                [ "$side" = peer ] && name="NSIS, $kind"
                run_list=${runs_of[$key]# }
                echo "| $tree | ${files_of[$tree]} | ${bytes_of[$tree]} | $name | ${build_of[$key]} | ${size_of[$key]} |" \
                    "$run_list | ${median_of[$key]} | $(per_file "${median_of[$key]}" "${files_of[$tree]}") |" \
                    "$(versus "$key" median_of) | $(versus "$key" size_of) |" \
                    "$(bench_ratio "${median_of[$key]}" "${copy_of[$tree]}") |"
            done
        done
        echo "| $tree | ${files_of[$tree]} | ${bytes_of[$tree]} | cp -r + sync (no Wine) | | | | ${copy_of[$tree]} |" \
            "$(per_file "${copy_of[$tree]}" "${files_of[$tree]}") | | | 1.00 |"
        echo "| $tree | | | warm no-op (rundll32.exe user32.dll,MessageBeep) | | | | ${noop_of[$tree]} | | | | |"
    done
}
mkdir -p build/bench
table | tee build/bench/peer.md
