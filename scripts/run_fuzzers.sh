#!/bin/sh
# Runs every fuzz target of a fuzz build for a number of seconds, several at
# a time, each from a scratch copy of its seeds (tests/fuzz/seeds/<name>/).
#   scripts/run_fuzzers.sh <fuzz build folder> [seconds] [parallel runs]
# A target may hold its own libFuzzer flags in tests/fuzz/<name>.options
# (whitespace-separated), given after the common ones so that they win:
# tighter time and memory limits, a longer input.
# Fails when any target finds a crash, a timeout or an input past the
# memory limit; the input that caused it is kept under
# <build>/fuzz-runs/crashes/, and the run's log names it.
set -u

build=${1:?usage: run_fuzzers.sh <fuzz build folder> [seconds] [parallel runs]}
seconds=${2:-60}
parallel=${3:-$(nproc 2>/dev/null || echo 2)}
top=$(cd "$(dirname "$0")/.." && pwd)
runs="$build/fuzz-runs"

targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
if [ -z "$targets" ]; then
    echo "run_fuzzers: no fuzz targets in $build/tests/fuzz" >&2
    exit 1
fi

rm -rf "$runs/corpus" "$runs/logs" "$runs/status"
mkdir -p "$runs/corpus" "$runs/logs" "$runs/status" "$runs/crashes"

# One run: copy the seeds, fuzz, record the exit status.
run_one() {
    target=$1
    name=$(basename "$target" _fuzz)
    corpus="$runs/corpus/$name"
    mkdir -p "$corpus"
    if [ -d "$top/tests/fuzz/seeds/$name" ]; then
        cp "$top/tests/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null
    fi
    options=""
    if [ -f "$top/tests/fuzz/$name.options" ]; then
        options=$(cat "$top/tests/fuzz/$name.options")
    fi
    # shellcheck disable=SC2086
    "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 $options \
        -artifact_prefix="$runs/crashes/$name-" -print_final_stats=1 \
        "$corpus" >"$runs/logs/$name.log" 2>&1
    echo $? >"$runs/status/$name"
}

count=0
for target in $targets; do
    run_one "$target" &
    count=$((count + 1))
    if [ "$count" -ge "$parallel" ]; then
        wait
        count=0
    fi
done
wait

failed=0
for target in $targets; do
    name=$(basename "$target" _fuzz)
    status=$(cat "$runs/status/$name" 2>/dev/null || echo missing)
    runs_done=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$runs/logs/$name.log" | grep -o '[0-9]*$')
    if [ "$status" = 0 ]; then
        echo "fuzz $name: ok (${runs_done:-?} inputs)"
    else
        failed=1
        echo "fuzz $name: FAILED (exit $status), log $runs/logs/$name.log"
        grep -E 'ERROR|SUMMARY|Test unit written|artifact_prefix' "$runs/logs/$name.log" | head -n 8
    fi
done
exit $failed
