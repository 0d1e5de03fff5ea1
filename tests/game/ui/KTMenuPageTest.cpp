/*
 * Checks how menu windows and pages keep their children, their place in the manager's stack and
 * the shared background. The first two tests need no manager: one follows a window's child list,
 * the other a cleared pair. The rest build a KTMenuManager on the test screen, make pages for it
 * and read the result from focus, boxes or surface pixels. A page takes over the manager's
 * background when it is constructed and gives it back through RestoreBackground, so the order in
 * which pages are made, restored and destroyed decides what those tests read.
 */
#include "game/ui/KTMenuPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTWindow.h"
#include "support/MenuTestPage.h"
#include "support/PageDriver.h"
#include "support/SurfacePixels.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

using menutest::MenuTestPage;

// A control of a given box that counts the releases of its resources.
class Probe : public QFControl {
public:
    explicit Probe(const QFGeoBoundingBox2D& box = {0, 0, 10, 10}) { Create(u"box", box, 0); }
    void SetDrawTarget(int32_t) override {}
    void ReleaseResources() override { ++releases; }
    void Update() override {}
    void Invalidate() override {}
    QFDrawRecord* CollectDraw(uint32_t) override { return nullptr; }
    QFUIMessage* HandlePointer(const QFPointerEvent&) override { return nullptr; }
    int releases = 0;
};

// The return value says whether the call removed anything, and a control's resources are released
// once, at the moment it leaves the window.
TEST(KTWindow, RemoveChildReleasesOnlyWhatItRemoves)
{
    KTWindow window;
    window.Create(u"window", {0, 0, 100, 100}, 1);
    Probe a, b, stranger;
    EXPECT_TRUE(window.AddChild(&a));
    EXPECT_TRUE(window.AddChild(&b));
    EXPECT_EQ(window.Controls(), (std::vector<QFControl*>{&a, &b}));

    EXPECT_FALSE(window.RemoveChild(&stranger));
    EXPECT_EQ(stranger.releases, 0);
    EXPECT_EQ(window.ChildCount(), 2u);

    EXPECT_TRUE(window.RemoveChild(&a));
    EXPECT_EQ(a.releases, 1);
    EXPECT_EQ(window.Controls(), (std::vector<QFControl*>{&b}));
    EXPECT_FALSE(window.RemoveChild(&a));
    EXPECT_EQ(a.releases, 1);

    Probe c;
    window.AddChild(&c);
    // Null stands for all the children: b and c are released once each, while a, already out,
    // stays at 1. It also leaves the window holding no pointers when the probes, declared after
    // it, are destroyed before it.
    EXPECT_TRUE(window.RemoveChild(nullptr));
    EXPECT_EQ(b.releases, 1);
    EXPECT_EQ(c.releases, 1);
    EXPECT_EQ(a.releases, 1);
    EXPECT_EQ(window.ChildCount(), 0u);
    EXPECT_TRUE(window.Controls().empty());
}

TEST(KTMenuPair, ClearEmptiesBothFields)
{
    int value = 0;
    // Both fields start non-zero, so a Clear that skipped one of them would show.
    KTMenuPair pair{7, &value};
    pair.Clear();
    EXPECT_EQ(pair.code, 0);
    EXPECT_EQ(pair.data, nullptr);
}

class KTMenuPageTest : public menutest::MenuScreenTest {
protected:
    // Reads the whole 800 x 600 surface row by row, so pixel (x, y) is at index y * 800 + x and
    // index 0 is the top left corner.
    std::vector<uint16_t> Background(KTMenuManager& manager)
    {
        return testsupport::ReadSurfacePixels(*draw, manager.Background(), {0, 0, 800, 600});
    }
    // Surface 0 is the screen in these tests; the manager's background is a separate surface with
    // its own handle.
    void FillSurface(int32_t surface, uint16_t colour) { draw->Fill(surface, nullptr, colour, 0); }
};

// A keyboard page hidden by a list above it answers nothing, not even the arrows; the page
// above takes them.
TEST_F(KTMenuPageTest, AHiddenKeyboardPageAnswersNoInput)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage lower(&manager, u"lower"), upper(&manager, u"upper");
    manager.PushPage(&lower, 1);
    // Mode 1 opens a new list on top, which hides the page below; mode 0 would join the list
    // already there.
    manager.PushPage(&upper, 1);
    EXPECT_FALSE(lower.IsVisible());
    QFUserInterface& ui = *manager.GetUIRoot();
    uint8_t keys[256] = {};
    // The arrow goes through the UI root as a press and then a release, so the routing itself
    // decides which page moves its focus.
    keys[QFScanCode::Down] = 0x80;
    ui.RouteEvent(QFMouseRecord{}, keys, 0);
    keys[QFScanCode::Down] = 0;
    ui.RouteEvent(QFMouseRecord{}, keys, 0);
    EXPECT_EQ(lower.GetFocusManager().FocusedEntry(), -1);
    EXPECT_EQ(upper.GetFocusManager().FocusedEntry(), 0);

    // This event is handed straight to the lower page, so the null answer comes from the page
    // itself and not from the routing. The same event is answered once the upper page is closed.
    QFPointerEvent event;
    event.position = lower.ok.Box().Center();
    event.keys = &ui.GetKeyState();
    event.owner = &ui;
    EXPECT_EQ(lower.HandleInput(event), nullptr);

    manager.ClosePage(&upper);
    EXPECT_TRUE(lower.IsVisible() && lower.IsEnabled());
    EXPECT_NE(lower.HandleInput(event), nullptr);
}

// The runner restores the background, and the destructor does not do it again: the page below
// has drawn into it meanwhile.
TEST_F(KTMenuPageTest, RestoreBackgroundRestoresOnce)
{
    // Each colour marks one owner: 0x1111 is the background before the page, 0x2222 the screen the
    // page copies into it, and 0x3333 what is drawn there after the restore.
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    FillSurface(manager.Background(), 0x1111);
    FillSurface(0, 0x2222);
    // Held by pointer so that the destructor can run before the last read of the background.
    auto page = std::make_unique<MenuTestPage>(&manager);
    EXPECT_NE(page->GetSavedBackground(), -1);
    EXPECT_EQ(Background(manager)[0], 0x2222) << "the screen is the page's background";
    page->RestoreBackground();
    EXPECT_EQ(page->GetSavedBackground(), -1);
    EXPECT_EQ(Background(manager)[0], 0x1111);
    FillSurface(manager.Background(), 0x3333);
    page->RestoreBackground();
    page.reset();
    EXPECT_EQ(Background(manager)[0], 0x3333);
}

// A page's picture wider than the screen fills it with its middle; a narrower one is centred
// over the screen copied into the background; the picture's key colour lets it through.
TEST_F(KTMenuPageTest, ThePicturesPlaceBehindThePage)
{
    constexpr uint32_t kWide = 40, kNarrow = 41;
    // The low bit is forced on, so a picture pixel is odd and can't be mistaken for the even
    // 0x2222 of the screen. The cast keeps 16 bits: pixel(899, 399) is 105240 before it, 39704
    // after wrapping, and 39705 with the low bit set.
    const auto pixel = [](int x, int y) { return uint16_t(((x * 3 + y * 257) & 0xFFFE) | 1); };
    const auto pattern = [&](uint16_t w, uint16_t h) {
        fixtures::Picture565 p{w, h, std::vector<uint16_t>(size_t(w) * h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.pixels[size_t(y) * w + x] = pixel(x, y);
        // Only the top left pixel is keyed, which is enough to show whether the screen comes
        // through there.
        p.pixels[0] = uipage::kKey;
        return p;
    };
    fixtures::ResFileBuilder res;
    res.Picture(kWide, 0, fixtures::PictureRecord(pattern(1000, 400), 0));
    res.Picture(kNarrow, 0, fixtures::PictureRecord(pattern(200, 100), 0));
    testsupport::WriteFile(files->dir / "page-pictures.res", res.Build());
    ASSERT_TRUE(files->resources->AddResourceFile(files->dir / "page-pictures.res"));

    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    FillSurface(0, 0x2222);
    {
        // The picture is 200 wider than the screen, so 100 columns are lost on each side and
        // screen column 0 shows picture column 100. Its 400 rows leave 100 above and below, so
        // rows 99 and 500 still show the screen.
        MenuTestPage page(&manager, int32_t(kWide), 1);
        EXPECT_TRUE(page.OwnsPicture());
        const std::vector<uint16_t> bg = Background(manager);
        const auto at = [&](int x, int y) { return bg[size_t(y) * 800 + x]; };
        EXPECT_EQ(at(0, 100), pixel(100, 0));
        EXPECT_EQ(at(799, 499), pixel(899, 399));
        EXPECT_EQ(at(400, 99), 0x2222);
        EXPECT_EQ(at(400, 500), 0x2222);
    }
    {
        // Centring puts the corner at ((800 - 200) / 2, (600 - 100) / 2) = (300, 250), so the
        // picture covers columns 300 to 499 and rows 250 to 349. Columns 299 and 500 are the first
        // ones outside.
        MenuTestPage page(&manager, int32_t(kNarrow), 1);
        const std::vector<uint16_t> bg = Background(manager);
        const auto at = [&](int x, int y) { return bg[size_t(y) * 800 + x]; };
        EXPECT_EQ(at(300, 250), 0x2222) << "the key colour of the picture's first pixel";
        EXPECT_EQ(at(301, 250), pixel(1, 0));
        EXPECT_EQ(at(499, 349), pixel(199, 99));
        EXPECT_EQ(at(299, 300), 0x2222);
        EXPECT_EQ(at(500, 300), 0x2222);
        // Restoring the background also ends the page's ownership of its picture.
        page.RestoreBackground();
        EXPECT_FALSE(page.OwnsPicture());
    }
    MenuTestPage none(&manager, -1, 0);
    EXPECT_FALSE(none.OwnsPicture());
    EXPECT_NE(none.GetSavedBackground(), -1) << "kept without a picture too";
}

// The layouts, each over the page's box.
TEST_F(KTMenuPageTest, Layouts)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    KTMenuPage page(0, &manager, 0);
    // The page is 640 x 480 and starts away from the origin, so a layout that forgot to add the
    // page's corner would give other boxes.
    page.Create(u"page", {100, 50, 740, 530}, 1);

    {  // From the first: the second 20 right and 2 below; both heights and the spacing.
        Probe a({110, 60, 210, 90}), b({0, 0, 60, 20});
        // The first control stays where it is; the second keeps only its size. Its top is 90 + 2 =
        // 92, and the result is 30 + 2 + 20 = 52.
        EXPECT_EQ(page.LayoutColumnFromFirst({&a, &b}, 2), 52u);
        EXPECT_EQ(a.Box(), QFGeoBoundingBox2D(110, 60, 210, 90));
        EXPECT_EQ(b.Box(), QFGeoBoundingBox2D(130, 92, 190, 112));
        EXPECT_EQ(page.LayoutColumnFromFirst({}, 2), 0u);
    }
    {  // In the band (107, 430): a row of 100 + 25 + 80 starts 112 into the band.
        Probe a({0, 300, 100, 330}), b({0, 0, 80, 20});
        // The last argument counts as the band's width, not its right edge: (430 - 205) / 2 gives
        // 112 in whole pixels, so the row starts at 100 + 107 + 112 = 319 and the second control
        // at 319 + 100 + 25 = 444. Both take the first control's top, 300.
        page.LayoutRowInBand({&a, &b}, 25, 107, 430);
        EXPECT_EQ(a.Box(), QFGeoBoundingBox2D(319, 300, 419, 330));
        EXPECT_EQ(b.Box(), QFGeoBoundingBox2D(444, 300, 524, 320));
    }
    {  // Centred across the page's 640 pixels.
        Probe a({0, 400, 100, 430}), b({0, 0, 80, 20});
        // The row is 100 + 20 + 80 = 200 wide, so it starts at 100 + (640 - 200) / 2 = 320, again
        // at the first control's top.
        page.LayoutRowCentred({&a, &b}, 20);
        EXPECT_EQ(a.Box(), QFGeoBoundingBox2D(320, 400, 420, 430));
        EXPECT_EQ(b.Box(), QFGeoBoundingBox2D(440, 400, 520, 420));
    }
    {  // Bottom right, inset (30, 25): a column 100 wide and 30 + 2 + 20 high.
        Probe a({0, 0, 100, 30}), b({0, 0, 60, 20});
        // The inset puts the column's right edge at 740 - 30 = 710 and its bottom at 530 - 25 =
        // 505. It is 52 high, so it starts at 453.
        page.LayoutColumnBottomRight({&a, &b}, 2, QFGeoVector2D(30, 25));
        EXPECT_EQ(a.Box(), QFGeoBoundingBox2D(610, 453, 710, 483));
        EXPECT_EQ(b.Box(), QFGeoBoundingBox2D(630, 485, 690, 505));
    }
    // Empty lists move nothing and read nothing.
    page.LayoutRowCentred({}, 20);
    // Rows take their top from the first control, so an empty list must be turned away before that
    // control is read.
    page.LayoutRowInBand({}, 20, 107, 430);
    page.LayoutColumnBottomRight({}, 2, QFGeoVector2D(30, 25));
}

// On an empty stack closing a page and adding one to the top list do nothing.
TEST_F(KTMenuPageTest, AnEmptyStackIgnoresCloseAndJoin)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage page(&manager);
    page.Close();
    // With no list to join, the page gets neither a list nor a place among the UI root's widgets.
    manager.PushPage(&page, 0);
    EXPECT_EQ(manager.ListCount(), 0u);
    EXPECT_EQ(manager.GetUIRoot()->WidgetCount(), 0u);
    manager.PushPage(&page, 1);
    manager.PushPage(&page, 0);  // already in the list
    // An assertion that stops the test, because the next line dereferences the top list.
    ASSERT_EQ(manager.ListCount(), 1u);
    EXPECT_EQ(manager.TopList()->size(), 1u);
    // Closing the only page of a list removes the list as well.
    page.Close();
    EXPECT_EQ(manager.ListCount(), 0u);
}

}  // namespace
