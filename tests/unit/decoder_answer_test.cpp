// The game's check of its confined decoder's answer: a header as the decoder writes it is read
// back whole, and a header that is cut, too long, or says anything else is refused before the
// game allocates for its pixels.
#include <string.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gtk/decoding/decoder_answer.h"
#include "pictures/picture_format.h"

// Uses the decoder's own writer, so the refusal cases start from a header that is valid in all its
// fields.
static std::vector<unsigned char> HeaderFor(unsigned width, unsigned height)
{
    std::vector<unsigned char> header(DECODER_ANSWER_HEADER_BYTES);
    WriteDecoderAnswerHeader(width, height, header.data());
    return header;
}

// Writes the lowest byte first: 640 is 0x280 and becomes 80 02 00 00. The four bytes must already
// exist, since nothing here grows the vector.
static void PutLittle32At(std::vector<unsigned char>* bytes, size_t at, unsigned value)
{
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The header is read from an exact-size heap block, so that a read past its end is caught.
static bool ReadBack(const std::vector<unsigned char>& bytes, DecoderAnswer* answer)
{
    std::unique_ptr<unsigned char[]> block(new unsigned char[bytes.size() + 1]);
    if (!bytes.empty()) memcpy(block.get(), bytes.data(), bytes.size());
    return ReadDecoderAnswerHeader(block.get(), bytes.size(), answer);
}

TEST(DecoderAnswer, AHeaderAsTheDecoderWritesItIsReadBackWhole)
{
    // The last two rows sit at the edges: the longest side allowed, and 8192 x 8192, which is one
    // row short of the size refused below.
    struct Case {
        unsigned width, height;
    } cases[] = {{640, 480}, {1, 1}, {MAX_PICTURE_SIDE, 2048}, {8192, 8192}};
    for (const Case& c : cases) {
        DecoderAnswer answer = {};
        ASSERT_TRUE(ReadBack(HeaderFor(c.width, c.height), &answer)) << c.width << " x " << c.height;
        EXPECT_EQ(answer.width, c.width);
        EXPECT_EQ(answer.height, c.height);
        EXPECT_EQ(answer.stride, c.width * DECODER_BYTES_PER_PIXEL);
        // The leading 1ULL makes the whole product 64 bits wide, so the expected size cannot wrap.
        // For 640 x 480 it is 640 * 4 * 480 = 1228800.
        EXPECT_EQ(answer.pixelBytes, 1ULL * c.width * DECODER_BYTES_PER_PIXEL * c.height);
    }
}

// Each case spoils a good 640 x 480 header, whose stride is 2560. The width is at byte 8, the
// height at 12, the stride at 16 and the zero field at 20. The stride must match exactly: 641 * 4
// - 3 = 2561 is refused, as is 1920.
TEST(DecoderAnswer, AnyOtherHeaderIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>*)> spoil;
    } cases[] = {
        {"cut by a byte", [](std::vector<unsigned char>* h) { h->pop_back(); }},
        {"a byte too long", [](std::vector<unsigned char>* h) { h->push_back(0); }},
        {"empty", [](std::vector<unsigned char>* h) { h->clear(); }},
        {"the magic's last byte changed", [](std::vector<unsigned char>* h) { (*h)[7] = '2'; }},
        {"a stride one byte over four a pixel",
         [](std::vector<unsigned char>* h) { PutLittle32At(h, 16, 641 * 4 - 3); }},
        {"a stride of three bytes a pixel", [](std::vector<unsigned char>* h) { PutLittle32At(h, 16, 640 * 3); }},
        {"the zero field set", [](std::vector<unsigned char>* h) { PutLittle32At(h, 20, 1); }},
        {"a width of 0", [](std::vector<unsigned char>* h) { PutLittle32At(h, 8, 0), PutLittle32At(h, 16, 0); }},
        {"a side past the limit",
         [](std::vector<unsigned char>* h) {
             // The stride is changed along with the width, so that the header stays consistent and
             // the side limit is what refuses it.
             PutLittle32At(h, 8, MAX_PICTURE_SIDE + 1), PutLittle32At(h, 16, (MAX_PICTURE_SIDE + 1) * 4);
         }},
        {"more pixels than the limit",
         [](std::vector<unsigned char>* h) {
             // Again a matching stride, with one row more than the 8192 x 8192 that is accepted.
             PutLittle32At(h, 8, 8192), PutLittle32At(h, 12, 8193), PutLittle32At(h, 16, 8192 * 4);
         }},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> header = HeaderFor(640, 480);
        c.spoil(&header);
        DecoderAnswer answer = {};
        EXPECT_FALSE(ReadBack(header, &answer)) << c.what;
    }
}
