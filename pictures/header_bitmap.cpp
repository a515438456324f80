// Windows bitmaps: a 14-byte file header (the signature "BM", the file's size, the pixels' place),
// an info header (12 bytes in the old core form, 40 or more in all later ones), colour masks, a
// colour table and the pixels.
#include "pictures/header_formats.h"

namespace {

const unsigned BITMAP_CORE_HEADER = 12;
const unsigned BITMAP_INFO_HEADER = 40;
const Count BITMAP_FILE_HEADER = 14;
const unsigned COMPRESSION_NONE = 0;
const unsigned COMPRESSION_RLE8 = 1;
const unsigned COMPRESSION_RLE4 = 2;
const unsigned COMPRESSION_BITFIELDS = 3;
const unsigned COMPRESSION_ALPHA_BITFIELDS = 6;

// The fields of a bitmap's file and info (or old core) header that the checks read.
struct BitmapFields {
    Count pixelsOffset;
    Count headerSize;
    bool core;
    long long width;
    long long height;  // negative when the rows are stored top-down
    unsigned bitCount;
    unsigned compression;
    Count imageSize;
    Count coloursUsed;
};

// False when the file is too short for its file header or for the header that follows it. The
// fields that a shorter info header lacks read as 0, which is what they mean when absent.
bool ReadBitmapFields(ByteReader file, BitmapFields* f)
{
    Skip(&file, 10);
    f->pixelsOffset = ReadLittle32(&file);
    f->headerSize = ReadLittle32(&file);
    if (!file.ok || f->headerSize < BITMAP_CORE_HEADER) {
        return false;
    }
    ByteReader header = TakeReader(&file, f->headerSize - 4);
    f->core = f->headerSize == BITMAP_CORE_HEADER;
    // Width, height and bit count: 16-bit fields in the old core header, 32-bit in all later ones.
    if (f->core) {
        f->width = ReadLittle16(&header);
        f->height = ReadLittle16(&header);
    } else {
        f->width = static_cast<int>(ReadLittle32(&header));
        f->height = static_cast<int>(ReadLittle32(&header));
    }
    Skip(&header, 2);
    f->bitCount = ReadLittle16(&header);
    if (!header.ok) {
        return false;
    }
    f->compression = COMPRESSION_NONE;
    f->imageSize = 0;
    f->coloursUsed = 0;
    if (!f->core) {
        f->compression = ReadLittle32(&header);
        f->imageSize = ReadLittle32(&header);
        Skip(&header, 8);
        f->coloursUsed = ReadLittle32(&header);
    }
    return true;
}

}  // namespace

bool IsBitmap(ByteReader file)
{
    return ReadMatches(&file, "BM", 2);
}

bool BitmapClaimedSize(ByteReader file, long long* width, long long* height)
{
    BitmapFields f;
    if (!ReadBitmapFields(file, &f)) {
        return false;
    }
    *width = f.width;
    *height = f.height < 0 ? -f.height : f.height;
    return true;
}

bool BitmapAcceptable(ByteReader file)
{
    BitmapFields f;
    if (!ReadBitmapFields(file, &f)) {
        return false;
    }
    // A negative height stores the rows top-down; a negative width is the decoder's to refuse.
    const long long width = f.width;
    const long long height = f.height < 0 ? -f.height : f.height;
    // With a zero side there is no picture: the decoder hands out the shared 1 x 1 stock bitmap,
    // which no release frees.
    if (width == 0 || height == 0) {
        return false;
    }
    if (width > 0 && !ClaimedSizeAllowed(static_cast<Count>(width), static_cast<Count>(height))) {
        return false;
    }

    // Colour masks after a 40-byte header, then the colour table that the pixels index.
    Count masks = 0;
    if (f.headerSize == BITMAP_INFO_HEADER && f.compression == COMPRESSION_BITFIELDS) {
        masks = 12;
    } else if (f.headerSize == BITMAP_INFO_HEADER && f.compression == COMPRESSION_ALPHA_BITFIELDS) {
        masks = 16;
    }
    Count entries = 0;
    if (f.bitCount >= 1 && f.bitCount <= 8) {
        const Count most = Count(1) << f.bitCount;
        entries = f.coloursUsed == 0 || f.coloursUsed > most ? most : f.coloursUsed;
    }
    // The decoder reads the whole colour table that the header implies, even where a writer
    // stored fewer entries and the pixels follow at once.
    const Count headersEnd = BITMAP_FILE_HEADER + f.headerSize + masks;
    const Count tableEnd = headersEnd + entries * (f.core ? 3 : 4);
    if (!RangeWithin(file, 0, tableEnd) || !RangeWithin(file, f.pixelsOffset, 0)) {
        return false;
    }

    // The pixels are where the offset says whenever it lies past the headers; an offset inside
    // them is taken to mean right after the colour table. Run-length data must be as long as the
    // header says it is; plain rows must be there in full, but for the padding of the last one.
    const Count pixelsStart = f.pixelsOffset >= headersEnd ? f.pixelsOffset : tableEnd;
    if (f.compression == COMPRESSION_RLE8 || f.compression == COMPRESSION_RLE4) {
        return RangeWithin(file, pixelsStart, f.imageSize);
    }
    const bool plainRows = f.compression == COMPRESSION_NONE || f.compression == COMPRESSION_BITFIELDS ||
                           f.compression == COMPRESSION_ALPHA_BITFIELDS;
    const bool knownDepth = f.bitCount == 1 || f.bitCount == 4 || f.bitCount == 8 || f.bitCount == 16 ||
                            f.bitCount == 24 || f.bitCount == 32;
    if (!plainRows || !knownDepth || width <= 0) {
        return true;
    }
    const Count rowBits = static_cast<Count>(width) * f.bitCount;
    const Count rowBytes = (rowBits + 31) / 32 * 4;
    const Count lastRowBytes = (rowBits + 7) / 8;
    return RangeWithin(file, pixelsStart, rowBytes * static_cast<Count>(height - 1) + lastRowBytes);
}
