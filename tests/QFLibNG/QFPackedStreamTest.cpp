// The stream writers write runs and rows in whole vectors; each is held here to a one-pixel
// decoder of the stream over random frames: every width round the vector length, runs of every
// length, streams at odd addresses, damaged and cut-short data, and pixels that hit the rules'
// special values.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PixelPicture.h"
#include "QFLibNG/QFPackedStream.h"

using pixeltest::Picture;

namespace {

constexpr uint16_t kFill = 0x07C0, kGuard = 0xDEAD, kShadow = 0x2965, kPaint = 0x1234;

uint16_t To555(uint16_t v, uint16_t leave)
{
    return v == leave ? v : static_cast<uint16_t>(((v & 0xFFC0) >> 1) | (v & 0x1F));
}

enum class Writer { Copy, NoShadow, Silhouette, Shadow, CopyTo555, ShadowTo555 };

uint16_t Rule(Writer w, uint16_t v)
{
    switch (w) {
        case Writer::Copy:
            return v;
        case Writer::NoShadow:
            return v == kQFShadowMarker ? 0 : v;
        case Writer::Silhouette:
            return v == kQFShadowMarker || v == kFill ? v : kPaint;
        case Writer::Shadow:
            return v == kQFShadowMarker ? kShadow : v == kShadow ? kShadow + 1 : v;
        case Writer::CopyTo555:
            return To555(v, kShadow);
        case Writer::ShadowTo555:
            return To555(Rule(Writer::Shadow, v), kShadow);
    }
    return v;
}

uint16_t FillOf(Writer w)
{
    return w == Writer::CopyTo555 || w == Writer::ShadowTo555 ? To555(kFill, kShadow) : kFill;
}

// One pixel at a time, the stream read value by value.
bool Reference(Writer w, const uint8_t* s, size_t bytes, Picture& p)
{
    auto at = [&](size_t i) { return static_cast<uint16_t>(s[2 * i] | s[2 * i + 1] << 8); };
    const size_t values = bytes / 2;
    size_t i = 0;
    bool intact = true;
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) p.At(x, y) = FillOf(w);
        if (!intact || values - i < 2) {
            intact = false;
            continue;
        }
        const uint16_t first = at(i), last = at(i + 1);
        if (first == 0xFFFF && last == 0xFFFF) {
            i += 2;
            continue;
        }
        if (first > last || last >= p.width || values - i - 2 < size_t(last - first) + 1) {
            intact = false;
            continue;
        }
        for (uint32_t x = first; x <= last; ++x) p.At(int32_t(x), y) = Rule(w, at(i + 2 + (x - first)));
        i += 2 + size_t(last - first) + 1;
    }
    return intact;
}

// Through one set's way of the writers, or through the public writers with set = nullptr.
bool Write(const QFPackedStreamSet* set, Writer w, const uint8_t* s, size_t bytes, Picture& p)
{
    const uint16_t width = uint16_t(p.width), height = uint16_t(p.height);
    const int32_t skip = p.Step(p.width);
    if (set) {
        const QFStreamRule rules[] = {QFStreamRule::Copy,       QFStreamRule::NoShadow,
                                      QFStreamRule::Silhouette, QFStreamRule::Shadow,
                                      QFStreamRule::CopyTo555,  QFStreamRule::ShadowTo555};
        QFStreamRuleValues values;
        values.fill = kFill;
        values.x = kQFShadowMarker;
        values.c = kPaint;
        values.s = kShadow;
        return set->unpack(rules[int(w)], values, s, bytes, p.Row(0), skip, width, height);
    }
    switch (w) {
        case Writer::Copy:
            return UnpackStream16(s, bytes, p.Row(0), skip, width, height, kFill);
        case Writer::NoShadow:
            return UnpackStreamNoShadow16(s, bytes, p.Row(0), skip, width, height, kFill, kQFShadowMarker);
        case Writer::Silhouette:
            return UnpackStreamSilhouette16(s, bytes, p.Row(0), skip, width, height, kFill, kQFShadowMarker,
                                            kPaint);
        case Writer::Shadow:
            return UnpackStreamShadow16(s, bytes, p.Row(0), skip, width, height, kFill, kShadow);
        case Writer::CopyTo555:
            return UnpackStream16To555(s, bytes, p.Row(0), skip, width, height, kFill, kShadow);
        case Writer::ShadowTo555:
            return UnpackStreamShadow16To555(s, bytes, p.Row(0), skip, width, height, kFill, kShadow);
    }
    return false;
}

std::vector<const QFPackedStreamSet*> Sets()
{
    size_t count = 0;
    const QFPackedStreamSet* const* sets = QFPackedStreamSets(count);
    std::vector<const QFPackedStreamSet*> out(sets, sets + count);
    out.push_back(nullptr);  // the public writers: the chosen set
    return out;
}

// A random frame's stream: empty, partial and whole rows; now and then a damaged row or a
// stream cut short.
std::vector<uint8_t> RandomStream(std::mt19937& rng, uint16_t width, uint16_t height)
{
    std::vector<uint8_t> out;
    auto put = [&](uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const uint16_t specials[] = {kQFShadowMarker, kShadow, uint16_t(kShadow + 1), kFill, 0, 0xFFFF};
    for (uint16_t y = 0; y < height; ++y) {
        const uint32_t kind = rng() % 16;
        if (kind == 0) {
            put(0xFFFF);
            put(0xFFFF);
            continue;
        }
        if (kind == 1 && rng() % 8 == 0) {  // damaged: last beyond the width or before first
            put(uint16_t(rng() % width));
            put(rng() % 2 ? width : uint16_t(0xFFFF));
            continue;
        }
        uint16_t first = uint16_t(rng() % width), last = uint16_t(rng() % width);
        if (kind == 2) first = 0, last = uint16_t(width - 1);
        if (first > last) std::swap(first, last);
        put(first);
        put(last);
        for (uint32_t x = first; x <= last; ++x) put(rng() % 4 == 0 ? specials[rng() % 6] : uint16_t(rng()));
    }
    if (rng() % 6 == 0 && !out.empty()) out.resize(rng() % out.size());
    return out;
}

}  // namespace

TEST(PackedStream, TheVectorWritersMatchTheOnePixelDecoder)
{
    std::mt19937 rng(36);
    const Writer writers[] = {Writer::Copy,   Writer::NoShadow,  Writer::Silhouette,
                              Writer::Shadow, Writer::CopyTo555, Writer::ShadowTo555};
    for (int round = 0; round < 400; ++round) {
        // Every width up to 20, then the edges of the vector steps and of whole rows of 64.
        const uint16_t edges[] = {31, 32, 33, 63, 64, 65};
        const uint16_t width = uint16_t(round < 40   ? round % 20 + 1
                                        : round < 64 ? edges[round % 6]
                                                     : 1 + rng() % 70);
        const uint16_t height = uint16_t(1 + rng() % 12);
        const std::vector<uint8_t> stream = RandomStream(rng, width, height);
        // At an odd address as well: streams are read at any alignment.
        const size_t offset = rng() % 2;
        std::vector<uint8_t> placed(stream.size() + 1);
        std::memcpy(placed.data() + offset, stream.data(), stream.size());
        const uint8_t* s = placed.data() + offset;
        for (Writer w : writers) {
            Picture expected(width, height, kGuard);
            const bool expectedIntact = Reference(w, s, stream.size(), expected);
            for (const QFPackedStreamSet* set : Sets()) {
                Picture got(width, height, kGuard);
                const bool intact = Write(set, w, s, stream.size(), got);
                const std::string where = std::string(set ? set->name : "chosen") + ", round " +
                                          std::to_string(round) + ", writer " + std::to_string(int(w)) +
                                          ", width " + std::to_string(width);
                EXPECT_EQ(intact, expectedIntact) << where;
                ASSERT_EQ(got.pixels, expected.pixels) << where;  // the guards included
            }
        }
    }
}

// The shadow writer with the conversion reads the columns outside a run as a value that converts
// to the fill; a fill equal to s is not converted, and one with bit 15 set has no such value.
TEST(PackedStream, TheShadowConversionKeepsAFillEqualToTheShadowColour)
{
    for (const uint16_t s : {uint16_t(0x8421), uint16_t(0x07C0), uint16_t(kQFShadowMarker)}) {
        for (const uint16_t width : {uint16_t(9), uint16_t(64), uint16_t(70)}) {
            const uint16_t first = 2, last = uint16_t(width - 3);
            std::vector<uint16_t> values = {first, last};
            for (uint32_t x = first; x <= last; ++x) {
                const uint16_t cycle[] = {kQFShadowMarker, s, uint16_t(s + 1), 0xFFFF, uint16_t(0x1234 * x)};
                values.push_back(cycle[x % 5]);
            }
            values.insert(values.end(), {0xFFFF, 0xFFFF});
            Picture expected(width, 2, kGuard);
            for (int32_t x = 0; x < width; ++x) {
                expected.At(x, 0) = s;
                expected.At(x, 1) = s;
            }
            for (uint32_t x = first; x <= last; ++x) {
                const uint16_t v = values[2 + x - first];
                expected.At(int32_t(x), 0) =
                    v == kQFShadowMarker ? s : To555(v == s ? uint16_t(s + 1) : v, s);
            }
            for (const QFPackedStreamSet* set : Sets()) {
                Picture got(width, 2, kGuard);
                const int32_t skip = got.Step(width);
                const bool intact =
                    set ? set->unpack(QFStreamRule::ShadowTo555, QFStreamRuleValues{s, 0, 0, s},
                                      values.data(), 2 * values.size(), got.Row(0), skip, width, 2)
                        : UnpackStreamShadow16To555(values.data(), 2 * values.size(), got.Row(0), skip, width,
                                                    2, s, s);
                EXPECT_TRUE(intact);
                ASSERT_EQ(got.pixels, expected.pixels)
                    << (set ? set->name : "chosen") << ", s " << s << ", width " << width;
            }
        }
    }
}

// Rows are read in their columns under masks, from addresses before and past the run: a stream
// that starts or ends at a page edge, the page beyond it unreadable, is drawn all the same.
TEST(PackedStream, StreamsAtAPageEdgeAreReadNoFurtherThanTheirBytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* area = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    uint8_t* middle = static_cast<uint8_t*>(area) + page;
    ASSERT_EQ(mprotect(area, page, PROT_NONE), 0);
    ASSERT_EQ(mprotect(middle + page, page, PROT_NONE), 0);
    const Writer writers[] = {Writer::Copy,   Writer::NoShadow,  Writer::Silhouette,
                              Writer::Shadow, Writer::CopyTo555, Writer::ShadowTo555};
    std::mt19937 rng(38);
    for (const uint16_t width : {uint16_t(5), uint16_t(40), uint16_t(64), uint16_t(70)}) {
        // One run in the middle of the row, far from column 0 and from the row's end.
        std::vector<uint8_t> stream;
        const uint16_t first = uint16_t(width / 3), last = uint16_t(width - 1 - width / 4);
        for (const uint16_t v : {first, last}) stream.insert(stream.end(), {uint8_t(v), uint8_t(v >> 8)});
        for (uint32_t x = first; x <= last; ++x) {
            const uint16_t v = rng() % 3 == 0 ? kQFShadowMarker : uint16_t(rng());
            stream.insert(stream.end(), {uint8_t(v), uint8_t(v >> 8)});
        }
        for (const bool atEnd : {false, true}) {
            uint8_t* s = atEnd ? middle + page - stream.size() : middle;
            std::memcpy(s, stream.data(), stream.size());
            for (Writer w : writers) {
                Picture expected(width, 1, kGuard);
                ASSERT_TRUE(Reference(w, s, stream.size(), expected));
                for (const QFPackedStreamSet* set : Sets()) {
                    Picture got(width, 1, kGuard);
                    EXPECT_TRUE(Write(set, w, s, stream.size(), got));
                    ASSERT_EQ(got.pixels, expected.pixels)
                        << (set ? set->name : "chosen") << ", width " << width << ", at the end " << atEnd
                        << ", writer " << int(w);
                }
            }
        }
    }
    munmap(area, 3 * page);
}

// Coded frames: every way, both writers, widths round the vector steps (a row's codes may be
// fewer than a step), against the entries copied one pixel at a time.
TEST(PackedStream, TheCodeWritersMatchTheOnePixelCopy)
{
    std::mt19937 rng(37);
    std::vector<uint16_t> table(4 * 300);
    for (uint16_t& v : table) v = rng() % 5 == 0 ? kShadow : uint16_t(rng());
    for (uint16_t width = 1; width <= 70; ++width) {
        const uint16_t height = uint16_t(1 + rng() % 5), perRow = uint16_t((width + 3) / 4);
        std::vector<uint16_t> codes(size_t{perRow} * height);
        for (uint16_t& c : codes) c = uint16_t(rng() % 300);
        for (const bool noShadow : {false, true}) {
            Picture expected(4 * perRow, height, kGuard);
            for (uint16_t y = 0; y < height; ++y)
                for (uint16_t i = 0; i < perRow; ++i)
                    for (int k = 0; k < 4; ++k) {
                        const uint16_t v = table[4 * size_t{codes[size_t{y} * perRow + i]} + k];
                        expected.At(4 * i + k, y) = noShadow && v == kShadow ? kPaint : v;
                    }
            for (const QFPackedStreamSet* set : Sets()) {
                Picture got(4 * perRow, height, kGuard);
                const int32_t skip = got.Step(4 * perRow);
                if (set)
                    set->codes(codes.data(), got.Row(0), skip, width, height, table.data(), noShadow, kShadow,
                               kPaint);
                else if (noShadow)
                    WriteFrameCodesNoShadow(codes.data(), got.Row(0), skip, width, height, table.data(),
                                            kShadow, kPaint);
                else
                    WriteFrameCodes(codes.data(), got.Row(0), skip, width, height, table.data());
                ASSERT_EQ(got.pixels, expected.pixels)
                    << (set ? set->name : "chosen") << ", width " << width << ", no shadow " << noShadow;
            }
        }
    }
}
