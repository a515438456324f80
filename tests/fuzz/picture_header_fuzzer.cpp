// Coverage-guided fuzzing of the picture header check (libFuzzer, with the address and
// undefined-behaviour sanitizers): any read past the bytes, overflow or shift out of range stops
// the run with the input that caused it.
#include <stddef.h>
#include <stdint.h>

#include "pictures/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer hands over a block of exactly size bytes, as the loader does.
    PictureHeaderAcceptable(data, size);
    return 0;
}
