#!/usr/bin/env bash
# Side by side with a peer installer builder, NSIS (Debian's `nsis`,
# `makensis`, its 64-bit Unicode stub): the same application (40 files of
# 5 MB, half text-like, half random; bench/lib.sh makes them) packed into a
# Setup.exe by our tool and by makensis, once stored and once with zlib.
# Both setup programs do the same work: the files, an uninstaller, and the
# application's entry under the current user's
# Software\Microsoft\Windows\CurrentVersion\Uninstall.
#
# Measured, RUNS times each (default 3):
# - the build of each Setup.exe;
# - an unattended install under Wine (`Setup.exe /S /D=C:\bench\app`), each
#   into a fresh prefix that is ready before the clock starts; the time runs
#   until the program has ended, `wineserver -w` has returned and a `sync`
#   has written the files out. Every install is checked afterwards: each
#   installed file byte-equal to its source, the uninstaller there, the
#   entry in the registry;
# - `cp -r` + `sync` of the same files: the floor of any install;
# - Wine alone: a Windows GUI program that does nothing (`wine rundll32.exe
#   user32.dll,MessageBeep`), timed the same way: about the part of each
#   install time that is Wine starting and ending its session. A reference
#   only, not subtracted: which of its processes Wine starts and how long
#   they take to end depends on what a program uses.
# The table (markdown) goes to stdout and to build/bench/peer.md.
#
# Usage: bench/peer_bench.sh [RUNS]. Needs build/native and build/win
# (scripts/build.sh); installs `nsis` when makensis is missing.
# Environment: BENCH_FILES (number of files, default 40), BENCH_FILE_SIZE
# (bytes per file, default 5242880) for quick trials; BENCH_SIDES ("ours
# peer", the default, or one of them); BENCH_TIMEOUT (seconds an install may
# take, default 120: a setup program that waits for a user fails then).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-3}
count=${BENCH_FILES:-40}
size=${BENCH_FILE_SIZE:-5242880}
sides=${BENCH_SIDES:-ours peer}
limit=${BENCH_TIMEOUT:-120}
setupmaker=$root/build/native/tool/setupmaker
for f in "$setupmaker" build/win/win32/setupclient/setupclient.exe build/win/win32/uninstall/Uninstall.exe; do
    [ -f "$f" ] || { echo "missing $f: run scripts/build.sh first" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "wine is missing: run scripts/setup.sh first" >&2; exit 1; }
if ! command -v makensis >/dev/null; then
    echo "installing nsis..." >&2
    apt-get install -y --no-install-recommends nsis >&2 ||
        { apt-get update >&2 && apt-get install -y --no-install-recommends nsis >&2; }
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

app=$work/app
make_bench_files "$app" "$count" "$size"
(cd "$app" && sha256sum -- *) > "$work/app.sha256"
total=$((count * size))

# write_manifest KIND DIR: our manifest, every file compressed with zlib or
# stored as it is (none), the uninstaller and the script likewise.
write_manifest() {
    local method=zlib
    [ "$1" = stored ] && method=none
    cat > "$2/manifest.toml" <<EOF
[application]
name = "Bench App"
version = "1.0"
publisher = "Bench"

[setup]
compression = "$method"

[[files]]
source = "$app"
target = '%userdir%\\'
EOF
}

# write_nsi KIND DIR: the peer's script. Its normal unattended setup:
# silent, the files below the folder given by /D=, the uninstaller written
# beside them, the Apps & Features entry with the same values as ours.
write_nsi() {
    local compression='SetCompressor zlib'
    [ "$1" = stored ] && compression='SetCompress off'
    cat > "$2/setup.nsi" <<EOF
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
    File /r "$app/*"
    WriteUninstaller "\$INSTDIR\\uninst.exe"
    WriteRegStr HKCU "\${ENTRY}" "DisplayName" "Bench App"
    WriteRegStr HKCU "\${ENTRY}" "DisplayVersion" "1.0"
    WriteRegStr HKCU "\${ENTRY}" "Publisher" "Bench"
    WriteRegStr HKCU "\${ENTRY}" "InstallLocation" "\$INSTDIR"
    WriteRegStr HKCU "\${ENTRY}" "UninstallString" '"\$INSTDIR\\uninst.exe"'
    WriteRegStr HKCU "\${ENTRY}" "QuietUninstallString" '"\$INSTDIR\\uninst.exe" /S'
    WriteRegStr HKCU "\${ENTRY}" "DisplayIcon" "\$INSTDIR\\uninst.exe"
    WriteRegDWORD HKCU "\${ENTRY}" "EstimatedSize" $((total / 1024))
    WriteRegDWORD HKCU "\${ENTRY}" "NoModify" 1
    WriteRegDWORD HKCU "\${ENTRY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    RMDir /r "\$INSTDIR"
    DeleteRegKey HKCU "\${ENTRY}"
SectionEnd
EOF
}

# build SIDE KIND: SIDE's Setup.exe in $work/SIDE-KIND, built RUNS times;
# sets build_time (the median) and setup_size.
build() {
    local side=$1 kind=$2 dir=$work/$1-$2 run t0 t1 times=()
    mkdir -p "$dir"
    if [ "$side" = ours ]; then write_manifest "$kind" "$dir"; else write_nsi "$kind" "$dir"; fi
    for run in $(seq "$runs"); do
        rm -f "$dir/Setup.exe"
        t0=$(bench_now)
        if [ "$side" = ours ]; then
            "$setupmaker" build "$dir/manifest.toml" -o "$dir/Setup.exe" -q >/dev/null
        else
            # (-V1: errors only; it warns that a program named Setup.exe gets compatibility shims on Windows.)
            makensis -V1 "$dir/setup.nsi" >/dev/null
        fi
        t1=$(bench_now)
        times+=("$(bench_seconds "$t0" "$t1")")
    done
    echo "build $side $kind: ${times[*]} s" >&2
    build_time=$(bench_median "${times[@]}")
    setup_size=$(stat -c %s "$dir/Setup.exe")
}

# fresh_prefix: a new prefix from the template, its Wine session started
# and ended again, so that the clock sees no first-start work.
fresh_prefix() {
    rm -rf "$prefix"
    new_wine_prefix "$template" "$prefix"
    WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
}

# timed COMMAND...: runs COMMAND under Wine in the fresh prefix; sets
# elapsed (seconds until it has ended, `wineserver -w` has returned and a
# `sync` is done) and status (its exit code; 124 when it took longer than
# BENCH_TIMEOUT and was ended).
timed() {
    local t0 t1
    sync
    t0=$(bench_now)
    status=0
    WINEPREFIX=$prefix timeout "$limit" wine "$@" >/dev/null 2>&1 || status=$?
    [ "$status" = 124 ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    sync
    t1=$(bench_now)
    elapsed=$(bench_seconds "$t0" "$t1")
}

# has_entry: whether the prefix's registry (written out by the ended
# session) has an Apps & Features entry named "Bench App" for the user.
has_entry() {
    awk '/^\[/ { inEntry = index($0, "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\") == 1 }
        inEntry && $0 == "\"DisplayName\"=\"Bench App\"" { found = 1 }
        END { exit !found }' "$prefix/user.reg"
}

# What the setup programs' exit codes say.
declare -A meaning_of=([ours-1]="bad command line" [ours-2]="the setup file is damaged or incomplete"
    [ours-3]="the target folder is not usable" [ours-4]="the install run failed"
    [ours-5]="installed, but the install log or shortcuts could not be written"
    [peer-1]="cancelled or failed" [peer-2]="aborted by the script")

# install SIDE KIND RUN: installs SIDE's Setup.exe unattended into a fresh
# prefix and checks what it did; sets install_time. A failed or incomplete
# install ends the benchmark.
install() {
    local side=$1 kind=$2 run=$3 target f what="$1 $2, run $3"
    # Ours: the uninstaller and its install log; the peer's uninstaller
    # reads what to remove from itself.
    local written=(Uninstall.exe Uninstall.dat)
    [ "$side" = peer ] && written=(uninst.exe)
    fresh_prefix
    timed "$work/$side-$kind/Setup.exe" /S '/D=C:\bench\app'
    if [ "$status" = 124 ]; then
        echo "$what: Setup.exe returned $status (still running after $limit s: ended; does it know /S?)" >&2
        exit 1
    elif [ "$status" != 0 ]; then
        echo "$what: Setup.exe returned $status${meaning_of[$side-$status]:+ (${meaning_of[$side-$status]})}" >&2
        exit 1
    fi
    target=$prefix/drive_c/bench/app
    (cd "$target" 2>/dev/null && sha256sum --quiet --strict -c "$work/app.sha256" >&2) ||
        { echo "$what: the installed files differ from the application's" >&2; exit 1; }
    for f in "${written[@]}"; do
        [ -f "$target/$f" ] || { echo "$what: no $f in the installation folder" >&2; exit 1; }
    done
    has_entry || { echo "$what: no Apps & Features entry \"Bench App\" in the registry" >&2; exit 1; }
    install_time=$elapsed
    rm -rf "$prefix"
}

# Wine's own start and end in a fresh prefix, timed as an install is: a GUI
# program, so that Wine starts the same processes as for a setup program.
# On a busy machine it now and then ends with 1 (once in a dozen runs):
# such a run may have measured something else, so it is tried again (three
# times at most).
wine_alone() {
    local try
    for try in 1 2 3; do
        fresh_prefix
        timed rundll32.exe user32.dll,MessageBeep
        rm -rf "$prefix"
        [ "$status" = 0 ] && return
        echo "wine rundll32.exe user32.dll,MessageBeep returned $status (try $try of 3)" >&2
    done
    exit 1
}

declare -A build_of size_of runs_of median_of
kinds="stored zlib"
for kind in $kinds; do
    for side in $sides; do
        build "$side" "$kind"
        build_of[$side-$kind]=$build_time
        size_of[$side-$kind]=$setup_size
    done
done

copies=() alone=()
for run in $(seq "$runs"); do
    copies+=("$(bench_copy "$app" "$work/copy")")
    rm -rf "$work/copy"
    wine_alone
    alone+=("$elapsed")
    line="run $run: copy ${copies[-1]} s, wine alone $elapsed s"
    for kind in $kinds; do
        for side in $sides; do
            install "$side" "$kind" "$run"
            runs_of[$side-$kind]="${runs_of[$side-$kind]:-} $install_time"
            line+=", $side $kind $install_time s"
        done
    done
    echo "$line" >&2
done

copy_median=$(bench_median "${copies[@]}")
alone_median=$(bench_median "${alone[@]}")
for key in "${!runs_of[@]}"; do
    # (unquoted: the runs are words)
    # shellcheck disable=SC2086
    median_of[$key]=$(bench_median ${runs_of[$key]})
done

# versus KEY ARRAY: KEY's value in ARRAY as a ratio to the peer's, or "-".
versus() {
    local -n values=$2
    local kind=${1#*-}
    if [ -z "${values[peer-$kind]:-}" ] || [ -z "${values[$1]:-}" ]; then echo -; return; fi
    bench_ratio "${values[$1]}" "${values[peer-$kind]}"
}

nsis_version=$(makensis -VERSION)
table() {
    local kind side key run_list name
    echo "Application: $count files of $size bytes ($total bytes), half text-like, half random;" \
        "$runs runs; $(wine --version), makensis $nsis_version; load average before the table:" \
        "$(cut -d' ' -f1-3 /proc/loadavg)."
    echo
    echo "| Setup.exe | build (s) | size (bytes) | install, runs (s) | install, median (s) |" \
        "build ÷ peer | size ÷ peer | install ÷ peer | install ÷ copy |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for kind in $kinds; do
        for side in $sides; do
            key=$side-$kind
            name="ours, $kind"
            [ "$side" = peer ] && name="NSIS, $kind"
            run_list=${runs_of[$key]# }
            echo "| $name | ${build_of[$key]} | ${size_of[$key]} | $run_list | ${median_of[$key]} |" \
                "$(versus "$key" build_of) | $(versus "$key" size_of) | $(versus "$key" median_of) |" \
                "$(bench_ratio "${median_of[$key]}" "$copy_median") |"
        done
    done
    echo "| cp -r + sync (no Wine) | | | ${copies[*]} | $copy_median | | | | 1.00 |"
    echo "| Wine alone (rundll32.exe user32.dll,MessageBeep) | | | ${alone[*]} | $alone_median | | | | |"
}
mkdir -p build/bench
table | tee build/bench/peer.md
