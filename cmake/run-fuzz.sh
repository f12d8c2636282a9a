#!/bin/sh
# The long fuzz runs: every fuzz case of every test executable in the bin folder ($1),
# its rounds multiplied by ELVANE_FUZZ_SCALE (default 50), cases left out of `make test`
# included. The seeds are the short runs' own, so a failure names a mutant that a short
# run with the same scale makes again. Needs the Wine session `make fuzz` starts.
bin=${1:?bin folder}
export ELVANE_FUZZ_SCALE=${ELVANE_FUZZ_SCALE:-50}
status=0
for exe in "$bin"/*_tests.exe; do
    name=$(basename "$exe")
    out=$( (cd "$bin" && sh ../wine-run.sh "$name" --gtest_filter='*Fuzz*:*Fuzz*/*' --gtest_also_run_disabled_tests) 2>&1) || {
        status=1
        printf '%s\n' "$out" | grep -E '^\[  (FAILED|PASSED)|Failure|round' | head -40
        echo "fuzz: $name FAILED"
        continue
    }
    ran=$(printf '%s\n' "$out" | sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from.*/\1/p' | tail -1)
    [ "${ran:-0}" -gt 0 ] && echo "fuzz: $name passed $ran case(s)"
done
exit $status
