#pragma once
// What the game and its confined picture decoder say to each other, kept free of GTK so that the
// game's reading of an answer is fuzzed on its own.
//
// The decoder is started with one argument, the name of the gdk-pixbuf loader to use, and reads
// the file's bytes from its standard input until it ends. It answers on its standard output with
// a header of DECODER_ANSWER_HEADER_BYTES: the magic "TVSHPIX1", then width, height and stride as
// 32-bit little-endian numbers and a 32-bit zero; then the first frame's pixels, top row first,
// 4 bytes a pixel (red, green, blue and alpha, not premultiplied), stride bytes a row, and nothing
// after them. A decoder that fails writes nothing and ends with a nonzero exit code.
#include <stddef.h>

const size_t DECODER_ANSWER_HEADER_BYTES = 24;
const unsigned DECODER_BYTES_PER_PIXEL = 4;

struct DecoderAnswer {
    unsigned width;
    unsigned height;
    unsigned stride;
    unsigned long long pixelBytes;  // stride times height: every byte that follows the header
};

// False unless the bytes are a whole header: the magic, a size within the picture limits, a
// stride of exactly 4 bytes a pixel and the zero field.
bool ReadDecoderAnswerHeader(const unsigned char* bytes, size_t size, DecoderAnswer* answer);

// The header of an answer of this size, into DECODER_ANSWER_HEADER_BYTES bytes.
void WriteDecoderAnswerHeader(unsigned width, unsigned height, unsigned char* out);

// The gdk-pixbuf loaders that the decoder uses, by name: true for one of them.
bool DecoderLoaderOffered(const char* loaderName);
