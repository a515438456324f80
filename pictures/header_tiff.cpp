// TIFF: the byte order ("II" little-endian, "MM" big-endian), 42, the place of the first image
// directory; each directory a count of 12-byte entries (tag, type, count, then the values or
// their place) and the place of the next directory, 0 after the last.
#include <algorithm>

#include "pictures/header_formats.h"

namespace {

const unsigned TIFF_DIRECTORIES = 64;
const Count DIRECTORY_ENTRY = 12;
const unsigned IMAGE_WIDTH = 256, IMAGE_LENGTH = 257;
const unsigned STRIP_OFFSETS = 273, STRIP_BYTES = 279, TILE_OFFSETS = 324, TILE_BYTES = 325;
const unsigned TYPE_SHORT = 3, TYPE_LONG = 4;

// A TIFF file's numbers in the byte order its first two bytes name.
Count Read16(ByteReader* tiff, bool big)
{
    return big ? ReadBig16(tiff) : ReadLittle16(tiff);
}

Count Read32(ByteReader* tiff, bool big)
{
    return big ? ReadBig32(tiff) : ReadLittle32(tiff);
}

// Bytes a value of each TIFF field type takes; 0 for types no reader knows (left alone).
Count TiffTypeBytes(Count type)
{
    static const unsigned char typeBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < sizeof typeBytes ? typeBytes[type] : 0;
}

// One directory entry as read.
struct TiffEntry {
    Count tag;
    Count type;
    Count count;
    ByteReader values;  // the values, in the entry or at their place in the file
};

// Reads the entry at the reader; false when the values that it places lie past the file's end.
bool ReadEntry(ByteReader file, ByteReader* entry, bool big, TiffEntry* e)
{
    e->tag = Read16(entry, big);
    e->type = Read16(entry, big);
    e->count = Read32(entry, big);
    const Count bytes = TiffTypeBytes(e->type) * e->count;
    if (bytes <= 4) {
        e->values = TakeReader(entry, 4);
        return true;
    }
    e->values = SubReader(file, Read32(entry, big), bytes);
    return e->values.ok;
}

// The i-th value of an entry whose values are shorts or longs.
Count TiffValue(const TiffEntry& e, Count i, bool big)
{
    ByteReader values = e.values;
    const Count each = e.type == TYPE_SHORT ? 2 : 4;
    Skip(&values, i * each);
    return each == 2 ? Read16(&values, big) : Read32(&values, big);
}

}  // namespace

bool IsTiff(ByteReader file)
{
    return ReadMatches(&file, "II\x2A\0", 4) || (SeekTo(&file, 0) && ReadMatches(&file, "MM\0\x2A", 4));
}

// Every directory of the file, its entries, the values they point at and the strips or tiles that
// they name must lie within the file: Wine's TIFF decoder copies what they say. The first
// directory's width and length, shorts or longs, must be within the limits.
bool TiffAcceptable(ByteReader file)
{
    const bool big = ReadByte(&file) == 'M';
    Skip(&file, 3);
    Count directory = Read32(&file, big);
    if (!file.ok) {
        return false;
    }
    for (unsigned n = 0; directory != 0; ++n) {
        ByteReader reader = file;
        if (n == TIFF_DIRECTORIES || !SeekTo(&reader, directory)) {
            return false;
        }
        const Count entries = Read16(&reader, big);
        ByteReader list = TakeReader(&reader, DIRECTORY_ENTRY * entries);
        directory = Read32(&reader, big);
        if (!reader.ok) {
            return false;
        }
        TiffEntry offsets = {}, counts = {};
        bool haveOffsets = false, haveCounts = false;
        // The first directory's picture is the one decoded: a side it does not give claims nothing.
        Count sides[2] = {1, 1};
        for (Count i = 0; i < entries; ++i) {
            ByteReader fields = TakeReader(&list, DIRECTORY_ENTRY);
            TiffEntry e;
            if (!ReadEntry(file, &fields, big, &e)) {
                return false;
            }
            const bool places = e.tag == STRIP_OFFSETS || e.tag == TILE_OFFSETS;
            const bool lengths = e.tag == STRIP_BYTES || e.tag == TILE_BYTES;
            if ((places || lengths) && e.type != TYPE_SHORT && e.type != TYPE_LONG) {
                return false;
            }
            const bool side = e.tag == IMAGE_WIDTH || e.tag == IMAGE_LENGTH;
            if (n == 0 && side && (e.type == TYPE_SHORT || e.type == TYPE_LONG) && e.count > 0) {
                sides[e.tag - IMAGE_WIDTH] = TiffValue(e, 0, big);
            }
            if (places) {
                offsets = e;
                haveOffsets = true;
            } else if (lengths) {
                counts = e;
                haveCounts = true;
            }
        }
        if (!ClaimedSizeAllowed(sides[0], sides[1])) {
            return false;
        }
        if (haveOffsets && haveCounts) {
            const Count pieces = std::min(offsets.count, counts.count);
            for (Count i = 0; i < pieces; ++i) {
                if (!RangeWithin(file, TiffValue(offsets, i, big), TiffValue(counts, i, big))) {
                    return false;
                }
            }
        }
    }
    return true;
}
