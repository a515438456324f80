#!/bin/bash
# Makes the pictures and files that the black-box scenarios open, into the folder given.
#   make-fixtures.sh <folder>
# Piece k (1 to 25, numbered down each column) is a solid colour of the palette in
# testkit/piece_colours.h, which the drivers' PieceColour uses too.
set -eu
out=$1
mkdir -p "$out"
. "$(dirname "$0")/../../testkit/piece_colours.sh"

# Columns of five pieces each, side by side; order picks the piece colour for each position.
Picture() {
  local target=$1 order=$2
  PieceGrid "$order"
  convert -size 32x24 "${grid[@]}" +append "$target"
}

Picture "$out/pieces.png" plain
Picture "$out/reversed.png" reversed
convert "$out/pieces.png" -type TrueColor BMP3:"$out/pieces.bmp"
convert "$out/reversed.png" -type TrueColor BMP3:"$out/reversed.bmp"
convert "$out/pieces.png" "$out/pieces.gif"
convert "$out/reversed.png" "$out/reversed.gif"
convert "$out/pieces.png" -quality 95 -sampling-factor 1x1 "$out/pieces.jpg"
# A JPEG under a bitmap's name: the decoder goes by the content.
convert "$out/reversed.png" -quality 95 -sampling-factor 1x1 JPEG:"$out/jpeg-named.bmp"
cp "$out/pieces.bmp" "$out/typed.bmp"
# 163 x 122: three columns and two rows spare, in a colour that no piece has (#E0E0E0).
convert "$out/pieces.png" -background '#E0E0E0' -gravity northwest -extent 163x122 -type TrueColor \
  BMP3:"$out/pieces-odd.bmp"
printf 'Not a picture: the game must refuse this file.\n' >"$out/notes.txt"
rm -f "$out/pieces.png" "$out/reversed.png" "$out/missing.bmp"
