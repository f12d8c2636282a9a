#!/bin/sh
# Extracts the archives that lh4_archive_writer makes with Debian's lhasa and compares
# every member byte for byte with the original. Fails when lhasa is missing.
# Usage: lhasa_crosscheck.sh <wine runner> <lh4_archive_writer.exe> <work folder>
set -eu
runner=$1 writer=$2 work=$3
lhasa=$(command -v lhasa || true)
if [ -z "$lhasa" ]; then
  echo "FAIL: lhasa is not installed (Debian package lhasa)" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work/extracted"
cd "$work"
"$runner" "$writer"
count=0
for archive in *.lzh; do
  name=${archive%.lzh}
  (cd extracted && "$lhasa" xq "../$archive") || { echo "FAIL: lhasa rejected $archive" >&2; exit 1; }
  cmp "extracted/$name.dat" "$name.bin" || { echo "FAIL: $name differs after lhasa" >&2; exit 1; }
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL: no archives written" >&2; exit 1; }
echo "lhasa extracted $count archives identically"
