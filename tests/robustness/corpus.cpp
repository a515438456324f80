/*
 * Builds the picture files that the robustness tests load, each with the result expected from
 * loading it. MakeCorpus picks a group by name: a picture format goes to MakeFormatCases, and
 * "files" goes to MakeFileCases, which covers odd names, paths and file states. For a format, each
 * base picture is read, FindLayout locates its header and data, and damaged copies are written to
 * the work folder. The damage comes from the tables CUTS, FLIPS and CRAFTED, so a new case is
 * usually a new table row. The flips use fixed seeds, which makes the files the same on every run.
 */
#include "corpus.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "probes.h"
#include "testkit/files.h"

// Each name must be one that MakeCorpus knows: a group in FORMATS, or "files".
const char* const CORPUS_GROUPS[] = {"bmp", "gif", "jpeg", "files"};
const int CORPUS_GROUP_COUNT = sizeof CORPUS_GROUPS / sizeof CORPUS_GROUPS[0];

// Bytes added after a whole picture: far more than the picture itself.
static const long long TRAILING_BYTES = 32LL << 20;
// The dialog's own limit on a path: 260 characters, the closing NUL included (the game's buffer
// holds that many in UTF-8, up to 3 bytes each).
static const int FILE_NAME_BUFFER = 260;

const char* ExpectName(Expect expect)
{
    switch (expect) {
    case EXPECT_LOAD:
        return "loads";
    case EXPECT_FAILURE:
        return "failure message";
    case EXPECT_EITHER:
        return "loads or failure message";
    case EXPECT_NOTHING:
        return "nothing";
    case EXPECT_FOLDER_OPENS:
        return "dialog opens the folder";
    }
    // Reached only by a value outside the listed ones.
    return "?";
}

// ---- Files ----------------------------------------------------------------------------------

// The corpus's files, read and written whole; a failure says which file.
static bool ReadCorpusFile(const std::string& path, Bytes* bytes)
{
    // Fail runs only when the read did not succeed. Callers stop on a false result, so this relies
    // on Fail returning false.
    return ReadBytes(path, bytes) || Fail("the corpus picture %s can be read", path.c_str());
}

// zerosAfter is the number of zero bytes that follow the given ones in the file.
static bool WriteCorpusFile(const std::string& path, const Bytes& bytes, long long zerosAfter)
{
    return WriteBytes(path, bytes, zerosAfter) || Fail("the corpus file %s is written whole", path.c_str());
}

// ---- Where the parts of a picture file lie ----------------------------------------------------

enum PictureFormat { FORMAT_BMP, FORMAT_GIF, FORMAT_JPEG };

// Offsets from the start of the file. A field that does not apply to the format stays 0.
struct Layout {
    size_t headerEnd;   // where the picture data begins
    size_t gifImage;    // GIF: the image descriptor (0x2C)
    size_t jpegFrame;   // JPEG: the start-of-frame marker
    size_t jpegTables;  // JPEG: the first quantisation table marker
};

static unsigned ReadLittle(const Bytes& b, size_t at, int size)
{
    unsigned value = 0;
    // Goes from the highest byte down, so 36 00 00 00 gives 0x36 = 54. Bytes beyond the end count
    // as 0, so a short file needs no check before the call. size is at most 4, the width of the
    // result.
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | (at + i < b.size() ? b[at + i] : 0);
    return value;
}

// On success headerEnd lies inside the file with at least one byte after it. The flips depend on
// this, as they divide by the length of the header and of the data.
static bool FindLayout(PictureFormat format, const Bytes& b, Layout* layout)
{
    ZeroMemory(layout, sizeof *layout);
    if (format == FORMAT_BMP) {
        layout->headerEnd = ReadLittle(b, 10, 4);
        // 54 bytes are the 14-byte file header and the 40-byte info header.
        return b.size() > 54 && b[0] == 'B' && b[1] == 'M' && layout->headerEnd < b.size();
    }
    if (format == FORMAT_GIF) {
        if (b.size() < 13 || memcmp(b.data(), "GIF8", 4) != 0) return false;
        // The fixed part is 13 bytes. The top bit of the flags says that a colour table follows,
        // and the low three bits give its size: with 7 there, 3 << 8 = 768 bytes, so at becomes
        // 781.
        size_t at = 13 + ((b[10] & 0x80) ? 3u << ((b[10] & 7) + 1) : 0);
        // Extension blocks (0x21, label, sub-blocks ended by a zero length) come before the image.
        while (at < b.size() && b[at] == 0x21) {
            // Steps over the introducer and the label. Each sub-block is then its length byte plus
            // that many bytes.
            at += 2;
            while (at < b.size() && b[at] != 0) at += 1 + b[at];
            // Steps over the zero length that ended the sub-blocks.
            ++at;
        }
        // The descriptor takes 10 bytes and the code size byte after it is the eleventh.
        if (at + 11 > b.size() || b[at] != 0x2C) return false;
        layout->gifImage = at;
        size_t localTable = (b[at + 9] & 0x80) ? 3u << ((b[at + 9] & 7) + 1) : 0;
        // Descriptor, local colour table and code size count as header, so the data begins at the
        // length byte of the first sub-block. For a descriptor at 781 without a local table that
        // is 792.
        layout->headerEnd = at + 10 + localTable + 1;
        return layout->headerEnd < b.size();
    }
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t at = 2;
    // Each segment is 0xFF, a marker byte and a big-endian length that counts its own two bytes
    // but not the marker. A segment at 2 with length 16 is therefore followed by one at 20.
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        unsigned char marker = b[at + 1];
        size_t length = (static_cast<size_t>(b[at + 2]) << 8) | b[at + 3];
        // Only the first table and the first frame are kept. 0 can stand for "not found yet"
        // because segments start at 2.
        if (marker == 0xDB && layout->jpegTables == 0) layout->jpegTables = at;
        // 0xC0 is a baseline frame and 0xC2 a progressive one. A file with another kind of frame
        // is refused at its scan.
        if ((marker == 0xC0 || marker == 0xC2) && layout->jpegFrame == 0) layout->jpegFrame = at;
        // Start of scan: after this segment comes compressed data, which is no longer laid out in
        // segments, so the walk has to end here.
        if (marker == 0xDA) {
            layout->headerEnd = at + 2 + length;
            return layout->jpegFrame != 0 && layout->jpegTables != 0 && layout->headerEnd < b.size();
        }
        at += 2 + length;
    }
    return false;
}

// ---- Kinds of damage -------------------------------------------------------------------------

// Where a cut falls: a fixed number of bytes, relative to the end of the header, or a fraction of
// the whole file.
enum CutFrom { CUT_BYTES, CUT_HEADER_END, CUT_FRACTION, CUT_FROM_END };

static const struct {
    CutFrom from;
    // Bytes kept for CUT_BYTES, an offset from the header's end for CUT_HEADER_END, the share kept
    // for CUT_FRACTION, and bytes dropped for CUT_FROM_END.
    double amount;
} CUTS[] = {
    {CUT_BYTES, 1},      {CUT_BYTES, 6},      {CUT_BYTES, 14},     {CUT_HEADER_END, -1},
    {CUT_HEADER_END, 0}, {CUT_HEADER_END, 1}, {CUT_FRACTION, 0.5}, {CUT_FROM_END, 1},
};

// Bytes of the header or of the data replaced by others, at positions drawn from the seed.
static const struct {
    bool inHeader;
    // The number of draws; two draws may fall on the same byte.
    int count;
    // Also part of the file's name and the case's name, so a reported case can be traced to its
    // row.
    unsigned seed;
} FLIPS[] = {
    {true, 1, 11}, {true, 2, 12}, {true, 8, 14}, {false, 1, 21}, {false, 512, 23},
};

// A header field set to a given value: at an offset from an anchor, little-endian for BMP and
// GIF, big-endian for JPEG.
enum Anchor { AT_START, AT_GIF_IMAGE, AT_JPEG_FRAME, AT_JPEG_TABLES };

struct Patch {
    Anchor anchor;
    // Counted from the anchor's own position, so for a JPEG segment 0 is the 0xFF of its marker.
    int offset;
    int size;  // 0 ends the list
    // Only the low size bytes are written. One 4-byte patch can set two neighbouring 16-bit
    // fields: 20000 * 65537 is 0x4E204E20, which is 20000 in both.
    unsigned value;
};

struct Crafted {
    // Must be the format of base: it decides how the layout is found and in which byte order the
    // patches are written.
    PictureFormat format;
    const char* base;
    const char* what;
    // Unused entries are zero-initialised, and their size of 0 ends the list.
    Patch patches[3];
    Expect expect;
};

// At 3 bytes per pixel, 100,000 x 100,000 pixels come to 30,000,000,000 bytes, more than 32 bits
// can count.
static const unsigned HUGE_SIZE = 100000;
static const unsigned LARGEST_INT = 0x7FFFFFFF;

// BMP: width at 18, height at 22, planes at 26, bits per pixel at 28, compression at 30, image
// size at 34, colours used at 46, offset of the pixels at 10, header size at 14. GIF: screen
// width and height at 6 and 8, flags at 10; image left, top, width, height at 1, 3, 5, 7 from the
// descriptor, code size at 10. JPEG frame: precision at 4, height at 5, width at 7, components at
// 9, the first component's sampling at 11; tables: the segment length at 2.
static const Crafted CRAFTED[] = {
    {FORMAT_BMP,
     "bmp-24-40x30.bmp",
     "claims 100,000 x 100,000 pixels",
     {{AT_START, 18, 4, HUGE_SIZE}, {AT_START, 22, 4, HUGE_SIZE}},
     EXPECT_FAILURE},
    {FORMAT_BMP,
     "bmp-24-40x30.bmp",
     "claims 2,147,483,647 x 2,147,483,647 pixels",
     {{AT_START, 18, 4, LARGEST_INT}, {AT_START, 22, 4, LARGEST_INT}},
     EXPECT_FAILURE},
    {FORMAT_BMP,
     "bmp-24-40x30.bmp",
     "claims 65,536 x 65,536 pixels (the byte count wraps at 32 bits)",
     {{AT_START, 18, 4, 65536}, {AT_START, 22, 4, 65536}},
     EXPECT_FAILURE},
    {FORMAT_BMP,
     "bmp-24-40x30.bmp",
     "claims 20,000 x 20,000 pixels (1.1 GB, of which 3.6 kB are there)",
     {{AT_START, 18, 4, 20000}, {AT_START, 22, 4, 20000}},
     EXPECT_FAILURE},
    {FORMAT_BMP,
     "bmp-24-40x30.bmp",
     "claims 6,000 x 4,000 pixels (72 MB, of which 3.6 kB are there)",
     {{AT_START, 18, 4, 6000}, {AT_START, 22, 4, 4000}},
     EXPECT_FAILURE},
    {FORMAT_BMP,
     "bmp-rle8-163x122.bmp",
     "RLE8 claiming 20,000 x 20,000 pixels",
     {{AT_START, 18, 4, 20000}, {AT_START, 22, 4, 20000}},
     EXPECT_FAILURE},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "negative width", {{AT_START, 18, 4, static_cast<unsigned>(-40)}}, EXPECT_FAILURE},
    {FORMAT_BMP,
     "bmp-24-40x30.bmp",
     "negative height (rows stored top-down, which is allowed)",
     {{AT_START, 22, 4, static_cast<unsigned>(-30)}},
     EXPECT_LOAD},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "height -2,147,483,648", {{AT_START, 22, 4, 0x80000000u}}, EXPECT_FAILURE},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "width 0", {{AT_START, 18, 4, 0}}, EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "height 0", {{AT_START, 22, 4, 0}}, EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "0 bits per pixel", {{AT_START, 28, 2, 0}}, EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "7 bits per pixel", {{AT_START, 28, 2, 7}}, EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "65,535 bits per pixel", {{AT_START, 28, 2, 65535}}, EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "0 planes", {{AT_START, 26, 2, 0}}, EXPECT_EITHER},
    {FORMAT_BMP,
     "bmp-8-640x480.bmp",
     "a palette of 2,147,483,647 colours",
     {{AT_START, 46, 4, LARGEST_INT}},
     EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "pixels said to start at 4 GB", {{AT_START, 10, 4, 0xFFFFFFF0u}}, EXPECT_FAILURE},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "an info header of 4 GB", {{AT_START, 14, 4, 0xFFFFFFFFu}}, EXPECT_FAILURE},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "24 bits per pixel marked RLE8", {{AT_START, 30, 4, 1}}, EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "an unknown compression (99)", {{AT_START, 30, 4, 99}}, EXPECT_EITHER},
    {FORMAT_BMP, "bmp-24-40x30.bmp", "an image size of 4 GB", {{AT_START, 34, 4, 0xFFFFFFFFu}}, EXPECT_EITHER},

    {FORMAT_GIF,
     "gif-40x30.gif",
     "screen and image of 65,535 x 65,535 pixels",
     {{AT_START, 6, 4, 0xFFFFFFFFu}, {AT_GIF_IMAGE, 5, 4, 0xFFFFFFFFu}},
     EXPECT_FAILURE},
    {FORMAT_GIF,
     "gif-40x30.gif",
     "an image of 65,535 x 65,535 pixels on its 40 x 30 screen",
     {{AT_GIF_IMAGE, 5, 2, 65535}, {AT_GIF_IMAGE, 7, 2, 65535}},
     EXPECT_FAILURE},
    {FORMAT_GIF,
     "gif-40x30.gif",
     "screen and image of 20,000 x 20,000 pixels",
     {{AT_START, 6, 4, 20000u * 65537u}, {AT_GIF_IMAGE, 5, 4, 20000u * 65537u}},
     EXPECT_FAILURE},
    {FORMAT_GIF,
     "gif-40x30.gif",
     "a screen of 65,535 x 65,535 pixels around the 40 x 30 image",
     {{AT_START, 6, 2, 65535}, {AT_START, 8, 2, 65535}},
     EXPECT_FAILURE},
    {FORMAT_GIF,
     "gif-40x30.gif",
     "screen and image of 0 x 0 pixels",
     {{AT_START, 6, 4, 0}, {AT_GIF_IMAGE, 5, 4, 0}},
     EXPECT_EITHER},
    {FORMAT_GIF,
     "gif-40x30.gif",
     "the image placed at 65,535, 65,535, off its screen",
     {{AT_GIF_IMAGE, 1, 2, 65535}, {AT_GIF_IMAGE, 3, 2, 65535}},
     EXPECT_EITHER},
    {FORMAT_GIF, "gif-40x30.gif", "code size 0", {{AT_GIF_IMAGE, 10, 1, 0}}, EXPECT_EITHER},
    {FORMAT_GIF, "gif-40x30.gif", "code size 12 (at most 8 is allowed)", {{AT_GIF_IMAGE, 10, 1, 12}}, EXPECT_EITHER},
    {FORMAT_GIF, "gif-40x30.gif", "no colour table", {{AT_START, 10, 1, 0}}, EXPECT_EITHER},

    {FORMAT_JPEG,
     "jpeg-40x30.jpg",
     "a frame of 65,535 x 65,535 pixels",
     {{AT_JPEG_FRAME, 5, 2, 65535}, {AT_JPEG_FRAME, 7, 2, 65535}},
     EXPECT_FAILURE},
    {FORMAT_JPEG,
     "jpeg-40x30.jpg",
     "a frame of 20,000 x 20,000 pixels",
     {{AT_JPEG_FRAME, 5, 2, 20000}, {AT_JPEG_FRAME, 7, 2, 20000}},
     EXPECT_FAILURE},
    {FORMAT_JPEG,
     "jpeg-progressive-640x480.jpg",
     "a progressive frame of 65,535 x 65,535 pixels",
     {{AT_JPEG_FRAME, 5, 2, 65535}, {AT_JPEG_FRAME, 7, 2, 65535}},
     EXPECT_FAILURE},
    {FORMAT_JPEG, "jpeg-40x30.jpg", "height 0", {{AT_JPEG_FRAME, 5, 2, 0}}, EXPECT_FAILURE},
    {FORMAT_JPEG, "jpeg-40x30.jpg", "width 0", {{AT_JPEG_FRAME, 7, 2, 0}}, EXPECT_FAILURE},
    {FORMAT_JPEG, "jpeg-40x30.jpg", "0 components", {{AT_JPEG_FRAME, 9, 1, 0}}, EXPECT_FAILURE},
    {FORMAT_JPEG, "jpeg-40x30.jpg", "16 bits of precision", {{AT_JPEG_FRAME, 4, 1, 16}}, EXPECT_EITHER},
    {FORMAT_JPEG, "jpeg-40x30.jpg", "sampling factors of 0", {{AT_JPEG_FRAME, 11, 1, 0}}, EXPECT_EITHER},
    {FORMAT_JPEG,
     "jpeg-40x30.jpg",
     "a table segment longer than the file",
     {{AT_JPEG_TABLES, 2, 2, 65535}},
     EXPECT_FAILURE},
    {FORMAT_JPEG, "jpeg-40x30.jpg", "a table segment of length 0", {{AT_JPEG_TABLES, 2, 2, 0}}, EXPECT_EITHER},
};

struct Base {
    // NULL in the entries a format leaves unused, which ends the loop over its bases.
    const char* name;
    bool cut;  // cut at every point of CUTS, besides the flips that every base gets
};

// The order of the bases matters. The first gives the extension for the format's files and is the
// one a sample damages; the third is the one followed by zero bytes, so each format needs at least
// three.
static const struct {
    const char* group;
    PictureFormat format;
    Base bases[4];
} FORMATS[] = {
    {"bmp",
     FORMAT_BMP,
     {{"bmp-24-40x30.bmp", true},
      {"bmp-rle8-163x122.bmp", true},
      {"bmp-24-163x122.bmp", false},
      {"bmp-8-640x480.bmp", false}}},
    {"gif", FORMAT_GIF, {{"gif-40x30.gif", true}, {"gif-interlaced-640x480.gif", true}, {"gif-163x122.gif", false}}},
    {"jpeg",
     FORMAT_JPEG,
     {{"jpeg-40x30.jpg", true}, {"jpeg-progressive-640x480.jpg", true}, {"jpeg-163x122.jpg", false}}},
};

// The state must not start at 0, since shifts and XORs of 0 stay 0 and every draw would be the
// same.
static unsigned NextRandom(unsigned* state)
{
    // xorshift32: the same flips on every machine.
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

static std::string Join(const std::string& folder, const std::string& name)
{
    // A folder that already ends in a backslash gets no second one, and an empty folder leaves the
    // name as it is.
    return folder.empty() || folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

static std::string Stem(const char* name)
{
    std::string stem(name);
    // "gif-40x30.gif" gives "gif-40x30". Only the last dot counts.
    return stem.substr(0, stem.rfind('.'));
}

static const char* Extension(const char* name)
{
    // The result includes the dot and points into name, so it lives only as long as name does. A
    // name without a dot gives NULL.
    return strrchr(name, '.');
}

static bool AddFile(std::vector<CorpusCase>* cases, const std::string& group, const std::string& name,
                    const std::string& path, const Bytes& bytes, long long zerosAfter, Expect expect)
{
    // The case is recorded only once its file has been written, so the list does not name a file
    // that failed.
    if (!WriteCorpusFile(path, bytes, zerosAfter)) return false;
    // The recorded size includes the zero bytes after the picture. The last value is holdOpen,
    // which a caller can set afterwards.
    cases->push_back({group, name, path, expect, static_cast<long long>(bytes.size()) + zerosAfter, false});
    return true;
}

static bool ApplyPatches(PictureFormat format, const Layout& layout, const Patch* patches, Bytes* bytes)
{
    // Ends at the first patch of size 0 or after three, whichever comes first.
    for (int i = 0; i < 3 && patches[i].size != 0; ++i) {
        const Patch& p = patches[i];
        size_t anchor = p.anchor == AT_GIF_IMAGE     ? layout.gifImage
                        : p.anchor == AT_JPEG_FRAME  ? layout.jpegFrame
                        : p.anchor == AT_JPEG_TABLES ? layout.jpegTables
                                                     : 0;
        size_t at = anchor + p.offset;
        // A patch may only overwrite bytes that exist, so the file keeps its length. Earlier
        // patches of the same list have already been applied when this fails; the caller drops the
        // bytes then.
        if (at + p.size > bytes->size()) return false;
        for (int k = 0; k < p.size; ++k) {
            // 20000 is 0x4E20: a 2-byte field becomes 4E 20 in a JPEG and 20 4E in the other
            // formats.
            int shift = format == FORMAT_JPEG ? 8 * (p.size - 1 - k) : 8 * k;
            (*bytes)[at + k] = static_cast<unsigned char>(p.value >> shift);
        }
    }
    return true;
}

// Writes the cases of one format in this order: each base whole, cut and flipped, then the crafted
// headers, the trailing zeros and the empty file. sample reduces only the cuts and flips. The
// first failure ends the group with false, and the cases made up to then stay in the list.
static bool MakeFormatCases(int f, const std::string& baseFolder, const std::string& work, bool sample,
                            std::vector<CorpusCase>* cases)
{
    const std::string group = FORMATS[f].group;
    const PictureFormat format = FORMATS[f].format;
    const char* ext = Extension(FORMATS[f].bases[0].name);
    // A sample damages the first base only; every base is still loaded whole.
    for (int b = 0; b < 4 && FORMATS[f].bases[b].name != NULL; ++b) {
        const char* base = FORMATS[f].bases[b].name;
        bool damaged = !sample || b == 0;
        Bytes whole;
        Layout layout;
        if (!ReadCorpusFile(Join(baseFolder, base), &whole)) return false;
        // The layout is taken from the undamaged file; the cuts and flips below are all placed by
        // it.
        if (!FindLayout(format, whole, &layout))
            return Fail("the corpus picture %s has the layout of its format", base);
        const std::string stem = Stem(base);
        if (!AddFile(cases, group, std::string(base) + " whole", Join(work, base), whole, 0, EXPECT_LOAD)) return false;
        for (const auto& cut : CUTS) {
            if (!damaged || !FORMATS[f].bases[b].cut) break;
            double at = cut.from == CUT_BYTES        ? cut.amount
                        : cut.from == CUT_HEADER_END ? static_cast<double>(layout.headerEnd) + cut.amount
                        : cut.from == CUT_FRACTION   ? whole.size() * cut.amount
                                                     : whole.size() - cut.amount;
            // Half of 101 bytes is 50.5, which keeps 50.
            size_t keep = static_cast<size_t>(at);
            // A cut that would leave nothing or the whole file is not a cut, so it is left out.
            // The empty file has its own case below.
            if (keep == 0 || keep >= whole.size()) continue;
            Bytes part(whole.begin(), whole.begin() + keep);
            const char* where = cut.from == CUT_HEADER_END ? (cut.amount < 0   ? ", 1 byte before the data"
                                                              : cut.amount > 0 ? ", 1 byte into the data"
                                                                               : ", where the data begins")
                                : cut.from == CUT_FROM_END ? ", its last byte gone"
                                                           : "";
            std::string name = Format("%s cut to %zu of %zu bytes%s", base, keep, whole.size(), where);
            // The number of bytes kept tells a base's cut files apart. Two cuts that keep the same
            // number would share a path, but also the same content.
            std::string path = Join(work, Format("%s-cut-%zu%s", stem.c_str(), keep, ext));
            // A bitmap cut anywhere lacks headers, pixels or run-length data that its header claims:
            // any picture made from it would come from bytes that are not in the file.
            if (!AddFile(cases, group, name, path, part, 0, format == FORMAT_BMP ? EXPECT_FAILURE : EXPECT_EITHER)) {
                return false;
            }
        }
        for (const auto& flip : FLIPS) {
            if (!damaged) break;
            // The range runs from from up to but not including to. FindLayout has made sure that
            // neither part is empty, so the remainder below does not divide by 0.
            size_t from = flip.inHeader ? 0 : layout.headerEnd;
            size_t to = flip.inHeader ? layout.headerEnd : whole.size();
            // From here to the end of the loop body, damaged is this copy of the bytes and hides
            // the flag of the same name tested above.
            Bytes damaged = whole;
            // The base's index is added, so that the same row draws different positions in each
            // base.
            unsigned state = flip.seed * 2654435761u + b;
            for (int i = 0; i < flip.count; ++i) {
                size_t at = from + NextRandom(&state) % (to - from);
                // The XOR value lies between 1 and 255. It is never 0, so each draw changes the
                // byte it hits.
                damaged[at] ^= static_cast<unsigned char>(1 + NextRandom(&state) % 255);
            }
            // Uncompressed pixels can take any value: damage there changes colours only.
            bool plainPixels = format == FORMAT_BMP && !flip.inHeader && strstr(base, "rle") == NULL;
            std::string name = Format("%s with %d byte(s) of its %s changed (seed %u)", base, flip.count,
                                      flip.inHeader ? "header" : "data", flip.seed);
            std::string path = Join(work, Format("%s-%s-%d-%u%s", stem.c_str(), flip.inHeader ? "header" : "data",
                                                 flip.count, flip.seed, ext));
            if (!AddFile(cases, group, name, path, damaged, 0, plainPixels ? EXPECT_LOAD : EXPECT_EITHER)) return false;
        }
    }
    int crafted = 0;
    for (const Crafted& c : CRAFTED) {
        if (c.format != format) continue;
        Bytes bytes;
        Layout layout;
        // The order matters: the layout must be found before the patches, which may overwrite the
        // very lengths and sizes it is found by.
        if (!ReadCorpusFile(Join(baseFolder, c.base), &bytes) || !FindLayout(format, bytes, &layout) ||
            !ApplyPatches(format, layout, c.patches, &bytes)) {
            return Fail("the crafted case \"%s\" can be made from %s", c.what, c.base);
        }
        // The number counts the crafted cases of this format only, so a row inserted in the table
        // renumbers the files of the rows after it.
        std::string path = Join(work, Format("%s-crafted-%d%s", group.c_str(), ++crafted, ext));
        if (!AddFile(cases, group, std::string(c.base) + ": " + c.what, path, bytes, 0, c.expect)) return false;
    }
    Bytes whole;
    const char* trailed = FORMATS[f].bases[2].name;
    if (!ReadCorpusFile(Join(baseFolder, trailed), &whole)) return false;
    // The zeros are passed as a count, so no 32 MB buffer is built here. The picture itself is
    // complete, hence it must load.
    if (!AddFile(cases, group, Format("%s followed by 32 MB of zero bytes", trailed),
                 Join(work, Format("trailing%s", ext)), whole, TRAILING_BYTES, EXPECT_LOAD)) {
        return false;
    }
    return AddFile(cases, group, Format("an empty file named %s", Format("empty%s", ext).c_str()),
                   Join(work, Format("empty%s", ext)), Bytes(), 0, EXPECT_FAILURE);
}

// A path of exactly the length asked for, in folders under work, to a copy of the picture.
static bool MakeLongPath(const std::string& work, size_t length, const Bytes& picture, std::string* path)
{
    std::string folder = Join(work, Format("long-%zu", length));
    // The result is not checked, since the folder may be there from an earlier run. If it could
    // not be made, writing the file fails.
    CreateDirectoryA(folder.c_str(), NULL);
    const std::string extension = ".bmp";
    // Folders of up to 120 characters until what is left fits one file name.
    for (;;) {
        // What is left for the file's name after a separator and the extension. The subtraction is
        // unsigned, so folder must be short enough for these to fit within length.
        size_t room = length - folder.size() - 1 - extension.size();
        if (room <= 200) break;
        // One character of room goes to the separator. For length 300 and a folder of 50, room is
        // 245, so 121 characters are added and folder has 171. Room is then 124, and the path ends
        // as 171 + 1 + 124 + 4 = 300.
        folder += "\\" + std::string(room - 1 > 120 ? 120 : room - 1, 'd');
        CreateDirectoryA(folder.c_str(), NULL);
    }
    *path = folder + "\\" + std::string(length - folder.size() - 1 - extension.size(), 'f') + extension;
    // The cases test exact lengths at the limit, so a path one character off would test something
    // else.
    if (path->size() != length) return Fail("a path of %zu characters is built; it has %zu", length, path->size());
    return WriteCorpusFile(*path, picture, 0);
}

static bool MakeFileCases(const std::string& baseFolder, const std::string& work, bool sample,
                          std::vector<CorpusCase>* cases)
{
    const std::string group = "files";
    Bytes picture;
    if (!ReadCorpusFile(BasePicturePath(baseFolder), &picture)) return false;
    if (!AddFile(cases, group, "a text file named .jpg", Join(work, "notes.jpg"),
                 Bytes({'N', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '.', '\n'}), 0,
                 EXPECT_FAILURE)) {
        return false;
    }
    // The size is -1 because there is no file to measure; the folder below has the same.
    cases->push_back({group, "a name that does not exist", Join(work, "missing.bmp"), EXPECT_FAILURE, -1, false});
    // Removes a file of that name that may be left in the work folder, so that the name really
    // does not exist.
    DeleteFileA(Join(work, "missing.bmp").c_str());
    std::string folder = Join(work, "a-folder");
    CreateDirectoryA(folder.c_str(), NULL);
    cases->push_back({group, "a folder's name", folder, EXPECT_FOLDER_OPENS, -1, false});
    if (!AddFile(cases, group, "a picture that another process holds open without sharing", Join(work, "held.bmp"),
                 picture, 0, EXPECT_FAILURE)) {
        return false;
    }
    // AddFile has just appended this case, so it is the last one. Nothing may be added between the
    // two steps.
    cases->back().holdOpen = true;
    // What the bitmap decoder reads beyond the 8 bytes depends on what the heap held before, so
    // the case comes several times, each after a GIF has loaded.
    const Bytes shortBitmap = {'B', 'M', 0x36, 0x10, 0, 0, 0, 0};
    const std::string shortPath = Join(work, "short.bmp");
    // Written once and shared by all attempts, which differ only in their number.
    if (!WriteCorpusFile(shortPath, shortBitmap, 0)) return false;
    const int attempts = sample ? 4 : 8;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // The last value is the GIF to load first, taken from the base folder and not from the
        // work folder.
        cases->push_back({group,
                          Format("an 8-byte file that begins like a bitmap (%d of %d, after a GIF)", attempt, attempts),
                          shortPath, EXPECT_FAILURE, 8, false, Join(baseFolder, "gif-163x122.gif")});
    }
    // Wine 8's dialog gives back a path of 260 characters too, which the game's buffer holds; it
    // faults on a typed name far over 260 characters, in its own code (COMDLG32_GetCanonicalPath).
    static const struct {
        size_t length;
        Expect expect;
        // Empty where no fault of the platform is known.
        const char* platformFault;
    } lengths[] = {{FILE_NAME_BUFFER - 1, EXPECT_LOAD, ""},
                   {FILE_NAME_BUFFER, EXPECT_LOAD, ""},
                   {300, EXPECT_NOTHING, "Wine's open-file dialog faults on the typed name"}};
    // The lengths are 259, 260 and 300: just under the dialog's limit, at it and well above it.
    // The picture is good in each case, so only the path decides the result.
    for (const auto& l : lengths) {
        std::string path;
        if (!MakeLongPath(work, l.length, picture, &path)) return false;
        cases->push_back({group, Format("a path of %zu characters to a good picture", l.length), path, l.expect,
                          static_cast<long long>(picture.size()), false, "", l.platformFault});
    }
    return true;
}

// Replaces what cases held before. After a false result the list may hold the part made up to
// then, so it should not be used as a whole group.
bool MakeCorpus(const std::string& group, const std::string& baseFolder, const std::string& workFolder, bool sample,
                std::vector<CorpusCase>* cases)
{
    cases->clear();
    // Makes only the last folder of the path, so its parent must exist. A folder that is already
    // there is kept with its files.
    CreateDirectoryA(workFolder.c_str(), NULL);
    if (group == "files") return MakeFileCases(baseFolder, workFolder, sample, cases);
    for (int f = 0; f < static_cast<int>(sizeof FORMATS / sizeof FORMATS[0]); ++f) {
        // The group's name is compared with the table, so a new format needs a row in FORMATS and
        // its name in CORPUS_GROUPS.
        if (group == FORMATS[f].group) return MakeFormatCases(f, baseFolder, workFolder, sample, cases);
    }
    return Fail("a corpus group named %s; there is none", group.c_str());
}

// The good picture that MakeFileCases copies for the held file and the long paths.
std::string BasePicturePath(const std::string& baseFolder)
{
    return Join(baseFolder, "pieces.bmp");
}
