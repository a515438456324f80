/*
 * Writes and checks the fixed header that precedes the decoder's pixels, and matches loader names
 * against a fixed list. Writer and reader must keep the same field order and widths: 8 magic
 * bytes, then four 32-bit numbers, 24 bytes in all.
 */
#include "gtk/decoding/decoder_answer.h"

#include <string.h>

#include "pictures/byte_reader.h"
#include "pictures/picture_header.h"

static const char ANSWER_MAGIC[8] = {'T', 'V', 'S', 'H', 'P', 'I', 'X', '1'};

// The loaders of the formats offered; a name outside this list never reaches gdk-pixbuf.
static const char* const OFFERED_LOADERS[] = {"bmp", "gif", "jpeg", "png", "tiff", "ico", "webp", "heif/avif"};

// Writes value as 32-bit little-endian bytes from out on; gives the place after them.
static unsigned char* PutLittle32(unsigned value, unsigned char* out)
{
    // Lowest byte first: 258 is written as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) {
        *out++ = static_cast<unsigned char>(value >> (8 * i));
    }
    return out;
}

bool ReadDecoderAnswerHeader(const unsigned char* bytes, size_t size, DecoderAnswer* answer)
{
    ByteReader reader = ReaderOver(bytes, size);
    const bool magic = ReadMatches(&reader, ANSWER_MAGIC, sizeof ANSWER_MAGIC);
    const unsigned width = ReadLittle32(&reader);
    const unsigned height = ReadLittle32(&reader);
    const unsigned stride = ReadLittle32(&reader);
    const unsigned reserved = ReadLittle32(&reader);
    // AtEnd refuses surplus bytes, so size must be exactly 24. The stride is compared in 64 bits
    // so that the product cannot wrap; a width of 640 needs 2560.
    if (!magic || !reader.ok || !AtEnd(reader) || reserved != 0 || !PictureSizeAllowed(width, height) ||
        static_cast<unsigned long long>(stride) != static_cast<unsigned long long>(width) * DECODER_BYTES_PER_PIXEL) {
        return false;
    }
    // Filled only after all the checks have passed; a refused header leaves the caller's record
    // untouched.
    answer->width = width;
    answer->height = height;
    answer->stride = stride;
    answer->pixelBytes = static_cast<unsigned long long>(stride) * height;
    return true;
}

void WriteDecoderAnswerHeader(unsigned width, unsigned height, unsigned char* out)
{
    memcpy(out, ANSWER_MAGIC, sizeof ANSWER_MAGIC);
    unsigned char* at = out + sizeof ANSWER_MAGIC;
    at = PutLittle32(width, at);
    at = PutLittle32(height, at);
    // This product is 32-bit, so width must stay below 2^30.
    at = PutLittle32(width * DECODER_BYTES_PER_PIXEL, at);
    PutLittle32(0, at);
}

bool DecoderLoaderOffered(const char* loaderName)
{
    for (const char* offered : OFFERED_LOADERS) {
        if (strcmp(offered, loaderName) == 0) {
            return true;
        }
    }
    return false;
}
