#!/usr/bin/env bash
# The two set-up commands of the README:
#   tools/run.sh game [pimbora options]   install what is missing, build, run the game on the placeholder pack
#   tools/run.sh test                     install what is missing, build and run every test:
#                                         plain, under AddressSanitizer+UBSan, the threaded ones under TSan,
#                                         and every fuzz target for a short fixed number of runs (tools/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
shift || true
jobs=$(nproc)

bash tools/install-deps.sh

case "$mode" in
game)
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target pimbora
    exec build/default/tools/pimbora "$@"
    ;;
test)
    summary=()
    passed=0
    failed=0
    for preset in default asan tsan; do
        echo "=== $preset ==="
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$jobs"
        log=$(mktemp)
        status=0
        ctest --preset "$preset" 2>&1 | tee "$log" || status=$?
        line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
        if [ -n "$line" ]; then
            total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
            bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
            passed=$((passed + total - bad))
            failed=$((failed + bad))
            summary+=("$preset: $line")
        elif ! grep -q 'No tests were found' "$log"; then
            failed=$((failed + 1))
            summary+=("$preset: ctest did not finish")
        fi
        rm -f "$log"
        if [ "$status" -ne 0 ]; then failed=$((failed > 0 ? failed : 1)); fi
    done
    echo "=== fuzz ==="
    if command -v clang++ >/dev/null 2>&1; then
        log=$(mktemp)
        status=0
        bash tools/fuzz.sh check 2>&1 | tee "$log" || status=$?
        line=$(grep -E '^fuzz: [0-9]+ targets passed, [0-9]+ failed' "$log" | tail -n 1 || true)
        if [ -n "$line" ]; then
            good=$(sed -E 's/^fuzz: ([0-9]+) targets passed.*/\1/' <<<"$line")
            bad=$(sed -E 's/.*passed, ([0-9]+) failed.*/\1/' <<<"$line")
            passed=$((passed + good))
            failed=$((failed + bad))
            summary+=("$line")
        else
            failed=$((failed + 1))
            summary+=("fuzz: the fuzz stage did not finish")
        fi
        rm -f "$log"
        if [ "$status" -ne 0 ]; then failed=$((failed > 0 ? failed : 1)); fi
    else
        summary+=("fuzz: skipped, clang++ is not installed")
    fi
    printf '%s\n' "${summary[@]}"
    echo "tests: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    ;;
*)
    echo "usage: tools/run.sh game [options] | tools/run.sh test" >&2
    exit 2
    ;;
esac
