/*
 * Builds small picture files byte by byte and checks what the header functions say of them before
 * any decoder runs: whether a file is acceptable, what size it claims, which format it is and
 * whether the OLE decoder may read it. A maker function returns a whole, valid-looking file; Cut
 * and Patched then return damaged copies, so that a case differs from an accepted file in a single
 * respect where possible. The cases sit in tables, and a loop passes them through Acceptable or
 * calls the function under test on an exact copy. Two limits recur: a side of at most 32,767 and
 * at most 8192 x 8192 = 67,108,864 pixels. The makers must keep sizes and offsets consistent,
 * since the cases patch fields at fixed places.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "pictures/picture_header.h"

typedef std::vector<unsigned char> Bytes;

// Writes the low size bytes of value, lowest first, over bytes that exist already: at() throws
// when the field would run past the end, so a wrong offset in a test fails loudly instead of
// writing elsewhere. Size may be 1 to 4, as a larger one would shift a 32-bit value by its full
// width.
static void PutLittle(Bytes* b, size_t at, unsigned value, int size)
{
    for (int i = 0; i < size; ++i) b->at(at + i) = static_cast<unsigned char>(value >> (8 * i));
}

// The same with the highest byte first, for JPEG, PNG, ISO boxes and big-endian TIFF. With size 2
// the value 640 (0x0280) is stored as 0x02, 0x80.
static void PutBig(Bytes* b, size_t at, unsigned value, int size)
{
    for (int i = 0; i < size; ++i) b->at(at + i) = static_cast<unsigned char>(value >> (8 * (size - 1 - i)));
}

// The check sees a block of exactly the file's size, as in the loader, so that a sanitizer build
// catches any read past its end (a vector cut short keeps its capacity).
static bool Acceptable(const Bytes& b)
{
    std::unique_ptr<unsigned char[]> exact(new unsigned char[b.size()]);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for 0
    // bytes.
    if (!b.empty()) memcpy(exact.get(), b.data(), b.size());
    return PictureHeaderAcceptable(exact.get(), b.size());
}

// ---- Windows bitmaps ------------------------------------------------------------------------

struct BitmapShape {
    // Width and height are written to the header as they are. A negative height means rows stored
    // top-down, and its absolute value is the number of rows.
    int width;
    int height;
    unsigned bitCount;
    // 0 is plain rows and 1 is 8-bit run-length data. Only with 0 does the size of the pixels
    // follow from width, height and bitCount.
    unsigned compression;
    // 0 stands for a full table, 256 entries at 8 bits. Above 8 bits MakeBitmap writes no table
    // whatever this says.
    unsigned coloursUsed;
    unsigned imageSize;  // run-length data bytes, written after the table
};

// A bitmap with a 40-byte info header, its full colour table and every byte of pixels it claims
// (plain rows) or imageSize bytes of run-length data.
static Bytes MakeBitmap(const BitmapShape& s)
{
    // Indexed bitmaps carry a colour table of 4 bytes an entry between the headers and the pixels,
    // so the pixels of an 8-bit bitmap start at 54 + 4 * 256 = 1078, and those of a 24-bit one at
    // 54.
    unsigned entries = s.bitCount <= 8 ? (s.coloursUsed != 0 ? s.coloursUsed : 1u << s.bitCount) : 0;
    size_t pixelsOffset = 54 + 4 * entries;
    unsigned rows = static_cast<unsigned>(s.height < 0 ? -s.height : s.height);
    // A plain row is rounded up to a multiple of 4 bytes: 41 pixels at 24 bits are 984 bits, (984
    // + 31) / 32 = 31 units of 4 bytes, so 124 bytes for 123 in use. The width is widened first so
    // that the product is taken in size_t.
    size_t pixels = s.compression == 0 ? (static_cast<size_t>(s.width) * s.bitCount + 31) / 32 * 4 * rows : s.imageSize;
    Bytes b(pixelsOffset + pixels, 0);
    b[0] = 'B';
    b[1] = 'M';
    PutLittle(&b, 2, static_cast<unsigned>(b.size()), 4);
    PutLittle(&b, 10, static_cast<unsigned>(pixelsOffset), 4);
    PutLittle(&b, 14, 40, 4);
    PutLittle(&b, 18, static_cast<unsigned>(s.width), 4);
    // The cast keeps the bit pattern, so -30 is stored as the two's complement number that a
    // reader takes back as -30.
    PutLittle(&b, 22, static_cast<unsigned>(s.height), 4);
    PutLittle(&b, 26, 1, 2);
    PutLittle(&b, 28, s.bitCount, 2);
    PutLittle(&b, 30, s.compression, 4);
    PutLittle(&b, 34, s.imageSize, 4);
    PutLittle(&b, 46, s.coloursUsed, 4);
    return b;
}

// Takes its bytes by value, so the file passed in stays whole for the next case. The size fields
// inside are left as they were, which is the point: the header then claims more than is there.
static Bytes Cut(Bytes b, size_t keep)
{
    b.resize(keep);
    return b;
}

// Overwrites one little-endian field in a copy. Calls nest to change several fields, as where
// width and height are both replaced. The place is a plain byte offset, so a change to a maker's
// layout moves what the cases hit.
static Bytes Patched(Bytes b, size_t at, unsigned value, int size)
{
    PutLittle(&b, at, value, size);
    return b;
}

TEST(PictureHeaderAcceptable, BitmapsMustHoldWhatTheirHeadersClaim)
{
    const Bytes plain = MakeBitmap({40, 30, 24, 0, 0, 0});    // 54 + 3600 bytes
    const Bytes indexed = MakeBitmap({16, 16, 8, 0, 0, 0});   // 54 + 1024 + 256 bytes
    const Bytes runs = MakeBitmap({163, 122, 8, 1, 0, 500});  // 54 + 1024 + 500 bytes
    // The old header has 16-bit sides at 18 and 20, so it cannot come from MakeBitmap. A row of 2
    // pixels takes 6 bytes, padded to 8, and the pixels start at 14 + 12 = 26. The last 2 of the
    // 42 bytes are padding: a file of 40 bytes still passes, and one of 39 lacks part of a pixel.
    Bytes core(14 + 12 + 2 * 8, 0);                           // 2 rows of 8 bytes: 2 x 2 pixels, 24 bits
    core[0] = 'B';
    core[1] = 'M';
    PutLittle(&core, 10, 26, 4);
    PutLittle(&core, 14, 12, 4);
    PutLittle(&core, 18, 2, 2);
    PutLittle(&core, 20, 2, 2);
    PutLittle(&core, 22, 1, 2);
    PutLittle(&core, 24, 24, 2);
    // The limits are exact to the byte. With the pixel offset at 55 instead of 54, the 3600 bytes
    // of pixels would end at 3655 in a file of 3654. The height 0x80000000 has no positive
    // counterpart in 32 bits, so it cannot be negated like other top-down heights.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"a whole 24-bit bitmap", plain, true},
        {"rows stored top-down", MakeBitmap({40, -30, 24, 0, 0, 0}), true},
        {"a whole 8-bit bitmap with its palette", indexed, true},
        {"a palette said to hold 2,147,483,647 colours, of which 256 can be used", Patched(indexed, 46, 0x7FFFFFFF, 4),
         true},
        {"a whole run-length bitmap", runs, true},
        {"a whole bitmap with the old 12-byte header", core, true},
        // No picture: the decoder hands out the shared 1 x 1 stock bitmap, which no release frees.
        {"a width of 0", Patched(plain, 18, 0, 4), false},
        {"a height of 0", Patched(plain, 22, 0, 4), false},
        {"8 bytes that begin like a bitmap", Bytes({'B', 'M', 0x36, 0x10, 0, 0, 0, 0}), false},
        {"the file header alone", Cut(plain, 14), false},
        {"cut 1 byte before the pixels", Cut(plain, 53), false},
        {"cut inside the palette", Cut(indexed, 54 + 1000), false},
        {"cut inside the pixels", Cut(plain, 1827), false},
        {"its last byte gone", Cut(plain, plain.size() - 1), false},
        {"the old header without its last row's padding", Cut(core, core.size() - 2), true},
        {"the old header cut inside its pixels", Cut(core, core.size() - 3), false},
        {"run-length data shorter than the header says", Cut(runs, runs.size() - 1), false},
        {"an info header of 4 GB", Patched(plain, 14, 0xFFFFFFFF, 4), false},
        {"an info header of 4 bytes", Patched(plain, 14, 4, 4), false},
        {"pixels said to start at 4 GB", Patched(plain, 10, 0xFFFFFFF0, 4), false},
        {"pixels said to start 1 byte later than they can", Patched(plain, 10, 55, 4), false},
        {"6,000 x 4,000 pixels claimed by a 3.6 kB file", Patched(Patched(plain, 18, 6000, 4), 22, 4000, 4), false},
        {"a height of -2,147,483,648", Patched(plain, 22, 0x80000000u, 4), false},
        {"run-length data claiming 20,000 x 20,000 pixels", Patched(Patched(runs, 18, 20000, 4), 22, 20000, 4), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

// An 8-bit bitmap whose colour table holds fewer entries than 256 while the header says 0 (all
// of them); the pixel offset points right after the entries stored.
static Bytes ShortTableBitmap(int side, unsigned entriesStored)
{
    Bytes b = MakeBitmap({side, side, 8, 0, 0, 0});
    // Takes the unused entries out of the middle, so the pixels move up to follow the entries
    // kept. With 16 entries, bytes 118 to 1077 go. Both the file size and the pixel offset must
    // then be written again, or the file would be refused for a reason the test is not about.
    b.erase(b.begin() + 54 + 4 * entriesStored, b.begin() + 54 + 4 * 256);
    PutLittle(&b, 2, static_cast<unsigned>(b.size()), 4);
    PutLittle(&b, 10, 54 + 4 * entriesStored, 4);
    return b;
}

TEST(PictureHeaderAcceptable, BitmapsNeedOnlyTheBytesTheirPixelsUse)
{
    // 10 pixels at 1 bit take 2 bytes of each 4-byte row; 41 at 24 bits take 123 of 124.
    const Bytes narrow = MakeBitmap({10, 6, 1, 0, 0, 0});
    const Bytes odd = MakeBitmap({41, 30, 24, 0, 0, 0});
    const Bytes shortTable = ShortTableBitmap(64, 16);
    // With 16 colours stored, 64 x 64 pixels run from 118 to 4214, beyond 54 + 1024 = 1078, where
    // a read of 256 entries ends. The 4 x 4 picture ends at 118 + 16 = 134, so the same read would
    // leave the file.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"1-bit rows without the last row's 2 bytes of padding", Cut(narrow, narrow.size() - 2), true},
        {"1-bit rows short of 1 byte of the last row's pixels", Cut(narrow, narrow.size() - 3), false},
        {"24-bit rows without the last row's padding byte", Cut(odd, odd.size() - 1), true},
        {"24-bit rows short of 1 byte of the last row's pixels", Cut(odd, odd.size() - 2), false},
        {"64 x 64 at 8 bits with 16 colours stored, biClrUsed 0, pixels at the offset", shortTable, true},
        {"the same short table without its last pixel", Cut(shortTable, shortTable.size() - 1), false},
        {"the same with the offset 1 byte past the pixels that are there", Patched(shortTable, 10, 54 + 64 + 1, 4),
         false},
        // The decoder reads 256 entries whatever was stored: 4 x 4 pixels do not reach that far.
        {"4 x 4 at 8 bits with 16 colours stored, biClrUsed 0", ShortTableBitmap(4, 16), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

TEST(PictureHeaderAcceptable, ClaimedSizesStopAtTheLimits)
{
    // Run-length data claims any size in a few bytes, so it shows the limits alone.
    struct Case {
        int width;
        int height;
        bool acceptable;
    } cases[] =
        {
            {8192, 8192, true},  // exactly the largest number of pixels
            {8192, 8193, false},   {32767, 1, true},    {32768, 1, false},    {1, 32768, false},
            {1, -32768, false},    {32767, 2048, true}, {32767, 2049, false}, {100000, 100000, false},
            {65536, 65536, false},  // a 32-bit pixel count wraps to 0 here
        };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(MakeBitmap({c.width, c.height, 8, 1, 0, 64})))
            << c.width << " x " << c.height;
    }
    // The same limits asked directly, without a file. Here a negative side is refused: a caller
    // has to take the absolute value of a top-down height first.
    EXPECT_TRUE(PictureSizeAllowed(8192, 8192));
    EXPECT_FALSE(PictureSizeAllowed(8192, 8193));
    EXPECT_FALSE(PictureSizeAllowed(0, 10));
    EXPECT_FALSE(PictureSizeAllowed(10, -1));
}

// ---- GIF ------------------------------------------------------------------------------------

struct Frame {
    unsigned width;
    unsigned height;
};

// A GIF89a with a 2-colour global table, a comment extension of 3 bytes and as many more as asked,
// and the given frames, each with one byte of data.
static Bytes MakeGif(unsigned screenWidth, unsigned screenHeight, const std::vector<Frame>& frames,
                     size_t commentBytes = 0)
{
    // The first 13 bytes are the signature, the screen's width and height, the flags, the
    // background index and the aspect ratio. The 6 bytes after them are the two colours of the
    // global table at 3 bytes each.
    Bytes b(13, 0);
    const char signature[] = "GIF89a";
    for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(signature[i]);
    PutLittle(&b, 6, screenWidth, 2);
    PutLittle(&b, 8, screenHeight, 2);
    b[10] = 0x80;  // a global table of 2 colours
    b.insert(b.end(), 6, 0);
    b.insert(b.end(), {0x21, 0xFE, 3, 'h', 'i', '!'});
    // Extension data comes in sub-blocks of at most 255 bytes, each led by its length; 600 bytes
    // become blocks of 255, 255 and 90. The comment adds length to the file without adding pixels,
    // which lets a test set the two apart.
    for (; commentBytes > 0; commentBytes -= commentBytes < 255 ? commentBytes : 255) {
        const size_t block = commentBytes < 255 ? commentBytes : 255;
        b.push_back(static_cast<unsigned char>(block));
        b.insert(b.end(), block, ' ');
    }
    // A length of 0 ends the comment's sub-blocks. Without it the frame's marker, 0x2C, would be
    // read as the length of another block.
    b.push_back(0);
    for (const Frame& f : frames) {
        size_t at = b.size();
        b.insert(b.end(), 10, 0);
        b[at] = 0x2C;
        PutLittle(&b, at + 5, f.width, 2);
        PutLittle(&b, at + 7, f.height, 2);
        // Code size 2, one sub-block of 1 byte, and its end. With codes of 3 bits read from the
        // low end, 0x44 holds 4 (clear) and then 0, a colour in the table. In a file without added
        // comment bytes the first frame starts at 26, so its data byte is at 38 and that of a
        // second frame at 52.
        b.insert(b.end(), {2, 1, 0x44, 0});
    }
    b.push_back(0x3B);
    return b;
}

TEST(PictureHeaderAcceptable, GifScreensAndFramesStayWithinTheLimits)
{
    // Four frames of 8192 x 8192 at a byte a pixel are 268,435,456 bytes, exactly 256 MB. A fifth
    // goes far beyond what three times this tiny file adds.
    std::vector<Frame> manyFrames(5, Frame{8192, 8192});
    // A file cut to 13 bytes has a whole screen descriptor and no frame, and still passes; at 12
    // the descriptor is incomplete. A screen of 0 x 0 passes too, so only the frame gives that
    // picture a size. Frames after the first are held to the limits and have their data looked at
    // as well.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"a 40 x 30 picture", MakeGif(40, 30, {{40, 30}}), true},
        {"a screen and a frame at the largest size", MakeGif(8192, 8192, {{8192, 8192}}), true},
        {"four frames at the largest size", MakeGif(8192, 8192, std::vector<Frame>(4, Frame{8192, 8192})), true},
        {"a screen of 0 x 0", MakeGif(0, 0, {{40, 30}}), true},
        {"cut after its screen descriptor", Cut(MakeGif(40, 30, {{40, 30}}), 13), true},
        {"12 bytes, short of a screen descriptor", Cut(MakeGif(40, 30, {{40, 30}}), 12), false},
        {"a screen of 65,535 x 65,535", MakeGif(65535, 65535, {{40, 30}}), false},
        {"a frame of 65,535 x 65,535 on a 40 x 30 screen", MakeGif(40, 30, {{40, 30}, {65535, 65535}}), false},
        {"a frame 32,768 wide", MakeGif(40, 30, {{32768, 1}}), false},
        {"five frames at the largest size", MakeGif(8192, 8192, manyFrames), false},
        // The data byte 0x3C holds the codes 4 (clear) and 7, which no table holds after a clear.
        {"frame data naming an LZW code not yet defined", Patched(MakeGif(40, 30, {{40, 30}}), 38, 0x3C, 1), false},
        {"frame data of another frame naming it", Patched(MakeGif(40, 30, {{40, 30}, {40, 30}}), 52, 0x3C, 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

TEST(PictureHeaderAcceptable, LongAnimationsAreBoundByTheMemoryTheirFramesTake)
{
    // The frames together take a byte a pixel; a load may add 256 MB (268,435,456 bytes) and three
    // times the file. 1920 x 1080 x 130 frames are 269,568,000 bytes: 377 kB of file make room.
    const std::vector<Frame> clip1080(130, Frame{1920, 1080});
    // 640 x 480 x 900 (a 30-second clip) are 276,480,000 bytes: 2.7 MB of file make room.
    const std::vector<Frame> clip480(900, Frame{640, 480});
    // The excess over 256 MB decides the file size needed: 269,568,000 - 268,435,456 = 1,132,544
    // bytes, a third of which is about 377,500. The 70,000 small frames take 286,720,000 bytes and
    // would need some 6.1 MB of file, but have about 2 MB, though no single frame is large.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"1920 x 1080 x 130 frames in 400 kB", MakeGif(1920, 1080, clip1080, 400000), true},
        {"1920 x 1080 x 130 frames in 360 kB", MakeGif(1920, 1080, clip1080, 360000), false},
        {"640 x 480 x 900 frames in 2.7 MB", MakeGif(640, 480, clip480, 2700000), true},
        {"640 x 480 x 900 frames in 2.6 MB", MakeGif(640, 480, clip480, 2600000), false},
        {"a small first frame before 1920 x 1080 x 130 frames in 400 kB",
         MakeGif(
             1920, 1080,
             [&] {
                 // Works on a copy, since the other cases share clip1080. The small frame leads so
                 // that a check which multiplied the first frame's size by the number of frames
                 // would get this one wrong.
                 std::vector<Frame> frames = clip1080;
                 frames.insert(frames.begin(), Frame{40, 30});
                 return frames;
             }(),
             400000),
         true},
        {"70,000 frames of 64 x 64 in 1 MB", MakeGif(64, 64, std::vector<Frame>(70000, Frame{64, 64}), 1000000), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

// ---- JPEG -----------------------------------------------------------------------------------

// Start of image, a comment, a table, the frame header (marker 0xC0 or another), a scan header
// and a few bytes of data.
static Bytes MakeJpeg(unsigned width, unsigned height, unsigned char frameMarker = 0xC0)
{
    // A segment's length is big-endian and counts its own 2 bytes but not the marker: 4 for the
    // comment's two letters, and 67 = 2 + 1 + 64 for the table. The table's marker is at 8 and its
    // length at 10, the places the tests damage.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'o', 'k', 0xFF, 0xDB, 0, 67, 0};
    b.insert(b.end(), 64, 1);
    size_t frame = b.size();
    // After the marker and the length come the sample precision, then height before width, hence
    // the places 5 and 7. The frame header starts at 77, after the 13 bytes above and the 64 of
    // the table.
    b.insert(b.end(), {0xFF, frameMarker, 0, 11, 8, 0, 0, 0, 0, 1, 1, 0x11, 0});
    PutBig(&b, frame + 5, height, 2);
    PutBig(&b, frame + 7, width, 2);
    b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34, 0xFF, 0xD9});
    return b;
}

// Finds the frame header by its marker, so the tests need no fixed offset. It looks for 0xC0 alone
// and would miss a progressive frame, marked 0xC2. It returns 0 when there is none, which no frame
// can have, as the search starts at 2.
static size_t FrameAt(const Bytes& b)
{
    for (size_t at = 2; at + 1 < b.size(); ++at) {
        if (b[at] == 0xFF && b[at + 1] == 0xC0) return at;
    }
    return 0;
}

TEST(PictureHeaderAcceptable, JpegNeedsAWholeFrameHeaderWithinTheLimits)
{
    const Bytes good = MakeJpeg(40, 30);
    const size_t frame = FrameAt(good);
    Bytes filled = good;
    // A marker may be led by any number of 0xFF fill bytes, so the reader must skip them rather
    // than take 0xFF as the marker's type.
    filled.insert(filled.begin() + static_cast<long>(frame), {0xFF, 0xFF});
    Bytes tableTooLong = good;
    PutBig(&tableTooLong, 10, 0xFFFF, 2);
    // A scan header of no contents goes in right after the start of image. The real frame header
    // still follows, so the case shows that order counts and not mere presence.
    Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0, 2};
    scanFirst.insert(scanFirst.end(), good.begin() + 2, good.end());
    Bytes lost = good;
    lost[8] = 0x00;  // the table's marker is gone: the decoder would hunt for one in the bytes after
    // The cut at frame + 8 leaves out the low byte of the width. The height of 0 passes because
    // JPEG lets a later segment give the number of lines; the width has no such way out.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"a 40 x 30 picture", good, true},
        {"a progressive frame at the largest size", MakeJpeg(8192, 8192, 0xC2), true},
        {"fill bytes before the frame marker", filled, true},
        {"a height of 0, to be set later in the file", MakeJpeg(40, 0), true},
        {"bytes that are no marker before the frame", lost, false},
        {"a frame of 20,000 x 20,000", MakeJpeg(20000, 20000), false},
        {"a progressive frame of 65,535 x 65,535", MakeJpeg(65535, 65535, 0xC2), false},
        {"a frame 32,768 wide", MakeJpeg(32768, 1), false},
        {"cut inside the frame header", Cut(good, frame + 8), false},
        {"cut before the frame header", Cut(good, frame), false},
        {"a table segment longer than the file", tableTooLong, false},
        {"a scan before any frame header", scanFirst, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

// A PNG: its signature, the header chunk claiming width x height, and the end chunk.
static Bytes MakePng(unsigned width, unsigned height)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The header chunk has 13 bytes of data and a 4-byte checksum, both left at 0 but for the
    // sides, so this is no picture a decoder could show. The checks here pass it, which shows they
    // do not rest on the checksum. The end chunk starts at 33, and the file has 45 bytes.
    b.resize(b.size() + 13 + 4, 0);
    PutBig(&b, 16, width, 4);
    PutBig(&b, 20, height, 4);
    b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return b;
}

TEST(PictureHeaderAcceptable, PngChunksStayWithinTheFileAndTheLimits)
{
    const Bytes png = MakePng(384, 54);
    // Chunk lengths are big-endian, so writing 0x7F to the single byte at 33 turns the end chunk's
    // length from 0 into 0x7F000000, about 2.1 billion. The cut to 20 bytes keeps the width but
    // not the height.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"a PNG of 384 x 54", png, true},
        {"a PNG at the largest size", MakePng(8192, 8192), true},
        {"a PNG of 8192 x 8193", MakePng(8192, 8193), false},
        {"a PNG 32768 wide", MakePng(32768, 1), false},
        // Wine's decoder took 2 GB for a damaged real PNG whose second chunk claimed this.
        {"a chunk claiming 2 GB", Patched(png, 33, 0x0000007F, 1), false},
        {"a PNG without its end chunk", Cut(png, png.size() - 12), false},
        {"a PNG cut inside its header chunk", Cut(png, 20), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

TEST(PictureHeaderAcceptable, OtherContentIsLeftToTheDecoders)
{
    // Content of no known format passes, even a single byte or none at all: the check refuses only
    // files it recognises and finds wanting.
    const Bytes wave = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    const Bytes text = {'N', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '.'};
    EXPECT_TRUE(Acceptable(wave));
    EXPECT_TRUE(Acceptable(text));
    EXPECT_TRUE(Acceptable(Bytes()));
    EXPECT_TRUE(Acceptable(Bytes({'B'})));
}

TEST(PictureHeaderClaimedSize, ReadsTheSizeEachFormatClaims)
{
    // Only the header fields are changed: a header size of 12 makes the reader take 16-bit sides
    // from 18 and 20 instead of 32-bit ones from 18 and 22. The file holds 24 bytes of pixels,
    // nowhere near 300 x 200, as the function reports claims and does not weigh them.
    Bytes core = MakeBitmap({3, 2, 24, 0, 0, 0});
    PutLittle(&core, 14, 12, 4);
    PutLittle(&core, 18, 300, 2);
    PutLittle(&core, 20, 200, 2);
    // Where no size can be had, the result is false and the two sizes are not looked at. That
    // covers files cut short of their size fields and, here, PNG. A top-down bitmap reports its
    // height as a positive number, and a GIF prefers its first frame to its screen.
    struct Case {
        const char* name;
        Bytes bytes;
        bool known;
        long long width;
        long long height;
    } cases[] = {
        {"a bitmap", MakeBitmap({40, 30, 24, 0, 0, 0}), true, 40, 30},
        {"a bitmap stored top-down", MakeBitmap({40, -30, 24, 0, 0, 0}), true, 40, 30},
        {"a bitmap with the old core header", core, true, 300, 200},
        {"a GIF, by its first frame", MakeGif(163, 122, {{40, 30}, {163, 122}}), true, 40, 30},
        {"a GIF without a frame, by its screen", Cut(MakeGif(163, 122, {{40, 30}}), 13), true, 163, 122},
        {"a progressive JPEG", MakeJpeg(640, 480, 0xC2), true, 640, 480},
        {"a JPEG cut before its frame header", Cut(MakeJpeg(640, 480), 20), false, 0, 0},
        {"the file header of a bitmap alone", Cut(MakeBitmap({40, 30, 24, 0, 0, 0}), 14), false, 0, 0},
        {"a PNG", Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}), false, 0, 0},
    };
    for (const Case& c : cases) {
        // Set to -1 so that a call which returned true without storing a size would be caught,
        // none of the expected sizes being negative.
        long long width = -1, height = -1;
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size()]);
        memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        const bool known = PictureHeaderClaimedSize(exact.get(), c.bytes.size(), &width, &height);
        EXPECT_EQ(c.known, known) << c.name;
        if (c.known && known) {
            EXPECT_EQ(c.width, width) << c.name;
            EXPECT_EQ(c.height, height) << c.name;
        }
    }
}

// ---- Metafiles ------------------------------------------------------------------------------

// An enhanced metafile: the 88-byte header record, a record of 16 bytes, the 20-byte end record.
static Bytes MakeEnhancedMetafile()
{
    // Each record begins with its type and its size in bytes, so the records lie at 0, 88 and 104
    // and the file has 124 bytes. The header repeats the total size at 48 and the number of
    // records at 52; the tests patch the first of these.
    Bytes b(88 + 16 + 20, 0);
    PutLittle(&b, 0, 1, 4);
    PutLittle(&b, 4, 88, 4);
    const char signature[] = " EMF";
    for (int i = 0; i < 4; ++i) b[40 + i] = static_cast<unsigned char>(signature[i]);
    PutLittle(&b, 48, static_cast<unsigned>(b.size()), 4);
    PutLittle(&b, 52, 3, 4);
    PutLittle(&b, 88, 27, 4);  // a move-to record
    PutLittle(&b, 92, 16, 4);
    PutLittle(&b, 104, 14, 4);
    PutLittle(&b, 108, 20, 4);
    return b;
}

// A placeable metafile: its 22-byte header, the 18-byte metafile header, a record of 5 words and
// the end record of 3 words.
static Bytes MakePlaceableMetafile()
{
    // Sizes here are in 16-bit words and leave out the 22-byte placeable header: (56 - 22) / 2 =
    // 17 words. The records start at 40 and 50, and each gives its size first and its function
    // after. The end record's function, at 54, is the 0 that the bytes were filled with.
    Bytes b(22 + 18 + 10 + 6, 0);
    PutLittle(&b, 0, 0x9AC6CDD7u, 4);
    PutLittle(&b, 22, 1, 2);
    PutLittle(&b, 24, 9, 2);
    PutLittle(&b, 28, static_cast<unsigned>((b.size() - 22) / 2), 4);
    PutLittle(&b, 40, 5, 4);
    PutLittle(&b, 44, 0x0214, 2);  // a move-to record
    PutLittle(&b, 50, 3, 4);
    return b;
}

// The same metafile with bounds of 0 to 159 and 0 to 119 and, before its end record, a 100-byte
// block transfer to x, y of width x height.
static Bytes WithBlit(int x, int y, int width, int height)
{
    // The bounds are inclusive, so 0 to 159 is 160 pixels wide and a transfer at x = 128 with a
    // width of 32 just fits.
    Bytes b = MakeEnhancedMetafile();
    PutLittle(&b, 16, 159, 4);
    PutLittle(&b, 20, 119, 4);
    Bytes blit(100, 0);
    // The destination fills places 24 to 39 of the record. The fields for the source's header and
    // bits, from 84 on, stay 0, so the transfer has no source bitmap unless a test patches them
    // in.
    PutLittle(&blit, 0, 76, 4);
    PutLittle(&blit, 4, 100, 4);
    PutLittle(&blit, 24, static_cast<unsigned>(x), 4);
    PutLittle(&blit, 28, static_cast<unsigned>(y), 4);
    PutLittle(&blit, 32, static_cast<unsigned>(width), 4);
    PutLittle(&blit, 36, static_cast<unsigned>(height), 4);
    // The new record goes in at 104, where the end record stood, and moves that one to 204. The
    // total at 48 is then written again, or the check would see the file end in the middle of its
    // records.
    b.insert(b.begin() + 104, blit.begin(), blit.end());
    PutLittle(&b, 48, static_cast<unsigned>(b.size()), 4);
    return b;
}

// A placeable metafile whose table holds one object, making two brushes, with the first deleted
// between them or not.
static Bytes WithTwoBrushes(bool deleteBetween)
{
    Bytes b = MakePlaceableMetafile();
    // A brush record is 7 words and the deletion 4, whose last word names place 0, where the first
    // brush went. With the deletion, the second brush can use that place again; without it, a
    // table of one has no room left.
    Bytes brush(14, 0);
    PutLittle(&brush, 0, 7, 4);
    PutLittle(&brush, 4, 0x02FC, 2);
    Bytes remove(8, 0);
    PutLittle(&remove, 0, 4, 4);
    PutLittle(&remove, 4, 0x01F0, 2);
    Bytes records = brush;
    if (deleteBetween) records.insert(records.end(), remove.begin(), remove.end());
    records.insert(records.end(), brush.begin(), brush.end());
    b.insert(b.begin() + 50, records.begin(), records.end());
    // The size in words grows with the records inserted, to 35 with the deletion and 31 without.
    // The number of objects at 32 is set to 1, for the two brushes to share.
    PutLittle(&b, 28, static_cast<unsigned>((b.size() - 22) / 2), 4);
    PutLittle(&b, 32, 1, 2);
    return b;
}

// The metafile with a table of 2 objects and, in place of its move-to record, a 16-byte record of
// this type naming this place.
static Bytes WithObjectRecord(unsigned type, unsigned place)
{
    // In an enhanced metafile place 0 stands for the metafile itself, so a table of 2 leaves place
    // 1 alone for objects. The type and place are written over the move-to record, whose size of
    // 16 bytes stays as it was.
    Bytes b = MakeEnhancedMetafile();
    PutLittle(&b, 56, 2, 2);
    PutLittle(&b, 88, type, 4);
    PutLittle(&b, 96, place, 4);
    return b;
}

TEST(PictureHeaderAcceptable, MetafileRecordsFollowOneAnotherToTheEnd)
{
    const Bytes emf = MakeEnhancedMetafile();
    const Bytes wmf = MakePlaceableMetafile();
    // Sizes must lead exactly from record to record up to an end record. Where the end record is
    // cut off, the total is patched to 104 as well, so that its absence alone is at fault. The
    // source bits at 96 with a length of 8 would end at 104 in a record of 100 bytes.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"a whole enhanced metafile", emf, true},
        {"an enhanced metafile claiming more bytes than the file has", Patched(emf, 48, 125, 4), false},
        {"an enhanced metafile record of size 0, which the player never gets past", Patched(emf, 92, 0, 4), false},
        {"an enhanced metafile record of a size that is no multiple of 4", Patched(emf, 92, 18, 4), false},
        {"an enhanced metafile record reaching past the end", Patched(emf, 92, 0xFFFFFFF0u, 4), false},
        {"an enhanced metafile without its end record", Cut(Patched(emf, 48, 104, 4), 104), false},
        {"an enhanced metafile cut inside its header", Cut(emf, 50), false},
        // Found by the fuzzer: the check read the table's size past the end of such a file.
        {"an enhanced metafile of 56 bytes, short of its table's size", Patched(Cut(emf, 56), 48, 56, 4), false},
        {"a block transfer within the bounds", WithBlit(128, 96, 32, 24), true},
        {"a block transfer drawn right to left within the bounds", WithBlit(159, 0, -160, 120), true},
        // Wine's player crashed on these two (damaged copies of a real metafile).
        {"a block transfer reaching 9 rows below the bounds", WithBlit(0, 104, 32, 24), false},
        {"a block transfer 65,536 rows down", WithBlit(0, 65536, 32, 24), false},
        {"a block transfer record too short for its destination", Patched(WithBlit(0, 0, 8, 8), 108, 36, 4), false},
        // Wine's player crashed on damaged copies of a real metafile with these.
        {"a block transfer whose source header is said to be 1 GB on",
         Patched(WithBlit(0, 0, 8, 8), 104 + 84, 0x40000000u, 4), false},
        {"a block transfer whose source bits end past the record",
         Patched(Patched(WithBlit(0, 0, 8, 8), 104 + 92, 96, 4), 104 + 96, 8, 4), false},
        {"an end record with 16,777,216 palette entries", Patched(emf, 112, 0x01000000u, 4), false},
        {"a deletion of object 1 of 2", WithObjectRecord(40, 1), true},
        {"a choice of a stock object", WithObjectRecord(37, 0x80000004u), true},
        // Wine's player crashed on this damaged copy of a real metafile.
        {"a deletion of object 0x08000001 of 2", WithObjectRecord(40, 0x08000001u), false},
        {"a deletion of a stock object", WithObjectRecord(40, 0x80000004u), false},
        {"a brush made in place 2 of a table of 2", WithObjectRecord(39, 2), false},
        {"a whole placeable metafile", wmf, true},
        {"a placeable metafile claiming more words than the file has", Patched(wmf, 28, 18, 4), false},
        {"a placeable metafile record of size 0", Patched(wmf, 40, 0, 4), false},
        {"a placeable metafile record reaching past the end", Patched(wmf, 40, 0x7FFFFFFF, 4), false},
        {"a placeable metafile without its end record", Patched(wmf, 54, 0x0214, 2), false},
        {"a placeable metafile with a header of another size", Patched(wmf, 24, 12, 2), false},
        {"two brushes in a table of one, the first deleted before the second", WithTwoBrushes(true), true},
        // The player never frees the second: a GDI object lost with each load.
        {"two brushes in a table of one, none deleted", WithTwoBrushes(false), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

TEST(OleDecoderMayRead, OnlyIconDirectoriesThatStayWithinTheFile)
{
    // One 16-byte entry naming an image of 8 bytes at offset 22, right after the directory.
    Bytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 22, 0, 0, 0};
    icon.insert(icon.end(), 8, 0x55);
    // The start of an AVIF or HEIF file: a box of 28 bytes named "ftyp".
    const Bytes isoBox = {0, 0, 0, 0x1C, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f', 0, 0, 0, 0};
    // An ISO box of less than 64 kB also begins with two zeros, and its name supplies the count:
    // the letters f and t read as 0x7466, or 29,798 entries. Three entries would need 6 + 3 * 16 =
    // 54 bytes, and a length of 9 would end at 31. Content that does not begin like an icon may be
    // read.
    struct Case {
        const char* name;
        Bytes bytes;
        bool mayRead;
    } cases[] = {
        {"an icon whose one image is within the file", icon, true},
        {"a cursor whose one image is within the file", Patched(icon, 2, 2, 2), true},
        {"an AVIF box, which the decoder reads as an icon of 29,798 entries", isoBox, false},
        {"an icon directory of 0 entries", Patched(icon, 4, 0, 2), false},
        {"an icon directory of 3 entries in room for 1", Patched(icon, 4, 3, 2), false},
        {"an icon whose image ends 1 byte past the file", Patched(icon, 14, 9, 4), false},
        {"an icon whose image is said to start at 4 GB", Patched(icon, 18, 0xFFFFFFF0u, 4), false},
        {"4 bytes that begin with two zeros", Bytes({0, 0, 1, 0}), false},
        {"a bitmap", MakeBitmap({4, 4, 24, 0, 0, 0}), true},
        {"a single byte", Bytes({0}), true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size()]);
        memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.mayRead, OleDecoderMayRead(exact.get(), c.bytes.size())) << c.name;
    }
}

// ---- TIFF -----------------------------------------------------------------------------------

// A TIFF of width x height grey pixels (4 x 2 unless told), little-endian unless told: the header,
// one directory of 7 entries at offset 8 (width, height, bits, compression, photometric, strip
// offset, strip bytes; each a short but where told) and the 8 pixels.
struct TiffShape {
    // A type of 3 is a 16-bit short and 4 a 32-bit long. The types can be set apart from the
    // values, so a test can store the same side in either, or in a type that is not a number.
    unsigned width = 4;
    unsigned height = 2;
    bool big = false;
    unsigned widthType = 3;
    unsigned heightType = 3;
};

static Bytes MakeTiff(const TiffShape& shape = TiffShape())
{
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    if (shape.big) b = {'M', 'M', 0, 42, 0, 0, 0, 8};
    // Each row is a tag, a type and a value, in ascending order of tag. The pixels start after the
    // header, the count, 7 entries of 12 bytes and the next directory's offset: 8 + 2 + 84 + 4 =
    // 98.
    const unsigned entries[][3] = {{256, shape.widthType, shape.width},
                                   {257, shape.heightType, shape.height},
                                   {258, 3, 8},
                                   {259, 3, 1},
                                   {262, 3, 1},
                                   {273, 4, 8 + 2 + 7 * 12 + 4},
                                   {279, 4, 8}};
    // The fill of 0x80 remains only in the 8 pixels; the directory is written over it below. The
    // file is 106 bytes long in both byte orders.
    b.resize(8 + 2 + 7 * 12 + 4 + 8, 0x80);
    // Both writers have the same signature, so one pointer settles the byte order for the whole
    // directory.
    void (*put)(Bytes*, size_t, unsigned, int) = shape.big ? PutBig : PutLittle;
    put(&b, 8, 7, 2);
    for (size_t i = 0; i < 7; ++i) {
        size_t at = 10 + 12 * i;
        put(&b, at, entries[i][0], 2);
        put(&b, at + 2, entries[i][1], 2);
        put(&b, at + 4, 1, 4);
        // A short is the first 2 bytes of the value field, in the file's byte order.
        put(&b, at + 8, 0, 4);
        put(&b, at + 8, entries[i][2], entries[i][1] == 3 ? 2 : 4);
    }
    // An offset of 0 says that no further directory follows.
    put(&b, 10 + 7 * 12, 0, 4);
    return b;
}

TEST(PictureHeaderAcceptable, TiffDirectoriesAndStripsStayWithinTheFile)
{
    const Bytes tiff = MakeTiff();
    // The places of the value fields of the sixth and seventh entries, 78 and 90, and of the next
    // directory's offset, 94.
    const size_t stripOffset = 10 + 5 * 12 + 8, stripBytes = 10 + 6 * 12 + 8, next = 10 + 7 * 12;
    // A value field has room for 4 bytes. Three shorts take 6, so the field becomes an offset to
    // them, here far outside the file.
    Bytes bits = Patched(Patched(tiff, 10 + 2 * 12 + 4, 3, 4), 10 + 2 * 12 + 8, 0xFFFF0000u, 4);
    // The strip may end exactly at the end of the file: 98 + 8 = 106, and from 99 on it would end
    // at 107. A next directory that points back to 8 would make a reader go round without end, so
    // it is refused although it lies within the file.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"a whole TIFF", tiff, true},
        {"its directory said to start past the end", Patched(tiff, 4, 0x10000, 4), false},
        {"more directory entries than the file holds", Patched(tiff, 8, 200, 2), false},
        {"its strip starting 1 byte later than the pixels allow", Patched(tiff, stripOffset, 8 + 2 + 7 * 12 + 5, 4),
         false},
        {"its strip 4 GB long", Patched(tiff, stripBytes, 0xFFFFFFFFu, 4), false},
        {"three bits-per-sample values stored past the end", bits, false},
        {"a next directory that is the first one again, for ever", Patched(tiff, next, 8, 4), false},
        {"cut inside its pixels", Cut(tiff, tiff.size() - 1), false},
        {"8 bytes of header alone", Cut(tiff, 8), false},
        {"a big-endian TIFF", MakeTiff({4, 2, true}), true},
        {"a big-endian TIFF cut inside its pixels", Cut(MakeTiff({4, 2, true}), tiff.size() - 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

TEST(PictureHeaderAcceptable, TiffSidesStayWithinTheLimits)
{
    const unsigned SHORT = 3, LONG = 4, ASCII = 2;
    // These files keep their 8 bytes of pixels whatever sides they claim. The cases that pass
    // therefore show that the sides are held to the limits, but not compared with the length of
    // the strip.
    struct Case {
        const char* name;
        TiffShape shape;
        bool acceptable;
    } cases[] = {
        {"8192 x 8192 in shorts", {8192, 8192, false, SHORT, SHORT}, true},
        {"8192 x 8192 in longs, big-endian", {8192, 8192, true, LONG, LONG}, true},
        {"32,767 x 2048 in a long and a short", {32767, 2048, false, LONG, SHORT}, true},
        {"8193 x 8192 in shorts", {8193, 8192, false, SHORT, SHORT}, false},
        {"a width of 32,768 in a short", {32768, 1, false, SHORT, SHORT}, false},
        {"a width of 32,768 in a short, big-endian", {32768, 1, true, SHORT, SHORT}, false},
        {"a length of 100,000 in a long", {1, 100000, false, SHORT, LONG}, false},
        {"a length of 100,000 in a long, big-endian", {1, 100000, true, SHORT, LONG}, false},
        {"a length of 4 G - 1 in a long", {1, 0xFFFFFFFFu, false, SHORT, LONG}, false},
        // A side of another type is no side the decoder reads; a side of 0 is the decoder's.
        {"a width of 100,000 in a field of text", {100000, 2, false, ASCII, SHORT}, true},
        {"a width of 0", {0, 100000, false, SHORT, LONG}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(MakeTiff(c.shape))) << c.name;
    }
}

TEST(PictureHeaderAcceptable, GifWhoseFirstFrameHasNoPixelsIsRefused)
{
    // Only the first frame must have pixels, as it is the one that gives the picture its size. A
    // later empty frame is let through.
    EXPECT_FALSE(Acceptable(MakeGif(40, 30, {{0, 20000}})));
    EXPECT_FALSE(Acceptable(MakeGif(40, 30, {{40, 0}, {40, 30}})));
    EXPECT_TRUE(Acceptable(MakeGif(40, 30, {{40, 30}, {0, 30}})));
}

// ---- WebP -----------------------------------------------------------------------------------

static void Append(Bytes* b, const Bytes& more)
{
    b->insert(b->end(), more.begin(), more.end());
}

// The length comes from strlen, so the text must hold no zero byte. The terminator is not copied,
// which lets four letters stand as a chunk or box type.
static Bytes Text(const char* text)
{
    return Bytes(text, text + strlen(text));
}

static Bytes PatchedBig(Bytes b, size_t at, unsigned value, int size)
{
    PutBig(&b, at, value, size);
    return b;
}

// A chunk (RIFF, little-endian sizes) or an ISO box (big-endian, size first) around contents.
static Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes b = Text(type);
    b.resize(8, 0);
    // The size covers the data alone, without the 8 bytes before it or the padding byte after odd
    // data. A reader must add that byte itself to find the next chunk.
    PutLittle(&b, 4, static_cast<unsigned>(data.size()), 4);
    Append(&b, data);
    if (data.size() % 2 != 0) b.push_back(0);
    return b;
}

static Bytes Riff(const Bytes& chunks)
{
    Bytes b = Text("RIFF    WEBP");
    // The RIFF size leaves out its own 8-byte header but counts the 4 letters of WEBP, so the file
    // is 8 bytes longer than the size says.
    PutLittle(&b, 4, static_cast<unsigned>(4 + chunks.size()), 4);
    Append(&b, chunks);
    return b;
}

// A lossy key frame's first 10 bytes: frame tag, start code, 14-bit width and height.
static Bytes LossyFrame(unsigned width, unsigned height)
{
    Bytes b = {0x50, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0, 0, 0, 0};
    // The sides have 14 bits, which makes 16,383 the largest. A greater number would spill into
    // the 2 bits above, which hold a scale.
    PutLittle(&b, 6, width, 2);
    PutLittle(&b, 8, height, 2);
    return b;
}

// A lossless picture's signature and size fields, and a byte of data.
static Bytes LosslessFrame(unsigned width, unsigned height)
{
    Bytes b = {0x2F, 0, 0, 0, 0, 0};
    // Both sides are stored less 1 in 14 bits each, so 16,384 fits as 0x3FFF and a side of 0
    // cannot be expressed. The height starts at bit 14; the shift binds tighter than the bitwise
    // or, so the two do not mix.
    PutLittle(&b, 1, (width - 1) | (height - 1) << 14, 4);
    return b;
}

// The extended header with a canvas of width x height and, for an animation, its frames.
static Bytes ExtendedWebp(unsigned width, unsigned height, const std::vector<Frame>& frames = {})
{
    Bytes header(10, 0);
    // The flag 0x02 marks an animation. Without frames a single lossless picture of the canvas's
    // size follows directly.
    header[0] = frames.empty() ? 0 : 0x02;
    // The canvas is stored less 1 in 3 bytes a side, so 16,777,216 is the widest that can be
    // claimed, far above what the picture formats inside allow.
    PutLittle(&header, 4, width - 1, 3);
    PutLittle(&header, 7, height - 1, 3);
    Bytes chunks = Chunk("VP8X", header);
    if (frames.empty()) {
        Append(&chunks, Chunk("VP8L", LosslessFrame(width, height)));
        return Riff(chunks);
    }
    Append(&chunks, Chunk("ANIM", Bytes(6, 0)));
    for (const Frame& f : frames) {
        // A frame's header is 16 bytes, with its sides less 1 at 6 and 9; the picture comes after
        // it in the same chunk.
        Bytes frame(16, 0);
        PutLittle(&frame, 6, f.width - 1, 3);
        PutLittle(&frame, 9, f.height - 1, 3);
        // A lossless picture cannot hold sides above 16,384, so for larger frames it is given a
        // side of 1. The frame of 40,000 x 1 then claims its width in the frame header alone, and
        // the check must read it there.
        Append(&frame, Chunk("VP8L", LosslessFrame(f.width < 16384 ? f.width : 1, f.height < 16384 ? f.height : 1)));
        Append(&chunks, Chunk("ANMF", frame));
    }
    return Riff(chunks);
}

// Every cut of a file recognised by its first 12 bytes, short of the whole, is refused: each
// field that the check reads is needed.
static void ExpectEveryCutRefused(const char* name, const Bytes& whole, size_t recognisedFrom)
{
    for (size_t keep = recognisedFrom; keep < whole.size(); ++keep) {
        EXPECT_FALSE(Acceptable(Cut(whole, keep))) << name << " cut to " << keep << " bytes";
    }
}

TEST(PictureHeaderAcceptable, WebpClaimsStayWithinTheLimitsAndTheirChunks)
{
    const Bytes lossy = Riff(Chunk("VP8 ", LossyFrame(640, 480)));
    const Bytes lossless = Riff(Chunk("VP8L", LosslessFrame(640, 480)));
    const Bytes animation = ExtendedWebp(640, 480, {{640, 480}, {32, 16}});
    // The lossy file is 30 bytes with a RIFF size of 22. At 24 the data would end 2 bytes past the
    // file, and at 16 it ends 4 bytes into the chunk's 10 bytes of data.
    Bytes riffTooLong = lossy;
    PutLittle(&riffTooLong, 4, static_cast<unsigned>(lossy.size() - 8 + 2), 4);
    Bytes riffTooShort = lossy;
    PutLittle(&riffTooShort, 4, 4 + 8 + 4, 4);
    // The first chunk's size is at 16, and 11 there is 1 more than the RIFF data holds. In the
    // animation the first frame's size is at 12 + 18 + 14 + 4 = 48, after the RIFF header and two
    // chunks. Bytes after the RIFF data are ignored, yet data missing inside it is not.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"a lossy 640 x 480 picture", lossy, true},
        {"a lossy picture at the largest size", Riff(Chunk("VP8 ", LossyFrame(8192, 8192))), true},
        {"a lossy picture of 16,383 x 16,383", Riff(Chunk("VP8 ", LossyFrame(16383, 16383))), false},
        {"a lossless 640 x 480 picture", lossless, true},
        {"a lossless picture 16,384 wide", Riff(Chunk("VP8L", LosslessFrame(16384, 1))), true},
        {"a lossless picture of 16,384 x 16,384", Riff(Chunk("VP8L", LosslessFrame(16384, 16384))), false},
        {"an extended still picture of 640 x 480", ExtendedWebp(640, 480), true},
        {"an animation of two frames on a 640 x 480 canvas", animation, true},
        {"an animation on a canvas of 16,777,216 x 48", ExtendedWebp(16777216, 48, {{16, 16}, {16, 16}}), false},
        {"an animation on a canvas of 8193 x 8192", ExtendedWebp(8193, 8192, {{16, 16}}), false},
        {"an animation with a frame of 40,000 x 1", ExtendedWebp(640, 480, {{16, 16}, {40000, 1}}), false},
        {"trailing bytes after the RIFF data",
         [&] {
             Bytes b = lossy;
             Append(&b, Bytes(7, 0xEE));
             return b;
         }(),
         true},
        {"a RIFF size running past the file", riffTooLong, false},
        {"a RIFF size ending inside the first chunk", riffTooShort, false},
        {"a first chunk running past the RIFF data", Patched(lossy, 16, 11, 4), false},
        {"an animation frame running past the RIFF data", Patched(animation, 12 + 18 + 14 + 4, 4000, 4), false},
        {"a RIFF size of 0", Patched(lossy, 4, 0, 4), false},
        {"a first chunk of another kind", Riff(Chunk("ALPH", Bytes(10, 0))), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
    ExpectEveryCutRefused("a lossy picture", lossy, 12);
    ExpectEveryCutRefused("a lossless picture", lossless, 12);
    ExpectEveryCutRefused("an animation", animation, 12);
}

// ---- AVIF and HEIF --------------------------------------------------------------------------

static Bytes Box(const char* type, const Bytes& contents)
{
    Bytes b(4, 0);
    // Unlike a RIFF chunk, a box counts its own 8-byte header in its size and has no padding.
    PutBig(&b, 0, static_cast<unsigned>(8 + contents.size()), 4);
    Append(&b, Text(type));
    Append(&b, contents);
    return b;
}

static Bytes FullBox(const char* type, const Bytes& contents)
{
    // A full box has a version byte and 3 bytes of flags, all 0 here, between its header and its
    // contents.
    Bytes fields(4, 0);
    Append(&fields, contents);
    return Box(type, fields);
}

static Bytes FileType(const char* major, const std::vector<const char*>& compatible)
{
    Bytes b = Text(major);
    // Four bytes of minor version, left at 0, stand between the major brand and the compatible
    // ones.
    b.resize(8, 0);
    for (const char* brand : compatible) Append(&b, Text(brand));
    return Box("ftyp", b);
}

static Bytes Extents(unsigned width, unsigned height)
{
    Bytes b(8, 0);
    PutBig(&b, 0, width, 4);
    PutBig(&b, 4, height, 4);
    // The box is 8 + 4 + 8 = 20 bytes, so a size of 21 leaves its parent and one of 16 cuts off
    // the height.
    return FullBox("ispe", b);
}

// A file type box, the coded data, then the meta box with a handler and the item properties
// (a colour property and the extents given).
static Bytes MakeHeif(const char* major, const std::vector<const char*>& compatible, const std::vector<Frame>& extents)
{
    // The colour property comes first so that a reader has to step over a box it does not need to
    // reach the extents.
    Bytes properties = Box("colr", {'n', 'c', 'l', 'x', 0, 1, 0, 13, 0, 6, 0x80});
    for (const Frame& f : extents) Append(&properties, Extents(f.width, f.height));
    Bytes handler(4, 0);
    Append(&handler, Text("pict"));
    // The 13 bytes after the handler type are 12 reserved ones and an empty name's terminator.
    handler.resize(handler.size() + 13, 0);
    Bytes meta = FullBox("hdlr", handler);
    Append(&meta, Box("iprp", Box("ipco", properties)));
    Bytes b = FileType(major, compatible);
    // The coded data stands before the meta box, so the check has to follow box sizes from one to
    // the next. With the extents at the very end, any cut of the file also cuts a box that leads
    // to them.
    Append(&b, Box("mdat", Bytes(24, 0x5A)));
    Append(&b, FullBox("meta", meta));
    return b;
}

// The place of the first box of this type.
static size_t BoxAt(const Bytes& b, const char* type)
{
    // Looks for the four letters anywhere, without following sizes, and steps back over the size
    // field to the start of the box. The result 0 can mean the first box or none at all, so it is
    // of use only for a type known to be there.
    for (size_t at = 4; at + 4 <= b.size(); ++at) {
        if (memcmp(b.data() + at, type, 4) == 0) return at - 4;
    }
    return 0;
}

TEST(PictureHeaderAcceptable, HeifExtentsStayWithinTheLimitsAndEveryBoxWithinItsParent)
{
    const Bytes avif = MakeHeif("avif", {"mif1", "miaf"}, {{640, 480}});
    const Bytes heic = MakeHeif("heic", {"mif1"}, {{640, 480}});
    const size_t meta = BoxAt(avif, "meta"), ispe = BoxAt(avif, "ispe"), ipco = BoxAt(avif, "ipco");
    // The meta box's size as 1, with the 64-bit size after the type: 8 bytes longer.
    Bytes largeSize(avif.begin(), avif.begin() + static_cast<long>(meta));
    // The first field holds 1 in place of a size, and the 8 bytes after the type hold the real
    // one. Its low half is at meta + 12, and it counts the 8 bytes that the header has grown by.
    largeSize.insert(largeSize.end(), {0, 0, 0, 1, 'm', 'e', 't', 'a', 0, 0, 0, 0, 0, 0, 0, 0});
    PutBig(&largeSize, meta + 12, static_cast<unsigned>(avif.size() - meta + 8), 4);
    // Goes on from the 8th byte of the old box, as its short header has been replaced.
    largeSize.insert(largeSize.end(), avif.begin() + static_cast<long>(meta) + 8, avif.end());
    // The extents, their parent and the meta box all end where the file ends, so 1 byte more in a
    // size is enough to leave the parent. A size of 0 means that the box runs to the end of the
    // file, and a size of 4 would not even cover the header. A HEIC without extents gives no size
    // to judge and is refused.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"an AVIF of 640 x 480", avif, true},
        {"a HEIC of 640 x 480", heic, true},
        {"an AVIF at the largest size", MakeHeif("avif", {}, {{8192, 8192}}), true},
        {"an AVIF of 16,384 x 16,384", MakeHeif("avif", {}, {{16384, 16384}}), false},
        {"a HEIC of 12,000 x 12,000", MakeHeif("heic", {}, {{12000, 12000}}), false},
        {"a HEIC whose second extents claim 40,000 x 1", MakeHeif("heic", {}, {{640, 480}, {40000, 1}}), false},
        {"a HEIC without extents", MakeHeif("heic", {}, {}), false},
        {"the meta box's size as 0, running to the end", Patched(avif, meta, 0, 4), true},
        {"the meta box's size in 64 bits", largeSize, true},
        {"the meta box's size past the end of the file",
         PatchedBig(avif, meta, static_cast<unsigned>(avif.size() - meta + 1), 4), false},
        {"the meta box's size shorter than its header", PatchedBig(avif, meta, 4, 4), false},
        {"the extents' size past the end of their parent", PatchedBig(avif, ispe, 21, 4), false},
        {"the extents' size inside their own fields", PatchedBig(avif, ispe, 16, 4), false},
        {"the properties' size past the end of their parent",
         PatchedBig(avif, ipco, static_cast<unsigned>(avif.size() - ipco + 4), 4), false},
        {"the file type box's size past the end of the file", PatchedBig(avif, 0, 0x7FFF, 4), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
    ExpectEveryCutRefused("an AVIF", avif, 12);
}

// ---- Icons and cursors ----------------------------------------------------------------------

struct IconImage {
    bool png;
    unsigned width;
    unsigned height;
};

// An icon directory with one entry per image (its directory sizes 0, for 256), then each image:
// a PNG's signature and header chunk, or a bitmap info header (whose height counts the mask too)
// and 16 bytes.
static Bytes MakeIcon(const std::vector<IconImage>& images, unsigned type = 1)
{
    Bytes b(6 + 16 * images.size(), 0);
    PutLittle(&b, 2, type, 2);
    PutLittle(&b, 4, static_cast<unsigned>(images.size()), 2);
    for (size_t i = 0; i < images.size(); ++i) {
        Bytes image;
        if (images[i].png) {
            image = MakePng(images[i].width, images[i].height);
        } else {
            // The image in an icon has no file header, so its info header starts at once. Its
            // height is twice the picture's, for the colour rows and the mask rows: 32 x 32 is
            // stored as 32 x 64.
            image.assign(40 + 16, 0);
            PutLittle(&image, 0, 40, 4);
            PutLittle(&image, 4, images[i].width, 4);
            PutLittle(&image, 8, 2 * images[i].height, 4);
            PutLittle(&image, 12, 1, 2);
            PutLittle(&image, 14, 32, 2);
        }
        PutLittle(&b, 6 + 16 * i + 8, static_cast<unsigned>(image.size()), 4);
        // The current end of the file is where this image will go, so the entry has to be written
        // before the image is added. With two images the directory takes 38 bytes, and the second
        // image starts at 38 + 56 = 94.
        PutLittle(&b, 6 + 16 * i + 12, static_cast<unsigned>(b.size()), 4);
        Append(&b, image);
    }
    return b;
}

TEST(PictureHeaderAcceptable, IconImagesClaimSizesWithinTheLimits)
{
    const Bytes icon = MakeIcon({{false, 32, 32}, {true, 256, 256}});
    // The sizes come from the images themselves, as the directory's are 0 here. A picture 32,768
    // high is stored as 65,536 rows with its mask. The cut leaves 15 bytes of the PNG, short of
    // its width, so no size is read and the file passes; OleDecoderMayRead is the stricter of the
    // two about directories.
    struct Case {
        const char* name;
        Bytes bytes;
        bool acceptable;
    } cases[] = {
        {"an icon of a 32 x 32 bitmap and a 256 x 256 PNG", icon, true},
        {"a cursor of a 32 x 32 bitmap", MakeIcon({{false, 32, 32}}, 2), true},
        {"a PNG image of 20,000 x 20,000", MakeIcon({{false, 32, 32}, {true, 20000, 20000}}), false},
        {"a PNG image 32,768 wide", MakeIcon({{true, 32768, 1}}), false},
        {"a bitmap image 100,000 wide", MakeIcon({{false, 100000, 16}}), false},
        {"a bitmap image whose height with its mask is 65,536 rows", MakeIcon({{false, 16, 32768}}), false},
        {"a bitmap image at the largest size", MakeIcon({{false, 8192, 8192}}), true},
        // A directory or an image cut short is the decoders' to judge; what cannot be read claims
        // nothing.
        {"a directory of 3 entries in room for 2", Patched(icon, 4, 3, 2), true},
        {"cut inside the PNG's header chunk", Cut(icon, icon.size() - 30), true},
        {"a PNG image said to lie past the end", Patched(icon, 6 + 16 + 12, 0xFFFFFFF0u, 4), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.acceptable, Acceptable(c.bytes)) << c.name;
    }
}

// ---- The format told apart ------------------------------------------------------------------

TEST(PictureHeaderFormat, TellsEachFormatApartByItsFirstBytes)
{
    // Telling the format is apart from accepting the file: a HEIC whose first box runs past the
    // end is still named, though it would be refused. A generic major brand is settled by the
    // compatible ones, where an AV1 brand makes it AVIF. The number 0x45564157 spells WAVE in
    // little-endian order, so RIFF alone does not make a WebP. An unknown format has an empty
    // name, not a null one.
    struct Case {
        const char* name;
        Bytes bytes;
        PictureFormat format;
        const char* formatName;
    } cases[] = {
        {"a bitmap", MakeBitmap({4, 4, 24, 0, 0, 0}), PICTURE_FORMAT_BITMAP, "bmp"},
        {"a GIF", MakeGif(4, 4, {{4, 4}}), PICTURE_FORMAT_GIF, "gif"},
        {"a JPEG", MakeJpeg(4, 4), PICTURE_FORMAT_JPEG, "jpeg"},
        {"an enhanced metafile", MakeEnhancedMetafile(), PICTURE_FORMAT_ENHANCED_METAFILE, "emf"},
        {"a placeable metafile", MakePlaceableMetafile(), PICTURE_FORMAT_PLACEABLE_METAFILE, "wmf"},
        {"a TIFF", MakeTiff(), PICTURE_FORMAT_TIFF, "tiff"},
        {"a PNG", MakePng(4, 4), PICTURE_FORMAT_PNG, "png"},
        {"a WebP", Riff(Chunk("VP8L", LosslessFrame(4, 4))), PICTURE_FORMAT_WEBP, "webp"},
        {"an AVIF", MakeHeif("avif", {}, {{4, 4}}), PICTURE_FORMAT_AVIF, "avif"},
        {"a generic HEIF file with an AV1 brand", MakeHeif("mif1", {"miaf", "avif"}, {{4, 4}}), PICTURE_FORMAT_AVIF,
         "avif"},
        {"a HEIC", MakeHeif("heic", {"mif1"}, {{4, 4}}), PICTURE_FORMAT_HEIF, "heif"},
        {"a generic HEIF file", MakeHeif("mif1", {"miaf"}, {{4, 4}}), PICTURE_FORMAT_HEIF, "heif"},
        {"a HEIC whose file type box runs past the end", PatchedBig(MakeHeif("heic", {}, {{4, 4}}), 0, 0x7FFF, 4),
         PICTURE_FORMAT_HEIF, "heif"},
        {"an MP4 video", FileType("isom", {"iso2", "mp41"}), PICTURE_FORMAT_UNKNOWN, ""},
        {"an icon", MakeIcon({{false, 4, 4}}), PICTURE_FORMAT_ICON, "ico"},
        {"a cursor", MakeIcon({{false, 4, 4}}, 2), PICTURE_FORMAT_ICON, "ico"},
        {"an icon directory of 0 entries", Patched(MakeIcon({{false, 4, 4}}), 4, 0, 2), PICTURE_FORMAT_UNKNOWN, ""},
        {"a RIFF wave", Patched(Riff(Bytes()), 8, 0x45564157, 4), PICTURE_FORMAT_UNKNOWN, ""},
        {"text", Text("Not a picture."), PICTURE_FORMAT_UNKNOWN, ""},
        {"nothing", Bytes(), PICTURE_FORMAT_UNKNOWN, ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size() + 1]);
        if (!c.bytes.empty()) memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        const PictureFormat format = PictureHeaderFormat(exact.get(), c.bytes.size());
        EXPECT_EQ(c.format, format) << c.name;
        EXPECT_STREQ(c.formatName, PictureFormatName(format)) << c.name;
    }
}
