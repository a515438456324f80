#!/bin/bash
# Makes the real pictures from which the robustness driver cuts and damages its corpus, into the
# folder given; the driver makes every damaged copy itself, at run time.
#   make-corpus.sh <folder>
# pieces.bmp follows the black-box pictures' rule (piece k a solid colour of the palette in
# testkit/piece_colours.h), so that the driver can check what the tiles show; the others are
# textured pictures of a few sizes and encodings.
set -eu
out=$1
. "$(dirname "$0")/../../testkit/piece_colours.sh"
mkdir -p "$out"
cd "$out"

PieceGrid plain
convert -size 32x24 "${grid[@]}" +append -type TrueColor BMP3:pieces.bmp

# A textured picture of the size asked for (the piece grid under a seeded plasma), with the
# options given, written to the last argument.
Textured() {
  local size=$1
  shift
  convert pieces.bmp -resize "$size!" \( -size "$size" -seed 7 plasma:grey50-grey90 \) \
    -compose multiply -composite "$@"
}

Textured 40x30 -type TrueColor BMP3:bmp-24-40x30.bmp
Textured 163x122 -type TrueColor BMP3:bmp-24-163x122.bmp
Textured 163x122 -colors 200 -type Palette -compress RLE BMP3:bmp-rle8-163x122.bmp
Textured 640x480 -colors 250 -type Palette BMP3:bmp-8-640x480.bmp
Textured 40x30 gif-40x30.gif
Textured 163x122 gif-163x122.gif
Textured 640x480 -interlace GIF gif-interlaced-640x480.gif
Textured 40x30 -quality 90 jpeg-40x30.jpg
Textured 163x122 -quality 90 jpeg-163x122.jpg
Textured 640x480 -quality 85 -interlace Plane jpeg-progressive-640x480.jpg

# Large pictures, for closing the window while one of them loads.
convert -size 6000x4000 gradient:red-blue -type TrueColor BMP3:large.bmp
convert -size 6000x4000 -seed 3 xc:grey +noise Random -quality 92 large.jpg
