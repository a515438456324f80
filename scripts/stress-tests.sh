#!/bin/bash
# Runs test suites again and again with a CPU load beside them, and reports per test how many runs
# passed: a test that waits for a fixed time instead of a state, or whose window of time a slow
# machine misses, shows here. Not part of the default run (scripts/test.sh).
#   stress-tests.sh [--runs N] [--load N] [--jobs N] [--suites "linux win32 win64"]
#                   [--select "CTEST ARGS"] [--together] [--whole] [--out DIR]
# --runs N     runs in a row (default 5)
# --load N     busy processes of the load (stress-ng --cpu; default one per core, 0 for none)
# --jobs N     tests side by side in each ctest (default 4)
# --suites S   the presets whose tests are run, each built first in build/<preset> (default
#              linux, win32 and win64: the Linux edition's tests and both Wine suites)
# --select A   CTest's selection arguments for every preset, e.g. "-LE robustness" to leave out
#              the long robustness runs
# --together   the presets' tests side by side in each run, each ctest with --jobs, instead of
#              one preset after the other
# --whole      instead, the whole test command (scripts/test.sh) N times
# --out DIR    where the logs, the JUnit files and the report go (default build/stress)
# Exit code 0 when every test passed in every run.
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
. scripts/lib.sh

runs=5
load=$(nproc)
jobs=4
suites="linux win32 win64"
whole=0
select=""
together=0
out=build/stress
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --suites) suites=$2; shift 2 ;;
    --whole) whole=1; shift ;;
    --out) out=$2; shift 2 ;;
    --select) select=$2; shift 2 ;;
    --together) together=1; shift ;;
    *) sed -n '5,19p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
case "$runs$load$jobs" in *[!0-9]*) Die "--runs, --load and --jobs take whole numbers" ;; esac
[ "$runs" -ge 1 ] || Die "--runs takes at least 1"

Stage "dependencies"
bash scripts/install-deps.sh || exit 1
command -v stress-ng >/dev/null || [ "$load" = 0 ] || Die "stress-ng is missing"

rm -rf "$out"
mkdir -p "$out" || exit 1
out=$(cd "$out" && pwd)

if [ "$whole" = 0 ]; then
  for preset in $suites; do
    Stage "configure and build: $preset"
    { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$(JobCount "$(nproc)")"; } \
      >"$out/build-$preset.log" 2>&1 || Die "the build of $preset failed; see $out/build-$preset.log"
  done
fi

# The load runs in a process group of its own, ended on every path.
load_pid=""
StopLoad() {
  [ -n "$load_pid" ] && kill -TERM -- "-$load_pid" 2>/dev/null
  [ -n "$load_pid" ] && wait "$load_pid" 2>/dev/null
  load_pid=""
}
trap StopLoad EXIT
trap 'exit 130' INT TERM HUP
if [ "$load" -gt 0 ]; then
  setsid stress-ng --cpu "$load" --timeout 0 >"$out/stress-ng.log" 2>&1 &
  load_pid=$!
fi

started=$SECONDS
for run in $(seq 1 "$runs"); do
  if [ "$whole" = 1 ]; then
    Stage "run $run of $runs: the whole test command, beside $load busy processes"
    TARVEL_TEST_JOBS=$jobs bash scripts/test.sh >"$out/run-$run-whole.log" 2>&1
    echo "exit code $?; log in $out/run-$run-whole.log"
    continue
  fi
  tests=()
  for preset in $suites; do
    Stage "run $run of $runs: $preset, beside $load busy processes"
    ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure $select \
      --output-junit "$out/run-$run-$preset.xml" >"$out/run-$run-$preset.log" 2>&1 &
    tests+=($!)
    [ "$together" = 1 ] || wait "$!"
  done
  wait "${tests[@]}"
  for preset in $suites; do
    echo "run $run, $preset: $(grep -E 'tests passed|No tests were found' "$out/run-$run-$preset.log")"
  done
done
StopLoad
minutes=$(((SECONDS - started + 59) / 60))

# Per test: the runs it passed in. JUnit files name each test; the whole test command's logs are
# read from CTest's lines, under the stage they belong to.
Stage "report: passes per test in $runs runs ($minutes min, load $load, $jobs jobs)"
/usr/bin/python3 - "$out" "$runs" "$whole" >"$out/report.txt" <<'PY'
import glob, os, re, sys
import xml.etree.ElementTree as ET
out, runs, whole = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
passed, seen = {}, {}
def note(key, ok):
    seen[key] = seen.get(key, 0) + 1
    passed[key] = passed.get(key, 0) + (1 if ok else 0)
if whole:
    line = re.compile(r"^\s*\d+/\d+ Test +#\d+: (\S+) \.+\**\s*(Passed|Failed|Timeout|Exception|Not Run|\w+)")
    for log in sorted(glob.glob(os.path.join(out, "run-*-whole.log"))):
        stage = ""
        for text in open(log, errors="replace"):
            if text.startswith("==== "):
                stage = text[5:].strip()
            match = line.match(text)
            if match:
                note((stage, match.group(1)), match.group(2) == "Passed")
else:
    for junit in sorted(glob.glob(os.path.join(out, "run-*.xml"))):
        suite = re.match(r"run-\d+-(.+)\.xml", os.path.basename(junit)).group(1)
        for case in ET.parse(junit).getroot().iter("testcase"):
            note((suite, case.get("name")), case.get("status") == "run" and case.find("failure") is None)
width = max([len("%s %s" % k) for k in seen] + [10])
flaky = 0
for key in sorted(seen):
    # A test missing from a run (a build or CTest that failed before it) counts as not passed.
    mark = "" if passed[key] == runs else "   <- not every run"
    flaky += passed[key] != runs
    print("%-*s %d/%d%s" % (width, "%s %s" % key, passed[key], runs, mark))
print("%d tests, %d passed in fewer than %d runs" % (len(seen), flaky, runs))
sys.exit(1 if flaky or not seen else 0)
PY
code=$?
cat "$out/report.txt"
exit "$code"
