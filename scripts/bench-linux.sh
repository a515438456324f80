#!/bin/bash
# Builds the Linux edition and its benchmarks, runs them, each on an Xvfb display of its own with a
# D-Bus session and the accessibility bus (harness/linux-run.sh), and writes
# docs/performance-linux.md: the full repaint, the start-up to the first complete paint and the
# click to repaint, each against its floor in the same run, paired and interleaved, with how small
# a change the run could see. The benchmarks report; nothing here passes or fails on time.
#   TARVEL_BENCH_LINUX_BUILD=DIR  build folder (default build/linux-bench)
#   TARVEL_BENCH_ROUNDS=N         rounds of the repaint and start-up benchmarks (default 60); the
#                                 click benchmark, whose rounds are short and whose spread is wider,
#                                 runs two and a half times as many
#   TARVEL_BENCH_QUICK=1          a few rounds, to try the script out; the report then goes to the
#                                 build folder instead of docs/
#   TARVEL_BENCH_PIN=0            do not pin the runs to one core
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
root=$PWD
. "$root/scripts/lib.sh"

build=$(realpath -m "${TARVEL_BENCH_LINUX_BUILD:-$root/build/linux-bench}")
work=$build/bench-linux
quick=${TARVEL_BENCH_QUICK:-0}
rounds=${TARVEL_BENCH_ROUNDS:-60}
docs=$root/docs
if [ "$quick" = 1 ]; then
  rounds=6
  docs=$work/quick-report
fi
click_rounds=$((rounds * 5 / 2))
click_screen=3840x2160
# Each run, with its X server, its D-Bus session and the observer, on one core, the next to last
# (scripts/bench.sh pins the Wine benchmarks to the last one). Tried once each way on this shared
# machine: the identical-code interval of the repaint narrowed from 8 % unpinned to 3 % pinned,
# of the start-up from 7 % to 3 %. A figure is then the work of all those processes on one core.
pin_core=$(($(nproc) - 2))
pinning=0
[ "${TARVEL_BENCH_PIN:-1}" = 1 ] && [ "$pin_core" -ge 1 ] && command -v taskset >/dev/null && pinning=1
run=(bash "$root/harness/linux-run.sh")
[ "$pinning" = 1 ] && run=(taskset -c "$pin_core" "${run[@]}")

Stage "tools"
bash "$root/scripts/install-deps.sh" || exit 1

Stage "build: the linux preset in $build"
cmake --preset linux -B "$build" >"$build.configure.log" 2>&1 || Die "configuring failed; see $build.configure.log"
# At most four jobs: the machine is shared.
cmake --build "$build" -j 4 --target tarvel-shuffle tarvel-repaint-bench tarvel-bare-window x_observer ||
  Die "the build failed"
game=$build/gtk/tarvel-shuffle
bare=$build/gtk/bench/tarvel-bare-window
observer=$build/bench/gtk/x_observer
mkdir -p "$work" "$docs"
rm -f "$work"/{repaint,startup,click}.txt

date -u '+%Y-%m-%d %H:%M UTC' >"$work/started.txt"
cut -d' ' -f1-3 /proc/loadavg >"$work/load-before.txt"

Stage "repaint: four picture sizes, the game against two floor windows, $rounds rounds"
"${run[@]}" --timeout 1200 --screen 1600x1200x24 --artifacts "$work/repaint-run" -- \
  "$build/gtk/bench/tarvel-repaint-bench" --rounds "$rounds" >"$work/repaint.txt" 2>"$work/repaint.err" ||
  Die "the repaint benchmark failed; see $work/repaint.err"

Stage "start-up: the game (twice) against a bare GTK window, $rounds rounds"
"${run[@]}" --timeout 1200 --screen 1024x768x24 --artifacts "$work/startup-run" -- \
  "$observer" startup --reps "$rounds" game="$game" floor="$bare" game_again="$game" \
  >"$work/startup.txt" 2>"$work/startup.err" || Die "the start-up benchmark failed; see $work/startup.err"

Stage "click to repaint: the game (twice) against a bare window, $click_rounds rounds, $click_screen picture"
"${run[@]}" --timeout 1200 --screen "${click_screen}x24" --artifacts "$work/click-run" -- \
  "$observer" click --reps "$click_rounds" "$game" "$bare" >"$work/click.txt" 2>"$work/click.err" ||
  Die "the click benchmark failed; see $work/click.err"
cut -d' ' -f1-3 /proc/loadavg >"$work/load-after.txt"

Stage "report"
{
  DescribeMachine
  echo "gtk=GTK $(pkg-config --modversion gtk+-3.0), cairo $(pkg-config --modversion cairo)"
  echo "xvfb=Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null), no window manager"
  echo "date=$(cat "$work/started.txt")"
  echo "load_before=$(cat "$work/load-before.txt")"
  echo "load_after=$(cat "$work/load-after.txt")"
  echo "commit=$(git rev-parse --short HEAD 2>/dev/null)$(git diff --quiet HEAD -- gtk puzzle pictures resources bench/gtk 2>/dev/null || echo ' (with local changes)')"
  echo "click_screen=$click_screen"
  echo "pinned=$([ "$pinning" = 1 ] && echo "core $pin_core" || echo no)"
} >"$work/machine.txt"
/usr/bin/python3 "$root/bench/gtk/write-linux-report.py" "$work" "$docs/performance-linux.md" ||
  Die "the report could not be written"
# The Windows report, where there is one beside it, shows this run's summary too.
if [ -f "$docs/performance.md" ]; then
  bash "$root/bench/embed-linux-summary.sh" "$docs" || Die "the summary could not be embedded in $docs/performance.md"
fi
echo "wrote $docs/performance-linux.md"
