#!/bin/bash
# Writes performance.md and performance-repaint.png into a folder from the figures that the
# benchmarks printed ("figure <name> key=value ..." lines, collected by scripts/bench.sh) and the
# facts about the machine (key=value lines), with the goals section that windows-goals.py wrote
# from every run's figures.
#   write-report.sh <figures.txt> <machine.txt> <folder> <goals.md>
set -u
[ $# = 4 ] || { sed -n '2,6p' "$0" >&2; exit 2; }
figures=$1
machine=$2
out=$3
goals=$4
mkdir -p "$out" || exit 1
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
kv=$tmp/kv.txt

# Every field of every figure as "key<TAB>value": the key is the figure's name, the values of its
# naming fields (window, picture, source, part, file, phase, label) and the field's own name, joined by "|".
awk '
$1 == "figure" {
  id = $2
  for (i = 3; i <= NF; ++i) {
    eq = index($i, "=")
    k = substr($i, 1, eq - 1)
    if (k == "window" || k == "picture" || k == "source" || k == "part" || k == "file" || k == "phase" || k == "label") {
      id = id "|" substr($i, eq + 1)
    }
  }
  for (i = 3; i <= NF; ++i) {
    eq = index($i, "=")
    print id "|" substr($i, 1, eq - 1) "\t" substr($i, eq + 1)
  }
}' "$figures" >"$kv"

# The value of a key, empty when the run did not give it.
V() { awk -F'\t' -v k="$1" '$1 == k { print $2; exit }' "$kv"; }
# A machine fact.
M() { sed -n "s/^$1=//p" "$machine" | head -1; }
# A number with as many digits as its size deserves; a dash when there is none.
N() {
  awk -v v="$1" 'BEGIN {
    if (v == "" || v == "-1") { printf "–"; exit }
    a = v < 0 ? -v : v
    if (a >= 100) printf "%.0f", v; else if (a >= 10) printf "%.1f", v
    else if (a >= 1) printf "%.2f", v; else printf "%.2g", v
  }'
}
# A count.
C() { awk -v v="$1" 'BEGIN { if (v == "" || v == "-1") printf "–"; else printf "%.0f", v }'; }
# "median [q1–q3]" of a figure's field.
S() {
  local median
  median=$(V "$1")
  if [ -z "$median" ]; then printf '–'; return; fi
  printf '%s [%s–%s]' "$(N "$median")" "$(N "$(V "$1_q1")")" "$(N "$(V "$1_q3")")"
}
# a - b, and a / b, of two values.
Minus() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "") print ""; else print a - b }'; }
Over() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print ""; else print a / b }'; }
# a as a share of b, in per cent.
Percent() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) printf "–"; else printf "%.0f %%", 100 * a / b }'; }
# True when a < b.
Less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && b != "" && a + 0 < b + 0) }'; }

windows="517x388 1600x1200"
pictures_all="640x480 1920x1080 3840x2160 7680x4320"
pictures_parts="640x480 3840x2160 7680x4320"

# Least-squares line of a window's repaint medians (captures) against the picture's megapixels.
Fit() {
  local window=$1 picture x y
  for picture in $pictures_all; do
    x=$(V "repaint|$window|$picture|capture|picture_mpix")
    y=$(V "repaint|$window|$picture|capture|repaint_ms")
    [ -n "$x" ] && [ -n "$y" ] && echo "$x $y"
  done | awk '{ n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2 }
    END { if (n < 2) { print "" ; exit } b = (n * sxy - sx * sy) / (n * sxx - sx * sx); print (sy - b * sx) / n, b }'
}

# ---- The plot ----------------------------------------------------------------------------------
plot_data() {
  local window=$1 source=$2 picture base
  for picture in $pictures_all; do
    base="repaint|$window|$picture|$source"
    [ -n "$(V "$base|repaint_ms")" ] || continue
    echo "$(V "$base|picture_mpix") $(V "$base|repaint_ms") $(V "$base|repaint_ms_q1") $(V "$base|repaint_ms_q3") $(V "$base|floor_ms") $(V "$base|onewindow_ms") $(V "$base|tree_ms") $(V "$base|before_ms")"
  done
}
for window in $windows; do
  for source in capture jpeg; do
    plot_data "$window" "$source" >"$tmp/$window-$source.dat"
  done
done
plot=$out/performance-repaint.png
if command -v gnuplot >/dev/null; then
  gnuplot <<EOF || echo "write-report.sh: gnuplot failed; no plot" >&2
set terminal pngcairo size 960,680 font "DejaVu Sans,11"
set output "$plot"
set title "One full repaint of the board (texture and 25 tiles) and its floors: medians, same run"
set xlabel "picture size (megapixels, logarithmic)"
set ylabel "time (ms, logarithmic)"
set logscale xy
set xrange [0.2:50]
set yrange [0.02:1000]
set key top left box opaque font ",9"
set grid
plot "$tmp/517x388-capture.dat" using 1:2:3:4 with yerrorlines lw 2 pt 7 lc rgb "#1f77b4" title "repaint, 517 x 388 window, picture as a capture", \
     "$tmp/517x388-jpeg.dat" using 1:2:3:4 with yerrorlines lw 1 pt 6 dt 3 lc rgb "#1f77b4" title "repaint, 517 x 388 window, picture from a JPEG file", \
     "$tmp/1600x1200-capture.dat" using 1:2:3:4 with yerrorlines lw 2 pt 5 lc rgb "#d62728" title "repaint, 1600 x 1200 window, picture as a capture", \
     "$tmp/1600x1200-jpeg.dat" using 1:2:3:4 with yerrorlines lw 1 pt 4 dt 3 lc rgb "#d62728" title "repaint, 1600 x 1200 window, picture from a JPEG file", \
     "$tmp/517x388-capture.dat" using 1:8 with linespoints dt 4 pt 3 lc rgb "#7f7f7f" title "before the skip: every tile moved, 517 x 388", \
     "$tmp/1600x1200-capture.dat" using 1:8 with linespoints dt 4 pt 3 lc rgb "#bcbd22" title "before the skip: every tile moved, 1600 x 1200", \
     "$tmp/517x388-capture.dat" using 1:7 with linespoints dt 1 lw 2 pt 9 lc rgb "#2ca02c" title "floor: the window tree alone, 517 x 388", \
     "$tmp/1600x1200-capture.dat" using 1:7 with linespoints dt 1 lw 2 pt 8 lc rgb "#2ca02c" title "floor: the window tree alone, 1600 x 1200", \
     "$tmp/517x388-capture.dat" using 1:6 with linespoints dt 1 pt 13 lc rgb "#9467bd" title "floor: the same pixels from one window, 517 x 388", \
     "$tmp/1600x1200-capture.dat" using 1:6 with linespoints dt 1 pt 12 lc rgb "#9467bd" title "floor: the same pixels from one window, 1600 x 1200", \
     "$tmp/517x388-capture.dat" using 1:5 with linespoints dt 2 pt 1 lc rgb "#1f77b4" title "floor: one BitBlt of the 517 x 388 client area", \
     "$tmp/1600x1200-capture.dat" using 1:5 with linespoints dt 2 pt 1 lc rgb "#d62728" title "floor: one BitBlt of the 1600 x 1200 client area"
EOF
else
  echo "write-report.sh: no gnuplot; no plot" >&2
fi

# ---- Tables --------------------------------------------------------------------------------------
# "median [95 % interval]" of a paired ratio.
CI() {
  local median
  median=$(V "$1")
  if [ -z "$median" ]; then printf '–'; return; fi
  # Fewer than six samples give no interval.
  if [ "$(V "$1_ci_low")" = 0 ] && [ "$(V "$1_ci_high")" = 0 ]; then printf '%s [too few for an interval]' "$(N "$median")"; return; fi
  printf '%s [%s–%s]' "$(N "$median")" "$(N "$(V "$1_ci_low")")" "$(N "$(V "$1_ci_high")")"
}
# The larger distance of a 95 % interval from 1, in per cent: what the paired method resolves.
Resolves() {
  awk -v lo="$(V "$1_ci_low")" -v hi="$(V "$1_ci_high")" 'BEGIN {
    if (lo == "" || hi == "") { printf "–"; exit }
    a = 1 - lo; b = hi - 1; m = a > b ? a : b; if (m < 0) m = -m
    printf "%.1f %%", 100 * m }'
}
# The figure name of every repaint row that the run gave, in the tables' order.
RepaintBases() {
  local window picture source
  for window in $windows; do
    for source in capture jpeg; do
      for picture in $pictures_all; do
        [ -n "$(V "repaint|$window|$picture|$source|repaint_ms")" ] && echo "repaint|$window|$picture|$source"
      done
    done
  done
}
# "picture | window | source" of a row.
RowName() {
  local window picture source
  IFS='|' read -r _ window picture source <<<"$1"
  printf '%s | %s | %s' "${picture/x/ × }" "${window/x/ × }" "$source"
}

RepaintRows() {
  local base
  for base in $(RepaintBases); do
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$(RowName "$base")" \
      "$(S "$base|repaint_ms")" "$(S "$base|before_ms")" "$(S "$base|prescribed_ms")" "$(S "$base|tree_ms")" \
      "$(S "$base|onewindow_ms")" "$(S "$base|floor_ms")" \
      "$(C "$(V "$base|pixels_differing")") of $(C "$(V "$base|pixels_compared")")"
  done
}

RatioRows() {
  local base
  for base in $(RepaintBases); do
    printf '| %s | **%s** | %s | %s | %s | **%s** | %s (%s) |\n' "$(RowName "$base")" \
      "$(CI "$base|ratio_prescribed")" "$(CI "$base|ratio_tree")" "$(CI "$base|ratio_onewindow")" "$(CI "$base|ratio")" \
      "$(CI "$base|ratio_before")" "$(CI "$base|ratio_same")" "$(Resolves "$base|ratio_same")"
  done
}

# Each cost once: the window tree, the 25 memory contexts that the tile paints are prescribed to
# make, what the game draws beyond them, and the moves that change nothing (which the paint now
# skips), as differences of medians of the same rounds, so that the rows add up to the repaint
# before the skip.
LadderTable() {
  local window=$1 picture base tree prescribed game before
  printf '| %s window, capture | window tree alone (floor) | + 25 memory contexts | = the prescribed paint (floor) | + what the game draws | = the game now | + the 25 moves that change nothing | = the game before the skip |\n' "${window/x/ × }"
  printf '|---|---|---|---|---|---|---|---|\n'
  for picture in $pictures_all; do
    base="repaint|$window|$picture|capture"
    tree=$(V "$base|tree_ms")
    prescribed=$(V "$base|prescribed_ms")
    game=$(V "$base|repaint_ms")
    before=$(V "$base|before_ms")
    [ -n "$game" ] || continue
    printf '| %s picture | %s ms (%s) | %s ms (%s) | %s ms | %s ms (%s) | %s ms | %s ms (%s) | %s ms |\n' "${picture/x/ × }" \
      "$(N "$tree")" "$(Percent "$tree" "$before")" "$(N "$(Minus "$prescribed" "$tree")")" \
      "$(Percent "$(Minus "$prescribed" "$tree")" "$before")" "$(N "$prescribed")" \
      "$(N "$(Minus "$game" "$prescribed")")" "$(Percent "$(Minus "$game" "$prescribed")" "$before")" "$(N "$game")" \
      "$(N "$(Minus "$before" "$game")")" "$(Percent "$(Minus "$before" "$game")" "$before")" "$(N "$before")"
  done
}

PartTable() {
  local window=$1 part picture row
  printf '| part, timed alone (ms) |'
  for picture in $pictures_parts; do printf ' %s |' "${picture/x/ × }"; done
  printf '\n|---|'
  for picture in $pictures_parts; do printf '%s' '---|'; done
  printf '\n'
  for part in "full repaint:" erase_all main_paint_only texture_copies tile_moves_in_place tile_paints \
    memory_contexts_only stretches_to_window stretches_to_memory variant_no_erase variant_clip_children one_move one_move_before; do
    case $part in
      "full repaint:") printf '| full repaint (RedrawWindow, all of it) |'
        for picture in $pictures_parts; do printf ' %s |' "$(S "repaint|$window|$picture|capture|repaint_ms")"; done ;;
      *) printf '| %s |' "$(PartName "$part")"
        for picture in $pictures_parts; do printf ' %s |' "$(S "repaint_part|$part|$window|capture|$picture|ms")"; done ;;
    esac
    printf '\n'
  done
}

PartName() {
  case $1 in
    erase_all) echo "erase of the 26 windows alone (RDW_ERASENOW: contexts of their own)" ;;
    main_paint_only) echo "main window's paint alone (texture; moves skipped)" ;;
    texture_copies) echo "the texture copies alone, through a window DC" ;;
    tile_moves_in_place) echo "25 MoveWindow calls to the slots already held (what the skip saves)" ;;
    tile_paints) echo "the 25 tiles' paints, one RedrawWindow each" ;;
    memory_contexts_only) echo "25 × CreateCompatibleDC, select the picture, DeleteDC" ;;
    stretches_to_window) echo "the 25 stretches with their contexts, into a window DC" ;;
    stretches_to_memory) echo "the same into a memory bitmap of the client's size" ;;
    variant_no_erase) echo "*not allowed:* full repaint without erasing" ;;
    variant_clip_children) echo "*not allowed:* full repaint, main window with WS_CLIPCHILDREN" ;;
    one_move) echo "one move (MoveTile, then the paints it asks for)" ;;
    one_move_before) echo "the same with every tile moved at the paint (before the skip)" ;;
  esac
}

RequestName() {
  case $1 in
    repaint_game) echo "full repaint, the game" ;;
    repaint_before) echo "full repaint, every tile moved (before the skip)" ;;
    repaint_tree) echo "full repaint, the window tree alone (floor)" ;;
    repaint_prescribed) echo "full repaint, the prescribed paint: window tree + 25 memory contexts (floor)" ;;
    repaint_onewindow) echo "full repaint, the same pixels from one window (floor)" ;;
    repaint_blit) echo "one BitBlt of the client area (floor)" ;;
    move_game) echo "one move with its paints, in-process, the game" ;;
    move_before) echo "the same, every tile moved (before the skip)" ;;
    click_game) echo "click to repaint, the game's process" ;;
    click_floor) echo "click to repaint, the floor program's process" ;;
    startup_game) echo "start-up to the complete first paint, the game" ;;
    startup_variant) echo "the same, the game with every library loaded at start (before)" ;;
    startup_floor) echo "the same, the bare window program (floor)" ;;
    startup_imports) echo "the same, the bare window program with the game's libraries and COM" ;;
  esac
}

RequestRows() {
  local label
  for label in repaint_game repaint_before repaint_prescribed repaint_tree repaint_onewindow repaint_blit move_game move_before \
    click_game click_floor startup_game startup_variant startup_floor startup_imports; do
    [ -n "$(V "requests|$label|per_rep")" ] || continue
    printf '| %s | **%s** | %s | %s |\n' "$(RequestName "$label")" "$(N "$(V "requests|$label|per_rep")")" \
      "$(C "$(V "requests|$label|reps")")" "$(V "requests|$label|top" | sed 's/,/, /g; s/:/: /g')"
  done
}

# ---- Figures used in the text ------------------------------------------------------------------
small=517x388
large=1600x1200
main="repaint|$small|640x480|capture"
read -r small_a small_b <<<"$(Fit $small)"
read -r large_a large_b <<<"$(Fit $large)"
area_of() { V "repaint|$1|640x480|capture|client" | awk -Fx '{ print $1 * $2 }'; }
area_ratio=$(Over "$(area_of $large)" "$(area_of $small)")
# The smallest and the largest picture that the small window's line was fitted on, in megapixels.
mpix_range=$(for picture in $pictures_all; do V "repaint|$small|$picture|capture|picture_mpix"; done |
  awk 'NF { if (n == 0 || $1 < lo) lo = $1; if (n == 0 || $1 > hi) hi = $1; n++ } END { if (n) print lo, hi }')
read -r mpix_low mpix_high <<<"$mpix_range"
large_picture_cost=$(awk -v b="$small_b" -v lo="$mpix_low" -v hi="$mpix_high" 'BEGIN { if (b != "" && lo != "") print b * (hi - lo) }')

# Per repaint row, the larger distance of the A/A interval from 1; their median and largest.
half_widths=$(for base in $(RepaintBases); do
  awk -v lo="$(V "$base|ratio_same_ci_low")" -v hi="$(V "$base|ratio_same_ci_high")" 'BEGIN {
    if (lo == "" || hi == "" || (lo == 0 && hi == 0)) exit; a = 1 - lo; b = hi - 1; print 100 * (a > b ? a : b) }'
done | sort -g)
resolution_median=$(awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }' <<<"$half_widths")
resolution_worst=$(tail -1 <<<"$half_widths")
resolution_small=$(Resolves "$main|ratio_same")
pixel_rows_differing=$(for base in $(RepaintBases); do V "$base|pixels_differing"; done | awk 'NF && $1 != 0 { n++ } END { print n + 0 }')
pixel_rows=$(for base in $(RepaintBases); do V "$base|pixels_differing"; done | awk 'NF { n++ } END { print n + 0 }')

game_paint=$(V "startup|game_painted_ms")
floor_paint=$(V "startup|floor_painted_ms")
imports_paint=$(V "startup|imports_painted_ms")
variant_paint=$(V "startup|variant_painted_ms")
library_share=$(Minus "$imports_paint" "$floor_paint")

bmp=large-3840x2160.bmp
bmp_read=$(V "loader_part|$bmp|read_into_new_block|ms")
bmp_reread=$(V "loader_part|$bmp|read_into_used_block|ms")
bmp_touch=$(V "loader_part|$bmp|write_new_block|ms")

fp="footprint"
gdi_growth=$(Minus "$(V "$fp|gdi_after")" "$(V "$fp|gdi_before")")
win_growth=$(Minus "$(V "$fp|windows_after")" "$(V "$fp|windows_before")")
user_growth=$(Minus "$(V "$fp|user_after")" "$(V "$fp|user_before")")
private_growth=$(Minus "$(V "$fp|private_kb_after")" "$(V "$fp|private_kb_before")")
dialog_growth=$(Minus "$(V "footprint_dialog_floor|user_after")" "$(V "footprint_dialog_floor|user_before")")
dialog_openings=$(V "footprint_dialog_floor|openings")

one_move_4k=$(V "repaint_part|one_move|$small|capture|3840x2160|ms")
one_move_4k_before=$(V "repaint_part|one_move_before|$small|capture|3840x2160|ms")

quick_note=
[ "$(M quick)" = 1 ] && quick_note="

> **A quick run** (TARVEL_BENCH_QUICK=1): fewer repetitions and commands than the full run; the figures are rough."
serial_note="it ran beside the timed benchmarks (its game is mostly idle, waiting on dialogs and the shuffle's pause); TARVEL_BENCH_SERIAL=1 runs it alone"
[ "$(M serial)" = 1 ] && serial_note="it ran alone, after the timed benchmarks"

# What the footprint figures say, in sentences that follow the figures.
FootprintFindings() {
  local p=footprint_phase
  local captures_user opens_user moves_user
  captures_user=$(Minus "$(V "$p|after_captures|user_handles")" "$(V "$p|after_one_of_each|user_handles")")
  opens_user=$(Minus "$(V "$p|after_opens|user_handles")" "$(V "$p|after_captures|user_handles")")
  moves_user=$(Minus "$(V "$p|after_moves|user_handles")" "$(V "$p|after_opens|user_handles")")
  if [ "$gdi_growth" = 0 ] && [ "$win_growth" = 0 ]; then
    echo "- GDI objects and windows do not grow: that is the goal."
  else
    echo "- **GDI objects grew by $(C "$gdi_growth") and windows by $(C "$win_growth")**: the game keeps something per command."
  fi
  echo "  The test \`bench.footprint\` (CTest, label \`bench\`, under the Wine harness) checks both counts"
  echo "  exactly, over 20 captures, 20 opens and 200 moves."
  echo "- USER handles: the captures added $(C "$captures_user"), the $(V "$fp|opens") opens $(C "$opens_user") and the moves"
  echo "  $(C "$moves_user"). The floor for the opens is the open-file dialog in a program that does nothing"
  echo "  but open it with the game's settings and cancel it (\`dialog_floor\`): it kept $(C "$dialog_growth")"
  echo "  handles over $(C "$dialog_openings") openings. Per opening: $(N "$(Over "$opens_user" "$(V "$fp|opens")")") for the game,"
  echo "  $(N "$(Over "$dialog_growth" "$dialog_openings")") for the dialog alone."
  if awk -v a="$(Over "$opens_user" "$(V "$fp|opens")")" -v b="$(Over "$dialog_growth" "$dialog_openings")" \
      'BEGIN { exit !(a != "" && b != "" && a - b < 0.05 && b - a < 0.05) }'; then
    echo "  Per opening the game keeps as many as the dialog alone does."
  fi
  echo "- Private memory went from $(C "$(V "$fp|private_kb_before")") to $(C "$(V "$fp|private_kb_after")") kB over the commands, by"
  echo "  phase as in the table."
}

notes_file=$(dirname "${BASH_SOURCE[0]}")/report-notes.md

# ---- The document --------------------------------------------------------------------------------
cat >"$out/performance.md" <<EOF
# Performance

Written by \`bash scripts/bench.sh\` from the figures of its last run; edit
\`$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-prefix 2>/dev/null)write-report.sh\` (the computed text) or
\`report-notes.md\` beside it (the hand-written observations at the end), not this file. Every
sentence above the last section is computed from this run's figures.$quick_note

The benchmarks are Windows programs of this project, cross-built with the win64 preset and run
under Wine on a private Xvfb display through the Wine test harness. They report figures; nothing
passes or fails on time. The exact checks among them are tests: \`bench.footprint\` (the game's
GDI objects and windows over many commands) and \`paint.skipped-moves\` (the main window's paint
with and without skipping the moves of placed tiles gives the same rectangles, pixels and paints).

**Other load.** Other programs may have run on the machine at the same time: the load average
below, taken before and after the run, says how much, and before each run of the timed benchmarks
the script measured every core's idle time for 2 s and pinned that run to the most idle core,
together with its wineserver and X server (the cores and their idle shares are in the machine
table). Every comparison is **paired**: the things compared are measured in the same process or
run, one after the other in rounds (the order drawn anew every round), and each ratio is the
median of the per-round ratios, with the interquartile range [first quartile–third quartile] for
times and a **95 % interval for the median** (from the order statistics) for paired ratios. A slow
spell of the machine falls on both sides of a pair alike.

**What the method resolves.** Every timed figure carries identical code measured against itself
in the same rounds (A/A: the game's repaint twice in each round, two clicks on the game and two
launches of it a round), as two series whose paired ratio's 95 % interval says how far from 1 a
ratio of identical code strays: a change larger than that shows as an interval that excludes 1.
In run 1: **$resolution_small** for the 517 × 388 window with the 640 × 480 picture; over all
$(C "$pixel_rows") repaint rows a median of $(N "$resolution_median") % and at most $(N "$resolution_worst") %; the click $(Resolves "click|ratio_same"),
the start-up $(Resolves "startup|ratio_same"). Each run's resolution of each figure is in the goals section, and the
repaint rows' intervals in the table of section 1.

## The machine

| | |
|---|---|
| CPU | $(M cpu), $(M cores) cores (a virtual machine, shared) |
| memory | $(M memory) |
| system | $(M kernel), Xvfb without a window manager |
| Wine | $(M wine) |
| date of the run | $(M date) |
| load average (1, 5, 15 min) before / after | $(M load_before) / $(M load_after) |
| the game's code | commit $(M commit) |
$(for ((r = 1; r <= $(M runs); ++r)); do
  printf '| timed run %d pinned to | %s; load average before %s, after %s |\n' "$r" "$(M "run${r}_pinned")" \
    "$(M "run${r}_load_before")" "$(M "run${r}_load_after")"
done)

## Goals

$(cat "$goals")

## Summary: the figures against their floors

| benchmark | figure | floor | ratio |
|---|---|---|---|
| full repaint, 640 × 480 picture, 517 × 388 window | $(S "$main|repaint_ms") ms | $(S "$main|prescribed_ms") ms: the prescribed paint (window tree + 25 memory contexts) | **$(CI "$main|ratio_prescribed")** |
| the same | | $(S "$main|tree_ms") ms: the window tree alone | $(CI "$main|ratio_tree") |
| the same | | $(S "$main|onewindow_ms") ms: the same pixels from one window in one paint | $(CI "$main|ratio_onewindow") |
| the same | | $(S "$main|floor_ms") ms: one BitBlt of the client area | $(CI "$main|ratio") |
| full repaint, 7680 × 4320 picture, 1600 × 1200 window | $(S "repaint|$large|7680x4320|capture|repaint_ms") ms | $(S "repaint|$large|7680x4320|capture|prescribed_ms") ms: the prescribed paint | **$(CI "repaint|$large|7680x4320|capture|ratio_prescribed")** |
| the same | | $(S "repaint|$large|7680x4320|capture|tree_ms") ms: the window tree alone | $(CI "repaint|$large|7680x4320|capture|ratio_tree") |
| start-up to the first complete paint on the screen | $(S "startup|game_painted_ms") ms | $(S "startup|floor_painted_ms") ms: a bare window program | **$(CI "startup|ratio")** |
| click to repaint, 3840 × 2160 picture | $(S "click|game_ms") ms | $(S "click|floor_ms") ms: a window that repaints on a click | **$(CI "click|ratio")** |
| wineserver requests per full repaint (517 × 388) | $(N "$(V "requests|repaint_game|per_rep")") | $(N "$(V "requests|repaint_tree|per_rep")"): the window tree alone | $(N "$(Over "$(V "requests|repaint_game|per_rep")" "$(V "requests|repaint_tree|per_rep")")") |
| wineserver requests per click, the game's process | $(N "$(V "requests|click_game|per_rep")") | $(N "$(V "requests|click_floor|per_rep")"): the floor program's | $(N "$(Over "$(V "requests|click_game|per_rep")" "$(V "requests|click_floor|per_rep")")") |
| wineserver requests per start-up, the game's process | $(N "$(V "requests|startup_game|per_rep")") | $(N "$(V "requests|startup_floor|per_rep")"): the bare window program's | $(N "$(Over "$(V "requests|startup_game|per_rep")" "$(V "requests|startup_floor|per_rep")")") |
| LoadPictureFile, 3840 × 2160 JPEG | $(S "loader|picture-3840x2160.jpg|load_ms") ms | $(S "loader|picture-3840x2160.jpg|decode_ms") ms: the decoder alone on the bytes in memory | **$(S "loader|picture-3840x2160.jpg|ratio")** |
| LoadPictureFile, 3840 × 2160 BMP | $(S "loader|$bmp|load_ms") ms | $(S "loader|$bmp|decode_ms") ms | **$(S "loader|$bmp|ratio")** |
| LoadPictureFile, 3840 × 2160 GIF | $(S "loader|large-3840x2160.gif|load_ms") ms | $(S "loader|large-3840x2160.gif|decode_ms") ms | **$(S "loader|large-3840x2160.gif|ratio")** |
| footprint growth over $(V "$fp|captures") captures, $(V "$fp|opens") opens, $(V "$fp|moves") moves: GDI objects | **$(C "$gdi_growth")** | 0 | – |
| the same: windows | **$(C "$win_growth")** | 0 | – |
| the same: USER handles | **$(C "$user_growth")** | $(C "$dialog_growth") over $(C "$dialog_openings") openings of the open-file dialog alone | – |
| the same: private memory | $(C "$private_growth") kB | 0 | – |

## 1. Full repaint of the board

**What is timed.** In-process (\`repaint_bench\`, linked with the game's own code as the library
\`tarvel_game\`): the real main window with the real window procedures and resources, at (0, 0) on
a 6400 × 1600 screen, its two timers stopped at once, so the board stays as reset with every tile
in its own slot. A generated picture of each size is made the current picture, in two forms: a
bitmap in the screen's format, as a capture gives (*capture*), and the same size decoded by the
game's own loader from a JPEG file, as Open Image gives (*jpeg*). One repaint is \`RedrawWindow\`
with invalidate, erase, all children and update now, then \`GdiFlush\`. In every round, for every
picture, seven things are timed in an order drawn anew each time (with a fixed or merely turning
order each kind would always follow the same other one, and what a window's repaint costs
depends a little on which window painted before it):

- **the game**: its repaint as it is (the main window's paint skips the move of a tile whose
  window already stands on its slot); and the same **again** in the round, for identical code
  against itself;
- **before**: the game's repaint with every tile moved at every paint, as before the skip (a switch
  in the same build);
- **the window tree alone** (floor): a main window with 25 child windows at the same slots, with
  the same black class brushes, whose paints only begin and end: the floor of any program with
  this window tree;
- **the prescribed paint** (floor): the same window tree whose 25 tile paints each make a memory
  context compatible with the paint's, select the picture into it and delete it, as the tile
  window's paint is prescribed to (nothing cached, 25 memory contexts a full repaint); it draws
  nothing, so it leaves out the texture copies, the stretches, the frames and outlines and the
  main window's own memory context for the texture. The game's repaint over it is what the game
  draws; the prescribed paint over the window tree is what the prescription itself costs;
- **one window** (floor): the same pixels drawn by one window in one paint: the texture copies,
  then the 25 stretches with their frames and rounded outlines, all through one memory context.
  Its pixels are compared with the game's after a repaint of each: the last column of the first
  table gives how many differ ($pixel_rows_differing of $(C "$pixel_rows") rows with any difference);
- **one BitBlt** (floor) of a client-sized bitmap onto the game's window, the floor the benchmark
  had before.

$(V "$main|repaint_ms_n") rounds for the small window and $(V "repaint|$large|640x480|capture|repaint_ms_n") for the large one in this run (at least 25, and at least
2.5 s of rounds per picture).

Times (ms, median [IQR]):

| picture | window | source | the game | before the skip | prescribed paint | window tree alone | one window | one BitBlt | pixels differing (one window against the game) |
|---|---|---|---|---|---|---|---|---|---|
$(RepaintRows)

Paired ratios (median [95 % interval]):

| picture | window | source | game / prescribed paint | game / window tree | game / one window | game / one BitBlt | game / before | again / game (resolves) |
|---|---|---|---|---|---|---|---|---|---|
$(RatioRows)

![Repaint time against the picture's size, with its floors](performance-repaint.png)

**How the cost grows.** A straight line through the game's medians (captures) gives, for the
517 × 388 window, **$(N "$small_a") ms + $(N "$small_b") ms per megapixel of picture**, and for the
1600 × 1200 window **$(N "$large_a") ms + $(N "$large_b") ms per megapixel** (the plot's axes are
logarithmic). From the smallest to the largest picture ($(N "$mpix_low") to $(N "$mpix_high") megapixels) the line adds
$(N "$large_picture_cost") ms in the small window, against its fixed $(N "$small_a") ms. The large window has
$(N "$area_ratio") times the client area of the small one.

**Each cost once.** The window tree alone, the memory contexts that the tile paints are
prescribed to make (what the prescription costs beyond the tree), what the game draws beyond
that (the game's own share), and the moves that change nothing, as differences of the medians above (same rounds), adding up to the repaint before the
skip; in brackets, the share of that:

$(LadderTable $small)

$(LadderTable $large)

**Wineserver requests** (counted from the server's own trace, \`wineserver -d1\`, in a separate
run that is not timed: \`count-requests.awk\` counts every request that the process made between
two marks that the benchmark sets around $(C "$(V "requests|repaint_game|reps")") repaints of each kind, 517 × 388 window, 640 × 480
picture). A count does not depend on the machine's load:

| per | requests | reps | the most made, per rep |
|---|---|---|---|
$(RequestRows)

**The parts timed alone** (each a separate loop, in the same run; they overlap and do not add
up: the erase alone takes contexts of its own that inside a repaint come with the paint's):

517 × 388 window:

$(PartTable $small)

1600 × 1200 window:

$(PartTable $large)

One move as a click makes it, in-process, with and without the skip, alternating: game / before
$(CI "move|$small|capture|640x480|ratio_before") with a 640 × 480 picture, $(CI "move|$small|capture|3840x2160|ratio_before") with a 3840 × 2160
one (517 × 388 window).

## 2. Start-up to the first complete paint

**What is timed** (\`startup_bench\`): from \`CreateProcess\` until the window's pixels are on the
screen, for the game, the bare window program (\`floor_window\`: a window of the same outer size
that paints one colour), the same with the game's libraries and COM started, and the game linked
as before (every library loaded at start: \`TarvelShuffle_eager\`), launched in turn
$(V "startup|game_painted_ms_n") times each (after one launch of each that is not counted), the game
twice a round (the second launch a series of its own, to compare identical code with itself), in
an order drawn anew every round, in the same Wine prefix. The driver first fills the screen with a
picture of the 25 piece colours, so the game's start-up capture holds it; the game's first paint
is complete when all 25 tiles show their own colour at their middles. A poll reads two pixels
(the first and the last tile painted) and the other 23 only when those match.
\`WaitForInputIdle\` is given beside it:

| program | window visible (ms) | WaitForInputIdle (ms) | complete paint on the screen (ms) |
|---|---|---|---|
| the game (comdlg32, shell32, oleaut32 delay-loaded) | $(S "startup|game_window_ms") | $(S "startup|game_idle_ms") | **$(S "startup|game_painted_ms")** |
| the game again (identical) | $(S "startup|again_window_ms") | $(S "startup|again_idle_ms") | $(S "startup|again_painted_ms") |
| the game linked as before | $(S "startup|variant_window_ms") | $(S "startup|variant_idle_ms") | $(S "startup|variant_painted_ms") |
| floor: bare window program | $(S "startup|floor_window_ms") | $(S "startup|floor_idle_ms") | **$(S "startup|floor_painted_ms")** |
| floor with the game's libraries and COM started | $(S "startup|imports_window_ms") | $(S "startup|imports_idle_ms") | $(S "startup|imports_painted_ms") |

Paired ratios, launch by launch: game / bare window program **$(CI "startup|ratio")**; the game again / the
game $(CI "startup|ratio_same") (resolves $(Resolves "startup|ratio_same")); game / the game
linked as before $(CI "startup|game_variant_ratio"); bare window program with the game's libraries /
bare window program $(S "startup|imports_ratio"). The libraries and COM
$(Less 0 "$library_share" && printf 'added %s ms (difference of medians) to' "$(N "$library_share")" || printf 'added nothing beyond the spread to')
the bare window program. Wineserver requests from the launch to the complete paint, the
process's own: $(N "$(V "requests|startup_game|per_rep")") for the game, $(N "$(V "requests|startup_variant|per_rep")") for the game linked as before,
$(N "$(V "requests|startup_floor|per_rep")") for the bare window program ($(C "$(V "requests|startup_game|reps")") launches each).

The game's own steps, timed in-process (\`startup_parts\`, the main window made and destroyed
again and again; the first round apart, as it pays for first uses):

| step | first round (ms) | later rounds (ms) | wineserver requests, first round | later rounds |
|---|---|---|---|---|
$(for part in start_com register_classes capture_screen load_texture create_window show_window first_paint; do
  printf '| %s | %s | %s | %s | %s |\n' "$part" "$(N "$(V "startup_part|$part|first_ms")")" "$(S "startup_part|$part|ms")" \
    "$(N "$(V "requests|startup_first_$part|per_rep")")" "$(N "$(V "requests|startup_step_$part|per_rep")")"
done)

\`create_window\` holds the whole creation handling: the screen capture, the texture, the 25 tile
windows and the reset. \`first_paint\` is \`UpdateWindow\`: the first paint of 26 new windows.

## 3. Loading a picture file

**What is timed** (\`loader_bench\`, in-process, pinned): \`LoadPictureFile\`, the game's own loader,
on files of 3840 × 2160 made at run time by ImageMagick from one photograph-like image; and, as the
floor, the decoder alone: \`OleLoadPicture\` on a stream over the same bytes already in memory (an
\`HGLOBAL\` read once), then \`get_Handle\`. Each side releases its previous picture inside its own
time, as the loader does. Loads and decodes alternate.

| file | bytes | LoadPictureFile (ms) | decoder alone (ms) | loader's own share (ms) | ratio |
|---|---|---|---|---|---|
$(for file in picture-3840x2160.jpg $bmp large-3840x2160.gif; do
  printf '| %s (%s) | %s | %s | %s | %s | **%s** |\n' "$file" "$(V "loader|$file|size" | sed 's/x/ × /')" \
    "$(V "loader|$file|bytes" | awk '{printf "%.1f MB", $1 / 1e6}')" "$(S "loader|$file|load_ms")" \
    "$(S "loader|$file|decode_ms")" "$(S "loader|$file|overhead_ms")" "$(S "loader|$file|ratio")"
done)

Where the loader's own share goes, timed alone:

| file | read into a new block (as the loader does) | read into a block already used | only writing a new block | freeing the block |
|---|---|---|---|---|
$(for file in picture-3840x2160.jpg $bmp large-3840x2160.gif; do
  printf '| %s | %s | %s | %s | %s |\n' "$file" "$(S "loader_part|$file|read_into_new_block|ms")" \
    "$(S "loader_part|$file|read_into_used_block|ms")" "$(S "loader_part|$file|write_new_block|ms")" \
    "$(S "loader_part|$file|free_block|ms")"
done)

The loader's own share is $(Percent "$(V "loader|picture-3840x2160.jpg|overhead_ms")" "$(V "loader|picture-3840x2160.jpg|decode_ms")") of the decoding for the JPEG file,
$(Percent "$(V "loader|large-3840x2160.gif|overhead_ms")" "$(V "loader|large-3840x2160.gif|decode_ms")") for the GIF file and $(Percent "$(V "loader|$bmp|overhead_ms")" "$(V "loader|$bmp|decode_ms")") for the bitmap file. For the bitmap, reading
into a new block took $(N "$bmp_read") ms, into a block already used $(N "$bmp_reread") ms, and only
writing a new block of that size $(N "$bmp_touch") ms.

## 4. Footprint

**What is counted** (\`footprint_driver\`, working the real game from outside with the black-box
driver library): the game's GDI objects, USER objects and private memory after one command of
each kind (what Wine and the dialogs set up on first use is there once, and is not growth), and
again after $(V "$fp|captures") Capture Screen commands, $(V "$fp|opens") Open Image commands
(every second one a file that is no picture, which fails with its message) and $(V "$fp|moves")
moves (real clicks on the board), each phase ending in play with the game idle. Under Wine,
\`GetGuiResources\` is a stub and \`GetProcessMemoryInfo\` gives no private bytes, so:

- GDI objects: the game runs with Wine's \`gdi\` trace channel on, which logs every handle it
  allocates or frees together with the process's live count; the driver reads the count from that
  log once the game has been idle and the count still.
- USER objects: the game's windows, enumerated from outside (top-level, children, message-only);
  and every user handle (windows, menus, cursors and icons, hooks): \`bench.sh\` starts the run's
  wineserver with \`-d1\`, which traces every request, keeps the requests that make or free user
  handles and those that tell which process a thread belongs to, and the driver counts the game's
  live ones from that.
- Private memory: the game's Linux process, found by a marker in its environment, from
  \`/proc/<pid>/smaps_rollup\`: private clean + private dirty + swapped, in kB.

The footprint run: $serial_note; it took $(N "$(V "$fp|seconds")") s. It runs with Wine's windows
unmanaged, since without a window manager Wine waits 2 s for one whenever a managed dialog or
message box goes away.

| | at first play | after one of each (before) | after the commands (after) | growth |
|---|---|---|---|---|
| GDI objects | $(C "$(V "$fp|gdi_first_play")") | $(C "$(V "$fp|gdi_before")") | $(C "$(V "$fp|gdi_after")") | **$(C "$gdi_growth")** |
| windows | $(C "$(V "$fp|windows_first_play")") | $(C "$(V "$fp|windows_before")") | $(C "$(V "$fp|windows_after")") | **$(C "$win_growth")** |
| USER handles | $(C "$(V "$fp|user_first_play")") | $(C "$(V "$fp|user_before")") | $(C "$(V "$fp|user_after")") | **$(C "$user_growth")** |
| private memory (kB) | $(C "$(V "$fp|private_kb_first_play")") | $(C "$(V "$fp|private_kb_before")") | $(C "$(V "$fp|private_kb_after")") | $(C "$private_growth") |

By phase:

| after | GDI objects | windows | USER handles | private memory (kB) | seconds into the run |
|---|---|---|---|---|---|
$(for phase in first_play after_one_of_each after_captures after_opens after_moves; do
  printf '| %s | %s | %s | %s | %s | %s |\n' "${phase//_/ }" "$(C "$(V "footprint_phase|$phase|gdi_objects")")" \
    "$(C "$(V "footprint_phase|$phase|windows")")" "$(C "$(V "footprint_phase|$phase|user_handles")")" \
    "$(C "$(V "footprint_phase|$phase|private_kb")")" "$(N "$(V "footprint_phase|$phase|seconds")")"
done)

$(FootprintFindings)

## 5. Click to repaint

**What is timed** (\`click_bench\`): the game, with a 3840 × 2160 picture of the 25 piece colours
opened through its open-file dialog, in play, and the floor program (a window of the same size
that swaps its colour on each press) beside it on the screen. In each round two clicks on the game
(two series, to compare identical code with itself) and one on the floor, in an order drawn anew
every round; before each click the window is brought to the front and left to
settle, so that no click pays for an activation. A click is a real button press
(\`SetCursorPos\`, then \`SendInput\` down and up), timed until the screen shows the change: for the
game, a random piece's colour at the middle of the gap's slot and no longer at the middle of its
old slot; for the floor, the new colour. $(V "click|game_ms_n") rounds, after one that is not counted.

| | median (ms) [IQR] | min – max (ms) | wineserver requests per click, its own process |
|---|---|---|---|
| the game, 3840 × 2160 picture | **$(S "click|game_ms")** | $(N "$(V "click|game_ms_min")") – $(N "$(V "click|game_ms_max")") | $(N "$(V "requests|click_game|per_rep")") |
| the game again (identical) | $(S "click|again_ms") | $(N "$(V "click|again_ms_min")") – $(N "$(V "click|again_ms_max")") | |
| floor: a window that repaints on a press | **$(S "click|floor_ms")** | $(N "$(V "click|floor_ms_min")") – $(N "$(V "click|floor_ms_max")") | $(N "$(V "requests|click_floor|per_rep")") |

Paired ratio, game / floor, round by round: **$(CI "click|ratio")**; the game again / the game
$(CI "click|ratio_same") (resolves $(Resolves "click|ratio_same")). In-process, one move with its
paints took $(N "$one_move_4k") ms with a 3840 × 2160 picture, and $(N "$one_move_4k_before") ms with every tile moved
at the paint (section 1; per move $(N "$(V "requests|move_game|per_rep")") wineserver requests now,
$(N "$(V "requests|move_before|per_rep")") before).

<!-- linux-edition-begin -->
<!-- linux-edition-end -->

## Reproducing

\`bash scripts/bench.sh\` (the footprint's 200 Open Image commands, each successful one followed by
the shuffle's pause of 1.5 s, take most of it; \`TARVEL_BENCH_QUICK=1\` for a rough run). The
figures, logs and pictures of a run stay in \`build/win64/bench/\`. The exact checks alone:
\`ctest --test-dir build/win64 -R 'bench.footprint|paint.skipped-moves'\`.

## Observations from earlier runs (hand-written)

These are not computed from this run: each names the run and the commit it was drawn from.

$(cat "$notes_file" 2>/dev/null || echo "(no notes file: $notes_file)")
EOF
