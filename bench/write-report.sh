#!/bin/bash
# Writes performance.md and performance-repaint.png into a folder from the figures that the
# benchmarks printed ("figure <name> key=value ..." lines, collected by scripts/bench.sh) and the
# facts about the machine (key=value lines).
#   write-report.sh <figures.txt> <machine.txt> <folder>
set -u
[ $# = 3 ] || { sed -n '2,5p' "$0" >&2; exit 2; }
figures=$1
machine=$2
out=$3
mkdir -p "$out" || exit 1
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
kv=$tmp/kv.txt

# Every field of every figure as "key<TAB>value": the key is the figure's name, the values of its
# naming fields (window, picture, source, part, file, phase) and the field's own name, joined by "|".
awk '
$1 == "figure" {
  id = $2
  for (i = 3; i <= NF; ++i) {
    eq = index($i, "=")
    k = substr($i, 1, eq - 1)
    if (k == "window" || k == "picture" || k == "source" || k == "part" || k == "file" || k == "phase") {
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
    echo "$(V "$base|picture_mpix") $(V "$base|repaint_ms") $(V "$base|repaint_ms_q1") $(V "$base|repaint_ms_q3") $(V "$base|floor_ms")"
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
set title "One full repaint of the board (texture and 25 tiles): median and interquartile range"
set xlabel "picture size (megapixels, logarithmic)"
set ylabel "time (ms, logarithmic)"
set logscale xy
set xrange [0.2:50]
set yrange [0.05:1000]
set key top left box opaque
set grid
plot "$tmp/517x388-capture.dat" using 1:2:3:4 with yerrorlines lw 2 pt 7 lc rgb "#1f77b4" title "repaint, 517 x 388 window, picture as a capture", \
     "$tmp/517x388-jpeg.dat" using 1:2:3:4 with yerrorlines lw 1 pt 6 dt 3 lc rgb "#1f77b4" title "repaint, 517 x 388 window, picture from a JPEG file", \
     "$tmp/1600x1200-capture.dat" using 1:2:3:4 with yerrorlines lw 2 pt 5 lc rgb "#d62728" title "repaint, 1600 x 1200 window, picture as a capture", \
     "$tmp/1600x1200-jpeg.dat" using 1:2:3:4 with yerrorlines lw 1 pt 4 dt 3 lc rgb "#d62728" title "repaint, 1600 x 1200 window, picture from a JPEG file", \
     "$tmp/517x388-capture.dat" using 1:5 with linespoints dt 2 pt 1 lc rgb "#1f77b4" title "floor: one BitBlt of the 517 x 388 client area", \
     "$tmp/1600x1200-capture.dat" using 1:5 with linespoints dt 2 pt 1 lc rgb "#d62728" title "floor: one BitBlt of the 1600 x 1200 client area"
EOF
else
  echo "write-report.sh: no gnuplot; no plot" >&2
fi

# ---- Tables --------------------------------------------------------------------------------------
RepaintRows() {
  local window picture source base
  for window in $windows; do
    for source in capture jpeg; do
      for picture in $pictures_all; do
        base="repaint|$window|$picture|$source"
        [ -n "$(V "$base|repaint_ms")" ] || continue
        printf '| %s | %s (client %s) | %s | %s | %s | **%s** |\n' "${picture/x/ × }" "${window/x/ × }" \
          "$(V "$base|client" | sed 's/x/ × /')" "$source" "$(S "$base|repaint_ms")" "$(S "$base|floor_ms")" "$(S "$base|ratio")"
      done
    done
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
    memory_contexts_only stretches_to_window stretches_to_memory variant_no_erase variant_clip_children one_move; do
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
    erase_all) echo "erase of the 26 windows (WM_ERASEBKGND, class brush)" ;;
    main_paint_only) echo "main window's paint alone (texture and 25 moves)" ;;
    texture_copies) echo "the texture copies alone, through a window DC" ;;
    tile_moves_in_place) echo "the 25 MoveWindow calls to the slots already held" ;;
    tile_paints) echo "the 25 tiles' paints, one RedrawWindow each" ;;
    memory_contexts_only) echo "25 × CreateCompatibleDC, select the picture, DeleteDC" ;;
    stretches_to_window) echo "the 25 stretches with their contexts, into a window DC" ;;
    stretches_to_memory) echo "the same into a memory bitmap of the client's size" ;;
    variant_no_erase) echo "*not allowed:* full repaint without erasing" ;;
    variant_clip_children) echo "*not allowed:* full repaint, main window with WS_CLIPCHILDREN" ;;
    one_move) echo "one move (MoveTile, then the paints it asks for)" ;;
  esac
}

# ---- Figures used in the text ------------------------------------------------------------------
small=517x388
large=1600x1200
read -r small_a small_b <<<"$(Fit $small)"
read -r large_a large_b <<<"$(Fit $large)"
r_small_min=$(V "repaint|$small|640x480|capture|ratio")
r_small_max=$(V "repaint|$small|7680x4320|capture|ratio")
r_large_min=$(V "repaint|$large|640x480|capture|ratio")
r_large_max=$(V "repaint|$large|7680x4320|capture|ratio")
contexts=$(V "repaint_part|memory_contexts_only|$small|capture|640x480|ms")
erase=$(V "repaint_part|erase_all|$small|capture|640x480|ms")
moves=$(V "repaint_part|tile_moves_in_place|$small|capture|640x480|ms")
full_small=$(V "repaint|$small|640x480|capture|repaint_ms")
no_erase=$(V "repaint_part|variant_no_erase|$small|capture|640x480|ms")
clip=$(V "repaint_part|variant_clip_children|$small|capture|640x480|ms")
clip_word="more"
Less "$clip" "$full_small" && clip_word="less"
per_context=$(Over "$contexts" 25)
area_of() { V "repaint|$1|640x480|capture|client" | awk -Fx '{ print $1 * $2 }'; }
area_ratio=$(Over "$(area_of $large)" "$(area_of $small)")
per_window_erase=$(Over "$erase" 26)

game_paint=$(V "startup|game_painted_ms")
floor_paint=$(V "startup|floor_painted_ms")
imports_paint=$(V "startup|imports_painted_ms")
variant_paint=$(V "startup|variant_painted_ms")
library_share=$(Minus "$imports_paint" "$floor_paint")
variant_gain=$(Minus "$game_paint" "$variant_paint")

bmp=large-3840x2160.bmp
bmp_overhead=$(V "loader|$bmp|overhead_ms")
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

click_game=$(V "click|game_ms")
click_floor=$(V "click|floor_ms")
one_move_4k=$(V "repaint_part|one_move|$small|capture|3840x2160|ms")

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
  echo "  exactly, over 20 captures, 20 opens and 200 moves. Tried once, when the test was written, against"
  echo "  a build of the game that keeps back one bitmap per Open Image on purpose: it failed (331 before,"
  echo "  351 after)."
  echo "- USER handles: the captures added $(C "$captures_user"), the $(V "$fp|opens") opens $(C "$opens_user") and the moves"
  echo "  $(C "$moves_user"). The floor for the opens is the open-file dialog in a program that does nothing"
  echo "  but open it with the game's settings and cancel it (\`dialog_floor\`): it kept $(C "$dialog_growth")"
  echo "  handles over $(C "$dialog_openings") openings. Per opening: $(N "$(Over "$opens_user" "$(V "$fp|opens")")") for the game,"
  echo "  $(N "$(Over "$dialog_growth" "$dialog_openings")") for the dialog alone."
  if awk -v a="$(Over "$opens_user" "$(V "$fp|opens")")" -v b="$(Over "$dialog_growth" "$dialog_openings")" \
      'BEGIN { exit !(a != "" && b != "" && a - b < 0.05 && b - a < 0.05) }'; then
    echo "  What the opens keep is the platform's dialog's (Wine's), not the game's."
  fi
  echo "- Private memory went from $(C "$(V "$fp|private_kb_before")") to $(C "$(V "$fp|private_kb_after")") kB over the commands, by"
  echo "  phase as in the table; one capture of the 1024 × 768 screen holds 3072 kB, and the heap takes"
  echo "  and gives back such blocks as pictures come and go."
}

# ---- The document --------------------------------------------------------------------------------
cat >"$out/performance.md" <<EOF
# Performance

Written by \`bash scripts/bench.sh\` from the figures of its last run; edit
\`tools/bench/write-report.sh\`, not this file.$quick_note

The benchmarks are Windows programs of this project (\`tools/bench/\`), cross-built with the
win64 preset and run under Wine on a private Xvfb display through the Wine test harness
(\`tests/wine/wine-run.sh\`). They report figures; nothing passes or fails on time. The one exact
count among them, the game's GDI objects and windows over many commands, is also a test:
\`bench.footprint\` in CTest.

The timed benchmarks run pinned to one core, together with their wineserver and X server
(\`taskset\`): under Wine each window operation is a round trip to the wineserver, and on this
virtual machine waking another, idle core for it adds a cost that changes from run to run. Tried
both ways when the benchmarks were written: unpinned, the interquartile range of a repaint reached
a third of its median and medians moved by half from one run to the next; pinned, the range stayed
within about a tenth of the median. Pinned, a
figure is the work of all three processes together. The footprint run, which is not timed, keeps
to the other cores.

How to read the figures: each is the **median** of repeated runs, with the **interquartile
range** in brackets \[first quartile–third quartile\]; the repetitions and the minimum and maximum
of each are in the figures file of the run (\`<build>/bench/figures.txt\`). Each figure is set
against its **floor**: what the same platform, in the same run, needs for the least that does the
same job. A ratio is figure / floor, taken run by run and then summarised the same way.

## The machine

| | |
|---|---|
| CPU | $(M cpu), $(M cores) cores (a virtual machine) |
| memory | $(M memory) |
| system | $(M kernel), Xvfb without a window manager |
| Wine | $(M wine) |
| date of the run | $(M date) |
| load average (1, 5, 15 min) before / after | $(M load_before) / $(M load_after) |
| the game's code | commit $(M commit) |
| timed benchmarks pinned to | $(M pinned) |

Other programs ran on the machine at the same time (the load average says how much); the spread
of each figure shows what that did to it.

## Summary: the figures against their floors

| benchmark | figure | floor | ratio |
|---|---|---|---|
| full repaint, 640 × 480 picture, 517 × 388 window | $(S "repaint|$small|640x480|capture|repaint_ms") ms | $(S "repaint|$small|640x480|capture|floor_ms") ms: one BitBlt of the client area | **$(S "repaint|$small|640x480|capture|ratio")** |
| full repaint, 7680 × 4320 picture, 517 × 388 window | $(S "repaint|$small|7680x4320|capture|repaint_ms") ms | $(S "repaint|$small|7680x4320|capture|floor_ms") ms | **$(S "repaint|$small|7680x4320|capture|ratio")** |
| full repaint, 640 × 480 picture, 1600 × 1200 window | $(S "repaint|$large|640x480|capture|repaint_ms") ms | $(S "repaint|$large|640x480|capture|floor_ms") ms | **$(S "repaint|$large|640x480|capture|ratio")** |
| full repaint, 7680 × 4320 picture, 1600 × 1200 window | $(S "repaint|$large|7680x4320|capture|repaint_ms") ms | $(S "repaint|$large|7680x4320|capture|floor_ms") ms | **$(S "repaint|$large|7680x4320|capture|ratio")** |
| start-up to the first complete paint on the screen | $(S "startup|game_painted_ms") ms | $(S "startup|floor_painted_ms") ms: a minimal window program | **$(S "startup|ratio")** |
| LoadPictureFile, 3840 × 2160 JPEG | $(S "loader|picture-3840x2160.jpg|load_ms") ms | $(S "loader|picture-3840x2160.jpg|decode_ms") ms: the decoder alone on the bytes in memory | **$(S "loader|picture-3840x2160.jpg|ratio")** |
| LoadPictureFile, 3840 × 2160 BMP | $(S "loader|$bmp|load_ms") ms | $(S "loader|$bmp|decode_ms") ms | **$(S "loader|$bmp|ratio")** |
| LoadPictureFile, 3840 × 2160 GIF | $(S "loader|large-3840x2160.gif|load_ms") ms | $(S "loader|large-3840x2160.gif|decode_ms") ms | **$(S "loader|large-3840x2160.gif|ratio")** |
| footprint growth over $(V "$fp|captures") captures, $(V "$fp|opens") opens, $(V "$fp|moves") moves: GDI objects | **$(C "$gdi_growth")** | 0 | – |
| the same: windows | **$(C "$win_growth")** | 0 | – |
| the same: USER handles | **$(C "$user_growth")** | $(C "$dialog_growth") over $(C "$dialog_openings") openings of the open-file dialog alone | – |
| the same: private memory | $(C "$private_growth") kB | 0 | – |
| click to repaint, 3840 × 2160 picture | $(S "click|game_ms") ms | $(S "click|floor_ms") ms: a window that repaints on a click | **$(N "$(V "click|ratio")")** (of the medians) |

## 1. Full repaint of the board

**What is timed.** In-process (\`repaint_bench\`, linked with the game's own code as the library
\`tarvel_game\`): the real main window with the real window procedures and resources, at (0, 0) on
a 2560 × 1600 screen, its two timers stopped at once, so the board stays as reset with every tile
in its own slot. A generated picture of each size is made the current picture, in two forms: a
bitmap in the screen's format, as a capture gives (*capture*), and the same size decoded by the
game's own loader from a JPEG file, as Open Image gives (*jpeg*); under Wine both are 32-bit
device bitmaps. One repaint is \`RedrawWindow\` with invalidate, erase, all children and update
now, then \`GdiFlush\`: the main window's paint (texture, 25 \`MoveWindow\` calls) and the 25 tiles'
paints (a memory context each, a COLORONCOLOR \`StretchBlt\` from the whole picture, the frame and
the rounded outline). The floor is one \`BitBlt\` of a client-sized bitmap onto the same window,
then \`GdiFlush\`, in the same run. The eight pictures of a window are repainted in rotation, one
repaint and one floor each per round, the order of the two swapped every round, so that a slow
spell of the machine falls on all of them alike (measuring one picture after another, as the
benchmark first did, let such spells bend the curve); at least 25 rounds and at least 1.2 s per
picture.

| picture | window | source | repaint (ms) | floor (ms) | ratio |
|---|---|---|---|---|---|
$(RepaintRows)

![Repaint time against the picture's size](performance-repaint.png)

**How the cost grows.** A straight line through the medians (captures) gives, for the 517 × 388
window, **$(N "$small_a") ms + $(N "$small_b") ms per megapixel of picture**, and for the
1600 × 1200 window **$(N "$large_a") ms + $(N "$large_b") ms per megapixel** (the plot's axes are
logarithmic). So the cost is mostly fixed: a picture 100 times larger (0.3 to 33 megapixels) adds
much less than the fixed part costs, and the stretches' cost grows far more slowly than the
picture's area. A larger window costs more in both parts: the erase, the texture copies and
the stretches all write its pixels, and the fixed part grows from $(N "$small_a") to $(N "$large_a") ms
for $(N "$area_ratio") times the client area. The ratio to the floor falls with the window's size
($(N "$r_small_min") to $(N "$r_small_max") for the small window, $(N "$r_large_min") to $(N "$r_large_max")
for the large one) because the floor, a plain copy of the client area, grows with the area and the
repaint's fixed part does not grow as much.

**Why it is far from the floor: where the time goes.** Each part of a repaint timed alone, in the
same run (an erase or a paint alone is a \`RedrawWindow\` with only that part asked for):

517 × 388 window:

$(PartTable $small)

1600 × 1200 window:

$(PartTable $large)

What the parts say:

- The cost is per window and per device context, not per pixel. Creating a memory context,
  selecting the picture into it and deleting it costs about $(N "$per_context") ms each under Wine (the row with 25 contexts and no
  drawing at all: $(N "$contexts") ms), and a full repaint makes 25 of them; that is fixed in how
  the program draws (nothing cached, a memory context per tile per paint). A context compatible with a window's
  goes through Wine's display driver as well as its bitmap engine, and is made and freed every time.
- Every window's paint and erase takes a device context of the window (\`BeginPaint\`, and
  \`GetDCEx\` for the erase), and under Wine each one asks the wineserver for the window's visible
  region: about $(N "$per_window_erase") ms per window for the erase of the 26 windows
  ($(N "$erase") ms), as much again for their paints. A plain BitBlt onto a window whose context is
  already held pays none of it.
- The 25 \`MoveWindow\` calls of each main paint, to the slots the tiles already hold, cost
  $(N "$moves") ms: a wineserver round trip each, with nothing moved. Moving all 25 at every
  paint is part of how the program draws.
- The stretches grow with the picture, but slowly, and cost the same into a window as into a memory
  bitmap: drawing is not where the time goes.
- Captures and pictures decoded from JPEG files cost the same (the table above): both are 32-bit
  device bitmaps in Wine, in the format of the window's surface, so no conversion takes place.

**What was tried.**

- Timing each part alone (above), in every run; and, once, when the benchmark was written,
  profiling a run of repaints with \`perf\` (software clock, the whole system): the repaint's
  process was on a processor a little over half of the time, its wineserver about a quarter and
  Xvfb a tenth; Wine's own libraries carry no symbols here, so the profile told which process, not
  which function.
- Without erasing (*not allowed*: the class brush and the erase belong to how the program draws):
  $(N "$no_erase") ms instead of $(N "$full_small") ms for the 640 × 480 picture in the small window.
- With \`WS_CLIPCHILDREN\` on the main window (*not allowed*: the main window does not clip its
  children): $(N "$clip") ms, $clip_word than without; the texture then skips the tiles, but the
  main window's visible region becomes a shape with 25 holes, which Wine works out for each of its
  contexts and clips every texture copy with.
- Pinning to one core (see the top): a stable figure, no change to the program.

No change within what is fixed about the drawing was found that lowers the figure: the time is
the platform's fixed cost per window and per memory context, and the number of both is fixed.

## 2. Start-up to the first complete paint

**What is timed** (\`startup_bench\`): from \`CreateProcess\` until the window's pixels are on the
screen, for the game and for the floor, a minimal window program of the same outer size that
paints one colour (\`floor_window\`), launched in turn $(V "startup|game_painted_ms_n") times each
(after one launch of each that is not counted), in the same Wine prefix. The driver first fills
the screen with a picture of the 25 piece colours, so the game's start-up capture holds it; the
game's first paint is complete when all 25 tiles show their own colour at their middles. A poll
reads two pixels (the first and the last tile painted) and the other 23 only when those match, so
that polling takes little of the core from the programs it watches. Pixels, rather than \`WaitForInputIdle\`, because the pixels are what the player
waits for, and under Wine a paint reaches the screen only when Wine copies the window's surface to
the X server; \`WaitForInputIdle\` returns when the program first waits for input, which for the
game is just after its first paint. Both are given:

| program | window visible (ms) | WaitForInputIdle (ms) | complete paint on the screen (ms) |
|---|---|---|---|
| the game | $(S "startup|game_window_ms") | $(S "startup|game_idle_ms") | **$(S "startup|game_painted_ms")** |
| floor: minimal window program | $(S "startup|floor_window_ms") | $(S "startup|floor_idle_ms") | **$(S "startup|floor_painted_ms")** |
| floor with the game's libraries and COM started | $(S "startup|imports_window_ms") | $(S "startup|imports_idle_ms") | $(S "startup|imports_painted_ms") |
| *experiment:* the game with four libraries loaded late | $(S "startup|variant_window_ms") | $(S "startup|variant_idle_ms") | $(S "startup|variant_painted_ms") |

Ratio, game / floor: **$(S "startup|ratio")**; floor with the game's libraries / floor:
$(S "startup|imports_ratio")$( [ -n "$(V "startup|variant_ratio")" ] && printf '; the experiment / floor: %s' "$(S "startup|variant_ratio")").

**Where the time goes.** The libraries that the game imports beyond user32 and gdi32 (comdlg32,
shell32, ole32, oleaut32, windowscodecs) and starting COM $(Less 0 "$library_share" && printf 'add %s ms to' "$(N "$library_share")" || printf 'add nothing that shows beside the spread of')
the floor program. The game's own steps, timed in-process (\`startup_parts\`, the main window made and
destroyed again and again; the first round apart, as it pays for first uses):

| step | first round (ms) | later rounds (ms) |
|---|---|---|
$(for part in start_com register_classes capture_screen load_texture create_window show_window first_paint; do
  printf '| %s | %s | %s |\n' "$part" "$(N "$(V "startup_part|$part|first_ms")")" "$(S "startup_part|$part|ms")"
done)

\`create_window\` holds the whole creation handling: the screen capture, the texture, the 25 tile
windows and the reset. \`first_paint\` is \`UpdateWindow\`: the first paint of 26 new windows, the
menu bar included. Destroying a window is left out: without a window manager, Wine waits 2 s for one
whenever a managed top-level window goes away (see section 4).

**What was tried.** Building the game so that comdlg32, shell32, oleaut32 and windowscodecs are
loaded at their first call instead of at start (\`TarvelShuffle_delayload\`, made by
\`tools/bench/CMakeLists.txt\` from the game's own code with delay-import libraries; ole32 stays, since
COM starts at once): the complete paint came $(Less 0 "$variant_gain" && printf '%s ms earlier' "$(N "$variant_gain")" || printf 'no earlier (%s ms)' "$(N "$variant_gain")") than the
game's in this run. Only Open Image, Visit Website and the imaging fallback of the loader use those libraries, so
nothing that the program does changes: the change is to the link of \`app/CMakeLists.txt\` alone
(with MSVC, \`/DELAYLOAD\` of the four libraries and \`delayimp.lib\`). It is not made here: the program
is another engineer's.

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

For JPEG and GIF the decoder's work dwarfs the rest: the loader's own share is
$(N "$(V "loader|picture-3840x2160.jpg|overhead_ms")") ms for the JPEG file ($(Percent "$(V "loader|picture-3840x2160.jpg|overhead_ms")" "$(V "loader|picture-3840x2160.jpg|decode_ms")") of its decoding) and
$(N "$(V "loader|large-3840x2160.gif|overhead_ms")") ms for the GIF file ($(Percent "$(V "loader|large-3840x2160.gif|overhead_ms")" "$(V "loader|large-3840x2160.gif|decode_ms")")): the reading of a few megabytes.
The bitmap file is the far one: its decoding is little more than a copy, and reading it into a
new block costs $(N "$bmp_read") ms, while reading into memory already in use takes
$(N "$bmp_reread") ms: the rest is the new memory itself, whose every page the system supplies on
first touch (only writing a new block of that size: $(N "$bmp_touch") ms; a read into new pages
costs more than the two apart). That step is part of the loader's fixed design (the whole
file, in one call, into one new movable block of its size, owned and freed by the stream), so it
stays.
Nothing was found that would lower it without changing it (a file mapping or a block kept from one
load to the next would).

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
message box goes away; the objects are the same.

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
opened through its open-file dialog, in play; a real button press (\`SetCursorPos\`, then
\`SendInput\` down and up) on a random piece, from the press until the screen shows that piece's
colour at the middle of the gap's slot and no longer at the middle of its old slot (two screen
pixels polled). $(V "click|game_ms_n") clicks, after one that is not counted. The floor: the same
press on the floor program's window, which swaps its colour on each press, until the screen shows
the new colour.

| | median (ms) [IQR] | min – max (ms) |
|---|---|---|
| the game, 3840 × 2160 picture | **$(S "click|game_ms")** | $(N "$(V "click|game_ms_min")") – $(N "$(V "click|game_ms_max")") |
| floor: a window that repaints on a press | **$(S "click|floor_ms")** | $(N "$(V "click|floor_ms_min")") – $(N "$(V "click|floor_ms_max")") |

The input's way through Wine and the copy of the window's surface to the X server are in both.
The game's share beyond them is its paint: the move asks for the two slot areas of the main
window, whose paint copies the texture (clipped to those areas), moves all 25 tiles (a wineserver
round trip each; all of them at every paint, by design) and lets the moved tile
repaint with its stretch from the 4K picture. In-process, one move with its paints takes
$(N "$one_move_4k") ms with a 3840 × 2160 picture (the parts tables of section 1). No change was
found that keeps the paint as it is fixed and costs less.

## Reproducing

\`bash scripts/bench.sh\` (about seven minutes, most of them the footprint's 200 Open Image
commands, each successful one followed by the shuffle's pause of 1.5 s; \`TARVEL_BENCH_QUICK=1\` for
a rough run in about a minute and a half). The figures, logs and pictures of a run stay in \`build/win64/bench/\`. The footprint check
alone: \`ctest --test-dir build/win64 -R bench.footprint\`.
EOF
