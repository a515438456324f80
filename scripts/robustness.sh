#!/bin/bash
# Builds the 64- and the 32-bit game with the robustness driver, runs the whole robustness suite
# under Wine (hostile picture files through the real open-file dialog, provoked faults, the soak)
# and writes docs/robustness.md from its results. Exits non-zero when a build or a run failed;
# the report is written either way.
#   bash scripts/robustness.sh
# TARVEL_ROBUSTNESS_BUILD   folder for the two build trees (default build/), as robustness-win64
#                           and robustness-win32 in it
# TARVEL_ROBUSTNESS_JOBS    robustness tests at once in each tree (default: half the cores, 2 to 8)
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh

Stage "dependencies"
bash scripts/install-deps.sh || exit 1

cores=$(nproc)
jobs=$(JobCount "${TARVEL_ROBUSTNESS_JOBS:-$((cores / 2))}")
builds=${TARVEL_ROBUSTNESS_BUILD:-$PWD/build}
mkdir -p "$builds" || exit 1
builds=$(cd "$builds" && pwd)

failed=()
trees=()
for preset in win64 win32; do
  tree=$builds/robustness-$preset
  Stage "configure and build: $preset in $tree"
  if cmake --preset "$preset" -B "$tree" -DTARVEL_ROBUSTNESS_TESTS=ON -DTARVEL_ROBUSTNESS_FULL=ON &&
     cmake --build "$tree" -j "$cores"; then
    trees+=("$tree")
  else
    failed+=("build of $preset")
  fi
done

# Both trees at once: each run has its own prefix copy and display.
Stage "robustness runs: ${trees[*]}"
pids=()
for tree in "${trees[@]}"; do
  rm -rf "$tree"/wine-artifacts/robustness.*
  ctest --test-dir "$tree" -L robustness -j "$jobs" --output-on-failure >"$tree/robustness-ctest.txt" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("robustness runs in ${trees[$i]}")
  tail -n 25 "${trees[$i]}/robustness-ctest.txt"
  # The soak's log holds Wine's trace of every GDI object, some 300 MB: kept, compressed.
  trace=${trees[$i]}/wine-artifacts/robustness.soak/wine-stderr.txt
  [ -f "$trace" ] && gzip -f "$trace"
done

Stage "report"
bash tests/robustness/write-report.sh docs/robustness.md "${trees[@]}" && echo "wrote docs/robustness.md" ||
  failed+=("report")

if [ ${#failed[@]} -gt 0 ]; then
  printf 'robustness.sh: failed: %s\n' "${failed[*]}" >&2
  exit 1
fi
exit 0
