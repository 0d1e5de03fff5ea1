/*
 * Checks the span decoders against rows worked out by hand, and the shade tables against computed
 * entries. Encoded rows come from spanrows::Build or from raw words, and DecodeWith expands them
 * into a picture prefilled with a guard value, using one of four decoders. The tests then compare
 * the returned flag and the rows, and two of them also count the pixels around the rectangle to
 * catch stray writes. A row is a first and a last column, both inclusive, followed by its pixels,
 * in 16-bit little-endian words.
 */
#include <gtest/gtest.h>

#include "PixelPicture.h"
#include "QFLibNG/QFSpanFill.h"
#include "tools/SpanRows.h"

using pixeltest::Picture;

namespace {

// A stray write shows only if its value differs from kGuard, so neither kKey nor the test pixels
// use 0xDEAD.
constexpr uint16_t kKey = 0x07C0, kGuard = 0xDEAD;

// Decodes into a guarded picture of w x h with each of the four variants' rule switched in.
struct Decoded {
    Picture picture;
    bool ok;
};

enum class Variant { Plain, KeyToBlack, Silhouette, Recolour };

// The meaning of a and b depends on the variant: KeyToBlack takes in a the pixel value to turn
// black, Silhouette a second value to keep and in b the paint, Recolour its base colour in a.
// Plain ignores both.
Decoded DecodeWith(Variant v, const std::vector<uint8_t>& data, uint16_t w, uint16_t h, uint16_t a = 0,
                   uint16_t b = 0)
{
    Decoded out{Picture(w, h, kGuard), false};
    Picture& p = out.picture;
    // The step leads from the end of one row to the start of the next, across the guard pixels
    // between them.
    const int32_t skip = p.Step(w);
    switch (v) {
        case Variant::Plain:
            out.ok = DecodeSpans16(data.data(), data.size(), p.Row(0), skip, w, h, kKey);
            break;
        case Variant::KeyToBlack:
            out.ok = DecodeSpans16KeyToBlack(data.data(), data.size(), p.Row(0), skip, w, h, kKey, a);
            break;
        case Variant::Silhouette:
            out.ok = DecodeSpans16Silhouette(data.data(), data.size(), p.Row(0), skip, w, h, kKey, a, b);
            break;
        case Variant::Recolour:
            out.ok = DecodeSpans16Recolour(data.data(), data.size(), p.Row(0), skip, w, h, kKey, a);
            break;
    }
    return out;
}

std::vector<uint16_t> RowOf(Picture& p, int y) { return {p.Row(y), p.Row(y) + p.width}; }

// Every pixel outside the rectangle keeps its guard value.
void ExpectGuardsKept(Picture& p)
{
    // Despite its name, this first counts the changed pixels of the whole buffer, margins
    // included. Taking away those within the rectangle leaves the stray ones, and the unsigned
    // count cannot drop below zero because the rectangle is part of the buffer.
    size_t inside = 0;
    for (uint16_t px : p.pixels) inside += px != kGuard;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) inside -= p.At(x, y) != kGuard;
    EXPECT_EQ(inside, 0u) << "pixels written outside the rectangle";
}

}  // namespace

TEST(SpanFill, RowsExpandWithBackgroundAroundTheSpans)
{
    // The first number is the span's first column; its last follows from the pixel count, so {2,
    // {1, 2, 3}} covers columns 2 to 4.
    const std::vector<uint8_t> data = spanrows::Build({
        {2, {1, 2, 3}},           // background, span, background
        {},                       // empty
        {0, {4, 5, 6, 7, 8, 9}},  // the whole row, first 0 and last width - 1
        {5, {10}},                // reaching the end
    });
    Decoded d = DecodeWith(Variant::Plain, data, 6, 4);
    EXPECT_TRUE(d.ok);
    const uint16_t K = kKey;
    EXPECT_EQ(RowOf(d.picture, 0), (std::vector<uint16_t>{K, K, 1, 2, 3, K}));
    EXPECT_EQ(RowOf(d.picture, 1), (std::vector<uint16_t>(6, K)));
    EXPECT_EQ(RowOf(d.picture, 2), (std::vector<uint16_t>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(RowOf(d.picture, 3), (std::vector<uint16_t>{K, K, K, K, K, 10}));
    ExpectGuardsKept(d.picture);
}

TEST(SpanFill, EmptyRowConsumesFourBytes)
{
    std::vector<uint8_t> data = spanrows::Build({{}, {1, {7}}});
    // Four bytes for the empty header, then two header words and one pixel. A decoder that
    // advanced by another amount would read row 1's header from the wrong place and miss the 7.
    ASSERT_EQ(data.size(), 4u + 6u);
    Decoded d = DecodeWith(Variant::Plain, data, 3, 2);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(RowOf(d.picture, 1), (std::vector<uint16_t>{kKey, 7, kKey}));
}

TEST(SpanFill, VariantRules)
{
    // One row holds every value the rules single out. Recolour turns 0x001F into sub, and a pixel
    // that already equals sub into sub + 1 (0x1235), so the two stay distinct.
    const uint16_t sub = 0x1234, paint = 0x0001;
    const std::vector<uint8_t> data = spanrows::Build({{0, {kKey, 0x001F, sub, 0x4444}}});
    struct Case {
        Variant v;
        uint16_t a, b;
        std::vector<uint16_t> row;
    } cases[] = {
        {Variant::Plain, 0, 0, {kKey, 0x001F, sub, 0x4444}},
        {Variant::KeyToBlack, kKey, 0, {0, 0x001F, sub, 0x4444}},
        {Variant::Silhouette, 0x001F, paint, {kKey, 0x001F, paint, paint}},  // key 0x1F; background kept
        {Variant::Recolour, sub, 0, {kKey, sub, uint16_t(sub + 1), 0x4444}},
    };
    for (const Case& c : cases) {
        Decoded d = DecodeWith(c.v, data, 4, 1, c.a, c.b);
        EXPECT_TRUE(d.ok);
        EXPECT_EQ(RowOf(d.picture, 0), c.row) << int(c.v);
    }
}

// Truncated or malformed rows stop the decoding: that row and all after it are background, and
// nothing lands outside the rectangle.
TEST(SpanFill, BadRowsEndTheDecodingInsideTheRectangle)
{
    // Writes each word low byte first, so malformed headers can be spelled out directly.
    auto raw = [](std::vector<uint16_t> words) {
        std::vector<uint8_t> out;
        for (uint16_t w : words) out.insert(out.end(), {uint8_t(w), uint8_t(w >> 8)});
        return out;
    };
    const std::vector<uint8_t> good = spanrows::Build({{1, {9}}});
    struct Case {
        const char* what;
        std::vector<uint8_t> tail;
        bool truncated;  // the data ends inside the tail
    } cases[] = {
        {"last beyond the width", raw({0, 4, 1, 2, 3, 4, 5}), false},
        {"first after last", raw({3, 1}), false},
        {"only one field empty", raw({0xFFFF, 2}), false},
        {"first set, last empty", raw({2, 0xFFFF}), false},
        {"pixels cut short", raw({0, 2, 1, 2}), true},
        {"header cut short", raw({0}), true},
        {"no data left", {}, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = good;
        data.insert(data.end(), c.tail.begin(), c.tail.end());
        // If decoding resumed after the bad row, this valid one could put a 9 into row 2, which
        // must be background.
        if (!c.truncated) data.insert(data.end(), good.begin(), good.end());  // never reached
        Decoded d = DecodeWith(Variant::Plain, data, 3, 3);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_EQ(RowOf(d.picture, 0), (std::vector<uint16_t>{kKey, 9, kKey})) << c.what;
        // Holds for "pixels cut short" too: columns 0 to 2 need three pixels and two are present,
        // yet neither of them may remain in the row.
        EXPECT_EQ(RowOf(d.picture, 1), (std::vector<uint16_t>(3, kKey))) << c.what;
        EXPECT_EQ(RowOf(d.picture, 2), (std::vector<uint16_t>(3, kKey))) << c.what;
        ExpectGuardsKept(d.picture);
    }
}

TEST(SpanFill, ShadeTables)
{
    // Levels run from 0 to 256 inclusive, hence 257 entries.
    uint32_t t565[257], t555[257];
    BuildShadeTable565(t565, 255, 255, 255);
    BuildShadeTable555(t555, 255, 255, 255);
    EXPECT_EQ(t565[0], 0u);
    // 255 x 256 >> 11 is 31 for each channel. Green is also cut to 5 bits and placed one bit up,
    // so its lowest bit stays clear: 0xFFDF, not 0xFFFF.
    EXPECT_EQ(t565[256], 0xFFDFu);
    EXPECT_EQ(t555[256], 0x7FFFu);
    EXPECT_EQ(t555[128], (15u << 10) | (15u << 5) | 15u);
    BuildShadeTable565(t565, 255, 0, 64);
    BuildShadeTable555(t555, 0, 128, 8);
    EXPECT_EQ(t565[256], 0xF808u);  // red 31, blue 64 x 256 >> 11 = 8
    EXPECT_EQ(t555[256], (16u << 5) | 1u);
    // Products are truncated, not rounded: 12800 >> 11 is 6 and 800 >> 11 is 0, so blue vanishes
    // at this level.
    EXPECT_EQ(t555[100], ((128u * 100 >> 11) << 5) | (8u * 100 >> 11));
}
