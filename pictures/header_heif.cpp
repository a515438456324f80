// AVIF and HEIF: an ISO base media file of boxes, each a size, a four-character type and the
// contents, within the box that holds it. The file type box comes first and names the brands;
// the picture's size is in the image spatial extents (ispe) of the item properties, at
// meta / iprp / ipco / ispe.
#include <string.h>

#include "pictures/header_formats.h"

namespace {

struct Box {
    char type[4];
    ByteReader contents;
};

// The next box within parent: false when its header or contents run past the parent. A size of
// 1 is followed by a 64-bit size; a size of 0 runs to the parent's end.
bool NextBox(ByteReader* parent, Box* box)
{
    const size_t start = parent->at;
    Count size = ReadBig32(parent);
    // A failed read gives zeros: a box cut inside its header has no type.
    for (int i = 0; i < 4; ++i) {
        box->type[i] = static_cast<char>(ReadByte(parent));
    }
    if (size == 1) {
        const Count high = ReadBig32(parent);
        size = high << 32 | ReadBig32(parent);
    } else if (size == 0) {
        size = parent->size - start;
    }
    const Count header = parent->at - start;
    if (!parent->ok || size < header) {
        return false;
    }
    box->contents = TakeReader(parent, size - header);
    return parent->ok;
}

bool TypeIs(const Box& box, const char* expected)
{
    return memcmp(box.type, expected, 4) == 0;
}

bool BrandIn(const char brand[4], const char* const* brands, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (memcmp(brand, brands[i], 4) == 0) {
            return true;
        }
    }
    return false;
}

const char* const AVIF_BRANDS[] = {"avif", "avis"};
const char* const HEIF_BRANDS[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};

// Which of the two a brand names; unknown for brands of other files (video, for one).
PictureFormat BrandFormat(const char brand[4])
{
    if (BrandIn(brand, AVIF_BRANDS, sizeof AVIF_BRANDS / sizeof AVIF_BRANDS[0])) {
        return PICTURE_FORMAT_AVIF;
    }
    if (BrandIn(brand, HEIF_BRANDS, sizeof HEIF_BRANDS / sizeof HEIF_BRANDS[0])) {
        return PICTURE_FORMAT_HEIF;
    }
    return PICTURE_FORMAT_UNKNOWN;
}

// The path down to the extents; the meta box has a version and flags before its boxes, each
// extents box a version and flags before its width and height.
const char* const PATH[] = {"meta", "iprp", "ipco", "ispe"};
const int PATH_LENGTH = sizeof PATH / sizeof PATH[0];
const Count FULL_BOX_FIELDS = 4;

// Every box within boxes must stay within it; those on the path are opened, and every extents
// box found at its end must claim a size within the limits. *extents counts them.
bool ExtentsAllowed(ByteReader boxes, int depth, Count* extents)
{
    while (!AtEnd(boxes)) {
        Box box;
        if (!NextBox(&boxes, &box)) {
            return false;
        }
        if (!TypeIs(box, PATH[depth])) {
            continue;
        }
        if (depth == 0 || depth == PATH_LENGTH - 1) {
            Skip(&box.contents, FULL_BOX_FIELDS);
        }
        if (depth == PATH_LENGTH - 1) {
            const Count width = ReadBig32(&box.contents);
            const Count height = ReadBig32(&box.contents);
            if (!box.contents.ok || !ClaimedSizeAllowed(width, height)) {
                return false;
            }
            ++*extents;
        } else if (!box.contents.ok || !ExtentsAllowed(box.contents, depth + 1, extents)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The major brand decides; a generic one (mif1, msf1) leaves it to the compatible brands, where an
// AV1 brand makes the file AVIF. A file type box whose size lies is read to the file's end, so
// that the file is still told apart (and then refused for that size).
PictureFormat HeifFamilyFormat(ByteReader file)
{
    ByteReader whole = file;
    Box box = {};
    const bool boxWhole = NextBox(&file, &box);
    if (!TypeIs(box, "ftyp")) {
        return PICTURE_FORMAT_UNKNOWN;
    }
    ByteReader brands = box.contents;
    if (!boxWhole) {
        Skip(&whole, 8);
        brands = TakeReader(&whole, Remaining(whole));
    }
    char brand[4];
    for (int i = 0; i < 4; ++i) {
        brand[i] = static_cast<char>(ReadByte(&brands));
    }
    if (!brands.ok) {
        return PICTURE_FORMAT_UNKNOWN;
    }
    PictureFormat format = BrandFormat(brand);
    if (format == PICTURE_FORMAT_AVIF ||
        (format == PICTURE_FORMAT_HEIF && memcmp(brand, "mif1", 4) != 0 && memcmp(brand, "msf1", 4) != 0)) {
        return format;
    }
    Skip(&brands, 4);
    while (!AtEnd(brands)) {
        for (int i = 0; i < 4; ++i) {
            brand[i] = static_cast<char>(ReadByte(&brands));
        }
        if (!brands.ok) {
            break;
        }
        const PictureFormat compatible = BrandFormat(brand);
        if (compatible == PICTURE_FORMAT_AVIF) {
            return compatible;
        }
        if (compatible == PICTURE_FORMAT_HEIF) {
            format = compatible;
        }
    }
    return format;
}

// Every box of the file within it, and at least one extents box: without one there is no size.
bool HeifAcceptable(ByteReader file)
{
    Count extents = 0;
    return ExtentsAllowed(file, 0, &extents) && extents > 0;
}
