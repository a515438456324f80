#include "gtk/decoding/decoder_answer.h"

#include <string.h>

#include "pictures/picture_header.h"

static const unsigned char ANSWER_MAGIC[8] = {'T', 'V', 'S', 'H', 'P', 'I', 'X', '1'};
const size_t WIDTH_AT = 8;
const size_t HEIGHT_AT = 12;
const size_t STRIDE_AT = 16;
const size_t RESERVED_AT = 20;

// The loaders of the formats offered; a name outside this list never reaches gdk-pixbuf.
static const char* const OFFERED_LOADERS[] = {"bmp", "gif", "jpeg", "png", "tiff", "ico", "webp", "heif/avif"};

static unsigned Little32(const unsigned char* at)
{
    return static_cast<unsigned>(at[0]) | (static_cast<unsigned>(at[1]) << 8) | (static_cast<unsigned>(at[2]) << 16) |
           (static_cast<unsigned>(at[3]) << 24);
}

static void PutLittle32(unsigned value, unsigned char* at)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

bool ReadDecoderAnswerHeader(const unsigned char* bytes, size_t size, DecoderAnswer* answer)
{
    if (size != DECODER_ANSWER_HEADER_BYTES || memcmp(bytes, ANSWER_MAGIC, sizeof ANSWER_MAGIC) != 0) {
        return false;
    }
    const unsigned width = Little32(bytes + WIDTH_AT);
    const unsigned height = Little32(bytes + HEIGHT_AT);
    const unsigned stride = Little32(bytes + STRIDE_AT);
    if (Little32(bytes + RESERVED_AT) != 0 || !PictureSizeAllowed(width, height) ||
        static_cast<unsigned long long>(stride) != static_cast<unsigned long long>(width) * DECODER_BYTES_PER_PIXEL) {
        return false;
    }
    answer->width = width;
    answer->height = height;
    answer->stride = stride;
    answer->pixelBytes = static_cast<unsigned long long>(stride) * height;
    return true;
}

void WriteDecoderAnswerHeader(unsigned width, unsigned height, unsigned char* out)
{
    memcpy(out, ANSWER_MAGIC, sizeof ANSWER_MAGIC);
    PutLittle32(width, out + WIDTH_AT);
    PutLittle32(height, out + HEIGHT_AT);
    PutLittle32(width * DECODER_BYTES_PER_PIXEL, out + STRIDE_AT);
    PutLittle32(0, out + RESERVED_AT);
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
