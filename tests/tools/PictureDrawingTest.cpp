// The drawing helpers of the demo's pictures: shapes and gradients land where they are asked,
// and text is drawn in the colour from a system face.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/PictureDrawing.h"

namespace {

using fixtures::Picture565;

uint16_t At(const Picture565& p, int32_t x, int32_t y) { return p.pixels[size_t(y) * p.width + size_t(x)]; }

TEST(PictureDrawing, ShapesAndGradientsFillWhatTheyCover)
{
    Picture565 p = fixtures::SolidPicture(40, 30, 0x0000);
    fixtures::FillRect(p, -5, 2, 10, 4, 0xF800);  // clipped at the left edge
    EXPECT_EQ(At(p, 0, 2), 0xF800);
    EXPECT_EQ(At(p, 9, 3), 0xF800);
    EXPECT_EQ(At(p, 10, 3), 0x0000);
    EXPECT_EQ(At(p, 0, 4), 0x0000);
    fixtures::FillEllipse(p, 30, 15, 6, 4, 0x07E0);
    EXPECT_EQ(At(p, 30, 15), 0x07E0);
    EXPECT_EQ(At(p, 24, 11), 0x0000) << "outside the ellipse's corner";
    fixtures::FillPolygon(p, {{0, 10}, {10, 10}, {0, 20}}, 0x001F);
    EXPECT_EQ(At(p, 1, 11), 0x001F);
    EXPECT_EQ(At(p, 9, 19), 0x0000) << "beyond the triangle's slope";
    fixtures::FillGradient(p, 0, 22, 40, 30, fixtures::Rgb565(0, 0, 0), fixtures::Rgb565(248, 252, 248));
    EXPECT_EQ(At(p, 5, 22), 0x0000);
    EXPECT_EQ(At(p, 5, 29), 0xFFFF);
    EXPECT_GT(At(p, 5, 26) & 0x1F, At(p, 5, 24) & 0x1F) << "lighter towards the bottom";
    EXPECT_EQ(fixtures::Mix565(0x0000, 0xFFFF, 0.0f), 0x0000);
    EXPECT_EQ(fixtures::Mix565(0x0000, 0xFFFF, 1.0f), 0xFFFF);
}

TEST(PictureDrawing, TextIsDrawnInItsColourFromTheFace)
{
    Picture565 p = fixtures::SolidPicture(160, 40, 0x0000);
    fixtures::TextStyle style;
    style.height = 20;
    ASSERT_TRUE(fixtures::DrawText(p, 4, 4, u"Marrowgate", 0xFFE0, style));
    int32_t inked = 0, left = 160, right = -1;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            const uint16_t c = At(p, x, y);
            if (c == 0x0000) continue;
            ++inked;
            left = std::min(left, x), right = std::max(right, x);
            // Only the text's colour, anti-aliased towards the background at most.
            EXPECT_EQ(c & ~0xFFE0, 0) << x << "," << y;
        }
    EXPECT_GT(inked, 100);
    EXPECT_GE(left, 4);
    // Centred on x: the text's ink lies about evenly on both sides.
    Picture565 centred = fixtures::SolidPicture(160, 40, 0x0000);
    style.centred = true;
    ASSERT_TRUE(fixtures::DrawText(centred, 80, 4, u"Marrowgate", 0xFFFF, style));
    int32_t l = 160, r = -1;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 160; ++x)
            if (At(centred, x, y) != 0) l = std::min(l, x), r = std::max(r, x);
    EXPECT_NEAR((l + r) / 2.0, 80.0, 4.0);
    EXPECT_EQ(r - l, right - left);
}

}  // namespace
