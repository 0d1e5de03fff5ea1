// The debug drawing of lines, bonds and sectors on a headless draw manager.

#include <gtest/gtest.h>

#include <set>

#include "QFLibNG/ScreenFixture.h"
#include "game/level/KTBond.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorZone.h"

namespace {

// Differs from the 0 the screen is filled with and from the bond's flash colour, so the pixels of
// each can be told apart.
constexpr uint16_t kInk = 0x1234;

// The (x, y) of every pixel in the colour.
std::set<std::pair<int, int>> Inked(screentest::Screen& screen, uint16_t colour)
{
    const std::vector<uint16_t> pixels = screen.Pixels(0);
    const int w = screen->GetSurfaceWidth(0);
    std::set<std::pair<int, int>> out;
    // The pixels come row after row without gaps. At a width of 64, index 650 is x = 650 % 64 = 10
    // and y = 650 / 64 = 10.
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == colour) out.emplace(static_cast<int>(i) % w, static_cast<int>(i) / w);
    }
    return out;
}

}  // namespace

TEST(LevelDrawing, LinesAreClippedToTheViewAndShiftedByItsCorner)
{
    screentest::Screen screen(64, 48);
    screen.Fill(0, 0);
    // Both corners belong to the view: 100 to 163 and 200 to 247 are 64 by 48 units, the size of
    // the screen.
    const QFGeoBoundingBox2D view(100, 200, 163, 247);
    KTGridLine line;
    line.Set(QFGeoPoint2D(90, 210), QFGeoPoint2D(110, 210), nullptr);  // starts left of the view
    line.Draw(*screen.dm, view, kInk);
    std::set<std::pair<int, int>> expected;
    // Clipping moves the start from 90 to 100, and taking off the corner (100, 200) leaves x from
    // 0 to 10 at y = 10. Comparing whole sets also rules out stray pixels.
    for (int x = 0; x <= 10; ++x) expected.emplace(x, 10);
    EXPECT_EQ(Inked(screen, kInk), expected);

    screen.Fill(0, 0);
    KTGridLine away;
    away.Set(QFGeoPoint2D(0, 0), QFGeoPoint2D(50, 0), nullptr);
    away.Draw(*screen.dm, view, kInk);
    EXPECT_TRUE(Inked(screen, kInk).empty());

    // A sector line adds a tick of 4 units along its normal from its middle.
    screen.Fill(0, 0);
    KTSectorLine wall;
    wall.Set(QFGeoPoint2D(110, 220), QFGeoPoint2D(130, 220), 0, 5, nullptr);  // normal (0, -1)
    wall.Draw(*screen.dm, view, kInk);
    const auto inked = Inked(screen, kInk);
    // The middle (120, 220) falls on pixel (20, 20), and 4 units along (0, -1) end at y = 16.
    // Nothing may appear on the other side, at y = 21.
    for (int y = 16; y <= 20; ++y) EXPECT_TRUE(inked.count({20, y})) << y;
    EXPECT_FALSE(inked.count({20, 21}));
}

TEST(LevelDrawing, ABondFlashesAboveAndBelowForTenDrawings)
{
    screentest::Screen screen(64, 48);
    const QFGeoBoundingBox2D view(0, 0, 63, 47);
    KTBond bond;
    bond.Set(QFGeoPoint2D(10, 20), QFGeoPoint2D(30, 20), nullptr);
    bond.OnCrossed(nullptr);  // no element: nothing happens
    EXPECT_EQ(bond.flashFrames, 0u);
    // Set by hand, as a crossing without an element starts no flash. Each drawing uses up one of
    // the ten.
    bond.flashFrames = 10;
    bond.flashColour = 64000;
    // The eleventh drawing is the first plain one. Until then the bond shows at y = 19 and 21 in
    // the flash colour, and its own row 20 stays empty.
    for (int frame = 0; frame < 11; ++frame) {
        SCOPED_TRACE(frame);
        screen.Fill(0, 0);
        bond.Draw(*screen.dm, view, kInk);
        const auto flashed = Inked(screen, 64000);
        const auto plain = Inked(screen, kInk);
        if (frame < 10) {
            EXPECT_TRUE(flashed.count({20, 19}) && flashed.count({20, 21}));
            EXPECT_FALSE(flashed.count({20, 20}));
            EXPECT_TRUE(plain.empty());
        } else {
            EXPECT_TRUE(flashed.empty());
            EXPECT_TRUE(plain.count({20, 20}));
        }
    }
}

// Three points are enough to tell a closed outline from an open one: the edge from (30, 30) back
// to (10, 10) is the diagonal through (20, 20).
TEST(LevelDrawing, ASectorDrawsItsEdgesFromTheLastPoint)
{
    screentest::Screen screen(64, 48);
    screen.Fill(0, 0);
    KTSectorZone zone;
    for (auto [x, y] : {std::pair{10.0f, 10.0f}, {30.0f, 10.0f}, {30.0f, 30.0f}})
        zone.AddPoint(QFGeoPoint2D(x, y));
    zone.Draw(*screen.dm, 0, QFGeoBoundingBox2D(0, 0, 63, 47), kInk);
    const auto inked = Inked(screen, kInk);
    EXPECT_TRUE(inked.count({20, 10}));  // first to second
    EXPECT_TRUE(inked.count({30, 20}));  // second to third
    EXPECT_TRUE(inked.count({20, 20}));  // the closing edge, third to first
    // This pixel lies below the diagonal and on no edge, so it must stay empty.
    EXPECT_FALSE(inked.count({20, 25}));
}
