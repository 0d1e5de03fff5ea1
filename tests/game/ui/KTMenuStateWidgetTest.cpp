#include "game/ui/KTMenuStateWidget.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUIPointer.h"
#include "RendererFixture.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuTextButton.h"
#include "game/ui/KTUIRendererMenuButton.h"
#include "game/ui/KTUIRendererStockItem.h"
#include "support/MenuTestPage.h"
#include "support/PageDriver.h"
#include "tools/FontFiles.h"

using namespace renderertest;

namespace {

QFPointerEvent At(float x, float y, uint16_t edges = 0, QFKeyState* keys = nullptr)
{
    QFPointerEvent event;
    event.position = QFGeoPoint2D(x, y);
    event.edges = edges;
    event.keys = keys;
    return event;
}

// The answer's code, or -1 for none; the source must be the control.
int32_t Code(QFUIMessage* answer, QFControl& control)
{
    if (!answer) return -1;
    EXPECT_EQ(answer->source, static_cast<void*>(&control));
    EXPECT_EQ(answer->value, 0);
    return static_cast<int32_t>(answer->code);
}

// The picture control at (20, 20): its 6 x 4 state pictures are the key on the left half.
template <class Control>
void Place(Control& control)
{
    control.CreateWithResource(u"picture", {20, 20, 20, 20}, 5, kHalfKeyed);
    control.SetDrawTarget(0);
}

void Frame(QFControl& control, uint32_t frame)
{
    if (control.CollectDraw(frame)->status != QFDrawStatus::UpToDate) control.Update();
}

}  // namespace

// Only the picture's opaque pixels take the pointer: a click presses (2, then 7 while presses
// follow each other), resting sends 0; the key, or outside the box, sends nothing and resets
// the state; the hot key's tap presses from anywhere.
TEST(KTMenuStateWidget, PressesOnOpaquePixelsAndTheHotKey)
{
    RendererScreen s;
    KTMenuStateWidget w;
    Place(w);
    EXPECT_EQ(w.Box(), QFGeoBoundingBox2D(20, 20, 26, 24));
    EXPECT_EQ(w.GetState(), 0);
    const uint16_t click = QFUIPointer::LeftClick;
    EXPECT_EQ(Code(w.HandlePointer(At(21, 21, click)), w), -1);  // a key pixel
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21, click)), w), 2);
    EXPECT_EQ(Code(w.HandlePointer(At(25, 23, click)), w), 7);
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21)), w), 0);  // resting: its tooltip may show
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21, click)), w), 2);
    w.SetState(QFControl::Pressed);
    EXPECT_EQ(Code(w.HandlePointer(At(26, 21, click)), w), -1);  // the box's far edge is outside
    EXPECT_EQ(w.State(), QFControl::Normal);

    // Resting writes code 0 again, so the next press is a first one.
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21)), w), 0);
    TappedKey tapped;
    EXPECT_EQ(Code(w.HandlePointer(At(100, 100, 0, &tapped.keys)), w), -1);  // no hot key
    w.SetHotKey(kHotKey);
    EXPECT_EQ(Code(w.HandlePointer(At(100, 100, 0, &tapped.keys)), w), 2);
    EXPECT_EQ(Code(w.HandlePointer(At(100, 100, 0, &tapped.keys)), w), 7);
    QFKeyState idle(250);
    EXPECT_EQ(Code(w.HandlePointer(At(100, 100, 0, &idle)), w), -1);
}

// Hidden, the control answers 255, draws nothing and says nothing, its hot key neither.
TEST(KTMenuStateWidget, HiddenDrawsNothingAndStaysSilent)
{
    for (PixelFormat16 format : {PixelFormat16::Rgb565, PixelFormat16::Rgb555}) {
        RendererScreen s(format);
        KTMenuPicture w;
        Place(w);
        w.SetHotKey(kHotKey);
        w.SetVisible(false);
        EXPECT_EQ(w.GetState(), QFUIRenderer::NoState);
        TappedKey tapped;
        EXPECT_EQ(w.HandlePointer(At(24, 21, QFUIPointer::LeftClick, &tapped.keys)), nullptr);
        w.Update();
        auto px = s.Pixels();
        for (int x = 20; x < 26; ++x) EXPECT_EQ(s.At(px, x, 21), s.Back());
        EXPECT_EQ(w.GetRenderer().Drawn(0), 0);

        w.SetVisible(true);
        Frame(w, 0);
        px = s.Pixels();
        EXPECT_EQ(s.At(px, 21, 21), s.Back());
        EXPECT_EQ(s.At(px, 24, 21), s.Colour(kRed));
    }
}

// A fixed surface is drawn whole without the key, whatever the state, and leaves the drawn
// record forgotten (so it is drawn at every update); after ResetPicture both back buffers show
// state 0 of the resource again. The control never frees the surface.
TEST(KTMenuStateWidget, FixedPictureAndReset)
{
    for (PixelFormat16 format : {PixelFormat16::Rgb565, PixelFormat16::Rgb555}) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        KTMenuStateWidget w;
        Place(w);
        Frame(w, 0);
        Frame(w, 1);
        const int32_t state0 = w.GetRenderer().GetStateSurface(0);
        EXPECT_EQ(w.GetRenderer().Drawn(0), state0);

        const int32_t thumbnail = s.screen->CreateSurface(6, 4, 0);
        ASSERT_GT(thumbnail, 0);
        const uint16_t key = s.Colour(kGrey);
        s.screen->SetColorKey(thumbnail, key);
        s.screen.Fill(thumbnail, key);
        w.SetPicture(thumbnail);
        EXPECT_EQ(w.Box(), QFGeoBoundingBox2D(20, 20, 26, 24));
        for (uint32_t frame : {0u, 1u, 0u}) {
            s.screen.Fill(0, s.Back());
            EXPECT_EQ(w.CollectDraw(frame)->status, QFDrawStatus::Draw);
            w.Update();
            auto px = s.Pixels();
            for (int x = 20; x < 26; ++x) EXPECT_EQ(s.At(px, x, 22), key) << x;
            EXPECT_EQ(w.GetRenderer().Drawn(frame), -1);
        }

        w.ResetPicture();
        EXPECT_EQ(w.GetRenderer().FixedPicture(), -1);
        for (uint32_t frame : {0u, 1u}) {
            s.screen.Fill(0, s.Back());
            Frame(w, frame);
            auto px = s.Pixels();
            EXPECT_EQ(s.At(px, 21, 22), s.Back());
            EXPECT_EQ(s.At(px, 25, 22), s.Colour(kRed));
            EXPECT_EQ(w.GetRenderer().Drawn(frame), state0);
            EXPECT_EQ(w.CollectDraw(frame)->status, QFDrawStatus::UpToDate);
        }
        EXPECT_TRUE(s.screen->DeleteSurface(thumbnail));  // still the page's to free
    }
}

// A fixed surface of another size gives the box its size; -1 gives it the resource's again.
TEST(KTUIRendererPicture, SetPictureSizesTheBox)
{
    RendererScreen s;
    KTUIRendererPicture r;
    r.SetBox({10, 10, 10, 10});
    r.SetResource(kHalfKeyed);
    const int32_t surface = s.screen->CreateSurface(30, 20, 0);
    r.SetPicture(surface);
    EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(10, 10, 40, 30));
    r.ResetPicture();
    EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(10, 10, 40, 30));  // reset keeps the size
    r.SetPicture(-1);
    EXPECT_EQ(r.Box(), QFGeoBoundingBox2D(10, 10, 16, 14));
    s.screen->DeleteSurface(surface);
}

// The menu button's fonts and the stock item's font come from the page's manager by name; the
// text button's too.
class KTMenuFontsTest : public menutest::MenuScreenTest {};

TEST_F(KTMenuFontsTest, RenderersTakeTheirFontsByName)
{
    testsupport::CurrentDirIn here(files->dir.Path());
    std::filesystem::create_directories(files->dir.Path() / "data/interface/fonts");
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" ab", 8, 4);
    testsupport::WriteFile(files->dir.Path() / "data/interface/fonts/menu.fnt",
                           fixtures::BitmapFontFile(spec));
    testsupport::WriteFile(files->dir.Path() / "data/interface/fonts/renderers.cfg",
                           "MenuButtonEnabled : menu.fnt ,\r\nMenuButtonDisabled : menu.fnt ,\r\n"
                           "Version : menu.fnt ,\r\n");
    ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\renderers.cfg"));
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    menutest::MenuTestPage page(&manager);

    KTUIRendererMenuButton button;
    button.LoadFonts(&manager);
    ASSERT_NE(button.EnabledFont(), nullptr);
    EXPECT_EQ(button.EnabledFont(), manager.GetFont("MenuButtonEnabled"));
    EXPECT_EQ(button.DisabledFont(), manager.GetFont("MenuButtonDisabled"));
    EXPECT_NE(button.EnabledFont(), button.DisabledFont());
    // The text button takes the same two when it is made, as the test page's one did.
    KTMenuTextButton text;
    EXPECT_TRUE(text.SetText(&manager, u"ab", uipage::kStatesResource));
    EXPECT_EQ(text.GetRenderer().EnabledFont(), button.EnabledFont());
    EXPECT_EQ(text.GetRenderer().DisabledFont(), button.DisabledFont());
    EXPECT_EQ(page.text.GetRenderer().EnabledFont(), button.EnabledFont());

    KTUIRendererStockItem item;
    item.SetItem(&page, 3);
    ASSERT_NE(item.Font(), nullptr);
    EXPECT_EQ(item.Font(), page.GetFont("Version"));
    EXPECT_EQ(item.Kind(), 3);
}
