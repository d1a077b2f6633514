#!/usr/bin/env bash
# Runs one fuzz target for a long time and prints what it did:
#
#     bash bench/fuzz_long.sh TARGET MINUTES      e.g. bash bench/fuzz_long.sh fuzz_zlib 10
#
# The target is built in build/sanitize (scripts/build.sh configures it). Its
# working corpus lives in build/fuzz-long/TARGET/corpus: the committed seeds
# of tests/fuzz/corpus/TARGET are copied in, and what earlier runs found
# stays, so runs add up; the committed corpus is never changed. A crash,
# a timeout (an input that runs longer than 25 s: a hang) or an input that
# needs more than 2 GB is saved in build/fuzz-long/TARGET/ as crash-*,
# timeout-* or oom-*, with the fuzzer's log beside it (log.txt). The last
# line gives the target, its executions per second, the run's length, the
# corpus (inputs, bytes), the coverage (points and features) and what was found.
# One run takes one core; the machine's other users decide how many to run
# side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: bench/fuzz_long.sh TARGET MINUTES}
minutes=${2:?usage: bench/fuzz_long.sh TARGET MINUTES}
seeds=tests/fuzz/corpus/$target
[ -d "$seeds" ] || { echo "no seed corpus $seeds: not a fuzz target" >&2; exit 2; }

cmake --build build/sanitize --target "$target" >/dev/null
work=build/fuzz-long/$target
mkdir -p "$work/corpus"
cp -n "$seeds"/* "$work/corpus/" 2>/dev/null || true
before=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)

start=$(date +%s)
set +e
"build/sanitize/tests/fuzz/$target" -max_total_time=$((minutes * 60)) -max_len=70000 -rss_limit_mb=2048 \
    -timeout=25 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" >"$work/log.txt" 2>&1
rc=$?
set -e
seconds=$(($(date +%s) - start))

runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$work/log.txt" | tail -n 1)
if [ -z "$runs" ]; then  # ended by a finding: the last status line counts
    runs=$(grep -oE '^#[0-9]+' "$work/log.txt" | tail -n 1 | tr -d '#')
fi
status=$(grep -E '^#[0-9]+.*cov: ' "$work/log.txt" | tail -n 1)
cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$status")
ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$status")
inputs=$(find "$work/corpus" -type f | wc -l)
bytes=$(du -sb "$work/corpus" | cut -f1)
after=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
found="nothing"
if [ "$rc" -ne 0 ] || [ "$after" -gt "$before" ]; then
    found="$((after - before)) new finding(s), exit $rc: see $work/log.txt"
fi
echo "$target: $((${runs:-0} / (seconds > 0 ? seconds : 1))) execs/s, ${runs:-0} runs in ${seconds} s, corpus $inputs inputs ($bytes bytes), cov ${cov:-?} ft ${ft:-?}, found: $found"
