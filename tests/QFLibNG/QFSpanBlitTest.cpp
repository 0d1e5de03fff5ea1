#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "PixelPicture.h"
#include "QFLibNG/QFSpanBlit.h"
#include "QFLibNG/QFSpanReference.h"

using pixeltest::Picture;
using QFSpanReference::Family;

namespace {

constexpr uint16_t kBlue = 0x001F;

int Format(bool is565) { return is565 ? 0 : 1; }
int Scale(QFSpanScale s) { return static_cast<int>(s); }

// The routine sets of every instruction set this processor runs, the baseline first.
std::vector<const QFSpanRoutines*> Sets()
{
    int n = 0;
    const QFSpanRoutines* const* list = QFSpanRoutineSets(n);
    return {list, list + n};
}

// Runs a rectangle family's fast routine with the argument conventions of its scale, from the
// given set or, without one, through the named routines' tables.
void RunFast(Family family, bool is565, QFSpanScale scale, Picture& src, Picture& dst, Picture& mask,
             int32_t w, int32_t h, uint32_t level, uint16_t marker, const QFSpanRoutines* set = nullptr)
{
    const bool same = scale == QFSpanScale::Same;
    const int32_t sa = same ? src.Step(w) : src.Pitch(), da = same ? dst.Step(w) : dst.Pitch(),
                  ma = same ? mask.Step(w) : mask.Pitch();
    const int f = Format(is565), s = Scale(scale);
    switch (family) {
        case Family::Shade:
            (set ? set->shade : QFSpanTables::shade)[f][s](src.Row(0), dst.Row(0), w, h, sa, da, level,
                                                           marker);
            return;
        case Family::ShadeKeyed:
            (set ? set->shadeKeyed : QFSpanTables::shadeKeyed)[f][s](src.Row(0), dst.Row(0), w, h, sa, da,
                                                                     level, marker);
            return;
        case Family::AlphaMask:
            (set ? set->alphaMask : QFSpanTables::alphaMask)[f][s](src.Row(0), dst.Row(0), mask.Row(0), w, h,
                                                                   sa, da, ma);
            return;
        case Family::DarkenMask:
            (set ? set->darkenMask : QFSpanTables::darkenMask)[f][s](src.Row(0), dst.Row(0), mask.Row(0), w,
                                                                     h, sa, da, ma);
            return;
        case Family::BlendMask:
            (set ? set->blendMask : QFSpanTables::blendMask)[f][s](src.Row(0), dst.Row(0), mask.Row(0), w, h,
                                                                   sa, da, ma);
            return;
        case Family::BlendSelf:
            (set ? set->blendSelf : QFSpanTables::blendSelf)[f][s](src.Row(0), dst.Row(0), w, h, sa, da);
            return;
    }
}

void RunReference(Family family, bool is565, QFSpanScale scale, Picture& src, Picture& dst, Picture& mask,
                  int32_t w, int32_t h, uint32_t level, uint16_t marker)
{
    const bool same = scale == QFSpanScale::Same;
    QFSpanReference::Rect(family, is565, scale, src.Row(0), dst.Row(0), mask.Row(0), w, h,
                          same ? src.Step(w) : src.Pitch(), same ? dst.Step(w) : dst.Pitch(),
                          same ? mask.Step(w) : mask.Pitch(), level, marker);
}

// Source (and mask) sizes that the scale reads for a destination of w x h.
int32_t SourceSize(QFSpanScale scale, int32_t n)
{
    return scale == QFSpanScale::Double ? n / 2 + 1 : scale == QFSpanScale::Half ? 2 * n : n;
}

// Builds the pictures of one case and runs the fast routine (or the reference) on them.
struct Case {
    Picture src, dst, mask;
    Case(QFSpanScale scale, int32_t w, int32_t h)
        : src(SourceSize(scale, w), SourceSize(scale, h)),
          dst(w, h),
          mask(SourceSize(scale, w), SourceSize(scale, h))
    {
    }
};

const Family kFamilies[] = {Family::Shade,      Family::ShadeKeyed, Family::AlphaMask,
                            Family::DarkenMask, Family::BlendMask,  Family::BlendSelf};
const QFSpanScale kScales[] = {QFSpanScale::Same, QFSpanScale::Double, QFSpanScale::Half};

}  // namespace

// A processor with AVX-512 (F and BW) gets that set, one with AVX2 the AVX2 set, and the named
// routines run it; the baseline is always there.
TEST(SpanBlit, TheWidestSetThisProcessorRunsIsListedLast)
{
    const std::vector<const QFSpanRoutines*> sets = Sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_STREQ(sets.front()->name, "sse2");
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
        EXPECT_STREQ(sets.back()->name, "avx512");
    } else if (__builtin_cpu_supports("avx2")) {
        EXPECT_STREQ(sets.back()->name, "avx2");
    }
#endif
}

// The vector routines against the one-pixel-at-a-time rules, on random pictures whose widths
// cross the 8-pixel lane boundary, and one row long enough that the loop asks for pixels of its
// own row ahead before it reaches into the next; the guard pixels of every picture must come out
// as well.
TEST(SpanBlit, EveryRectangleRoutineMatchesTheReference)
{
    std::mt19937 rng(7);
    const int32_t sizes[][2] = {{1, 1},  {7, 3},  {8, 2},  {9, 5},  {16, 4}, {17, 3},
                                {32, 3}, {33, 7}, {47, 2}, {64, 2}, {300, 3}};
    for (const QFSpanRoutines* set : Sets())
        for (Family family : kFamilies)
            for (bool is565 : {true, false})
                for (QFSpanScale scale : kScales)
                    for (const auto& size : sizes) {
                        const uint16_t marker = rng() % 2 ? kBlue : static_cast<uint16_t>(rng());
                        const uint32_t level = rng() % 3 == 0 ? 256 : rng() % 257;
                        Case fast(scale, size[0], size[1]);
                        pixeltest::Scatter(fast.src, rng, {SpanKey(true), SpanKey(false), marker});
                        pixeltest::Scatter(fast.dst, rng);
                        pixeltest::Scatter(fast.mask, rng, {0, 0xFFFF, 0x001F});
                        Case ref = fast;
                        RunFast(family, is565, scale, fast.src, fast.dst, fast.mask, size[0], size[1], level,
                                marker, set);
                        RunReference(family, is565, scale, ref.src, ref.dst, ref.mask, size[0], size[1],
                                     level, marker);
                        ASSERT_EQ(fast.dst.pixels, ref.dst.pixels)
                            << set->name << " family " << int(family) << " 565 " << is565 << " scale "
                            << Scale(scale) << " size " << size[0] << "x" << size[1];
                        ASSERT_EQ(fast.src.pixels, ref.src.pixels);
                    }
}

TEST(SpanBlit, TintMatchesTheReferenceInEveryScale)
{
    std::mt19937 rng(11);
    for (const QFSpanRoutines* set : Sets())
        for (bool is565 : {true, false})
            for (QFSpanScale scale : kScales)
                for (int32_t count : {-1, 0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 64, 66, 67}) {
                    // The ends of the level's range take paths of their own.
                    const uint32_t colour = rng() & 0xFFFFFF,
                                   level = rng() % 2 ? rng() % 257 : std::array{0u, 255u, 256u}[rng() % 3];
                    Picture src(std::max(count, 1), 1), fast(std::max(2 * count, 1), 2);
                    pixeltest::Scatter(src, rng);
                    pixeltest::Scatter(fast, rng);
                    Picture ref = fast;
                    set->tint[Format(is565)][Scale(scale)](src.Row(0), fast.Row(0), fast.Pitch(), count,
                                                           colour, level);
                    QFSpanReference::Tint(is565, scale, src.Row(0), ref.Row(0), ref.Pitch(), count, colour,
                                          level);
                    ASSERT_EQ(fast.pixels, ref.pixels)
                        << set->name << " 565 " << is565 << " scale " << Scale(scale) << " count " << count;
                }
}

// Levels above the documented range take the exact path and wrap within each channel.
TEST(SpanBlit, LevelsAboveRangeWrapPerChannel)
{
    Picture src(9, 1, kBlue), dst(9, 1, 0xFFFF);
    SpanShade565(src.Row(0), dst.Row(0), 9, 1, 0, 0, 512, kBlue);
    // 31 x 2 = 62 keeps 30 of 5 bits; 63 x 2 = 126 keeps 62 of 6 bits.
    EXPECT_EQ(dst.At(8, 0), (30 << 11) | (62 << 5) | 30);
    Picture row(9, 1, 0xFFFF);
    SpanTint565(row.Row(0), row.Row(0), 0, 9, 0, 512);
    EXPECT_EQ(row.At(0, 0), (30 << 11) | (62 << 5) | 30);
}

// The worked values of the rules, one pixel per case, through the fast routines of both formats.
TEST(SpanBlit, WorkedValues)
{
    struct Row {
        const char* what;
        Family family;
        bool is565;
        uint16_t s, d, m;
        uint32_t level;
        uint16_t expected;
    };
    const uint16_t s = (20 << 11) | (40 << 5) | 10, d = (4 << 11) | (8 << 5) | 2;
    const Row rows[] = {
        {"shade 256 keeps the destination", Family::Shade, true, kBlue, 0x1234, 0, 256, 0x1234},
        {"shade 128 of white", Family::Shade, true, kBlue, 0xFFFF, 0, 128, 0x7BEF},
        {"shade 128 of white, 5-5-5", Family::Shade, false, kBlue, 0x7FFF, 0, 128, 0x3DEF},
        {"shade 0 is black", Family::ShadeKeyed, false, kBlue, 0x7FFF, 0, 0, 0},
        {"unkeyed shade copies the key", Family::Shade, true, 0x07C0, 0x1234, 0, 128, 0x07C0},
        {"keyed shade leaves the key", Family::ShadeKeyed, true, 0x07C0, 0x1234, 0, 128, 0x1234},
        {"keyed shade 5-5-5 leaves its key", Family::ShadeKeyed, false, 0x03E0, 0x1234, 0, 128, 0x1234},
        {"keyed shade 5-5-5 copies the other key", Family::ShadeKeyed, false, 0x07C0, 0x1234, 0, 128, 0x07C0},
        {"shade copies other pixels", Family::ShadeKeyed, true, 0xABCD, 0x1234, 0, 128, 0xABCD},
        {"blend mask blue 0 keeps", Family::BlendMask, true, s, d, 0xFFE0, 0, d},
        {"blend mask blue 31", Family::BlendMask, true, s, d, 0x001F, 0,
         uint16_t((((62 * 20 + 2 * 4) / 64) << 11) | (((62 * 40 + 2 * 8) / 64) << 5) |
                  ((62 * 10 + 2 * 2) / 64))},
        {"alpha mask 0 keeps", Family::AlphaMask, true, s, d, 0, 0, d},
        {"alpha mask white is 63", Family::AlphaMask, true, s, d, 0xFFFF, 0,
         uint16_t((((63 * 20 + 4) / 64) << 11) | (((63 * 40 + 8) / 64) << 5) | ((63 * 10 + 2) / 64))},
        {"alpha mask red 16 is 63 too", Family::AlphaMask, true, s, d, 16 << 11, 0,
         QFSpanReference::BlendPixel(true, s, d, 63)},
        {"alpha mask 5-5-5 uses mask / 256", Family::AlphaMask, false, 0x7FFF, 0, 0x0A00, 0,
         uint16_t(((31 * 10 / 64) << 10) | ((31 * 10 / 64) << 5) | (31 * 10 / 64))},
        {"darken mask blue 31 keeps 62/64", Family::DarkenMask, true, s, 0xFFFF, 0x001F, 0,
         uint16_t(((31 * 62 / 64) << 11) | ((63 * 62 / 64) << 5) | (31 * 62 / 64))},
        {"darken mask blue 0 is black", Family::DarkenMask, false, s, 0x7FFF, 0x7FE0, 0, 0},
        {"blend self blue 0 copies", Family::BlendSelf, true, 0xF800, 0x07FF, 0, 0, 0xF800},
        {"blend self blue 31 keeps 62/64", Family::BlendSelf, true, 0x001F, 0xFFE0, 0, 0,
         uint16_t(((31 * 62 / 64) << 11) | ((63 * 62 / 64) << 5) | (31 * 2 / 64))},
        {"blend self leaves the key", Family::BlendSelf, false, 0x03E0, 0x1234, 0, 0, 0x1234},
    };
    for (const Row& r : rows) {
        Picture src(1, 1, r.s), dst(1, 1, r.d), mask(1, 1, r.m);
        RunFast(r.family, r.is565, QFSpanScale::Same, src, dst, mask, 1, 1, r.level, kBlue);
        EXPECT_EQ(dst.At(0, 0), r.expected) << r.what;
    }
}

// Invariants of every scale: full weights give the source, key pixels leave the destination,
// x2 writes each result into its whole block and leaves an odd last column and row.
TEST(SpanBlit, ScaleInvariants)
{
    std::mt19937 rng(3);
    for (bool is565 : {true, false}) {
        const uint16_t key = SpanKey(is565);
        // x2 of a 3 x 3 destination: one block, the third column and row untouched.
        Case c(QFSpanScale::Double, 5, 5);
        pixeltest::Scatter(c.src, rng);
        c.src.At(1, 0) = key;
        pixeltest::Scatter(c.dst, rng);
        c.mask = Picture(c.src.width, c.src.height, 0x001F);
        const Picture before = c.dst;
        RunFast(Family::BlendMask, is565, QFSpanScale::Double, c.src, c.dst, c.mask, 5, 5, 0, 0);
        Picture d0 = before;
        const uint16_t v = QFSpanReference::BlendPixel(is565, c.src.At(0, 0), d0.At(0, 0), 62);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(c.dst.At(x, y), v);
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(c.dst.At(4, y), d0.At(4, y)) << "odd last column";
            EXPECT_EQ(c.dst.At(y, 4), d0.At(y, 4)) << "odd last row";
        }
        for (int y = 0; y < 2; ++y)
            for (int x = 2; x < 4; ++x) EXPECT_EQ(c.dst.At(x, y), d0.At(x, y)) << "keyed block";

        // Shade at 256, tint at 256 with no colour and self blend of blue-free pixels copy the source.
        Picture src(20, 1), dst(20, 1), ref(20, 1);
        pixeltest::Scatter(src, rng);
        for (int x = 0; x < 20; ++x) src.At(x, 0) &= is565 ? 0xFFE0 : 0x7FE0;
        src.At(3, 0) = key;
        pixeltest::Scatter(dst, rng);
        Picture orig = dst;
        QFSpanTables::tint[Format(is565)][0](src.Row(0), dst.Row(0), 0, 20, 0, 256);
        for (int x = 0; x < 20; ++x) EXPECT_EQ(dst.At(x, 0), src.At(x, 0));
        dst = orig;
        QFSpanTables::blendSelf[Format(is565)][0](src.Row(0), dst.Row(0), 20, 1, 0, 0);
        for (int x = 0; x < 20; ++x) EXPECT_EQ(dst.At(x, 0), x == 3 ? orig.At(3, 0) : src.At(x, 0));
    }
}

// Halved routines read the pixel at twice the column and row, the mask at the source's pitch.
TEST(SpanBlit, HalfReadsEveryOtherPixelOfEveryOtherRow)
{
    Picture src(40, 4), dst(20, 2, 0), mask(40, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 40; ++x) src.At(x, y) = static_cast<uint16_t>((y << 10) | (x << 4));
    for (int y = 0; y < 4; y += 2)
        for (int x = 0; x < 40; x += 2) mask.At(x, y) = 0x001F;
    SpanBlendMask555Half(src.Row(0), dst.Row(0), mask.Row(0), 20, 2, src.Pitch(), dst.Pitch(), mask.Pitch());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(dst.At(x, y), QFSpanReference::BlendPixel(false, src.At(2 * x, 2 * y), 0, 62));
}

// Same-size rows whose width leaves a part-filled last vector, packed without steps into blocks
// of exactly their size: the sanitizers watch the ends of the last row's loads and stores, and
// the results still match the reference (keyed pixels inside the part-filled vector included).
TEST(SpanBlit, SameSizeTouchesNothingPastTheLastRow)
{
    std::mt19937 rng(5);
    for (const QFSpanRoutines* set : Sets())
        for (Family family : kFamilies)
            for (int32_t w : {13, 45, 77}) {
                const int32_t h = 2;
                const size_t n = size_t(w) * h;
                std::vector<uint16_t> src(n), mask(n), dst(n);
                for (size_t i = 0; i < n; ++i) {
                    src[i] = rng() % 4 == 0 ? SpanKey(true) : static_cast<uint16_t>(rng());
                    mask[i] = static_cast<uint16_t>(rng());
                    dst[i] = static_cast<uint16_t>(rng());
                }
                std::vector<uint16_t> ref = dst;
                const uint16_t* s = src.data();
                const uint16_t* m = mask.data();
                switch (family) {
                    case Family::Shade:
                        set->shade[0][0](s, dst.data(), w, h, 0, 0, 100, kBlue);
                        break;
                    case Family::ShadeKeyed:
                        set->shadeKeyed[0][0](s, dst.data(), w, h, 0, 0, 100, kBlue);
                        break;
                    case Family::AlphaMask:
                        set->alphaMask[0][0](s, dst.data(), m, w, h, 0, 0, 0);
                        break;
                    case Family::DarkenMask:
                        set->darkenMask[0][0](s, dst.data(), m, w, h, 0, 0, 0);
                        break;
                    case Family::BlendMask:
                        set->blendMask[0][0](s, dst.data(), m, w, h, 0, 0, 0);
                        break;
                    case Family::BlendSelf:
                        set->blendSelf[0][0](s, dst.data(), w, h, 0, 0);
                        break;
                }
                QFSpanReference::Rect(family, true, QFSpanScale::Same, s, ref.data(), m, w, h, 0, 0, 0, 100,
                                      kBlue);
                ASSERT_EQ(dst, ref) << set->name << " family " << int(family) << " width " << w;
            }
}

// Halved routines read up to column 2 x (width - 1) of row 2 x (height - 1): a source block of
// exactly that size, odd width and all, is enough (the sanitizers watch the last group's loads).
TEST(SpanBlit, HalfReadsNothingPastTheLastPixelItUses)
{
    for (const QFSpanRoutines* set : Sets())
        for (int32_t w : {8, 16, 13, 32, 29}) {
            const int32_t h = 3, sw = 2 * w - 1, sh = 2 * h - 1;
            std::vector<uint16_t> src(size_t(sw) * sh, 0x1234), mask(size_t(sw) * sh, 0x001F),
                dst(size_t(w) * h, 0);
            set->blendMask[0][2](src.data(), dst.data(), mask.data(), w, h, 2 * sw, 2 * w, 2 * sw);
            set->shadeKeyed[1][2](src.data(), dst.data(), w, h, 2 * sw, 2 * w, 128, 0x001F);
            EXPECT_EQ(dst.back(), 0x1234) << set->name << " " << w;
        }
}
