#!/bin/bash
# Writes the robustness report from the results of the robustness runs of one or more build trees.
#   write-report.sh <report.md> <build tree>...
# Each tree holds wine-artifacts/robustness.*/robustness-results.tsv (written by the driver) and
# robustness-ctest.txt (CTest's output, written by scripts/robustness.sh).
set -u
report=$1
shift
trees=("$@")
# The loader-at-scale section has a writer of its own (scripts/loader-at-scale.sh); it is kept.
scale_section=$(awk '$0 == "<!-- loader-at-scale: begin -->", $0 == "<!-- loader-at-scale: end -->"' "$report" 2>/dev/null)

results=$(mktemp)
runs=$(mktemp)
trap 'rm -f "$results" "$runs"' EXIT
for tree in "${trees[@]}"; do
  cat "$tree"/wine-artifacts/robustness.*/robustness-results.tsv 2>/dev/null
done >"$results"

# The commit the runs were built from; the report file itself, rewritten below, does not count
# as a change.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
changes=""
git diff --quiet HEAD -- . ":(exclude)$report" 2>/dev/null || changes=" (with changes not yet committed)"

{
  echo "# Robustness under Wine"
  echo
  echo "Written by \`bash scripts/robustness.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') from commit"
  echo "\`$commit\`$changes,"
  echo "$(wine --version 2>/dev/null || echo 'Wine'), $(nproc) cores. Every figure and every sentence that"
  echo "draws a conclusion comes from that run, except in the last section, *Findings drawn by hand*,"
  echo "which names the run and the commit that each of its findings was drawn from."
  echo
  echo "The driver (\`tests/robustness/\`) starts the real game under Wine on a private Xvfb display and"
  echo "works it only from outside: it types each file's path into the real open-file dialog and"
  echo "presses Open, reads the game's windows, the message boxes and the screen's pixels, clicks"
  echo "tiles with real input and samples the game's memory all the while. A case passes when the"
  echo "game does what the case expects and then: after \"File did not load properly.\" the tiles show"
  echo "exactly the pixels they showed before, the board and the phase are as they were and a click"
  echo "still moves a tile; after a load a new game starts and play begins. A case with no outcome"
  echo "within 15 s whose game then does not answer a message within 5 s is a hang; one whose"
  echo "resident memory grows beyond three times the file's size plus 256 MB is stopped as a balloon."
  echo "Each group ends by solving the board after further failed loads, to show that the clock went"
  echo "on counting, and by Exit, which has to give exit code 0."
  echo
  echo "## The runs"
  echo
  echo "| Build | CTest test | Result | Time |"
  echo "|---|---|---|---|"
  for tree in "${trees[@]}"; do
    bits=$(basename "$tree")
    [ -f "$tree/robustness-ctest.txt" ] || continue
    grep -E 'Test +#[0-9]+: robustness\.' "$tree/robustness-ctest.txt" |
      sed -E 's/.*Test +#[0-9]+: (robustness\.[^ ]+) \.*[ *]*([A-Za-z]+( \(?[A-Za-z]+\)?)?) +([0-9.]+) sec.*/\1\t\2\t\4/' |
      awk -F'\t' -v bits="$bits" '{ printf "| %s | %s | %s | %.0f s |\n", bits, $1, $2, $3 }'
  done >"$runs"
  cat "$runs"
  echo
  awk -F'|' '{ n++; if ($4 ~ /^ *Passed *$/) p++ } END { if (n) printf "%d of %d CTest runs passed.\n", p, n; else print "No CTest output was found." }' "$runs"
  echo

  echo "## Hostile picture files"
  echo
  echo "| Build | Group | Cases | Loaded | Failure message | No file from the dialog | Crashes | Hangs | Memory balloons | Known platform faults | Not as expected | Most memory added | Time |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  awk -F'\t' '$1 == "group" { printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %d | %s | %s MB | %s s |\n", $3, $2, $4, $5, $6, $7, $8, $9, $10, $17, $11, $12, $13 }' "$results"
  awk -F'\t' '$1 == "group" { n += $4; l += $5; f += $6; z += $7; c += $8; h += $9; b += $10; p += $17; x += $11; t += $13 }
    END { if (n) printf "| all | all | %d | %d | %d | %d | %d | %d | %d | %d | %d | | %d s |\n", n, l, f, z, c, h, b, p, x, t }' "$results"
  echo
  echo "The clock and Exit at the end of each group:"
  echo
  awk -F'\t' '$1 == "group" { printf "- %s, %s: clock %s (%s); Exit %s\n", $3, $2, $14, $15, $16 == "ok" ? "gave exit code 0" : "FAILED" }' "$results"
  echo

  echo "### Cases not as expected"
  echo
  if awk -F'\t' '$1 == "case" && $10 != "ok" { found = 1 } END { exit !found }' "$results"; then
    echo "| Build | Group | Case | Expected | Seen | Memory added | Detail |"
    echo "|---|---|---|---|---|---|---|"
    awk -F'\t' '$1 == "case" && $10 != "ok" { printf "| %s | %s | %s | %s | %s after %s s | %s MB | %s |\n", $3, $2, $4, $6, $7, $8, $9, $11 }' "$results"
  else
    echo "None."
  fi
  echo
  echo "The loader reads what a picture file's own header claims before any decoder sees the bytes, in"
  echo "every format that \`pictures/picture_header.h\` names, and takes it as a load failure when the"
  echo "picture claimed is over 64 megapixels or 32767 pixels a side, or when the file is shorter than"
  echo "the headers, tables, pixels, chunks or records that its header announces. The cases aimed at"
  echo "that check, in this run:"
  echo
  awk -F'\t' '$1 == "case" {
      kind = ""
      if ($4 ~ /20,000 x 20,000|65,535 x 65,535/) kind = "claiming 20,000 x 20,000 or 65,535 x 65,535 pixels"
      else if ($2 == "bmp" && $4 ~ / cut to /) kind = "bitmaps cut short"
      else if ($4 ~ /8-byte file that begins like a bitmap/) kind = "8-byte files that begin like a bitmap"
      if (kind == "") next
      if (!(kind in runs)) order[++n] = kind
      runs[kind]++
      if ($7 == "failure message") failed[kind]++
      if ($9 + 0 > most[kind]) most[kind] = $9 + 0
    }
    END {
      for (i = 1; i <= n; i++) {
        k = order[i]
        printf "- %s: %d case runs, %d with the failure message, at most %d MB of memory added\n", k, runs[k], failed[k], most[k]
      }
      if (!n) print "- none were run"
    }' "$results"
  echo

  echo "### Known faults of the platform"
  echo
  if awk -F'\t' '$1 == "case" && $7 == "known platform fault" { found = 1 } END { exit !found }' "$results"; then
    echo "| Build | Group | Case | Detail |"
    echo "|---|---|---|---|"
    awk -F'\t' '$1 == "case" && $7 == "known platform fault" { printf "| %s | %s | %s | %s |\n", $3, $2, $4, $11 }' "$results"
    echo
    echo "Where the fault lies was found by hand: see *Findings drawn by hand*."
  else
    echo "None seen."
  fi
  echo

  echo "### Every case"
  echo
  for group in bmp gif jpeg files; do
    awk -F'\t' -v g="$group" '$1 == "case" && $2 == g { found = 1 } END { exit !found }' "$results" || continue
    echo "#### $group"
    echo
    echo "| Case | Bytes | Expected | Seen (build: outcome, seconds, memory added) |"
    echo "|---|---|---|---|"
    awk -F'\t' -v g="$group" '$1 == "case" && $2 == g {
        key = $4
        if (!(key in seen)) { order[++n] = key; seen[key] = ""; bytes[key] = $5; expect[key] = $6 }
        mark = $10 == "ok" ? "" : " **NOT AS EXPECTED**"
        seen[key] = seen[key] (seen[key] == "" ? "" : "; ") sprintf("%s: %s, %s s, +%s MB%s", $3, $7, $8, $9, mark)
      }
      END { for (i = 1; i <= n; i++) printf "| %s | %s | %s | %s |\n", order[i], bytes[order[i]], expect[order[i]], seen[order[i]] }' "$results"
    echo
  done

  echo "## Faults"
  echo
  echo "**No picture from the screen capture.** On Windows a window-update lock that another program"
  echo "holds makes the game's \`LockWindowUpdate\` fail. The driver first takes the lock in its own"
  echo "process and lets the game capture:"
  awk -F'\t' '$1 == "observation" { n++; if ($4 == "taken" && $5 == "the game still captured a picture") kept++ }
    END {
      if (!n) print "no build ran this."
      else if (kept == n) printf "in every build of this run (%d of %d) the lock was taken and the game still captured a picture: Wine keeps the lock per process.\n", n, n
      else printf "in %d of %d builds of this run the lock was taken and the game still captured a picture.\n", kept, n
    }' "$results"
  echo "It then takes the lock inside the game's own process"
  echo "(\`CreateRemoteThread\` running \`LockWindowUpdate\` on the game's main window), which is what"
  echo "another program's lock does on Windows, and checks that Capture Screen then gives no picture"
  echo "and no message, that the tiles show only their frames, that clicks move tiles and the board can"
  echo "be solved, that Shuffle Pieces, About, Visit Website and Open Image (a failed load with no"
  echo "fallback, a good file, a failed load over it, and a failed load with no picture but an earlier"
  echo "fallback) all work, and that the capture gives a picture again once the lock is released. The"
  echo "capture's other failure path, \"Unable to load screen shot.\", needs \`GetDCEx\` or"
  echo "\`CreateCompatibleDC\` to fail while the lock is held: nothing outside the game's process makes"
  echo "those fail without injecting code into it, so it is not provoked."
  echo
  echo "| Build | Run | Result | Detail |"
  echo "|---|---|---|---|"
  awk -F'\t' '$1 == "observation" { printf "| %s | %s (observation) | lock %s | %s |\n", $3, $2, $4, $5 }' "$results"
  awk -F'\t' '$1 == "fault" { printf "| %s | %s | %s | %s |\n", $3, $2, $4, $5 }' "$results"
  echo
  echo "**Closing the window while the game is busy or a modal window is open.** A click on the close"
  echo "box is real input, handled once the game's thread is free; with a modal window open the main"
  echo "window is disabled, so it is closed with \`WM_CLOSE\`, as a task list or a window manager closes"
  echo "it. The driver checks that the game was busy (or not) at the moment of closing."
  echo
  echo "| Build | Closed | Result | Detail |"
  echo "|---|---|---|---|"
  awk -F'\t' '$1 == "close" { printf "| %s | %s | %s | %s |\n", $3, $2, $4, $5 }' "$results"
  echo

  echo "## Soak"
  echo
  echo "Real clicks (\`SetCursorPos\` and \`SendInput\`, none posted) on random tiles in play, in bursts"
  echo "of up to 200 between random menu commands sent as \`WM_COMMAND\` (the sequence is the same on"
  echo "every run). After each burst a real click on the menu bar opens the Game menu, which shows only"
  echo "once every click before it has been handled; then one more click must move its tile into the"
  echo "gap. Each command is checked: About closes (by OK, by the cancel command or by Escape) and the"
  echo "board is as before; a bad file gives \"File did not load properly.\" and the game goes on; a good"
  echo "file, Shuffle Pieces and Capture Screen start a new game that comes to play."
  echo
  echo "GDI objects: the game runs with \`WINEDEBUG=trace+gdi\`; Wine logs every allocation and release"
  echo "with the live count, and the driver also counts the objects of each type from those lines. USER"
  echo "objects: the measure is every window of the game's process (top-level, children, message-only)."
  echo "The levels are read in play, once quiet, after a warm-up and at the end; warm-up and end finish"
  echo "with the same commands (About, a bad file, a good file, Shuffle Pieces, Capture Screen), so that"
  echo "the game holds the same pictures at both readings, and the warm-up runs them twice and opens"
  echo "the Game menu once (why: *Findings drawn by hand*). Regions are shown but not compared;"
  regions=$(git grep -l 'Rgn' -- app tiles pictures platform resources 2>/dev/null | wc -l)
  if [ "$regions" -eq 0 ]; then
    echo "no file of the game's code at this commit names a region call (\`git grep Rgn\` in app, tiles,"
    echo "pictures, platform and resources finds none)."
  else
    echo "$regions file(s) of the game's code at this commit name a region call (\`git grep Rgn\`)."
  fi
  echo
  echo "| Build | Result | Clicks | Commands | Time | GDI objects at start / after warm-up / at end | Windows after warm-up / at end | Resident MB | Private MB | Answers at end | Exit code |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  awk -F'\t' '$1 == "soak" { printf "| %s | %s | %s | %s (%s) | %s s | %s / %s / %s | %s / %s | %s / %s | %s / %s | %s | %s |\n", $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19 }' "$results"
  echo
  # The objects of each type but regions, as the driver compares them.
  awk -F'\t' 'function noregions(s) { sub(/^[0-9]+ \(/, "", s); sub(/\)$/, "", s); gsub(/(, )?REGION [0-9]+/, "", s); sub(/^, /, "", s); return s }
    $1 == "soak" {
      n++
      if ($10 != "-" && noregions($9) == noregions($10)) gdi++
      if ($12 != "-1" && $11 == $12) windows++
    }
    END { if (n) printf "Regions aside, the GDI objects of each type at the end equal those after the warm-up in %d of %d builds; the windows in %d of %d.\n", gdi, n, windows, n }' "$results"
  echo

  echo "## How the runs are made"
  echo
  echo "- \`bash scripts/robustness.sh\` builds the \`win64\` and \`win32\` presets with"
  echo "  \`-DTARVEL_ROBUSTNESS_TESTS=ON -DTARVEL_ROBUSTNESS_FULL=ON\` in \`build/robustness-win64\` and"
  echo "  \`build/robustness-win32\`, runs \`ctest -L robustness\` in both and writes this file. The full"
  echo "  corpus cuts two pictures of each format at every point and flips bytes in every picture; with"
  echo "  \`-DTARVEL_ROBUSTNESS_TESTS=ON\` alone, as in the project's test run, only the first picture of"
  echo "  each format is cut and damaged and the short bitmap comes 4 times instead of 8. The soak's"
  echo "  clicks, commands and seconds, full and default, from \`tests/robustness/CMakeLists.txt\`:"
  echo "  $(awk '/set\(soak_settings/ { gsub(/[()]/, " "); s = s (s == "" ? "full " : "; default ") $3 " clicks, " $4 " commands, " $5 " s" } END { print s "." }' "$(dirname "$0")/CMakeLists.txt")"
  echo "- The corpus is made at run time: \`make-corpus.sh\` draws the real pictures with ImageMagick"
  echo "  (BMP 24-bit, 8-bit and RLE8; GIF plain and interlaced; JPEG baseline and progressive; 40 x 30,"
  echo "  163 x 122 and 640 x 480), and the driver cuts, damages (fixed seeds) and crafts the rest."
  echo "- Xvfb has no window manager. The runs set Wine's X11 driver to unmanaged windows"
  echo "  (\`Managed=N\`) in their private prefix (why: *Findings drawn by hand*)."
  echo "- Each run has the harness's time bound and CTest's; each case has the driver's own bound."
  echo
  cat "$(dirname "$0")/findings.md"
  if [ -n "$scale_section" ]; then
    echo
    printf '%s\n' "$scale_section"
  fi
} >"$report"
