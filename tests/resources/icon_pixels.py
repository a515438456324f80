#!/usr/bin/python3
"""Decodes every image of the icon file (16-colour and 32-bit bitmaps, the PNG) and checks that
each shows the same pixels as the Linux icon of its size that tools/make_images --hicolor draws:
one design at every size, on both systems.
    icon_pixels.py ICON_FILE HICOLOR_FOLDER
"""
import struct
import sys
import zlib


def fail(message):
    print(f"icon_pixels: FAIL: {message}")
    sys.exit(1)


def png_pixels(data, what):
    """Red, green, blue of each pixel, top row first, of an 8-bit RGB or RGBA PNG with rows unfiltered."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{what}: no PNG signature")
    at, header, compressed = 8, None, b""
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail(f"{what}: CRC of chunk {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
        if kind == b"IEND":
            break
    if header is None or at != len(data):
        fail(f"{what}: no IHDR, or bytes after IEND")
    width, height, depth, colour_type = header[:4]
    channels = {2: 3, 6: 4}.get(colour_type)
    if depth != 8 or channels is None or header[4:] != (0, 0, 0):
        fail(f"{what}: IHDR {header} is not 8-bit RGB or RGBA, plain")
    try:
        raw = zlib.decompress(compressed)
    except zlib.error as error:
        fail(f"{what}: IDAT does not inflate: {error}")
    stride = 1 + width * channels
    if len(raw) != height * stride:
        fail(f"{what}: {len(raw)} bytes of rows for {width} x {height}")
    pixels = []
    for y in range(height):
        row = raw[y * stride : (y + 1) * stride]
        if row[0] != 0:
            fail(f"{what}: row {y} has filter {row[0]}")
        for x in range(width):
            pixel = row[1 + x * channels : 1 + (x + 1) * channels]
            if channels == 4 and pixel[3] != 255:
                fail(f"{what}: pixel {x}, {y} is not opaque")
            pixels.append(tuple(pixel[:3]))
    return width, height, pixels


def bitmap_pixels(data, what):
    """Red, green, blue of each pixel, top row first, of an icon's 4- or 32-bit bitmap."""
    size, width, double_height, planes, bits = struct.unpack("<IiiHH", data[:16])
    if size != 40 or planes != 1 or double_height != 2 * width or bits not in (4, 32):
        fail(f"{what}: header {size, width, double_height, planes, bits}")
    height = width
    palette_bytes = 64 if bits == 4 else 0
    stride = (width * bits + 31) // 32 * 4
    rows_at = 40 + palette_bytes
    mask_stride = (width + 31) // 32 * 4
    if len(data) != rows_at + height * stride + height * mask_stride:
        fail(f"{what}: {len(data)} bytes")
    pixels = [None] * (width * height)
    for stored_row in range(height):
        y = height - 1 - stored_row
        row = data[rows_at + stored_row * stride : rows_at + (stored_row + 1) * stride]
        for x in range(width):
            if bits == 4:
                index = row[x // 2] >> 4 if x % 2 == 0 else row[x // 2] & 0x0F
                blue, green, red = data[40 + 4 * index : 40 + 4 * index + 3]
            else:
                blue, green, red, alpha = row[4 * x : 4 * x + 4]
                if alpha != 255:
                    fail(f"{what}: pixel {x}, {y} is not opaque")
            pixels[y * width + x] = (red, green, blue)
    return width, height, pixels


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    icon_path, hicolor = sys.argv[1:]
    with open(icon_path, "rb") as file:
        icon = file.read()
    reserved, kind, count = struct.unpack("<HHH", icon[:6])
    if reserved != 0 or kind != 1 or len(icon) < 6 + 16 * count:
        fail(f"{icon_path}: not an icon directory")
    sizes = []
    for i in range(count):
        width, height, _, _, _, _, length, offset = struct.unpack("<BBBBHHII", icon[6 + 16 * i : 22 + 16 * i])
        width, height = width or 256, height or 256
        data = icon[offset : offset + length]
        what = f"image {i + 1} ({width} x {height})"
        if len(data) != length:
            fail(f"{what}: runs past the end of the file")
        decode = png_pixels if data[:4] == b"\x89PNG" else bitmap_pixels
        decoded = decode(data, what)
        if decoded[:2] != (width, height):
            fail(f"{what}: the image is {decoded[0]} x {decoded[1]}")
        with open(f"{hicolor}/tarvel-shuffle-{width}.png", "rb") as file:
            linux = png_pixels(file.read(), f"tarvel-shuffle-{width}.png")
        differing = sum(1 for mine, theirs in zip(decoded[2], linux[2]) if mine != theirs)
        if linux[:2] != decoded[:2] or differing:
            fail(f"{what}: {differing} pixels differ from tarvel-shuffle-{width}.png")
        sizes.append(width)
    if sorted(sizes) != [16, 32, 48, 256]:
        fail(f"the icon holds the sizes {sizes}, not 16, 32, 48 and 256")
    print(f"icon_pixels: ok: images of {', '.join(map(str, sizes))} pixels match the Linux icons")
    return 0


if __name__ == "__main__":
    sys.exit(main())
