#pragma once
// What the game hands its confined decoder for a picture file: the loader chosen by the format
// that the bytes begin as, and the bytes it is to decode. Plain byte reading through one bounded
// cursor, fuzzed on its own.
#include <stddef.h>

#include <vector>

// One image of an icon or cursor file's directory, as the directory and the image's own header
// give it.
struct IconEntry {
    size_t directoryAt;  // where its directory entry is
    size_t offset;
    size_t size;
    long long width;
    long long height;
    unsigned bitCount;
    bool png;  // a PNG file rather than a device-independent bitmap
};

// The largest image of an icon or cursor file (by its pixels, then its bits a pixel), or false
// when the bytes are no such file, no image lies wholly within them, or an image's own header
// claims a picture beyond the limits.
bool FindLargestIconImage(const unsigned char* bytes, size_t size, IconEntry* entry);

// The loader's name for the format the bytes begin as, and the bytes made into what that loader
// is to get: of an icon file, its largest image alone (a PNG image as a PNG file, any other as a
// one-image icon file). False for a format not offered, or bytes that its header check refuses.
bool PrepareDecoderInput(std::vector<unsigned char>* bytes, const char** loaderName);
