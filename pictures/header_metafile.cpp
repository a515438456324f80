// Metafiles: enhanced metafiles (records of a type and a size from the header record to the end
// record) and placeable Windows metafiles (a 22-byte placeable header, the metafile header, then
// records of a size in 16-bit words and a function, up to the end record).
#include <algorithm>
#include <vector>

#include "pictures/header_formats.h"

namespace {

const unsigned EMR_HEADER = 1;
const unsigned EMR_EOF = 14;
const unsigned EMR_SELECTOBJECT = 37;
const Count EMF_SIGNATURE_AT = 40;
const Count EMF_BYTES_AT = 48;
const Count PLACEABLE_HEADER = 22;
const Count METAFILE_HEADER = 18;
const unsigned PLACEABLE_KEY = 0x9AC6CDD7u;
const unsigned META_DELETEOBJECT = 0x01F0;

// BITBLT, STRETCHBLT and MASKBLT: their destination follows their own bounds.
bool IsEnhancedMetafileBlit(unsigned type)
{
    return type >= 76 && type <= 78;
}

long long ReadSigned32(ByteReader* reader)
{
    return static_cast<int>(ReadLittle32(reader));
}

// A block transfer must land within the picture's bounds (the header's, inclusive) and find its
// source within the record: Wine's player reads outside its buffers otherwise. The record reader
// starts at the record's type.
bool BlitWithinBounds(ByteReader file, ByteReader record)
{
    Skip(&file, 8);
    const long long left = ReadSigned32(&file), top = ReadSigned32(&file);
    const long long right = ReadSigned32(&file), bottom = ReadSigned32(&file);
    Skip(&record, 24);
    const long long x = ReadSigned32(&record), y = ReadSigned32(&record);
    const long long width = ReadSigned32(&record), height = ReadSigned32(&record);
    if (!record.ok) {
        return false;
    }
    const long long x2 = x + width + (width > 0 ? -1 : 1), y2 = y + height + (height > 0 ? -1 : 1);
    if (std::min(x, x2) < left || std::max(x, x2) > right || std::min(y, y2) < top || std::max(y, y2) > bottom) {
        return false;
    }
    // The source bitmap's header and bits, by offset and size from the record's start; a record
    // too short to name a source has none.
    ByteReader source = record;
    SeekTo(&source, 84);
    const Count infoAt = ReadLittle32(&source), infoBytes = ReadLittle32(&source);
    const Count bitsAt = ReadLittle32(&source), bitsBytes = ReadLittle32(&source);
    if (!source.ok) {
        return true;
    }
    return (infoAt == 0 || RangeWithin(record, infoAt, infoBytes)) &&
           (bitsAt == 0 || RangeWithin(record, bitsAt, bitsBytes));
}

// The end record may carry a palette: its entries, by count and offset, within the record, which
// ends with its own size again.
bool EndRecordWhole(ByteReader record)
{
    Skip(&record, 8);
    const Count entries = ReadLittle32(&record);
    const Count paletteAt = ReadLittle32(&record);
    Skip(&record, 4);
    return record.ok && (entries == 0 || RangeWithin(record, paletteAt, 4 * entries));
}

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
bool HandlePlaceValid(ByteReader record, unsigned type, Count handles)
{
    Skip(&record, 8);
    const Count place = ReadLittle32(&record);
    if (!record.ok) {
        return false;
    }
    if (type == EMR_SELECTOBJECT && (place & 0x80000000u) != 0) {
        return true;
    }
    return place != 0 && place < handles;
}

// The records that make a pen, brush, font, palette, pattern brush or region.
bool MetafileMakesObject(unsigned function)
{
    static const unsigned making[] = {0x02FA, 0x02FB, 0x02FC, 0x00F7, 0x0142, 0x01F9, 0x06FF};
    return std::find(making, making + sizeof making / sizeof making[0], function) !=
           making + sizeof making / sizeof making[0];
}

}  // namespace

bool IsEnhancedMetafile(ByteReader file)
{
    const unsigned type = ReadLittle32(&file);
    SeekTo(&file, EMF_SIGNATURE_AT);
    return ReadMatches(&file, " EMF", 4) && type == EMR_HEADER;
}

bool IsPlaceableMetafile(ByteReader file)
{
    return ReadLittle32(&file) == PLACEABLE_KEY && file.ok;
}

// The player walks the records by their sizes and trusts the header's count of bytes, so every
// size must be whole, a multiple of 4 and within the file, and the end record must be there.
bool EnhancedMetafileAcceptable(ByteReader file)
{
    ByteReader header = file;
    SeekTo(&header, EMF_BYTES_AT);
    const Count declared = ReadLittle32(&header);
    Skip(&header, 4);
    const Count handles = ReadLittle16(&header);
    if (!header.ok) {
        return false;
    }
    ByteReader records = SubReader(file, 0, declared);
    while (!AtEnd(records)) {
        const size_t start = records.at;
        const unsigned type = ReadLittle32(&records);
        const Count recordSize = ReadLittle32(&records);
        if (!records.ok || recordSize < 8 || recordSize % 4 != 0) {
            return false;
        }
        const ByteReader record = SubReader(records, start, recordSize);
        if (!record.ok) {
            return false;
        }
        if (type == EMR_EOF) {
            return EndRecordWhole(record);
        }
        if (IsEnhancedMetafileBlit(type) && !BlitWithinBounds(file, record)) {
            return false;
        }
        if (NamesHandlePlace(type) && !HandlePlaceValid(record, type, handles)) {
            return false;
        }
        SeekTo(&records, start + recordSize);
    }
    return false;
}

// The metafile header gives its own size and the file's in 16-bit words.
bool PlaceableMetafileAcceptable(ByteReader file)
{
    Skip(&file, PLACEABLE_HEADER);
    ByteReader metafile = TakeReader(&file, Remaining(file));
    ByteReader header = TakeReader(&metafile, METAFILE_HEADER);
    Skip(&header, 2);
    const unsigned headerWords = ReadLittle16(&header);
    Skip(&header, 2);
    const Count declared = 2 * static_cast<Count>(ReadLittle32(&header));
    const Count objects = ReadLittle16(&header);
    if (!header.ok || headerWords != METAFILE_HEADER / 2) {
        return false;
    }
    ByteReader records = SubReader(metafile, 0, declared);
    if (!records.ok) {
        return false;
    }
    // The player keeps each object that a record makes in the first free place of a table of the
    // header's size, and a record frees a place by its number; an object made with no place free
    // is never freed (a GDI object lost with each load).
    std::vector<bool> taken(objects, false);
    SeekTo(&records, METAFILE_HEADER);
    while (!AtEnd(records)) {
        const size_t start = records.at;
        const Count recordSize = 2 * static_cast<Count>(ReadLittle32(&records));
        const unsigned function = ReadLittle16(&records);
        if (!records.ok || recordSize < 6) {
            return false;
        }
        ByteReader record = SubReader(records, start, recordSize);
        if (!record.ok) {
            return false;
        }
        if (function == 0) {
            return true;
        }
        if (MetafileMakesObject(function)) {
            std::vector<bool>::iterator place = std::find(taken.begin(), taken.end(), false);
            if (place == taken.end()) {
                return false;
            }
            *place = true;
        } else if (function == META_DELETEOBJECT) {
            Skip(&record, 6);
            const Count place = ReadLittle16(&record);
            if (record.ok && place < taken.size()) {
                taken[place] = false;
            }
        }
        SeekTo(&records, start + recordSize);
    }
    return false;
}
