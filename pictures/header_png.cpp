// PNG: the signature, then chunks, each a length, a type, the data and a check value, from the
// header chunk (IHDR, which claims the picture's size) to the end chunk (IEND).
#include "pictures/header_formats.h"

namespace {

const char PNG_SIGNATURE[] = "\x89PNG\r\n\x1A\n";
const size_t PNG_SIGNATURE_BYTES = 8;
const Count CHUNK_CHECK_VALUE = 4;

}  // namespace

bool IsPng(ByteReader file)
{
    return ReadMatches(&file, PNG_SIGNATURE, PNG_SIGNATURE_BYTES);
}

bool PngClaimedSize(ByteReader file, Count* width, Count* height)
{
    Skip(&file, PNG_SIGNATURE_BYTES + 4);
    const bool header = ReadMatches(&file, "IHDR", 4);
    *width = ReadBig32(&file);
    *height = ReadBig32(&file);
    return header && file.ok;
}

// The chunks must follow one another within the file up to the end chunk: the decoder allocates
// what a length says before it reads (a 3 kB file whose second chunk claimed 2 GB took that much
// under Wine).
bool PngAcceptable(ByteReader file)
{
    Count width = 0, height = 0;
    if (!PngClaimedSize(file, &width, &height) || !ClaimedSizeAllowed(width, height)) {
        return false;
    }
    Skip(&file, PNG_SIGNATURE_BYTES);
    while (!AtEnd(file)) {
        const Count length = ReadBig32(&file);
        const bool end = ReadMatches(&file, "IEND", 4);
        TakeReader(&file, length + CHUNK_CHECK_VALUE);
        if (!file.ok) {
            return false;
        }
        if (end) {
            return true;
        }
    }
    return false;
}
