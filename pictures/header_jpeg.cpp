// JPEG: the start of image marker, then segments, each a marker (0xFF, a code) and, for most, a
// 16-bit length that counts itself and the data; the frame header (SOFn) gives the picture's
// precision, height and width.
#include "pictures/header_formats.h"

namespace {

bool IsFrameMarker(unsigned marker)
{
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(unsigned marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

enum JpegFrameSearch { FRAME_FOUND, FRAME_LEFT_TO_DECODER, FRAME_MISSING };

// Walks the segments up to the frame header, which *frame then reads from its length field on.
JpegFrameSearch FindJpegFrame(ByteReader jpeg, ByteReader* frame)
{
    Skip(&jpeg, 2);
    for (;;) {
        // A lost marker: the decoder would hunt for one in whatever bytes follow, and what it
        // decodes from them depends on what its memory held (seen under Wine).
        if (ReadByte(&jpeg) != 0xFF || !jpeg.ok) {
            return FRAME_MISSING;
        }
        // Fill bytes may stand before the code.
        unsigned marker = 0xFF;
        while (marker == 0xFF && jpeg.ok) {
            marker = ReadByte(&jpeg);
        }
        if (!jpeg.ok) {
            return FRAME_MISSING;
        }
        if (StandsAlone(marker)) {
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
            return FRAME_MISSING;
        }
        const size_t lengthAt = jpeg.at;
        const Count length = ReadBig16(&jpeg);
        if (!jpeg.ok) {
            return FRAME_MISSING;
        }
        if (length < 2) {
            return FRAME_LEFT_TO_DECODER;
        }
        if (IsFrameMarker(marker)) {
            *frame = SubReader(jpeg, lengthAt, length);
            return length >= 8 && frame->ok ? FRAME_FOUND : FRAME_MISSING;
        }
        Skip(&jpeg, length - 2);
    }
}

// The frame header's sides: after its length and the sample precision.
void ReadFrameSize(ByteReader frame, Count* width, Count* height)
{
    Skip(&frame, 3);
    *height = ReadBig16(&frame);
    *width = ReadBig16(&frame);
}

}  // namespace

bool IsJpeg(ByteReader file)
{
    return ReadMatches(&file, "\xFF\xD8\xFF", 3);
}

bool JpegClaimedSize(ByteReader file, long long* width, long long* height)
{
    ByteReader frame;
    if (FindJpegFrame(file, &frame) != FRAME_FOUND) {
        return false;
    }
    Count frameWidth = 0, frameHeight = 0;
    ReadFrameSize(frame, &frameWidth, &frameHeight);
    *width = static_cast<long long>(frameWidth);
    *height = static_cast<long long>(frameHeight);
    return true;
}

// Without a whole frame header there is no picture to decode.
bool JpegAcceptable(ByteReader file)
{
    ByteReader frame;
    switch (FindJpegFrame(file, &frame)) {
    case FRAME_FOUND: {
        Count width = 0, height = 0;
        ReadFrameSize(frame, &width, &height);
        return ClaimedSizeAllowed(width, height);
    }
    case FRAME_LEFT_TO_DECODER:
        return true;
    case FRAME_MISSING:
        break;
    }
    return false;
}
