#!/bin/bash
# Copies every picture file that the Debian packages of real pictures install (SDL2_image's test
# images, GNOME's backgrounds, ImageMagick's documentation images) into the folder given, each
# named after its package and path, and lists them on standard output. The drawings of the
# documentation's source-code graphs (www/api/) are left out: they are hundreds of one kind.
#   real-pictures.sh <folder> [n]
# With n, only every n-th of them (in the order listed), for a quick sample.
set -eu
out=$1
step=${2:-1}
rm -rf "$out"
mkdir -p "$out"
count=0
PICTURE_PACKAGES=(libsdl2-image-tests gnome-backgrounds imagemagick-6-doc)
pattern='\.(bmp|gif|jpe?g|png|tiff?|ico|cur|webp|wmf|emf|dds|avif|jxl|pcx|pnm|ppm|qoi|tga|xcf|xpm|svg)$'
for package in "${PICTURE_PACKAGES[@]}"; do
  dpkg -L "$package" >/dev/null 2>&1 || { echo "real-pictures: $package is not installed" >&2; exit 1; }
  while read -r file; do
    [ -f "$file" ] || continue
    count=$((count + 1))
    [ $(((count - 1) % step)) = 0 ] || continue
    name=$package-$(echo "${file#/usr/}" | tr '/' '_')
    cp "$file" "$out/$name"
    echo "$name"
  done < <(dpkg -L "$package" | grep -iE "$pattern" | grep -v /www/api/)
done
