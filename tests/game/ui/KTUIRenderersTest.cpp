// The game's renderers on a headless screen, in both pixel formats.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RendererFixture.h"
#include "game/ui/KTUIRendererBlink.h"
#include "game/ui/KTUIRendererIndexed.h"
#include "game/ui/KTUIRendererMenuButton.h"
#include "game/ui/KTUIRendererPortrait.h"
#include "game/ui/KTUIRendererScrollbar.h"
#include "game/ui/KTUIRendererStockItem.h"
#include "game/ui/KTUIRendererText.h"

using namespace renderertest;

namespace {

const PixelFormat16 kFormats[] = {PixelFormat16::Rgb565, PixelFormat16::Rgb555};

template <class Renderer>
void Place(Renderer& r, float x, float y, int32_t resource)
{
    r.SetBox(QFGeoBoundingBox2D(x, y, x, y + 1));
    r.SetResource(resource);
    r.SetDrawTarget(0);
}

// The menu button with its fonts set by hand, as LoadFonts sets them from a manager.
template <class Base>
struct WithFonts : Base {
    void SetFonts(QFFont* enabled, QFFont* disabled)
    {
        this->m_enabledFont = enabled;
        this->m_disabledFont = disabled;
    }
};

// Every pixel of the box has the colour.
::testing::AssertionResult Filled(RendererScreen& s, const std::vector<uint16_t>& px,
                                  const QFGeoBoundingBox2D& box, uint16_t colour)
{
    for (int y = int(box.min.y); y < int(box.max.y); ++y)
        for (int x = int(box.min.x); x < int(box.max.x); ++x)
            if (s.At(px, x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << s.At(px, x, y) << ", not " << colour;
    return ::testing::AssertionSuccess();
}

}  // namespace

// The box follows the text and the font, at least as wide as the pictures, never their height;
// no text or no font leaves it not valid.
TEST(KTUIRendererText, FitsItsBoxToTextFontAndPictures)
{
    RendererScreen s;
    QFBitmapFont& font = s.AddFont("label");
    KTUIRendererText r;
    r.SetText(u"ab");
    EXPECT_FALSE(r.Box().IsValid());  // no font yet
    r.SetStyle(&font);
    EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(0, 0, 12, 12));
    EXPECT_TRUE(r.SetFramePictures(kFrame));  // 30 wide, 3 and 2 high
    EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(0, 0, 30, 12));
    r.SetText(u"abcdefghij");  // 40 + 4
    EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(0, 0, 44, 12));
    r.SetText(u"");
    EXPECT_FALSE(r.Box().IsValid());

    // Not two states: refused, and the id is kept all the same.
    for (int32_t refused : {int32_t(kThreeStates), int32_t(kOneState), 999}) {
        EXPECT_FALSE(r.SetFramePictures(refused));
        EXPECT_EQ(r.ResourceId(), refused);
    }
}

// A black box, the top picture centred on its top edge, the bottom one on its bottom edge, the
// text centred; all on the back surface. A resource without a bottom picture leaves it black.
TEST(KTUIRendererText, DrawsFramePicturesAndCentredLine)
{
    for (PixelFormat16 format : kFormats) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        QFBitmapFont& font = s.AddFont("label");
        KTUIRendererText r;
        r.SetStyle(&font);
        r.SetText(u"ab");
        r.SetFramePictures(kFrame);
        r.SetDrawTarget(77);  // not used: the label draws on the back surface
        r.MoveTo({20, 30});
        EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(20, 30, 50, 42));
        EXPECT_TRUE(r.Draw(3));
        auto px = s.Pixels();
        // The top picture, 30 x 3; the line (8 high, centred in 12) covers its last row.
        EXPECT_TRUE(Filled(s, px, {20, 30, 50, 32}, s.Colour(kRed)));
        EXPECT_TRUE(Filled(s, px, {20, 33, 25, 40}, 0));                // black under it
        EXPECT_TRUE(Filled(s, px, {25, 40, 45, 42}, s.Colour(kBlue)));  // bottom: 20 x 2, centred
        EXPECT_TRUE(Filled(s, px, {20, 40, 25, 42}, 0));
        EXPECT_EQ(s.At(px, 19, 35), s.Back());
        EXPECT_EQ(s.At(px, 50, 35), s.Back());
        if (format == PixelFormat16::Rgb565) EXPECT_EQ(s.Glyphs(), "32: 31=ab\n");

        // One state only: the top picture, no bottom, no read past the states.
        s.screen.Fill(0, s.Back());
        r.SetFramePictures(kOneState);
        EXPECT_TRUE(r.Draw(0));
        px = s.Pixels();
        EXPECT_TRUE(Filled(s, px, {20, 30, 50, 32}, s.Colour(kRed)));
        EXPECT_TRUE(Filled(s, px, {20, 40, 30, 42}, 0));
    }
}

// The button picture, then the text in the disabled font for state 0 and the enabled one
// otherwise; without fonts the picture alone. LoadFonts without a manager changes nothing.
TEST(KTUIRendererMenuButton, PictureThenTextInTheStatesFont)
{
    for (PixelFormat16 format : kFormats) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        QFBitmapFont& enabled = s.AddFont("enabled", 8);
        QFBitmapFont& disabled = s.AddFont("disabled", 12);
        WithFonts<KTUIRendererMenuButton> r;
        r.LoadFonts(nullptr);
        EXPECT_EQ(r.EnabledFont(), nullptr);
        Place(r, 10, 10, kButton);
        r.SetText(u"ok");
        EXPECT_TRUE(r.Draw(2));
        auto px = s.Pixels();
        EXPECT_TRUE(Filled(s, px, {10, 10, 70, 50}, s.Colour(kBlue)));
        EXPECT_EQ(s.Glyphs(), "");

        r.SetFonts(&enabled, &disabled);
        if (format != PixelFormat16::Rgb565) continue;
        // A line of 8 centred in 40 starts 16 down; one of 12, 14 down. "ok" is 8 wide in 60.
        EXPECT_TRUE(r.Draw(1));
        EXPECT_EQ(s.Glyphs(), "26: 36=ok\n");
        EXPECT_TRUE(r.Draw(0));
        EXPECT_EQ(s.Glyphs(), "24: 36=ok\n");
        // A state without a picture draws nothing more and fails.
        screentest::Warnings warnings;
        s.screen.Fill(0, s.Back());
        EXPECT_FALSE(r.Draw(7));
        EXPECT_EQ(s.Glyphs(), "");
    }
}

// The corner picture keyed into the bottom-right corner, the number right-aligned ending left
// of it; the same number again forces no redraw, another one does; without picture 292 the
// drawing fails after the button.
TEST(KTUIRendererIndexed, CornerPictureAndNumber)
{
    for (PixelFormat16 format : kFormats) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        QFBitmapFont& font = s.AddFont("enabled", 4);
        WithFonts<KTUIRendererIndexed> r;
        Place(r, 10, 10, kButton);
        r.SetFonts(&font, &font);
        r.SetIndex(42);
        EXPECT_TRUE(r.Draw(1));
        auto px = s.Pixels();
        // The 8 x 6 corner at (62, 44): its left half is the key and shows the button.
        EXPECT_TRUE(Filled(s, px, {66, 44, 70, 50}, s.Colour(kYellow)));
        EXPECT_TRUE(Filled(s, px, {62, 44, 66, 50}, s.Colour(kGreen)));
        // "42" (8 wide) ends 2 left of the corner; a line of 4 centred on its 6 rows.
        if (format == PixelFormat16::Rgb565) EXPECT_EQ(s.Glyphs(), "45: 52=42\n");

        const int32_t drawn = r.Drawn(0);
        EXPECT_GT(drawn, 0);
        r.SetIndex(42);
        EXPECT_EQ(r.Drawn(0), drawn);
        r.SetIndex(7);
        EXPECT_EQ(r.Drawn(0), -1);
        EXPECT_EQ(r.Drawn(1), -1);
        EXPECT_EQ(r.Index(), 7u);
    }
    RendererScreen bare(PixelFormat16::Rgb565, false);
    KTUIRendererIndexed r;
    Place(r, 10, 10, kButton);
    EXPECT_FALSE(r.Draw(1));
    auto px = bare.Pixels();
    EXPECT_TRUE(Filled(bare, px, {10, 10, 70, 50}, bare.Colour(kGreen)));
}

// The item picture at (3, 20) in its idle or lit state, the name centred at the top, the count
// centred 20 above the bottom; 1000 and more show no count.
TEST(KTUIRendererStockItem, PictureNameAndCount)
{
    struct WithFont : KTUIRendererStockItem {
        void SetFont(QFFont* font) { m_font = font; }
    };
    for (PixelFormat16 format : kFormats) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        QFBitmapFont& font = s.AddFont("Version", 8);
        const uint16_t buttons[] = {kRed, kGreen, kBlue};
        struct Case {
            int32_t kind;
            int32_t state;
            uint32_t count;
            uint16_t picture;
            const char* glyphs;
        } cases[] = {
            // The name box is (13, 11)-(67, 47), 54 wide; the count's box starts at 27.
            {0, 0, 999, kYellow, "11: 36=k0\n27: 34=999\n"},
            {1, 1, 1000, kGrey, "11: 36=k1\n"},
            {2, 2, 0, kYellow, "11: 36=k2\n27: 38=0\n"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            s.screen.Fill(0, s.Back());
            WithFont r;
            EXPECT_EQ(r.Kind(), KTUIRendererStockItem::kKinds);
            Place(r, 10, 10, kButton);
            r.SetItem(nullptr, c.kind);
            r.SetFont(&font);
            r.Count() = c.count;
            EXPECT_TRUE(r.Draw(c.state));
            auto px = s.Pixels();
            EXPECT_TRUE(Filled(s, px, {13, 30, 19, 34}, s.Colour(c.picture)));
            EXPECT_TRUE(Filled(s, px, {20, 36, 70, 50}, s.Colour(buttons[c.state])));
            if (format == PixelFormat16::Rgb565) EXPECT_EQ(s.Glyphs(), c.glyphs);
        }
    }
}

// A kind outside 0 to 19 draws the button alone and warns; a kind without its item picture
// draws no picture; a state without a button picture fails.
TEST(KTUIRendererStockItem, BadKindAndMissingPictures)
{
    RendererScreen s;
    for (int32_t kind : {KTUIRendererStockItem::kKinds, -1, 25}) {
        s.screen.Fill(0, s.Back());
        KTUIRendererStockItem r;
        Place(r, 10, 10, kButton);
        r.SetItem(nullptr, kind);
        screentest::Warnings warnings;
        EXPECT_TRUE(r.Draw(1));
        EXPECT_TRUE(warnings.Saw("A stock item of kind"));
        auto px = s.Pixels();
        EXPECT_TRUE(Filled(s, px, {10, 10, 70, 50}, s.Colour(kGreen)));
    }
    KTUIRendererStockItem r;
    Place(r, 10, 10, kButton);
    r.SetItem(nullptr, 5);  // states 10 and 11 are not there
    s.screen.Fill(0, s.Back());
    EXPECT_TRUE(r.Draw(1));
    auto px = s.Pixels();
    EXPECT_TRUE(Filled(s, px, {10, 10, 70, 50}, s.Colour(kGreen)));
    screentest::Warnings warnings;
    EXPECT_FALSE(r.Draw(9));
}
