#!/bin/sh
# Runs every benchmark executable of the output folder under Wine, from that folder, so
# each finds the libraries beside itself, then every *_bench.sh there natively. Fails
# when any benchmark fails (a wrong checksum).
bin=${1:?usage: run-benchmarks.sh BINDIR}
wine64="$(cd "$(dirname "$0")" && pwd)/wine64.sh"
cd "$bin" || exit 1
status=0
found=0
for b in *_bench.exe; do
  [ -e "$b" ] || continue
  found=1
  echo "== $b"
  sh "$wine64" "$b" || { echo "$b failed"; status=1; }
done
# Native halves of benchmarks (an outside tool timed on what an executable left behind).
for b in *_bench.sh; do
  [ -e "$b" ] || continue
  echo "== $b"
  sh "$b" || { echo "$b failed"; status=1; }
done
[ "$found" = 1 ] || { echo "no benchmarks were built"; exit 1; }
exit $status
