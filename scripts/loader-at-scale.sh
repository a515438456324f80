#!/bin/bash
# The long run of the loader against hostile and real files, in both games, under Wine:
#   - the loader in-process (tests/formats/loader_scale.cpp): N damaged copies of the real seed
#     pictures per build (default 20000; cuts, bit flips, byte runs, chunk swaps, header field
#     edits, fixed seed) and the kept regression cases, each checked, crashes and hangs recorded;
#   - every real picture of the Debian picture packages through the real game's open-file dialog.
# Rewrites its own section of docs/robustness.md with the figures. Exits non-zero when a run failed.
#   bash scripts/loader-at-scale.sh [files per build]
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh
files=${1:-20000}
case $files in '' | *[!0-9]*) Die "usage: bash scripts/loader-at-scale.sh [files per build]" ;; esac

Stage "dependencies"
bash scripts/install-deps.sh || exit 1

failed=()
for preset in win64 win32; do
  Stage "configure and build: $preset"
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$(nproc)" || Die "the $preset build failed"
done

Stage "seeds and real pictures"
for preset in win64 win32; do
  formats=build/$preset/tests/formats
  bash tests/fuzz/make-seeds.sh "$formats/scale-seeds" 262144 || Die "the seeds cannot be made"
  bash tests/formats/real-pictures.sh "$formats/real-pictures-all" >/dev/null || Die "the real pictures cannot be copied"
done

Stage "runs: $files damaged files per build, then every real picture through the dialog"
pids=()
for preset in win64 win32; do
  (
    formats=build/$preset/tests/formats
    out=build/$preset/loader-at-scale
    rm -rf "$out"
    mkdir -p "$out"
    status=0
    bash harness/wine-run.sh --template "build/$preset/wine/template" --timeout $((files / 20 + 600)) \
      --name loader-at-scale --artifacts "$out/scale" "$formats/tarvel_loader_scale.exe" scale \
      "$formats/scale-seeds" tests/formats/regressions "$formats/scale-files-long" "$files" 23 \
      "$PWD/$out/scale/loader-scale.tsv" >"$out/scale.log" 2>&1 || status=1
    bash harness/wine-run.sh --template "build/$preset/wine/template" --timeout 3600 --name real-pictures \
      --artifacts "$out/real-pictures" "$formats/tarvel_formats_driver.exe" real-pictures \
      "build/$preset/app/TarvelShuffle.exe" "$PWD/$formats/real-pictures-all" >"$out/real-pictures.log" 2>&1 || status=1
    exit $status
  ) &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("runs of build ${i}")
done
for preset in win64 win32; do
  grep -h '^loader at scale' "build/$preset/loader-at-scale/scale.log"
done

Stage "report"
bash tests/formats/write-scale-report.sh docs/robustness.md build/win64/loader-at-scale build/win32/loader-at-scale &&
  echo "wrote its section of docs/robustness.md" || failed+=("report")

if [ ${#failed[@]} -gt 0 ]; then
  Die "failed: ${failed[*]}"
fi
exit 0
