#include "gtk/decoding/decoder_input.h"

#include "pictures/byte_reader.h"
#include "pictures/picture_header.h"

const size_t ICON_HEADER_BYTES = 6;
const size_t ICON_ENTRY_BYTES = 16;
const size_t BITMAP_INFO_HEADER_BYTES = 40;
static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

namespace {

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

// The size an image of an icon claims in its own header: a PNG's header chunk, or a bitmap
// header whose height counts the mask's rows too.
bool IconImageSize(ByteReader image, IconEntry* entry)
{
    if (ReadMatches(&image, reinterpret_cast<const char*>(PNG_SIGNATURE), sizeof PNG_SIGNATURE)) {
        Skip(&image, 4);
        const bool header = ReadMatches(&image, "IHDR", 4);
        entry->png = true;
        entry->width = ReadBig32(&image);
        entry->height = ReadBig32(&image);
        return header && image.ok;
    }
    SeekTo(&image, 0);
    const unsigned headerSize = ReadLittle32(&image);
    entry->png = false;
    entry->width = static_cast<int>(ReadLittle32(&image));
    const long long rows = static_cast<int>(ReadLittle32(&image));
    entry->height = (rows < 0 ? -rows : rows) / 2;
    return image.ok && headerSize >= BITMAP_INFO_HEADER_BYTES && RangeWithin(image, 0, BITMAP_INFO_HEADER_BYTES);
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
    if (PictureHeaderFormat(bytes, size) != PICTURE_FORMAT_ICON) {
        return false;
    }
    ByteReader file = ReaderOver(bytes, size);
    Skip(&file, 4);
    const unsigned count = ReadLittle16(&file);
    bool found = false;
    for (unsigned i = 0; i < count && file.ok; ++i) {
        IconEntry candidate = {};
        candidate.directoryAt = file.at;
        ByteReader directoryEntry = TakeReader(&file, ICON_ENTRY_BYTES);
        Skip(&directoryEntry, 6);
        candidate.bitCount = ReadLittle16(&directoryEntry);
        candidate.size = ReadLittle32(&directoryEntry);
        candidate.offset = ReadLittle32(&directoryEntry);
        const ByteReader image = SubReader(file, candidate.offset, candidate.size);
        if (!directoryEntry.ok || candidate.size == 0 || !image.ok || !IconImageSize(image, &candidate)) {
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
