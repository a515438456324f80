#!/bin/bash
# Turns the tour's screenshots into PNG files beside them and, when TARVEL_UPDATE_SCREENSHOTS=1,
# copies them into the README's folder.
#   publish-screenshots.sh <tour artifacts folder> <docs/screenshots folder>
set -u
from=$1
docs=$2
status=0
for name in start shuffling playing about solved; do
  bmp=$from/tarvel-$name.bmp
  if [ ! -s "$bmp" ]; then
    echo "FAILED: the tour wrote the screenshot $bmp; it is missing"
    status=1
    continue
  fi
  convert "$bmp" "$from/$name.png" || { echo "FAILED: convert $bmp"; status=1; continue; }
  echo "ok: $from/$name.png"
  if [ "${TARVEL_UPDATE_SCREENSHOTS:-}" = 1 ]; then
    mkdir -p "$docs" && cp "$from/$name.png" "$docs/$name.png" && echo "copied to $docs/$name.png"
  fi
done
exit $status
