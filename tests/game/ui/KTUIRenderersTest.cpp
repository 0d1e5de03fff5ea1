// The game's renderers on a headless screen, in both pixel formats. The glyph read-back decodes
// the block font's 5-6-5 pixels, so texts are read in 5-6-5 only.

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
        if (format == PixelFormat16::Rgb565) {
            EXPECT_EQ(s.Glyphs(), "32: 31=ab\n");
        }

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
        if (format == PixelFormat16::Rgb565) {
            EXPECT_EQ(s.Glyphs(), "45: 52=42\n");
        }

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
            if (format == PixelFormat16::Rgb565) {
                EXPECT_EQ(s.Glyphs(), c.glyphs);
            }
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

// A new state fades in over the old one at 0, 25, 50 and 75 %, then is drawn alone; each back
// buffer fades on its own; a state changing at every draw never settles; a repeated state is
// opaque at once; a state without a picture warns.
TEST(KTUIRendererPortrait, CrossFadesPerBackBuffer)
{
    for (PixelFormat16 format : kFormats) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        KTUIRendererPortrait r;
        Place(r, 10, 10, kPortrait);
        auto pixel = [&](uint32_t frame, int32_t state) {
            s.screen.Fill(0, s.Back());
            r.SetFrameNumber(frame);
            EXPECT_TRUE(r.SetState(state));
            return s.At(s.Pixels(), 12, 12);
        };
        const uint16_t red = s.Colour(kRed), blue = s.Colour(kBlue);
        EXPECT_EQ(pixel(0, 0), red);  // the state it starts in: opaque at once
        EXPECT_EQ(r.Drawn(0), r.GetStateSurface(0));

        // Red to blue on buffer 0: red alone, then ever more blue over it.
        std::vector<uint16_t> seen;
        for (int draw = 0; draw < 4; ++draw) {
            seen.push_back(pixel(0, 2));
            EXPECT_EQ(r.Drawn(0), -1);  // still fading: drawn again next time
        }
        EXPECT_EQ(seen[0], red);
        for (int i = 1; i < 4; ++i) {
            const int blueNow = seen[i] & 0x1F, bluePrev = seen[i - 1] & 0x1F;
            EXPECT_GT(blueNow, bluePrev) << i;
            EXPECT_NE(seen[i], blue);
        }
        EXPECT_EQ(pixel(0, 2), blue);  // the fifth draw
        EXPECT_EQ(r.Drawn(0), r.GetStateSurface(2));
        EXPECT_EQ(pixel(0, 2), blue);

        // Buffer 1 still shows state 0 and fades on its own.
        EXPECT_EQ(pixel(1, 2), red);
        EXPECT_EQ(r.Fade(1), 0.25f);
        EXPECT_EQ(r.Fade(0), 1.0f);

        // Changing at every draw: the old picture always shows through.
        // Changing at every draw: each draw shows the state before it, the new one at 0 %.
        const uint16_t before[] = {s.Colour(kGreen), red};
        EXPECT_EQ(pixel(0, 0), blue);
        for (int draw = 1; draw < 8; ++draw) {
            EXPECT_EQ(pixel(0, draw % 2), before[draw % 2]) << draw;
            EXPECT_EQ(r.Fade(0), 0.25f);
        }

        screentest::Warnings warnings;
        r.SetFrameNumber(0);
        EXPECT_FALSE(r.DrawStateFaded(3, 1));
        EXPECT_TRUE(warnings.Saw("Unable to retreive a surface for the portrait rendering."));
        // 255 draws nothing and records it.
        EXPECT_FALSE(r.SetState(QFUIRenderer::NoState));
        EXPECT_EQ(r.Drawn(0), 0);
    }
}

// Everything visible: the thumb fills the track and a step moves it 0 pixels. Caps of 7, thumb
// pieces of 10 and a track that would give 20: the thumb becomes 30, then 24 to fit whole
// middle steps; the thumb's top follows the position.
TEST(KTUIRendererScrollbar, ThumbSizeAndPosition)
{
    RendererScreen s;
    KTUIRendererScrollbar r;
    EXPECT_TRUE(r.Create({100, 10}, 54, kScrollbar));
    EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(100, 10, 108, 64));
    EXPECT_EQ(r.ThumbBox(), QFGeoBoundingBox2D(0, 7, 8, 47));
    for (uint32_t visible : {10u, 20u}) {
        r.SetDrawn(0, 5);
        EXPECT_EQ(r.SetRange(10, 3, visible), 0.0f);
        EXPECT_EQ(r.ThumbBox(), QFGeoBoundingBox2D(0, 7, 8, 47));
        EXPECT_EQ(r.GetDrawnSurface(), -1);
    }
    // Track 40, half of it visible: 20, raised to 30, then 30 - (30 - 14) mod 10 = 24.
    const struct Case {
        uint32_t position;
        float top;
    } cases[] = {{0, 7}, {2, 13}, {5, 23}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(r.SetRange(10, c.position, 5), 16.0f / 5);
        EXPECT_EQ(r.ThumbBox(), QFGeoBoundingBox2D(0, c.top, 8, c.top + 24)) << c.position;
    }
    // A thumb shorter than the caps keeps its length; a missing middle piece takes no steps.
    KTUIRendererScrollbar flat;
    flat.Create({0, 0}, 30, kFlatMiddle);
    flat.SetRange(100, 0, 1);
    EXPECT_EQ(flat.ThumbBox(), QFGeoBoundingBox2D(0, 7, 8, 17));
    flat.SetDrawTarget(0);
    EXPECT_TRUE(flat.Draw(0));
}

// The caps at the bar's ends, the thumb's top, middle steps and bottom (drawn last, over the
// overlap); the track shows what lay under the bar.
TEST(KTUIRendererScrollbar, DrawsCapsAndThumbPieces)
{
    for (PixelFormat16 format : kFormats) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        KTUIRendererScrollbar r;
        r.Create({100, 10}, 54, kScrollbar);
        r.SetDrawTarget(0);
        r.SetRange(10, 2, 5);  // thumb (0, 13)-(8, 37)
        EXPECT_TRUE(r.Draw(1));
        EXPECT_EQ(r.GetDrawnSurface(), 0);
        auto px = s.Pixels();
        struct Band {
            int top, bottom;
            uint16_t colour;
        } bands[] = {
            {10, 17, kRed},      // top cap
            {17, 23, kBack565},  // track
            {23, 33, kGreen},    // thumb top
            {33, 37, kYellow},   // one middle step, cut by the bottom piece
            {37, 47, kCyan},     // thumb bottom, ending at the thumb's bottom
            {47, 57, kBack565},  // track
            {57, 64, kBlue},     // bottom cap
        };
        for (const Band& b : bands)
            EXPECT_TRUE(Filled(s, px, QFGeoBoundingBox2D(100, float(b.top), 108, float(b.bottom)),
                               s.Colour(b.colour)))
                << b.top;
    }
}

// Period 3: the first picture for counts 1 and 2, the second for 3 to 5, the first again from
// 6; a new record for the blinking state holds at once; states without a record draw
// themselves; RemoveBlink answers how many records went.
TEST(KTUIRendererBlink, AlternatesByPeriod)
{
    RendererScreen s;
    KTUIRendererBlink r;
    Place(r, 10, 10, kHalfKeyed);
    r.SetBlink(1, 2, 3, 3);
    EXPECT_TRUE(r.SetState(0));
    EXPECT_FALSE(r.IsBlinking());
    EXPECT_EQ(r.Drawn(0), r.GetStateSurface(0));
    std::vector<int32_t> pictures;
    for (int draw = 0; draw < 8; ++draw) {
        EXPECT_TRUE(r.SetState(1));
        pictures.push_back(r.State());
    }
    // Count 0 (the draw that starts the blink), then 1, 2, 3, ...
    EXPECT_EQ(pictures, (std::vector<int32_t>{2, 2, 2, 3, 3, 3, 2, 2}));
    EXPECT_EQ(r.Drawn(0), r.GetStateSurface(2));

    r.SetBlink(1, 0, 1, 1);  // the blinking state: period and pictures change at once
    r.SetState(1);           // count 8, 8 / 1 even
    EXPECT_EQ(r.State(), 0);
    r.SetState(1);
    EXPECT_EQ(r.State(), 1);

    EXPECT_TRUE(r.SetState(3));  // no record: the state itself; the blink stays armed
    EXPECT_EQ(r.State(), 3);
    EXPECT_TRUE(r.IsBlinking());

    EXPECT_EQ(r.RemoveBlink(1), 1u);
    EXPECT_EQ(r.RemoveBlink(1), 0u);

    // A period of 0 shows the first picture and never divides by it.
    r.SetBlink(2, 1, 3, 0);
    for (int draw = 0; draw < 3; ++draw) {
        r.SetState(2);
        EXPECT_EQ(r.State(), 1);
    }
}
