#!/bin/bash
# Makes the picture files of the format tests, into the folder given:
#   make-fixtures.sh <folder>
# The pictures are the black-box pieces (tests/blackbox/make-fixtures.sh: pieces.bmp and
# reversed.bmp, 160 x 120, 25 solid pieces) in further formats; each *-ref.bmp is what a file
# whose name it shares must show. Files that no decoder may take are made here too.
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$1
bash "$here/../blackbox/make-fixtures.sh" "$out"
cd "$out"

Le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
Le32() { Le16 $(($1 & 65535)); Le16 $(($1 >> 16 & 65535)); }
Be16() { printf "\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"; }
# Writes standard input over the file's bytes from the offset on.
Overwrite() { dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# One TIFF directory entry of one value: tag, type (3 short, 4 long), value.
Entry() { Le16 "$1"; Le16 "$2"; Le32 1; if [ "$2" = 3 ]; then Le16 "$3"; Le16 0; else Le32 "$3"; fi; }

# Formats beyond the OLE decoder's bitmap, GIF and JPEG.
convert pieces.bmp PNG24:pieces.png
convert reversed.bmp -compress lzw TIFF:reversed.tif
convert pieces.bmp -define dds:compression=none DDS:pieces.dds
convert reversed.bmp -define webp:lossless=true WEBP:reversed.webp
# Icons: a 160 x 120 image with a bit mask, and a 256 x 256 one stored as PNG inside.
convert pieces.bmp ICO:pieces.ico
convert reversed.bmp -filter point -resize '256x256!' -type TrueColor BMP3:big-icon-ref.bmp
convert big-icon-ref.bmp PNG32:big-icon.png
{
  Le16 0; Le16 1; Le16 1                        # icon directory: one image
  printf '\0\0\0\0'; Le16 1; Le16 32            # 256 x 256, 32 bits a pixel
  Le32 "$(stat -c %s big-icon.png)"; Le32 22
  cat big-icon.png
} >big-icon.ico
rm big-icon.png
# Transparent on its right half: that half shows black.
convert reversed.bmp -alpha set -region 80x120+80+0 -alpha transparent +region TIFF:alpha.tif
convert alpha.tif -background black -flatten -type TrueColor BMP3:alpha-ref.bmp

# Uncompressed grey TIFFs of W x H pixels whose strip holds BYTES bytes of data (the header may
# claim more than there is).
Tiff() {
  local width=$1 height=$2 bytes=$3
  printf 'II*\0'; Le32 8
  Le16 8
  Entry 256 4 "$width"              # ImageWidth
  Entry 257 4 "$height"             # ImageLength
  Entry 258 3 8                     # BitsPerSample
  Entry 259 3 1                     # Compression: none
  Entry 262 3 1                     # PhotometricInterpretation: black is zero
  Entry 273 4 110                   # StripOffsets: just after this directory
  Entry 278 4 "$height"             # RowsPerStrip
  Entry 279 4 $((width * height))   # StripByteCounts
  Le32 0
  head -c "$bytes" /dev/zero | tr '\0' '\200'
}
# Sizes at and beyond the largest side the loader takes (32767 pixels), all grey #808080.
Tiff 32767 1 32767 >wide-32767.tif
Tiff 32768 1 32768 >wide-32768.tif
Tiff 1 32768 32768 >tall-32768.tif
# 32000 x 20000 pixels, 2.4 GB at 32 bits, over 16 bytes of data.
Tiff 32000 20000 16 >huge-area.tif

# Small files whose headers claim 20000 x 20000 pixels, beyond the 64 megapixels the loader takes.
convert pieces.bmp -colors 25 -type Palette -compress RLE BMP3:claims-huge.bmp
{ Le32 20000; Le32 20000; } | Overwrite claims-huge.bmp 18
convert pieces.bmp -quality 90 JPEG:claims-huge.jpg
frame=$(LC_ALL=C grep -obUaP '\xFF\xC0' claims-huge.jpg | head -n 1 | cut -d: -f1)
{ Be16 20000; Be16 20000; } | Overwrite claims-huge.jpg $((frame + 5))
# Bitmaps shorter than their headers say: cut 1 byte before the pixels, and by their last byte.
head -c 53 pieces.bmp >cut-headers.bmp
head -c $(($(stat -c %s pieces.bmp) - 1)) pieces.bmp >cut-pixels.bmp

# No decoder takes these: a PNG cut short after its first chunk, and an empty file.
head -c 40 pieces.png >truncated.png
: >empty.png

# Sound files that a too strict header check once refused. An 8-bit bitmap that stores 40 of its
# 256 colours (biClrUsed 0, as some writers leave it) with the pixels at its offset right after them.
convert -size 64x48 plasma:red-blue -seed 5 -colors 40 -type Palette -compress none BMP3:full-table.bmp
{
  head -c 54 full-table.bmp
  tail -c +55 full-table.bmp | head -c 160
  tail -c +1079 full-table.bmp
} >short-table.bmp
{ Le32 "$(stat -c %s short-table.bmp)"; } | Overwrite short-table.bmp 2
{ Le32 214; } | Overwrite short-table.bmp 10
{ Le32 0; } | Overwrite short-table.bmp 46
convert full-table.bmp -type TrueColor BMP3:short-table-ref.bmp
rm full-table.bmp
# 41 pixels at 24 bits fill 123 bytes of each 124-byte row: the last row without its padding byte.
convert -size 41x30 plasma:green-yellow -seed 6 -type TrueColor BMP3:odd-width.bmp
head -c $(($(stat -c %s odd-width.bmp) - 1)) odd-width.bmp >no-padding.bmp

# Long animations, each frame whole (the decoder keeps every one at a byte a pixel): ImageMagick
# writes two frames with a band of noise (as a real clip does not compress to nothing) and the
# second frame's block is repeated to the length asked. ImageMagick itself would need gigabytes
# of pixel cache and minutes for 130 frames of 1920 x 1080.
#   LongGif <width> <height> <frames> <noise rows> <file>; the first frame goes to <file>-ref.bmp
LongGif() {
  local w=$1 h=$2 n=$3 band=$4 out=$5 two three a b
  two=$(mktemp --suffix .gif) three=$(mktemp --suffix .gif)
  # -size is a setting, not scoped by the brackets: each picture sets its own.
  convert -delay 4 \
    \( -size "${w}x${h}" xc:'#203060' -fill '#e0a020' -draw "rectangle 10,10 $((w / 3)),$((h / 3))" \
       \( -size "${w}x${band}" xc:grey -seed 8 +noise Random \) -geometry +0+$((h / 2)) -composite \) \
    \( -size "${w}x${h}" xc:'#203060' -fill '#40c040' -draw "circle $((w / 2)),$((h / 2)) $((w / 2 + h / 4)),$((h / 2))" \
       \( -size "${w}x${band}" xc:grey -seed 9 +noise Random \) -geometry +0+$((h / 3)) -composite \) \
    -colors 256 -loop 0 GIF:"$two"
  convert "$two" "$two[1]" GIF:"$three"
  a=$(stat -c %s "$two") b=$(stat -c %s "$three")
  # The three-frame file is the two-frame one with one more frame block before the trailer.
  cmp -s -n $((a - 1)) "$two" "$three" || { echo "make-fixtures: ImageMagick's frames differ" >&2; return 1; }
  {
    head -c $((a - 1)) "$two"
    for ((i = 2; i < n; i++)); do tail -c +"$a" "$three" | head -c $((b - a)); done
    printf '\073'
  } >"$out"
  convert "$two[0]" -type TrueColor BMP3:"${out%.gif}-ref.bmp"
  rm -f "$two" "$three"
}
LongGif 1920 1080 130 40 clip-1080.gif
LongGif 640 480 900 16 clip-480.gif
