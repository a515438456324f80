#!/bin/bash
# Builds the Linux edition and its benchmarks, runs them, each on an Xvfb display of its own with a
# D-Bus session and the accessibility bus (harness/linux-run.sh), and writes
# docs/performance-linux.md: the full repaint, the start-up to the first complete paint and the
# click to repaint, each against its floor in the same run, paired and interleaved, with how small
# a change the run could see. The benchmarks report; nothing here passes or fails on time.
#   bash scripts/bench-linux.sh [--repeat N]
#   --repeat N                    runs the three benchmarks N times, each time on the core found
#                                 the most idle just before, and reports the spread of every goal
#                                 ratio between the runs
#   TARVEL_BENCH_LINUX_BUILD=DIR  build folder (default build/linux-bench)
#   TARVEL_BENCH_ROUNDS=N         rounds of the start-up benchmark (default 60); the click
#                                 benchmark, whose rounds are short and whose spread is wider, runs
#                                 two and a half times as many, the repaint three times as many
#   TARVEL_BENCH_QUICK=1          a few rounds, to try the script out; the report then goes to the
#                                 build folder instead of docs/
#   TARVEL_BENCH_PIN=0            do not pin the runs to one core
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
root=$PWD
. "$root/scripts/lib.sh"
repeat=$(RepeatCount "$@") || exit 1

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
# A repaint of the board takes under a millisecond: three times the rounds, each sample the mean
# of five repaints in a row.
repaint_rounds=$((rounds * 3))
click_screen=3840x2160
# Each run, with its X server, its D-Bus session and the observer, on one core: the one found the
# most idle just before the run (PickIdleCores), and not one that scripts/bench.sh holds at the
# same time. Tried once each way on this shared machine: the identical-code interval of the
# repaint narrowed from 8 % unpinned to 3 % pinned, of the start-up from 7 % to 3 %. A figure is
# then the work of all those processes on one core.
pin_core=
pinning=0
[ "${TARVEL_BENCH_PIN:-1}" = 1 ] && [ "$(nproc)" -ge 2 ] && command -v taskset >/dev/null && pinning=1
trap '[ -n "$pin_core" ] && ReleaseCores "$pin_core"' EXIT

Stage "tools"
bash "$root/scripts/install-deps.sh" || exit 1

Stage "build: the linux preset in $build"
cmake --preset linux -B "$build" >"$build.configure.log" 2>&1 || Die "configuring failed; see $build.configure.log"
# At most four jobs: the machine is shared.
cmake --build "$build" -j 4 --target tarvel-shuffle tarvel-repaint-bench tarvel-bare-window tarvel-startup-floor \
  x_observer || Die "the build failed"
game=$build/gtk/tarvel-shuffle
bare=$build/gtk/bench/tarvel-bare-window
startup_floor=$build/gtk/bench/tarvel-startup-floor
observer=$build/bench/gtk/x_observer
mkdir -p "$work" "$docs"
rm -rf "$work"/run-*

date -u '+%Y-%m-%d %H:%M UTC' >"$work/started.txt"
cut -d' ' -f1-3 /proc/loadavg >"$work/load-before.txt"

for ((r = 1; r <= repeat; ++r)); do
  out=$work/run-$r
  mkdir -p "$out"
  PinIdleCore "$out"
  run=(bash "$root/harness/linux-run.sh")
  [ -n "$pin_core" ] && run=(taskset -c "$pin_core" "${run[@]}")
  Stage "run $r of $repeat, $(sed -n 's/^pinned=//p' "$out/run.txt")"

  Stage "repaint: four picture sizes, the game against three floor windows, $repaint_rounds rounds"
  "${run[@]}" --timeout 1200 --screen 1600x1200x24 --artifacts "$out/repaint-run" -- \
    "$build/gtk/bench/tarvel-repaint-bench" --rounds "$repaint_rounds" --batch 5 >"$out/repaint.txt" \
    2>"$out/repaint.err" ||
    Die "the repaint benchmark failed; see $out/repaint.err"

  Stage "start-up: the game (twice) against a window with the menu bar and one picture, $rounds rounds"
  "${run[@]}" --timeout 1200 --screen 1024x768x24 --artifacts "$out/startup-run" -- \
    "$observer" startup --reps "$rounds" game="$game" floor="$startup_floor" game_again="$game" \
    >"$out/startup.txt" 2>"$out/startup.err" || Die "the start-up benchmark failed; see $out/startup.err"

  Stage "click to repaint: the game (twice) against a window that moves one child, $click_rounds rounds, $click_screen picture"
  "${run[@]}" --timeout 1200 --screen "${click_screen}x24" --artifacts "$out/click-run" -- \
    "$observer" click --reps "$click_rounds" "$game" "$bare" >"$out/click.txt" 2>"$out/click.err" ||
    Die "the click benchmark failed; see $out/click.err"
  echo "load_after=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/run.txt"
  [ -n "$pin_core" ] && ReleaseCores "$pin_core"
  pin_core=
done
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
  echo "runs=$repeat"
} >"$work/machine.txt"
/usr/bin/python3 "$root/bench/gtk/write-linux-report.py" "$work" "$docs/performance-linux.md" ||
  Die "the report could not be written"
# The Windows report, where there is one beside it, shows this run's summary too.
if [ -f "$docs/performance.md" ]; then
  bash "$root/bench/embed-linux-summary.sh" "$docs" || Die "the summary could not be embedded in $docs/performance.md"
fi
echo "wrote $docs/performance-linux.md"
