/*
 * Recognises picture formats by their leading bytes and damages pictures in repeatable ways.
 * MutateNth derives a generator from the seed and file number, copies one picture and hands it to
 * Mutate, which draws one of six kinds of damage; field edits take their offsets from
 * HeaderFields, which asks FormatOf for the format. The choices draw on that one generator in
 * turn, so adding, dropping or reordering a draw changes the files a seed gives.
 */
#include "picture_mutations.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

const char* FormatOf(const Bytes& b)
{
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return "bmp";
    if (b.size() >= 4 && memcmp(b.data(), "GIF8", 4) == 0) return "gif";
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "jpeg";
    if (b.size() >= 4 && memcmp(b.data(), "\x89PNG", 4) == 0) return "png";
    if (b.size() >= 4 && (memcmp(b.data(), "II*", 4) == 0 || memcmp(b.data(), "MM\0*", 4) == 0)) return "tiff";
    if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0) return "ico";
    if (b.size() >= 4 && memcmp(b.data(), "DDS ", 4) == 0) return "dds";
    if (b.size() >= 12 && memcmp(b.data(), "RIFF", 4) == 0 && memcmp(b.data() + 8, "WEBP", 4) == 0) return "webp";
    if (b.size() >= 4 && memcmp(b.data(), "\xD7\xCD\xC6\x9A", 4) == 0) return "wmf";
    if (b.size() >= 44 && memcmp(b.data() + 40, " EMF", 4) == 0) return "emf";
    return "other";
}

// ---- Mutations ------------------------------------------------------------------------------

// Where the headers are: most damage falls there, where the decoders' decisions are made.
static size_t Place(Random* r, size_t size)
{
    if (size == 0) return 0;
    // Half the draws are confined to the first 256 bytes and the other half can land there too: in
    // a 1024-byte file, five in eight do.
    return r->Below(2) == 0 ? r->Below(std::min<size_t>(size, 256)) : r->Below(size);
}

static void PutField(Bytes* b, size_t at, unsigned value, int bytes, bool bigEndian)
{
    // Offsets may lie past the end of a short file, so the write stops there. With bigEndian,
    // 0x100 in four bytes becomes 00 00 01 00.
    for (int i = 0; i < bytes && at + i < b->size(); ++i) {
        int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        (*b)[at + i] = static_cast<unsigned char>(value >> shift);
    }
}

// The offsets of the fields that say sizes, counts and places in each format's header.
static void HeaderFields(const Bytes& b, std::vector<size_t>* fields, int* width, bool* bigEndian)
{
    std::string format = FormatOf(b);
    *width = 4;
    *bigEndian = false;
    if (format == "bmp") {
        static const size_t bmp[] = {2, 10, 14, 18, 22, 26, 28, 30, 34, 46, 50, 54, 58};
        fields->assign(bmp, bmp + sizeof bmp / sizeof bmp[0]);
    } else if (format == "gif") {
        *width = 2;
        static const size_t gif[] = {6, 8, 10};
        fields->assign(gif, gif + 3);
        for (size_t at = 13; at + 9 < b.size() && fields->size() < 12; ++at) {
            if (b[at] == 0x2C) {
                for (size_t k = 1; k < 10; k += 2) fields->push_back(at + k);
            }
        }
    } else if (format == "jpeg" || format == "png") {
        *bigEndian = true;
        *width = format == "jpeg" ? 2 : 4;
        // The limit is tested between segments, each adding seven offsets, so a scan ends with at
        // most 28. For png the loop adds nothing.
        for (size_t at = 2; at + 8 < b.size() && fields->size() < 24; ++at) {
            bool jpegSegment = format == "jpeg" && b[at] == 0xFF && b[at + 1] >= 0xC0 && b[at + 1] != 0xFF;
            if (jpegSegment) {
                for (size_t k = 2; k < 9; ++k) fields->push_back(at + k);
            }
        }
        if (format == "png") {
            static const size_t png[] = {8, 16, 20, 24, 33};
            fields->assign(png, png + 5);
        }
    }
    // Formats without a table above, and a jpeg in which no segment was found, get every second
    // offset of the first 64 bytes.
    if (fields->empty()) {
        for (size_t at = 0; at < 64 && at < b.size(); at += 2) fields->push_back(at);
    }
}

static const unsigned INTERESTING[] = {0,       1,          2,          7,          8,          0x7F,
                                       0x80,    0xFF,       0x100,      0x7FFF,     0x8000,     0xFFFF,
                                       0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 20000};

const char* Mutate(Random* r, Bytes* b)
{
    size_t size = b->size();
    switch (r->Below(6)) {
    case 0: {
        b->resize(Place(r, size));
        return "cut";
    }
    case 1: {
        size_t flips = 1 + r->Below(8);
        for (size_t i = 0; i < flips && size > 0; ++i)
            (*b)[Place(r, size)] ^= static_cast<unsigned char>(1 << r->Below(8));
        return "flips";
    }
    case 2: {
        static const int values[] = {0x00, 0xFF, 0x80, -1};
        // -1 asks for a fresh random byte at each position instead of one repeated value.
        int value = values[r->Below(4)];
        size_t at = Place(r, size);
        size_t length = 1 + r->Below(r->Below(2) == 0 ? 16 : 4096);
        for (size_t i = at; i < at + length && i < size; ++i) {
            (*b)[i] = static_cast<unsigned char>(value < 0 ? r->Next() : value);
        }
        return "run";
    }
    case 3: {
        if (size < 4) return "swap";
        size_t length = 1 + r->Below(std::min<size_t>(size / 2, 1024));
        size_t first = r->Below(size - length + 1);
        size_t second = r->Below(size - length + 1);
        Bytes held(b->begin() + first, b->begin() + first + length);
        // Moves the first chunk over the second one's place and the second over the first.
        Bytes other(b->begin() + second, b->begin() + second + length);
        std::copy(other.begin(), other.end(), b->begin() + first);
        // The chunks may overlap, which is why both were copied out first; this later write wins
        // on the shared bytes. With bytes 0 1 2 3, length 2, first 0 and second 1, the result is 1
        // 0 1 3.
        std::copy(held.begin(), held.end(), b->begin() + second);
        return "swap";
    }
    case 4: {
        std::vector<size_t> fields;
        int width = 4;
        bool bigEndian = false;
        HeaderFields(*b, &fields, &width, &bigEndian);
        size_t edits = 1 + r->Below(3);
        for (size_t i = 0; i < edits; ++i) {
            unsigned value = INTERESTING[r->Below(sizeof INTERESTING / sizeof INTERESTING[0])];
            // One edit in four uses the file's own length, one less or one more, to probe
            // comparisons against the real size.
            if (r->Below(4) == 0) value = static_cast<unsigned>(size + r->Below(3) - 1);
            // Only the low width bytes are kept, so 0x10000 becomes 0 in a two-byte field.
            PutField(b, fields[r->Below(fields.size())], value, width, bigEndian);
        }
        return "field";
    }
    default: {
        // A cut and a flip together: the damage of a download cut short.
        size_t keep = size / 2 + r->Below(size / 2 + 1);
        b->resize(keep);
        if (keep > 0) (*b)[Place(r, keep)] ^= static_cast<unsigned char>(1 << r->Below(8));
        return "cut-flip";
    }
    }
}

size_t MutateNth(const std::vector<Bytes>& pictures, unsigned seed, unsigned i, Bytes* bytes, std::string* name)
{
    // Seed and number fill separate halves of the state, so any one file can be made again without
    // those before it. The final 1 bit keeps the state from being zero, where xorshift would stay
    // for good.
    Random r = {(static_cast<unsigned long long>(seed) << 32 | i) * 0x9E3779B97F4A7C15ULL | 1};
    r.Next();
    const size_t which = i % pictures.size();
    *bytes = pictures[which];
    const char* kind = Mutate(&r, bytes);
    char start[64];
    snprintf(start, sizeof start, "%06u-%s-", i, kind);
    *name = start;
    return which;
}
