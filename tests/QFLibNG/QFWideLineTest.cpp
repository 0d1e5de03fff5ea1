/*
 * Draws wide lines with blended edges into small 16-bit pictures and checks the resulting pixels,
 * then checks the colour packing. Each picture starts with a uniform fill, and Touched finds what
 * a line changed by comparing against it, so the drawing colour must differ from the fill.
 */
#include <gtest/gtest.h>

#include "PixelPicture.h"
#include "QFLibNG/QFWideLine.h"

using pixeltest::Picture;

namespace {

constexpr uint16_t kGuard = 0x0841;

// Rows and columns of the picture that differ from the fill.
std::vector<std::pair<int, int>> Touched(Picture& p, uint16_t fill)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) != fill) out.push_back({x, y});
    return out;
}

}  // namespace

TEST(WideLine, HorizontalWidthThreeCoversRowsEightToEleven)
{
    Picture p(32, 32, 0);
    // Half the width is 1.5, so the line spans y = 8.5 to 11.5. Rows 9 and 10 are covered fully,
    // rows 8 and 11 by half; columns 10 and 20 are both included.
    EXPECT_TRUE(QFWideLine::Draw(p.View(), 10, 10, 20, 10, 3, 0xFFFF));
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            const bool column = x >= 10 && x <= 20;
            const uint16_t expected = !column             ? 0
                                      : y == 8 || y == 11 ? 0x7BEF  // half covered: 120, 124, 120 of 8 bits
                                      : y == 9 || y == 10 ? 0xFFFF
                                                          : 0;
            ASSERT_EQ(p.At(x, y), expected) << x << "," << y;
        }
}

// The steep branch draws the transposed picture of the shallow one; the direction of the
// points changes nothing.
TEST(WideLine, SteepIsTheTransposeAndDirectionDoesNotMatter)
{
    struct Case {
        float x0, y0, x1, y1, w;
    } cases[] = {
        {10, 10, 20, 10, 3}, {3.5f, 4.25f, 27.75f, 15.5f, 2.5f}, {30, 2, 4, 12.5f, 4}, {5, 28, 26, 20, 1}};
    for (bool is565 : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
            // Colour and fill share no bits, red and blue against green, so edge pixels blend in
            // all three channels.
            const uint16_t colour = is565 ? 0xF81F : 0x7C1F, fill = is565 ? 0x07E0 : 0x03E0;
            Picture a(32, 32, fill), b(32, 32, fill), back(32, 32, fill);
            EXPECT_TRUE(QFWideLine::Draw(a.View(is565), c.x0, c.y0, c.x1, c.y1, c.w, colour));
            // Swapping x and y of both points makes a shallow line steep, so pixel (x, y) of a
            // must equal (y, x) of b.
            EXPECT_TRUE(QFWideLine::Draw(b.View(is565), c.y0, c.x0, c.y1, c.x1, c.w, colour));
            EXPECT_TRUE(QFWideLine::Draw(back.View(is565), c.x1, c.y1, c.x0, c.y0, c.w, colour));
            // Without this, three untouched pictures would pass the comparisons below.
            EXPECT_FALSE(Touched(a, fill).empty());
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    ASSERT_EQ(a.At(x, y), b.At(y, x)) << x << "," << y;
                    ASSERT_EQ(a.At(x, y), back.At(x, y)) << x << "," << y;
                }
        }
}

TEST(WideLine, EqualPointsDrawNothingAndLinesStayInsideTheSurface)
{
    Picture p(16, 16, kGuard);
    EXPECT_FALSE(QFWideLine::Draw(p.View(), 4, 4, 4, 4, 3, 0xFFFF));
    EXPECT_TRUE(Touched(p, kGuard).empty());
    // Lines crossing every edge of the surface: the guard frame around it stays.
    EXPECT_TRUE(QFWideLine::Draw(p.View(), -10, -3, 30, 20, 5, 0xFFFF));
    EXPECT_TRUE(QFWideLine::Draw(p.View(), 15.5f, -8, 14, 40, 6, 0xFFFF));
    EXPECT_TRUE(QFWideLine::Draw(p.View(), -5, 0, 20, 0.5f, 3, 0xFFFF));
    // p.pixels also holds the frame around the surface. Taking the changed pixels inside the
    // surface from all changed ones leaves those in the frame.
    size_t outside = 0;
    for (uint16_t px : p.pixels) outside += px != kGuard;
    outside -= Touched(p, kGuard).size();
    EXPECT_EQ(outside, 0u);
}

TEST(WideLine, PackRGB)
{
    struct Case {
        uint8_t r, g, b;
        uint16_t p565, p555;
    } cases[] = {
        {255, 255, 255, 0xFFFF, 0x7FFF},
        {255, 0, 0, 0xF800, 0x7C00},
        {0, 255, 0, 0x07E0, 0x03E0},
        {0, 0, 255, 0x001F, 0x001F},
        {7, 3, 7, 0, 0},
        {8, 4, 8, 0x0821, 0x0401},
    };
    // Low bits are cut off, not rounded: 7 becomes 0 in five bits. Green has six bits at depth 16
    // but five at 15, so 4 gives 1 in 0x0821 and 0 in 0x0401.
    for (const Case& c : cases) {
        EXPECT_EQ(QFWideLine::PackRGB(16, c.r, c.g, c.b), c.p565);
        EXPECT_EQ(QFWideLine::PackRGB(15, c.r, c.g, c.b), c.p555);
    }
}
