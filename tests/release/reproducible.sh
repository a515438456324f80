#!/bin/bash
# Builds the release twice from this checkout, in two fresh build folders, and checks that the
# two archives are the same bytes (scripts/release.sh: both programs built, tested under Wine
# and packed in each).
#   reproducible.sh [scratch folder, default build/reproducible]
# On a difference it names the files inside the archives that differ. Exits non-zero then.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1
scratch=$(realpath -m "${1:-build/reproducible}")
rm -rf "$scratch"
mkdir -p "$scratch" || exit 1

for run in first second; do
  echo "reproducible.sh: release build $run in $scratch/$run (log: $scratch/$run.log)"
  if ! bash scripts/release.sh --build-root "$scratch/$run" >"$scratch/$run.log" 2>&1; then
    tail -n 30 "$scratch/$run.log"
    echo "FAILED: the $run release build"
    exit 1
  fi
done

first=$(cat "$scratch/first/SHA256SUMS.txt")
second=$(cat "$scratch/second/SHA256SUMS.txt")
echo "first:  $first"
echo "second: $second"
if [ "$first" = "$second" ]; then
  echo "ok: the two release builds give the same archive"
  rm -rf "$scratch/first" "$scratch/second"
  exit 0
fi
echo "FAILED: the two release builds give different archives"
for run in first second; do
  mkdir -p "$scratch/unpacked-$run"
  (cd "$scratch/unpacked-$run" && cmake -E tar xf "$scratch/$run"/*.zip)
done
diff -r "$scratch/unpacked-first" "$scratch/unpacked-second"
(cd "$scratch" && zipinfo first/*.zip >first.list; zipinfo second/*.zip >second.list; diff first.list second.list)
exit 1
