#!/usr/bin/env bash
# Parts the benchmark scripts share: the application they install, the copy
# it is measured against, and the arithmetic of times. Sourced.

# bench_now: seconds since the epoch, with nanoseconds.
bench_now() { date +%s.%N; }

# bench_seconds T0 T1: the time from T0 to T1 in seconds, two decimals.
bench_seconds() { echo "$2 - $1" | bc -l | xargs printf '%.2f\n'; }

# bench_ratio A B: A / B, two decimals; "-" unless both are above zero (a
# time less another can be noise at or below zero).
bench_ratio() {
    if [ "$(echo "$1 <= 0 || $2 <= 0" | bc -l)" = 1 ]; then echo -; return; fi
    echo "$1 / $2" | bc -l | xargs printf '%.2f\n'
}

# bench_median VALUE...: the middle value (the lower middle for an even count).
bench_median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# make_bench_files DIR [COUNT [SIZE]]: the benchmark's application, COUNT
# files of SIZE bytes (default 40 of 5 MB, 200 MB), half of them text-like
# (textNN.txt: lines of words in changing order, the same on every call),
# half random (randomNN.bin).
make_bench_files() {
    local dir=$1 count=${2:-40} size=${3:-5242880} half i
    half=$((count / 2))
    mkdir -p "$dir"
    echo "making $count files of $size bytes..." >&2
    for i in $(seq -w 1 "$half"); do
        # (awk is cut off by head: its broken pipe is expected.)
        { awk -v seed="$i" -v size="$size" 'BEGIN { srand(seed); split("the of install file setup wizard page \
            bytes tulip writer data program window drive folder copy run", w, " "); n = 0;
            while (n < size) { line = ""; for (k = 0; k < 12; k++) line = line w[int(rand() * 17) + 1] " ";
                line = line int(rand() * 100000) "\n"; printf "%s", line; n += length(line) } }' || true; } |
            head -c "$size" > "$dir/text$i.txt"
    done
    for i in $(seq -w 1 $((count - half))); do
        head -c "$size" /dev/urandom > "$dir/random$i.bin"
    done
}

# bench_copy SOURCE TARGET: seconds for `cp -r SOURCE TARGET` and the `sync`
# that writes the copy out (after a `sync` of whatever was pending).
bench_copy() {
    local t0 t1
    sync
    t0=$(bench_now)
    cp -r "$1" "$2"
    sync
    t1=$(bench_now)
    bench_seconds "$t0" "$t1"
}
