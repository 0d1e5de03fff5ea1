/*
 * Drives the draw manager's blending, line and polygon calls by surface id and checks pixels,
 * return values and locks. Each test builds a Manager, which sets the static pixel format and
 * clears it at the end; the drawing tests then fill solid surfaces, call an effect and read single
 * pixels back. They look for leftover locks after failures as well as successes, because an effect
 * locks several surfaces and has to release those it holds when another cannot be had.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFGeoPolygon2D.h"
#include "QFLibNG/QFSpanReference.h"
#include "support/TestSupport.h"

using platform::PixelFormat16;

namespace {

constexpr uint16_t kW = 40, kH = 30;

using Warnings = testsupport::CollectWarnings;

// Owns a draw manager with a 40 x 30 screen. The format is set before the manager is built so that
// it applies to its surfaces.
struct Manager {
    explicit Manager(PixelFormat16 format = PixelFormat16::Rgb565)
    {
        QFDrawManager::SetPixelFormatSetting(format);
        dm = std::make_unique<QFDrawManager>();
        dm->Init(kW, kH, 1);
    }
    ~Manager() { QFDrawManager::ClearPixelFormatSetting(); }
    QFDrawManager* operator->() { return dm.get(); }
    std::unique_ptr<QFDrawManager> dm;

    // Makes a solid system memory surface. A failed fill is recorded as a test failure, but the id
    // is returned all the same.
    int32_t Surface(uint16_t w, uint16_t h, uint16_t fill)
    {
        const int32_t id = dm->CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
        EXPECT_TRUE(dm->Fill(id, nullptr, fill, 0));
        return id;
    }
    // Holds the lock for one read only, so the lock checks that follow are not disturbed. EXPECT
    // is used because ASSERT cannot stand in a function that returns a value.
    uint16_t At(int32_t id, int x, int y)
    {
        QFViewport v;
        EXPECT_TRUE(dm->LockViewport(id, v));
        const uint16_t p = v.PixelAt(uint16_t(x), uint16_t(y));
        dm->UnlockViewport(v);
        return p;
    }
    // Id 0 is looked up as surface 1, the back buffer.
    bool Locked(int32_t id) { return dm->GetSurface(id == 0 ? 1 : id)->IsLocked(); }
};

}  // namespace

TEST(DrawManagerEffects, AlphaBlitLocksAndReleasesEverySurface)
{
    Manager m;
    const int32_t src = m.Surface(8, 8, 0xFFFF), mask = m.Surface(8, 8, 0x001F), dst = m.Surface(8, 8, 0);
    EXPECT_TRUE(m->AlphaBlit(src, nullptr, dst, nullptr, mask, 0x0001));
    // The mask's blue field is full at 31, and the expected weight of 62 is twice that.
    EXPECT_EQ(m.At(dst, 3, 3), QFSpanReference::BlendPixel(true, 0xFFFF, 0, 62));
    for (int32_t id : {src, mask, dst}) EXPECT_FALSE(m.Locked(id));

    Warnings warnings;
    // A destination box of zero width is refused although all three ids are valid.
    const QFGeoBoundingBox2D flat(0, 0, 0, 8);
    EXPECT_FALSE(m->AlphaBlit(src, nullptr, dst, &flat, mask, 0x0001));
    // The three calls with id 99 each make a different lock fail, so the check after them shows
    // that the surfaces which do exist were let go.
    EXPECT_FALSE(m->AlphaBlit(99, nullptr, dst, nullptr, mask, 0x0001));
    EXPECT_TRUE(warnings.Saw("Cannot get source surface viewport"));
    EXPECT_FALSE(m->AlphaBlit(src, nullptr, dst, nullptr, 99, 0x0001));
    EXPECT_TRUE(warnings.Saw("Cannot get alpha surface viewport"));
    EXPECT_FALSE(m->AlphaBlit(src, nullptr, 99, nullptr, mask, 0x0001));
    EXPECT_TRUE(warnings.Saw("Cannot get destination surface viewport"));
    for (int32_t id : {src, mask, dst}) EXPECT_FALSE(m.Locked(id));
    // The manager's format code chooses the variant: 5-6-5 unkeyed red exists, blue does not.
    EXPECT_TRUE(m->AlphaBlit(src, nullptr, dst, nullptr, src, 0x0100));
    EXPECT_FALSE(m->AlphaBlit(src, nullptr, dst, nullptr, src, 0x0000));
    EXPECT_TRUE(warnings.Saw("BlitBlueAlpha16"));
}

TEST(DrawManagerEffects, TranslucentShadedAndShadowedThroughIds)
{
    Manager m(PixelFormat16::Rgb555);
    const int32_t src = m.Surface(4, 4, 0x001F), dst = m.Surface(4, 4, 0x7FFF);
    EXPECT_TRUE(m->BlitSoftware(src, nullptr, dst, nullptr, 0x001F, 50, 1));
    // Each source pixel equals the colour 0x001F passed in, and the white destination is halved:
    // 31 / 2 gives 15 in all three fields, with none of the source's blue mixed in.
    EXPECT_EQ(m.At(dst, 1, 1), (15 << 10) | (15 << 5) | 15);
    EXPECT_TRUE(m->BlitShadowed(src, nullptr, dst, nullptr, 0x001F, 100, 0x7C00, 0));
    // At 100 the shade colour 0x7C00 replaces the destination entirely.
    EXPECT_EQ(m.At(dst, 1, 1), 0x7C00);
    // The roles are swapped here: dst is read and src is written, and at 100 the red is copied
    // unchanged.
    EXPECT_TRUE(m->BlitTranslucent(dst, nullptr, src, nullptr, 100, 0));
    EXPECT_EQ(m.At(src, 2, 2), 0x7C00);
    // The same surface as source and destination is locked once and serves both.
    EXPECT_TRUE(m->BlitTranslucent(src, nullptr, src, nullptr, 50, 0));
    for (int32_t id : {src, dst}) EXPECT_FALSE(m.Locked(id));

    Warnings warnings;
    EXPECT_FALSE(m->BlitTranslucent(77, nullptr, dst, nullptr, 50, 0));
    EXPECT_TRUE(warnings.Saw("Cannot get source surface viewport id = 77"));
    EXPECT_FALSE(m->BlitTranslucent(src, nullptr, 78, nullptr, 50, 0));
    EXPECT_TRUE(warnings.Saw("Cannot get destination surface viewport id = 78"));
    EXPECT_FALSE(m->BlitSoftware(src, nullptr, 78, nullptr, 0x001F, 50, 0));
    EXPECT_FALSE(m->BlitShadowed(77, nullptr, dst, nullptr, 0x001F, 50, 0, 0));
    const QFGeoBoundingBox2D flat(0, 0, 4, 0);
    EXPECT_FALSE(m->BlitSoftware(src, nullptr, dst, &flat, 0x001F, 50, 0));
    for (int32_t id : {src, dst}) EXPECT_FALSE(m.Locked(id));
}

TEST(DrawManagerEffects, WideLinesAndPolygonsGoToTheBackBufferForIdZero)
{
    Manager m;
    // Clears the back buffer to black, so a pixel that is not zero later must come from the
    // drawing calls, which name it as id 0.
    EXPECT_TRUE(m->Fill(1, nullptr, 0, 0));
    // A line whose ends coincide has no direction and is refused.
    EXPECT_FALSE(m->DrawWideLine(0, QFGeoPoint2D(5, 5), QFGeoPoint2D(5, 5), 3, 0xFFFF));
    EXPECT_TRUE(m->DrawWideLine(0, QFGeoPoint2D(10, 10), QFGeoPoint2D(20, 10), 3, 0xFFFF));
    // A width of 3 reaches 1.5 to either side of y 10, so row 9 is painted and row 12 is not.
    EXPECT_EQ(m.At(1, 15, 9), 0xFFFF);
    EXPECT_EQ(m.At(1, 15, 12), 0);
    Warnings warnings;
    EXPECT_FALSE(m->DrawWideLine(55, QFGeoPoint2D(1, 1), QFGeoPoint2D(9, 9), 3, 0xFFFF));
    EXPECT_TRUE(warnings.Saw("Cannot get source surface viewport"));

    const int32_t src = m.Surface(kW, kH, 0x1234);
    QFGeoPolygon2D square;
    for (auto [x, y] : {std::pair{2.f, 2.f}, {8.f, 2.f}, {8.f, 6.f}, {2.f, 6.f}})
        square.Add(QFGeoPoint2D(x, y));
    EXPECT_TRUE(m->DrawPolygon(src, 0, square, 2, 0, 0, 0, 0));
    EXPECT_EQ(m.At(1, 2, 2), 0x1234);
    // The right edge at x 8 is painted, while the bottom edge at y 6 is not.
    EXPECT_EQ(m.At(1, 8, 5), 0x1234);
    EXPECT_EQ(m.At(1, 8, 6), 0);
    EXPECT_FALSE(m.Locked(src));
    EXPECT_FALSE(m.Locked(1));
    QFGeoPolygon2D point;
    point.Add(QFGeoPoint2D(3, 3));
    EXPECT_FALSE(m->DrawPolygon(src, 0, point, 2, 0, 0, 0, 0));
    EXPECT_FALSE(m->DrawPolygon(99, 0, square, 2, 0, 0, 0, 0));
    EXPECT_FALSE(m.Locked(1));
    EXPECT_TRUE(m->PreparePolygonEdges(square, QFGeoVector2D(0, 3)));
    // The offset is added to the corners: the top one at y 2 moves down by 3 to row 5.
    EXPECT_EQ(m->GetPolygonFill().TopRow(), 5);
}

TEST(DrawManagerEffects, PackRGBAndIsVisible)
{
    {
        // The braces end this manager before the 5-5-5 one is made, as both go through the same
        // static format setting.
        Manager m(PixelFormat16::Rgb565);
        EXPECT_EQ(m->PackRGB(255, 255, 255), 0xFFFF);
        EXPECT_EQ(m->PackRGB(255, 0, 0), 0xF800);
        // Partial overlap counts as visible; a box ending at x -1 or starting at x 41 lies wholly
        // outside the 40 pixel wide screen.
        EXPECT_FALSE(m->IsVisible(QFGeoBoundingBox2D(-20, 5, -1, 10)));
        EXPECT_TRUE(m->IsVisible(QFGeoBoundingBox2D(-5, -5, 3, 3)));
        EXPECT_TRUE(m->IsVisible(QFGeoBoundingBox2D(10, 10, 12, 12)));
        EXPECT_FALSE(m->IsVisible(QFGeoBoundingBox2D(kW + 1, 0, kW + 5, 5)));
    }
    Manager m(PixelFormat16::Rgb555);
    EXPECT_EQ(m->PackRGB(255, 255, 255), 0x7FFF);
    EXPECT_EQ(m->PackRGB(255, 0, 0), 0x7C00);
}
