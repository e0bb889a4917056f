#!/bin/sh
# flaky.sh [N]: runs every test of the presets (PRESETS, as the Makefile
# gives them) N times (10 unless given), pinned to two cores as a small CI
# machine is, and lists each failure with its run, its test and the first
# lines of what it said. LOAD busy loops (none unless set) share those two
# cores for the whole time, as a CI machine's neighbours do. The fuzz targets
# run FUZZ_SECONDS each (10 unless set): they look for faults in the program,
# not in the suite. Exits with 1 if any run failed.
set -u
runs=${1:-10}
presets=${PRESETS:-linux-asan linux windows web}
load=${LOAD:-0}
export FUZZ_SECONDS="${FUZZ_SECONDS:-10}"

# A run's ctest goes in the background, in a session of its own (setsid
# execs it in place: its process ID is its group's), so that an end from
# outside is taken at once and ends its tests too.
neighbours=
tests=
trap 'kill $neighbours 2>/dev/null; [ -z "$tests" ] || kill -- "-$tests" 2>/dev/null' EXIT
trap 'exit 130' INT TERM
while [ "$load" -gt 0 ]; do
    taskset -c 0,1 sh -c 'while :; do :; done' &
    neighbours="$neighbours $!"
    load=$((load - 1))
done
logs=build/flaky
rm -rf "$logs"
mkdir -p "$logs"
failed=0
i=1
while [ "$i" -le "$runs" ]; do
    for preset in $presets; do
        log="$logs/run$i-$preset.log"
        setsid taskset -c 0,1 ctest --preset "$preset" >"$log" 2>&1 </dev/null &
        tests=$!
        wait "$tests"
        status=$?
        tests=
        if [ "$status" -eq 0 ]; then
            echo "run $i $preset: passed ($(grep -o 'Total Test time (real) = *[0-9.]* sec' "$log" | tr -s ' '))"
        else
            failed=$((failed + 1))
            echo "run $i $preset: FAILED"
            grep -E '^ *[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception)' "$log" |
                sed 's/^/    /'
            grep -E -m 5 '^(AssertionError|winesession\.Failure|.*Failure$|.*: error:|FAIL:)' "$log" |
                sed 's/^/      /'
        fi
    done
    i=$((i + 1))
done
echo "$failed failed runs of $((runs * $(echo "$presets" | wc -w))) beside ${LOAD:-0} busy loops;" \
    "logs in $logs"
[ "$failed" -eq 0 ]
