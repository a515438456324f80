// Draws the program icon and the background texture and writes them as puzzle.ico and jigsaw.bmp;
// with --hicolor, writes the icon as PNG files of the sizes a Linux desktop's icon theme holds.
// The icon file's 48 and 256 images are those PNG icons' pixels.
// Every step works in integers, so any build of this tool writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::uint8_t> Bytes;

const char* const ICON_FILE_NAME = "puzzle.ico";
const char* const TEXTURE_FILE_NAME = "jigsaw.bmp";
// The PNG icons are named tarvel-shuffle-SIZE.png.
const char* const HICOLOR_ICON_PREFIX = "tarvel-shuffle-";
const int HICOLOR_SIZES[] = {16, 32, 48, 256};

// Shapes are sampled on a grid this many times finer than the pixels; the texture averages the samples.
const int SUBSAMPLES = 4;
const int NO_PIECE = -1;

const int TEXTURE_WIDTH = 140;
const int TEXTURE_HEIGHT = 70;
const int PIXELS_PER_METRE = 2835;

// The standard 16-colour palette as blue, green, red; the icons draw with its black and greys only.
const std::uint8_t STANDARD_PALETTE[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0x80, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0}, {0x00, 0x00, 0xFF}, {0x00, 0xFF, 0x00}, {0x00, 0xFF, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF},
};
const int ICON_GREY_INDEXES[] = {0, 7, 8, 15};

// A field of square jigsaw pieces; lengths are in subsamples.
struct PieceField {
    int originX;
    int originY;
    int cellSize;
    int columns;
    int rows;
    bool wraps;  // repeats edge to edge, so the pieces on one border lock into those on the other
    int knobRadius;
    int knobReach;  // from the edge to the knob's centre
    int neckHalfWidth;
};

// How a field is shaded; levels are 0 to 255.
struct PieceLook {
    int background;
    int outline;
    int outlineReach;  // subsamples from a border that still count as outline
    int bevelReach;    // 0 for flat pieces
    int highlight;     // added along borders that face up and left
    int shadow;        // taken off along borders that face down and right
    int levels[2];     // fill of pieces with horizontal and with vertical knobs
    int streakDepth;   // 0 for plain pieces
};

int Wrap(int value, int period)
{
    const int rest = value % period;
    return rest < 0 ? rest + period : rest;
}

// The knob on the border between a piece and its right-hand neighbour points right when true.
bool KnobPointsRight(int column, int row)
{
    return Wrap(column + row, 2) == 0;
}

// The knob on the border between a piece and the one below it points down when true.
bool KnobPointsDown(int column, int row)
{
    return Wrap(column + row, 2) != 0;
}

// Index of the piece in cell (column, row), or NO_PIECE beyond the edge of a field that does not wrap.
int PieceIndex(const PieceField& field, int column, int row)
{
    if (field.wraps) {
        column = Wrap(column, field.columns);
        row = Wrap(row, field.rows);
    } else if (column < 0 || row < 0 || column >= field.columns || row >= field.rows) {
        return NO_PIECE;
    }
    return row * field.columns + column;
}

// Whether a point lies in a knob that crosses a border into this cell; the arguments are doubled
// distances from the border's midpoint, across the border (into the cell) and along it.
bool InKnob(const PieceField& field, int across, int along)
{
    const int radius = 2 * field.knobRadius;
    const int reach = 2 * field.knobReach;
    const int toCentre = across - reach;
    if (toCentre * toCentre + along * along < radius * radius) {
        return true;
    }
    return across < reach && std::abs(along) < 2 * field.neckHalfWidth;
}

int PieceAt(const PieceField& field, int x, int y)
{
    const int width = field.cellSize * field.columns;
    const int height = field.cellSize * field.rows;
    int fieldX = x - field.originX;
    int fieldY = y - field.originY;
    if (field.wraps) {
        fieldX = Wrap(fieldX, width);
        fieldY = Wrap(fieldY, height);
    } else if (fieldX < 0 || fieldY < 0 || fieldX >= width || fieldY >= height) {
        return NO_PIECE;
    }
    const int column = fieldX / field.cellSize;
    const int row = fieldY / field.cellSize;
    // Doubled offsets of the sample's centre, so that both halves of a cell measure alike.
    const int cellX = 2 * (fieldX - column * field.cellSize) + 1;
    const int cellY = 2 * (fieldY - row * field.cellSize) + 1;
    const int span = 2 * field.cellSize;
    const int middle = field.cellSize;

    const int left = PieceIndex(field, column - 1, row);
    if (left != NO_PIECE && KnobPointsRight(column - 1, row) && InKnob(field, cellX, cellY - middle)) {
        return left;
    }
    const int right = PieceIndex(field, column + 1, row);
    if (right != NO_PIECE && !KnobPointsRight(column, row) && InKnob(field, span - cellX, cellY - middle)) {
        return right;
    }
    const int above = PieceIndex(field, column, row - 1);
    if (above != NO_PIECE && KnobPointsDown(column, row - 1) && InKnob(field, cellY, cellX - middle)) {
        return above;
    }
    const int below = PieceIndex(field, column, row + 1);
    if (below != NO_PIECE && !KnobPointsDown(column, row) && InKnob(field, span - cellY, cellX - middle)) {
        return below;
    }
    return PieceIndex(field, column, row);
}

// A triangle wave from -period / 2 to period / 2.
int Triangle(int position, int period)
{
    return std::abs(2 * Wrap(position, period) - period) - period / 2;
}

// Grain across a piece: two waves of 5 and 7 pixels, whose periods divide the texture's size.
int Streak(int position, int depth)
{
    const int shortWave = Triangle(position, 5 * SUBSAMPLES) * depth / (5 * SUBSAMPLES);
    const int longWave = Triangle(position + 3 * SUBSAMPLES, 7 * SUBSAMPLES) * depth / (7 * SUBSAMPLES);
    return shortWave + longWave;
}

int Clamp(int level)
{
    return level < 0 ? 0 : (level > 255 ? 255 : level);
}

int ShadeSample(const PieceField& field, const PieceLook& look, int x, int y)
{
    const int piece = PieceAt(field, x, y);
    if (piece == NO_PIECE) {
        return look.background;
    }
    const int reach = look.outlineReach;
    if (PieceAt(field, x - reach, y) != piece || PieceAt(field, x + reach, y) != piece ||
        PieceAt(field, x, y - reach) != piece || PieceAt(field, x, y + reach) != piece) {
        return look.outline;
    }
    const int column = piece % field.columns;
    const int row = piece / field.columns;
    const bool knobsAcross = Wrap(column + row, 2) == 0;
    int level = look.levels[knobsAcross ? 0 : 1];
    if (look.streakDepth != 0) {
        level += Streak(knobsAcross ? y : x, look.streakDepth);
    }
    const int bevel = look.bevelReach;
    if (bevel != 0) {
        if (PieceAt(field, x - bevel, y - bevel) != piece) {
            level += look.highlight;
        } else if (PieceAt(field, x + bevel, y + bevel) != piece) {
            level -= look.shadow;
        }
    }
    return Clamp(level);
}

// The mean level over the subsamples of one pixel.
int ShadePixel(const PieceField& field, const PieceLook& look, int pixelX, int pixelY)
{
    int sum = 0;
    for (int subY = 0; subY < SUBSAMPLES; ++subY) {
        for (int subX = 0; subX < SUBSAMPLES; ++subX) {
            sum += ShadeSample(field, look, pixelX * SUBSAMPLES + subX, pixelY * SUBSAMPLES + subY);
        }
    }
    const int count = SUBSAMPLES * SUBSAMPLES;
    return (sum + count / 2) / count;
}

// The level at the centre of one pixel: icons of four greys look crisper unsmoothed.
int ShadePixelCentre(const PieceField& field, const PieceLook& look, int pixelX, int pixelY)
{
    const int centre = SUBSAMPLES / 2;
    return ShadeSample(field, look, pixelX * SUBSAMPLES + centre, pixelY * SUBSAMPLES + centre);
}

int NearestIconGrey(int level)
{
    int best = ICON_GREY_INDEXES[0];
    int bestDistance = 256;
    for (int index : ICON_GREY_INDEXES) {
        const int distance = std::abs(STANDARD_PALETTE[index][0] - level);
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

void PutU8(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutU16(Bytes& out, unsigned value)
{
    PutU8(out, value);
    PutU8(out, value >> 8);
}

void PutU32(Bytes& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, std::uint32_t imageBytes, int pixelsPerMetre)
{
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, static_cast<unsigned>(bitsPerPixel));
    PutU32(out, 0);  // BI_RGB
    PutU32(out, imageBytes);
    PutU32(out, static_cast<std::uint32_t>(pixelsPerMetre));
    PutU32(out, static_cast<std::uint32_t>(pixelsPerMetre));
    PutU32(out, 0);  // every colour of the bit depth
    PutU32(out, 0);
}

int MaskRowBytes(int size)
{
    return (size + 31) / 32 * 4;
}

// Palette indexes of a square icon image, top row first.
typedef std::vector<int> IconPixels;

IconPixels DrawIconPieces(int size, const PieceField& field, const PieceLook& look)
{
    IconPixels pixels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels.push_back(NearestIconGrey(ShadePixelCentre(field, look, x, y)));
        }
    }
    return pixels;
}

// '.' black, '-' dark grey, '+' light grey.
IconPixels IconFromMap(const char* const rows[], int size)
{
    IconPixels pixels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const char mark = rows[y][x];
            pixels.push_back(mark == '+' ? 8 : (mark == '-' ? 7 : 0));
        }
    }
    return pixels;
}

// One icon image: header (height doubled for the mask), palette, colour rows bottom-up, clear mask.
Bytes MakeIconImage(int size, const IconPixels& pixels)
{
    const int colourBytes = size * size / 2;
    const int maskBytes = MaskRowBytes(size) * size;
    Bytes out;
    PutInfoHeader(out, size, 2 * size, 4, static_cast<std::uint32_t>(colourBytes + maskBytes), 0);
    for (const auto& colour : STANDARD_PALETTE) {
        PutU8(out, colour[0]);
        PutU8(out, colour[1]);
        PutU8(out, colour[2]);
        PutU8(out, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; x += 2) {
            const int left = pixels[static_cast<std::size_t>(y * size + x)];
            const int right = pixels[static_cast<std::size_t>(y * size + x + 1)];
            PutU8(out, static_cast<unsigned>(left << 4 | right));
        }
    }
    out.insert(out.end(), static_cast<std::size_t>(maskBytes), 0);
    return out;
}

// A 32-bit image: header (height doubled for the mask), opaque blue-green-red-alpha rows
// bottom-up, clear mask.
Bytes MakeTrueColourIconImage(int size, const IconPixels& pixels)
{
    const int colourBytes = size * size * 4;
    const int maskBytes = MaskRowBytes(size) * size;
    Bytes out;
    PutInfoHeader(out, size, 2 * size, 32, static_cast<std::uint32_t>(colourBytes + maskBytes), 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* colour = STANDARD_PALETTE[pixels[static_cast<std::size_t>(y * size + x)]];
            PutU8(out, colour[0]);
            PutU8(out, colour[1]);
            PutU8(out, colour[2]);
            PutU8(out, 255);
        }
    }
    out.insert(out.end(), static_cast<std::size_t>(maskBytes), 0);
    return out;
}

// Four pieces locked in a ring, each with its knob in the next: the 32-pixel image is drawn and
// bevelled; at 16 pixels the knobs need placing by hand.
const char* const SMALL_ICON_MAP[16] = {
    "+++++++..-------", "+++++++......---", "+++++++..+++.---", "+.....++++++.---",
    "+.---.+..+++.---", "+.---.+......---", "+.---.+..-------", "...-........-...",
    "...-........-...", "-------..+.---.+", "---......+.---.+", "---.+++..+.---.+",
    "---.++++++.....+", "---.+++..+++++++", "---......+++++++", "-------..+++++++",
};

const PieceField LARGE_ICON_FIELD = {2 * SUBSAMPLES, 2 * SUBSAMPLES,     14 * SUBSAMPLES,   2, 2, false,
                                     3 * SUBSAMPLES, SUBSAMPLES * 7 / 2, SUBSAMPLES * 3 / 2};
const PieceLook LARGE_ICON_LOOK = {0, 0, SUBSAMPLES / 2, SUBSAMPLES, 63, 0, {192, 128}, 0};
const int LARGE_ICON_SIZE = 32;

// The icon at any size: 16 pixels from the map, larger ones from the 32-pixel drawing scaled.
IconPixels IconImage(int size)
{
    if (size == 16) {
        return IconFromMap(SMALL_ICON_MAP, 16);
    }
    PieceField field = LARGE_ICON_FIELD;
    PieceLook look = LARGE_ICON_LOOK;
    if (size != LARGE_ICON_SIZE) {
        field.originX = field.originX * size / LARGE_ICON_SIZE;
        field.originY = field.originY * size / LARGE_ICON_SIZE;
        field.cellSize = field.cellSize * size / LARGE_ICON_SIZE;
        field.knobRadius = field.knobRadius * size / LARGE_ICON_SIZE;
        field.knobReach = field.knobReach * size / LARGE_ICON_SIZE;
        field.neckHalfWidth = field.neckHalfWidth * size / LARGE_ICON_SIZE;
        look.outlineReach = look.outlineReach * size / LARGE_ICON_SIZE;
        look.bevelReach = look.bevelReach * size / LARGE_ICON_SIZE;
    }
    return DrawIconPieces(size, field, look);
}

// A 4 x 2 field of 35-pixel pieces: the even counts let the knobs and the grain meet across the tile's borders.
Bytes MakeTextureFile()
{
    const PieceField field = {12 * SUBSAMPLES, 9 * SUBSAMPLES,      35 * SUBSAMPLES,   4, 2, true,
                              5 * SUBSAMPLES,  SUBSAMPLES * 13 / 2, SUBSAMPLES * 5 / 2};
    const PieceLook look = {0, 8, SUBSAMPLES / 2, SUBSAMPLES, 40, 28, {63, 57}, 26};
    const std::uint32_t pixelBytes = TEXTURE_WIDTH * TEXTURE_HEIGHT * 4;
    Bytes out;
    PutU8(out, 'B');
    PutU8(out, 'M');
    PutU32(out, 14 + 40 + pixelBytes);
    PutU32(out, 0);
    PutU32(out, 14 + 40);
    PutInfoHeader(out, TEXTURE_WIDTH, TEXTURE_HEIGHT, 32, pixelBytes, PIXELS_PER_METRE);
    for (int y = TEXTURE_HEIGHT - 1; y >= 0; --y) {
        for (int x = 0; x < TEXTURE_WIDTH; ++x) {
            const unsigned level = static_cast<unsigned>(ShadePixel(field, look, x, y));
            PutU8(out, level);
            PutU8(out, level);
            PutU8(out, level);
            PutU8(out, 255);
        }
    }
    return out;
}

void PutBig32(Bytes& out, std::uint32_t value)
{
    PutU8(out, value >> 24);
    PutU8(out, value >> 16);
    PutU8(out, value >> 8);
    PutU8(out, value);
}

std::uint32_t Crc32(const Bytes& data, std::size_t from)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

// One chunk: length, type, data, and the CRC of type and data.
void PutPngChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    for (int i = 0; i < 4; ++i) {
        PutU8(out, static_cast<unsigned char>(type[i]));
    }
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out, typeAt));
}

// A deflate stream's bits, each code's lowest bit first.
struct BitWriter {
    Bytes* out;
    std::uint32_t pending;
    int pendingBits;
};

void PutBits(BitWriter& writer, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        writer.pending |= ((value >> i) & 1u) << writer.pendingBits;
        if (++writer.pendingBits == 8) {
            PutU8(*writer.out, writer.pending);
            writer.pending = 0;
            writer.pendingBits = 0;
        }
    }
}

// Huffman codes go out from their highest bit.
void PutCode(BitWriter& writer, std::uint32_t code, int length)
{
    for (int i = length - 1; i >= 0; --i) {
        PutBits(writer, code >> i, 1);
    }
}

// A symbol of the fixed literal and length code (RFC 1951, 3.2.6).
void PutLiteralOrLength(BitWriter& writer, int symbol)
{
    if (symbol < 144) {
        PutCode(writer, static_cast<std::uint32_t>(0x30 + symbol), 8);
    } else if (symbol < 256) {
        PutCode(writer, static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
    } else if (symbol < 280) {
        PutCode(writer, static_cast<std::uint32_t>(symbol - 256), 7);
    } else {
        PutCode(writer, static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
    }
}

const int MIN_MATCH = 3;
const int MAX_MATCH = 258;
const int LENGTH_BASES[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int LENGTH_EXTRA_BITS[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int DISTANCE_BASES[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int DISTANCE_EXTRA_BITS[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The code for a value: the last base not above it, and the rest in extra bits.
int LastBaseNotAbove(const int* bases, int count, int value)
{
    int index = count - 1;
    while (bases[index] > value) {
        --index;
    }
    return index;
}

void PutMatch(BitWriter& writer, int length, int distance)
{
    const int lengthIndex = LastBaseNotAbove(LENGTH_BASES, 29, length);
    PutLiteralOrLength(writer, 257 + lengthIndex);
    PutBits(writer, static_cast<std::uint32_t>(length - LENGTH_BASES[lengthIndex]), LENGTH_EXTRA_BITS[lengthIndex]);
    const int distanceIndex = LastBaseNotAbove(DISTANCE_BASES, 30, distance);
    PutCode(writer, static_cast<std::uint32_t>(distanceIndex), 5);
    PutBits(writer, static_cast<std::uint32_t>(distance - DISTANCE_BASES[distanceIndex]),
            DISTANCE_EXTRA_BITS[distanceIndex]);
}

// How many bytes from at repeat those distance bytes before them, up to MAX_MATCH.
int MatchLength(const Bytes& raw, std::size_t at, std::size_t distance)
{
    if (distance > at) {
        return 0;
    }
    int length = 0;
    while (length < MAX_MATCH && at + static_cast<std::size_t>(length) < raw.size() &&
           raw[at + static_cast<std::size_t>(length)] == raw[at + static_cast<std::size_t>(length) - distance]) {
        ++length;
    }
    return length;
}

// A zlib stream of one fixed-code deflate block. Icons are flat areas of a few greys, so looking
// back one pixel and one row finds nearly every repeat; the greedy choice keeps the output fixed.
Bytes DeflateZlib(const Bytes& raw, std::size_t pixelBytes, std::size_t rowBytes)
{
    Bytes out;
    PutU8(out, 0x78);
    PutU8(out, 0x01);
    BitWriter writer = {&out, 0, 0};
    PutBits(writer, 1, 1);  // the final block
    PutBits(writer, 1, 2);  // fixed codes
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t distances[] = {pixelBytes, rowBytes};
        int bestLength = 0;
        std::size_t bestDistance = 0;
        for (std::size_t distance : distances) {
            const int length = MatchLength(raw, at, distance);
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
            }
        }
        if (bestLength >= MIN_MATCH) {
            PutMatch(writer, bestLength, static_cast<int>(bestDistance));
            at += static_cast<std::size_t>(bestLength);
        } else {
            PutLiteralOrLength(writer, raw[at]);
            ++at;
        }
    }
    PutLiteralOrLength(writer, 256);  // end of block
    PutBits(writer, 0, (8 - writer.pendingBits) % 8);
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, b << 16 | a);
    return out;
}

// The icon as an 8-bit, opaque RGBA PNG of the palette's colours, rows unfiltered: what icon
// themes and the icon file's large image both take.
Bytes MakeIconPng(int size, const IconPixels& pixels)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, static_cast<std::uint32_t>(size));
    PutBig32(header, static_cast<std::uint32_t>(size));
    PutU8(header, 8);  // bits per channel
    PutU8(header, 6);  // RGB and alpha
    PutU8(header, 0);
    PutU8(header, 0);
    PutU8(header, 0);
    PutPngChunk(out, "IHDR", header);
    Bytes rows;
    for (int y = 0; y < size; ++y) {
        PutU8(rows, 0);
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* colour = STANDARD_PALETTE[pixels[static_cast<std::size_t>(y * size + x)]];
            PutU8(rows, colour[2]);
            PutU8(rows, colour[1]);
            PutU8(rows, colour[0]);
            PutU8(rows, 255);
        }
    }
    const std::size_t pixelBytes = 4;
    PutPngChunk(out, "IDAT", DeflateZlib(rows, pixelBytes, 1 + pixelBytes * static_cast<std::size_t>(size)));
    PutPngChunk(out, "IEND", Bytes());
    return out;
}

// One image of the icon file and its directory entry's fields.
struct IconFileImage {
    int size;
    int colours;  // 0 for more than 255
    int bitsPerPixel;
    Bytes data;
};

// The directory, then the images back to back. The 16-colour 32 and 16 come first and keep the
// resource ids 1 and 2; the 32-bit 48 and 256 serve large views, the 256 one as a PNG.
Bytes MakeIconFile()
{
    const IconFileImage images[] = {
        {32, 16, 4, MakeIconImage(32, IconImage(32))},
        {16, 16, 4, MakeIconImage(16, IconImage(16))},
        {48, 0, 32, MakeTrueColourIconImage(48, IconImage(48))},
        {256, 0, 32, MakeIconPng(256, IconImage(256))},
    };
    const std::uint32_t count = sizeof images / sizeof images[0];

    Bytes out;
    PutU16(out, 0);
    PutU16(out, 1);  // icon, not cursor
    PutU16(out, count);
    std::uint32_t offset = 6 + 16 * count;
    for (const IconFileImage& image : images) {
        // A width or height of 256 is stored as 0.
        PutU8(out, static_cast<unsigned>(image.size & 0xFF));
        PutU8(out, static_cast<unsigned>(image.size & 0xFF));
        PutU8(out, static_cast<unsigned>(image.colours));
        PutU8(out, 0);
        PutU16(out, 1);
        PutU16(out, static_cast<unsigned>(image.bitsPerPixel));
        PutU32(out, static_cast<std::uint32_t>(image.data.size()));
        PutU32(out, offset);
        offset += static_cast<std::uint32_t>(image.data.size());
    }
    for (const IconFileImage& image : images) {
        out.insert(out.end(), image.data.begin(), image.data.end());
    }
    return out;
}

bool WriteWholeFile(const std::string& path, const Bytes& data)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace

int WriteHicolorIcons(const std::string& folder)
{
    for (int size : HICOLOR_SIZES) {
        const std::string path = folder + HICOLOR_ICON_PREFIX + std::to_string(size) + ".png";
        if (!WriteWholeFile(path, MakeIconPng(size, IconImage(size)))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--hicolor") {
        return WriteHicolorIcons(std::string(argv[2]) + "/");
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT_FOLDER\nwrites %s and %s there\n"
                     "   or: %s --hicolor OUTPUT_FOLDER\nwrites %sSIZE.png there for SIZE 16, 32, 48, 256\n",
                     argv[0], ICON_FILE_NAME, TEXTURE_FILE_NAME, argv[0], HICOLOR_ICON_PREFIX);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    if (!WriteWholeFile(folder + ICON_FILE_NAME, MakeIconFile())) {
        std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), ICON_FILE_NAME);
        return 1;
    }
    if (!WriteWholeFile(folder + TEXTURE_FILE_NAME, MakeTextureFile())) {
        std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), TEXTURE_FILE_NAME);
        return 1;
    }
    return 0;
}
