#include <gtest/gtest.h>

#include <string>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGdiFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "ScreenFixture.h"
#include "platform/PlatformGdi.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"

using screentest::MakePicture;
using screentest::Screen;
using screentest::Warnings;

namespace {

constexpr uint16_t kBack = 0x0001;
constexpr uint16_t kKey565 = 0x07E0;

fixtures::Picture565 Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

}  // namespace

// Ids from 1, never reused; the cache deletes its surfaces when an entry goes and when it goes.
TEST(PictureSurfaceCache, IdsGrowAndSurfacesBelongToTheCache)
{
    Screen screen(64, 48);
    auto picture = MakePicture(Solid(4, 4, 0x1234)), mask = MakePicture(Solid(4, 4, 0xFFFF));
    auto cache = std::make_unique<QFPictureSurfaceCache>(0);
    EXPECT_EQ(cache->Add(*picture, *mask, 0), 1u);
    const int32_t firstSurface = cache->SurfacesOf(1).first;
    EXPECT_NE(cache->SurfacesOf(1).second, 0);  // unkeyed: the mask stays
    EXPECT_EQ(cache->Add(*picture, *mask, 0), 2u);
    cache->Remove(1);
    EXPECT_EQ(screen->GetSurface(firstSurface), nullptr);
    EXPECT_EQ(cache->Add(*picture, *mask, 1), 3u);
    EXPECT_EQ(cache->SurfacesOf(3).second, 0);
    cache->Remove(77);  // not held: nothing happens
    EXPECT_EQ(cache->EntryCount(), 2u);
    const auto kept = cache->SurfacesOf(2);
    cache.reset();
    EXPECT_EQ(screen->GetSurface(kept.first), nullptr);
    EXPECT_EQ(screen->GetSurface(kept.second), nullptr);
}

// A surface that cannot be made gives 0 and leaves no entry and no surface behind, whichever of
// the two creations fails (the picture's by a refused creation, the mask's by a size of 0).
TEST(PictureSurfaceCache, AddThatCannotMakeASurfaceAddsNothing)
{
    Screen screen(64, 48);
    Warnings warnings;
    auto picture = MakePicture(Solid(4, 4, 0x1234)), mask = MakePicture(Solid(4, 4, 0xFFFF));
    auto empty = MakePicture(Solid(0, 0, 0));
    QFPictureSurfaceCache cache(0);
    const int32_t probe = screen->CreateSurface(1, 1, 0);
    screen->GetDisplay()->InjectFault(platform::DisplayCall::CreateSurface, platform::DisplayResult::OutOfVideoMemory);
    EXPECT_EQ(cache.Add(*picture, *mask, 0), 0u);
    EXPECT_EQ(cache.Add(*picture, *empty, 1), 0u);
    EXPECT_EQ(cache.EntryCount(), 0u);
    const int32_t next = screen->CreateSurface(1, 1, 0);
    for (int32_t id = probe + 1; id < next; ++id) EXPECT_EQ(screen->GetSurface(id), nullptr) << id;
    EXPECT_EQ(cache.Add(*picture, *mask, 0), 1u);  // no id was spent on the failures
}

// Keyed entries leave the pixels whose mask is 0 alone; a box wholly off the screen draws
// nothing and answers true; a box cut by the screen's edge draws the matching part.
TEST(PictureSurfaceCache, DrawKeyedClippedAndOffScreen)
{
    Screen screen(64, 48);
    fixtures::Picture565 p = Solid(8, 8, 0), m = Solid(8, 8, 0xFFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.pixels[y * 8 + x] = uint16_t(0x1000 + x * 16 + y);
    m.pixels[0] = 0;  // (0, 0) is not drawn
    auto picture = MakePicture(p), mask = MakePicture(m);
    QFPictureSurfaceCache cache(0);
    const uint32_t id = cache.Add(*picture, *mask, 1);
    screen.Fill(0, kBack);
    EXPECT_TRUE(cache.Draw(id, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(100, 10, 108, 18)));
    EXPECT_TRUE(cache.Draw(id, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(-3, 10, 5, 18)));
    EXPECT_TRUE(cache.Draw(id, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(20, 20, 28, 28)));
    EXPECT_FALSE(cache.Draw(99, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(20, 20, 28, 28)));
    const auto px = screen.Pixels(0);
    EXPECT_EQ(screen.At(px, 20, 20), kBack);  // mask 0
    EXPECT_EQ(screen.At(px, 21, 20), 0x1000 + 16);
    EXPECT_EQ(screen.At(px, 27, 27), 0x1000 + 7 * 16 + 7);
    EXPECT_EQ(screen.At(px, 0, 10), 0x1000 + 3 * 16);  // the left three columns were cut off
    EXPECT_EQ(screen.At(px, 4, 17), 0x1000 + 7 * 16 + 7);
    EXPECT_EQ(screen.At(px, 5, 12), kBack);
    size_t drawn = 0;
    for (uint16_t v : px) drawn += v != kBack;
    EXPECT_EQ(drawn, 63u + 5u * 8u);
}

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
            EXPECT_EQ(f.screen.At(px, 18 + x, 5 + y), fixtures::BlockFontPixel(1, x, y));  // 10 + 7 + leading 1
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

// Files: what the builder writes is read and written back byte for byte; a file of kind 256
// under the bitmap tag has no spacing field; the other class's tag, a cut file or a glyph count
// larger than the file are refused.
TEST(FontFiles, ReadWriteAndRefusals)
{
    testsupport::ScratchDir dir;
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(u"xyz", 5, 3);
    spec.spacing = 3;
    spec.reserved = 0xABCD;
    const std::string bytes = fixtures::BitmapFontFile(spec);
    testsupport::WriteFile(dir / "a.fnt", bytes);
    QFBitmapFont font(dir / "a.fnt");
    ASSERT_TRUE(font.IsLoaded());
    ASSERT_TRUE(font.Save(dir / "b.fnt"));
    EXPECT_EQ(testsupport::ReadFile(dir / "b.fnt"), bytes);

    spec.header.kind = 256;
    testsupport::WriteFile(dir / "k.fnt", fixtures::BitmapFontFile(spec));
    QFBitmapFont old(dir / "k.fnt");
    EXPECT_TRUE(old.IsLoaded());
    EXPECT_EQ(old.CharSpacing(), 0);
    EXPECT_EQ(old.Glyphs().size(), 3u);

    fixtures::FontHeader gdi{"QFTTFT", 256, "Sys", 1, 14};
    const std::string gdiBytes = fixtures::GdiFontFile(gdi, "Arial", 0x00FF00);
    testsupport::WriteFile(dir / "g.fnt", gdiBytes);
    EXPECT_FALSE(QFBitmapFont(dir / "g.fnt").IsLoaded());
    QFGdiFont sys(dir / "g.fnt");
    ASSERT_TRUE(sys.IsLoaded());
    EXPECT_EQ(sys.FaceName(), "Arial");
    EXPECT_EQ(sys.Colour(), 0x00FF00u);
    EXPECT_EQ(sys.Flags(), 1u);
    ASSERT_TRUE(sys.Save(dir / "g2.fnt"));
    EXPECT_EQ(testsupport::ReadFile(dir / "g2.fnt"), gdiBytes);
    EXPECT_FALSE(QFGdiFont(dir / "a.fnt").IsLoaded());

    for (size_t cut : {size_t(0), size_t(5), size_t(53), size_t(60), size_t(70), bytes.size() - 1}) {
        testsupport::WriteFile(dir / "cut.fnt", bytes.substr(0, cut));
        EXPECT_FALSE(QFBitmapFont(dir / "cut.fnt").IsLoaded()) << cut;
    }
    testsupport::WriteFile(dir / "cutg.fnt", gdiBytes.substr(0, gdiBytes.size() - 1));
    EXPECT_FALSE(QFGdiFont(dir / "cutg.fnt").IsLoaded());
    std::string huge = bytes;
    huge[62] = huge[63] = huge[64] = huge[65] = '\xFF';
    testsupport::WriteFile(dir / "huge.fnt", huge);
    EXPECT_FALSE(QFBitmapFont(dir / "huge.fnt").IsLoaded());
    // A repeated code: the later record wins, and the font is written back with the count of
    // the records it writes, so the written file reads again.
    std::string repeated = bytes;
    const size_t records = 70;
    repeated[records + 18] = repeated[records];
    repeated[records + 19] = repeated[records + 1];
    testsupport::WriteFile(dir / "rep.fnt", repeated);
    QFBitmapFont twice(dir / "rep.fnt");
    ASSERT_TRUE(twice.IsLoaded());
    ASSERT_EQ(twice.Glyphs().size(), 2u);
    EXPECT_EQ(twice.Glyphs().at(u'x').x, 3);  // the second record's cell
    ASSERT_TRUE(twice.Save(dir / "rep2.fnt"));
    QFBitmapFont again(dir / "rep2.fnt");
    ASSERT_TRUE(again.IsLoaded());
    EXPECT_EQ(again.Glyphs().size(), 2u);
    EXPECT_EQ(again.GlyphPicture().Width(), 9);
    // A name that fills its field is cut to 35 characters.
    fixtures::FontHeader longName{"QFTTFT", 256, std::string(36, 'n'), 0, 12};
    testsupport::WriteFile(dir / "n.fnt", fixtures::GdiFontFile(longName, std::string(32, 'f'), 0));
    QFGdiFont cutName(dir / "n.fnt");
    EXPECT_EQ(cutName.Name(), std::string(35, 'n'));
    EXPECT_EQ(cutName.FaceName(), std::string(31, 'f'));
}

// A system font by name draws its text in its colour, inside the width it measures, and the
// pen ends at that width; the clip box keeps ink out.
TEST(GdiFont, DrawnTextMatchesItsMeasuredWidth)
{
    Screen screen(200, 60);
    testsupport::ScratchDir dir;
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
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint16_t v = screen.At(px, x, y);
            if (v == 0) continue;
            EXPECT_EQ(v, 0xF800) << x << "," << y;  // pure red, nothing in between
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GE(minX, 20);
    EXPECT_LE(minX, 22);
    EXPECT_LT(maxX, 20 + extent);
    EXPECT_GT(maxX, 20 + extent - font.CharAdvance(u'e'));
    EXPECT_GE(minY, 10);
    EXPECT_LT(maxY, 10 + 16);
    // The clip box lets only its own columns be inked; measuring draws nothing.
    screen.Fill(0, 0);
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
        const std::string file = platform::FaceFileOf(c.face, c.bold, c.italic);
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.face;
    }
    const platform::GdiFont* a = platform::CreateGdiFont({"Arial", 20, 700, false, true});
    const size_t size = platform::GdiFontCacheSize();
    EXPECT_EQ(platform::CreateGdiFont({"Arial", 20, 700, false, true}), a);
    EXPECT_EQ(platform::GdiFontCacheSize(), size);
    EXPECT_NE(platform::CreateGdiFont({"Arial", 20, 400, false, true}), a);
}
