#!/bin/bash
# A longer fuzz run of the picture header check (libFuzzer, ASan, UBSan) than the test command's
# minute: builds the fuzz preset in build/fuzz, makes the seeds, runs the kept regressions, then
# fuzzes for the seconds given (default 600) and reports executions, coverage and findings.
# A finding is copied into tests/fuzz/regressions/ and the exit code is 1.
#   bash scripts/fuzz.sh [seconds]
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
seconds=${1:-600}
case $seconds in '' | *[!0-9]*) echo "usage: bash scripts/fuzz.sh [seconds]" >&2; exit 2 ;; esac

bash scripts/install-deps.sh || exit 1
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)" || exit 1
ctest --preset fuzz -R 'fuzz\.(seeds|regressions)' || exit 1
bash tests/fuzz/run-fuzzer.sh build/fuzz/tests/fuzz/picture_header_fuzzer "$seconds" build/fuzz/tests/fuzz/work \
  build/fuzz/tests/fuzz/seeds tests/fuzz/regressions
