#!/bin/sh
# Times the lhasa reference decoder on the stream lh4_bench.exe coded (run from the
# benchmark folder after it), checks lhasa's output against the corpus, and prints its
# speed beside ours. Fails when lhasa does not decode our stream to the corpus.
[ -f lh4_bench.lzh ] && [ -f lh4_bench.bin ] || { echo "lh4_bench.exe has not run"; exit 1; }
best=""
for run in 1 2 3; do
  start=$(date +%s.%N)
  lha pq lh4_bench.lzh > lh4_bench.out || { echo "lhasa failed"; exit 1; }
  end=$(date +%s.%N)
  best=$(echo "$start $end $best" | awk '{t=$2-$1; if ($3=="" || t<$3) print t; else print $3}')
done
cmp -s lh4_bench.out lh4_bench.bin || { echo "lhasa decodes our stream to other bytes"; exit 1; }
bytes=$(wc -c < lh4_bench.bin)
ours=$(cat lh4_bench.txt)
echo "$bytes $best $ours" | awk '{printf "lhasa decode %.1f MB/s, ours %.1f MB/s (%.2f x lhasa)\n", $1/1e6/$2, $3, $3/($1/1e6/$2)}'
rm -f lh4_bench.out
