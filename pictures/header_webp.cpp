// WebP: a RIFF file of chunks, each a four-character type, a size and the data, padded to an even
// length. The first chunk is the picture (lossy VP8, lossless VP8L) or the extended header (VP8X)
// with the canvas that every frame of an animation is decoded into.
#include "pictures/header_formats.h"

namespace {

// The next chunk of a RIFF body: false when its header or data runs past the body.
bool NextChunk(ByteReader* body, ByteReader* data, char type[4])
{
    for (int i = 0; i < 4; ++i) {
        type[i] = static_cast<char>(ReadByte(body));
    }
    const Count size = ReadLittle32(body);
    *data = TakeReader(body, size);
    // The pad byte of an odd size may be missing after the last chunk.
    if (size % 2 != 0 && !AtEnd(*body)) {
        Skip(body, 1);
    }
    return body->ok;
}

bool TypeIs(const char type[4], const char* expected)
{
    return type[0] == expected[0] && type[1] == expected[1] && type[2] == expected[2] && type[3] == expected[3];
}

// A lossy key frame: a 3-byte frame tag and a 3-byte start code, then 14 bits of width and of
// height, each with 2 bits of scaling above them.
bool LossySizeAllowed(ByteReader data)
{
    Skip(&data, 6);
    const Count width = ReadLittle16(&data) & 0x3FFF;
    const Count height = ReadLittle16(&data) & 0x3FFF;
    return data.ok && ClaimedSizeAllowed(width, height);
}

// A lossless picture: its signature byte, then 14 bits each of width and height less one.
bool LosslessSizeAllowed(ByteReader data)
{
    Skip(&data, 1);
    const unsigned bits = ReadLittle32(&data);
    return data.ok && ClaimedSizeAllowed((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
}

// The extended header: flags and 3 reserved bytes, then the canvas's width and height less one,
// 24 bits each; every chunk after it within the body, and each animation frame (its place, then
// its width and height less one, 24 bits each) within the limits too.
bool ExtendedSizeAllowed(ByteReader data, ByteReader body)
{
    Skip(&data, 4);
    const Count width = ReadLittle24(&data) + Count(1);
    const Count height = ReadLittle24(&data) + Count(1);
    if (!data.ok || !ClaimedSizeAllowed(width, height)) {
        return false;
    }
    while (!AtEnd(body)) {
        char type[4];
        ByteReader chunk;
        if (!NextChunk(&body, &chunk, type)) {
            return false;
        }
        if (TypeIs(type, "ANMF")) {
            Skip(&chunk, 6);
            const Count frameWidth = ReadLittle24(&chunk) + Count(1);
            const Count frameHeight = ReadLittle24(&chunk) + Count(1);
            if (!chunk.ok || !ClaimedSizeAllowed(frameWidth, frameHeight)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool IsWebp(ByteReader file)
{
    const bool riff = ReadMatches(&file, "RIFF", 4);
    Skip(&file, 4);
    return riff && ReadMatches(&file, "WEBP", 4);
}

// The RIFF header's size bounds the chunks; a picture that does not say its size is no picture.
bool WebpAcceptable(ByteReader file)
{
    Skip(&file, 4);
    const Count riffSize = ReadLittle32(&file);
    if (riffSize < 4) {
        return false;
    }
    ByteReader body = TakeReader(&file, riffSize);
    Skip(&body, 4);
    char type[4];
    ByteReader first;
    if (!NextChunk(&body, &first, type)) {
        return false;
    }
    if (TypeIs(type, "VP8 ")) {
        return LossySizeAllowed(first);
    }
    if (TypeIs(type, "VP8L")) {
        return LosslessSizeAllowed(first);
    }
    if (TypeIs(type, "VP8X")) {
        return ExtendedSizeAllowed(first, body);
    }
    return false;
}
