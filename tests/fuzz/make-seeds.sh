#!/bin/bash
# Makes the seed corpus of the header check's fuzz target in the folder given: the real pictures
# of the Debian picture packages, the format tests' crafted and damaged files (headers that claim
# too much, files cut short, long animations), and small pictures of every bitmap, GIF and JPEG
# kind that ImageMagick writes.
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
rm kind.ppm
if [ -n "$largest" ]; then
  find "$out" -maxdepth 1 -type f -size +"$largest"c -delete
fi
