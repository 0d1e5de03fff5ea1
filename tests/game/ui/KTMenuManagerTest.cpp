#include "game/ui/KTMenuManager.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTStandIns.h"
#include "game/app/KTStartupServices.h"
#include "game/sprites/KTFontManager.h"
#include "support/MenuTestPage.h"
#include "support/PageDriver.h"
#include "support/SilentPages.h"
#include "support/SurfacePixels.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

#include "game/app/MissionTestSetup.h"

namespace {

using menutest::MenuTestPage;
using menutest::PageStep;
using Code = QFUIMessageCode;

constexpr uint32_t kEscape = QFScanCode::Escape, kReturn = QFScanCode::Return, kDown = QFScanCode::Down;

// Pictures for the backgrounds: one larger than the screen, one smaller; no pixel is the key.
constexpr uint32_t kLargePicture = 30, kSmallPicture = 31;
constexpr uint16_t kLargeW = 1000, kLargeH = 700, kSmallW = 100, kSmallH = 50;
uint16_t PicturePixel(int x, int y) { return uint16_t(((x * 7 + y * 131) & 0xFFFE) | 1); }

fixtures::Picture565 Pattern(uint16_t w, uint16_t h)
{
    fixtures::Picture565 p{w, h, std::vector<uint16_t>(size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[size_t(y) * w + x] = PicturePixel(x, y);
    return p;
}

std::vector<uint16_t> Pixels(int32_t surface)
{
    return testsupport::ReadSurfacePixels(*QFDrawManager::GetInstance(), surface, {0, 0, 800, 600});
}

uint16_t At(const std::vector<uint16_t>& pixels, int x, int y) { return pixels[size_t(y) * 800 + x]; }

void FillScreen(uint16_t colour)
{
    const QFGeoBoundingBox2D box(0, 0, 800, 600);
    QFDrawManager::GetInstance()->Fill(0, &box, colour, 0);
}

class KTMenuManagerTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        fixtures::ResFileBuilder res;
        res.Picture(kLargePicture, 0, fixtures::PictureRecord(Pattern(kLargeW, kLargeH), 0));
        res.Picture(kSmallPicture, 0, fixtures::PictureRecord(Pattern(kSmallW, kSmallH), 0));
        testsupport::WriteFile(files->dir / "pictures.res", res.Build());
        ASSERT_TRUE(files->resources->AddResourceFile(files->dir / "pictures.res"));
    }
};

// A page closes itself on the record it waits for, whichever way the player gives it, and Run
// returns with no list left; the page was centred on the screen.
TEST_F(KTMenuManagerTest, APageClosesOnItsMessageAndRunReturns)
{
    struct Row {
        const char* how;
        bool cancel;             // the record comes from cancel, else from ok
        std::vector<int> steps;  // 0 wait, -1 click ok, -2 click cancel, else a scan code
    };
    const std::vector<Row> rows = {
        {"a click on ok", false, {0, -1}},
        {"a click on cancel", true, {-2}},
        {"Down to focus ok, then Return", false, {0, int(kDown), int(kReturn)}},
        {"Escape, cancel's shortcut", true, {int(kEscape)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
        MenuTestPage page(&manager);
        page.CloseOn(Code::Activated, row.cancel ? page.cancel.Source() : page.ok.Source());
        std::vector<PageStep> steps;
        for (int s : row.steps)
            steps.push_back(s == 0    ? PageStep::Wait()
                            : s == -1 ? PageStep::ClickOn(page.ok)
                            : s == -2 ? PageStep::ClickOn(page.cancel)
                                      : PageStep::Press(uint32_t(s)));
        ASSERT_TRUE(driver->Run(page, steps, 50));
        EXPECT_TRUE(page.closedItself);
        EXPECT_EQ(manager.ListCount(), 0u);
        EXPECT_EQ(manager.GetUIRoot()->WidgetCount(), 0u);
        EXPECT_EQ(page.GetBox(), QFGeoBoundingBox2D(200, 150, 600, 450));
        EXPECT_EQ((row.cancel ? page.cancel : page.ok).activations, 1);
        EXPECT_EQ((row.cancel ? page.ok : page.cancel).activations, 0);
        EXPECT_FALSE(manager.WasClosedAll());
    }
}

// The driver names the page that does not close and ends its loop.
TEST_F(KTMenuManagerTest, TheDriverNamesAPageThatOutlivesItsBudget)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage page(&manager, u"stubborn page");
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_FALSE(driver->Run(page, {}, 5));
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                  .find("\"stubborn page\" is still open after 5 passes"),
              std::string::npos);
    EXPECT_EQ(manager.ListCount(), 0u);
    EXPECT_EQ(driver->Passes(), 6u);
}

// A second list hides the first: it is neither updated nor given input (its own Escape shortcut
// stays silent) until the second closes and the nested Run returns; then the first runs again.
TEST_F(KTMenuManagerTest, ASecondListHidesTheFirstUntilItCloses)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage first(&manager, u"first"), second(&manager, u"second");
    first.CloseOn(Code::Activated, first.cancel.Source());
    second.CloseOn(Code::Activated, second.cancel.Source());
    int framesWhenHidden = -1, passesHidden = 0;
    bool nestedReturned = false;
    driver->onPass = [&](KTMenuManager& m, uint32_t pass) {
        if (pass == 2) {
            framesWhenHidden = first.frames;
            second.Open(1, 1);
            nestedReturned = true;
            EXPECT_EQ(m.ListCount(), 1u);
            EXPECT_TRUE(first.IsVisible() && first.IsEnabled());
        } else if (m.ListCount() == 2) {
            ++passesHidden;
            EXPECT_FALSE(first.IsVisible());
            EXPECT_FALSE(first.IsEnabled());
            EXPECT_EQ(first.frames, framesWhenHidden) << "no frame of the first page while the second runs";
        }
    };
    // Pass 3 gives the second page Escape; pass 5 the first one.
    ASSERT_TRUE(driver->Run(first,
                            {PageStep::Wait(), PageStep::Wait(), PageStep::Press(kEscape), PageStep::Wait(),
                             PageStep::Press(kEscape)},
                            40));
    EXPECT_TRUE(nestedReturned);
    EXPECT_GE(passesHidden, 1);
    EXPECT_EQ(second.cancel.activations, 1);
    EXPECT_EQ(first.cancel.activations, 1);
    ASSERT_EQ(first.Received(Code::Activated).size(), 1u);
    EXPECT_EQ(first.Received(Code::Activated)[0].source, first.cancel.Source());
    EXPECT_GT(first.frames, framesWhenHidden);
}

// A page that joined the top list and closes leaves the loop running; every page of the list
// sees every record of a chain before the next page sees any.
TEST_F(KTMenuManagerTest, ClosingAPageThatIsNotFirstKeepsTheLoop)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage owner(&manager, u"owner"), joined(&manager, u"joined");
    owner.CloseOn(Code::Activated, owner.ok.Source());
    joined.CloseOn(Code::Activated, joined.cancel.Source());
    std::vector<std::string> log;
    const auto name = [&](const void* source) {
        return source == owner.cancel.Source()    ? "owner.cancel"
               : source == joined.cancel.Source() ? "joined.cancel"
                                                  : "?";
    };
    for (MenuTestPage* p : {&owner, &joined})
        p->onMessage = [&, p](MenuTestPage& page, const QFUIMessage& m) {
            if (m.code == Code::Activated && m.source != owner.ok.Source())
                log.push_back(std::string(p == &owner ? "owner" : "joined") + " sees " + name(m.source));
            (void)page;
        };
    uint32_t widgetsAfter = 0;
    driver->onPass = [&](KTMenuManager& m, uint32_t pass) {
        if (pass == 2) m.PushPage(&joined, 0);
        if (joined.closedItself && widgetsAfter == 0) widgetsAfter = m.GetUIRoot()->WidgetCount();
    };
    ASSERT_TRUE(driver->Run(owner,
                            {PageStep::Wait(), PageStep::Wait(), PageStep::Press(kEscape), PageStep::Wait(),
                             PageStep::Wait(), PageStep::ClickOn(owner.ok)},
                            40));
    EXPECT_TRUE(joined.closedItself);
    EXPECT_TRUE(owner.closedItself);
    EXPECT_EQ(widgetsAfter, 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"owner sees owner.cancel", "owner sees joined.cancel",
                                             "joined sees owner.cancel", "joined sees joined.cancel"}));
    EXPECT_GE(driver->Passes(), 6u);
}

// While the program is inactive the loop waits for window messages and draws nothing; once it
// is active again everything is drawn anew, once.
class WindowWaits : public KTStartupStandIn {
public:
    bool PumpWindowMessage(bool wait) override
    {
        if (!wait) return false;
        if (++waits == 3) KTApplication::SetActive(true);
        return true;
    }
    int waits = 0;
};

TEST_F(KTMenuManagerTest, InactiveTheLoopWaitsAndRedrawsOnceActive)
{
    WindowWaits window;
    KTStartupServices::Set(&window);
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage page(&manager);
    page.CloseOn(Code::Activated, page.cancel.Source());
    int framesAtSwitch = -1, invalidationsAtSwitch = -1, framesWhileWaiting = 0;
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        if (pass == 2) {
            KTApplication::SetActive(false);
            framesAtSwitch = page.frames;
            invalidationsAtSwitch = page.invalidations;
        } else if (window.waits > 0 && window.waits < 3) {
            framesWhileWaiting = page.frames - framesAtSwitch;
        }
    };
    std::vector<PageStep> steps(6, PageStep::Wait());
    steps.push_back(PageStep::Press(kEscape));
    EXPECT_TRUE(driver->Run(page, steps, 40));
    KTStartupServices::Set(nullptr);
    EXPECT_EQ(window.waits, 3);
    EXPECT_EQ(framesWhileWaiting, 0);
    EXPECT_EQ(invalidationsAtSwitch, 1) << "the loop's first full redraw";
    EXPECT_EQ(page.invalidations, 2) << "one full redraw after the wait";
}

// A task-switch chord ends the pass before the pages are updated or drawn, and the next pass
// draws everything anew.
TEST_F(KTMenuManagerTest, ATaskSwitchChordSkipsThePass)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage page(&manager);
    std::vector<int> frames;
    driver->onPass = [&](KTMenuManager& m, uint32_t pass) {
        frames.push_back(page.frames);
        if (pass == 3) {
            for (uint32_t key : {56u, 15u}) {  // left Alt, Tab
                QFInputRecord r;
                r.offset = key;
                r.data = 0x80;
                input->QueueEvent(QFInputEvent::Keyboard, r);
            }
        }
        if (pass == 6) m.ClosePage(&page);
    };
    ASSERT_TRUE(driver->Run(page, {}, 20));
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(page.invalidations, 2);
}

// Timers: period 0 fires every pass; two timers due in one pass arrive as one chain in the order
// they were added; a late pass fires a timer once; a removed timer fires no more.
TEST_F(KTMenuManagerTest, TimersFireAsOneChainInOrder)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(manager.AddTimer(0), 0u);
    EXPECT_EQ(manager.AddTimer(2 * KTMenuManager::kPassMs), 1u);
    MenuTestPage page(&manager);
    struct Fired {
        uint32_t pass, id;
        int32_t next;  // the id of the record linked after it, -1 for none
    };
    std::vector<Fired> fired;
    uint32_t pass = 0;
    page.onMessage = [&](MenuTestPage&, const QFUIMessage& m) {
        if (m.code != Code::MenuTimer) return;
        EXPECT_EQ(m.value, 0);
        fired.push_back({pass, KTMenuTimerId(m), m.next ? int32_t(KTMenuTimerId(*m.next)) : -1});
    };
    driver->onPass = [&](KTMenuManager& m, uint32_t p) {
        pass = p;
        if (p == 5) clock.Advance(500);  // a late pass
        if (p == 7) {
            m.RemoveTimer(1);
            m.RemoveTimer(99);  // no such timer
        }
        if (p == 9) m.ClosePage(&page);
    };
    ASSERT_TRUE(driver->Run(page, {}, 20));
    std::vector<std::string> seen;
    for (const Fired& f : fired)
        seen.push_back(std::to_string(f.pass) + ":" + std::to_string(f.id) +
                       (f.next >= 0 ? ">" + std::to_string(f.next) : ""));
    // Timer 1 (32 ms) is due at every second pass of 16 ms, and once in the late pass 5.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:0", "2:0>1", "2:1", "3:0", "4:0>1", "4:1", "5:0>1", "5:1",
                                              "6:0", "7:0", "8:0"}));
    ASSERT_EQ(manager.Timers().size(), 1u);
    EXPECT_EQ(manager.AddTimer(5), 2u);
}

// Fonts by name: one object per name, attached to the manager's surface; an unknown name gives
// null each time. A manager over a borrowed interface gives it back its background and tooltip
// font; one with its own interface makes and deletes it (the leak checker watches).
TEST_F(KTMenuManagerTest, FontsByNameAndTheBorrowedInterface)
{
    testsupport::CurrentDirIn here(files->dir.Path());
    std::filesystem::create_directories(files->dir.Path() / "data/interface/fonts");
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" ab", 8, 4);
    testsupport::WriteFile(files->dir.Path() / "data/interface/fonts/menu.fnt",
                           fixtures::BitmapFontFile(spec));
    testsupport::WriteFile(files->dir.Path() / "data/interface/fonts/fonts.cfg",
                           "MenuTestFont : menu.fnt ,\r\nTooltips : menu.fnt ,\r\n");
    testsupport::WriteFile(files->dir.Path() / "data/interface/fonts/none.cfg",
                           "MenuTestFont : , \r\nTooltips : , \r\n");
    KTFontManager& fonts = KTFontManager::Instance();
    ASSERT_TRUE(fonts.LoadTable("data\\interface\\fonts\\fonts.cfg"));

    QFBitmapFont ownTooltips(files->dir / "data/interface/fonts/menu.fnt");
    QFUserInterface borrowed;
    borrowed.SetTooltipFont(&ownTooltips);
    borrowed.SetBackgroundSurface(0);
    {
        KTMenuManager manager(0, 0, 0, 0, nullptr, &borrowed);
        EXPECT_EQ(manager.GetUIRoot(), &borrowed);
        EXPECT_EQ(borrowed.GetBackgroundSurface(), manager.Background());
        EXPECT_NE(borrowed.GetTooltipFont(), nullptr);
        EXPECT_NE(borrowed.GetTooltipFont(), &ownTooltips);
        EXPECT_EQ(borrowed.GetTooltipDelay(), KTMenuManager::kTooltipDelay);

        QFFont* font = manager.GetFont("MenuTestFont");
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(manager.GetFont("MenuTestFont"), font);
        EXPECT_NE(font->Target(), nullptr);
        EXPECT_EQ(manager.GetFont("NoSuchFont"), nullptr);
        EXPECT_EQ(manager.GetFont("NoSuchFont"), nullptr);
        EXPECT_EQ(manager.SetTextSurface(7), 0);
        EXPECT_EQ(manager.SetTextSurface(0), 7);
    }
    EXPECT_EQ(borrowed.GetTooltipFont(), &ownTooltips);
    EXPECT_EQ(borrowed.GetBackgroundSurface(), 0);
    {
        KTMenuManager manager(0, kSmallPicture, 0, nullptr, nullptr);
        EXPECT_NE(manager.GetUIRoot(), nullptr);
        EXPECT_NE(manager.GetUIRoot(), &borrowed);
        EXPECT_NE(manager.GetUIRoot()->GetTooltipFont(), nullptr);
    }
    ASSERT_TRUE(fonts.LoadTable("data\\interface\\fonts\\none.cfg"));
}

// The cursor flags come back as they were, and the owner interface gets the cursor's position
// and hot spot.
TEST_F(KTMenuManagerTest, TheCursorFlagsAndTheOwnersPointerAfterTheManager)
{
    for (const bool threadDrawing : {true, false})
        for (const bool software : {true, false}) {
            SCOPED_TRACE(std::to_string(threadDrawing) + " " + std::to_string(software));
            input->Cursor().SetThreadDrawing(threadDrawing);
            input->SetSoftwareCursor(software);
            QFUserInterface owner;
            const uint8_t keys[256] = {};
            owner.RouteEvent(QFMouseRecord{}, keys, 1);
            {
                KTMenuManager manager(0, 0, 0, 0, &owner, nullptr);
                EXPECT_FALSE(input->Cursor().IsThreadDrawing());
                EXPECT_TRUE(input->IsSoftwareCursorOn());
                input->SetCursorPosition(QFGeoPoint2D(123, 45));
                input->SetHotSpot(QFGeoPoint2D(3, 4));
            }
            EXPECT_EQ(input->Cursor().IsThreadDrawing(), threadDrawing);
            EXPECT_EQ(input->IsSoftwareCursorOn(), software);
            EXPECT_EQ(owner.GetPointer()->Position(), QFGeoPoint2D(123, 45));
            EXPECT_EQ(owner.GetPointer()->HotSpot(), QFGeoPoint2D(3, 4));
        }
}

// A picture larger than the screen shows its centre; a smaller one sits in the middle of the
// fill, framed evenly.
TEST_F(KTMenuManagerTest, LoadBackgroundCentresThePicture)
{
    {
        KTMenuManager manager(0, kLargePicture, 0x1234, nullptr, nullptr);
        const std::vector<uint16_t> px = Pixels(manager.Background());
        for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}, {17, 523}})
            EXPECT_EQ(At(px, x, y), PicturePixel(x + 100, y + 50)) << x << "," << y;
    }
    {
        KTMenuManager manager(0, kSmallPicture, 0x1234, nullptr, nullptr);
        const std::vector<uint16_t> px = Pixels(manager.Background());
        EXPECT_EQ(At(px, 350, 275), PicturePixel(0, 0));
        EXPECT_EQ(At(px, 449, 324), PicturePixel(99, 49));
        for (auto [x, y] : {std::pair{349, 300}, {450, 300}, {400, 274}, {400, 325}, {0, 0}, {799, 599}})
            EXPECT_EQ(At(px, x, y), 0x1234) << x << "," << y;
    }
}

// Two pages built over each other, opened, closed and destroyed leave the background as it was.
TEST_F(KTMenuManagerTest, PagesOverEachOtherLeaveTheBackgroundAsItWas)
{
    KTMenuManager manager(0, kSmallPicture, 0x1234, nullptr, nullptr);
    const std::vector<uint16_t> before = Pixels(manager.Background());
    FillScreen(0x5555);
    auto lower = std::make_unique<MenuTestPage>(&manager, int32_t(kLargePicture), uint8_t(1), u"lower");
    lower->CloseOn(Code::Activated, lower->cancel.Source());
    EXPECT_NE(Pixels(manager.Background()), before);
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        if (pass != 2) return;
        FillScreen(0x2222);
        MenuTestPage upper(&manager, u"upper");
        EXPECT_EQ(At(Pixels(manager.Background()), 5, 5), 0x2222) << "the screen became the background";
        upper.CloseOn(Code::Activated, upper.cancel.Source());
        upper.Open(1, 1);
    };
    ASSERT_TRUE(driver->Run(*lower,
                            {PageStep::Wait(), PageStep::Wait(), PageStep::Press(kEscape), PageStep::Wait(),
                             PageStep::Press(kEscape)},
                            40));
    lower.reset();
    EXPECT_EQ(Pixels(manager.Background()), before);
}

// A menu over a mission whose translator sets end code 6 (the in-game menu chose the title)
// closes every page, nested lists too; each loop returns and the manager says so.
TEST_F(KTMenuManagerTest, EndCodeSixFromTheTranslatorClosesEveryPage)
{
    KTKeyConfig keyConfig;
    testsupport::SilentPages pages;
    KTServiceSet seams;
    seams.pages = &pages;
    apptest::BeginMissionTest(clock, seams, keyConfig);
    KTApplication::SetActive(true);
    auto game = std::make_unique<KTGame>(nullptr, input.get(), nullptr);
    {
        KTMenuManager manager(0, 0, 1, 1, nullptr, nullptr);
        manager.AttachKeyTranslator(KTGameInputTranslator::MenuKey);
        MenuTestPage first(&manager, u"first"), second(&manager, u"second");
        bool nestedReturned = false;
        driver->onPass = [&](KTMenuManager&, uint32_t pass) {
            if (pass != 2) return;
            second.Open(1, 1);
            nestedReturned = true;
        };
        ASSERT_TRUE(driver->Run(first, {PageStep::Wait(), PageStep::Wait(), PageStep::Press(kEscape)}, 40));
        EXPECT_TRUE(nestedReturned);
        EXPECT_EQ(game->GetEndCode(), EndCode::QuitToTitle);
        EXPECT_TRUE(manager.WasClosedAll());
        EXPECT_EQ(manager.ListCount(), 0u);
        EXPECT_FALSE(first.closedItself || second.closedItself);
    }
    game.reset();
    apptest::EndMissionTest();
    platform::SetClock(&clock);
}

// A closed window closes every page: the loop would otherwise never end.
TEST_F(KTMenuManagerTest, AQuitClosesEveryPage)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage page(&manager);
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        if (pass == 3) KTApplication::RequestQuit();
    };
    ASSERT_TRUE(driver->Run(page, {}, 20));
    EXPECT_EQ(driver->Passes(), 3u);
    EXPECT_TRUE(manager.WasClosedAll());
}

// The loop holds about 60 passes a second on the platform clock when nothing else paces it.
TEST_F(KTMenuManagerTest, TheLoopIsPacedOnTheClock)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    MenuTestPage page(&manager);
    uint32_t start = 0;
    int passes = 0;
    KTMenuManager::SetPassHook([&](KTMenuManager& m) {
        if (passes == 0) start = clock.TickCount();
        if (++passes == 61) m.ClosePage(&page);
    });
    page.Open(1, 1);
    KTMenuManager::SetPassHook(nullptr);
    const uint32_t spent = clock.TickCount() - start;
    EXPECT_GE(spent, 60 * KTMenuManager::kPassMs);
    EXPECT_LE(spent, 60 * KTMenuManager::kPassMs + 10);
}

// The tint of known pixels in both pixel formats; black stays black. Hue 150 with factor 0.2:
// white (0.3875, 0.196875, 0.19375) has value 0.3875 and saturation 0.5, and becomes
// (0.19375, 0.3875, 0.290625).
TEST(KTMenuManagerTint, KnownPixelsInBothFormats)
{
    struct Row {
        platform::PixelFormat16 format;
        uint16_t depth;
        std::vector<uint16_t> in, out;  // black, white, red, green
    };
    const std::vector<Row> rows = {
        {platform::PixelFormat16::Rgb565,
         16,
         {0x0000, 0xFFFF, 0xF800, 0x07E0},
         {0x0000, 0x3309, 0x0306, 0x0183}},
        {platform::PixelFormat16::Rgb555,
         15,
         {0x0000, 0x7FFF, 0x7C00, 0x03E0},
         {0x0000, 0x1989, 0x0186, 0x00C3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.depth);
        QFDrawManager::SetPixelFormatSetting(row.format);
        {
            QFDrawManager dm;
            ASSERT_TRUE(dm.Init(800, 600, 1));
            ASSERT_EQ(dm.GetBitDepth(), row.depth);
            const int32_t surface = dm.CreateSurface(4, 2, 0);
            QFViewport v;
            ASSERT_TRUE(dm.LockViewport(surface, v));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x) v.Row(y)[x] = row.in[size_t(x)];
            dm.UnlockViewport(v);
            ASSERT_TRUE(
                KTMenuManager::TintSurface(surface, KTMenuManager::kTintHue, KTMenuManager::kTintFactor));
            const std::vector<uint16_t> px = testsupport::ReadSurfacePixels(dm, surface, {0, 0, 4, 2});
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(px[size_t(y) * 4 + x], row.out[size_t(x)]) << x << "," << y;
            EXPECT_FALSE(
                KTMenuManager::TintSurface(12345, KTMenuManager::kTintHue, KTMenuManager::kTintFactor));
        }
        QFDrawManager::ClearPixelFormatSetting();
    }
}

}  // namespace
