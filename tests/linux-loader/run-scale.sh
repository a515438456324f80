#!/bin/bash
# One supervised run of the Linux edition's loading at scale, in a private temporary folder that
# is checked and removed afterwards; faulting inputs are copied into the regressions folder.
#   run-scale.sh <driver> <seed folder> <regressions folder> <count> <seed> <out folder>
set -u
driver=$1 seeds=$2 regressions=$3 count=$4 seed=$5 out=$6
rm -rf "$out"
mkdir -p "$out"
scratch=$(mktemp -d /tmp/tv.XXXXXX) || exit 2
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch "$driver" scale "$seeds" "$regressions" "$out/files" "$count" "$seed" "$out/results.tsv" \
  "$out/findings" | tee "$out/summary.txt"
status=${PIPESTATUS[0]}
for file in "$out"/findings/*; do
  [ -f "$file" ] || continue
  cp "$file" "$regressions/"
  echo "run-scale: finding kept as $regressions/$(basename "$file")"
done
# The damaged files take gigabytes in the long run; the findings are kept above.
rm -rf "$out/files"
if [ -n "$(ls -A "$scratch")" ]; then
  echo "run-scale: left in the temporary folder: $(ls -A "$scratch")"
  status=1
fi
exit "$status"
