#include "QFLibNG/QFUIRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "TextFixture.h"
#include "platform/PlatformPixelFormat.h"
#include "tools/ResFileBuilder.h"

using platform::PackPixel;
using platform::PixelFormat16;
using texttest::TextScreen;

namespace {

enum : int32_t { kStates = 10, kNoStateZero = 11 };
constexpr uint16_t kKey565 = 0x07C0;

// A 6 x 4 picture: the left half the key, the right half the colour.
fixtures::Picture565 HalfKeyed(uint16_t colour)
{
    fixtures::Picture565 p{6, 4, std::vector<uint16_t>(24, colour)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) p.pixels[y * 6 + x] = kKey565;
    return p;
}

std::string Record(uint16_t colour) { return fixtures::PictureRecord(HalfKeyed(colour), 0); }

// Four state pictures in red, green, blue and white; and a resource without a state-0 picture.
struct RendererScreen : TextScreen {
    std::unique_ptr<QFResourceManager> resources;
    explicit RendererScreen(PixelFormat16 format = PixelFormat16::Rgb565) : TextScreen(200, 100, format)
    {
        fixtures::ResFileBuilder b;
        b.States("BTTN", kStates, 0, 0b1111, {Record(0xF800), Record(0x0400), Record(0x001F), Record(0xFFFF)})
            .States("BTTN", kNoStateZero, 0, 0b1110, {Record(0xF800), Record(0x0400), Record(0x001F)});
        testsupport::WriteFile(dir / "ui.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        resources->AddResourceFile(dir / "ui.res");
    }
    ~RendererScreen() { resources.reset(); }
};

template <class Renderer>
void Place(Renderer& r, float x, float y, int32_t resource)
{
    r.SetBox(QFGeoBoundingBox2D(x, y, x, y + 1));
    r.SetResource(resource);
    r.SetDrawTarget(0);
}

}  // namespace

// A box of the resource's width is kept (its height too); any other width takes the size.
TEST(UIRenderer, SetResourceSizesTheBox)
{
    RendererScreen s;
    struct Case {
        QFGeoBoundingBox2D box;
        QFGeoBoundingBox2D expected;
    } cases[] = {
        {{10, 10, 16, 30}, {10, 10, 16, 30}},
        {{10, 10, 10, 30}, {10, 10, 16, 14}},
        {{10, 10, 40, 30}, {10, 10, 16, 14}},
    };
    for (const Case& c : cases) {
        QFUIRendererBitmap r;
        r.SetBox(c.box);
        EXPECT_TRUE(r.SetResource(kStates));
        EXPECT_EQ(r.Box(), c.expected);
    }
    QFUIRendererBitmap none;
    EXPECT_FALSE(none.SetResource(kStates));  // no box yet
    none.SetBox({0, 0, 5, 5});
    EXPECT_TRUE(none.SetResource(-1));
    screentest::Warnings warnings;
    EXPECT_FALSE(none.SetResource(99));
    EXPECT_TRUE(warnings.Saw("Unable to retrieve the size of a resource"));
    EXPECT_EQ(none.Box(), QFGeoBoundingBox2D(0, 0, 5, 5));
    // A box without a width is sized when set or moved.
    QFUIRendererBitmap moved;
    moved.SetResource(kStates);
    moved.MoveTo({50, 60});
    EXPECT_EQ(moved.Box(), QFGeoBoundingBox2D(50, 60, 56, 64));
    moved.MoveTo({0, 0});
    EXPECT_EQ(moved.Box(), QFGeoBoundingBox2D(0, 0, 6, 4));
}

// The bitmap renderer blits its state's picture keyed, the button blends it; in both pixel
// formats the key leaves the screen as it was.
TEST(UIRenderer, KeyedBitmapAndBlendedButtonPixels)
{
    for (PixelFormat16 format : {PixelFormat16::Rgb565, PixelFormat16::Rgb555}) {
        RendererScreen s(format);
        const uint16_t back = PackPixel(format, 8, 8, 8);
        s.screen.Fill(0, back);
        QFUIRendererBitmap bitmap;
        Place(bitmap, 10, 20, kStates);
        EXPECT_TRUE(bitmap.SetState(0));
        QFUIRendererButton button;
        Place(button, 30, 20, kStates);
        EXPECT_TRUE(button.SetState(2));
        // The same blend by hand, for the button's expected pixels.
        const int32_t surface = button.QFUIRenderer::GetStateSurface(2);
        const QFGeoBoundingBox2D by(60, 20, 66, 24);
        s.screen->BlitSoftware(surface, nullptr, 0, &by, 0x001F, 50, QFBLIT_COLORKEY);
        auto px = s.screen.Pixels(0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(s.screen.At(px, 10 + x, 20 + y), x < 3 ? back : PackPixel(format, 255, 0, 0));
                EXPECT_EQ(s.screen.At(px, 30 + x, 20 + y), s.screen.At(px, 60 + x, 20 + y));
            }
            EXPECT_EQ(s.screen.At(px, 31, 20 + y), back);
            EXPECT_NE(s.screen.At(px, 34, 20 + y), back);
        }
        EXPECT_EQ(bitmap.Drawn(0), bitmap.GetStateSurface(0));
        EXPECT_GT(bitmap.Drawn(0), 0);
    }
}

// 255 draws nothing and records 0; a missing picture is reported and keeps the entries.
TEST(UIRenderer, NothingStateAndMissingPicture)
{
    RendererScreen s;
    QFUIRendererBitmap r;
    Place(r, 0, 0, kStates);
    r.SetFrameNumber(1);
    EXPECT_TRUE(r.SetState(1));
    const int32_t drawn = r.Drawn(1);
    EXPECT_GT(drawn, 0);
    screentest::Warnings warnings;
    EXPECT_FALSE(r.SetState(7));
    EXPECT_TRUE(warnings.Saw("Unable to retrieve a resource for the bitmap renderer"));
    EXPECT_EQ(r.Drawn(1), drawn);
    EXPECT_EQ(r.Drawn(0), 0);
    EXPECT_FALSE(r.SetState(QFUIRenderer::NoState));
    EXPECT_EQ(r.Drawn(1), 0);
    EXPECT_EQ(r.State(), 255);

    // A button without a resource draws nothing; one whose entry was forgotten answers -1.
    QFUIRendererButton b;
    b.SetBox({0, 0, 6, 4});
    EXPECT_FALSE(b.SetState(1));
    Place(b, 0, 0, kStates);
    EXPECT_TRUE(b.SetState(1));
    EXPECT_EQ(b.GetStateSurface(1), r.QFUIRenderer::GetStateSurface(1));
    EXPECT_EQ(b.GetStateSurface(2), -1);
    b.SetDrawn(0, -1);
    for (int32_t state = 0; state < 4; ++state) EXPECT_EQ(b.GetStateSurface(state), -1);
    EXPECT_EQ(QFUIRendererButton().GetStateSurface(0), -1);
}

// Key pixels and points outside the picture miss; without a state-0 picture the hit test falls
// back to the pictures of states 1, 2, 3.
TEST(UIRenderer, HitTest)
{
    RendererScreen s;
    for (int32_t resource : {kStates, kNoStateZero}) {
        SCOPED_TRACE(resource);
        QFUIRendererBitmap r;
        Place(r, 40, 40, resource);
        EXPECT_FALSE(r.HitTest({1, 1}));
        EXPECT_TRUE(r.HitTest({4.7f, 3.9f}));
        EXPECT_FALSE(r.HitTest({6, 1}));
        EXPECT_FALSE(r.HitTest({4, -1}));
    }
    QFUIRendererBitmap none;
    EXPECT_FALSE(none.HitTest({4, 1}));
}

// Rising from 0 to 100 takes 12 steps; a step landing on the target settles only at the next.
TEST(UIRenderer, ImageSteps)
{
    QFUIRendererImage image;
    EXPECT_EQ(image.Step(), 100);  // settled at construction
    image.Start(100, true, 0);
    std::vector<int16_t> steps;
    while (!image.IsSettled()) steps.push_back(image.Step());
    EXPECT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps[10], 99);
    EXPECT_EQ(steps.back(), 100);

    image.SetPercentage(10);
    image.Start(100, true, 2);
    EXPECT_EQ(image.Step(), 10);  // the delay holds it
    EXPECT_EQ(image.Step(), 10);
    for (int i = 0; i < 10; ++i) image.Step();
    EXPECT_FALSE(image.IsSettled());  // exactly 100
    EXPECT_EQ(image.Step(), 100);
    EXPECT_TRUE(image.IsSettled());

    image.Start(0, false, 0);
    int16_t last = 100;
    for (int i = 0; i < 14; ++i) last = image.Step();
    EXPECT_EQ(last, 2);
    EXPECT_EQ(image.Step(), 0);
    EXPECT_TRUE(image.IsSettled());
}

// The caption is wrapped in the box in the state's font; what does not fit is the overflow.
TEST(UIRenderer, FrameCaptionOverflowAndTokens)
{
    RendererScreen s;
    QFFont& font = s.AddFont("Caption");
    QFUIRendererFrame frame;
    frame.SetBox({10, 10, 34, 20});
    frame.SetDrawTarget(0);
    frame.SetText(u"ab cd efghij");
    EXPECT_EQ(frame.GetStateToken(1), 0);
    EXPECT_TRUE(frame.SetFonts(nullptr, &font, nullptr, &font));
    EXPECT_EQ(frame.CaptionHeight(), 8);
    EXPECT_TRUE(frame.OverflowText() == u"efghij");
    EXPECT_EQ(s.Glyphs(), "");  // measured only
    EXPECT_TRUE(frame.SetState(1));
    EXPECT_EQ(s.Glyphs(), "10: 12=ab 24=cd\n");
    EXPECT_TRUE(frame.OverflowText() == u"efghij");
    EXPECT_TRUE(frame.SetState(0));  // no font: no caption
    EXPECT_EQ(frame.Drawn(0), 0);
    EXPECT_FALSE(frame.SetState(QFUIRenderer::NoState));

    struct Token {
        int32_t state, token;
    } tokens[] = {{0, 0}, {1, 2}, {2, 0}, {3, 4}};
    for (const Token& t : tokens) EXPECT_EQ(frame.GetStateToken(t.state), t.token);
    frame.SetRedrawAlways(true);
    EXPECT_EQ(frame.GetStateToken(1), -1);

    // Without a width the caption is one line from an anchor: right aligned, the corner moved
    // left by the text's width.
    s.screen.Fill(0, texttest::kBack);
    QFUIRendererFrame anchored;
    anchored.SetBox({100, 50, 100, 60});
    anchored.SetText(u"xyz");
    anchored.SetLayoutFlags(8);
    EXPECT_EQ(anchored.DrawCaption(font, false), 1);
    EXPECT_EQ(s.Glyphs(), "50: 90=xyz\n");
}
