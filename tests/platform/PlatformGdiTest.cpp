#include "platform/PlatformGdi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

// Text is drawn with one ink colour and nothing in between (no smoothing that would leave key
// fringes), on an opaque or transparent background, clipped to the surface.
TEST(GdiContext, MonochromeTextOnBothBackgroundsClipped)
{
    ASSERT_NE(GetStockFont(StockFont::OemFixed), nullptr);
    ASSERT_NE(GetStockFont(StockFont::AnsiVar), nullptr);
    for (bool opaque : {false, true}) {
        std::vector<uint16_t> pixels(40 * 20, 0x07C0);  // key green
        GdiContext dc(pixels.data(), 80, 40, 20, PixelFormat16::Rgb565);
        EXPECT_EQ(dc.SelectFont(nullptr), nullptr);
        dc.SelectFont(GetStockFont(StockFont::OemFixed));
        dc.SetTextColor(0x0000FF);  // red as 0x00BBGGRR
        dc.SetBackgroundColor(0);
        dc.SetOpaqueBackground(opaque);
        dc.SetVerticalAlign(TextVerticalAlign::Bottom);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(dc.TextExtent("MMMMMMMMMM", w, h));
        EXPECT_EQ(h, 12);
        EXPECT_GT(w, 40);  // runs over the right edge
        ASSERT_TRUE(dc.TextOut(-3, 12, "MMMMMMMMMM"));
        int ink = 0, other = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint16_t v = pixels[y * 40 + x];
                if (v == 0xF800)
                    ++ink;
                else if (v != 0x07C0 && v != 0)
                    ++other;
                if (y >= 12 || !opaque) {
                    EXPECT_NE(v, 0) << x << "," << y;
                }
            }
        EXPECT_GT(ink, 40);
        EXPECT_EQ(other, 0);
    }
}

// A font file added is a face by its family name, in every weight and slant, until removed as
// often as it was added; a file that is no face is refused.
TEST(GdiFonts, AnAddedFileIsAFaceUntilRemovedAsOftenAsAdded)
{
    const std::string serif = FaceFileOf("Times New Roman", false, false);
    const std::string before = FaceFileOf("DejaVu Serif", false, false);
    ASSERT_NE(before, serif);  // an unknown face takes the sans file
    ASSERT_TRUE(AddFontFile(serif));
    ASSERT_TRUE(AddFontFile(serif));
    EXPECT_EQ(FaceFileOf("DejaVu Serif", false, false), serif);
    EXPECT_EQ(FaceFileOf("DEJAVU SERIF", true, true), serif);
    EXPECT_TRUE(RemoveFontFile(serif));
    EXPECT_EQ(FaceFileOf("DejaVu Serif", true, false), serif);
    EXPECT_TRUE(RemoveFontFile(serif));
    EXPECT_EQ(FaceFileOf("DejaVu Serif", false, false), before);
    EXPECT_FALSE(RemoveFontFile(serif));
    EXPECT_FALSE(AddFontFile("/nonexistent/MSMINCHO.TTF"));
}
