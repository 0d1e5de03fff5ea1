#include "QFLibNG/QFFont.h"

#include <gtest/gtest.h>

#include <string>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFGdiFont.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"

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
