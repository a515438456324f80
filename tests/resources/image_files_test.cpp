// The committed icon and texture files: every stated size, depth and header field, and their looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "resource_reader.h"

namespace {

// Checks the icon and the texture as raw bytes, reading header fields and pixels at computed
// offsets. Tests load their file afresh and share only constant tables, so they can run in any
// order. Before touching an image's pixels they work out where its parts begin and end and assert
// that this fits the file, because the accessors get bare offsets. Icon tests go from the
// directory to the single images; texture tests go from the header to brightness and seams, which
// TextureLevel, ColumnStep and RowStep measure.
const std::string RESOURCE_DIR = TARVEL_RESOURCE_DIR;

// Blue, green, red of the standard 16-colour palette.
const std::uint8_t STANDARD_PALETTE[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0x80, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};

const std::size_t ICON_IMAGES = 4;
// 6 bytes of header and 16 for each image, 70 in total; the first image is expected to start right
// there.
const std::size_t ICON_DIRECTORY_BYTES = 6 + 16 * ICON_IMAGES;
// Zero can serve as the marker because no real image is empty.
const std::uint32_t ANY_SIZE = 0;

struct IconEntryCase {
    // The true size in pixels; the directory test reduces it to a byte, in which 256 becomes 0.
    int size;
    int colours;  // the directory's colour count: 0 above 255
    int bitsPerPixel;
    std::uint32_t bytes;  // ANY_SIZE for the PNG, whose size is its compressor's
    std::uint64_t fnv1a;  // of the image's bytes as first released; 0 for the images added later
};

// The 16-colour 32 and 16 of the first release, unchanged, then the 32-bit 48 and 256.
const IconEntryCase ICON_ENTRIES[ICON_IMAGES] = {
    {32, 16, 4, 744, 0x926f0650a891a7e1u},
    {16, 16, 4, 296, 0x0ea8ef648329f046u},
    {48, 0, 32, 40 + 48 * 48 * 4 + 8 * 48, 0},
    {256, 0, 32, ANY_SIZE, 0},
};
// Counts the leading rows of ICON_ENTRIES that have a palette and a hash. The loops over these
// images start at 0, so new images have to go after them.
const std::size_t SIXTEEN_COLOUR_IMAGES = 2;
// The same levels as black and the greys in STANDARD_PALETTE, so the 48-pixel image is held to the
// shades of the smaller ones.
const std::uint8_t ICON_GREY_LEVELS[] = {0x00, 0x80, 0xC0, 0xFF};
const std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

const int TEXTURE_WIDTH = 140;
const int TEXTURE_HEIGHT = 70;
// The two headers come to 54 bytes, the value the bfOffBits row below expects; with no colour
// table the pixels follow at once.
const std::size_t TEXTURE_PIXELS_AT = 14 + 40;

// The test reads a width of 2 as 16 bits and other widths as 32 bits, so a row should use 2 or 4.
struct HeaderFieldCase {
    const char* field;
    std::size_t offset;
    int width;  // bytes
    std::uint32_t expected;
};

// BITMAPFILEHEADER, then BITMAPINFOHEADER from offset 14.
const HeaderFieldCase TEXTURE_HEADER[] = {
    {"bfType", 0, 2, 0x4D42},  // "BM"
    {"bfSize", 2, 4, 14 + 39240},
    {"bfOffBits", 10, 4, 54},
    {"biSize", 14, 4, 40},
    {"biWidth", 18, 4, 140},
    {"biHeight (positive: bottom-up)", 22, 4, 70},
    {"biPlanes", 26, 2, 1},
    {"biBitCount", 28, 2, 32},
    {"biCompression (BI_RGB)", 30, 4, 0},
    {"biSizeImage", 34, 4, 39200},
    {"biXPelsPerMeter", 38, 4, 2835},
    {"biYPelsPerMeter", 42, 4, 2835},
    {"biClrUsed (no colour table)", 46, 4, 0},
    {"biClrImportant", 50, 4, 0},
};

// Returns a value, so it can report an unreadable file only with EXPECT and then carries on. The
// texture tests therefore assert the size before they index the result.
Bytes ReadResourceFile(const char* name)
{
    Bytes contents;
    EXPECT_TRUE(ReadBytes(RESOURCE_DIR + "/" + name, &contents)) << "cannot read resources/" << name;
    return contents;
}

// PNG stores numbers with the high byte first, unlike the ICO and BMP fields: 00 00 01 00 is 256.
// The caller must make sure that at + 3 is inside the data.
std::uint32_t Big32At(const Bytes& data, std::size_t at)
{
    // The bytes are widened first, as a uint8_t would be promoted to a signed int, which cannot
    // hold a top byte of 0x80 or more shifted by 24.
    return static_cast<std::uint32_t>(data[at]) << 24 | static_cast<std::uint32_t>(data[at + 1]) << 16 |
           static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

// Hashes count bytes from the given offset, which the caller must have checked against the size. A
// count of 0 gives the starting value.
std::uint64_t Fnv1a(const Bytes& data, std::size_t from, std::size_t count)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = from; i < from + count; ++i) {
        // The exclusive or comes before the multiplication, which is what makes this FNV-1a and
        // not FNV-1; the stored hashes depend on it. The product wraps modulo 2^64, as unsigned
        // arithmetic does.
        hash = (hash ^ data[i]) * 0x100000001b3u;
    }
    return hash;
}

// The icon file, with its directory whole; the images' offsets from the directory.
Bytes ReadIconFile()
{
    Bytes ico = ReadResourceFile("puzzle.ico");
    EXPECT_GE(ico.size(), ICON_DIRECTORY_BYTES) << "shorter than its directory";
    // Fills a short or unreadable file with zeros up to 70 bytes, so directory reads stay in range
    // after the failure above. A longer file keeps its length.
    ico.resize(std::max(ico.size(), ICON_DIRECTORY_BYTES));
    return ico;
}

// Images count from 0, so image 2 has its offset at 6 + 32 + 12 = 50. The value comes from the
// file as it stands, and callers compare it with the file's size before use.
std::size_t ImageOffset(const Bytes& ico, std::size_t image)
{
    return U32At(ico, 6 + 16 * image + 12);
}

// The BITMAPINFOHEADER of an icon image: its height counts the colour rows and the mask's.
void ExpectIconBitmapHeader(const Bytes& ico, std::size_t at, int size, int bitsPerPixel)
{
    EXPECT_EQ(U32At(ico, at), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(U32At(ico, at + 4), static_cast<std::uint32_t>(size));
    // A 32-pixel image therefore states a height of 64, although it has only 32 rows of colour.
    EXPECT_EQ(U32At(ico, at + 8), static_cast<std::uint32_t>(2 * size)) << "height counts colour and mask";
    EXPECT_EQ(U16At(ico, at + 12), 1) << "planes";
    EXPECT_EQ(U16At(ico, at + 14), bitsPerPixel) << "bits per pixel";
    EXPECT_EQ(U32At(ico, at + 16), 0u) << "BI_RGB";
}

// True for the indices 0, 7, 8 and 15. Black counts as grey here, so a caller that wants it apart
// must test for index 0 first.
bool IsGreyPaletteIndex(int index)
{
    const std::uint8_t* colour = STANDARD_PALETTE[index];
    return colour[0] == colour[1] && colour[1] == colour[2];
}

// The level of a texture pixel, x from the left and y from the top.
int TextureLevel(const Bytes& bmp, int x, int y)
{
    // Rows are stored bottom-up, so y is turned over: the top left pixel is in stored row 69, at
    // 54 + 69 * 140 * 4 = 38694, and the bottom left one is at 54.
    const std::size_t at =
        TEXTURE_PIXELS_AT + static_cast<std::size_t>(((TEXTURE_HEIGHT - 1 - y) * TEXTURE_WIDTH + x) * 4);
    // The whole-number mean of blue, green and red; the fourth byte is left out.
    return (bmp[at] + bmp[at + 1] + bmp[at + 2]) / 3;
}

// The mean absolute difference between two columns, taken row by row. The columns need not be
// neighbours, which lets the tiling test pass the last and the first.
double ColumnStep(const Bytes& bmp, int left, int right)
{
    int sum = 0;
    for (int y = 0; y < TEXTURE_HEIGHT; ++y) {
        sum += std::abs(TextureLevel(bmp, left, y) - TextureLevel(bmp, right, y));
    }
    return static_cast<double>(sum) / TEXTURE_HEIGHT;
}

// The same measure for two rows, averaged over the width.
double RowStep(const Bytes& bmp, int top, int bottom)
{
    int sum = 0;
    for (int x = 0; x < TEXTURE_WIDTH; ++x) {
        sum += std::abs(TextureLevel(bmp, x, top) - TextureLevel(bmp, x, bottom));
    }
    return static_cast<double>(sum) / TEXTURE_WIDTH;
}

TEST(IconFile, DirectoryListsTheFourImagesBackToBack)
{
    const Bytes ico = ReadIconFile();
    EXPECT_EQ(U16At(ico, 0), 0);
    EXPECT_EQ(U16At(ico, 2), 1) << "type 1 is an icon";
    ASSERT_EQ(U16At(ico, 4), ICON_IMAGES);

    // Runs along with the directory: 70, then 70 + 744 = 814, then 814 + 296 = 1110, then 1110 +
    // 9640 = 10750 for the PNG. A gap or an overlap shows up as a wrong offset.
    std::uint32_t expectedOffset = static_cast<std::uint32_t>(ICON_DIRECTORY_BYTES);
    for (std::size_t i = 0; i < ICON_IMAGES; ++i) {
        const IconEntryCase& expected = ICON_ENTRIES[i];
        const std::size_t entry = 6 + 16 * i;
        SCOPED_TRACE("image " + std::to_string(i + 1) + ", " + std::to_string(expected.size) + " pixels");
        EXPECT_EQ(ico[entry], expected.size & 0xFF) << "width (0 for 256)";
        EXPECT_EQ(ico[entry + 1], expected.size & 0xFF) << "height (0 for 256)";
        EXPECT_EQ(ico[entry + 2], expected.colours) << "colour count";
        EXPECT_EQ(ico[entry + 3], 0);
        EXPECT_EQ(U16At(ico, entry + 4), 1) << "planes";
        EXPECT_EQ(U16At(ico, entry + 6), expected.bitsPerPixel) << "bits per pixel";
        // The running offset uses the length the file states, because the table has no fixed
        // length for the PNG.
        const std::uint32_t bytes = U32At(ico, entry + 8);
        if (expected.bytes != ANY_SIZE) {
            EXPECT_EQ(bytes, expected.bytes);
        }
        EXPECT_EQ(U32At(ico, entry + 12), expectedOffset);
        expectedOffset += bytes;
    }
    // After the last image the sum must equal the file's size, which confirms the PNG's length
    // without knowing it beforehand.
    EXPECT_EQ(ico.size(), expectedOffset) << "nothing after the last image";
}

TEST(IconFile, SixteenColourImagesAreThoseOfTheFirstRelease)
{
    const Bytes ico = ReadIconFile();
    for (std::size_t i = 0; i < SIXTEEN_COLOUR_IMAGES; ++i) {
        const IconEntryCase& expected = ICON_ENTRIES[i];
        SCOPED_TRACE(std::to_string(expected.size) + "-pixel image");
        const std::size_t at = ImageOffset(ico, i);
        ASSERT_LE(at + expected.bytes, ico.size());
        // The hash covers the header, palette and mask along with the pixels, so re-saving the
        // same picture with a different header fails too.
        EXPECT_EQ(Fnv1a(ico, at, expected.bytes), expected.fnv1a) << "the image's bytes changed";
    }
}

// Derives the image's layout from its size and walks its parts in turn. For 32 pixels that is 40 +
// 64 + 512 + 128 = 744 bytes, for 16 pixels 40 + 64 + 128 + 64 = 296.
TEST(IconFile, SixteenColourImagesAreGreyShapesOnBlackWithAClearMask)
{
    const Bytes ico = ReadIconFile();
    for (std::size_t i = 0; i < SIXTEEN_COLOUR_IMAGES; ++i) {
        const IconEntryCase& expected = ICON_ENTRIES[i];
        SCOPED_TRACE(std::to_string(expected.size) + "-pixel image");
        const int size = expected.size;
        const std::size_t at = ImageOffset(ico, i);
        // Two pixels share a byte. Rows of 16 and 8 bytes are already multiples of 4, so there is
        // no padding to add for these sizes.
        const std::size_t colourBytes = static_cast<std::size_t>(size * size / 2);
        // The mask has one bit per pixel, with rows rounded up to 4 bytes: 16 pixels need 2 bytes
        // but take (16 + 31) / 32 * 4 = 4.
        const std::size_t maskRowBytes = static_cast<std::size_t>((size + 31) / 32 * 4);
        const std::size_t paletteAt = at + 40;
        const std::size_t colourAt = paletteAt + 16 * 4;
        const std::size_t maskAt = colourAt + colourBytes;
        const std::size_t end = maskAt + maskRowBytes * static_cast<std::size_t>(size);
        ASSERT_EQ(end - at, expected.bytes) << "header, palette, colour and mask make up the image";
        // The indexing below relies on this bound, while the assertion before it shows that the
        // layout accounts for the whole image.
        ASSERT_LE(end, ico.size());

        ExpectIconBitmapHeader(ico, at, size, 4);

        for (int index = 0; index < 16; ++index) {
            const std::size_t colour = paletteAt + static_cast<std::size_t>(4 * index);
            EXPECT_EQ(ico[colour], STANDARD_PALETTE[index][0]) << "blue of colour " << index;
            EXPECT_EQ(ico[colour + 1], STANDARD_PALETTE[index][1]) << "green of colour " << index;
            EXPECT_EQ(ico[colour + 2], STANDARD_PALETTE[index][2]) << "red of colour " << index;
            EXPECT_EQ(ico[colour + 3], 0) << "reserved byte of colour " << index;
        }

        int black = 0;
        int grey = 0;
        int coloured = 0;
        for (std::size_t byte = colourAt; byte < maskAt; ++byte) {
            // The high and the low half of the byte are one pixel each. Their order does not
            // matter, as they are only counted.
            for (int index : {ico[byte] >> 4, ico[byte] & 0x0F}) {
                // Black has to be tested first, because IsGreyPaletteIndex is true for it as well.
                if (index == 0) {
                    ++black;
                } else if (IsGreyPaletteIndex(index)) {
                    ++grey;
                } else {
                    ++coloured;
                }
            }
        }
        EXPECT_EQ(coloured, 0) << "pixels outside black and the greys";
        EXPECT_GT(black, 0) << "no black ground";
        // More than a quarter of the pixels: over 256 of 1024 in the larger image, over 64 of 256
        // in the smaller.
        EXPECT_GT(grey, size * size / 4) << "too little grey to show the pieces";

        const std::size_t maskBytes = maskRowBytes * static_cast<std::size_t>(size);
        const bool maskClear = std::all_of(ico.begin() + static_cast<std::ptrdiff_t>(maskAt),
                                           ico.begin() + static_cast<std::ptrdiff_t>(maskAt + maskBytes),
                                           [](std::uint8_t bits) { return bits == 0; });
        EXPECT_TRUE(maskClear) << "a set mask bit makes a pixel transparent";
    }
}

TEST(IconFile, FortyEightPixelImageIsOpaqueGreyOn32BitsWithAClearMask)
{
    const Bytes ico = ReadIconFile();
    const int size = 48;
    const std::size_t at = ImageOffset(ico, 2);
    // With 32 bits per pixel there is no palette, so the colours follow the 40-byte header
    // directly.
    const std::size_t colourAt = at + 40;
    const std::size_t maskAt = colourAt + static_cast<std::size_t>(size * size * 4);
    // A mask row of 48 bits fills 6 bytes and is padded to 8, so the image has 40 + 9216 + 384 =
    // 9640 bytes.
    const std::size_t end = maskAt + 8 * static_cast<std::size_t>(size);
    ASSERT_EQ(end - at, ICON_ENTRIES[2].bytes) << "header, pixels and mask make up the image";
    ASSERT_LE(end, ico.size());

    ExpectIconBitmapHeader(ico, at, size, 32);
    EXPECT_EQ(U32At(ico, at + 32), 0u) << "no colour table";

    int black = 0;
    int grey = 0;
    int other = 0;
    int notOpaque = 0;
    for (std::size_t pixel = colourAt; pixel < maskAt; pixel += 4) {
        // Blue stands for the level; the test below requires green and red to equal it before the
        // pixel counts as black or grey.
        const std::uint8_t level = ico[pixel];
        const bool isIconGrey =
            std::find(std::begin(ICON_GREY_LEVELS), std::end(ICON_GREY_LEVELS), level) != std::end(ICON_GREY_LEVELS);
        if (ico[pixel + 1] != level || ico[pixel + 2] != level || !isIconGrey) {
            ++other;
        } else if (level == 0) {
            ++black;
        } else {
            ++grey;
        }
        // The comparison adds 0 or 1. It stands outside the branches so that pixels already
        // counted as other have their alpha checked too.
        notOpaque += ico[pixel + 3] != 255;
    }
    EXPECT_EQ(other, 0) << "pixels outside black and the icon's three greys";
    EXPECT_EQ(notOpaque, 0) << "pixels whose alpha is not 255";
    EXPECT_GT(black, 0) << "no black ground";
    EXPECT_GT(grey, size * size / 4) << "too little grey to show the pieces";
    EXPECT_TRUE(std::all_of(ico.begin() + static_cast<std::ptrdiff_t>(maskAt),
                            ico.begin() + static_cast<std::ptrdiff_t>(end),
                            [](std::uint8_t bits) { return bits == 0; }))
        << "a set mask bit makes a pixel transparent";
}

// Windows reads a 256-pixel image stored as a PNG; tests/resources/icon_pixels.py decodes it.
TEST(IconFile, LargestImageIsA256PixelRgbaPng)
{
    const Bytes ico = ReadIconFile();
    const std::size_t at = ImageOffset(ico, 3);
    // The signature, the chunk's length and type, its 13 bytes of data and its checksum make 33
    // bytes. This one bound covers the reads below, which stop short of the checksum.
    const std::size_t headerEnd = at + 8 + 8 + 13 + 4;
    ASSERT_LE(headerEnd, ico.size());
    EXPECT_TRUE(
        std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), ico.begin() + static_cast<std::ptrdiff_t>(at)))
        << "PNG signature";
    // Offsets below count from the chunk: length at 0, type at 4 and data from 8, which puts the
    // width at 8 and the last field, interlacing, at 20.
    const std::size_t chunk = at + 8;
    EXPECT_EQ(Big32At(ico, chunk), 13u) << "IHDR's length";
    EXPECT_EQ(std::string(ico.begin() + static_cast<std::ptrdiff_t>(chunk + 4),
                          ico.begin() + static_cast<std::ptrdiff_t>(chunk + 8)),
              "IHDR")
        << "the first chunk";
    EXPECT_EQ(Big32At(ico, chunk + 8), 256u) << "width";
    EXPECT_EQ(Big32At(ico, chunk + 12), 256u) << "height";
    EXPECT_EQ(ico[chunk + 16], 8) << "bits per channel";
    EXPECT_EQ(ico[chunk + 17], 6) << "colour type: RGB and alpha";
    EXPECT_EQ(ico[chunk + 18], 0) << "compression";
    EXPECT_EQ(ico[chunk + 19], 0) << "filter method";
    EXPECT_EQ(ico[chunk + 20], 0) << "not interlaced";
}

TEST(TextureFile, HeadersDescribeA140By70BottomUp32BitDib)
{
    const Bytes bmp = ReadResourceFile("jigsaw.bmp");
    // Fatal, since an exact size is what keeps the table's offsets, up to 50 + 4, inside the file.
    ASSERT_EQ(bmp.size(), 14u + 39240u) << "file header, then 39,240 bytes of DIB";
    for (const HeaderFieldCase& field : TEXTURE_HEADER) {
        const std::uint32_t actual = field.width == 2 ? U16At(bmp, field.offset) : U32At(bmp, field.offset);
        EXPECT_EQ(actual, field.expected) << field.field;
    }
}

TEST(TextureFile, PixelsAreGreyAndOpaque)
{
    const Bytes bmp = ReadResourceFile("jigsaw.bmp");
    ASSERT_EQ(bmp.size(), TEXTURE_PIXELS_AT + 39200u);
    int notGrey = 0;
    int notOpaque = 0;
    // Takes the 9800 pixels in stored order, as position plays no part here.
    for (std::size_t at = TEXTURE_PIXELS_AT; at < bmp.size(); at += 4) {
        const int blue = bmp[at];
        const int green = bmp[at + 1];
        const int red = bmp[at + 2];
        // A spread of 3 between the largest and smallest colour byte is still grey: 60, 62, 63
        // passes and 60, 62, 64 does not.
        if (std::max({blue, green, red}) - std::min({blue, green, red}) > 3) {
            ++notGrey;
        }
        if (bmp[at + 3] != 255) {
            ++notOpaque;
        }
    }
    EXPECT_EQ(notGrey, 0) << "pixels whose colour bytes differ by more than 3";
    EXPECT_EQ(notOpaque, 0) << "pixels whose fourth byte is not 255";
}

TEST(TextureFile, IsDarkOnTheWholeWithAVisiblePattern)
{
    const Bytes bmp = ReadResourceFile("jigsaw.bmp");
    ASSERT_EQ(bmp.size(), TEXTURE_PIXELS_AT + 39200u);
    long sum = 0;
    // The two extremes start at opposite ends of the range, so the first pixel replaces or equals
    // both.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < TEXTURE_HEIGHT; ++y) {
        for (int x = 0; x < TEXTURE_WIDTH; ++x) {
            const int level = TextureLevel(bmp, x, y);
            sum += level;
            darkest = std::min(darkest, level);
            lightest = std::max(lightest, level);
        }
    }
    // The sum is converted before dividing, so the mean keeps its fraction for the comparison with
    // 50 and 60.
    const double mean = static_cast<double>(sum) / (TEXTURE_WIDTH * TEXTURE_HEIGHT);
    EXPECT_GE(mean, 50.0);
    EXPECT_LE(mean, 60.0);
    EXPECT_GE(lightest - darkest, 40) << "too flat to show pieces";
}

// Repeated edge to edge, the step from the last column (row) to the first must look like any step inside.
TEST(TextureFile, EdgesMeetWhenTiled)
{
    const Bytes bmp = ReadResourceFile("jigsaw.bmp");
    ASSERT_EQ(bmp.size(), TEXTURE_PIXELS_AT + 39200u);
    // The limit is taken from the texture itself, so a coarser pattern also allows a larger step
    // at the seam.
    double largestColumnStep = 0;
    // Covers the 139 neighbouring pairs inside the texture. The pair that wraps round is left out,
    // as including it would make the seam check below pass by definition.
    for (int x = 0; x + 1 < TEXTURE_WIDTH; ++x) {
        largestColumnStep = std::max(largestColumnStep, ColumnStep(bmp, x, x + 1));
    }
    double largestRowStep = 0;
    for (int y = 0; y + 1 < TEXTURE_HEIGHT; ++y) {
        largestRowStep = std::max(largestRowStep, RowStep(bmp, y, y + 1));
    }
    // Column 139 meets column 0 when copies lie side by side, and row 69 meets row 0 when they are
    // stacked, so these are the two seams to measure.
    EXPECT_LE(ColumnStep(bmp, TEXTURE_WIDTH - 1, 0), largestColumnStep) << "seam between right and left edges";
    EXPECT_LE(RowStep(bmp, TEXTURE_HEIGHT - 1, 0), largestRowStep) << "seam between bottom and top edges";
}

}  // namespace
