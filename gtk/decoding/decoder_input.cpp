#include "gtk/decoding/decoder_input.h"

#include <string.h>

#include "pictures/picture_header.h"

const size_t ICON_HEADER_BYTES = 6;
const size_t ICON_ENTRY_BYTES = 16;
const size_t BITMAP_INFO_HEADER_BYTES = 40;
static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t PNG_HEADER_END = 24;

namespace {

// Reads within [0, size) only; a read past the end fails instead.
struct Cursor {
    const unsigned char* bytes;
    size_t size;

    bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
    unsigned Little16(size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    unsigned Little32(size_t at) const
    {
        return static_cast<unsigned>(bytes[at]) | (static_cast<unsigned>(bytes[at + 1]) << 8) |
               (static_cast<unsigned>(bytes[at + 2]) << 16) | (static_cast<unsigned>(bytes[at + 3]) << 24);
    }
    unsigned Big32(size_t at) const
    {
        return (static_cast<unsigned>(bytes[at]) << 24) | (static_cast<unsigned>(bytes[at + 1]) << 16) |
               (static_cast<unsigned>(bytes[at + 2]) << 8) | static_cast<unsigned>(bytes[at + 3]);
    }
    bool Matches(size_t at, const void* what, size_t count) const
    {
        return Has(at, count) && memcmp(bytes + at, what, count) == 0;
    }
};

struct FormatLoader {
    PictureFormat format;
    const char* loaderName;
};

// The formats offered, each with its gdk-pixbuf loader; any other is refused. AVIF goes to
// libheif's loader with HEIF: its colours match the source picture more closely than libavif's.
const FormatLoader FORMAT_LOADERS[] = {
    {PICTURE_FORMAT_BITMAP, "bmp"}, {PICTURE_FORMAT_GIF, "gif"},        {PICTURE_FORMAT_JPEG, "jpeg"},
    {PICTURE_FORMAT_PNG, "png"},    {PICTURE_FORMAT_TIFF, "tiff"},      {PICTURE_FORMAT_ICON, "ico"},
    {PICTURE_FORMAT_WEBP, "webp"},  {PICTURE_FORMAT_AVIF, "heif/avif"}, {PICTURE_FORMAT_HEIF, "heif/avif"},
};

bool IsPng(const Cursor& c)
{
    return c.Matches(0, PNG_SIGNATURE, sizeof PNG_SIGNATURE);
}

// The size an image of an icon claims in its own header: a PNG's header chunk, or a bitmap
// header whose height counts the mask's rows too.
bool IconImageSize(const Cursor& c, IconEntry* entry)
{
    const Cursor image = {c.bytes + entry->offset, entry->size};
    if (IsPng(image)) {
        if (!image.Has(0, PNG_HEADER_END) || !image.Matches(12, "IHDR", 4)) {
            return false;
        }
        entry->png = true;
        entry->width = image.Big32(16);
        entry->height = image.Big32(20);
        return true;
    }
    if (!image.Has(0, BITMAP_INFO_HEADER_BYTES) || image.Little32(0) < BITMAP_INFO_HEADER_BYTES) {
        return false;
    }
    entry->png = false;
    entry->width = static_cast<int>(image.Little32(4));
    const long long rows = static_cast<int>(image.Little32(8));
    entry->height = (rows < 0 ? -rows : rows) / 2;
    return true;
}

bool Larger(const IconEntry& a, const IconEntry& b)
{
    const long long pixelsA = a.width * a.height;
    const long long pixelsB = b.width * b.height;
    return pixelsA != pixelsB ? pixelsA > pixelsB : a.bitCount > b.bitCount;
}

}  // namespace

bool FindLargestIconImage(const unsigned char* bytes, size_t size, IconEntry* entry)
{
    const Cursor c = {bytes, size};
    if (PictureHeaderFormat(bytes, size) != PICTURE_FORMAT_ICON || !c.Has(0, ICON_HEADER_BYTES)) {
        return false;
    }
    const unsigned count = c.Little16(4);
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        const size_t at = ICON_HEADER_BYTES + i * ICON_ENTRY_BYTES;
        if (!c.Has(at, ICON_ENTRY_BYTES)) {
            break;
        }
        IconEntry candidate = {};
        candidate.directoryAt = at;
        candidate.size = c.Little32(at + 8);
        candidate.offset = c.Little32(at + 12);
        candidate.bitCount = c.Little16(at + 6);
        if (candidate.size == 0 || !c.Has(candidate.offset, candidate.size) || !IconImageSize(c, &candidate)) {
            continue;
        }
        // The sizes come from the image's own header, which its decoder reads, not the directory's.
        if (!PictureSizeAllowed(candidate.width, candidate.height)) {
            return false;
        }
        if (!found || Larger(candidate, *entry)) {
            *entry = candidate;
            found = true;
        }
    }
    return found;
}

// The icon file made of one image: gdk-pixbuf's icon loader refuses PNG images, and of several it
// takes one by its own choice.
static bool TakeLargestIconImage(std::vector<unsigned char>* bytes, const char** loaderName)
{
    IconEntry entry;
    if (!FindLargestIconImage(bytes->data(), bytes->size(), &entry)) {
        return false;
    }
    const unsigned char* first = bytes->data() + entry.offset;
    std::vector<unsigned char> image;
    if (entry.png) {
        image.assign(first, first + entry.size);
        *loaderName = "png";
    } else {
        // The header with a count of one, the chosen image's directory entry pointing just past it.
        const size_t offset = ICON_HEADER_BYTES + ICON_ENTRY_BYTES;
        image.assign(bytes->begin(), bytes->begin() + ICON_HEADER_BYTES);
        image[4] = 1;
        image[5] = 0;
        const unsigned char* directory = bytes->data() + entry.directoryAt;
        image.insert(image.end(), directory, directory + ICON_ENTRY_BYTES);
        for (int i = 0; i < 4; ++i) {
            image[ICON_HEADER_BYTES + 12 + i] = static_cast<unsigned char>(offset >> (8 * i));
        }
        image.insert(image.end(), first, first + entry.size);
        *loaderName = "ico";
    }
    bytes->swap(image);
    return true;
}

bool PrepareDecoderInput(std::vector<unsigned char>* bytes, const char** loaderName)
{
    const PictureFormat format = PictureHeaderFormat(bytes->data(), bytes->size());
    const FormatLoader* offered = nullptr;
    for (const FormatLoader& candidate : FORMAT_LOADERS) {
        if (candidate.format == format) {
            offered = &candidate;
        }
    }
    if (offered == nullptr || !PictureHeaderAcceptable(bytes->data(), bytes->size())) {
        return false;
    }
    *loaderName = offered->loaderName;
    if (format == PICTURE_FORMAT_ICON && !TakeLargestIconImage(bytes, loaderName)) {
        return false;
    }
    // The image taken out of an icon is checked as a file of its own.
    return PictureHeaderAcceptable(bytes->data(), bytes->size());
}
