// The committed icon and texture files: every stated size, depth and header field, and their looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "resource_reader.h"

namespace {

const std::string RESOURCE_DIR = TARVEL_RESOURCE_DIR;

// Blue, green, red of the standard 16-colour palette.
const std::uint8_t STANDARD_PALETTE[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0x80, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};

struct IconEntryCase {
    int size;
    std::uint32_t bytes;
};

const IconEntryCase ICON_ENTRIES[] = {
    {32, 744},
    {16, 296},
};

const int TEXTURE_WIDTH = 140;
const int TEXTURE_HEIGHT = 70;
const std::size_t TEXTURE_PIXELS_AT = 14 + 40;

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

Bytes ReadResourceFile(const char* name)
{
    Bytes contents;
    EXPECT_TRUE(ReadBytes(RESOURCE_DIR + "/" + name, &contents)) << "cannot read resources/" << name;
    return contents;
}

bool IsGreyPaletteIndex(int index)
{
    const std::uint8_t* colour = STANDARD_PALETTE[index];
    return colour[0] == colour[1] && colour[1] == colour[2];
}

// The level of a texture pixel, x from the left and y from the top.
int TextureLevel(const Bytes& bmp, int x, int y)
{
    const std::size_t at =
        TEXTURE_PIXELS_AT + static_cast<std::size_t>(((TEXTURE_HEIGHT - 1 - y) * TEXTURE_WIDTH + x) * 4);
    return (bmp[at] + bmp[at + 1] + bmp[at + 2]) / 3;
}

double ColumnStep(const Bytes& bmp, int left, int right)
{
    int sum = 0;
    for (int y = 0; y < TEXTURE_HEIGHT; ++y) {
        sum += std::abs(TextureLevel(bmp, left, y) - TextureLevel(bmp, right, y));
    }
    return static_cast<double>(sum) / TEXTURE_HEIGHT;
}

double RowStep(const Bytes& bmp, int top, int bottom)
{
    int sum = 0;
    for (int x = 0; x < TEXTURE_WIDTH; ++x) {
        sum += std::abs(TextureLevel(bmp, x, top) - TextureLevel(bmp, x, bottom));
    }
    return static_cast<double>(sum) / TEXTURE_WIDTH;
}

TEST(IconFile, DirectoryListsA32And16PixelSixteenColourImageBackToBack)
{
    const Bytes ico = ReadResourceFile("puzzle.ico");
    const std::size_t count = sizeof ICON_ENTRIES / sizeof ICON_ENTRIES[0];
    ASSERT_GE(ico.size(), 6 + 16 * count);
    EXPECT_EQ(U16At(ico, 0), 0);
    EXPECT_EQ(U16At(ico, 2), 1) << "type 1 is an icon";
    ASSERT_EQ(U16At(ico, 4), count);

    std::uint32_t expectedOffset = static_cast<std::uint32_t>(6 + 16 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const IconEntryCase& expected = ICON_ENTRIES[i];
        const std::size_t entry = 6 + 16 * i;
        SCOPED_TRACE("image " + std::to_string(i + 1) + ", " + std::to_string(expected.size) + " pixels");
        EXPECT_EQ(ico[entry], expected.size);
        EXPECT_EQ(ico[entry + 1], expected.size);
        EXPECT_EQ(ico[entry + 2], 16) << "colour count";
        EXPECT_EQ(ico[entry + 3], 0);
        EXPECT_EQ(U16At(ico, entry + 4), 1) << "planes";
        EXPECT_EQ(U16At(ico, entry + 6), 4) << "bits per pixel";
        EXPECT_EQ(U32At(ico, entry + 8), expected.bytes);
        EXPECT_EQ(U32At(ico, entry + 12), expectedOffset);
        expectedOffset += expected.bytes;
    }
    EXPECT_EQ(ico.size(), expectedOffset) << "nothing after the last image";
}

TEST(IconFile, ImagesAreGreyShapesOnBlackWithAClearMask)
{
    const Bytes ico = ReadResourceFile("puzzle.ico");
    std::size_t at = 6 + 16 * (sizeof ICON_ENTRIES / sizeof ICON_ENTRIES[0]);
    for (const IconEntryCase& expected : ICON_ENTRIES) {
        SCOPED_TRACE(std::to_string(expected.size) + "-pixel image");
        const int size = expected.size;
        const std::size_t colourBytes = static_cast<std::size_t>(size * size / 2);
        const std::size_t maskRowBytes = static_cast<std::size_t>((size + 31) / 32 * 4);
        const std::size_t paletteAt = at + 40;
        const std::size_t colourAt = paletteAt + 16 * 4;
        const std::size_t maskAt = colourAt + colourBytes;
        const std::size_t end = maskAt + maskRowBytes * static_cast<std::size_t>(size);
        ASSERT_EQ(end - at, expected.bytes) << "header, palette, colour and mask make up the image";
        ASSERT_LE(end, ico.size());

        EXPECT_EQ(U32At(ico, at), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(U32At(ico, at + 4), static_cast<std::uint32_t>(size));
        EXPECT_EQ(U32At(ico, at + 8), static_cast<std::uint32_t>(2 * size)) << "height counts colour and mask";
        EXPECT_EQ(U16At(ico, at + 12), 1) << "planes";
        EXPECT_EQ(U16At(ico, at + 14), 4) << "bits per pixel";
        EXPECT_EQ(U32At(ico, at + 16), 0u) << "BI_RGB";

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
        for (std::size_t i = 0; i < colourBytes; ++i) {
            for (int index : {ico[colourAt + i] >> 4, ico[colourAt + i] & 0x0F}) {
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
        EXPECT_GT(grey, size * size / 4) << "too little grey to show the pieces";

        const std::size_t maskBytes = maskRowBytes * static_cast<std::size_t>(size);
        const bool maskClear = std::all_of(ico.begin() + static_cast<std::ptrdiff_t>(maskAt),
                                           ico.begin() + static_cast<std::ptrdiff_t>(maskAt + maskBytes),
                                           [](std::uint8_t bits) { return bits == 0; });
        EXPECT_TRUE(maskClear) << "a set mask bit makes a pixel transparent";
        at = end;
    }
}

TEST(TextureFile, HeadersDescribeA140By70BottomUp32BitDib)
{
    const Bytes bmp = ReadResourceFile("jigsaw.bmp");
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
    for (std::size_t at = TEXTURE_PIXELS_AT; at < bmp.size(); at += 4) {
        const int blue = bmp[at];
        const int green = bmp[at + 1];
        const int red = bmp[at + 2];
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
    double largestColumnStep = 0;
    for (int x = 0; x + 1 < TEXTURE_WIDTH; ++x) {
        largestColumnStep = std::max(largestColumnStep, ColumnStep(bmp, x, x + 1));
    }
    double largestRowStep = 0;
    for (int y = 0; y + 1 < TEXTURE_HEIGHT; ++y) {
        largestRowStep = std::max(largestRowStep, RowStep(bmp, y, y + 1));
    }
    EXPECT_LE(ColumnStep(bmp, TEXTURE_WIDTH - 1, 0), largestColumnStep) << "seam between right and left edges";
    EXPECT_LE(RowStep(bmp, TEXTURE_HEIGHT - 1, 0), largestRowStep) << "seam between bottom and top edges";
}

}  // namespace
