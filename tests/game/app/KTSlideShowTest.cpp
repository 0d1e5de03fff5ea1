/*
 * Shows pictures from pak files on a headless 80 x 60 screen and checks the pixels, the number of
 * frames and the clock afterwards. Screen installs itself as the startup services, so window
 * messages and minimising are answered by the test, and time passes on a stepped clock. A test
 * writes a pak file into the scratch folder, queues the keys or clicks it needs, and only then
 * calls ShowPakPicture or PlaySlideShow. Results are read in two ways: Primary() copies the screen
 * as it stands, and frames holds what was presented, in order.
 */
#include "game/app/KTSlideShow.h"
#include "game/app/KTStandIns.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFViewport.h"
#include "game/app/KTApplication.h"
#include "game/app/KTStartupServices.h"
#include "game/app/KTToolbox.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisplay.h"
#include "support/TestSupport.h"
#include "tools/PakFiles.h"

namespace {

using fixtures::Picture565;

constexpr uint16_t kScreenW = 80, kScreenH = 60;
constexpr uint16_t kOld = 0x1234;  // what the screen showed before

// The pitch counts bytes and a pixel takes two, hence pitch / 2 to step a row. Padding at the row
// ends is dropped, so the result can be compared directly with a picture's own pixels.
std::vector<uint16_t> Rows(const uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height)
{
    std::vector<uint16_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(pixels[x + y * (pitch / 2)]);
    return out;
}

// The picture's part at (x0, y0) of the given size, as the screen would hold it.
std::vector<uint16_t> Part(const Picture565& p, int x0, int y0, int w, int h)
{
    std::vector<uint16_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back(p.pixels[size_t(y) * p.width + x]);
    return out;
}

// A headless screen of 80 x 60 in 5-6-5 with a stepped clock, the data folder in a scratch
// directory, every presented frame kept, and a window whose activation the test scripts.
struct Screen : KTStartupStandIn {
    // Resetting the flags leaves the game inactive, so SetActive(true) has to come after it. The
    // pixel format is set before the draw manager is made, because the expected pictures are in
    // 5-6-5.
    Screen()
    {
        platform::SetClock(&clock);
        SetSearchRoot();
        KTStartupServices::Set(this);
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
        ResetSwitchedAwayFlag();
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(kScreenW, kScreenH, 1);
        // Rows copies the pixels out, so a kept frame stays as it was whatever is drawn later.
        draw->GetDisplay()->SetPresentSink(
            [this](const uint16_t* pixels, int32_t pitch, uint16_t w, uint16_t h, platform::PixelFormat16) {
                frames.push_back(Rows(pixels, pitch, w, h));
            });
    }
    ~Screen() override
    {
        // Input and draw manager go first, while the clock, the services and the format setting
        // are still in place. The services and the clock are then taken back, because both
        // pointers lead into this object.
        input.reset();
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
        KTStartupServices::Set(nullptr);
        KTApplication::ResetFlags();
        ResetSwitchedAwayFlag();
        platform::SetClock(nullptr);
        ClearSearchPaths();
    }
    void SetSearchRoot() { AddSearchPath(dir.Path().string() + "/"); }

    // An inactive game comes back at the next message it waits for.
    bool PumpWindowMessage(bool wait) override
    {
        // A call that does not wait changes nothing. A waiting one stands for 500 ms spent away
        // and makes the game active again, so that a loop waiting for its return can end.
        if (wait) {
            ++waits;
            clock.Advance(500);
            KTApplication::SetActive(true);
        }
        return false;
    }
    // A window manager that iconifies at once: the window procedure hears the window go.
    void MinimiseWindow() override
    {
        ++minimised;
        // The game stays inactive until the next PumpWindowMessage(true).
        KTApplication::SetActive(false);
    }

    std::vector<uint16_t> Primary()
    {
        // The primary is read by way of a surface of the same size, which can be locked. Rows
        // copies the pixels before the unlock, since v.pixels is valid only while the lock is
        // held.
        const int32_t copy = draw->CreateSurface(kScreenW, kScreenH, 0);
        EXPECT_TRUE(draw->Blit(0, nullptr, copy, nullptr, QFBLIT_SOURCEPRIMARY));
        QFViewport v;
        EXPECT_TRUE(draw->LockViewport(copy, v));
        std::vector<uint16_t> out = Rows(v.pixels, v.pitch, v.width, v.height);
        draw->UnlockViewport(v);
        draw->DeleteSurface(copy);
        return out;
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
    // calling test is marked failed but runs on.
    void FillPrimary(uint16_t colour) { ASSERT_TRUE(draw->Fill(0, nullptr, colour, QFBLIT_DESTPRIMARY)); }
    void Queue(uint32_t key)
    {
        // Made at the first key, so tests that queue nothing run without an input object.
        if (!input) input = std::make_unique<QFThreadedInput>();
        QFInputRecord r;
        r.offset = key;
        // 0x80 marks a press. No release follows, so the key counts as held from then on.
        r.data = 0x80;
        ASSERT_TRUE(input->QueueEvent(QFInputEvent::Keyboard, r));
    }

    testsupport::ScratchDir dir;
    platform::SteppedClock clock;
    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<QFThreadedInput> input;
    // One entry for each present, rows packed without padding, so a frame has 80 * 60 = 4800
    // pixels.
    std::vector<std::vector<uint16_t>> frames;
    // Counts only the pumps that wait.
    int waits = 0;
    int minimised = 0;
};

// Width and height are treated separately, and one that fits starts at 0. The cut is rounded up:
// 75 rows on a screen of 60 give (75 - 60 + 1) / 2 = 8, so 8 rows go at the top and 7 at the
// bottom.
TEST(KTSlideShow, StartPictureIsCentredOrCroppedOrAtTheTopLeft)
{
    struct Case {
        uint16_t w, h;
        int x0, y0;  // of the part shown
    };
    const Case cases[] = {
        {100, 70, 10, 5},                  // larger: its centre, from ((100-80+1)/2, (70-60+1)/2)
        {81, 61, 1, 1},   {64, 48, 0, 0},  // smaller: top-left, the rest of the screen as it was
        {90, 40, 5, 0},                    // wider but lower: cut across only
        {60, 75, 0, 8},                    // higher but narrower: cut down only
        {80, 60, 0, 0},
    };
    for (const Case& c : cases) {
        // A new screen for each case, so that no pixel of the previous picture can pass for a
        // correct one.
        Screen screen;
        screen.FillPrimary(kOld);
        const Picture565 picture = fixtures::PatternPicture(c.w, c.h, c.w);
        // The small second picture is there to show that only the first in the file is drawn.
        testsupport::WriteFile(screen.dir / "Data/Interface/Start.sxt",
                               fixtures::PakFile({picture, fixtures::PatternPicture(8, 8)}));
        EXPECT_GE(ShowPakPicture("Data\\Interface\\Start.sxt", false), 2);
        const std::vector<uint16_t> shown = screen.Primary();
        const int w = std::min<int>(c.w, kScreenW), h = std::min<int>(c.h, kScreenH);
        const std::vector<uint16_t> part = Part(picture, c.x0, c.y0, w, h);
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                // Inside the shown part the pixel must come from the picture, and outside it kOld
                // must have survived: for 64 x 48, column 64 and row 48 are the first ones left
                // alone. The part is packed to w pixels a row, not to the picture's width.
                const uint16_t expected = x < w && y < h ? part[size_t(y) * w + x] : kOld;
                ASSERT_EQ(shown[size_t(y) * kScreenW + x], expected)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

// Each failed call gives -1, and every pixel still holds kOld afterwards, so the screen must not
// be blanked before a picture has been loaded.
TEST(KTSlideShow, StartPictureFailuresAreWarningsAndLeaveTheScreen)
{
    Screen screen;
    testsupport::CollectWarnings warnings;
    screen.FillPrimary(kOld);
    testsupport::WriteFile(screen.dir / "Data/Interface/Bad.sxt", "\x10\x00\x10\x00\x00\x00");
    EXPECT_EQ(ShowPakPicture("Data\\Interface\\Bad.sxt", false), -1);
    EXPECT_EQ(ShowPakPicture("Data\\Interface\\Missing.sxt", false), -1);
    EXPECT_TRUE(warnings.Saw("Unable to load picture from pak file"));
    EXPECT_EQ(screen.Primary(), std::vector<uint16_t>(size_t(kScreenW) * kScreenH, kOld));
}

TEST(KTSlideShow, StartPictureWaitsForOneInputEvent)
{
    Screen screen;
    testsupport::WriteFile(screen.dir / "Data/Interface/Start.sxt",
                           fixtures::PakFile({fixtures::PatternPicture(8, 8)}));
    // Both presses are queued before the call, so it finds its event at once. One must be left
    // over: the wait takes a single event and does not empty the queue.
    screen.Queue(57);
    screen.Queue(58);
    ShowPakPicture("Data\\Interface\\Start.sxt", true);
    EXPECT_EQ(screen.input->EventCount(), 1u);
}

// Three full-screen pictures made with different third arguments, so that a frame compared with
// pictures[i] also tells which picture it was.
struct Show {
    std::vector<Picture565> pictures{fixtures::PatternPicture(kScreenW, kScreenH, 1),
                                     fixtures::PatternPicture(kScreenW, kScreenH, 2),
                                     fixtures::PatternPicture(kScreenW, kScreenH, 3)};
    void WriteTo(Screen& screen) const
    {
        // Tests pass PlaySlideShow the bare file name, so the folder Data/Interface is added by
        // the show.
        testsupport::WriteFile(screen.dir / "Data/Interface/show.pak", fixtures::PakFile(pictures));
    }
};

const std::vector<uint16_t> kBlack(size_t(kScreenW) * kScreenH, 0);

TEST(KTSlideShow, PlaysEachPictureForItsSecondsAfterOneBlackFlip)
{
    Screen screen;
    Show show;
    show.WriteTo(screen);
    PlaySlideShow("show.pak", 2);
    ASSERT_EQ(screen.frames.size(), 4u);
    EXPECT_EQ(screen.frames[0], kBlack);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(screen.frames[i + 1], show.pictures[i].pixels) << i;
    // Each picture stays until more than its 2 seconds have passed.
    EXPECT_GT(screen.clock.TickCount(), 3u * 2000u);
    // Together with the line above, the whole show must end between 6000 and 6300 ms, which leaves
    // 100 ms of slack for each picture on average.
    EXPECT_LT(screen.clock.TickCount(), 3u * 2100u);
}

TEST(KTSlideShow, KeysAndClicksEndPicturesAndEscapeEndsTheShow)
{
    struct Case {
        uint32_t key;
        size_t frames;  // presented, the black one included
    };
    // A key held stays down through the show: a letter skips every picture, Escape stops.
    const Case cases[] = {{30, 4}, {2, 4}, {254, 4}, {1, 2}};
    for (const Case& c : cases) {
        Screen screen;
        Show show;
        show.WriteTo(screen);
        screen.Queue(c.key);
        PlaySlideShow("show.pak", 4);
        // A skipped picture is still presented once, hence 1 + 3 = 4 frames. Escape ends the show
        // during the first picture, hence 1 + 1 = 2.
        EXPECT_EQ(screen.frames.size(), c.frames) << c.key;
        // At 4 seconds a picture the full show would take over 12000 ms, so staying below 100
        // means that no picture was waited out.
        EXPECT_LT(screen.clock.TickCount(), 100u) << c.key;
    }
    Screen screen;
    Show show;
    show.WriteTo(screen);
    // Queue() posts keyboard records only, so the click needs the input object made here. The
    // button is never released and skips all three pictures, as a held letter does.
    screen.input = std::make_unique<QFThreadedInput>();
    QFInputRecord click;
    click.offset = platform::kMouseButton0;
    click.data = 0x80;
    ASSERT_TRUE(screen.input->QueueEvent(QFInputEvent::Mouse, click));
    PlaySlideShow("show.pak", 4);
    EXPECT_EQ(screen.frames.size(), 4u);
}

// Had the 500 ms away been added on top, the show would last at least 3 * 1000 + 500 = 3500 ms,
// above the limit of 3300 checked at the end.
TEST(KTSlideShow, SwitchingAwayRedrawsThePictureAndCountsTheTimeAway)
{
    Screen screen;
    Show show;
    show.WriteTo(screen);
    screen.Queue(56);  // Alt
    screen.Queue(15);  // Tab
    PlaySlideShow("show.pak", 1);
    // Neither key is ever released, yet the window must be minimised once and waited for once.
    EXPECT_EQ(screen.minimised, 1);
    EXPECT_EQ(screen.waits, 1);
    // Black, the first picture twice, then the second and the third: 1 + 2 + 1 + 1 = 5.
    ASSERT_EQ(screen.frames.size(), 5u);
    EXPECT_EQ(screen.frames[1], show.pictures[0].pixels);
    EXPECT_EQ(screen.frames[2], show.pictures[0].pixels);  // the redraw on coming back
    EXPECT_EQ(screen.frames[3], show.pictures[1].pixels);
    // The first picture's second went by partly while away (500 ms of it).
    EXPECT_LT(screen.clock.TickCount(), 3u * 1100u);
}

TEST(KTSlideShow, AnEmptyShowOnlyBlanksAndAMissingOneIsFatal)
{
    Screen screen;
    // A file of no bytes counts as a show without pictures: the black frame is presented and the
    // call returns.
    testsupport::WriteFile(screen.dir / "Data/Interface/empty.pak", "");
    PlaySlideShow("empty.pak", 4);
    EXPECT_EQ(screen.frames, (std::vector<std::vector<uint16_t>>{kBlack}));

    // From here on a fatal report arrives as an exception, so the missing file can be checked
    // without ending the test program.
    testsupport::FatalThrows fatal;
    EXPECT_THROW(PlaySlideShow("none.pak", 4), testsupport::FatalReport);
}

TEST(KTSlideShow, ADamagedRecordEndsTheShowWithAWarning)
{
    Screen screen;
    testsupport::CollectWarnings warnings;
    Show show;
    // The first record is whole; the second announces 9000 bytes of data and carries 2. The
    // picture already read is still shown, so there are 1 + 1 = 2 frames.
    std::string bytes =
        fixtures::PakFile({show.pictures[0]}) + fixtures::RawPictureRecord(kScreenW, kScreenH, 0, 9000, "xx");
    testsupport::WriteFile(screen.dir / "Data/Interface/bad.pak", bytes);
    PlaySlideShow("bad.pak", 1);
    EXPECT_EQ(screen.frames.size(), 2u);
    EXPECT_TRUE(warnings.Saw("bad.pak"));
}

// 38020 x 56483 x 2 bytes wraps to 24 in 32 bits: such a record is refused before a surface of
// it is made, by the start picture and by the show.
TEST(KTSlideShow, APictureBeyondTheLimitIsRefused)
{
    Screen screen;
    testsupport::CollectWarnings warnings;
    screen.FillPrimary(kOld);
    // The full product is 4294967320 bytes. The record carries exactly the 24 that remain after
    // wrapping, so a size check done in 32 bits would accept it.
    const std::string huge = fixtures::RawPictureRecord(38020, 56483, 0, 24, std::string(24, '\x11'));
    testsupport::WriteFile(screen.dir / "Data/Interface/Huge.sxt", huge);
    EXPECT_EQ(ShowPakPicture("Data\\Interface\\Huge.sxt", false), -1);
    EXPECT_TRUE(warnings.Saw("Unable to load picture from pak file"));
    EXPECT_EQ(screen.Primary(), std::vector<uint16_t>(size_t(kScreenW) * kScreenH, kOld));

    Show show;
    testsupport::WriteFile(screen.dir / "Data/Interface/huge.pak",
                           fixtures::PakFile({show.pictures[0]}) + huge);
    // Emptied so that the count below covers the show alone.
    screen.frames.clear();
    PlaySlideShow("huge.pak", 1);
    // The good picture ahead of the huge one is still shown, and the show ends there.
    ASSERT_EQ(screen.frames.size(), 2u);
    EXPECT_EQ(screen.frames[1], show.pictures[0].pixels);
    EXPECT_TRUE(warnings.Saw("larger than the largest allowed"));
}

}  // namespace
