#!/usr/bin/env bash
# Second command of the README: every test, native and under Wine.
# Fails when any test fails, when a suite ran no test, or when a test was
# skipped (a Wine suite that could not run is a failure, not a pass).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
start=$(date +%s)

bash scripts/build.sh --all || { echo "build failed"; exit 1; }

total_passed=0
total_failed=0
failed_suites=()

run_suite() { # name, ctest args...
    local name=$1; shift
    local log=build/test-$name.log
    echo "== $name"
    ctest "$@" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local line passed failed total
    line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$line" ]; then
        echo "$name: ran no test"
        failed_suites+=("$name(no tests)")
        return
    fi
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((total - failed))
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    if [ "$total" -eq 0 ]; then failed_suites+=("$name(no tests)"); fi
    if grep -qE 'The following tests did not run|\*\*\*Skipped|\[  SKIPPED \]' "$log"; then
        failed_suites+=("$name(skipped tests)")
    fi
    if [ "$rc" -ne 0 ] || [ "$failed" -ne 0 ]; then failed_suites+=("$name"); fi
}

run_suite native --test-dir build/native
run_suite sanitize --test-dir build/sanitize

if ! command -v wine >/dev/null; then
    echo "wine is not installed: the Wine suite cannot run"
    failed_suites+=("wine(not installed)")
else
    # Imports of every Windows program: system DLLs only.
    if ! bash tests/wine/check-imports.sh build/win; then
        failed_suites+=("imports")
        total_failed=$((total_failed + 1))
    else
        total_passed=$((total_passed + 1))
    fi
    run_suite wine --test-dir build/win -L wine
fi

echo
echo "Test run took $(( $(date +%s) - start )) s."
if ((${#failed_suites[@]})); then
    echo "Failed: ${failed_suites[*]}"
fi
echo "all suites: $total_passed passed, $total_failed failed"
((${#failed_suites[@]} == 0))
