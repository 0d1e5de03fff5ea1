/*
 * Draws text in a system font onto a 200 by 60 screen and reads the pixels back, checking colour,
 * extent and clipping against what the font itself measures. The font description is written to a
 * scratch directory, loaded, attached to a surface cache, measured and then drawn. A second test
 * works on the platform layer alone: which font file a face name leads to, and whether equal
 * requests share one font object.
 */
#include "QFLibNG/QFGdiFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "ScreenFixture.h"
#include "platform/PlatformGdi.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"

using screentest::Screen;
using screentest::Warnings;

// A system font by name draws its text in its colour, inside the width it measures, and the
// pen ends at that width; the clip box keeps ink out.
TEST(GdiFont, DrawnTextMatchesItsMeasuredWidth)
{
    Screen screen(200, 60);
    testsupport::ScratchDir dir;
    // The colour 0x0000FF carries red in its low byte; on the 16-bit screen the test expects it as
    // 0xF800, red in the top five bits.
    testsupport::WriteFile(dir / "arial.fnt",
                           fixtures::GdiFontFile({"QFTTFT", 256, "Label", 0, 16}, "Arial", 0x0000FF));
    QFGdiFont font(dir / "arial.fnt");
    ASSERT_TRUE(font.IsLoaded());
    ASSERT_NE(font.SystemFont(), nullptr);
    EXPECT_EQ(font.Kind(), 256u);
    EXPECT_GT(font.Ascent(), 8);
    EXPECT_LT(font.Ascent(), 16);
    QFPictureSurfaceCache cache(0);
    font.Attach(&cache, 0);
    const std::u16string text = u"Marrowgate";
    const int32_t extent = font.TextExtent(text);
    EXPECT_GT(extent, 50);
    screen.Fill(0, 0);
    QFGeoPoint2D pen(20, 10);
    EXPECT_EQ(font.DrawString(text, pen, QFGeoBoundingBox2D(0, 0, 200, 60), false), text.size());
    EXPECT_FLOAT_EQ(pen.x, 20.0f + extent);
    auto px = screen.Pixels(0);
    // These starting values lie outside the screen, so the first inked pixel replaces all four. If
    // nothing is drawn, minX stays 1000 and the upper bound of 22 fails.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint16_t v = screen.At(px, x, y);
            if (v == 0) continue;
            EXPECT_EQ(v, 0xF800) << x << "," << y;  // pure red, nothing in between
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
            maxY = std::max(maxY, y);
        }
    EXPECT_GE(minX, 20);
    EXPECT_LE(minX, 22);
    EXPECT_LT(maxX, 20 + extent);
    // The text ends in 'e', so ink within that letter's advance of the end shows that the last
    // glyph was drawn too.
    EXPECT_GT(maxX, 20 + extent - font.CharAdvance(u'e'));
    EXPECT_GE(minY, 10);
    EXPECT_LT(maxY, 10 + 16);
    // The clip box lets only its own columns be inked; measuring draws nothing.
    screen.Fill(0, 0);
    // Drawing moved the pen to the end of the text, so it is set again before each call. The
    // measuring call sits at y 30, so ink from there down could only come from it.
    pen = QFGeoPoint2D(20, 10);
    font.DrawString(text, pen, QFGeoBoundingBox2D(40, 0, 60, 60), false);
    pen = QFGeoPoint2D(20, 30);
    font.DrawString(text, pen, QFGeoBoundingBox2D(0, 0, 200, 60), true);
    px = screen.Pixels(0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (screen.At(px, x, y) != 0) {
                EXPECT_TRUE(x >= 40 && x < 60 && y < 30) << x << "," << y;
            }
    // The cache is declared after the font and is destroyed first, so the font lets go of it here.
    font.Detach();
}

// The face table maps the Windows names to DejaVu faces; a font made twice comes from the cache.
TEST(GdiFont, FaceTableAndCache)
{
    struct Case {
        const char* face;
        bool bold, italic;
        const char* file;
    } cases[] = {
        {"Courrier New", false, false, "DejaVuSansMono.ttf"},
        {"courier new", true, false, "DejaVuSansMono-Bold.ttf"},
        {"Arial", false, true, "DejaVuSans-Oblique.ttf"},
        {"Lucida Sans Console", false, false, "DejaVuSansMono.ttf"},
        {"Times New Roman", true, true, "DejaVuSerif-BoldItalic.ttf"},
        {"Nothing Like It", false, false, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        // Lookup ignores case, and a face outside the table falls back to DejaVuSans.ttf. Only the
        // part after the last slash is compared, so the font directory may differ between
        // machines.
        const std::string file = platform::FaceFileOf(c.face, c.bold, c.italic);
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.face;
    }
    const platform::GdiFont* a = platform::CreateGdiFont({"Arial", 20, 700, false, true});
    const size_t size = platform::GdiFontCacheSize();
    EXPECT_EQ(platform::CreateGdiFont({"Arial", 20, 700, false, true}), a);
    EXPECT_EQ(platform::GdiFontCacheSize(), size);
    // Weight belongs to the cache key: 400 in place of 700 must give another font.
    EXPECT_NE(platform::CreateGdiFont({"Arial", 20, 400, false, true}), a);
}
