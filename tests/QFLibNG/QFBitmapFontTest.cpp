#include "QFLibNG/QFBitmapFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "ScreenFixture.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"

using screentest::Screen;
using screentest::Warnings;

namespace {

constexpr uint16_t kBack = 0x0001;

}  // namespace

namespace {

// A bitmap font of "AB " with cells 6 wide and 8 high, attached keyed to a cache on the back buffer.
struct BitmapFixture {
    Screen screen{80, 40};
    testsupport::ScratchDir dir;
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(u"AB ", 8, 6);
    std::unique_ptr<QFPictureSurfaceCache> cache;
    std::unique_ptr<QFBitmapFont> font;

    explicit BitmapFixture(uint32_t spacing = 2, const std::string& name = "Block")
    {
        spec.spacing = spacing;
        spec.header.name = name;
        testsupport::WriteFile(dir / "block.fnt", fixtures::BitmapFontFile(spec));
        font = std::make_unique<QFBitmapFont>(dir / "block.fnt");
        cache = std::make_unique<QFPictureSurfaceCache>(0);
        font->Attach(cache.get(), 1);
        screen.Fill(0, kBack);
    }
    ~BitmapFixture() { font->Detach(); }
};

}  // namespace

// The metrics of the file, and measuring by the glyphs' bearings and the spacing.
TEST(BitmapFont, MetricsAndMeasuring)
{
    BitmapFixture f;
    ASSERT_TRUE(f.font->IsLoaded());
    EXPECT_EQ(f.font->Kind(), 512u);
    EXPECT_EQ(f.font->Name(), "Block");
    EXPECT_EQ(f.font->Height(), 8);
    EXPECT_EQ(f.font->Ascent(), 6);
    EXPECT_EQ(f.font->CharSpacing(), 2);
    // Glyph A: leading 0, width 6, trailing 1; glyph B: leading 1.
    struct Case {
        std::u16string text;
        int32_t extent, inner, first, last;
    } cases[] = {
        {u"", 0, 0, 0, 0},
        {u"A", 6 + 1 + 2, 6 + 2, 0, 1},
        {u"B", 1 + 6 + 1 + 2, 6 + 2, 1, 1},
        {u"AB", (7 + 2) + (8 + 2), 6 + 1 + 2 + 1 + 6 + 2, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t first = -1, last = -1;
        EXPECT_EQ(f.font->MeasureText(c.text, first, last), c.inner);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(f.font->TextExtent(c.text), c.extent);
    }
    EXPECT_EQ(f.font->CharAdvance(u'B'), 8);
    QFGeoPoint2D pen(3, 3);
    EXPECT_EQ(f.font->DrawString(u"", pen, QFGeoBoundingBox2D(0, 0, 80, 40), false), 0u);
}

// Glyphs land at the pen plus their leading bearing, each pixel from its own cell; a clip box
// cutting a glyph shows the part of the glyph that lies inside it, at its place.
TEST(BitmapFont, GlyphPlacementAndClipping)
{
    BitmapFixture f(0);
    QFGeoPoint2D pen(10, 5);
    EXPECT_EQ(f.font->DrawString(u"AB", pen, QFGeoBoundingBox2D(0, 0, 80, 40), false), 2u);
    EXPECT_FLOAT_EQ(pen.x, 10 + 7 + 8);
    auto px = f.screen.Pixels(0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(f.screen.At(px, 10 + x, 5 + y), fixtures::BlockFontPixel(0, x, y));
            EXPECT_EQ(f.screen.At(px, 18 + x, 5 + y),
                      fixtures::BlockFontPixel(1, x, y));  // 10 + 7 + leading 1
        }
    EXPECT_EQ(f.screen.At(px, 17, 5), kBack);  // A's trailing bearing

    f.screen.Fill(0, kBack);
    // The clip's left edge cuts A after its third column, its bottom after row 5.
    pen = QFGeoPoint2D(30, 20);
    EXPECT_TRUE(f.font->DrawChar(u'A', pen, QFGeoBoundingBox2D(33, 0, 80, 26), false));
    EXPECT_FLOAT_EQ(pen.x, 37);
    px = f.screen.Pixels(0);
    size_t drawn = 0;
    for (uint16_t v : px) drawn += v != kBack;
    EXPECT_EQ(drawn, 3u * 6u);
    EXPECT_EQ(f.screen.At(px, 33, 20), fixtures::BlockFontPixel(0, 3, 0));
    EXPECT_EQ(f.screen.At(px, 35, 25), fixtures::BlockFontPixel(0, 5, 5));
    // Wholly clipped: false, nothing drawn, the pen still moves.
    pen = QFGeoPoint2D(50, 20);
    EXPECT_FALSE(f.font->DrawChar(u'A', pen, QFGeoBoundingBox2D(0, 0, 40, 40), false));
    EXPECT_FLOAT_EQ(pen.x, 57);
}

// A missing character draws as the space and is reported once per font name and character.
TEST(BitmapFont, MissingCharacterWarnedOncePerName)
{
    Warnings warnings;
    BitmapFixture f(0, "WarnOnce");
    BitmapFixture same(0, "WarnOnce");
    BitmapFixture other(0, "WarnOther");
    EXPECT_EQ(f.font->CharAdvance(u'Z'), f.font->CharAdvance(u' '));
    QFGeoPoint2D pen(0, 0);
    f.font->DrawChar(u'Z', pen, QFGeoBoundingBox2D(0, 0, 80, 40), false);
    same.font->DrawChar(u'Z', pen, QFGeoBoundingBox2D(0, 0, 80, 40), false);
    EXPECT_EQ(warnings.Count("Warning ! Character 0x5a is missing in the font 'WarnOnce'"), 1u);
    other.font->CharAdvance(u'Z');
    EXPECT_EQ(warnings.Count("Warning ! Character 0x5a is missing in the font 'WarnOther'"), 1u);
    f.font->CharAdvance(u'Y');
    EXPECT_EQ(warnings.Count("Character 0x59 is missing"), 1u);
}

// Attaching to another cache first takes the font's entry out of the first one.
TEST(BitmapFont, ReattachMovesTheEntry)
{
    BitmapFixture f;
    QFPictureSurfaceCache second(0);
    EXPECT_EQ(f.cache->EntryCount(), 1u);
    f.font->Attach(&second, 0);
    EXPECT_EQ(f.cache->EntryCount(), 0u);
    EXPECT_EQ(second.EntryCount(), 1u);
    EXPECT_NE(second.SurfacesOf(f.font->CacheId()).second, 0);  // not keyed: the mask is kept
    f.font->Detach();
    EXPECT_EQ(second.EntryCount(), 0u);
}
