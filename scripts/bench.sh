#!/bin/bash
# Builds the benchmarks of the 64-bit program, runs them under Wine and rewrites
# docs/performance.md (the figures against their floors, paired in the same run, the wineserver
# request counts, the goals) and docs/performance-repaint.png (repaint time against the picture's
# size, with the floors). The benchmarks report; nothing here passes or fails on time. Takes
# about seven minutes, and four for each further run of --repeat.
#   bash scripts/bench.sh [--repeat N]
#   --repeat N                    runs the timed benchmarks (repaint, start-up, click) N times, each
#                                 time on the core found the most idle just before, and reports the
#                                 spread of every goal ratio between the runs; the untimed ones
#                                 and the loader run once, beside or after the first
#   TARVEL_BENCH_BUILD=DIR        build folder (default build/win64)
#   TARVEL_BENCH_ONLY="a b"       run only these of: footprint repaint loader startup click requests; the
#                                 report then takes the other figures from the last full run
#   TARVEL_BENCH_QUICK=1          fewer repetitions and commands, to try the script out; the report
#                                 goes to the build folder instead of docs/
#   TARVEL_BENCH_SERIAL=1         run the footprint alone instead of beside the timed benchmarks
#   TARVEL_BENCH_PIN=0            do not pin the timed benchmarks to one core
set -u
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
root=$PWD
. "$root/scripts/lib.sh"
. "$root/harness/wine-lib.sh"

build=$(realpath -m "${TARVEL_BENCH_BUILD:-$root/build/win64}")
work=$build/bench
pictures=$work/pictures
template=$build/wine/template
bench=$build/bench
game=$build/app/TarvelShuffle.exe
only=${TARVEL_BENCH_ONLY:-footprint repaint loader startup click requests}
quick=${TARVEL_BENCH_QUICK:-0}
docs=$root/docs
[ "$quick" = 1 ] && docs=$work/quick-report
wine_run=(bash "$root/harness/wine-run.sh" --template "$template")
repeat=$(RepeatCount "$@") || exit 1
# The timed benchmarks run on one core with their wineserver and X server: each window operation
# is a round trip to those, and waking another, idle core for it costs a varying extra on a
# virtual machine. On one core the figure is the work itself, with a far smaller spread. The core
# is the one found the most idle just before each run (PickIdleCores); the footprint run, which is
# not timed, keeps to the other cores.
pin_core=
pinning=0
[ "${TARVEL_BENCH_PIN:-1}" = 1 ] && [ "$(nproc)" -ge 2 ] && command -v taskset >/dev/null && pinning=1
trap '[ -n "$pin_core" ] && ReleaseCores "$pin_core"' EXIT
Pinned() {
  if [ -n "$pin_core" ]; then taskset -c "$pin_core" "$@"; else "$@"; fi
}
# Keeps the calling shell, and so everything it starts, off the timed benchmarks' core.
KeepOffPinnedCore() {
  if [ -n "$pin_core" ]; then taskset -p -c "$(OtherCores "$pin_core")" "$BASHPID" >/dev/null; fi
}
Wanted() { case " $only " in *" $1 "*) return 0 ;; esac; return 1; }

Stage "tools"
# gnuplot draws the plot, ImageMagick's convert makes the pictures.
bash "$root/scripts/install-deps.sh" || exit 1

Stage "build: win64 in $build"
cmake --preset win64 -B "$build" >"$build.configure.log" 2>&1 || Die "configuring failed; see $build.configure.log"
cmake --build "$build" -j 6 --target TarvelShuffle repaint_bench loader_bench startup_bench click_bench \
  footprint_driver dialog_floor floor_window floor_window_imports startup_parts TarvelShuffle_eager || Die "the build failed"
mkdir -p "$work" "$pictures" "$docs"
"${wine_run[@]}" --prepare >"$work/prepare.txt" 2>&1 || Die "the Wine template prefix could not be made; see $work/prepare.txt"

Stage "pictures (made once, kept in $pictures)"
# Make FILE [FORMAT:] CONVERT-ARGUMENTS...: the file, unless it is there from an earlier run.
Make() {
  local file=$1 format=$2
  shift 2
  [ -s "$pictures/$file" ] || convert "$@" "$format$pictures/$file" || Die "could not make $file"
}
# A photograph-like base: a plasma, enlarged smoothly, with fine noise, so that JPEG has work.
Make base-3840x2160.ppm '' -seed 7 -size 240x135 plasma:fractal -filter triangle -resize '3840x2160!' \
  -attenuate 0.5 +noise Uniform
for size in 640x480 1920x1080 3840x2160 7680x4320; do
  Make "picture-$size.jpg" '' "$pictures/base-3840x2160.ppm" -filter triangle -resize "$size!" -quality 90
done
Make large-3840x2160.bmp BMP3: "$pictures/base-3840x2160.ppm" -type TrueColor
Make large-3840x2160.gif '' "$pictures/base-3840x2160.ppm"
# The 25 piece colours of the black-box fixtures (testkit/piece_colours.h), at 4K.
. "$root/testkit/piece_colours.sh"
PieceGrid plain
Make pieces-3840x2160.bmp BMP3: -size 768x432 "${grid[@]}" +append -type TrueColor
Make small-640x480.jpg '' "$pictures/picture-640x480.jpg"
[ -s "$pictures/notes.txt" ] || printf 'Not a picture: the game refuses this file.\n' >"$pictures/notes.txt"

# The footprint keeps, of the server's trace, the requests that make or free user handles and
# those that tell which process a thread belongs to.
FootprintTrace() {
  grep --line-buffered -E '^[0-9a-f]{4}: (init_first_thread|init_thread\( |(create_window|alloc_user_handle|set_hook)\(\) = 0 |(destroy_window|free_user_handle|remove_hook)\( )'
}
# The request counts: the figure lines that count-requests.awk makes of the whole trace.
CountedTrace() {
  awk -f "$root/bench/count-requests.awk"
}

# Runs a program as wine-run.sh does, under a wineserver of its own started with -d1, whose
# trace of every request goes through the filter (a function above) to <artifacts>/server.log.
# TARVEL_TRACE_SCREEN sets the size of its display (default 1024x768x24).
#   RunWithServerLog <name> <artifacts> <seconds> <filter> <program> [args...]
RunWithServerLog() {
  local name=$1 artifacts=$2 seconds=$3 filter=$4
  shift 4
  local runs="$work/runs" dir prefix status
  mkdir -p "$runs" "$artifacts" || return 125
  rm -f "$artifacts"/*.txt "$artifacts/server.log"
  dir=$(mktemp -d "$runs/$name.XXXXXX") || return 125
  prefix=$dir/prefix
  TarvelCopyPrefix "$template" "$prefix" || return 125
  (
    # The filter ends with the server; its last lines are waited for.
    trace_pid=
    trap 'TarvelStopWine "$prefix"; [ -n "$trace_pid" ] && wait "$trace_pid"; TarvelStopXvfb; TarvelRemoveServerDir "$prefix"; rm -rf "$dir"' EXIT
    KeepOffPinnedCore
    TarvelStartXvfb "${TARVEL_TRACE_SCREEN:-1024x768x24}" "$artifacts/xvfb.txt" || exit 125
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=$TARVEL_XVFB_DISPLAY
    export TARVEL_ARTIFACTS=$artifacts TARVEL_ARTIFACTS_WIN
    TARVEL_ARTIFACTS_WIN=$(TarvelWindowsPath "$artifacts")
    wineserver -f -d1 2>&1 >/dev/null | "$filter" >"$artifacts/server.log" &
    trace_pid=$!
    # The first client finds this server once it listens; give it a moment to start.
    sleep 1
    timeout -k 5 "$seconds" wine "$@" </dev/null >"$artifacts/wine-stdout.txt" 2>"$artifacts/wine-stderr.txt"
    status=$?
    cat "$artifacts/wine-stdout.txt"
    exit $status
  )
  status=$?
  if [ -n "$(TarvelChangedSharedFiles "$template")" ]; then
    TarvelInvalidateTemplate "$template"
  fi
  return $status
}

if [ "$quick" = 1 ]; then
  footprint_counts=(--captures 20 --opens 20 --moves 200)
  dialog_floor_count=10
  repaint_options=(--reps 7 --seconds 0.3)
  startup_reps=6
  click_reps=10
  request_reps=4
else
  footprint_counts=(--captures 200 --opens 200 --moves 2000)
  dialog_floor_count=50
  repaint_options=()
  startup_reps=25
  click_reps=40
  request_reps=20
fi

date -u '+%Y-%m-%d %H:%M UTC' >"$work/started.txt"
cut -d' ' -f1-3 /proc/loadavg >"$work/load-before.txt"
# The folders of an earlier run with more repeats would be taken for this run's.
for dir in "$work"/run-*; do
  n=${dir##*/run-}
  [ -d "$dir" ] && [ "$n" -gt "$repeat" ] 2>/dev/null && rm -rf "$dir"
done
footprint_pid=
for ((r = 1; r <= repeat; ++r)); do
  out=$work/run-$r
  mkdir -p "$out"
  PinIdleCore "$out"
  Stage "run $r of $repeat, $(sed -n 's/^pinned=//p' "$out/run.txt")"
  if [ "$r" = 1 ] && Wanted footprint; then
    Stage "footprint: ${footprint_counts[*]} (beside the timed runs unless TARVEL_BENCH_SERIAL=1)"
    RunWithServerLog footprint "$work/footprint" 1500 FootprintTrace "$bench/footprint_driver.exe" "$game" \
      "$pictures/small-640x480.jpg" "$pictures/notes.txt" "${footprint_counts[@]}" \
      --server-log "$work/footprint/server.log" --dialog-floor "$bench/dialog_floor.exe" "$dialog_floor_count" \
      >"$work/footprint.out" 2>&1 &
    footprint_pid=$!
    [ "${TARVEL_BENCH_SERIAL:-0}" = 1 ] && { wait "$footprint_pid"; footprint_pid=; }
  fi
  if Wanted repaint; then
    Stage "repaint: four picture sizes in two windows, against four floors, before and after"
    anatomy=()
    [ "$r" = 1 ] && anatomy=(--anatomy)
    Pinned "${wine_run[@]}" --screen 6400x1600x24 --timeout 900 --name bench-repaint --artifacts "$out/repaint" \
      "$bench/repaint_bench.exe" "${anatomy[@]}" --jpeg-folder "$(TarvelWindowsPath "$pictures")" \
      "${repaint_options[@]}" >"$out/repaint.out" 2>&1 || echo "repaint benchmark failed; see $out/repaint.out"
  fi
  if [ "$r" = 1 ] && Wanted loader; then
    Stage "loader: LoadPictureFile against the decoder alone"
    Pinned "${wine_run[@]}" --timeout 900 --name bench-loader --artifacts "$work/loader" "$bench/loader_bench.exe" \
      "$pictures/picture-3840x2160.jpg" "$pictures/large-3840x2160.bmp" "$pictures/large-3840x2160.gif" \
      >"$work/loader.out" 2>&1 || echo "loader benchmark failed; see $work/loader.out"
  fi
  if Wanted startup; then
    Stage "start-up: the game (twice) against the floor program, $startup_reps launches each"
    Pinned "${wine_run[@]}" --timeout 900 --name bench-startup --artifacts "$out/startup" "$bench/startup_bench.exe" \
      "$game" "$bench/floor_window.exe" "$bench/floor_window_imports.exe" "$bench/TarvelShuffle_eager.exe" \
      --reps "$startup_reps" >"$out/startup.out" 2>&1 || echo "start-up benchmark failed; see $out/startup.out"
    if [ "$r" = 1 ]; then
      Pinned "${wine_run[@]}" --timeout 900 --name bench-startup-parts --artifacts "$work/startup-parts" \
        "$bench/startup_parts.exe" >"$work/startup-parts.out" 2>&1 ||
        echo "start-up parts failed; see $work/startup-parts.out"
    fi
  fi
  if Wanted click; then
    Stage "click to repaint: $click_reps rounds of two game clicks and one floor click, 4K picture"
    Pinned "${wine_run[@]}" --timeout 900 --name bench-click --artifacts "$out/click" "$bench/click_bench.exe" \
      "$game" "$bench/floor_window.exe" "$pictures/pieces-3840x2160.bmp" --reps "$click_reps" \
      >"$out/click.out" 2>&1 || echo "click benchmark failed; see $out/click.out"
  fi
  echo "load_after=$(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/run.txt"
  # The next run's core is picked on a machine without the footprint's load.
  if [ -n "$footprint_pid" ] && [ "$r" -lt "$repeat" ]; then
    Stage "waiting for the footprint run"
    wait "$footprint_pid" || echo "footprint run failed; see $work/footprint.out"
    footprint_pid=
  fi
done
[ -n "$pin_core" ] && ReleaseCores "$pin_core"
pin_core=
if Wanted requests; then
  Stage "wineserver requests per repaint, start-up and click, from the server's trace"
  # Not timed: under a tracing server every request is written out.
  for run in repaint startup startup-parts click; do rm -f "$work/requests-$run/server.log"; done
  TARVEL_TRACE_SCREEN=2560x1600x24 RunWithServerLog requests-repaint "$work/requests-repaint" 600 CountedTrace \
    "$bench/repaint_bench.exe" --count-requests "$request_reps" >"$work/requests.out" 2>&1 ||
    echo "request counts of the repaint failed; see $work/requests.out"
  RunWithServerLog requests-startup "$work/requests-startup" 900 CountedTrace "$bench/startup_bench.exe" "$game" \
    "$bench/floor_window.exe" "$bench/floor_window_imports.exe" "$bench/TarvelShuffle_eager.exe" --reps 3 \
    --count-requests >>"$work/requests.out" 2>&1 || echo "request counts of the start-up failed; see $work/requests.out"
  RunWithServerLog requests-startup-parts "$work/requests-startup-parts" 600 CountedTrace "$bench/startup_parts.exe" \
    --reps 5 --count-requests >>"$work/requests.out" 2>&1 ||
    echo "request counts of the start-up's steps failed; see $work/requests.out"
  RunWithServerLog requests-click "$work/requests-click" 900 CountedTrace "$bench/click_bench.exe" "$game" \
    "$bench/floor_window.exe" "$pictures/pieces-3840x2160.bmp" --reps "$request_reps" --count-requests \
    >>"$work/requests.out" 2>&1 || echo "request counts of the click failed; see $work/requests.out"
  cat "$work"/requests-{repaint,startup,startup-parts,click}/server.log >"$work/requests.figures" 2>/dev/null
fi
if [ -n "$footprint_pid" ]; then
  Stage "waiting for the footprint run"
  wait "$footprint_pid" || echo "footprint run failed; see $work/footprint.out"
fi
cut -d' ' -f1-3 /proc/loadavg >"$work/load-after.txt"

Stage "report"
{
  DescribeMachine
  echo "wine=$(wine --version 2>/dev/null)"
  echo "date=$(cat "$work/started.txt")"
  echo "load_before=$(cat "$work/load-before.txt")"
  echo "load_after=$(cat "$work/load-after.txt")"
  echo "commit=$(git rev-parse --short HEAD 2>/dev/null)$(git diff --quiet HEAD -- app tiles pictures platform puzzle resources 2>/dev/null || echo ' (with local changes)')"
  echo "serial=${TARVEL_BENCH_SERIAL:-0}"
  echo "runs=$repeat"
  for ((r = 1; r <= repeat; ++r)); do
    sed "s/^/run${r}_/" "$work/run-$r/run.txt" 2>/dev/null
  done
  echo "quick=$quick"
} >"$work/machine.txt"
for ((r = 1; r <= repeat; ++r)); do
  cat "$work/run-$r"/{repaint,startup,click}.out 2>/dev/null | grep -E '^figure' >"$work/run-$r/figures.txt"
done
cat "$work"/run-1/{repaint,startup,click}.out "$work"/{footprint,loader,startup-parts}.out "$work/requests.figures" \
  2>/dev/null | grep -E '^(figure|note)' >"$work/figures.txt"
python3 "$root/bench/windows-goals.py" $(for ((r = 1; r <= repeat; ++r)); do echo "$work/run-$r/figures.txt"; done) \
  >"$work/goals.md" || Die "the goals could not be worked out"
bash "$root/bench/write-report.sh" "$work/figures.txt" "$work/machine.txt" "$docs" "$work/goals.md" ||
  Die "the report could not be written"
bash "$root/bench/embed-linux-summary.sh" "$docs" || Die "the Linux edition's summary could not be embedded"
echo "wrote $docs/performance.md and $docs/performance-repaint.png"
