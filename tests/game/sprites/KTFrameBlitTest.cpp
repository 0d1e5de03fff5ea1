// The five draw modes over both pixel depths and the three kinds of frame data (a bank frame's
// stream, a stream kept for the run, codes), on the pixels that matter: the key, the shadow
// marker 31, the shadow colour s and plain colours; then brightness levels and tints.
#include <algorithm>
#include <vector>

#include "SpriteBankFixture.h"

namespace {

using fixtures::BankFrame;
using fixtures::SpriteBank;

constexpr uint16_t K = 0x07C0, K15 = 0x03E0, P = 0xF800, P15 = 0x7C00, Q = 0x001E, A = 0xAAAA, C = 0x0123;
constexpr uint16_t S16 = 0x2964, S15 = 0x14A4;  // red 45, green 45, blue 35 packed

enum Kind : uint32_t { BankStream = 0, KeptStream = 1, Coded = 2 };

SpriteBank GoldenBank(uint16_t s)
{
    SpriteBank bank;
    bank.groups = {{K, 31, S16, P, P, P, P, P}};
    const std::vector<uint16_t> stream = {1, 4, 31, s, P, Q};
    bank.frames = {BankFrame{5, 1, stream, fixtures::kNoGroup, {}, {}},
                   BankFrame{5, 1, stream, fixtures::kNoGroup, {}, {}}, BankFrame{8, 1, {0, 1}, 0, {}, {}}};
    return bank;
}

class FrameBlits : public spritetest::SpriteBankTest {};

TEST_F(FrameBlits, EveryModeDepthAndKindDrawsItsGoldenRow)
{
    auto c555 = [](uint16_t v) { return uint16_t(((v & 0xFFC0) >> 1) | (v & 0x1F)); };
    struct Row {
        int mode;
        uint16_t depth;
        Kind kind;
        std::vector<uint16_t> pixels;
    } rows[] = {
        // Mode 4: bank streams turn 31 into s and s into s + 1; on 555 everything but s converts.
        {4, 16, BankStream, {K, S16, S16 + 1, P, Q, A, A, A}},
        {4, 16, KeptStream, {K, 31, S16, P, Q, A, A, A}},
        {4, 16, Coded, {K, S16, S16 + 1, P, P, P, P, P}},
        {4, 15, BankStream, {K15, S15, c555(S15 + 1), P15, Q, A, A, A}},
        {4, 15, KeptStream, {K15, 31, S15, P15, Q, A, A, A}},
        {4, 15, Coded, {K15, S15, S15 + 1, P15, P15, P15, P15, P15}},
        // Mode 0: shadows are left out, as 0 in streams and as the viewport's key in codes.
        {0, 16, BankStream, {K, 0, S16, P, Q, A, A, A}},
        {0, 16, KeptStream, {K, 0, S16, P, Q, A, A, A}},
        {0, 16, Coded, {K, K, S16 + 1, P, P, P, P, P}},
        {0, 15, BankStream, {K15, 0, S15, P, Q, A, A, A}},
        {0, 15, Coded, {K15, K15, S15 + 1, P15, P15, P15, P15, P15}},
        // Mode 1: a silhouette keeps keys and the shadow colour; coded frames draw nothing.
        {1, 16, BankStream, {K, C, S16, C, C, A, A, A}},
        {1, 16, Coded, {A, A, A, A, A, A, A, A}},
        {1, 15, BankStream, {K15, C, S15, C, C, A, A, A}},
        // Modes 2 (white) and 3 (red) tint coded frames; a stream is drawn as in mode 4.
        {2, 16, Coded, {K, S16, 0x2104, 0x4A49, 0x4A49, 0x4A49, 0x4A49, 0x4A49}},
        {3, 16, Coded, {K, S16, 0x2000, 0x4800, 0x4800, 0x4800, 0x4800, 0x4800}},
        {2, 16, BankStream, {K, S16, S16 + 1, P, Q, A, A, A}},
        {3, 15, BankStream, {K15, S15, c555(S15 + 1), P15, Q, A, A, A}},
    };
    for (const Row& row : rows) {
        const uint16_t s = spritetest::ShadowFor(row.depth);
        ASSERT_EQ(s, row.depth == 16 ? S16 : S15);
        KTFrameHolder& h = Load(GoldenBank(s), row.depth);
        spritetest::ShadowWorld world(s);
        h.ApplyShadowColour();
        h.PreloadFrame(KeptStream);
        std::vector<uint16_t> pixels(9, A);
        QFViewport view;
        view.width = 8;
        view.height = 1;
        view.pitch = 16;
        view.bitDepth = row.depth;
        view.colourKey = row.depth == 16 ? K : K15;
        view.pixels = pixels.data();
        switch (row.mode) {
            case 4:
                h.BlitFrame(view, row.kind, 0.5f, KTFrameHolder::NoDictionary);
                break;
            case 0:
                h.BlitFrameNoShadow(view, row.kind, 0.5f, KTFrameHolder::NoDictionary);
                break;
            case 1:
                h.BlitFrameSilhouette(view, row.kind, C, 0.0f, 0);
                break;
            default:
                h.BlitFrameTinted(row.mode, view, row.kind, KTFrameHolder::NoDictionary, 0xFFFF);
        }
        EXPECT_EQ(std::vector<uint16_t>(pixels.begin(), pixels.begin() + 8), row.pixels)
            << "mode " << row.mode << ", depth " << row.depth << ", kind " << row.kind;
        EXPECT_EQ(pixels[8], A) << "nothing past the rectangle";
    }
}

TEST_F(FrameBlits, StreamRowsFillTheirEmptyRowsAndTheirUnpaintedColumns)
{
    SpriteBank bank;
    fixtures::SpriteBankCase("rows", bank);
    KTFrameHolder& h = Load(bank);
    std::vector<uint16_t> pixels(4 * 3, A);
    QFViewport view;
    view.width = 4;
    view.height = 3;
    view.pitch = 8;
    view.pixels = pixels.data();
    h.BlitFrame(view, 0, 0.5f, KTFrameHolder::NoDictionary);
    // No world: shadows keep the marker.
    EXPECT_EQ(pixels, (std::vector<uint16_t>{K, K, K, K, P, 31, K, K, K, K, 0x1E, K}));
}

TEST_F(FrameBlits, ADictionaryOverrideIsUsedOnlyWhenItHoldsTheFramesCodes)
{
    SpriteBank bank = GoldenBank(S16);
    bank.groups.push_back({1, 2, 3, 4});                                 // one entry: too small
    bank.groups.push_back({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});  // three entries
    KTFrameHolder& h = Load(bank);
    auto draw = [&](uint16_t override) {
        std::vector<uint16_t> pixels(8, A);
        QFViewport view;
        view.width = 8;
        view.height = 1;
        view.pitch = 16;
        view.pixels = pixels.data();
        h.BlitFrame(view, Coded, 0.5f, override);
        return pixels;
    };
    EXPECT_EQ(draw(2), (std::vector<uint16_t>{5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(draw(1), draw(KTFrameHolder::NoDictionary));
    EXPECT_EQ(draw(1), (std::vector<uint16_t>{K, 31, S16, P, P, P, P, P}));
}

TEST(FrameDictionary, BrightnessLevelsScaleEachChannelWithinItsLimits)
{
    constexpr uint16_t v = (10 << 11) | (20 << 5) | 8;
    KTFrameDictionary d({K, 31, v, 0xFFDF}, 0, false);
    struct Level {
        float brightness;
        std::vector<uint16_t> table;
    } levels[] = {
        {0.0f, {K, 31, 0x18C2, 0x4A49}},  // factor 0.3
        {0.5f, {K, 31, v, 0xFFDF}},       // the table as read
        {1.0f, {K, 31, 0xCE54, 0xFFDF}},  // factor 2.5: no channel past 31 or 63
        {7.0f, {K, 31, 0xCE54, 0xFFDF}},
    };
    for (const Level& l : levels) {
        d.SelectBrightness(l.brightness);
        EXPECT_EQ(std::vector<uint16_t>(d.Current(), d.Current() + 4), l.table) << l.brightness;
    }
    d.SelectBrightness(0.5f);
    EXPECT_EQ(d.Current(), d.AsRead().data());
    d.SelectBrightness(1.0f);
    EXPECT_EQ(d.Current(), d.Level(31).data());

    KTFrameDictionary c({K15, 31, 0x7FFF, (10 << 10) | (20 << 5) | 8}, 0, true);
    c.SelectBrightness(1.0f);
    EXPECT_EQ(std::vector<uint16_t>(c.Current(), c.Current() + 4),
              (std::vector<uint16_t>{K15, 31, 0x7FDF, (25 << 10) | (31 << 5 & 0x03C0) | 20}));
}

// The shadowless tables are kept between draws: each step of a run of draws must see the level,
// the replacement and the shadow value of that step, never one kept from an earlier step.
TEST(FrameDictionary, TheShadowlessTableFollowsLevelReplacementAndShadowColour)
{
    KTFrameDictionary d({K, 31, S16, P, 0x1234, S16 + 1, 31, 0x0842}, 0, false);
    struct Step {
        float brightness;
        uint16_t replacement;
        uint16_t shadow;  // 0: left as it is
    } steps[] = {
        {0.5f, K, 0}, {0.5f, A, 0}, {1.0f, A, 0}, {0.5f, A, 0}, {0.5f, A, S16},
        {1.0f, A, 0}, {0.0f, K, 0}, {0.5f, K, 0}, {0.0f, K, P}, {0.5f, K, 0},
    };
    for (const Step& step : steps) {
        if (step.shadow) d.SetShadowColour(step.shadow);
        d.SelectBrightness(step.brightness);
        std::vector<uint16_t> expected(d.Current(), d.Current() + 8);
        for (uint16_t& v : expected)
            if (v == d.ShadowValue()) v = step.replacement;
        const uint16_t* got = d.CurrentWithoutShadow(step.replacement);
        EXPECT_EQ(std::vector<uint16_t>(got, got + 8), expected)
            << "brightness " << step.brightness << ", replacement " << step.replacement << ", shadow "
            << d.ShadowValue();
        EXPECT_EQ(std::count(d.Current(), d.Current() + 8, d.ShadowValue()), 2)
            << "the table drawn with shadows keeps them";
    }
}

TEST(FrameDictionary, RedThenTheSameColourTintReusesTheColourTable)
{
    KTFrameDictionary d({K, 31, P, 0x1234}, 0, false);
    d.SelectTint(0, 0x07E0, P);
    const uint16_t* colour = d.Current();
    d.SelectTint(1, 0, P);
    EXPECT_EQ(d.Current(), d.RedTint().data());
    EXPECT_EQ(d.TintColour(), 0x07E0) << "the red tint leaves the colour tint alone";
    d.SelectTint(0, 0x07E0, P);
    EXPECT_EQ(d.Current(), colour) << "not built again";
    d.SelectTint(0, 0x001F, P);
    EXPECT_EQ(d.TintColour(), 0x001F);
    const std::vector<uint16_t> blue = d.ColourTint();
    EXPECT_EQ(blue[0], K);
    EXPECT_EQ(blue[1], 31) << "the shadow value is not tinted";
    d.SelectTint(7, 0, P);
    EXPECT_EQ(d.Current(), d.ColourTint().data()) << "another value changes nothing";
}

TEST(FrameConversions, RectanglesAndStreamsConvertLeavingOneValueAlone)
{
    std::vector<uint16_t> rect = {0xF800, 0x07C0, 31, 0xFFFF, 0x2964, A};
    KTFrameHolder::ConvertTo555(rect.data(), 2, 2, 6, 0x2964);
    EXPECT_EQ(rect, (std::vector<uint16_t>{0x7C00, 0x03E0, 31, 0x7FFF, 0x2964, A}));
    KTFrameHolder::ConvertTo565(rect.data(), 2, 2, 6, 0x2964);
    EXPECT_EQ(rect, (std::vector<uint16_t>{0xF800, 0x07C0, 31, 0xFFFF, 0x2964, A}));
    std::vector<uint16_t> stream = {0xFFFF, 0xFFFF, 1, 2, 0xF800, 0x07E0};
    KTFrameHolder::ConvertStreamTo555(stream.data(), 12);
    EXPECT_EQ(stream, (std::vector<uint16_t>{0xFFFF, 0xFFFF, 1, 2, 0x7C00, 0x03C0}));
}

}  // namespace
