// Coverage-guided fuzzing of the Linux edition's own parsing of what it hands its confined decoder
// and what it reads back: the choice of loader and the icon directory walk over a file's bytes,
// and the check of an answer's header. Besides the sanitizers' findings, a broken promise of these
// functions stops the run.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gtk/decoding/decoder_answer.h"
#include "gtk/decoding/decoder_input.h"
#include "pictures/picture_header.h"

static void Require(bool holds)
{
    if (!holds) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IconEntry entry;
    if (FindLargestIconImage(data, size, &entry)) {
        Require(entry.offset <= size && entry.size <= size - entry.offset && entry.size > 0);
        Require(PictureSizeAllowed(entry.width, entry.height));
    }
    std::vector<unsigned char> bytes(data, data + size);
    const char* loaderName = nullptr;
    if (PrepareDecoderInput(&bytes, &loaderName)) {
        Require(loaderName != nullptr && DecoderLoaderOffered(loaderName));
        // An icon's image alone, behind a directory of one entry at most.
        Require(bytes.size() <= size + 6 + 16);
    }
    DecoderAnswer answer;
    if (size >= DECODER_ANSWER_HEADER_BYTES && ReadDecoderAnswerHeader(data, DECODER_ANSWER_HEADER_BYTES, &answer)) {
        Require(PictureSizeAllowed(answer.width, answer.height));
        Require(answer.pixelBytes == 4ULL * answer.width * answer.height);
        unsigned char again[DECODER_ANSWER_HEADER_BYTES];
        WriteDecoderAnswerHeader(answer.width, answer.height, again);
        Require(memcmp(again, data, sizeof again) == 0);
    }
    return 0;
}
