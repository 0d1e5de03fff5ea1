#include "QFLibNG/QFTextLayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "QFLibNG/QFTextTokenizer.h"
#include "TextFixture.h"

using texttest::TextScreen;

// Separators are kept one by one; two in a row leave an empty word between them.
TEST(TextTokenizer, WordsAndSeparators)
{
    const QFTextTokenizer t(u"a  b", QFTextLayout::Separators);
    EXPECT_EQ(t.Words(), (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_EQ(t.Separators(), (std::vector<std::u16string>{u" ", u" "}));
    const QFTextTokenizer lines(u"\nx\r\n", QFTextLayout::Separators);
    EXPECT_EQ(lines.Words(), (std::vector<std::u16string>{u"", u"x", u"", u""}));
    EXPECT_EQ(lines.Separators().size(), 3u);
}

// Every letter and the space are 4 pixels wide, the font 8 high, the margin 2: the lines as
// their glyphs landed, the rest text and the extent.
TEST(TextLayout, WrapTable)
{
    struct Case {
        const char* name;
        std::u16string text;
        QFGeoBoundingBox2D box;
        uint32_t flags;
        uint16_t overlap;
        const char* glyphs;
        uint16_t lines;
        std::u16string rest;
        float extentRight, extentBottom;
    } cases[] = {
        {"empty word takes no width, its space counts",
         u"ab  cd",
         {0, 0, 100, 40},
         1,
         0,
         "0: 2=ab 18=cd\n",
         1,
         u"",
         28,
         8},
        {"line feed starts a line", u"ab\ncd", {0, 0, 100, 40}, 1, 0, "0: 2=ab\n8: 2=cd\n", 2, u"", 12, 16},
        {"two line feeds leave an empty line",
         u"ab\n\ncd",
         {0, 0, 100, 40},
         1,
         0,
         "0: 2=ab\n16: 2=cd\n",
         3,
         u"",
         12,
         24},
        {"narrower than twice the margin: no margins",
         u"a",
         {10, 0, 13, 40},
         1,
         0,
         "0: 10=a\n",
         1,
         u"",
         16,
         8},
        {"inner width exactly two words and a space",
         u"ab cd",
         {0, 0, 24, 40},
         1,
         0,
         "0: 2=ab 14=cd\n",
         1,
         u"",
         24,
         8},
        {"one pixel less", u"ab cd", {0, 0, 23, 40}, 1, 0, "0: 2=ab\n8: 2=cd\n", 2, u"", 12, 16},
        {"justified, lines ended by a line feed and the last stay left",
         u"aa bb\ncc dd ee ff gg",
         {0, 0, 44, 40},
         4,
         0,
         "0: 2=aa 14=bb\n8: 2=cc 17=dd 34=ee\n16: 2=ff 14=gg\n",
         3,
         u"",
         44,
         24},
        {"centred", u"abc", {0, 0, 44, 40}, 2, 0, "0: 16=abc\n", 1, u"", 30, 8},
        {"centred wider than the box: a negative offset",
         u"abcdefghijkl",
         {20, 0, 64, 40},
         2,
         0,
         "0: 18=abcdefghijkl\n",
         1,
         u"",
         68,
         8},
        {"right aligned", u"abc", {0, 0, 44, 40}, 8, 0, "0: 30=abc\n", 1, u"", 44, 8},
        {"right aligned wider than the box",
         u"abcdefghijkl",
         {20, 0, 64, 40},
         8,
         0,
         "0: 18=bcdefghijkl\n",
         1,
         u"",
         64,
         8},
        {"a box lower than a line keeps the first",
         u"ab\ncd  ef",
         {0, 0, 100, 5},
         1,
         0,
         "0: 2=ab\n",
         1,
         u"cd  ef",
         12,
         8},
        {"the rest starts where the height runs out",
         u"ab cd ef",
         {0, 0, 16, 20},
         1,
         0,
         "0: 2=ab\n8: 2=cd\n",
         2,
         u"ef",
         12,
         16},
        {"overlap shortens the line advance",
         u"ab\ncd",
         {0, 0, 100, 40},
         1,
         3,
         "0: 2=ab\n5: 2=cd\n",
         2,
         u"",
         12,
         10},
        {"short last word takes the word before along",
         u"aa bb cc d",
         {0, 0, 40, 40},
         1,
         0,
         "0: 2=aa 14=bb\n8: 2=cc 14=d\n",
         2,
         u"",
         24,
         16},
        {"short last word of a paragraph",
         u"aa bb cc d\nee",
         {0, 0, 40, 40},
         1,
         0,
         "0: 2=aa 14=bb\n8: 2=cc 14=d\n16: 2=ee\n",
         3,
         u"",
         24,
         24},
        {"six letters stand alone",
         u"aa bb cc dddddd",
         {0, 0, 40, 40},
         1,
         0,
         "0: 2=aa 14=bb 26=cc\n8: 2=dddddd\n",
         2,
         u"",
         36,
         16},
        {"a long word behind others overflows the line",
         u"ab cdefghijklmn opqrst uv",
         {0, 0, 40, 40},
         1,
         0,
         "0: 2=ab 14=cdefghi\n8: 2=opqrst 30=uv\n",
         2,
         u"",
         64,
         16},
        {"a justified line wider than the box stays left",
         u"ab cdefghijklmn opqrst uv",
         {0, 0, 40, 40},
         4,
         0,
         "0: 2=ab 14=cdefghi\n8: 2=opqrst 30=uv\n",
         2,
         u"",
         64,
         16},
        {"a short word after it takes it along",
         u"ab cdefghijklmn op",
         {0, 0, 40, 40},
         1,
         0,
         "0: 2=ab\n8: 2=cdefghijkl\n16: 2=op\n",
         3,
         u"",
         52,
         24},
        {"single line centred vertically",
         u"ab cd",
         {0, 0, 100, 40},
         0x12,
         0,
         "17: 40=ab 52=cd\n",
         1,
         u"",
         62,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t measure : {0, 1}) {
            TextScreen s;
            QFFont& font = s.AddFont("Layout");
            QFTextLayout layout;
            layout.SetOption(measure);
            EXPECT_EQ(layout.Wrap(font, c.text, c.box, c.flags, c.overlap), c.lines);
            EXPECT_EQ(s.Glyphs(), measure ? "" : c.glyphs);
            EXPECT_TRUE(layout.RestText() == c.rest);
            EXPECT_EQ(layout.Box().min, c.box.min);
            EXPECT_FLOAT_EQ(layout.Box().max.x, c.extentRight);
            EXPECT_FLOAT_EQ(layout.Box().max.y, c.box.min.y + c.extentBottom);
            const auto letters = [](const std::u16string& t) {
                int32_t n = 0;
                for (char16_t ch : t) n += ch != u' ' && ch != u'\n';
                return n;
            };
            EXPECT_EQ(layout.CharsDrawn(), letters(c.text) - letters(c.rest));
        }
    }
}

// A point anchors one line: left starts a margin right of it, right ends a margin left of it,
// centred stands on it.
TEST(TextLayout, LayoutFromPoint)
{
    TextScreen s;
    QFFont& font = s.AddFont("Anchor");
    QFTextLayout layout;
    EXPECT_TRUE(layout.Layout(font, u"ab", {10, 0}, QFTextLayout::Left));
    EXPECT_TRUE(layout.Layout(font, u"cd", {100, 20}, QFTextLayout::Right));
    EXPECT_TRUE(layout.Layout(font, u"ef", {150, 40}, QFTextLayout::Centred));
    EXPECT_EQ(s.Glyphs(), "0: 12=ab\n20: 90=cd\n40: 146=ef\n");
}

namespace {

// Records every character the layout hands the font, with its pen, even where the clip hides it.
class RecordingFont : public QFBitmapFont {
public:
    using QFBitmapFont::QFBitmapFont;
    struct Glyph {
        char16_t code;
        float x, y;
    };
    bool DrawChar(uint16_t code, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip, bool measureOnly) override
    {
        glyphs.push_back({static_cast<char16_t>(code), pen.x, pen.y});
        return QFBitmapFont::DrawChar(code, pen, clip, measureOnly);
    }
    std::vector<Glyph> glyphs;
};

}  // namespace

// Seeded texts and widths: a left wrap draws each word once, in order, on lines that fit their
// box unless they hold a word wider than it.
TEST(TextLayout, LeftWrapKeepsWordsInOrderAndFits)
{
    TextScreen s;
    testsupport::WriteFile(s.dir / "rec.fnt", fixtures::BitmapFontFile(texttest::UniformBlockFont("Rec")));
    RecordingFont font(s.dir / "rec.fnt");
    font.Attach(s.cache.get(), 1);
    std::mt19937 random(92);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::u16string> words(1 + random() % 30);
        std::u16string text;
        for (auto& w : words) {
            w.resize(1 + random() % 9);
            for (auto& c : w) c = static_cast<char16_t>(u'a' + random() % 26);
            text += (text.empty() ? u"" : u" ") + w;
        }
        const float width = static_cast<float>(8 + random() % 120);
        SCOPED_TRACE(::testing::Message() << "round " << round << " width " << width);
        font.glyphs.clear();
        QFTextLayout layout;
        layout.SetOption(1);
        const QFGeoBoundingBox2D box(0, 0, width, 10000);
        const uint16_t lines = layout.Wrap(font, text, box, 1, 0);
        // Back into words and lines from the pens.
        std::vector<std::u16string> seen;
        std::vector<std::vector<size_t>> lineWords;
        float lastY = -1, nextX = -1;
        for (const auto& g : font.glyphs) {
            if (g.y != lastY) lineWords.emplace_back();
            if (g.y != lastY || g.x != nextX) {
                lineWords.back().push_back(seen.size());
                seen.emplace_back();
            }
            seen.back() += g.code;
            lastY = g.y;
            nextX = g.x + texttest::kCell;
        }
        EXPECT_TRUE(seen == words);
        ASSERT_EQ(lineWords.size(), lines);
        const float inner = width > 4 ? width - 4 : width;
        for (const auto& line : lineWords) {
            float used = 0;
            bool longWord = false;
            for (size_t i : line) {
                used += static_cast<float>(words[i].size() * texttest::kCell);
                longWord |= static_cast<float>(words[i].size() * texttest::kCell) > inner;
            }
            used += static_cast<float>((line.size() - 1) * texttest::kCell);
            if (!longWord) {
                EXPECT_LE(used, inner);
            }
        }
    }
    font.Detach();
}
