#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <random>
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFViewport.h"
#include "SpriteBankFixture.h"
#include "SpriteTableSetup.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteMasking.h"
#include "tools/LevelGridBuilder.h"

using fixtures::BankFrame;
using fixtures::SpriteBank;
using spritetest::kWalk;
using spritetest::RowSpec;

namespace {

constexpr uint16_t K = fixtures::kFrameKey;
constexpr uint16_t A = 0x1234, B = 0x4321;

// A mask covering its whole box: every row one solid run.
CKTMask SolidMask(float x, float y, uint16_t w, uint16_t h)
{
    CKTMask mask;
    mask.bounds = QFGeoBoundingBox2D(x, y, x + w, y + h);
    const auto groups = static_cast<uint8_t>((w + 7) / 8);
    for (uint16_t r = 0; r < h; ++r)
        mask.byteMap.insert(mask.byteMap.end(), {2, uint8_t(0x80 | groups), 0xFF});
    return mask;
}

struct Pixels {
    Pixels(uint16_t w, uint16_t h, uint16_t fill, uint16_t depth = 16) : data(size_t(w) * h, fill)
    {
        view.width = w;
        view.height = h;
        view.pitch = w * 2;
        view.bitDepth = depth;
        view.pixels = data.data();
    }
    uint16_t At(int x, int y) const { return data[size_t(y) * view.width + x]; }
    std::vector<uint16_t> data;
    QFViewport view;
};

}  // namespace

TEST(SpriteMasks, AMaskBesideTheFrameChangesNothing)
{
    // An 8 x 6 frame at (100, 50).
    const QFGeoPoint2D origin(100, 50);
    for (const CKTMask& mask :
         {SolidMask(80, 50, 20, 6), SolidMask(108, 50, 16, 6), SolidMask(100, 30, 8, 20),
          SolidMask(100, 56, 8, 4), SolidMask(40, 40, 8, 8)}) {
        Pixels p(8, 6, A);
        KTSpriteMasking::Dither(mask, p.view, origin, 8, 6);
        KTSpriteMasking::Outline(mask, p.view, origin, 8, 6, B, 0);
        EXPECT_EQ(p.data, std::vector<uint16_t>(48, A)) << mask.bounds.min.x << "," << mask.bounds.min.y;
    }
    // One column and one row of overlap do change it.
    Pixels p(8, 6, A);
    KTSpriteMasking::Dither(SolidMask(80, 50, 21, 6), p.view, origin, 8, 6);
    EXPECT_EQ(p.At(0, 1), K);
    EXPECT_EQ(p.At(1, 1), A);
}

TEST(SpriteMasks, TheDitherStaysFixedOnTheScreen)
{
    const CKTMask mask = SolidMask(0, 0, 64, 64);
    Pixels at10(8, 4, A), at11(8, 4, A);
    KTSpriteMasking::Dither(mask, at10.view, QFGeoPoint2D(10, 11), 8, 4);
    KTSpriteMasking::Dither(mask, at11.view, QFGeoPoint2D(11, 11), 8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Opposite phases relative to the frame...
            EXPECT_NE(at10.At(x, y), at11.At(x, y));
            // ...one phase on the screen: (10 + x, 11 + y) and (11 + x, 11 + y).
            if (x + 1 < 8) {
                EXPECT_EQ(at10.At(x + 1, y), at11.At(x, y));
            }
        }
    EXPECT_EQ(at10.At(0, 0), K) << "10 + 11 is odd";
    // A 15-bit surface takes its own key; a mask over part of the frame leaves the rest.
    Pixels p15(8, 4, A, 15);
    KTSpriteMasking::Dither(SolidMask(14, 11, 4, 2), p15.view, QFGeoPoint2D(10, 11), 8, 4);
    EXPECT_EQ(p15.At(4, 0), 0x03E0);
    EXPECT_EQ(p15.At(5, 0), A);
    EXPECT_EQ(p15.At(3, 0), A);
    EXPECT_EQ(p15.At(4, 2), A);
}

TEST(SpriteMasks, AnOutlineKeepsTheFiguresEdges)
{
    const uint16_t shadow = 0x2945;
    struct Case {
        std::vector<uint16_t> row, out;
    };
    const Case cases[] = {
        {{K, A, A, B, K}, {B, K, K, B, K}},
        {{shadow, A, A, A, K}, {B, K, K, B, K}},  // the shadow colour counts as the key
        {{K, K, A, K, K}, {K, B, B, K, K}},
        {{A, A, A, A, A}, {K, K, K, K, K}},
    };
    for (const Case& c : cases) {
        Pixels p(5, 1, 0);
        p.data = c.row;
        p.view.pixels = p.data.data();
        KTSpriteMasking::Outline(SolidMask(0, 0, 5, 1), p.view, QFGeoPoint2D(0, 0), 5, 1, B, shadow);
        std::vector<uint16_t> expected = c.out;
        // The outline colour is B in the table.
        EXPECT_EQ(p.data, expected);
    }
    // Depths other than 15 and 16 draw nothing.
    Pixels p(5, 1, A, 32);
    KTSpriteMasking::Outline(SolidMask(0, 0, 5, 1), p.view, QFGeoPoint2D(0, 0), 5, 1, B, shadow);
    EXPECT_EQ(p.data, std::vector<uint16_t>(5, A));
}

TEST(SpriteMasks, LiteralRunsAndSkippedRowsAreReadInPlace)
{
    // 16 x 3: row 0 literal 0xF0 0x0F, row 1 solid pattern 0xAA over 16, row 2 nothing.
    CKTMask mask;
    mask.bounds = QFGeoBoundingBox2D(0, 0, 12, 3);  // pixels from 12 on are not covered
    mask.byteMap = {3, 0x02, 0xF0, 0x0F, 2, 0x82, 0xAA, 0};
    Pixels p(16, 3, A);
    KTSpriteMasking::ForEachCovered(mask, KTSpriteMasking::Intersect(mask, QFGeoPoint2D(0, 0), 16, 3),
                                    [&](uint32_t x, uint32_t y) { p.data[y * 16 + x] = K; });
    std::vector<uint16_t> expected(48, A);
    for (int x : {0, 1, 2, 3}) expected[x] = K;
    for (int x : {0, 2, 4, 6, 8, 10}) expected[16 + x] = K;
    EXPECT_EQ(p.data, expected);
    // From a mask two columns and one row up-left of the frame.
    Pixels q(16, 3, A);
    KTSpriteMasking::ForEachCovered(mask, KTSpriteMasking::Intersect(mask, QFGeoPoint2D(2, 1), 16, 3),
                                    [&](uint32_t x, uint32_t y) { q.data[y * 16 + x] = K; });
    std::vector<uint16_t> shifted(48, A);
    for (int x : {0, 2, 4, 6, 8}) shifted[x] = K;
    EXPECT_EQ(q.data, shifted);
}

namespace {

// A random mask near a frame at (40, 30): literal and solid runs, rows that end early or run
// past the mask's width, and now and then a byte map cut short.
CKTMask RandomMask(std::mt19937& rng)
{
    CKTMask mask;
    const float x = float(int(rng() % 160)), y = float(int(rng() % 90));
    const auto w = static_cast<uint16_t>(1 + rng() % 150), h = static_cast<uint16_t>(1 + rng() % 60);
    mask.bounds = QFGeoBoundingBox2D(x, y, x + w, y + h);
    for (uint16_t r = 0; r < h; ++r) {
        std::vector<uint8_t> runs;
        const int groups = int((w + 7) / 8) + int(rng() % 3) - 1;
        for (int g = 0; g < groups;) {
            const int n = std::min(1 + int(rng() % 9), groups - g);
            if (rng() % 2) {
                runs.push_back(uint8_t(0x80 | n));
                const uint32_t pick = rng() % 3;
                runs.push_back(pick == 0 ? 0 : pick == 1 ? 0xFF : uint8_t(rng()));
            } else {
                runs.push_back(uint8_t(n));
                for (int i = 0; i < n; ++i) runs.push_back(uint8_t(rng()));
            }
            g += n;
        }
        mask.byteMap.push_back(uint8_t(std::min<size_t>(runs.size(), 255)));
        mask.byteMap.insert(mask.byteMap.end(), runs.begin(),
                            runs.begin() + std::min<size_t>(runs.size(), 255));
    }
    if (rng() % 8 == 0) mask.byteMap.resize(rng() % (mask.byteMap.size() + 1));
    return mask;
}

// The mask's pixels that cover a frame of w x h at origin, found from the two boxes alone: mask
// column c and row r lie on frame column trunc(min x - origin x) + c and row trunc(min y -
// origin y) + r; the mask has trunc(max - min) columns and rows, row r being the r-th entry of
// its byte map (a length byte, then packets: 0x80 | n, one pattern for n groups of 8 pixels, or
// n and n patterns, leftmost pixel in bit 7), read until the entry's end, the map's end or the
// mask's width; pattern bytes past the map's end cover nothing.
struct Covered {
    std::vector<uint8_t> at;  // w x h, 1 covered
    int64_t lastColumn = -1;  // the rightmost frame column the mask's box reaches
};

Covered CoveredPixels(const CKTMask& mask, const QFGeoPoint2D& origin, uint32_t w, uint32_t h)
{
    Covered out;
    out.at.assign(size_t{w} * h, 0);
    const float maskWidth = mask.bounds.max.x - mask.bounds.min.x;
    const float maskHeight = mask.bounds.max.y - mask.bounds.min.y;
    if (!(maskWidth > 0) || !(maskHeight > 0)) return out;
    const auto cols = static_cast<uint32_t>(maskWidth), rows = static_cast<uint32_t>(maskHeight);
    const auto dx = static_cast<int64_t>(mask.bounds.min.x - origin.x);
    const auto dy = static_cast<int64_t>(mask.bounds.min.y - origin.y);
    out.lastColumn = std::min<int64_t>(w, dx + cols) - 1;
    const std::vector<uint8_t>& map = mask.byteMap;
    const auto cover = [&](uint32_t r, uint32_t c) {
        const int64_t x = dx + c, y = dy + r;
        if (x >= 0 && x < int64_t{w} && y >= 0 && y < int64_t{h}) out.at[size_t(y) * w + size_t(x)] = 1;
    };
    size_t offset = 0;
    for (uint32_t r = 0; r < rows && offset < map.size(); ++r) {
        const size_t end = offset + 1 + map[offset];
        size_t p = offset + 1;
        uint32_t c = 0;
        while (p < end && p < map.size() && c < cols) {
            const uint8_t header = map[p++];
            const uint32_t groups = header & 0x7Fu;
            const bool solid = (header & 0x80u) != 0;
            const size_t data = p;
            p += solid ? 1 : groups;
            for (uint32_t g = 0; g < groups && c < cols; ++g) {
                const size_t at = solid ? data : data + g;
                const uint8_t pattern = at < map.size() ? map[at] : 0;
                for (uint32_t bit = 0; bit < 8; ++bit, ++c)
                    if (c < cols && ((pattern >> (7 - bit)) & 1u)) cover(r, c);
            }
        }
        offset = end;
    }
    return out;
}

// The one-pixel rules over those pixels, one mask at a time.
void DitherOnePixel(const CKTMask& mask, Pixels& p, const QFGeoPoint2D& origin, uint32_t w, uint32_t h)
{
    const uint32_t phase = uint32_t(int64_t(origin.x + origin.y)) & 1u;
    const Covered covered = CoveredPixels(mask, origin, w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (covered.at[y * w + x] && ((x + y + phase) & 1u)) p.data[y * p.view.width + x] = K;
}

void OutlineOnePixel(const CKTMask& mask, Pixels& p, const QFGeoPoint2D& origin, uint32_t w, uint32_t h,
                     uint16_t colour, uint16_t shadow)
{
    const Covered covered = CoveredPixels(mask, origin, w, h);
    const auto isKey = [&](uint16_t v) { return v == K || v == shadow; };
    for (uint32_t y = 0; y < h; ++y) {
        uint16_t* row = p.data.data() + y * p.view.width;
        for (uint32_t x = 0; x < w; ++x) {
            if (!covered.at[y * w + x]) continue;
            const bool last = int64_t{x} == covered.lastColumn;
            row[x] = !last && isKey(row[x]) != isKey(row[x + 1]) ? colour : K;
        }
    }
}

}  // namespace

class SpriteMaskWrites : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { was = KTSpriteMaskingWideWrites(GetParam()); }
    void TearDown() override { KTSpriteMaskingWideWrites(was); }
    bool was = true;
};

INSTANTIATE_TEST_SUITE_P(SpriteMasks, SpriteMaskWrites, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Sse2"; });

TEST_P(SpriteMaskWrites, SeveralMasksInOnePassMatchTheOnePixelRulesMaskByMask)
{
    std::mt19937 rng(37);
    const uint16_t shadow = 0x2945;
    for (int round = 0; round < 300; ++round) {
        const auto w = static_cast<uint16_t>(1 + rng() % 140), h = static_cast<uint16_t>(1 + rng() % 50);
        const QFGeoPoint2D origin(40 + float(rng() % 3), 30 + float(rng() % 2));
        std::vector<CKTMask> masks;
        for (uint32_t m = 0, n = 1 + rng() % 5; m < n; ++m) {
            masks.push_back(RandomMask(rng));
            // Masks read from a level have their bit words; others are read from the byte map.
            if (rng() % 2) masks.back().PrepareCoveredBits();
        }
        std::vector<const CKTMask*> pointers;
        for (const CKTMask& m : masks) pointers.push_back(&m);
        // Frames of key, shadow and plain pixels in a view as wide or wider.
        Pixels frame(static_cast<uint16_t>(w + rng() % 3), h, A);
        for (uint16_t& v : frame.data) {
            const uint32_t pick = rng() % 4;
            v = pick == 0 ? K : pick == 1 ? shadow : uint16_t(A + rng() % 4);
        }
        // Outline colours that are and are not the key.
        for (const uint16_t colour : {B, K, shadow}) {
            Pixels ours = frame, expected = frame;
            ours.view.pixels = ours.data.data();
            expected.view.pixels = expected.data.data();
            KTSpriteMasking::OutlineAll(pointers.data(), pointers.size(), ours.view, origin, w, h, colour,
                                        shadow);
            for (const CKTMask& m : masks) OutlineOnePixel(m, expected, origin, w, h, colour, shadow);
            ASSERT_EQ(ours.data, expected.data) << "outline, round " << round << ", colour " << colour;
        }
        Pixels ours = frame, expected = frame;
        ours.view.pixels = ours.data.data();
        expected.view.pixels = expected.data.data();
        KTSpriteMasking::DitherAll(pointers.data(), pointers.size(), ours.view, origin, w, h);
        for (const CKTMask& m : masks) DitherOnePixel(m, expected, origin, w, h);
        ASSERT_EQ(ours.data, expected.data) << "dither, round " << round;
    }
}

namespace {

// The slowed world and its tick while alive, with the shadow colour.
class TrailWorld : public KTSpriteWorld {
public:
    TrailWorld() { SetCurrent(this); }
    ~TrailWorld() override { SetCurrent(nullptr); }
    uint16_t GetShadowColour() const override { return shadow; }
    bool IsSlowed() const override { return slowed; }
    uint32_t TickCounter() const override { return tick; }
    bool slowed = false;
    uint32_t tick = 0;
    uint16_t shadow = spritetest::ShadowFor(16);
};

// Frames of 8 x 6 (key in column 0, a shadow pixel at (2, 2), A elsewhere) and 4 x 3.
SpriteBank DrawBank()
{
    fixtures::Picture565 big{8, 6, std::vector<uint16_t>(48, A)};
    for (int y = 0; y < 6; ++y) big.pixels[size_t(y) * 8] = K;
    big.pixels[2 * 8 + 2] = fixtures::kShadowMarker;
    fixtures::Picture565 small{4, 3, std::vector<uint16_t>(12, B)};
    SpriteBank bank;
    bank.frames = {BankFrame{8, 6, fixtures::PackStream(big), fixtures::kNoGroup, {}, {}},
                   BankFrame{4, 3, fixtures::PackStream(small), fixtures::kNoGroup, {}, {}}};
    return bank;
}

class SpriteDrawing : public spritetest::SpriteBankTest {
protected:
    void SetUp() override
    {
        Load(DrawBank());
        holder->ApplyShadowColour();
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        ASSERT_TRUE(draw->Init(64, 48, 1));
        surface = draw->CreateSurface(8, 6, QFSURFACE_SYSTEMMEMORY);
        ASSERT_GE(surface, 0);
        sprite = std::make_unique<KTSprite>(0u);
        sprite->frameHolder = holder.get();
        sprite->drawManager = draw.get();
        sprite->grid = nullptr;
        // Frame 0 (8 x 6) at offset (-4, -6), frame 1 (4 x 3) at (1, 2).
        spritetest::FillTable(*sprite, index, RowSpec({0, 0}, {0, 0}, {0, 1}));
        for (KTAnimationRow& row : *sprite->table) row.offsets = {QFGeoPoint2D(-4, -6), QFGeoPoint2D(1, 2)};
        sprite->animation = kWalk;
        sprite->placement.SetMapPoint(QFGeoPoint2D(20, 30));
        sprite->placement.Update();
    }
    std::vector<uint16_t> Surface()
    {
        QFViewport v;
        EXPECT_TRUE(draw->LockViewport(surface, v));
        std::vector<uint16_t> out;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) out.push_back(v.Row(y)[x]);
        draw->UnlockViewport(v);
        return out;
    }
    void Fill(uint16_t colour) { draw->Fill(surface, nullptr, colour, 0); }

    TrailWorld world;
    std::unique_ptr<QFDrawManager> draw;
    int32_t surface = -1;
    KTAnimationIndex index{};
    std::unique_ptr<KTSprite> sprite;
};

}  // namespace

TEST_F(SpriteDrawing, DrawRendersTheFrameAndTakesItsSize)
{
    Fill(B);
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    ASSERT_TRUE(sprite->Draw(params));
    EXPECT_EQ(sprite->width, 8);
    EXPECT_EQ(sprite->height, 6);
    EXPECT_EQ(sprite->drawn, 1);
    const std::vector<uint16_t> pixels = Surface();
    EXPECT_EQ(pixels[1], A);
    EXPECT_EQ(pixels[2 * 8 + 2], world.shadow);
    // The next frame.
    params.nextFrame = 1;
    ASSERT_TRUE(sprite->Draw(params));
    EXPECT_EQ(sprite->width, 4);
    EXPECT_EQ(sprite->height, 3);
    // A surface that cannot be locked.
    params.surface = 999;
    EXPECT_FALSE(sprite->Draw(params));
}

TEST_F(SpriteDrawing, ANextFramePastTheRowsEndIsNotDrawn)
{
    Fill(B);
    sprite->frame = 1;
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    params.nextFrame = 1;
    EXPECT_TRUE(sprite->Draw(params));
    EXPECT_EQ(Surface(), std::vector<uint16_t>(48, B)) << "nothing read past the row";
    EXPECT_EQ(sprite->width, 0) << "the size of the frame drawn last stands";
}

TEST_F(SpriteDrawing, MaskingWithoutAMaskLeavesMaskedAtZero)
{
    fixtures::LevelGridBuilder b(4, 4, 1);
    auto grid = b.Compile();
    sprite->grid = grid.get();
    sprite->placement.layer = 0;
    sprite->masked = 1;
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    params.masking = 1;
    for (uint32_t source : {0u, 1u, 2u, 5u}) {
        params.maskSource = source;
        ASSERT_TRUE(sprite->Draw(params));
        EXPECT_EQ(sprite->masked, 0) << source;
    }
}

TEST_F(SpriteDrawing, MasksFoundFromThe3DPositionMeetAFigureInFlightAndSpareOneAboveAnObstacle)
{
    fixtures::LevelGridBuilder b(4, 4, 1);
    KTFastFindGrid& building = *KTFastFindGrid::GetInstance();
    // A wall's mask over x 100 to 200: what has a y below 100 there is behind it.
    auto* wall = new CKTMask(SolidMask(100, 0, 100, 64));
    wall->kind = KTMaskFlags::Outline2;
    wall->outline2.Add(QFGeoPoint2D(100, 100));
    wall->outline2.Add(QFGeoPoint2D(200, 100));
    // A table's mask over x 0 to 64: nothing is behind its outline; its obstacle, 8 high, hides
    // what is lower than its top.
    auto* table = new CKTMask(SolidMask(0, 0, 64, 64));
    table->kind = KTMaskFlags::Outline2 | KTMaskFlags::Obstacles;
    table->outline2.Add(QFGeoPoint2D(0, 0));
    table->outline2.Add(QFGeoPoint2D(64, 0));
    table->obstacles.Add(b.SightBox(0, 0, 60, 60, 0, 8));
    for (CKTMask* mask : {wall, table}) {
        building.RegisterMask(mask, 0, true);
        building.RegisterMask(mask, building.FloorCount(), false);
    }
    auto grid = b.Compile();
    sprite->grid = grid.get();
    struct Case {
        const char* what;
        uint16_t layer;
        QFVector3 at;
        uint8_t masked;
    };
    const Case cases[] = {
        {"thrown behind the wall", KTPositionInterface::InFlight, QFVector3(150, 40, 30), 1},
        {"thrown before the wall", KTPositionInterface::InFlight, QFVector3(150, 120, 60), 0},
        {"a splinter 10 above the table", 0, QFVector3(20, 40, 10), 0},
        {"a splinter 5 above the table", 0, QFVector3(20, 40, 5), 1},
    };
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    params.masking = 1;
    for (const Case& c : cases) {
        for (uint32_t source : {1u, 2u}) {
            sprite->placement.layer = c.layer;
            sprite->placement.worldPosition = c.at;
            sprite->placement.placementFlags = KTPlacementValid::World;
            sprite->placement.Update();
            sprite->UpdateBounds();
            params.maskSource = source;
            ASSERT_TRUE(sprite->Draw(params));
            EXPECT_EQ(sprite->masked, c.masked) << c.what << ", source " << source;
        }
    }
}

TEST_F(SpriteDrawing, TrailAlphasOutsideAndInsideTheSlowedWorld)
{
    uint8_t alphas[5], order[5];
    // Outside the slowed mode: the current image only, and pushing empties the trail.
    sprite->endMarkFrame = 0;
    sprite->trail[0].row = 0;
    sprite->GetTrailAlphas(alphas, order);
    EXPECT_EQ(std::vector<uint8_t>(alphas, alphas + 5), (std::vector<uint8_t>{100, 0, 0, 0, 0}));
    sprite->PushAnimationHistory();
    for (const KTSpriteAnimState& record : sprite->trail) EXPECT_TRUE(record.IsEmpty());
    sprite->UpdateBounds();
    EXPECT_EQ(sprite->screenBox, QFGeoBoundingBox2D(16, 24, 24, 30)) << "the current frame only";

    world.slowed = true;
    sprite->GetTrailAlphas(alphas, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(alphas, alphas + 5), (std::vector<uint8_t>{100, 0, 0, 0, 0}))
        << "no record";
    // One record, then the sprite moves on: phase 0.
    sprite->PushAnimationHistory();
    sprite->placement.SetMapPoint(QFGeoPoint2D(40, 40));
    sprite->placement.Update();
    sprite->frame = 1;
    sprite->GetTrailAlphas(alphas, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(alphas, alphas + 5), (std::vector<uint8_t>{20, 100, 0, 0, 0}));
    world.tick = 10;  // phase 4
    sprite->GetTrailAlphas(alphas, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(alphas, alphas + 5), (std::vector<uint8_t>{100, 48, 0, 0, 0}));
    // The bounds hold the trail image too, and the sprite's state is back afterwards.
    sprite->UpdateBounds();
    EXPECT_EQ(sprite->frame, 1u);
    EXPECT_TRUE(sprite->screenBox.Contains(QFGeoPoint2D(16, 24)));

    // A sprite that did not move shows no trail.
    for (int i = 0; i < 4; ++i) sprite->PushAnimationHistory();
    sprite->GetTrailAlphas(alphas, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(alphas, alphas + 5), (std::vector<uint8_t>{100, 0, 0, 0, 0}));
    // Without an end mark the trail is emptied.
    sprite->endMarkFrame = KTSprite::NoEnd;
    sprite->PushAnimationHistory();
    EXPECT_TRUE(sprite->trail[0].IsEmpty());
}

TEST_F(SpriteDrawing, TheDrawOrderTurnsForDirectionsFiveToEleven)
{
    for (int32_t d = 0; d < 16; ++d) {
        sprite->placement.direction = d;
        uint8_t order[5];
        sprite->GetTrailAlphas(nullptr, order);
        const bool reversed = d >= 5 && d <= 11;
        for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(order[i], reversed ? 4 - i : i) << d;
    }
}

TEST_F(SpriteDrawing, HitTestsReadTheDrawnPixels)
{
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    Fill(B);
    ASSERT_TRUE(sprite->Draw(params));
    // The frame's corner is (16, 24).
    EXPECT_TRUE(sprite->HitTest(QFGeoPoint2D(17, 24), static_cast<uint32_t>(surface), false));
    EXPECT_FALSE(sprite->HitTest(QFGeoPoint2D(16, 24), static_cast<uint32_t>(surface), true)) << "the key";
    EXPECT_FALSE(sprite->HitTest(QFGeoPoint2D(18, 26), static_cast<uint32_t>(surface), false)) << "a shadow";
    EXPECT_TRUE(sprite->HitTest(QFGeoPoint2D(18, 26), static_cast<uint32_t>(surface), true));
    EXPECT_FALSE(sprite->HitTest(QFGeoPoint2D(24, 24), static_cast<uint32_t>(surface), true)) << "outside";

    // After a masked draw the frame is drawn again unmasked first.
    {
        QFViewport v;
        ASSERT_TRUE(draw->LockViewport(surface, v));
        v.Row(0)[1] = K;
        draw->UnlockViewport(v);
    }
    EXPECT_FALSE(sprite->HitTest(QFGeoPoint2D(17, 24), static_cast<uint32_t>(surface), false));
    sprite->masked = 1;
    EXPECT_TRUE(sprite->HitTest(QFGeoPoint2D(17, 24), static_cast<uint32_t>(surface), false));
    EXPECT_EQ(Surface()[1], A);
}

TEST_F(SpriteDrawing, ClipToViewMatchesTheFramesVisiblePixels)
{
    std::mt19937 random(7);
    const QFGeoBoundingBox2D view(100, 80, 164, 128);  // 64 x 48 on the screen at (10, 20)
    const QFGeoPoint2D corner(10, 20);
    for (int i = 0; i < 400; ++i) {
        const auto x = static_cast<float>(random() % 100 + 60);
        const auto y = static_cast<float>(random() % 90 + 40);
        sprite->frame = static_cast<uint32_t>(random() % 2);
        sprite->placement.SetScreenPoint(QFGeoPoint2D(x, y));
        const QFGeoPoint2D t(x + (sprite->frame ? 1 : -4), y + (sprite->frame ? 2 : -6));
        const int w = sprite->frame ? 4 : 8, h = sprite->frame ? 3 : 6;
        // Brute force: the frame's pixels inside the view, as (surface, screen) pairs.
        std::vector<std::pair<int, int>> expected;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const float sx = t.x + px, sy = t.y + py;
                if (sx >= view.min.x && sx < view.max.x && sy >= view.min.y && sy < view.max.y)
                    expected.emplace_back(py * 8 + px, int(sy - view.min.y + corner.y) * 1000 +
                                                           int(sx - view.min.x + corner.x));
            }
        QFGeoBoundingBox2D source, destination;
        const bool shown = sprite->ClipToView(view, source, destination, corner);
        std::vector<std::pair<int, int>> got;
        if (shown) {
            EXPECT_EQ(source.max.x - source.min.x, destination.max.x - destination.min.x);
            EXPECT_EQ(source.max.y - source.min.y, destination.max.y - destination.min.y);
            for (int py = int(source.min.y); py < int(source.max.y); ++py)
                for (int px = int(source.min.x); px < int(source.max.x); ++px)
                    got.emplace_back(py * 8 + px, int(destination.min.y + py - source.min.y) * 1000 +
                                                      int(destination.min.x + px - source.min.x));
        }
        ASSERT_EQ(got, expected) << "at " << x << ", " << y << " frame " << sprite->frame;
        if (!expected.empty()) {
            EXPECT_TRUE(shown);
        }
    }
}

TEST_F(SpriteDrawing, FramesBoundsAndTheAnchorOnTheScreen)
{
    QFGeoBoundingBox2D box;
    sprite->ComputeFramesBounds(box);
    EXPECT_EQ(box, QFGeoBoundingBox2D(-4, -6, 5, 5));
    for (KTAnimationRow& row : *sprite->table) row.anchor = QFGeoPoint2D(3, -2);
    QFGeoPoint2D anchor;
    sprite->GetAnchorOnScreen(anchor);
    EXPECT_EQ(anchor, QFGeoPoint2D(23, 28));
    EXPECT_TRUE(sprite->IsInView(QFGeoBoundingBox2D(0, 0, 16, 24))) << "touching the corner";
    EXPECT_FALSE(sprite->IsInView(QFGeoBoundingBox2D(0, 0, 15, 23)));
}

TEST_F(SpriteDrawing, TheSpanMaskIsTheRimOfTheFramesOpaquePixels)
{
    // Frame 0: the key column is open, its shadow pixel at (2, 2) is the frame's; 'o' marks the
    // rim.
    constexpr uint16_t C = 0x7BEF;
    const struct {
        uint16_t width;
        const char* rows;
    } cases[] = {
        {1,
         ".ooooooo"
         ".o.....o"
         ".o.....o"
         ".o.....o"
         ".o.....o"
         ".ooooooo"},
        {2,
         ".ooooooo"
         ".ooooooo"
         ".oo...oo"
         ".oo...oo"
         ".ooooooo"
         ".ooooooo"},
    };
    ASSERT_TRUE(draw->SetColorKey(surface, K));
    for (const auto& c : cases) {
        Fill(K);
        QFGeoBoundingBox2D box;
        EXPECT_TRUE(sprite->DrawSpanMask(surface, C, c.width, box, true));
        EXPECT_EQ(box, QFGeoBoundingBox2D(1, 0, 8, 6)) << c.width;
        std::vector<uint16_t> expected;
        for (const char* p = c.rows; *p; ++p) expected.push_back(*p == 'o' ? C : K);
        EXPECT_EQ(Surface(), expected) << "width " << c.width;
    }
    // No width: no rim, the frame's place left as the key.
    Fill(K);
    QFGeoBoundingBox2D box;
    EXPECT_FALSE(sprite->DrawSpanMask(surface, C, 0, box, true));
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(Surface(), std::vector<uint16_t>(48, K));
    // The next frame (4 x 3, all opaque): every pixel is on its rim; the rest is kept.
    Fill(B);
    EXPECT_TRUE(sprite->DrawSpanMask(surface, C, 1, box, false));
    EXPECT_EQ(box, QFGeoBoundingBox2D(0, 0, 4, 3));
    const std::vector<uint16_t> next = Surface();
    EXPECT_EQ(next[0], C);
    EXPECT_EQ(next[2 * 8 + 3], C);
    EXPECT_EQ(next[4], B);
    EXPECT_EQ(next[3 * 8], B);
    // A frame larger than the surface is not drawn.
    const int32_t tiny = draw->CreateSurface(4, 4, QFSURFACE_SYSTEMMEMORY);
    ASSERT_GE(tiny, 0);
    EXPECT_FALSE(sprite->DrawSpanMask(tiny, C, 1, box, true));
    EXPECT_FALSE(box.IsValid());
    draw->DeleteSurface(tiny);
}
