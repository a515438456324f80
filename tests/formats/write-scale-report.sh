#!/bin/bash
# Writes the section of the robustness report that holds the figures of scripts/loader-at-scale.sh,
# between its two marker lines (added at the end of the report the first time); the rest of the
# report is left as it is.
#   write-scale-report.sh <report.md> <run folder>...
# Each run folder holds scale/loader-scale.tsv (the loader at scale) and real-pictures/wine-stdout.txt
# (every real picture through the dialog).
set -u
report=$1
shift
begin='<!-- loader-at-scale: begin -->'
end='<!-- loader-at-scale: end -->'
section=$(mktemp)
trap 'rm -f "$section"' EXIT
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
changes=""
git diff --quiet HEAD -- . ":(exclude)$report" 2>/dev/null || changes=" (with changes not yet committed)"
Bits() { case $1 in *win32*) echo 32-bit ;; *) echo 64-bit ;; esac; }
{
  echo "$begin"
  echo "## The loader at scale, and every real picture through the dialog"
  echo
  echo "Written by \`bash scripts/loader-at-scale.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') from commit \`$commit\`$changes,"
  echo "$(wine --version 2>/dev/null || echo Wine), $(nproc) cores; every figure below comes from that run."
  echo
  echo "The loader in-process (\`tests/formats/loader_scale.cpp\`): damaged copies of the real seed pictures"
  echo "(the Debian picture packages, the format tests' files and ImageMagick's bitmap, GIF and JPEG kinds,"
  echo "files up to 256 kB; cuts, bit flips, byte runs, chunk swaps and header field edits from a fixed"
  echo "seed) and the kept regression cases, each loaded twice with \`LoadPictureFile\` by a worker"
  echo "process that a supervisor restarts after a crash or a hang (20 s a file). A load must give a live"
  echo "bitmap of the size its header claims, held by the decoded picture, the same on both loads; its"
  echo "release and every refusal must give back every GDI object and kernel handle; a load may add at"
  echo "most three times the file and 256 MB (else: balloon)."
  echo
  echo "| Build | Files | Loaded | Refused | Crashes | Hangs | Balloons | Failed checks | Peak memory | Most added by one file | Time | Files a second | Worker restarts |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  for run in "$@"; do
    tsv=$run/scale/loader-scale.tsv
    [ -f "$tsv" ] || { echo "| $(Bits "$run") | no results | | | | | | | | | | | |"; continue; }
    grep '^# totals' "$tsv" | tr '\t' '\n' | awk -v bits="$(Bits "$run")" '
      { split($0, w, " ") }
      /^files / { f = w[2] } /^loaded / { l = w[2] } /^refused / { r = w[2] } /^crashes / { c = w[2] }
      /^hangs / { h = w[2] } /^balloons / { b = w[2] } /^failed / { x = w[2] } /^peak / { p = w[2] }
      /^most added / { m = w[3] } / s$/ { t = w[1] } /files a second/ { s = w[1] } /^worker restarts/ { k = w[3] }
      END { printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s MB | %s MB | %s s | %s | %s |\n", bits, f, l, r, c, h, b, x, p, m, t, s, k }'
  done
  echo
  echo "By what the files' content is (damaged files often are no longer what their seed was):"
  echo
  echo "| Build | Content | Files | Loaded | Refused | Crashes, hangs, balloons, failed checks |"
  echo "|---|---|---|---|---|---|"
  for run in "$@"; do
    tsv=$run/scale/loader-scale.tsv
    [ -f "$tsv" ] || continue
    awk -F'\t' -v bits="$(Bits "$run")" 'NR > 1 && !/^#/ { n[$2]++; if ($4 == "loaded") l[$2]++; else if ($4 == "refused") r[$2]++; else x[$2]++ }
      END { for (k in n) printf "| %s | %s | %d | %d | %d | %d |\n", bits, k, n[k], l[k], r[k], x[k] }' "$tsv" | sort
  done
  echo
  echo "Files that crashed, hung, ballooned or failed a check:"
  echo
  found=0
  for run in "$@"; do
    tsv=$run/scale/loader-scale.tsv
    [ -f "$tsv" ] || continue
    while IFS=$'\t' read -r file format bytes outcome _ _ _ _ detail; do
      echo "- $(Bits "$run"): \`$file\` ($format, $bytes bytes): $outcome${detail:+: $detail}"
      found=1
    done < <(awk -F'\t' 'NR > 1 && !/^#/ && $4 != "loaded" && $4 != "refused"' "$tsv" | head -n 40)
  done
  [ "$found" = 0 ] && echo "None."
  echo
  echo "Every real picture of the Debian picture packages (libsdl2-image-tests, gnome-backgrounds,"
  echo "imagemagick-6-doc; \`tests/formats/real-pictures.sh\`) opened through the real game's open-file dialog"
  echo "under \"All Files (*.*)\" (\`tarvel_formats_driver real-pictures\`): each must start a new game or bring"
  echo "\"File did not load properly.\" within 20 s, and the game must live on."
  echo
  echo "| Build | Kind (by name) | Loaded | Refused with the message |"
  echo "|---|---|---|---|"
  for run in "$@"; do
    log=$run/real-pictures/wine-stdout.txt
    [ -f "$log" ] || { echo "| $(Bits "$run") | no results | | |"; continue; }
    awk -F'\t' -v bits="$(Bits "$run")" '$1 == "kind" { printf "| %s | %s | %s | %s |\n", bits, $2, $3, $4; l += $3; r += $4 }
      END { printf "| %s | all | %d | %d |\n", bits, l, r }' "$log"
  done
  echo
  for run in "$@"; do
    log=$run/real-pictures/wine-stdout.txt
    [ -f "$log" ] || continue
    failures=$(grep -c '^FAILED' "$log")
    crashes=$(grep -cP '^result\t[^\t]*\tcrash' "$log")
    hangs=$(grep -cP '^result\t[^\t]*\thang' "$log")
    echo "- $(Bits "$run"): $(grep -c '^result' "$log") files, $crashes crashes, $hangs hangs, $failures failed checks."
    grep '^FAILED' "$log" | head -n 10 | sed 's/^/  - /'
  done
  echo "$end"
} >"$section"

if grep -qxF "$begin" "$report" 2>/dev/null; then
  awk -v begin="$begin" -v end="$end" -v section="$section" '
    $0 == begin { while ((getline line < section) > 0) print line; skip = 1; next }
    $0 == end { skip = 0; next }
    !skip { print }' "$report" >"$report.new" && mv "$report.new" "$report"
else
  { echo; cat "$section"; } >>"$report"
fi
