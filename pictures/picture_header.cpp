// The header check's front: tells the format apart by the file's first bytes and hands the file
// to that format's check (header_*.cpp), each reading through one bounded reader.
#include "pictures/picture_header.h"

#include "pictures/header_formats.h"

bool ClaimedSizeAllowed(Count width, Count height)
{
    return width == 0 || height == 0 ||
           PictureSizeAllowed(static_cast<long long>(width), static_cast<long long>(height));
}

bool PictureSizeAllowed(long long width, long long height)
{
    if (width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) {
        return false;
    }
    return static_cast<Count>(width) * static_cast<Count>(height) <= MAX_PICTURE_PIXELS;
}

// In this order: an enhanced metafile begins with a record type of 1, which no other format here
// shares; an ISO file type box begins with its size, which may begin with the zero bytes of an icon.
PictureFormat PictureHeaderFormat(const unsigned char* bytes, size_t size)
{
    const ByteReader file = ReaderOver(bytes, size);
    if (IsBitmap(file)) {
        return PICTURE_FORMAT_BITMAP;
    }
    if (IsGif(file)) {
        return PICTURE_FORMAT_GIF;
    }
    if (IsJpeg(file)) {
        return PICTURE_FORMAT_JPEG;
    }
    if (IsEnhancedMetafile(file)) {
        return PICTURE_FORMAT_ENHANCED_METAFILE;
    }
    if (IsPlaceableMetafile(file)) {
        return PICTURE_FORMAT_PLACEABLE_METAFILE;
    }
    if (IsTiff(file)) {
        return PICTURE_FORMAT_TIFF;
    }
    if (IsPng(file)) {
        return PICTURE_FORMAT_PNG;
    }
    if (IsWebp(file)) {
        return PICTURE_FORMAT_WEBP;
    }
    const PictureFormat heif = HeifFamilyFormat(file);
    if (heif != PICTURE_FORMAT_UNKNOWN) {
        return heif;
    }
    if (IsIcon(file)) {
        return PICTURE_FORMAT_ICON;
    }
    return PICTURE_FORMAT_UNKNOWN;
}

const char* PictureFormatName(PictureFormat format)
{
    switch (format) {
    case PICTURE_FORMAT_BITMAP:
        return "bmp";
    case PICTURE_FORMAT_GIF:
        return "gif";
    case PICTURE_FORMAT_JPEG:
        return "jpeg";
    case PICTURE_FORMAT_ENHANCED_METAFILE:
        return "emf";
    case PICTURE_FORMAT_PLACEABLE_METAFILE:
        return "wmf";
    case PICTURE_FORMAT_TIFF:
        return "tiff";
    case PICTURE_FORMAT_PNG:
        return "png";
    case PICTURE_FORMAT_WEBP:
        return "webp";
    case PICTURE_FORMAT_AVIF:
        return "avif";
    case PICTURE_FORMAT_HEIF:
        return "heif";
    case PICTURE_FORMAT_ICON:
        return "ico";
    case PICTURE_FORMAT_UNKNOWN:
        break;
    }
    return "";
}

bool PictureHeaderAcceptable(const unsigned char* bytes, size_t size)
{
    const ByteReader file = ReaderOver(bytes, size);
    switch (PictureHeaderFormat(bytes, size)) {
    case PICTURE_FORMAT_BITMAP:
        return BitmapAcceptable(file);
    case PICTURE_FORMAT_GIF:
        return GifAcceptable(file);
    case PICTURE_FORMAT_JPEG:
        return JpegAcceptable(file);
    case PICTURE_FORMAT_ENHANCED_METAFILE:
        return EnhancedMetafileAcceptable(file);
    case PICTURE_FORMAT_PLACEABLE_METAFILE:
        return PlaceableMetafileAcceptable(file);
    case PICTURE_FORMAT_TIFF:
        return TiffAcceptable(file);
    case PICTURE_FORMAT_PNG:
        return PngAcceptable(file);
    case PICTURE_FORMAT_WEBP:
        return WebpAcceptable(file);
    case PICTURE_FORMAT_AVIF:
    case PICTURE_FORMAT_HEIF:
        return HeifAcceptable(file);
    case PICTURE_FORMAT_ICON:
        return IconAcceptable(file);
    case PICTURE_FORMAT_UNKNOWN:
        break;
    }
    return true;
}

bool PictureHeaderClaimedSize(const unsigned char* bytes, size_t size, long long* width, long long* height)
{
    const ByteReader file = ReaderOver(bytes, size);
    switch (PictureHeaderFormat(bytes, size)) {
    case PICTURE_FORMAT_BITMAP:
        return BitmapClaimedSize(file, width, height);
    case PICTURE_FORMAT_GIF:
        return GifClaimedSize(file, width, height);
    case PICTURE_FORMAT_JPEG:
        return JpegClaimedSize(file, width, height);
    default:
        return false;
    }
}
