#!/bin/bash
# Makes the pictures and files that the GTK scenarios show and open, into the folder given.
#   make-pictures.sh <folder> <screen width> <screen height>
# A numbered picture is cut as the game cuts it: piece k (1 to 25, numbered down each column) is
# (width / 5) x (height / 5) pixels of its colour in testkit/piece_colours.h, with k written on it
# in black, unsmoothed so that a GIF holds every colour; the columns and rows left over are
# #E0E0E0, a colour that no piece has. ref-*.png is the lossless reference of what each file has
# to show.
set -eu
out=$1
screen_w=$2
screen_h=$3
. "$(dirname "$0")/../../testkit/piece_colours.sh"
mkdir -p "$out"
cd "$out"

# Numbered <width> <height> <order> <target>: order "plain" puts piece k at its own place,
# "reversed" puts piece 26 - k there.
Numbered() {
  local width=$1 height=$2 order=$3 target=$4
  local pw=$((width / 5)) ph=$((height / 5)) args=() c r k
  local points=$((ph * 2 / 5))
  [ "$points" -lt 6 ] && points=6
  for c in 0 1 2 3 4; do
    args+=('(')
    for r in 0 1 2 3 4; do
      k=$((c * 5 + r + 1))
      [ "$order" = reversed ] && k=$((26 - k))
      args+=("(" +antialias -size "${pw}x${ph}" "xc:$(PieceColour $k)" -gravity center -fill black
             -font DejaVu-Sans -pointsize "$points" -annotate +0+0 "$k" ')')
    done
    args+=(-append ')')
  done
  convert "${args[@]}" +append -background "$(PieceColour 26)" -gravity northwest \
    -extent "${width}x${height}" +repage -type TrueColor "PNG24:$target"
}

# The screens that other X clients show: the first under the game at start, the second later.
Numbered "$screen_w" "$screen_h" plain screen-plain.png
Numbered "$screen_w" "$screen_h" reversed screen-reversed.png
# The desktop picture of the GNOME session (harness/gnome-run.sh, a 1280 x 1024 monitor).
Numbered 1280 1024 plain desktop-plain.png
# A picture for a window of its own, smaller than the screen.
Numbered 400 300 reversed window-reversed.png

Numbered 160 120 plain ref-plain.png
Numbered 160 120 reversed ref-reversed.png
# 163 x 122: three columns and two rows spare.
Numbered 163 122 plain ref-odd.png

convert ref-plain.png -type TrueColor BMP3:plain.bmp
convert ref-reversed.png -type TrueColor BMP3:reversed.bmp
convert ref-odd.png -type TrueColor BMP3:odd.bmp
convert ref-reversed.png reversed.png
convert ref-plain.png plain.gif
convert ref-reversed.png -quality 95 -sampling-factor 1x1 reversed.jpg
convert ref-plain.png -quality 95 -sampling-factor 1x1 plain.jpeg
convert ref-plain.png -compress lzw plain.tif
convert ref-reversed.png reversed.ico
# ImageMagick writes these through libwebp and libheif; a file it cannot write is left out, and
# the scenarios skip it.
Optional() { "$@" || { echo "make-pictures: not made: ${*: -1}" >&2; rm -f "${*: -1}"; }; }
Optional convert ref-plain.png -define webp:lossless=true plain.webp
Optional convert ref-reversed.png -quality 95 reversed.avif
Optional convert ref-plain.png -quality 95 plain.heic
# A JPEG under a bitmap's name: the decoder goes by the content.
convert ref-reversed.png -quality 95 -sampling-factor 1x1 JPEG:jpeg-named.bmp
# Typed without its extension, this name gets ".bmp".
cp reversed.bmp typed.bmp
printf 'Not a picture: the game must refuse this file.\n' >notes.txt
: >empty.bmp
rm -f missing.bmp
