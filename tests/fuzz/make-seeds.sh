#!/bin/bash
# Makes the seed corpus of the header check's fuzz target in the folder given: the real pictures
# of the Debian picture packages, the format tests' crafted and damaged files (headers that claim
# too much, files cut short, long animations), small pictures of every bitmap, GIF and JPEG kind
# and of the WebP, AVIF, HEIC, icon, cursor and TIFF kinds that ImageMagick writes, and copies of
# these last whose headers claim pictures beyond the loader's limits.
#   make-seeds.sh <folder> [largest size in bytes]
# With a largest size, larger files are left out.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(realpath -m "$1")
largest=${2:-}
rm -rf "$out"
mkdir -p "$out"
bash "$here/../formats/real-pictures.sh" "$out" >/dev/null
fixtures=$(mktemp -d)
trap 'rm -rf "$fixtures"' EXIT
bash "$here/../formats/make-fixtures.sh" "$fixtures" >/dev/null
# The large pictures add little that their headers do not already show; libFuzzer cuts them too.
find "$fixtures" -maxdepth 1 -type f -size -1M -exec cp {} "$out/" \;

cd "$out"
convert -size 37x23 plasma:red-blue -seed 4 kind.ppm
for kind in BMP2 BMP3 BMP; do convert kind.ppm -type TrueColor "$kind:bmp-$kind-24.bmp"; done
convert kind.ppm -colors 200 -type Palette -compress none BMP3:bmp-8.bmp
convert kind.ppm -colors 200 -type Palette -compress RLE BMP3:bmp-rle8.bmp
convert kind.ppm -colors 12 -type Palette -compress none BMP3:bmp-4.bmp
convert kind.ppm -colors 12 -type Palette -compress RLE BMP3:bmp-rle4.bmp
convert kind.ppm -monochrome BMP3:bmp-1.bmp
convert kind.ppm -define bmp:subtype=RGB565 BMP:bmp-565.bmp
convert kind.ppm -alpha set -channel A -evaluate set 50% +channel BMP:bmp-32-alpha.bmp
convert kind.ppm -flip -type TrueColor BMP3:bmp-flipped.bmp
convert kind.ppm gif-plain.gif
convert kind.ppm -interlace GIF gif-interlaced.gif
convert -delay 10 kind.ppm \( kind.ppm -crop 10x10+3+3 \) \( kind.ppm -negate -crop 20x5+0+9 \) -loop 0 gif-frames.gif
convert kind.ppm -quality 80 jpeg-baseline.jpg
convert kind.ppm -interlace Plane jpeg-progressive.jpg
convert kind.ppm -colorspace Gray jpeg-grey.jpg
convert kind.ppm -colorspace CMYK jpeg-cmyk.jpg
convert kind.ppm -define jpeg:restart-interval=1 jpeg-restarts.jpg
convert kind.ppm -sampling-factor 1x1 -quality 100 jpeg-444.jpg
convert kind.ppm -quality 80 webp-lossy.webp
convert kind.ppm -define webp:lossless=true webp-lossless.webp
convert kind.ppm -alpha set -channel A -evaluate set 50% +channel webp-alpha.webp
convert -delay 10 kind.ppm \( kind.ppm -negate \) -loop 0 webp-frames.webp
convert kind.ppm avif-plain.avif
convert kind.ppm heic-plain.heic
convert kind.ppm -define icon:auto-resize=256,32,16 icon-png-and-bitmaps.ico
convert kind.ppm -resize 32x32! cursor.cur
convert kind.ppm -compress none tiff-little.tif
convert kind.ppm -endian MSB -compress lzw tiff-big.tif
rm kind.ppm

# Writes the bytes given in hexadecimal over a copy of a file at a place.
patched() {
  local from=$1 to=$2 at=$3 hex=$4
  cp "$from" "$to"
  printf "$(sed 's/../\\x&/g' <<<"$hex")" | dd of="$to" bs=1 seek="$at" conv=notrunc status=none
}
# The place of the first occurrence of a four-character type in a file.
place_of() { grep -obUa "$2" "$1" | head -n 1 | cut -d: -f1; }
# A lossless WebP of 16,384 x 16,384; an animation on a canvas of 16,777,216 x 48.
patched webp-lossless.webp webp-lossless-16384-square.webp 21 ffffff0f
patched webp-frames.webp webp-canvas-16777216-wide.webp 24 ffffff2f0000
# An AVIF of 16,384 x 16,384 and a HEIC of 12,000 x 12,000 in their image extents.
patched avif-plain.avif avif-16384-square.avif $(($(place_of avif-plain.avif ispe) + 8)) 0000400000004000
patched heic-plain.heic heic-12000-square.heic $(($(place_of heic-plain.heic ispe) + 8)) 00002ee000002ee0
# An icon whose PNG image claims 20,000 x 20,000.
patched icon-png-and-bitmaps.ico icon-png-20000-square.ico $(($(place_of icon-png-and-bitmaps.ico IHDR) + 4)) \
  00004e2000004e20
if [ -n "$largest" ]; then
  find "$out" -maxdepth 1 -type f -size +"$largest"c -delete
fi
