/*
 * Draws small 16-bit pictures with the AlphaBlit, Translucent, Software and Shadowed blits and
 * compares the result with worked values or with one-pixel loops. The first tests hold which
 * routine a flag combination selects, how it rounds, what it refuses and how it clips. The later
 * ones run the same blit twice from equal destinations, once through the reference loops and once
 * through each set of lane loops, and want equal bits. The choice of loops is shared by all blits,
 * so it has to be put back after each use.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PixelPicture.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFSoftBlit.h"
#include "QFLibNG/QFSoftBlitRoutines.h"
#include "QFLibNG/QFSpanReference.h"
#include "support/TestSupport.h"

using pixeltest::Picture;
using QFSpanReference::Family;

namespace {

using Warnings = testsupport::CollectWarnings;

// Takes a corner and a size, while QFBlitBox holds edges: Box(3, 0, 5, 4) covers columns 3 to 7
// and rows 0 to 3.
QFBlitBox Box(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }

// 5-5-5 leaves the top bit unused, so its white is 0x7FFF.
constexpr uint16_t kWhite565 = 0xFFFF, kWhite555 = 0x7FFF;

// White over black through alpha a (0 to 255): each channel (c8 x a / 256) cut to its bits.
uint16_t WhiteOverBlack(bool is565, uint32_t a)
{
    // A white channel widened to eight bits is 248 from five bits and 252 from six. Alpha 160
    // gives 248 x 160 / 256 = 155, which is 19 in five bits, and 157 or 39 for the six-bit green.
    // Alpha 255 gives 247 and so 30, not 31, because the division is by 256.
    const uint32_t r = (248 * a / 256) >> 3, b = r;
    if (is565) return static_cast<uint16_t>((r << 11) | (((252 * a / 256) >> 2) << 5) | b);
    // Green has five bits here too, so for white it equals red.
    return static_cast<uint16_t>((r << 10) | (r << 5) | b);
}

// The lane loops' sets this processor runs; the tests hold each to the one-pixel loops.
std::vector<const QFSoftBlitRoutines*> LoopSets()
{
    // The call fills in the count and gives an array of pointers, ordered from the narrowest set
    // to the widest.
    int count = 0;
    const QFSoftBlitRoutines* const* sets = QFSoftBlitRoutineSets(count);
    return std::vector<const QFSoftBlitRoutines*>(sets, sets + count);
}

// Forces one set for the life of the object. The destructor also runs when a failed ASSERT leaves
// the test early, so the forced set does not carry over into later tests.
struct ChosenLoops {
    explicit ChosenLoops(const QFSoftBlitRoutines* set) { QFSoftBlit::ChooseLoops(set); }
    ~ChosenLoops() { QFSoftBlit::ChooseLoops(nullptr); }
};

}  // namespace

// The blits run the widest lane loops the processor has.
TEST(SoftBlit, TheWidestLoopsAreChosen)
{
    const std::vector<const QFSoftBlitRoutines*> sets = LoopSets();
    ASSERT_FALSE(sets.empty());
    // The narrowest set comes first and is there on every processor.
    EXPECT_STREQ(sets.front()->name, "sse2");
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // Two features are needed for the widest set, because the operations on 16-bit lanes belong to
    // the bw part and not to the f part.
    const bool avx2 = __builtin_cpu_supports("avx2"),
               avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    // Each flag adds 0 or 1, so a processor with avx2 alone has two sets.
    ASSERT_EQ(sets.size(), 1u + avx2 + avx512);
    if (avx512) {
        EXPECT_STREQ(sets.back()->name, "avx512");
    } else if (avx2) {
        EXPECT_STREQ(sets.back()->name, "avx2");
    }
#endif
}

// Every flag combination the alpha blit names, in both formats, unscaled, doubled, halved and
// at 1.5: the routine that runs (checked by its output), or the refusal.
TEST(SoftBlit, AlphaFlagsChooseTheirVariant)
{
    // SpanRun is compared pixel by pixel with the span reference. Own is checked by the flat
    // colour that white over black must give. The other three must return false and leave the
    // destination as it was.
    enum Outcome { SpanRun, Own, Refused, Incompatible, BadFactor };
    // family counts only for SpanRun rows and alpha only for Own rows; the others fill them with
    // {} and 0. A row with a warning must also report that text.
    struct Row {
        uint32_t flags;
        uint16_t depth;
        float factor;  // destination / source
        Outcome outcome;
        Family family;   // SpanRun
        uint32_t alpha;  // Own: the alpha the alpha pixel gives
        const char* warning;
    };
    // Alpha pixels: 5-6-5 red 20, green 45, blue 9; 5-5-5 red 20, green 22, blue 9.
    const uint16_t a565 = (20 << 11) | (45 << 5) | 9, a555 = (20 << 10) | (22 << 5) | 9;
    // The alphas come from these two pixels. Red 20 x 8 gives 160. The unscaled 5-6-5 loop takes
    // all six green bits, 45 x 4 = 180; the stretched one takes the upper five, 22 x 8 = 176,
    // which is also what 5-5-5 gives. The keyed green rows reach the full 255, apart from the
    // unscaled 5-6-5 one with 180.
    const Row rows[] = {
        {0x0101, 15, 1, SpanRun, Family::AlphaMask, 0, nullptr},
        {0x0201, 15, 1, Own, {}, 255, nullptr},
        {0x0001, 15, 1, SpanRun, Family::BlendMask, 0, nullptr},
        {0x0401, 15, 1, SpanRun, Family::BlendMask, 0, nullptr},
        {0x1001, 15, 1, SpanRun, Family::BlendSelf, 0, nullptr},
        {0x2001, 15, 1, SpanRun, Family::DarkenMask, 0, nullptr},
        {0x0100, 15, 2, Own, {}, 160, nullptr},
        {0x0101, 15, 2, SpanRun, Family::AlphaMask, 0, nullptr},
        {0x0101, 15, 0.5, SpanRun, Family::AlphaMask, 0, nullptr},
        {0x0201, 15, 2, Own, {}, 255, nullptr},
        {0x0001, 15, 0.5, SpanRun, Family::BlendMask, 0, nullptr},
        {0x1001, 15, 2, SpanRun, Family::BlendSelf, 0, nullptr},
        {0x2001, 15, 0.5, SpanRun, Family::DarkenMask, 0, nullptr},
        {0x0100, 16, 1, Own, {}, 160, nullptr},
        {0x0101, 16, 1, SpanRun, Family::AlphaMask, 0, nullptr},
        {0x0200, 16, 1, Own, {}, 180, nullptr},
        {0x0201, 16, 1, Own, {}, 180, nullptr},
        {0x0001, 16, 1, SpanRun, Family::BlendMask, 0, nullptr},
        {0x1001, 16, 1, SpanRun, Family::BlendSelf, 0, nullptr},
        {0x2001, 16, 1, SpanRun, Family::DarkenMask, 0, nullptr},
        {0x0100, 16, 2, Own, {}, 160, nullptr},
        {0x0101, 16, 2, SpanRun, Family::AlphaMask, 0, nullptr},
        {0x0200, 16, 2, Own, {}, 176, nullptr},
        {0x0201, 16, 2, Own, {}, 255, nullptr},
        {0x0001, 16, 2, SpanRun, Family::BlendMask, 0, nullptr},
        {0x0001, 16, 0.5, SpanRun, Family::BlendMask, 0, nullptr},
        {0x1001, 16, 0.5, SpanRun, Family::BlendSelf, 0, nullptr},
        {0x2001, 16, 2, SpanRun, Family::DarkenMask, 0, nullptr},
        // The primary-surface bits change nothing.
        {0x0019, 16, 1, SpanRun, Family::BlendMask, 0, nullptr},
        // 5-5-5's unkeyed red and green take the widened channel like 5-6-5's.
        {0x0200, 15, 1, Own, {}, 176, nullptr},
        {0x0200, 15, 2, Own, {}, 176, nullptr},
        // Own loops stretch by any factor; the span routines only by 2 and 0.5.
        {0x0201, 16, 1.5, Own, {}, 255, nullptr},
        {0x0001, 16, 1.5, BadFactor, {}, 0, "stretching factors different of 2 or 0.5"},
        {0x2001, 15, 1.5, BadFactor, {}, 0, "stretching factors different of 2 or 0.5"},
        // Named combinations without a routine of their own.
        {0x0400, 15, 1, Refused, {}, 0, "BlitBlueAlpha15"},
        {0x0000, 16, 1, Refused, {}, 0, "BlitBlueAlpha16"},
        {0x1101, 15, 1, Refused, {}, 0, "BlitRedAlphaInvTransparent15"},
        {0x1201, 15, 1, Refused, {}, 0, "BlitGreenAlphaInvTransparent15"},
        {0x0400, 15, 2, Refused, {}, 0, "BlitBlueAlphaStretching15"},
        {0x1101, 15, 2, Refused, {}, 0, "BlitRedAlphaInvTransparentStretching15"},
        {0x1201, 15, 2, Refused, {}, 0, "BlitGreenAlphaInvTransparentStretching15"},
        {0x1101, 16, 1, Refused, {}, 0, "BlitRedAlphaInvTransparent16"},
        {0x1201, 16, 1, Refused, {}, 0, "BlitGreenAlphaInvTransparent16"},
        {0x0400, 16, 2, Refused, {}, 0, "BlitBlueAlphaStretching16"},
        {0x1101, 16, 2, Refused, {}, 0, "BlitRedAlphaInvTransparentStretching16"},
        {0x1201, 16, 2, Refused, {}, 0, "BlitGreenAlphaInvTransparentStretching16"},
        {0x4000, 16, 1, Incompatible, {}, 0, "Incompatible flag in the blit"},
        {0x0103, 16, 1, Incompatible, {}, 0, "Incompatible flag in the blit"},
        {0x3001, 15, 1, Incompatible, {}, 0, "Incompatible flag in the blit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << row.flags << std::dec << " depth "
                                        << row.depth << " factor " << row.factor);
        const bool is565 = row.depth == 16;
        // The side of the destination becomes 16, 4 or 12 for the factors 2, 0.5 and 1.5.
        const int n = 8, m = static_cast<int>(n * row.factor);
        Picture src(n, n, is565 ? kWhite565 : kWhite555), alpha(n, n, is565 ? a565 : a555), dst(m, m, 0);
        // One key pixel in the white source shows whether a keyed routine leaves the destination
        // alone there.
        src.At(3, 2) = SpanKey(is565);
        // Starts as the untouched destination: the reference draws into it for SpanRun, and for a
        // refusal it stays as it is.
        Picture expected = dst;
        QFViewport sv = src.View(is565, 2), dv = dst.View(is565, 3), av = alpha.View(is565, 4);
        // The self-blend accepts only the source itself as its alpha, so the separate alpha
        // picture is replaced by the source view.
        if (row.family == Family::BlendSelf) av = sv;
        const QFBlitBox dbox = Box(0, 0, float(m), float(m));
        Warnings warnings;
        const bool drawn = QFSoftBlit::AlphaBlit(sv, nullptr, dv, &dbox, av, row.flags);
        EXPECT_EQ(drawn, row.outcome == SpanRun || row.outcome == Own);
        if (row.warning) {
            EXPECT_TRUE(warnings.Saw(row.warning));
        }
        switch (row.outcome) {
            case SpanRun: {
                const QFSpanScale scale = row.factor == 2   ? QFSpanScale::Double
                                          : row.factor == 1 ? QFSpanScale::Same
                                                            : QFSpanScale::Half;
                const bool same = scale == QFSpanScale::Same;
                // The reference is given the strides its form needs: the unscaled one takes a step
                // worked out from the width drawn, the scaled ones take the full pitch.
                QFSpanReference::Rect(row.family, is565, scale, src.Row(0), expected.Row(0), alpha.Row(0), m,
                                      m, same ? src.Step(m) : src.Pitch(),
                                      same ? expected.Step(m) : expected.Pitch(),
                                      same ? alpha.Step(m) : alpha.Pitch(), 0, 0);
                EXPECT_EQ(dst.pixels, expected.pixels);
                break;
            }
            case Own: {
                const uint16_t v = WhiteOverBlack(is565, row.alpha);
                // The first and the last pixel together show that the whole rectangle was covered.
                EXPECT_EQ(dst.At(0, 0), v);
                EXPECT_EQ(dst.At(m - 1, m - 1), v);
                const int kx = static_cast<int>(3 * row.factor), ky = static_cast<int>(2 * row.factor);
                if (row.flags & 1) {
                    // The destination started black, so a skipped key pixel is still 0. At factor
                    // 2 the source pixel (3, 2) is looked for at (6, 4).
                    EXPECT_EQ(dst.At(kx, ky), 0) << "the key pixel";
                }
                break;
            }
            default:
                EXPECT_EQ(dst.pixels, expected.pixels) << "nothing drawn";
                break;
        }
    }
}

TEST(SoftBlit, AlphaEmptyRectangleAndForeignSelfAlphaAreRefused)
{
    Picture src(4, 4, 0x1234), dst(4, 4, 0), other(4, 4, 0);
    const QFViewport sv = src.View(true, 2), dv = dst.View(true, 3), ov = other.View(true, 4);
    // Zero width leaves nothing to draw, and the blit reports that as false.
    const QFBlitBox flat = Box(0, 0, 0, 4);
    Warnings warnings;
    EXPECT_FALSE(QFSoftBlit::AlphaBlit(sv, nullptr, dv, &flat, sv, 0x0001));
    // With the self-blend flags, an alpha picture other than the source is refused.
    EXPECT_FALSE(QFSoftBlit::AlphaBlit(sv, nullptr, dv, nullptr, ov, 0x1001));
    EXPECT_TRUE(warnings.Saw("does not support different alpha & source pointer"));
    EXPECT_TRUE(QFSoftBlit::AlphaBlit(sv, nullptr, dv, nullptr, ov, 0x11001)) << "5-5-5 reads no alpha";
}

// The own unscaled loop adds the two terms before the cut, the stretched one cuts each term.
TEST(SoftBlit, AlphaOwnLoopsRoundAsTheirForm)
{
    // 5-5-5 keyed green, alpha green 16: a = 255; 31 over 0 comes out as 30.
    Picture src(2, 2, 31 << 10), alpha(2, 2, 16 << 5), dst(2, 2, 0);
    EXPECT_TRUE(QFSoftBlit::AlphaBlit(src.View(false), nullptr, dst.View(false, 3), nullptr,
                                      alpha.View(false, 4), 0x0201));
    // 248 x 255 / 256 = 247, and cutting three bits leaves 30.
    EXPECT_EQ(dst.At(0, 0), 30 << 10);
    // Red 5-6-5, a = 8 x 16 = 128: source red 3 (24 x 128 / 256 = 12), destination red 3 (12):
    // the sum 24 keeps 3, the cut terms 1 + 1 give 2.
    Picture s2(2, 2, 3 << 11), a2(2, 2, 16 << 11), d2(2, 2, 3 << 11), d3(4, 4, 3 << 11);
    EXPECT_TRUE(
        QFSoftBlit::AlphaBlit(s2.View(), nullptr, d2.View(true, 3), nullptr, a2.View(true, 4), 0x0100));
    EXPECT_EQ(d2.At(0, 0) >> 11, 3);
    // Without boxes the whole source goes onto the whole destination. From 2 x 2 to 4 x 4 that is
    // a factor of 2, which brings in the stretched loop with no other change.
    EXPECT_TRUE(
        QFSoftBlit::AlphaBlit(s2.View(), nullptr, d3.View(true, 3), nullptr, a2.View(true, 4), 0x0100));
    EXPECT_EQ(d3.At(0, 0) >> 11, 2);
}

// Boxes reaching outside either surface draw the part inside both and nothing else; the
// sanitizers watch the reads.
TEST(SoftBlit, EveryBlitIsClippedToBothSurfaces)
{
    Warnings warnings;
    // The source is 8 x 8 and the destination 10 x 10, so each pair of boxes reaches beyond at
    // least one of them. The pairs also cover doubling, halving and a factor of 3.
    struct Case {
        const char* what;
        QFBlitBox source, destination;
    } cases[] = {
        {"left and top outside the destination", Box(0, 0, 8, 8), Box(-3, -5, 8, 8)},
        {"right and bottom outside the destination", Box(0, 0, 8, 8), Box(6, 7, 8, 8)},
        {"source box beyond the source", Box(4, 5, 8, 8), Box(1, 1, 8, 8)},
        {"source box before the source", Box(-6, -2, 8, 8), Box(0, 0, 8, 8)},
        {"doubled beyond everything", Box(3, 3, 8, 8), Box(-5, 3, 16, 16)},
        {"halved beyond everything", Box(-3, 5, 16, 16), Box(6, -1, 8, 8)},
        {"doubled at an odd corner", Box(0, 0, 8, 8), Box(-3, -1, 16, 16)},
        {"stretched 3x", Box(-1, 2, 5, 5), Box(-4, 1, 15, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture src(8, 8, 0x7BEF), alpha(8, 8, 0xFFFF), dst(10, 10, 0x1111);
        // One marker pixel for Software and Shadowed and one 5-6-5 key pixel, so that the loops
        // also take their special branches near the edges.
        src.At(2, 2) = 0x001F;
        src.At(5, 5) = 0x07C0;
        const QFViewport sv = src.View(true, 2), dv = dst.View(true, 3), av = alpha.View(true, 4);
        const std::vector<uint16_t> guard = dst.pixels;
        // The results are not looked at, since some of these routines refuse a factor of 3. What
        // matters is that nothing outside the destination is written.
        for (uint32_t flags : {0x0001u, 0x0101u, 0x0201u, 0x0200u, 0x2001u, 0x1001u}) {
            QFSoftBlit::AlphaBlit(sv, &c.source, dv, &c.destination, flags == 0x1001u ? sv : av, flags);
        }
        QFSoftBlit::Translucent(sv, &c.source, dv, &c.destination, 50, 1);
        QFSoftBlit::Software(sv, &c.source, dv, &c.destination, 0x001F, 50, 1);
        QFSoftBlit::Shadowed(sv, &c.source, dv, &c.destination, 0x001F, 50, 0xF800, 0);
        // The frame around the destination's rows is untouched.
        for (int y = -1; y <= dst.height; ++y)
            for (int x = -3; x < dst.stride - 3; ++x) {
                // The two loops walk whole stored rows, from three pixels left of the visible ones
                // and from the row above to the row below. Pixels inside the picture may have been
                // drawn and are skipped; the rest must still hold the fill value.
                if (y >= 0 && y < dst.height && x >= 0 && x < dst.width) continue;
                ASSERT_EQ(dst.Row(0)[y * dst.stride + x], 0x1111) << x << "," << y;
            }
    }
}

TEST(SoftBlit, ClippedBlitDrawsTheSamePixelsAsTheUnclippedPart)
{
    // A source box hanging 3 pixels off the source's right edge draws its first 5 columns.
    Picture src(8, 4), alpha(8, 4, 0x001F), full(10, 4, 0), clipped(10, 4, 0);
    // A fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    pixeltest::Scatter(src, rng, {0x07C0});
    // The outer box ends at column 11 of a source 8 wide, so three columns are cut. The
    // destination box has to lose the same three; if only the source were cut, 5 columns would be
    // stretched over 8.
    const QFBlitBox inside = Box(3, 0, 5, 4), outside = Box(3, 0, 8, 4);
    const QFBlitBox dInside = Box(1, 0, 5, 4), dOutside = Box(1, 0, 8, 4);
    EXPECT_TRUE(
        QFSoftBlit::AlphaBlit(src.View(), &inside, full.View(true, 3), &dInside, alpha.View(true, 4), 1));
    EXPECT_TRUE(QFSoftBlit::AlphaBlit(src.View(), &outside, clipped.View(true, 3), &dOutside,
                                      alpha.View(true, 4), 1));
    EXPECT_EQ(full.pixels, clipped.pixels);
}

TEST(SoftBlit, TranslucentRules)
{
    std::mt19937 rng(9);
    for (bool is565 : {true, false}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        // Random pixels are cut to 15 bits for 5-5-5, because a stray top bit would make equal
        // colours compare as different.
        const uint16_t key = SpanKey(is565), mask = is565 ? 0xFFFF : 0x7FFF;
        Picture src(9, 3), dst(9, 3);
        pixeltest::Scatter(src, rng, {key, 0x001F});
        pixeltest::Scatter(dst, rng);
        for (auto& p : src.pixels) p &= mask;
        for (auto& p : dst.pixels) p &= mask;
        // Four copies of one destination, for 100 and 0 percent, each without and with the key
        // flag.
        Picture full = dst, none = dst, keyedFull = dst, keyedNone = dst;
        EXPECT_TRUE(QFSoftBlit::Translucent(src.View(is565), nullptr, full.View(is565, 3), nullptr, 100, 0));
        EXPECT_TRUE(QFSoftBlit::Translucent(src.View(is565), nullptr, none.View(is565, 3), nullptr, 0, 0));
        EXPECT_TRUE(
            QFSoftBlit::Translucent(src.View(is565), nullptr, keyedFull.View(is565, 3), nullptr, 100, 1));
        EXPECT_TRUE(
            QFSoftBlit::Translucent(src.View(is565), nullptr, keyedNone.View(is565, 3), nullptr, 0, 1));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                const uint16_t s = src.At(x, y), d = dst.At(x, y);
                // At 100 percent the source comes through exactly and at 0 percent the destination
                // does, with no loss from rounding. Without the flag the key pixel is copied like
                // any other.
                EXPECT_EQ(full.At(x, y), s);
                EXPECT_EQ(none.At(x, y), d);
                if (s == key) {
                    EXPECT_EQ(keyedFull.At(x, y), d);
                } else if (s == 0x001F && s != d) {
                    // Half of each channel, at either end of the percent.
                    const uint16_t half = is565 ? ((d >> 1) & 0x7BEF) : ((d >> 1) & 0x3DEF);
                    // The shift halves all channels at once but pushes each channel's lowest bit
                    // into the one below; the mask clears those places. White 0xFFFF becomes
                    // 0x7BEF. The source's blue adds nothing, so with the key flag pure blue acts
                    // as a shade.
                    EXPECT_EQ(keyedFull.At(x, y), half) << std::hex << d;
                    EXPECT_EQ(keyedNone.At(x, y), half) << std::hex << d;
                } else {
                    // Blue over equal blue also lands here, since at 100 percent it keeps its
                    // value and is not halved.
                    EXPECT_EQ(keyedFull.At(x, y), s);
                }
            }
    }
    // Without a source box the sizes must agree.
    Picture src(4, 4), dst(8, 8);
    // The whole 4 x 4 source against a 6 x 6 box: a missing source box does not mean stretching
    // for this blit.
    const QFBlitBox big = Box(0, 0, 6, 6);
    Warnings warnings;
    EXPECT_FALSE(QFSoftBlit::Translucent(src.View(), nullptr, dst.View(true, 3), &big, 50, 0));
    EXPECT_TRUE(warnings.Saw("Source surface has a different size from the destination one"));
}

// The stretched translucent loop: nearest neighbour at any factor; key pixels leave the
// destination in every row and column they cover.
TEST(SoftBlit, TranslucentStretchRepeatsPixelsAndRows)
{
    Picture src(2, 2), dst(6, 6);
    src.At(0, 0) = 0xF800;
    src.At(1, 0) = 0x07C0;
    src.At(0, 1) = 0x001F;
    src.At(1, 1) = 0xFFFF;
    // Every destination pixel has a value of its own, 0 to 55, so a kept pixel also proves that it
    // is the right one.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) dst.At(x, y) = static_cast<uint16_t>(x + 10 * y);
    const Picture before = dst;
    const QFBlitBox sbox = Box(0, 0, 2, 2), dbox = Box(0, 0, 6, 6);
    EXPECT_TRUE(QFSoftBlit::Translucent(src.View(), &sbox, dst.View(true, 3), &dbox, 100, 0));
    Picture b = before;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // At a factor of 3, columns 0 to 2 take source column 0 and columns 3 to 5 take column
            // 1; the rows do the same.
            const uint16_t s = src.At(x / 3, y / 3);
            // The key pixel is skipped although the flags are 0, which differs from the unscaled
            // loop, where it is copied without the key flag.
            EXPECT_EQ(dst.At(x, y), s == 0x07C0 ? b.At(x, y) : s) << x << "," << y;
        }
}

TEST(SoftBlit, SoftwareShadesTheMarkerAndCopiesTheRest)
{
    for (bool is565 : {true, false}) {
        const uint16_t key = SpanKey(is565), white = is565 ? 0xFFFF : 0x7FFF;
        Picture src(3, 1), plain(3, 1, white), keyed(3, 1, white);
        // The three pixels are the marker, a plain colour and the key, one for each branch of the
        // loop.
        src.At(0, 0) = 0x001F;
        src.At(1, 0) = 0x1234;
        src.At(2, 0) = key;
        EXPECT_TRUE(
            QFSoftBlit::Software(src.View(is565), nullptr, plain.View(is565, 3), nullptr, 0x001F, 50, 0));
        EXPECT_TRUE(
            QFSoftBlit::Software(src.View(is565), nullptr, keyed.View(is565, 3), nullptr, 0x001F, 50, 1));
        // 50 percent is a weight of 128 out of 256. The marker does not draw its own colour; it
        // darkens the destination, here white, by that weight.
        const uint16_t half = QFSpanReference::ShadePixel(is565, white, 128);
        EXPECT_EQ(plain.At(0, 0), half);
        EXPECT_EQ(plain.At(1, 0), 0x1234);
        // Without the key flag the key is copied; with it the destination stays white.
        EXPECT_EQ(plain.At(2, 0), key);
        EXPECT_EQ(keyed.At(2, 0), white);
    }
    Picture src(4, 4, 0x1234), dst(8, 8, 0);
    // x2 is a stretch the blit has, x15 is one it lacks, and flat has no height.
    const QFBlitBox s = Box(0, 0, 4, 4), x2 = Box(0, 0, 8, 8), x15 = Box(0, 0, 6, 6), flat = Box(0, 0, 4, 0);
    Warnings warnings;
    EXPECT_TRUE(QFSoftBlit::Software(src.View(), &s, dst.View(true, 3), &x2, 0x001F, 50, 0));
    // The last pixel shows that the doubled blit reaches the far corner.
    EXPECT_EQ(dst.At(7, 7), 0x1234);
    Picture untouched(8, 8, 0);
    EXPECT_FALSE(QFSoftBlit::Software(src.View(), &s, untouched.View(true, 3), &x15, 0x001F, 50, 0));
    EXPECT_TRUE(warnings.Saw("stretching factors different of 2 or 0.5"));
    EXPECT_FALSE(QFSoftBlit::Software(src.View(), &s, untouched.View(true, 3), &flat, 0x001F, 50, 0));
    // Checked after both refusals, so neither has drawn before it gave up.
    EXPECT_EQ(untouched.pixels, Picture(8, 8, 0).pixels);
}

TEST(SoftBlit, ShadowedTintsTheMarker)
{
    for (bool is565 : {true, false}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        // The tint is full red and the grey has its channels near the middle: 16 of 31, and 32 of
        // 63 for the six-bit green.
        const uint16_t key = SpanKey(is565), tint = is565 ? 0xF800 : 0x7C00, grey = is565 ? 0x8410 : 0x4210;
        Picture src(3, 1);
        src.At(0, 0) = 0x001F;
        src.At(1, 0) = 0x0421;
        src.At(2, 0) = key;
        // At 0 percent the marker must leave the destination exactly and at 100 give the tint
        // exactly; 50 checks the mixing between them.
        for (uint16_t percent : {0, 100, 50}) {
            Picture dst(3, 1, grey);
            EXPECT_TRUE(QFSoftBlit::Shadowed(src.View(is565), nullptr, dst.View(is565, 3), nullptr, 0x001F,
                                             percent, tint, 0));
            // At 50 percent red is 64 + 120 = 184, which is 23 in five bits. Green falls from 32
            // to 16 in 5-6-5 and from 16 to 8 in 5-5-5, and blue from 16 to 8, as the tint adds
            // nothing to them.
            const uint16_t expected =
                percent == 0     ? grey
                : percent == 100 ? tint
                // half the grey (16 x 8 / 2 = 64, 8 of 5 bits) plus half the red (124 -> 120)
                : is565 ? uint16_t((23 << 11) | (16 << 5) | 8)
                        : uint16_t((23 << 10) | (8 << 5) | 8);
            EXPECT_EQ(dst.At(0, 0), expected) << percent;
            EXPECT_EQ(dst.At(1, 0), 0x0421);
            // The key pixel is skipped although the flags are 0, unlike in Software, which copies
            // it without the flag.
            EXPECT_EQ(dst.At(2, 0), grey);
        }
    }
    // A smaller source than the destination rectangle: warned, only what it holds is drawn, and
    // the blit says it was not what was asked.
    Picture src(2, 2, 0x1234), dst(4, 4, 0);
    Warnings warnings;
    const QFBlitBox big = Box(0, 0, 4, 4);
    EXPECT_FALSE(QFSoftBlit::Shadowed(src.View(), nullptr, dst.View(true, 3), &big, 0x001F, 50, 0, 0));
    EXPECT_TRUE(warnings.Saw("Source surface has a different size from the destination one"));
    // Only the 2 x 2 corner the source covers is drawn: (1, 1) has the source colour, while (2, 1)
    // and (1, 2) are the first pixels beyond it and stay 0.
    EXPECT_EQ(dst.At(1, 1), 0x1234);
    EXPECT_EQ(dst.At(2, 1), 0);
    EXPECT_EQ(dst.At(1, 2), 0);
}

// The unscaled loops of every instruction set run eight, sixteen or thirty-two pixels at a time;
// on random pictures whose widths cross every lane boundary they give the bits of the one-pixel
// loops.
TEST(SoftBlit, LaneLoopsMatchTheOnePixelLoops)
{
    std::mt19937 rng(13);
    // Switches the one-pixel loops on for one block and off again at its end.
    struct Reference {
        Reference() { QFSoftBlit::SetReferenceLoops(true); }
        ~Reference() { QFSoftBlit::SetReferenceLoops(false); }
    };
    const uint32_t alphaFlags[] = {0x0100, 0x0200, 0x0201};
    // The widths lie just below, at and just above 8, 16 and 32, and near 64. A row is therefore
    // made of whole steps only, of leftover pixels only, or of both.
    for (bool is565 : {true, false})
        for (int w : {1, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 40, 63, 64, 70}) {
            SCOPED_TRACE(testing::Message() << (is565 ? "5-6-5" : "5-5-5") << " width " << w);
            Picture src(w, 3), alpha(w, 3), dst(w, 3);
            pixeltest::Scatter(src, rng, {SpanKey(is565), 0x001F});
            pixeltest::Scatter(alpha, rng, {0xFFFF, 0});
            pixeltest::Scatter(dst, rng);
            // About one destination pixel in six gets the source's value at the same place,
            // because pure blue over an equal pixel is a case of its own. The index works since
            // both pictures have the same size and so the same layout.
            for (auto& p : dst.pixels) p = rng() % 6 == 0 ? src.pixels[&p - dst.pixels.data()] : p;
            // Each blit is kept as a function of its destination, so the same call can run on
            // several equal copies. The loop values are captured by copy, because the functions
            // run after those loops have ended.
            std::vector<std::function<void(Picture&)>> blits;
            for (uint32_t flags : alphaFlags)
                blits.push_back([&, flags](Picture& d) {
                    QFSoftBlit::AlphaBlit(src.View(is565), nullptr, d.View(is565, 3), nullptr,
                                          alpha.View(is565, 4), flags);
                });
            for (uint16_t percent : {0, 1, 37, 50, 99, 100})
                for (uint32_t flags : {0u, 1u})
                    blits.push_back([&, percent, flags](Picture& d) {
                        QFSoftBlit::Translucent(src.View(is565), nullptr, d.View(is565, 3), nullptr, percent,
                                                flags);
                    });
            for (uint16_t percent : {0, 30, 100})
                blits.push_back([&, percent](Picture& d) {
                    // The tint is drawn when the blit runs, not when it is stored, so the slow and
                    // the fast run need the same generator state.
                    QFSoftBlit::Shadowed(src.View(is565), nullptr, d.View(is565, 3), nullptr, 0x001F, percent,
                                         static_cast<uint16_t>(rng()), 0);
                });
            for (size_t i = 0; i < blits.size(); ++i) {
                Picture slow = dst;
                // Set again before every run, so that a blit that draws random numbers gets the
                // same ones in the reference and in each set.
                const uint32_t seed = rng();
                {
                    Reference reference;
                    rng.seed(seed);
                    blits[i](slow);
                }
                for (const QFSoftBlitRoutines* set : LoopSets()) {
                    const ChosenLoops chosen(set);
                    // Every set starts from the original destination, since a blend depends on
                    // what is already there.
                    Picture fast = dst;
                    rng.seed(seed);
                    blits[i](fast);
                    // Stops at the first difference; the message names the set and the blit's
                    // place in the list.
                    ASSERT_EQ(fast.pixels, slow.pixels) << set->name << " blit " << i;
                }
            }
        }
}

// The keyed translucent lanes weigh pure blue by the percent's weight being odd or even; at every
// percent, over a destination row holding every value of every channel, they give the bits of
// the one-pixel loop (the second row mixes blue with the key, copies and other pixels).
TEST(SoftBlit, KeyedTranslucentLanesMatchAtEveryPercent)
{
    std::mt19937 rng(21);
    for (bool is565 : {true, false}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        // The source starts as all blue. Its first row stays so and meets every channel value
        // below; the second row is filled with a mixture.
        Picture src(64, 2, 0x001F), dst(64, 2);
        // Over 64 columns green runs through all its values, 0 to 63, or 0 to 31 twice over, while
        // red rises and blue falls. In 5-6-5 column 33 has red 1, green 33 and blue 30.
        for (uint16_t i = 0; i < 64; ++i)
            dst.At(i, 0) = is565 ? uint16_t((i % 32) << 11 | i << 5 | (31 - i % 32))
                                 : uint16_t((i % 32) << 10 | (i / 2) << 5 | (31 - i % 32));
        for (int32_t x = 0; x < 64; ++x) {
            dst.At(x, 1) = static_cast<uint16_t>(rng());
            // Four kinds of pixel in random order: blue, the key, a copy of the destination and
            // any value. Neighbouring lanes then need different branches within one step.
            const uint16_t pick[] = {0x001F, SpanKey(is565), dst.At(x, 1), static_cast<uint16_t>(rng())};
            src.At(x, 1) = pick[rng() % 4];
        }
        // All 101 percents are run, so both odd and even weights are met.
        for (uint16_t percent = 0; percent <= 100; ++percent) {
            Picture slow = dst;
            // No check stands between switching on and off, so the test cannot leave with the
            // reference loops still running.
            QFSoftBlit::SetReferenceLoops(true);
            QFSoftBlit::Translucent(src.View(is565), nullptr, slow.View(is565, 3), nullptr, percent, 1);
            QFSoftBlit::SetReferenceLoops(false);
            for (const QFSoftBlitRoutines* set : LoopSets()) {
                const ChosenLoops chosen(set);
                Picture fast = dst;
                QFSoftBlit::Translucent(src.View(is565), nullptr, fast.View(is565, 3), nullptr, percent, 1);
                ASSERT_EQ(fast.pixels, slow.pixels) << set->name << " at " << percent << "%";
            }
        }
    }
}

// Stretches of exactly 2 that draw whole blocks run the x2 lane loop of every instruction set;
// inside the surfaces, at their edges (where the walk's part blocks remain), over the source's
// edge and onto the source itself, every one gives the bits of the stretched walk.
TEST(SoftBlit, DoubledLaneLoopsMatchTheStretchedWalk)
{
    std::mt19937 rng(17);
    struct Reference {
        Reference() { QFSoftBlit::SetReferenceLoops(true); }
        ~Reference() { QFSoftBlit::SetReferenceLoops(false); }
    };
    // A source corner, a size and a destination corner; the destination size is not stored because
    // it is twice the source size.
    struct Place {
        float sx, sy, w, h, dx, dy;
    };
    // Source boxes of w x h doubled onto (dx, dy): inside; odd and lane-crossing widths; hanging
    // over the destination's left, right and bottom; reaching past the source. The last two are
    // wide enough for whole 32-lane steps (on a source of 48 x 8 and a destination of 96 x 16).
    const Place places[] = {{0, 0, 4, 3, 0, 0},  {1, 2, 9, 4, 3, 1},   {0, 0, 17, 5, 2, 2},
                            {2, 1, 20, 3, 0, 0}, {0, 0, 8, 4, -3, 0},  {0, 0, 10, 4, 40, 3},
                            {3, 0, 6, 6, 1, 12}, {20, 5, 10, 4, 0, 0}, {-1, 0, 6, 3, 0, 0},
                            {0, 0, 36, 5, 1, 2}, {10, 0, 40, 4, -3, 1}};
    const uint32_t alphaFlags[] = {0x0100, 0x0101, 0x0200, 0x0201};
    for (bool is565 : {true, false})
        for (const Place& p : places) {
            SCOPED_TRACE(testing::Message()
                         << (is565 ? "5-6-5" : "5-5-5") << " box at " << p.sx << "," << p.sy << " " << p.w
                         << "x" << p.h << " to " << p.dx << "," << p.dy);
            // The two boxes wider than 20 need the larger pictures. On 48 wide ones the doubled
            // row reaches 72 or 80 pixels before clipping, enough for steps of 32 lanes.
            const int side = p.w > 20 ? 48 : 24;
            Picture src(side, 8), alpha(side, 8), dst(2 * side, 16);
            pixeltest::Scatter(src, rng, {SpanKey(is565), 0x001F});
            pixeltest::Scatter(alpha, rng, {0xFFFF, 0});
            pixeltest::Scatter(dst, rng);
            // The boxes keep the factor at exactly 2 even where they hang over an edge. The box of
            // 10 x 4 placed at column 40 ends at 60, beyond a destination 48 wide.
            const QFBlitBox sbox = Box(p.sx, p.sy, p.w, p.h), dbox = Box(p.dx, p.dy, 2 * p.w, 2 * p.h);
            std::vector<std::function<void(Picture&)>> blits;
            for (uint32_t flags : alphaFlags)
                blits.push_back([&, flags](Picture& d) {
                    QFSoftBlit::AlphaBlit(src.View(is565), &sbox, d.View(is565, 3), &dbox,
                                          alpha.View(is565, 4), flags);
                });
            for (uint16_t percent : {0, 37, 50, 100})
                blits.push_back([&, percent](Picture& d) {
                    QFSoftBlit::Translucent(src.View(is565), &sbox, d.View(is565, 3), &dbox, percent, 1);
                });
            // Onto its own surface: the walk's order of reads and writes holds.
            blits.push_back([&](Picture& d) {
                // The destination is also the source, so pixels drawn earlier can be read again
                // later in the same blit. A lane loop that loads a whole step before the walk
                // would have written part of it gives other bits.
                QFSoftBlit::Translucent(d.View(is565, 3), &sbox, d.View(is565, 3), &dbox, 60, 0);
            });
            for (size_t i = 0; i < blits.size(); ++i) {
                Picture slow = dst;
                {
                    // The block ends before the sets are run, since otherwise they would still be
                    // replaced by the reference loops.
                    Reference reference;
                    blits[i](slow);
                }
                for (const QFSoftBlitRoutines* set : LoopSets()) {
                    // Declared inside the loop, so each set is withdrawn before the next one is
                    // chosen.
                    const ChosenLoops chosen(set);
                    Picture fast = dst;
                    blits[i](fast);
                    ASSERT_EQ(fast.pixels, slow.pixels) << set->name << " blit " << i;
                }
            }
        }
}
