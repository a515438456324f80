#pragma once
// A cursor over a range of bytes that fails instead of reading past the range's end. Every read
// of a picture file's header goes through one, so no hand-written size check can fall short of
// the read it guards. Portable: no Windows header here.
#include <stddef.h>

struct ByteReader {
    const unsigned char* bytes;  // the range's first byte
    size_t size;                 // the range's length
    size_t at;                   // the next byte to read, from the range's start; never past size
    bool ok;                     // false from the first read, skip or seek past the end, for good
};

// A reader at the start of size bytes.
ByteReader ReaderOver(const unsigned char* bytes, size_t size);
// A reader over count bytes of reader's range from its place from; failed (and empty) when they
// do not all lie within that range.
ByteReader SubReader(const ByteReader& reader, unsigned long long from, unsigned long long count);
// The count bytes from the reader's place on, as a reader of their own; the reader moves past them.
ByteReader TakeReader(ByteReader* reader, unsigned long long count);

// Each read gives 0 and fails the reader when its bytes are not all there; a failed reader stays
// where it was.
unsigned ReadByte(ByteReader* reader);
unsigned ReadLittle16(ByteReader* reader);
unsigned ReadLittle24(ByteReader* reader);
unsigned ReadLittle32(ByteReader* reader);
unsigned ReadBig16(ByteReader* reader);
unsigned ReadBig32(ByteReader* reader);
// True when the next bytes are these count bytes; the reader moves past them either way.
bool ReadMatches(ByteReader* reader, const char* expected, size_t count);
// The next byte without moving; false at the end (or once failed).
bool PeekByte(const ByteReader& reader, unsigned* value);

// Moves count bytes on, or to a place from the range's start; false (and failed) beyond the end.
bool Skip(ByteReader* reader, unsigned long long count);
bool SeekTo(ByteReader* reader, unsigned long long place);

// True when count bytes from the place from lie within the reader's range, as a picture's
// data must lie where its header says.
bool RangeWithin(const ByteReader& reader, unsigned long long from, unsigned long long count);

// Bytes left after the reader's place.
size_t Remaining(const ByteReader& reader);
bool AtEnd(const ByteReader& reader);
