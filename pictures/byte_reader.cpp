#include "pictures/byte_reader.h"

#include <string.h>

ByteReader ReaderOver(const unsigned char* bytes, size_t size)
{
    ByteReader reader = {bytes, size, 0, true};
    return reader;
}

ByteReader SubReader(const ByteReader& reader, unsigned long long from, unsigned long long count)
{
    if (!reader.ok || from > reader.size || count > reader.size - from) {
        ByteReader failed = {reader.bytes, 0, 0, false};
        return failed;
    }
    return ReaderOver(reader.bytes + from, static_cast<size_t>(count));
}

bool RangeWithin(const ByteReader& reader, unsigned long long from, unsigned long long count)
{
    return SubReader(reader, from, count).ok;
}

ByteReader TakeReader(ByteReader* reader, unsigned long long count)
{
    ByteReader taken = SubReader(*reader, reader->at, count);
    if (!taken.ok) {
        reader->ok = false;
        return taken;
    }
    reader->at += static_cast<size_t>(count);
    return taken;
}

// The place of the next count bytes, or null (the reader failed) when they are not all there.
static const unsigned char* Take(ByteReader* reader, size_t count)
{
    if (!reader->ok || count > reader->size - reader->at) {
        reader->ok = false;
        return NULL;
    }
    const unsigned char* taken = reader->bytes + reader->at;
    reader->at += count;
    return taken;
}

unsigned ReadByte(ByteReader* reader)
{
    const unsigned char* b = Take(reader, 1);
    return b != NULL ? b[0] : 0;
}

unsigned ReadLittle16(ByteReader* reader)
{
    const unsigned char* b = Take(reader, 2);
    return b != NULL ? b[0] | (b[1] << 8) : 0;
}

unsigned ReadLittle24(ByteReader* reader)
{
    const unsigned char* b = Take(reader, 3);
    return b != NULL ? b[0] | (b[1] << 8) | (static_cast<unsigned>(b[2]) << 16) : 0;
}

unsigned ReadLittle32(ByteReader* reader)
{
    const unsigned char* b = Take(reader, 4);
    return b != NULL ? b[0] | (b[1] << 8) | (static_cast<unsigned>(b[2]) << 16) | (static_cast<unsigned>(b[3]) << 24)
                     : 0;
}

unsigned ReadBig16(ByteReader* reader)
{
    const unsigned char* b = Take(reader, 2);
    return b != NULL ? (b[0] << 8) | b[1] : 0;
}

unsigned ReadBig32(ByteReader* reader)
{
    const unsigned char* b = Take(reader, 4);
    return b != NULL ? (static_cast<unsigned>(b[0]) << 24) | (static_cast<unsigned>(b[1]) << 16) | (b[2] << 8) | b[3]
                     : 0;
}

bool ReadMatches(ByteReader* reader, const char* expected, size_t count)
{
    const unsigned char* b = Take(reader, count);
    return b != NULL && memcmp(b, expected, count) == 0;
}

bool PeekByte(const ByteReader& reader, unsigned* value)
{
    if (!reader.ok || reader.at >= reader.size) {
        return false;
    }
    *value = reader.bytes[reader.at];
    return true;
}

bool Skip(ByteReader* reader, unsigned long long count)
{
    if (!reader->ok || count > reader->size - reader->at) {
        reader->ok = false;
        return false;
    }
    reader->at += static_cast<size_t>(count);
    return true;
}

bool SeekTo(ByteReader* reader, unsigned long long place)
{
    if (!reader->ok || place > reader->size) {
        reader->ok = false;
        return false;
    }
    reader->at = static_cast<size_t>(place);
    return true;
}

size_t Remaining(const ByteReader& reader)
{
    return reader.ok ? reader.size - reader.at : 0;
}

bool AtEnd(const ByteReader& reader)
{
    return Remaining(reader) == 0;
}
