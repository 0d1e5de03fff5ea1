#include "game/menus/KTMenuAnnouncement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTLaunchSettings.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFontManager.h"
#include "platform/PlatformAudioFake.h"
#include "support/PageDriver.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"
#include "tools/WavFiles.h"

namespace {

using menutest::PageStep;

constexpr uint32_t kReturn = QFScanCode::Return, kEscape = QFScanCode::Escape, kSpace = 57;

// The background picture and the five pictures, each solid in a colour no other pixel has.
constexpr uint16_t kNoticeColour = 0x39E7;
constexpr uint16_t kInk = 0xFFFF;
constexpr uint16_t kPictureW = 300, kPictureH = 200;
uint16_t PictureColour(int32_t picture) { return uint16_t(0x8000 + (picture - 369) * 0x0841); }

// The driver counts the pass that finds the loop over: a page closed in pass n leaves n + 1.
constexpr uint32_t AfterClosing(uint32_t pass) { return pass + 1; }

// The page lies centred on the 800 x 600 screen, so its origin is at (100, 100).
constexpr float kOrigin = 100;
const QFGeoPoint2D kPictureCentre{kOrigin + 150 + kPictureW / 2.0f, kOrigin + 50 + kPictureH / 2.0f};
const QFGeoBoundingBox2D kScreenTextBox{250, 400, 550, 500};

struct KindRow {
    int32_t kind;
    int32_t picture;
    int32_t textId;
    const char16_t* text;
    const char* jingle;
};
// What each kind shows and plays: the place whose conquest it tells.
const KindRow kKinds[] = {
    {0, 369, 425, u"sportsclub", "jingle_Conquered_Sportsclub.wav"},
    {1, 371, 423, u"speakeasy", "jingle_Conquered_Speakeasy.wav"},
    {2, 370, 424, u"weaponery", "jingle_Conquered_Weaponery.wav"},
    {3, 372, 427, u"tribunal", "jingle_Conquered_Tribunal.wav"},
    {4, 373, 426, u"newspaper", "jingle_Conquered_Newspaper.wav"},
};

std::vector<uint16_t> Screen()
{
    return testsupport::ReadSurfacePixels(*QFDrawManager::GetInstance(), 0, {0, 0, 800, 600});
}
std::vector<uint16_t> Pixels(int32_t surface)
{
    return testsupport::ReadSurfacePixels(*QFDrawManager::GetInstance(), surface, {0, 0, 800, 600});
}
uint16_t At(const std::vector<uint16_t>& pixels, float x, float y)
{
    return pixels[size_t(y) * 800 + size_t(x)];
}
// Whether anything but the notice's background shows in the box.
bool AnyInk(const std::vector<uint16_t>& pixels, const QFGeoBoundingBox2D& box)
{
    for (int y = int(box.min.y); y < int(box.max.y); ++y)
        for (int x = int(box.min.x); x < int(box.max.x); ++x)
            if (At(pixels, float(x), float(y)) != kNoticeColour) return true;
    return false;
}

// The page test screen with the announcement's pictures and texts, the font table naming
// "Version" over a block font in white, and the sound system on the recording audio library
// with the five jingles in its sounds folder.
class KTMenuAnnouncementTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        m_savedSettings = g_launchSettings;
        m_here = std::make_unique<testsupport::CurrentDirIn>(files->dir.Path());

        fixtures::ResFileBuilder res;
        res.Picture(KTMenuAnnouncement::kBackground, 0,
                    fixtures::PictureRecord(Solid(600, 400, kNoticeColour), 0));
        for (const KindRow& row : kKinds)
            res.Picture(uint32_t(row.picture), 0,
                        fixtures::PictureRecord(Solid(kPictureW, kPictureH, PictureColour(row.picture)), 0));
        std::vector<std::u16string> texts(430, u"none");
        for (const KindRow& row : kKinds) texts[size_t(row.textId)] = row.text;
        res.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(files->dir / "announcements.res", res.Build());
        // The menu texts are the first file's: a manager of these alone, taken by a new input
        // thread's cursor.
        driver.reset();
        input.reset();
        files->resources.reset();
        files->resources = std::make_unique<QFResourceManager>();
        ASSERT_TRUE(files->resources->AddResourceFile(files->dir / "announcements.res"));
        input = std::make_unique<QFThreadedInput>();
        driver = std::make_unique<menutest::PageDriver>(*input, clock);

        const std::filesystem::path fonts = files->dir.Path() / "data/interface/fonts";
        std::filesystem::create_directories(fonts);
        fixtures::BitmapFontFixture font = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
        for (uint16_t& pixel : font.picture.pixels) pixel = kInk;
        testsupport::WriteFile(fonts / "version.fnt", fixtures::BitmapFontFile(font));
        testsupport::WriteFile(fonts / "fonts.cfg", "Version : version.fnt ,\r\n");
        testsupport::WriteFile(fonts / "none.cfg", "Version : , \r\n");
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\fonts.cfg"));

        g_launchSettings.soundsFolder = (files->dir.Path() / "Sounds").string();
        for (const KindRow& row : kKinds)
            fixtures::WriteToneWav((files->dir.Path() / "Sounds" / row.jingle).string(), 2205,
                                   fixtures::WavFormat{});
        ASSERT_TRUE(library.Init(44100, 32, 0));
        sound = std::make_unique<KTSound>(library);
        sound->libraryUp = true;
        sound->ResizeChannels(library.MaxChannels());
        sound->CreateSound();
    }
    void TearDown() override
    {
        if (sound) sound->DestroySound();
        sound.reset();
        KTFontManager::Instance().LoadTable("data\\interface\\fonts\\none.cfg");
        m_here.reset();
        g_launchSettings = m_savedSettings;
        MenuScreenTest::TearDown();
    }

    static fixtures::Picture565 Solid(uint16_t w, uint16_t h, uint16_t colour)
    {
        return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
    }
    // The jingle files the sound system opened so far, in order.
    std::vector<std::string> JinglesOpened() const
    {
        std::vector<std::string> names;
        for (const std::string& call : library.Calls())
            if (call.rfind("OpenStream(", 0) == 0)
                for (const KindRow& row : kKinds)
                    if (call.find(row.jingle) != std::string::npos) names.push_back(row.jingle);
        return names;
    }
    // Whether a stream was stopped or closed after the last one was opened.
    bool StreamEndedSinceLastOpened() const
    {
        const std::vector<std::string> calls = library.Calls();
        bool ended = false;
        for (const std::string& call : calls) {
            if (call.rfind("OpenStream(", 0) == 0) ended = false;
            if (call.rfind("StopStream(", 0) == 0 || call.rfind("CloseStream(", 0) == 0) ended = true;
        }
        return ended;
    }

    testsupport::CollectWarnings warnings;
    platform::FakeAudioLibrary library;
    std::unique_ptr<KTSound> sound;

private:
    KTLaunchSettings m_savedSettings;
    std::unique_ptr<testsupport::CurrentDirIn> m_here;
};

// Each kind shows its own picture and text, the text only from the first frame on, when the
// kind's jingle plays, once for the whole showing.
TEST_F(KTMenuAnnouncementTest, EachKindShowsItsPictureAndTextAndPlaysItsJingleOnce)
{
    for (const KindRow& row : kKinds) {
        SCOPED_TRACE(row.kind);
        library.ClearCalls();
        KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
        KTMenuAnnouncement page(&manager);
        ASSERT_TRUE(page.Build(row.kind));
        EXPECT_EQ(page.Kind(), row.kind);
        EXPECT_EQ(page.Text().GetRenderer().Text(), row.text);
        EXPECT_FALSE(page.Text().IsVisible());
        std::vector<std::vector<std::string>> jingles;
        std::vector<bool> textShown, inkSeen;
        uint16_t pictureCentre = 0;
        driver->onPass = [&](KTMenuManager&, uint32_t pass) {
            jingles.push_back(JinglesOpened());
            textShown.push_back(page.Text().IsVisible());
            const std::vector<uint16_t> screen = Screen();
            inkSeen.push_back(AnyInk(screen, kScreenTextBox));
            if (pass == 3) pictureCentre = At(screen, kPictureCentre.x, kPictureCentre.y);
        };
        ASSERT_TRUE(driver->Run(
            page, {PageStep::Wait(), PageStep::Wait(), PageStep::Wait(), PageStep::Press(kReturn)}));
        EXPECT_EQ(driver->Passes(), AfterClosing(4));
        const std::vector<std::string> none, once{row.jingle};
        EXPECT_EQ(jingles, (std::vector<std::vector<std::string>>{none, once, once, once, once}));
        EXPECT_EQ(textShown, (std::vector<bool>{false, true, true, true, true}));
        // Its glyphs: none over the notice before, there once the page has run.
        EXPECT_FALSE(inkSeen.front());
        EXPECT_TRUE(inkSeen.back());
        EXPECT_EQ(pictureCentre, PictureColour(row.picture));
        EXPECT_EQ(JinglesOpened(), once);
        page.RestoreBackground();
        input->ClearEvents();
    }
}

// The picture opens out from its centre by 1/50 of its size at each drawing, the opening redraw
// of the loop's two back buffers first, so that it is whole from the 48th pass on; around it the
// notice's background shows.
TEST_F(KTMenuAnnouncementTest, ThePictureGrowsFromItsCentreOverFiftyDrawings)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    KTMenuAnnouncement page(&manager);
    ASSERT_TRUE(page.Build(2));
    struct Seen {
        QFGeoBoundingBox2D box;
        std::vector<uint16_t> screen;
    };
    std::vector<Seen> seen;
    driver->onPass = [&](KTMenuManager&, uint32_t) {
        seen.push_back({page.Picture().GetRenderer().Box(), Screen()});
    };
    std::vector<PageStep> steps(52, PageStep::Wait());
    steps.push_back(PageStep::Press(kEscape));
    ASSERT_TRUE(driver->Run(page, steps));
    ASSERT_EQ(seen.size(), AfterClosing(53));
    const uint16_t colour = PictureColour(370);
    const struct {
        uint32_t passesDone;
        float width;
        float inside, outside;  // distances left of the centre: the picture's colour, the notice's
    } rows[] = {{0, 12, 0, 20},      {1, 18, 0, 20},      {23, 150, 70, 80},
                {47, 294, 140, 149}, {48, 300, 140, 151}, {52, 300, 149, 151}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.passesDone);
        const Seen& s = seen[row.passesDone];  // at the head of the next pass
        EXPECT_NEAR(s.box.max.x - s.box.min.x, row.width, 1e-3);
        EXPECT_NEAR(s.box.max.y - s.box.min.y, row.width * kPictureH / kPictureW, 1e-3);
        EXPECT_NEAR(s.box.Center().x, kPictureCentre.x, 1e-3);
        EXPECT_NEAR(s.box.Center().y, kPictureCentre.y, 1e-3);
        EXPECT_EQ(At(s.screen, kPictureCentre.x - row.inside, kPictureCentre.y), colour);
        EXPECT_EQ(At(s.screen, kPictureCentre.x - row.outside, kPictureCentre.y), kNoticeColour);
    }
    page.RestoreBackground();
}

// Only a button edge (left, right, left double) or a key pressed while the page is open closes
// it: not a key held down since before it opened (not even on its repeat pulses), not the middle
// button, not a move.
TEST_F(KTMenuAnnouncementTest, ANewKeyOrAClickClosesThePageNothingElseDoes)
{
    const std::vector<PageStep> wait30(30, PageStep::Wait());
    auto then = [](std::vector<PageStep> steps, const std::vector<PageStep>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const struct {
        const char* what;
        std::vector<PageStep> steps;
        uint32_t closingPass;
        bool heldBefore = false;  // the interface saw the space key go down before the page opened
    } rows[] = {
        {"a key pressed", {PageStep::Wait(), PageStep::Wait(), PageStep::Press(kEscape)}, 3},
        {"a key going down", {PageStep::Wait(), PageStep::HoldKey(kSpace)}, 2},
        {"a left click", {PageStep::Wait(), PageStep::ClickButton(0)}, 2},
        {"a right click", {PageStep::Wait(), PageStep::ClickButton(1)}, 2},
        {"a middle click", then({PageStep::Wait(), PageStep::ClickButton(2)}, {PageStep::Press(kReturn)}), 3},
        {"moves",
         {PageStep::MoveBy(30, 20), PageStep::MoveBy(-10, 5), PageStep::Wait(), PageStep::Press(kReturn)},
         4},
        {"a key held since before the page opened, past its repeat delay",
         then(then({PageStep::HoldKey(kSpace)}, wait30), {PageStep::Press(kReturn)}), 32, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
        KTMenuAnnouncement page(&manager);
        ASSERT_TRUE(page.Build(1));
        if (row.heldBefore) {
            uint8_t keys[256] = {};
            manager.GetUIRoot()->RouteEvent(QFMouseRecord{}, keys, 0);
            keys[kSpace] = 0x80;
            manager.GetUIRoot()->RouteEvent(QFMouseRecord{}, keys, 0);
        }
        ASSERT_TRUE(driver->Run(page, row.steps));
        EXPECT_EQ(driver->Passes(), AfterClosing(row.closingPass));
        EXPECT_EQ(manager.ListCount(), 0u);
        page.RestoreBackground();
        input->ClearEvents();
    }
}

// Two announcements of one place, run one after the other on the map's manager: each waits for
// its own key or click. A key that closed the first and is still held (past its repeat delay)
// does not close the second; a second click soon after the first (a double click) does. The
// jingle of the first goes on after its page has closed.
TEST_F(KTMenuAnnouncementTest, TwoAnnouncementsInARowEachWaitForTheirOwnKeyOrClick)
{
    const std::vector<PageStep> wait40(40, PageStep::Wait());
    std::vector<PageStep> keys{PageStep::Wait(), PageStep::HoldKey(kSpace)};
    keys.insert(keys.end(), wait40.begin(), wait40.end());
    keys.push_back(PageStep::ReleaseKey(kSpace));
    keys.push_back(PageStep::Wait());
    keys.push_back(PageStep::Press(kReturn));
    const struct {
        const char* what;
        std::vector<PageStep> steps;
        uint32_t firstEnded, secondEnded;  // the driver's passes when each Run returned
        uint16_t lastEdges;
    } rows[] = {
        {"keys", keys, AfterClosing(2), AfterClosing(45), 0},
        {"clicks",
         {PageStep::Wait(), PageStep::ClickButton(0), PageStep::Wait(), PageStep::Wait(),
          PageStep::ClickButton(0)},
         AfterClosing(2),
         AfterClosing(5),
         QFUIPointer::LeftDoubleClick},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        library.ClearCalls();
        KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
        std::vector<uint32_t> ends;
        bool jingleOnAfterFirst = false;
        ASSERT_TRUE(driver->RunLoop(
            "announcements",
            [&] {
                KTMenuAnnouncement::Run(&manager, 0);
                ends.push_back(driver->Passes());
                jingleOnAfterFirst = sound->jingle.handle != 0 && !StreamEndedSinceLastOpened();
                KTMenuAnnouncement::Run(&manager, 3);
                ends.push_back(driver->Passes());
            },
            row.steps));
        EXPECT_EQ(ends, (std::vector<uint32_t>{row.firstEnded, row.secondEnded}));
        EXPECT_TRUE(jingleOnAfterFirst) << "the first jingle plays on after its page closed";
        EXPECT_EQ(JinglesOpened(), (std::vector<std::string>{"jingle_Conquered_Sportsclub.wav",
                                                             "jingle_Conquered_Tribunal.wav"}));
        EXPECT_NE(sound->jingle.handle, 0u);
        if (row.lastEdges) {
            EXPECT_EQ(manager.GetUIRoot()->GetPointer()->Edges() & row.lastEdges, row.lastEdges);
        }
        EXPECT_EQ(manager.ListCount(), 0u);
        input->ClearEvents();
    }
}

// The page opens over a copy of the screen: outside its box the pixels are the screen's as they
// were, inside the notice's background; once it has gone the manager's background is back.
TEST_F(KTMenuAnnouncementTest, ThePageOpensOverACopyOfTheScreen)
{
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    const std::vector<uint16_t> managerBackground = Pixels(manager.Background());
    const QFGeoBoundingBox2D left(0, 0, 400, 600), right(400, 0, 800, 600);
    QFDrawManager::GetInstance()->Fill(0, &left, 0x1111, 0);
    QFDrawManager::GetInstance()->Fill(0, &right, 0x2222, 0);
    std::vector<uint16_t> during;
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        if (pass == 3) during = Screen();
    };
    ASSERT_TRUE(
        driver->RunLoop("announcement", [&] { KTMenuAnnouncement::Run(&manager, 4); },
                        {PageStep::Wait(), PageStep::Wait(), PageStep::Wait(), PageStep::Press(kReturn)}));
    ASSERT_FALSE(during.empty());
    for (auto [x, y, colour] : {std::tuple{0.f, 0.f, 0x1111},
                                {99.f, 300.f, 0x1111},
                                {300.f, 99.f, 0x1111},
                                {300.f, 500.f, 0x1111},
                                {700.f, 300.f, 0x2222},
                                {799.f, 599.f, 0x2222},
                                {500.f, 99.f, 0x2222},
                                {500.f, 500.f, 0x2222}})
        EXPECT_EQ(At(during, x, y), colour) << x << "," << y;
    for (auto [x, y] : {std::pair{100.f, 100.f}, {699.f, 499.f}, {120.f, 300.f}, {680.f, 120.f}})
        EXPECT_EQ(At(during, x, y), kNoticeColour) << x << "," << y;
    EXPECT_EQ(Pixels(manager.Background()), managerBackground);
}

// A kind outside the table shows no page, plays nothing and warns naming the kind; Build alone
// refuses it the same way and adds no control.
TEST_F(KTMenuAnnouncementTest, AnUnknownKindShowsNothingAndWarns)
{
    for (const int32_t kind : {-1, 5, 1000}) {
        SCOPED_TRACE(kind);
        warnings.Clear();
        library.ClearCalls();
        KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
        const std::vector<uint16_t> before = Pixels(manager.Background());
        ASSERT_TRUE(driver->RunLoop("announcement", [&] { KTMenuAnnouncement::Run(&manager, kind); }, {}));
        EXPECT_EQ(driver->Passes(), 0u);
        EXPECT_EQ(warnings.Count("kind " + std::to_string(kind)), 1u);
        EXPECT_EQ(Pixels(manager.Background()), before);

        KTMenuAnnouncement page(&manager);
        EXPECT_FALSE(page.Build(kind));
        EXPECT_EQ(page.ChildCount(), 0u);
        EXPECT_EQ(warnings.Count("kind " + std::to_string(kind)), 2u);
        EXPECT_TRUE(JinglesOpened().empty());
    }
}

}  // namespace
