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

namespace {

bool IsAvif(ByteReader file)
{
    return HeifFamilyFormat(file) == PICTURE_FORMAT_AVIF;
}

bool IsHeif(ByteReader file)
{
    return HeifFamilyFormat(file) == PICTURE_FORMAT_HEIF;
}

// Each format, how its first bytes are told apart, its check and its name. In this order: an
// enhanced metafile begins with a record type of 1, which no format before it shares; an ISO
// file type box begins with its size, whose first bytes may be the two zero bytes of an icon.
struct FormatCheck {
    PictureFormat format;
    bool (*begins)(ByteReader file);
    bool (*acceptable)(ByteReader file);
    const char* name;
};

const FormatCheck FORMATS[] = {
    {PICTURE_FORMAT_BITMAP, IsBitmap, BitmapAcceptable, "bmp"},
    {PICTURE_FORMAT_GIF, IsGif, GifAcceptable, "gif"},
    {PICTURE_FORMAT_JPEG, IsJpeg, JpegAcceptable, "jpeg"},
    {PICTURE_FORMAT_ENHANCED_METAFILE, IsEnhancedMetafile, EnhancedMetafileAcceptable, "emf"},
    {PICTURE_FORMAT_PLACEABLE_METAFILE, IsPlaceableMetafile, PlaceableMetafileAcceptable, "wmf"},
    {PICTURE_FORMAT_TIFF, IsTiff, TiffAcceptable, "tiff"},
    {PICTURE_FORMAT_PNG, IsPng, PngAcceptable, "png"},
    {PICTURE_FORMAT_WEBP, IsWebp, WebpAcceptable, "webp"},
    {PICTURE_FORMAT_AVIF, IsAvif, HeifAcceptable, "avif"},
    {PICTURE_FORMAT_HEIF, IsHeif, HeifAcceptable, "heif"},
    {PICTURE_FORMAT_ICON, IsIcon, IconAcceptable, "ico"},
};
const size_t FORMAT_COUNT = sizeof FORMATS / sizeof FORMATS[0];

// The check of the format the file begins as; none for content of no format here.
const FormatCheck* CheckFor(ByteReader file)
{
    for (size_t i = 0; i < FORMAT_COUNT; ++i) {
        if (FORMATS[i].begins(file)) {
            return &FORMATS[i];
        }
    }
    return NULL;
}

}  // namespace

PictureFormat PictureHeaderFormat(const unsigned char* bytes, size_t size)
{
    const FormatCheck* check = CheckFor(ReaderOver(bytes, size));
    return check != NULL ? check->format : PICTURE_FORMAT_UNKNOWN;
}

const char* PictureFormatName(PictureFormat format)
{
    for (size_t i = 0; i < FORMAT_COUNT; ++i) {
        if (FORMATS[i].format == format) {
            return FORMATS[i].name;
        }
    }
    return "";
}

bool PictureHeaderAcceptable(const unsigned char* bytes, size_t size)
{
    const ByteReader file = ReaderOver(bytes, size);
    const FormatCheck* check = CheckFor(file);
    return check == NULL || check->acceptable(file);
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
