#include "QFLibNG/QFUIRendererListbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "TextFixture.h"
#include "tools/ResFileBuilder.h"

namespace {

enum : int32_t { kList = 30 };
// Track top, middle, bottom; thumb top, middle, bottom.
constexpr uint16_t kColours[6] = {0xF800, 0x8000, 0xF81F, 0x07FF, 0x0410, 0xFFE0};

std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord({w, h, std::vector<uint16_t>(size_t{w} * h, colour)}, 0);
}

// A list 100 x 64 at (20, 10): 8 lines of the 8-pixel font; a track 6 wide, a thumb 4 wide.
std::string ListFile()
{
    fixtures::ResFileBuilder b;
    b.PictureList(kList, 0,
                  {Solid(6, 3, kColours[0]), Solid(6, 4, kColours[1]), Solid(6, 3, kColours[2]),
                   Solid(4, 2, kColours[3]), Solid(4, 1, kColours[4]), Solid(4, 2, kColours[5])});
    return b.Build();
}

struct List {
    texttest::TextScreen s;
    std::unique_ptr<QFResourceManager> resources = s.Resources(ListFile());
    QFUIRendererListbox list;
    QFFont& first = s.AddFont("ListFirst");
    QFFont& second = s.AddFont("ListSecond", texttest::kHeight, 2);

    List()
    {
        // The resource first: on a box of another width it would give the box its own size.
        list.SetResource(kList);
        list.SetBox({20, 10, 120, 74});
        list.SetDrawTarget(0);
        list.SetFonts(&first, &second, &first, false);
    }
    ~List() { resources.reset(); }
};

}  // namespace

// The thumb's size and place from the first line and the total at 8 visible lines.
TEST(UIRendererListbox, ScrollPosition)
{
    List l;
    EXPECT_EQ(l.list.VisibleLines(), 8);
    struct Case {
        uint32_t first, total;
        float size, position;
        uint16_t stored;
    } cases[] = {{0, 5, 1.0f, 0.0f, 5}, {7, 10, 8.0f / 15, 7.0f / 15, 15}, {2, 16, 0.5f, 2.0f / 16, 16}};
    for (const Case& c : cases) {
        EXPECT_TRUE(l.list.SetScrollPosition(c.first, c.total));
        EXPECT_FLOAT_EQ(l.list.ThumbSize(), c.size);
        EXPECT_FLOAT_EQ(l.list.ThumbPosition(), c.position);
        EXPECT_EQ(l.list.TotalLines(), c.stored);
    }
    EXPECT_EQ(l.list.TrackStep(), (64 - 2) / 16);
}

// Items line by line at the cursor: the style picks the font (0x20 as 0x10), the alignment
// the layout; an item ending below the box draws its visible part and answers false.
TEST(UIRendererListbox, Items)
{
    List l;
    EXPECT_EQ(l.list.ItemBox(1, 2, 0), QFGeoBoundingBox2D(20, 18, 120, 34));
    EXPECT_EQ(l.list.ItemBox(0, 1, QFUIRendererListbox::Indented), QFGeoBoundingBox2D(40, 10, 120, 18));
    EXPECT_TRUE(l.list.ResetScroll());
    EXPECT_TRUE(l.list.DrawItem(u"ab", 1, 0));
    EXPECT_TRUE(l.list.DrawItem(u"ab", 1, QFUIRendererListbox::StyleSecond));
    EXPECT_TRUE(l.list.DrawItem(u"ab", 1, QFUIRendererListbox::StyleSecondToo));
    EXPECT_TRUE(l.list.DrawItem(u"ab", 1, QFUIRendererListbox::AlignRight | QFUIRendererListbox::Indented));
    EXPECT_TRUE(l.list.DrawItem(u"ab cd", 2, QFUIRendererListbox::AlignCentred));
    EXPECT_EQ(l.list.LineCursor(), 6);
    EXPECT_FALSE(l.list.DrawItem(u"ab\ncd", 3, 0));  // lines 6 to 8 of 8
    EXPECT_EQ(l.list.LineCursor(), 9);
    EXPECT_FALSE(l.list.DrawItem(u"ab", 1, 0));  // wholly below: not drawn
    EXPECT_EQ(l.list.LineCursor(), 9);
    EXPECT_EQ(l.s.Glyphs(),
              "10: 22=ab\n"
              "18: 22=a 28=b\n"
              "26: 22=a 28=b\n"
              "34: 110=ab\n"
              "42: 60=ab 72=cd\n"
              "58: 22=ab\n"
              "66: 22=cd\n");
    EXPECT_EQ(l.list.LineCount(u"ab cd ef", 0), 1u);
    EXPECT_EQ(l.list.LineCount(u"abcdefghijklmnopqrstuvwx abcdefghijklmnopqrstuvwx", 0), 2u);
    // The column is the box less the track picture's width (90 pixels inside the margins), and
    // less the indent.
    EXPECT_EQ(l.list.LineCount(u"abcdefghij abcdefghij", 0), 1u);
    EXPECT_EQ(l.list.LineCount(u"abcdefghij abcdefghij", QFUIRendererListbox::Indented), 2u);
}

// Fonts of unequal heights are reported and kept.
TEST(UIRendererListbox, InconsistentFontsAreKept)
{
    List l;
    QFFont& tall = l.s.AddFont("ListTall", 10);
    screentest::Warnings warnings;
    EXPECT_FALSE(l.list.SetFonts(&l.first, &tall, &l.first, false));
    EXPECT_TRUE(warnings.Saw("Inconsistency in font."));
    EXPECT_FALSE(l.list.SetFonts(&tall, &l.second, &l.first, true));
    EXPECT_TRUE(warnings.Saw("Inconsistency in alternate font."));
    EXPECT_TRUE(l.list.DrawItem(u"ab", 1, QFUIRendererListbox::StyleSecond));
    EXPECT_TRUE(l.list.DrawItem(u"cd", 1, QFUIRendererListbox::Alternate));
    EXPECT_EQ(l.s.Glyphs(), "10: 22=ab\n18: 22=cd\n");
}

// Without a first main font, or with one of height 0, the list has no lines; a step over no
// lines is unbounded.
TEST(UIRendererListbox, NoFontNoLines)
{
    List l;
    QFFont& flat = l.s.AddFont("ListFlat", 0);
    for (QFFont* font : {static_cast<QFFont*>(nullptr), &flat}) {
        l.list.SetFonts(font, nullptr, nullptr, false);
        EXPECT_EQ(l.list.VisibleLines(), 0);
        EXPECT_EQ(l.list.LineCount(u"ab", 0), 0u);
        const QFGeoBoundingBox2D item = l.list.ItemBox(3, 2, 0);
        EXPECT_FLOAT_EQ(item.max.y - item.min.y, 0);
        EXPECT_TRUE(l.list.SetScrollPosition(0, 0));
        EXPECT_FLOAT_EQ(l.list.ThumbSize(), 1.0f);
        EXPECT_EQ(l.list.TrackStep(), INT_MAX);
    }
}

// The track's caps and tiles at the right edge, the thumb blended inside it one pixel in.
TEST(UIRendererListbox, TrackAndThumb)
{
    List l;
    EXPECT_EQ(l.list.TrackBox(), QFGeoBoundingBox2D(0, 0, 0, 0));
    l.list.SetScrollPosition(2, 16);
    l.s.screen.Fill(0, texttest::kBack);
    EXPECT_TRUE(l.list.Draw());
    EXPECT_EQ(l.list.TrackBox(), QFGeoBoundingBox2D(114, 10, 120, 74));
    // (64 - 2) x 2/16 = 7.75 to (64 - 2) x 10/16 = 38.75, moved by (120 - 1 - 4, 11).
    EXPECT_EQ(l.list.ThumbBox(), QFGeoBoundingBox2D(115, 18.75f, 119, 49.75f));
    auto px = l.s.screen.Pixels(0);
    EXPECT_EQ(l.s.screen.At(px, 114, 10), kColours[0]);
    EXPECT_EQ(l.s.screen.At(px, 119, 12), kColours[0]);
    EXPECT_EQ(l.s.screen.At(px, 114, 13), kColours[1]);
    EXPECT_EQ(l.s.screen.At(px, 114, 70), kColours[1]);
    EXPECT_EQ(l.s.screen.At(px, 114, 71), kColours[2]);
    EXPECT_EQ(l.s.screen.At(px, 119, 73), kColours[2]);
    EXPECT_EQ(l.s.screen.At(px, 113, 40), texttest::kBack);
    // The thumb: top cap, stretched middle, bottom cap, each blended over the track.
    const uint16_t top = l.s.screen.At(px, 116, 19), middle = l.s.screen.At(px, 116, 30),
                   bottom = l.s.screen.At(px, 116, 48);
    EXPECT_NE(top, kColours[1]);
    EXPECT_NE(middle, kColours[1]);
    EXPECT_NE(top, middle);
    EXPECT_NE(bottom, middle);
    EXPECT_EQ(l.s.screen.At(px, 114, 30), kColours[1]);  // left of the thumb
    EXPECT_EQ(l.s.screen.At(px, 119, 30), kColours[1]);  // the right edge's pixel
    EXPECT_EQ(l.s.screen.At(px, 116, 52), kColours[1]);  // below it
    EXPECT_EQ(l.list.GetStateToken(1), -1);
}
