#pragma once
// The picture limits and the formats that the header check tells apart, shared by its public face
// and its per-format checks.

// Largest width or height of a picture that the loader takes; also GDI's coordinate limit.
const unsigned MAX_PICTURE_SIDE = 32767;
// Largest picture that the loader takes: 64 megapixels, 256 MB at 4 bytes a pixel, well above
// an 8K picture (33 megapixels).
const unsigned long long MAX_PICTURE_PIXELS = 64ULL * 1024 * 1024;

// The formats that the checks tell apart by the file's first bytes, never by its name.
enum PictureFormat {
    PICTURE_FORMAT_UNKNOWN,
    PICTURE_FORMAT_BITMAP,
    PICTURE_FORMAT_GIF,
    PICTURE_FORMAT_JPEG,
    PICTURE_FORMAT_ENHANCED_METAFILE,
    PICTURE_FORMAT_PLACEABLE_METAFILE,
    PICTURE_FORMAT_TIFF,
    PICTURE_FORMAT_PNG,
    PICTURE_FORMAT_WEBP,
    PICTURE_FORMAT_AVIF,
    PICTURE_FORMAT_HEIF,
    PICTURE_FORMAT_ICON,  // icons and cursors alike
};
