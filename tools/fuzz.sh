#!/usr/bin/env bash
# The libFuzzer targets of fuzz/, built by the fuzz preset (clang, ASan + UBSan):
#   tools/fuzz.sh check                 build, then run every target for its fixed number of runs from
#                                       its seeds, several at once; fails on any report (crash,
#                                       sanitizer report, leak, time-out, out-of-memory)
#   tools/fuzz.sh TARGET SECONDS [...]  build, then fuzz one target for that long, keeping the inputs it
#                                       finds in build/fuzz/corpus/TARGET; further arguments go to libFuzzer
# A report leaves the input that caused it in build/fuzz/artifacts/; replay it with
#   build/fuzz/fuzz/fuzz_TARGET build/fuzz/artifacts/TARGET-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs per target in the check: about 20 s each on one core of the development machine.
declare -A check_runs=(
    [strings]=30000
    [spreadsheet]=60000
    [settings]=30000
    [catalogue_json]=40000
    [xml_lists]=12000
    [atlas]=400000
    [skeleton_json]=60000
    [skeleton_binary]=200000
    [image]=25000
)
targets=(strings spreadsheet settings catalogue_json xml_lists atlas skeleton_json skeleton_binary image)
bin=build/fuzz/fuzz
artifacts=build/fuzz/artifacts
# Per input: 10 s at most, 2 GiB at most (the pixel and content caps keep honest inputs far below).
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048)

# The check builds the whole preset (so the product also builds warning-free under clang); a long
# run only what the targets need.
build() {
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}" "$@"
}

seed_dirs() {
    local target=$1
    for dir in fuzz/corpus/"$target" "$bin"/seeds/"$target"; do
        if [ -d "$dir" ]; then echo "$dir"; fi
    done
}

check() {
    local jobs=${FUZZ_JOBS:-$(nproc)}
    local logs work
    logs=$(mktemp -d)
    work=$(mktemp -d)
    mkdir -p "$artifacts"
    local start=$SECONDS
    for target in "${targets[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
        mkdir -p "$work/$target"
        (
            status=0
            # shellcheck disable=SC2046
            "$bin/fuzz_$target" "${limits[@]}" -seed=1 -runs="${check_runs[$target]}" -max_total_time=120 \
                -artifact_prefix="$artifacts/$target-" "$work/$target" $(seed_dirs "$target") \
                >"$logs/$target.log" 2>&1 || status=$?
            echo "$status" >"$logs/$target.status"
        ) &
    done
    wait
    local passed=0 failed=0
    for target in "${targets[@]}"; do
        local status
        status=$(cat "$logs/$target.status")
        if [ "$status" -eq 0 ]; then
            passed=$((passed + 1))
            echo "fuzz $target: no report ($(grep -Eo '^Done [0-9]+ runs in [0-9]+ second' "$logs/$target.log" | tail -n 1 || true))"
        else
            failed=$((failed + 1))
            echo "fuzz $target: REPORT (exit $status); the end of its log:"
            tail -n 60 "$logs/$target.log" | sed 's/^/    /'
        fi
    done
    rm -rf "$logs" "$work"
    echo "fuzz: $passed targets passed, $failed failed in $((SECONDS - start)) s"
    [ "$failed" -eq 0 ]
}

case "${1:-}" in
check)
    build
    check
    ;;
"" | -h | --help)
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    [ -n "${1:-}" ]
    ;;
*)
    target=$1
    seconds=${2:?"usage: tools/fuzz.sh TARGET SECONDS"}
    shift 2
    if [ -z "${check_runs[$target]:-}" ]; then
        echo "unknown target '$target'; targets: ${targets[*]}" >&2
        exit 2
    fi
    build --target fuzz_targets
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus" "$artifacts"
    # shellcheck disable=SC2046
    exec "$bin/fuzz_$target" "${limits[@]}" -max_total_time="$seconds" -artifact_prefix="$artifacts/$target-" \
        "$@" "$corpus" $(seed_dirs "$target")
    ;;
esac
