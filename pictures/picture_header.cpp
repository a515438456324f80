#include "pictures/picture_header.h"

#include "pictures/header_formats.h"

#include <string.h>

#include <algorithm>
#include <vector>

namespace {

// Measured under Wine, both bitnesses: the GIF decoder keeps every frame at a byte a pixel before
// it gives the first (a 1920 x 1080 animation of 130 frames adds 275 MB). The frames together may
// take what a load is allowed to add beyond the picture shown: 256 MB and three times the file.
const Count GIF_FRAME_BYTES_ALLOWED = 4 * MAX_PICTURE_PIXELS;
const Count GIF_FRAME_BYTES_PER_FILE_BYTE = 3;

const size_t BITMAP_FILE_HEADER = 14;
const unsigned BITMAP_CORE_HEADER = 12;
const unsigned BITMAP_INFO_HEADER = 40;
const unsigned COMPRESSION_NONE = 0;
const unsigned COMPRESSION_RLE8 = 1;
const unsigned COMPRESSION_RLE4 = 2;
const unsigned COMPRESSION_BITFIELDS = 3;
const unsigned COMPRESSION_ALPHA_BITFIELDS = 6;

unsigned Little16(const unsigned char* at)
{
    return at[0] | (at[1] << 8);
}

unsigned Little32(const unsigned char* at)
{
    return static_cast<unsigned>(at[0]) | (static_cast<unsigned>(at[1]) << 8) | (static_cast<unsigned>(at[2]) << 16) |
           (static_cast<unsigned>(at[3]) << 24);
}

unsigned Big16(const unsigned char* at)
{
    return (at[0] << 8) | at[1];
}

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

// False when the file is too short for its file header or for the header that follows it.
bool ReadBitmapFields(const unsigned char* b, size_t size, BitmapFields* f)
{
    // The file header and the size of the header that follows it.
    if (size < BITMAP_FILE_HEADER + 4) {
        return false;
    }
    f->pixelsOffset = Little32(b + 10);
    f->headerSize = Little32(b + 14);
    if (f->headerSize < BITMAP_CORE_HEADER || BITMAP_FILE_HEADER + f->headerSize > size) {
        return false;
    }
    f->core = f->headerSize == BITMAP_CORE_HEADER;
    // Width, height and bit count: 16-bit fields in the old core header, 32-bit in all later ones.
    if (!f->core && f->headerSize < 16) {
        return false;
    }
    f->width = f->core ? static_cast<long long>(Little16(b + 18)) : static_cast<int>(Little32(b + 18));
    f->height = f->core ? static_cast<long long>(Little16(b + 20)) : static_cast<int>(Little32(b + 22));
    f->bitCount = f->core ? Little16(b + 24) : Little16(b + 28);
    f->compression = !f->core && f->headerSize >= 20 ? Little32(b + 30) : COMPRESSION_NONE;
    f->imageSize = !f->core && f->headerSize >= 24 ? Little32(b + 34) : 0;
    f->coloursUsed = !f->core && f->headerSize >= 36 ? Little32(b + 46) : 0;
    return true;
}

bool OldBitmapAcceptable(const unsigned char* b, size_t size)
{
    BitmapFields f;
    if (!ReadBitmapFields(b, size, &f)) {
        return false;
    }
    const Count pixelsOffset = f.pixelsOffset;
    const Count headerSize = f.headerSize;
    const bool core = f.core;
    const long long width = f.width;
    long long height = f.height;
    const unsigned bitCount = f.bitCount;
    const unsigned compression = f.compression;
    const Count imageSize = f.imageSize;
    const Count coloursUsed = f.coloursUsed;
    // A negative height stores the rows top-down; a negative width is the decoder's to refuse.
    if (height < 0) {
        height = -height;
    }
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
    if (headerSize == BITMAP_INFO_HEADER && compression == COMPRESSION_BITFIELDS) {
        masks = 12;
    } else if (headerSize == BITMAP_INFO_HEADER && compression == COMPRESSION_ALPHA_BITFIELDS) {
        masks = 16;
    }
    Count entries = 0;
    if (bitCount >= 1 && bitCount <= 8) {
        const Count most = Count(1) << bitCount;
        entries = coloursUsed == 0 || coloursUsed > most ? most : coloursUsed;
    }
    // The decoder reads the whole colour table that the header implies, even where a writer
    // stored fewer entries and the pixels follow at once.
    const Count headersEnd = BITMAP_FILE_HEADER + headerSize + masks;
    const Count tableEnd = headersEnd + entries * (core ? 3 : 4);
    if (tableEnd > size || pixelsOffset > size) {
        return false;
    }

    // The pixels are where the offset says whenever it lies past the headers; an offset inside
    // them is taken to mean right after the colour table. Run-length data must be as long as the
    // header says it is; plain rows must be there in full, but for the padding of the last one.
    const Count pixelsStart = pixelsOffset >= headersEnd ? pixelsOffset : tableEnd;
    if (compression == COMPRESSION_RLE8 || compression == COMPRESSION_RLE4) {
        return pixelsStart + imageSize <= size;
    }
    const bool plainRows = compression == COMPRESSION_NONE || compression == COMPRESSION_BITFIELDS ||
                           compression == COMPRESSION_ALPHA_BITFIELDS;
    const bool knownDepth =
        bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    if (!plainRows || !knownDepth || width <= 0 || height == 0) {
        return true;
    }
    const Count rowBits = static_cast<Count>(width) * bitCount;
    const Count rowBytes = (rowBits + 31) / 32 * 4;
    const Count lastRowBytes = (rowBits + 7) / 8;
    return pixelsStart + rowBytes * static_cast<Count>(height - 1) + lastRowBytes <= size;
}

// Skips a GIF colour table announced in a flags byte.
size_t SkipColourTable(size_t at, unsigned flags)
{
    return at + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0);
}

// Skips data sub-blocks up to and past the zero length that ends them; size when they run out.
size_t SkipSubBlocks(const unsigned char* b, size_t size, size_t at)
{
    while (at < size && b[at] != 0) {
        at += 1 + b[at];
    }
    return at < size ? at + 1 : size;
}

// The next frame's image descriptor at or after at, past the extensions before it; size when the
// blocks end or are damaged (what follows a damaged block is the decoder's to judge).
size_t NextGifFrame(const unsigned char* b, size_t size, size_t at)
{
    while (at < size) {
        if (b[at] == 0x21 && at + 1 < size) {
            at = SkipSubBlocks(b, size, at + 2);
        } else if (b[at] == 0x2C && at + 10 <= size) {
            return at;
        } else {
            break;
        }
    }
    return size;
}

// The first frame: the signature, version and logical screen descriptor, then its global table.
size_t FirstGifFrame(const unsigned char* b, size_t size)
{
    return NextGifFrame(b, size, SkipColourTable(13, b[10]));
}

// The frame after the one whose descriptor is at frame: past its local table, the code size byte
// and the compressed data.
size_t FollowingGifFrame(const unsigned char* b, size_t size, size_t frame)
{
    return NextGifFrame(b, size, SkipSubBlocks(b, size, SkipColourTable(frame + 10, b[frame + 9]) + 1));
}

// Reads the LZW codes of one frame's data sub-blocks, starting at its code size byte, and says
// whether each code is one that the table can hold at that point: a damaged stream that names a
// code not yet defined sends Wine's GIF decoder writing past its buffers. Data that ends early is
// left to the decoder, which shows what it got.
bool GifCodesValid(const unsigned char* b, size_t size, size_t at)
{
    const unsigned LZW_CODES = 4096;
    if (at >= size) {
        return true;
    }
    const unsigned minimumSize = b[at++];
    if (minimumSize < 1 || minimumSize > 11) {
        return false;
    }
    const unsigned clear = 1u << minimumSize;
    const unsigned end = clear + 1;
    unsigned width = minimumSize + 1;
    unsigned next = clear + 2;
    bool havePrevious = false;
    unsigned long bits = 0;
    unsigned held = 0;
    while (at < size && b[at] != 0) {
        size_t blockEnd = at + 1 + b[at];
        for (++at; at < blockEnd && at < size; ++at) {
            bits |= static_cast<unsigned long>(b[at]) << held;
            held += 8;
            while (held >= width) {
                const unsigned code = bits & ((1u << width) - 1);
                bits >>= width;
                held -= width;
                if (code == clear) {
                    width = minimumSize + 1;
                    next = clear + 2;
                    havePrevious = false;
                    continue;
                }
                if (code == end) {
                    return true;
                }
                if (havePrevious ? code > next : code >= clear) {
                    return false;
                }
                if (havePrevious && next < LZW_CODES) {
                    ++next;
                    if (next == (1u << width) && width < 12) {
                        ++width;
                    }
                }
                havePrevious = true;
            }
        }
    }
    return true;
}

bool OldGifAcceptable(const unsigned char* b, size_t size)
{
    if (size < 13) {
        return false;
    }
    if (!ClaimedSizeAllowed(Little16(b + 6), Little16(b + 8))) {
        return false;
    }
    const Count frameBytesAllowed = GIF_FRAME_BYTES_ALLOWED + GIF_FRAME_BYTES_PER_FILE_BYTE * size;
    Count frameBytes = 0;
    const size_t first = FirstGifFrame(b, size);
    // A first frame with a zero side is no picture: the decoder hands out the stock bitmap.
    if (first < size && (Little16(b + first + 5) == 0 || Little16(b + first + 7) == 0)) {
        return false;
    }
    for (size_t frame = first; frame < size; frame = FollowingGifFrame(b, size, frame)) {
        const Count width = Little16(b + frame + 5);
        const Count height = Little16(b + frame + 7);
        frameBytes += width * height;
        if (!ClaimedSizeAllowed(width, height) || frameBytes > frameBytesAllowed) {
            return false;
        }
        if (!GifCodesValid(b, size, SkipColourTable(frame + 10, b[frame + 9]))) {
            return false;
        }
    }
    return true;
}

bool IsFrameMarker(unsigned char marker)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

enum JpegFrameSearch { FRAME_FOUND, FRAME_LEFT_TO_DECODER, FRAME_MISSING };

// Walks the segments up to the frame header, whose length field it gives in *lengthAt: its height
// and width come 3 and 5 bytes after it.
JpegFrameSearch FindJpegFrame(const unsigned char* b, size_t size, size_t* lengthAt)
{
    size_t at = 2;
    for (;;) {
        if (at >= size) {
            return FRAME_MISSING;
        }
        // A lost marker: the decoder would hunt for one in whatever bytes follow, and what it
        // decodes from them depends on what its memory held (seen under Wine).
        if (b[at] != 0xFF) {
            return FRAME_MISSING;
        }
        while (at < size && b[at] == 0xFF) {
            ++at;
        }
        if (at >= size) {
            return FRAME_MISSING;
        }
        const unsigned char marker = b[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
            return FRAME_MISSING;
        }
        if (at + 2 > size) {
            return FRAME_MISSING;
        }
        const size_t length = Big16(b + at);
        if (length < 2) {
            return FRAME_LEFT_TO_DECODER;
        }
        if (IsFrameMarker(marker)) {
            if (length < 8 || at + length > size) {
                return FRAME_MISSING;
            }
            *lengthAt = at;
            return FRAME_FOUND;
        }
        at += length;
    }
}

// Without a whole frame header there is no picture to decode.
bool OldJpegAcceptable(const unsigned char* b, size_t size)
{
    size_t frame = 0;
    switch (FindJpegFrame(b, size, &frame)) {
    case FRAME_FOUND:
        return ClaimedSizeAllowed(Big16(b + frame + 5), Big16(b + frame + 3));
    case FRAME_LEFT_TO_DECODER:
        return true;
    case FRAME_MISSING:
        break;
    }
    return false;
}

const unsigned EMR_HEADER = 1;
const unsigned EMR_EOF = 14;
const size_t EMF_SIGNATURE_AT = 40;
const size_t EMF_BYTES_AT = 48;
const size_t PLACEABLE_HEADER = 22;
const size_t METAFILE_HEADER = 18;

// BITBLT, STRETCHBLT and MASKBLT: their destination follows their own bounds.
bool IsEnhancedMetafileBlit(unsigned type)
{
    return type >= 76 && type <= 78;
}

int Signed32(const unsigned char* at)
{
    return static_cast<int>(Little32(at));
}

// A block transfer must land within the picture's bounds (the header's, inclusive) and find its
// source within the record: Wine's player reads outside its buffers otherwise.
bool BlitWithinBounds(const unsigned char* b, Count at, Count recordSize)
{
    const Count BLIT_FIELDS = 40;
    if (recordSize < BLIT_FIELDS) {
        return false;
    }
    const long long left = Signed32(b + 8), top = Signed32(b + 12), right = Signed32(b + 16), bottom = Signed32(b + 20);
    const long long x = Signed32(b + at + 24), y = Signed32(b + at + 28);
    const long long width = Signed32(b + at + 32), height = Signed32(b + at + 36);
    const long long x2 = x + width + (width > 0 ? -1 : 1), y2 = y + height + (height > 0 ? -1 : 1);
    if (std::min(x, x2) < left || std::max(x, x2) > right || std::min(y, y2) < top || std::max(y, y2) > bottom) {
        return false;
    }
    // The source bitmap's header and bits, by offset and size from the record's start.
    const Count BLIT_SOURCE_FIELDS = 100;
    if (recordSize < BLIT_SOURCE_FIELDS) {
        return true;
    }
    const Count infoAt = Little32(b + at + 84), infoBytes = Little32(b + at + 88);
    const Count bitsAt = Little32(b + at + 92), bitsBytes = Little32(b + at + 96);
    return (infoAt == 0 || infoAt + infoBytes <= recordSize) && (bitsAt == 0 || bitsAt + bitsBytes <= recordSize);
}

// The end record may carry a palette: its entries, by count and offset, within the record.
bool EndRecordWhole(const unsigned char* b, Count at, Count recordSize)
{
    const Count END_FIELDS = 20;
    if (recordSize < END_FIELDS) {
        return false;
    }
    const Count entries = Little32(b + at + 8);
    return entries == 0 || Little32(b + at + 12) + 4 * entries <= recordSize;
}

const unsigned EMR_SELECTOBJECT = 37;
const size_t EMF_HANDLES_AT = 56;

// SELECTOBJECT, DELETEOBJECT and the records that make pens, brushes, fonts, palettes and colour
// spaces: their first field is a place in the player's table of objects.
bool NamesHandlePlace(unsigned type)
{
    static const unsigned naming[] = {37, 38, 39, 40, 49, 82, 93, 94, 95, 99, 122};
    return std::find(naming, naming + sizeof naming / sizeof naming[0], type) !=
           naming + sizeof naming / sizeof naming[0];
}

// The player indexes its table of objects, of the header's size, with the place a record names and
// no bound (a DELETEOBJECT of place 0x08000001 crashed it); only SELECTOBJECT may name a stock
// object instead (the top bit set). Place 0 stands for the metafile itself.
bool HandlePlaceValid(const unsigned char* b, Count at, Count recordSize, unsigned type, Count handles)
{
    if (recordSize < 12) {
        return false;
    }
    const Count place = Little32(b + at + 8);
    if (type == EMR_SELECTOBJECT && (place & 0x80000000u) != 0) {
        return true;
    }
    return place != 0 && place < handles;
}

// The records of an enhanced metafile, each a type and a size, from the header record to the end
// record; the player walks them by their sizes and trusts the header's count of bytes, so every
// size must be whole, a multiple of 4 and within the file, and the end record must be there.
bool OldEnhancedMetafileAcceptable(const unsigned char* b, size_t size)
{
    if (size < EMF_HANDLES_AT + 2) {
        return false;
    }
    const Count declared = Little32(b + EMF_BYTES_AT);
    if (declared > size) {
        return false;
    }
    const Count handles = Little16(b + EMF_HANDLES_AT);
    Count at = 0;
    while (at + 8 <= declared) {
        const unsigned type = Little32(b + at);
        const Count recordSize = Little32(b + at + 4);
        if (recordSize < 8 || recordSize % 4 != 0 || at + recordSize > declared) {
            return false;
        }
        if (type == EMR_EOF) {
            return EndRecordWhole(b, at, recordSize);
        }
        if (IsEnhancedMetafileBlit(type) && !BlitWithinBounds(b, at, recordSize)) {
            return false;
        }
        if (NamesHandlePlace(type) && !HandlePlaceValid(b, at, recordSize, type, handles)) {
            return false;
        }
        at += recordSize;
    }
    return false;
}

const unsigned META_DELETEOBJECT = 0x01F0;

// The records that make a pen, brush, font, palette, pattern brush or region.
bool MetafileMakesObject(unsigned function)
{
    static const unsigned making[] = {0x02FA, 0x02FB, 0x02FC, 0x00F7, 0x0142, 0x01F9, 0x06FF};
    return std::find(making, making + sizeof making / sizeof making[0], function) !=
           making + sizeof making / sizeof making[0];
}

// A placeable Windows metafile: its own 22-byte header, the metafile header (its size and the
// file's in 16-bit words), then records of a size in words and a function, up to the end record
// (function 0).
bool OldPlaceableMetafileAcceptable(const unsigned char* b, size_t size)
{
    if (size < PLACEABLE_HEADER + METAFILE_HEADER) {
        return false;
    }
    const unsigned char* header = b + PLACEABLE_HEADER;
    const Count available = size - PLACEABLE_HEADER;
    const Count declared = 2 * static_cast<Count>(Little32(header + 6));
    if (Little16(header + 2) != METAFILE_HEADER / 2 || declared > available) {
        return false;
    }
    // The player keeps each object that a record makes in the first free place of a table of the
    // header's size, and a record frees a place by its number; an object made with no place free
    // is never freed (a GDI object lost with each load).
    std::vector<bool> taken(Little16(header + 10), false);
    Count at = METAFILE_HEADER;
    while (at + 6 <= declared) {
        const Count recordSize = 2 * static_cast<Count>(Little32(header + at));
        if (recordSize < 6 || at + recordSize > declared) {
            return false;
        }
        const unsigned function = Little16(header + at + 4);
        if (function == 0) {
            return true;
        }
        if (MetafileMakesObject(function)) {
            std::vector<bool>::iterator place = std::find(taken.begin(), taken.end(), false);
            if (place == taken.end()) {
                return false;
            }
            *place = true;
        } else if (function == META_DELETEOBJECT && recordSize >= 8 && Little16(header + at + 6) < taken.size()) {
            taken[Little16(header + at + 6)] = false;
        }
        at += recordSize;
    }
    return false;
}

bool OldIsEnhancedMetafile(const unsigned char* bytes, size_t size)
{
    return size >= EMF_SIGNATURE_AT + 4 && Little32(bytes) == EMR_HEADER &&
           memcmp(bytes + EMF_SIGNATURE_AT, " EMF", 4) == 0;
}

bool OldIsPlaceableMetafile(const unsigned char* bytes, size_t size)
{
    return size >= 4 && Little32(bytes) == 0x9AC6CDD7u;
}

// A TIFF file's numbers in the byte order its first two bytes name.
struct TiffReader {
    const unsigned char* b;
    size_t size;
    bool big;
    Count U16(Count at) const { return big ? Big16(b + at) : Little16(b + at); }
    Count U32(Count at) const { return big ? (U16(at) << 16) | U16(at + 2) : Little32(b + at); }
};

// Bytes a value of each TIFF field type takes; 0 for types no reader knows (left alone).
Count TiffTypeBytes(Count type)
{
    static const unsigned char bytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < sizeof bytes ? bytes[type] : 0;
}

// The i-th value of an entry whose values are shorts or longs, wherever they are stored.
Count TiffValue(const TiffReader& t, Count entry, Count i)
{
    const Count type = t.U16(entry + 2);
    const Count count = t.U32(entry + 4);
    const Count each = type == 3 ? 2 : 4;
    const Count at = count * each <= 4 ? entry + 8 + i * each : t.U32(entry + 8) + i * each;
    return each == 2 ? t.U16(at) : t.U32(at);
}

// Every directory of a TIFF file, its entries, the values they point at and the strips or tiles
// that they name must lie within the file: Wine's TIFF decoder copies what they say.
bool OldTiffAcceptable(const unsigned char* b, size_t size)
{
    const unsigned TIFF_DIRECTORIES = 64;
    const unsigned STRIP_OFFSETS = 273, STRIP_BYTES = 279, TILE_OFFSETS = 324, TILE_BYTES = 325;
    if (size < 8) {
        return false;
    }
    TiffReader t = {b, size, b[0] == 'M'};
    Count directory = t.U32(4);
    for (unsigned n = 0; directory != 0; ++n) {
        if (n == TIFF_DIRECTORIES || directory + 2 > size) {
            return false;
        }
        const Count entries = t.U16(directory);
        if (directory + 2 + 12 * entries + 4 > size) {
            return false;
        }
        Count offsets = 0, counts = 0;
        for (Count e = 0; e < entries; ++e) {
            const Count entry = directory + 2 + 12 * e;
            const Count tag = t.U16(entry);
            const Count type = t.U16(entry + 2);
            const Count bytes = TiffTypeBytes(type) * static_cast<Count>(t.U32(entry + 4));
            if (bytes > 4 && t.U32(entry + 8) + bytes > size) {
                return false;
            }
            const bool places = tag == STRIP_OFFSETS || tag == TILE_OFFSETS;
            const bool lengths = tag == STRIP_BYTES || tag == TILE_BYTES;
            if ((places || lengths) && type != 3 && type != 4) {
                return false;
            }
            if (places) {
                offsets = entry;
            } else if (lengths) {
                counts = entry;
            }
        }
        if (offsets != 0 && counts != 0) {
            const Count pieces = std::min(t.U32(offsets + 4), t.U32(counts + 4));
            for (Count i = 0; i < pieces; ++i) {
                if (TiffValue(t, offsets, i) + TiffValue(t, counts, i) > size) {
                    return false;
                }
            }
        }
        directory = t.U32(directory + 2 + 12 * entries);
    }
    return true;
}

bool OldIsTiff(const unsigned char* bytes, size_t size)
{
    return size >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                         (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

bool OldIsBitmap(const unsigned char* bytes, size_t size)
{
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool OldIsGif(const unsigned char* bytes, size_t size)
{
    return size >= 4 && memcmp(bytes, "GIF8", 4) == 0;
}

bool OldIsJpeg(const unsigned char* bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

bool ClaimedSizeAllowed(Count width, Count height)
{
    return width == 0 || height == 0 ||
           PictureSizeAllowed(static_cast<long long>(width), static_cast<long long>(height));
}

PictureFormat PictureHeaderFormat(const unsigned char* bytes, size_t size)
{
    const ByteReader file = ReaderOver(bytes, size);
    if (OldIsBitmap(bytes, size)) {
        return PICTURE_FORMAT_BITMAP;
    }
    if (OldIsGif(bytes, size)) {
        return PICTURE_FORMAT_GIF;
    }
    if (OldIsJpeg(bytes, size)) {
        return PICTURE_FORMAT_JPEG;
    }
    if (OldIsEnhancedMetafile(bytes, size)) {
        return PICTURE_FORMAT_ENHANCED_METAFILE;
    }
    if (OldIsPlaceableMetafile(bytes, size)) {
        return PICTURE_FORMAT_PLACEABLE_METAFILE;
    }
    if (OldIsTiff(bytes, size)) {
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

bool PictureSizeAllowed(long long width, long long height)
{
    if (width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) {
        return false;
    }
    return static_cast<Count>(width) * static_cast<Count>(height) <= MAX_PICTURE_PIXELS;
}

bool PictureHeaderAcceptable(const unsigned char* bytes, size_t size)
{
    const ByteReader file = ReaderOver(bytes, size);
    switch (PictureHeaderFormat(bytes, size)) {
    case PICTURE_FORMAT_BITMAP:
        return OldBitmapAcceptable(bytes, size);
    case PICTURE_FORMAT_GIF:
        return OldGifAcceptable(bytes, size);
    case PICTURE_FORMAT_JPEG:
        return OldJpegAcceptable(bytes, size);
    case PICTURE_FORMAT_ENHANCED_METAFILE:
        return OldEnhancedMetafileAcceptable(bytes, size);
    case PICTURE_FORMAT_PLACEABLE_METAFILE:
        return OldPlaceableMetafileAcceptable(bytes, size);
    case PICTURE_FORMAT_TIFF:
        return OldTiffAcceptable(bytes, size);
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
    BitmapFields bitmap;
    size_t frame = 0;
    if (OldIsBitmap(bytes, size) && ReadBitmapFields(bytes, size, &bitmap)) {
        *width = bitmap.width;
        *height = bitmap.height < 0 ? -bitmap.height : bitmap.height;
        return true;
    }
    if (OldIsGif(bytes, size) && size >= 13) {
        const size_t frame = FirstGifFrame(bytes, size);
        const unsigned char* sides = frame < size ? bytes + frame + 5 : bytes + 6;
        *width = Little16(sides);
        *height = Little16(sides + 2);
        return true;
    }
    if (OldIsJpeg(bytes, size) && FindJpegFrame(bytes, size, &frame) == FRAME_FOUND) {
        *width = Big16(bytes + frame + 5);
        *height = Big16(bytes + frame + 3);
        return true;
    }
    return false;
}
