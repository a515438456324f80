#!/bin/bash
# Builds the release twice from this checkout, in two fresh build folders, and checks that the
# two archives and their package-manager manifests are the same bytes (scripts/release.sh: both
# programs built, tested under Wine and packed in each, the manifests written and checked).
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

# The archive's sum, and the sums of the manifests.
Sums() { (cd "$1" && cat SHA256SUMS.txt && find winget scoop -type f | LC_ALL=C sort | xargs sha256sum); }
first=$(Sums "$scratch/first")
second=$(Sums "$scratch/second")
echo "first:"
echo "$first" | sed 's/^/  /'
echo "second:"
echo "$second" | sed 's/^/  /'
if [ -n "$first" ] && [ "$first" = "$second" ]; then
  echo "ok: the two release builds give the same archive and manifests"
  rm -rf "$scratch/first" "$scratch/second"
  exit 0
fi
echo "FAILED: the two release builds give different archives or manifests"
for run in first second; do
  mkdir -p "$scratch/unpacked-$run"
  (cd "$scratch/unpacked-$run" && cmake -E tar xf "$scratch/$run"/*.zip)
done
diff -r "$scratch/unpacked-first" "$scratch/unpacked-second"
for manifests in winget scoop; do
  diff -r "$scratch/first/$manifests" "$scratch/second/$manifests"
done
(cd "$scratch" && zipinfo first/*.zip >first.list; zipinfo second/*.zip >second.list; diff first.list second.list)
exit 1
