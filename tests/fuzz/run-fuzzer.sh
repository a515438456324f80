#!/bin/bash
# Runs a fuzz target for a bounded time and reports what it did:
#   run-fuzzer.sh <fuzzer> <seconds> <work folder> <seed folder> <regressions folder>
# The corpus grows in <work folder>/corpus from one run to the next. Any input that crashes,
# leaks, times out or runs out of memory is copied into the regressions folder (kept there as a
# regression case, run by every later test run) and the exit code is 1.
set -u
fuzzer=$1 seconds=$2 work=$3 seeds=$4 regressions=$5
mkdir -p "$work/corpus" "$work/findings" "$regressions"
rm -f "$work"/findings/*
log=$work/fuzz.log
started=$SECONDS
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" "$regressions" >"$log" 2>&1
status=$?
elapsed=$((SECONDS - started))

# libFuzzer's closing figures: the last status line has cov (edges) and ft (features).
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
corpus=$(find "$work/corpus" -type f | wc -l)
findings=()
for file in "$work"/findings/*; do
  [ -f "$file" ] || continue
  cp "$file" "$regressions/"
  findings+=("$(basename "$file")")
done
printf 'fuzz: %s executions in %s s (%s a second), cov %s, ft %s, corpus %s files, peak %s MB, findings %s\n' \
  "${executions:-?}" "$elapsed" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "${peak:-?}" "${#findings[@]}"
if [ ${#findings[@]} -gt 0 ] || [ "$status" != 0 ]; then
  for name in "${findings[@]}"; do echo "fuzz: finding kept as $regressions/$name"; done
  echo "fuzz: libFuzzer exit code $status; the end of $log:"
  tail -n 40 "$log"
  exit 1
fi
exit 0
