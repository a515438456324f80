// GIF: the signature and version, the logical screen descriptor (its size and the flags of a
// global colour table), then blocks: extensions (0x21) and frames (0x2C, an image descriptor, a
// local colour table, the LZW code size and the data sub-blocks), up to the trailer.
#include "pictures/header_formats.h"

namespace {

// Measured under Wine, both bitnesses: the GIF decoder keeps every frame at a byte a pixel before
// it gives the first (a 1920 x 1080 animation of 130 frames adds 275 MB). The frames together may
// take what a load is allowed to add beyond the picture shown: 256 MB and three times the file.
const Count GIF_FRAME_BYTES_ALLOWED = 4 * MAX_PICTURE_PIXELS;
const Count GIF_FRAME_BYTES_PER_FILE_BYTE = 3;
const Count IMAGE_DESCRIPTOR = 10;

// Skips a colour table announced in a flags byte.
void SkipColourTable(ByteReader* gif, unsigned flags)
{
    if ((flags & 0x80) != 0) {
        Skip(gif, 3u << ((flags & 7) + 1));
    }
}

// Skips data sub-blocks up to and past the zero length that ends them; the reader fails when
// they run out.
void SkipSubBlocks(ByteReader* gif)
{
    unsigned length = 0;
    while (PeekByte(*gif, &length) && length != 0) {
        Skip(gif, 1 + length);
    }
    Skip(gif, 1);
}

// Moves to the next frame's image descriptor, past the extensions before it; false when the
// blocks end or are damaged (what follows a damaged block is the decoder's to judge).
bool NextGifFrame(ByteReader* gif)
{
    unsigned introducer = 0;
    while (PeekByte(*gif, &introducer)) {
        if (introducer == 0x21) {
            Skip(gif, 2);
            SkipSubBlocks(gif);
        } else {
            return introducer == 0x2C && RangeWithin(*gif, gif->at, IMAGE_DESCRIPTOR);
        }
    }
    return false;
}

// The screen's size and the first frame: past the signature, version and logical screen
// descriptor and its global table. False when the file is too short for the descriptor.
bool ReadScreen(ByteReader* gif, Count* width, Count* height, bool* frameFound)
{
    Skip(gif, 6);
    *width = ReadLittle16(gif);
    *height = ReadLittle16(gif);
    const unsigned flags = ReadByte(gif);
    Skip(gif, 2);
    if (!gif->ok) {
        return false;
    }
    SkipColourTable(gif, flags);
    *frameFound = NextGifFrame(gif);
    return true;
}

// The size in the image descriptor at the reader; the reader moves past the descriptor and its
// local table, to the LZW code size.
void ReadFrame(ByteReader* gif, Count* width, Count* height)
{
    Skip(gif, 5);
    *width = ReadLittle16(gif);
    *height = ReadLittle16(gif);
    SkipColourTable(gif, ReadByte(gif));
}

// Reads the LZW codes of one frame's data sub-blocks, starting at its code size byte, and says
// whether each code is one that the table can hold at that point: a damaged stream that names a
// code not yet defined sends Wine's GIF decoder writing past its buffers. Data that ends early is
// left to the decoder, which shows what it got.
bool GifCodesValid(ByteReader gif)
{
    const unsigned LZW_CODES = 4096;
    const unsigned minimumSize = ReadByte(&gif);
    if (!gif.ok) {
        return true;
    }
    if (minimumSize < 1 || minimumSize > 11) {
        return false;
    }
    const unsigned clear = 1u << minimumSize;
    const unsigned end = clear + 1;
    unsigned width = minimumSize + 1;
    unsigned next = clear + 2;
    bool havePrevious = false;
    unsigned long bits = 0;
    unsigned held = 0;
    unsigned length = 0;
    while (PeekByte(gif, &length) && length != 0) {
        Skip(&gif, 1);
        for (unsigned i = 0; i < length; ++i) {
            const unsigned byte = ReadByte(&gif);
            if (!gif.ok) {
                return true;
            }
            bits |= static_cast<unsigned long>(byte) << held;
            held += 8;
            while (held >= width) {
                const unsigned code = bits & ((1u << width) - 1);
                bits >>= width;
                held -= width;
                if (code == clear) {
                    width = minimumSize + 1;
                    next = clear + 2;
                    havePrevious = false;
                    continue;
                }
                if (code == end) {
                    return true;
                }
                if (havePrevious ? code > next : code >= clear) {
                    return false;
                }
                if (havePrevious && next < LZW_CODES) {
                    ++next;
                    if (next == (1u << width) && width < 12) {
                        ++width;
                    }
                }
                havePrevious = true;
            }
        }
    }
    return true;
}

}  // namespace

bool IsGif(ByteReader file)
{
    return ReadMatches(&file, "GIF8", 4);
}

// The first frame, which the decoder shows; the logical screen when there is none.
bool GifClaimedSize(ByteReader file, long long* width, long long* height)
{
    Count screenWidth = 0, screenHeight = 0;
    bool frameFound = false;
    if (!ReadScreen(&file, &screenWidth, &screenHeight, &frameFound)) {
        return false;
    }
    if (frameFound) {
        ReadFrame(&file, &screenWidth, &screenHeight);
    }
    *width = static_cast<long long>(screenWidth);
    *height = static_cast<long long>(screenHeight);
    return true;
}

bool GifAcceptable(ByteReader file)
{
    Count screenWidth = 0, screenHeight = 0;
    bool frameFound = false;
    if (!ReadScreen(&file, &screenWidth, &screenHeight, &frameFound) ||
        !ClaimedSizeAllowed(screenWidth, screenHeight)) {
        return false;
    }
    const Count frameBytesAllowed = GIF_FRAME_BYTES_ALLOWED + GIF_FRAME_BYTES_PER_FILE_BYTE * file.size;
    Count frameBytes = 0;
    for (bool first = true; frameFound; first = false) {
        Count width = 0, height = 0;
        ReadFrame(&file, &width, &height);
        // A first frame with a zero side is no picture: the decoder hands out the stock bitmap.
        if (first && (width == 0 || height == 0)) {
            return false;
        }
        frameBytes += width * height;
        if (!ClaimedSizeAllowed(width, height) || frameBytes > frameBytesAllowed) {
            return false;
        }
        if (!GifCodesValid(file)) {
            return false;
        }
        // Past the code size byte and the data to the next frame.
        Skip(&file, 1);
        SkipSubBlocks(&file);
        frameFound = NextGifFrame(&file);
    }
    return true;
}
