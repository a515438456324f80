// Coverage-guided fuzzing of the picture header check (libFuzzer, with the address and
// undefined-behaviour sanitizers): any read past the bytes, overflow or shift out of range stops
// the run with the input that caused it. Every entry point that reads a file's bytes is run: the
// check, the format's recognition, the claimed size and the OLE decoder's guard.
#include <stddef.h>
#include <stdint.h>

#include "pictures/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer hands over a block of exactly size bytes, as the loader does.
    PictureHeaderAcceptable(data, size);
    PictureFormatName(PictureHeaderFormat(data, size));
    long long width = 0, height = 0;
    PictureHeaderClaimedSize(data, size, &width, &height);
    OleDecoderMayRead(data, size);
    return 0;
}
