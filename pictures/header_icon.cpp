// Icons and cursors: two zero bytes, the type (1 icon, 2 cursor), a count of 16-byte directory
// entries, then each entry: width and height a byte each (0 for 256), colours, a reserved byte,
// two 16-bit fields, the image's size in bytes and its place in the file. Each image is a PNG or
// a bitmap's info header and pixels, whose own header claims the picture's size.
#include "pictures/header_formats.h"

namespace {

const Count DIRECTORY_ENTRY = 16;
const unsigned BITMAP_INFO_HEADER = 40;

// The type and count of a directory; false for bytes that do not begin with two zero bytes.
bool ReadDirectoryStart(ByteReader* file, unsigned* type, Count* count)
{
    if (ReadLittle16(file) != 0 || !file->ok) {
        return false;
    }
    *type = ReadLittle16(file);
    *count = ReadLittle16(file);
    return true;
}

// The size that an image's own header claims: a PNG's header chunk, or a bitmap info header's
// width and height (which counts the colour rows and the mask's, hence half of it); false when
// the image says none.
bool ImageClaimedSize(ByteReader image, Count* width, Count* height)
{
    if (IsPng(image)) {
        return PngClaimedSize(image, width, height);
    }
    if (ReadLittle32(&image) < BITMAP_INFO_HEADER) {
        return false;
    }
    const int signedWidth = static_cast<int>(ReadLittle32(&image));
    const long long signedHeight = static_cast<int>(ReadLittle32(&image));
    // A negative width is the decoder's to refuse.
    if (!image.ok || signedWidth < 0) {
        return false;
    }
    *width = static_cast<Count>(signedWidth);
    *height = static_cast<Count>(signedHeight < 0 ? -signedHeight : signedHeight) / 2;
    return true;
}

}  // namespace

bool IsIcon(ByteReader file)
{
    unsigned type = 0;
    Count count = 0;
    return ReadDirectoryStart(&file, &type, &count) && file.ok && (type == 1 || type == 2) && count > 0;
}

// The directory's own sizes (a byte each, 0 meaning 256) never pass the limits; each image's own
// header claims the size of the picture decoded from it. A directory or image cut short is the
// decoders' to judge (and the OLE decoder is kept from it by OleDecoderMayRead).
bool IconAcceptable(ByteReader file)
{
    unsigned type = 0;
    Count count = 0;
    ReadDirectoryStart(&file, &type, &count);
    for (Count entry = 0; entry < count; ++entry) {
        ByteReader fields = TakeReader(&file, DIRECTORY_ENTRY);
        Skip(&fields, 8);
        const Count bytes = ReadLittle32(&fields);
        const Count place = ReadLittle32(&fields);
        if (!fields.ok) {
            break;
        }
        Count width = 0, height = 0;
        if (ImageClaimedSize(SubReader(file, place, bytes), &width, &height) && !ClaimedSizeAllowed(width, height)) {
            return false;
        }
    }
    return true;
}

bool OleDecoderMayRead(const unsigned char* bytes, size_t size)
{
    // The OLE decoder takes any bytes that begin with two zero bytes for an icon or cursor file
    // and reads as many entries as the count says, and each image by its size and place.
    ByteReader file = ReaderOver(bytes, size);
    unsigned type = 0;
    Count count = 0;
    if (!ReadDirectoryStart(&file, &type, &count)) {
        return true;
    }
    if (!file.ok || (type != 1 && type != 2) || count == 0) {
        return false;
    }
    ByteReader directory = TakeReader(&file, DIRECTORY_ENTRY * count);
    for (Count entry = 0; entry < count && directory.ok; ++entry) {
        Skip(&directory, 8);
        const Count imageBytes = ReadLittle32(&directory);
        const Count place = ReadLittle32(&directory);
        if (!RangeWithin(file, place, imageBytes)) {
            return false;
        }
    }
    return directory.ok;
}
