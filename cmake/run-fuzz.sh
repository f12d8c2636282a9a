#!/bin/sh
# `make fuzz`: every fuzz target for its time budget, each printing its inputs, its seed
# and its result.
#   - In-process targets: every fuzz case of every test program (a test whose name holds
#     "Fuzz" or "Mutated"), run under Wine again and again, each run with the next seed,
#     until the target's budget is spent. The seed is mixed into every Mutator, so each
#     seed makes other mutants, and the same seed the same ones.
#   - Native targets: the libFuzzer programs in the native fuzz build folder, each for its
#     budget, from its corpus in the tree (fuzz/corpus/NAME) and what earlier runs found.
# A failing input is kept under BUILD/fuzz-failures and printed with the command that
# replays it. Needs the Wine session `make fuzz` starts.
#
# Arguments: the build folder. Environment: FUZZ_SEED (default: from the clock),
# FUZZ_SECONDS (each target's budget, default 60), FUZZ_ONLY (a pattern: only targets
# whose name matches, by grep -E), ELVANE_FUZZ_SCALE (rounds per in-process run).
build=$(cd "${1:?build folder}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
native=$build/native-fuzz
failures=$build/fuzz-failures
seed=${FUZZ_SEED:-$(( $(date +%s%N) % 4294967295 + 1 ))}
budget=${FUZZ_SECONDS:-60}
only=${FUZZ_ONLY:-.}
# One in-process run that outlives this is a hang (the short runs take seconds).
hang=$(( budget > 300 ? budget + 60 : 360 ))
whole_start=$(date +%s)
mkdir -p "$failures"
echo "fuzz: seed $seed, $budget s per target (FUZZ_SEED=$seed makes this run again)"
status=0
cases=0 failed_cases=0

# The cases of one test program, as Suite.Name lines.
list_cases() {
    (cd "$bin" && sh ../wine-run.sh "$1" --gtest_list_tests --gtest_filter='*Fuzz*:*Mutated*' --gtest_also_run_disabled_tests) 2>/dev/null |
        tr -d '\r' | awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }'
}

run_case() {
    exe=$1 case=$2
    start=$(date +%s) runs=0 inputs=0 run_seed=$seed result=passed
    inflight=$failures/in-flight-$$
    while :; do
        log=$( (cd "$bin" && ELVANE_FUZZ_SEED=$run_seed ELVANE_FUZZ_INPUT=$inflight \
                timeout -k 10 $hang sh ../wine-run.sh "$exe" --gtest_filter="$case" --gtest_also_run_disabled_tests) 2>&1)
        code=$?
        runs=$((runs + 1))
        made=$(printf '%s\n' "$log" | tr -d '\r' | awk '/^fuzz-inputs: / { sum += $2 } END { print sum + 0 }')
        inputs=$((inputs + ${made:-0}))
        if [ $code -ne 0 ]; then
            [ $code -eq 124 ] || [ $code -eq 137 ] && result="HANG (no end in $hang s)" || result="FAILED (exit $code)"
            kept=$failures/$(printf '%s' "$exe-$case" | tr -c 'A-Za-z0-9._-' '_')-$run_seed.bin
            [ -f "$inflight" ] && mv "$inflight" "$kept"
            # The whole output is kept: a run that ends without a test's failure line (a
            # process that exits on its own) shows why only there.
            printf '%s\n' "$log" | tr -d '\r' >"${kept%.bin}.log"
            printf '%s\n' "$log" | tr -d '\r' | grep -E 'Failure|round|Expected|Which is|error|exited|Unhandled|^=>0 0x|^ +[0-9]+ 0x' | head -30
            echo "fuzz:   input in flight: $kept"
            echo "fuzz:   output: ${kept%.bin}.log"
            echo "fuzz:   replay: (cd $bin && ${ELVANE_FUZZ_SCALE:+ELVANE_FUZZ_SCALE=$ELVANE_FUZZ_SCALE }ELVANE_FUZZ_SEED=$run_seed sh ../wine-run.sh $exe --gtest_filter=$case)"
            status=1
            failed_cases=$((failed_cases + 1))
            break
        fi
        # A case that draws no input is a fixed regression case: another seed adds nothing.
        [ "$inputs" -eq 0 ] && break
        [ $(( $(date +%s) - start )) -ge "$budget" ] && break
        run_seed=$((run_seed + 1))
    done
    rm -f "$inflight"
    last=""
    [ "$run_seed" != "$seed" ] && last="..$run_seed"
    echo "fuzz: $exe $case: $inputs inputs in $runs run(s), $(( $(date +%s) - start )) s, seed $seed$last: $result"
}

run_native() {
    target=$1 name=${1#fuzz_}
    corpus=$build/fuzz-corpus/$name
    mkdir -p "$corpus" "$failures/$name"
    log=$failures/$name.log
    seeds=$source/fuzz/corpus/$name
    # The images the reader's target keeps are the running target's seeds too.
    [ "$name" = image_run ] && seeds="$seeds $source/fuzz/corpus/module_image"
    # New finds go into the first folder (kept in the build), the tree's seeds are read.
    "$native/$target" -seed=$seed -max_total_time="$budget" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$failures/$name/" "$corpus" $seeds >"$log" 2>&1
    code=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ $code -eq 0 ]; then
        echo "fuzz: native $name: ${execs:-0} inputs, seed $seed: passed"
    else
        status=1
        found=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
        grep -E 'ERROR|fuzz check|SUMMARY|#[0-9]+ 0x' "$log" | head -12
        echo "fuzz: native $name: ${execs:-?} inputs, seed $seed: FAILED (log $log)"
        [ -n "$found" ] && echo "fuzz:   input: $found" && echo "fuzz:   replay: $native/$target $found"
    fi
}

# The native targets run beside the Wine ones, in the background; their lines follow.
native_lines=$failures/native-lines-$$
: >"$native_lines"
if [ -d "$native" ]; then
    (
        for program in "$native"/fuzz_*; do
            [ -x "$program" ] || continue
            target=$(basename "$program")
            echo "native ${target#fuzz_}" | grep -Eq -- "$only" || continue
            run_native "$target"
        done
        exit $status
    ) >"$native_lines" 2>&1 &
    native_job=$!
fi

for exe in "$bin"/*_tests.exe; do
    [ -f "$exe" ] || continue
    name=$(basename "$exe")
    for case in $(list_cases "$name"); do
        echo "$name $case" | grep -Eq -- "$only" || continue
        run_case "$name" "$case"
        cases=$((cases + 1))
    done
done

if [ -n "${native_job:-}" ]; then
    wait "$native_job" || status=1
    cat "$native_lines"
fi
natives=$(grep -c '^fuzz: native [^ ]*: ' "$native_lines")
failed_natives=$(grep -c '^fuzz: native .*: FAILED' "$native_lines")
rm -f "$native_lines"
whole=$(( $(date +%s) - whole_start ))
echo "fuzz: $cases in-process case(s) ($failed_cases failed), $natives native target(s) ($failed_natives failed)," \
     "whole run $whole s ($((whole / 60)) min $((whole % 60)) s), seed $seed"
exit $status
