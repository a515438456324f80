#!/bin/bash
# Makes the seed pictures of the Linux edition's loader runs and fuzz target in the folder given:
# those of tests/fuzz/make-seeds.sh (real pictures, the format tests' files, every bitmap, GIF and
# JPEG kind) and small pictures of every further format the Linux edition offers, made with
# ImageMagick: PNG, TIFF, icons with bitmap and PNG images, WebP (lossy, lossless, animated),
# AVIF and HEIC.
#   make-linux-seeds.sh <folder> [largest size in bytes]
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(realpath -m "$1")
largest=${2:-}
bash "$here/../fuzz/make-seeds.sh" "$out" $largest >/dev/null
cd "$out"
convert -size 41x29 plasma:green-purple -seed 7 kind.ppm
convert kind.ppm png-plain.png
convert kind.ppm -alpha set -channel A -evaluate set 40% +channel png-alpha.png
convert kind.ppm -colors 16 -type Palette png-palette.png
convert kind.ppm -interlace PNG png-interlaced.png
convert kind.ppm -compress none tiff-plain.tiff
convert kind.ppm -compress lzw tiff-lzw.tiff
convert kind.ppm -compress zip -endian MSB tiff-zip-big-endian.tiff
convert kind.ppm -compress jpeg tiff-jpeg.tiff
convert kind.ppm -define icon:auto-resize=48,32,16 ico-bitmaps.ico
convert -size 256x256 gradient:orange-navy -depth 8 -define icon:auto-resize=256,32 ico-png-256.ico
convert kind.ppm -quality 70 webp-lossy.webp
convert kind.ppm -define webp:lossless=true webp-lossless.webp
convert kind.ppm -alpha set -channel A -evaluate set 60% +channel webp-alpha.webp
convert -delay 10 kind.ppm \( kind.ppm -negate \) -loop 0 webp-animated.webp
convert kind.ppm -quality 50 avif-plain.avif
convert kind.ppm -quality 50 heic-plain.heic
rm kind.ppm
if [ -n "$largest" ]; then
  find "$out" -maxdepth 1 -type f -size +"$largest"c -delete
fi
