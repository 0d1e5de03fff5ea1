/*
 * Plays a small generated clip, and files that are missing or damaged, and checks what reaches the
 * screen, the sound output and the warnings. The fixture puts a stepped clock, a draw manager, an
 * input object and a counting sound in place before each test and takes them out again afterwards.
 * Each test hooks in through the frame observer, which runs inside the playing loop: there it
 * reads the screen, queues an input event or switches the application away. What the observer
 * gathered is then compared after the player has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTCinematic.h"
#include "game/app/KTSoundOutput.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTStandIns.h"
#include "platform/PlatformClock.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/TestClip.h"

namespace {

// Sound that only counts what the video hands it.
class CountingSound : public testsupport::SilentSound, public KTSoundOutput {
public:
    // Handing out itself makes this object the output that the video's sound goes to, so the
    // counters below see it.
    KTSoundOutput* GetOutputHandle() override { return this; }
    void QueuePcm(const int16_t*, uint32_t frames, uint32_t, uint32_t) override { queued += frames; }
    void StopPcm() override { ++stops; }
    uint64_t queued = 0;
    int stops = 0;
};

// The clip's frames cycle through these, so frame 7 has colour 7 % 5 = 2, blue.
const std::vector<testclip::Rgb> kColours = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 0, 255}};
// The same colours in the same order as 16-bit 565 words: five bits red, six green, five blue.
// Full red is 0x1F << 11 = 0xF800, and magenta adds the low five bits to give 0xF81F.
const uint16_t kColours565[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0xF81F};

class CinematicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClock(&m_clock);
        // Pixels are compared as 565 words, so the format is fixed before the draw manager is
        // made.
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        m_draw = std::make_unique<QFDrawManager>();
        m_draw->Init(800, 600, 1);
        m_input = std::make_unique<QFThreadedInput>();
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
        KTSoundServices::Set(&m_sound);
        std::string error;
        // Ten frames of 64 by 32 at 25 a second: 40 ms a frame, and each of the five colours comes
        // up twice.
        ASSERT_TRUE(testclip::WriteClip(m_clip, 64, 32, 10, 25, kColours, true, error)) << error;
    }
    void TearDown() override
    {
        // The observers capture locals of the test body by reference, and those are gone by now,
        // so the hook is removed first.
        SetCinematicFrameObserver(nullptr);
        KTSoundServices::Set(nullptr);
        KTApplication::ResetFlags();
        m_input.reset();
        m_draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
        // The clock is a member of the fixture; the global pointer to it must not outlive the
        // test.
        platform::SetClock(nullptr);
    }

    // What the player sees: the primary surface, copied out.
    uint16_t ScreenPixel(int x, int y)
    {
        // A fresh surface is made and deleted for each pixel read, so reading many pixels over
        // many frames piles up no surfaces.
        const int32_t copy = m_draw->CreateSurface(800, 600, 0);
        m_draw->Blit(0, nullptr, copy, nullptr, QFBLIT_SOURCEPRIMARY);
        QFViewport v;
        m_draw->LockViewport(copy, v);
        const uint16_t p = v.PixelAt(uint16_t(x), uint16_t(y));
        m_draw->UnlockViewport(v);
        m_draw->DeleteSurface(copy);
        return p;
    }

    testsupport::ScratchDir m_dir;
    // Built from m_dir, so it must stay declared after it.
    std::string m_clip = m_dir / "intro.mkv";
    platform::SteppedClock m_clock;
    std::unique_ptr<QFDrawManager> m_draw;
    std::unique_ptr<QFThreadedInput> m_input;
    CountingSound m_sound;
};

}  // namespace

TEST_F(CinematicTest, EveryFrameIsShownAtTheTopLeftBelowTheBandInItsTime)
{
    std::vector<uint32_t> frames;
    std::vector<uint32_t> shownAt;
    SetCinematicFrameObserver([&](uint32_t frame) {
        frames.push_back(frame);
        shownAt.push_back(m_clock.TickCount());
        // The clip covers columns 0 to 63 and rows 60 to 91. Two opposite corners must have the
        // frame's colour, and the pixels just above, right of and below it must be black.
        EXPECT_EQ(ScreenPixel(0, 60), kColours565[frame % 5]) << "frame " << frame;
        EXPECT_EQ(ScreenPixel(63, 91), kColours565[frame % 5]);
        EXPECT_EQ(ScreenPixel(0, 59), 0) << "above the video stays black";
        EXPECT_EQ(ScreenPixel(64, 60), 0);
        EXPECT_EQ(ScreenPixel(0, 92), 0);
    });
    EXPECT_TRUE(PlayCinematic(m_clip));
    ASSERT_EQ(frames.size(), 10u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(frames[i], i);
    // 25 frames a second: each frame is held until the next one's time.
    for (uint32_t i = 1; i < 10; ++i) EXPECT_EQ(shownAt[i] - shownAt[i - 1], 40u);
    EXPECT_GT(m_sound.queued, 0u);
    EXPECT_EQ(m_sound.stops, 1);
}

TEST_F(CinematicTest, EscapeOrAClickStopsTheVideoWithinOneFrame)
{
    struct Case {
        const char* what;
        uint8_t type;
        QFInputRecord record;
    } cases[] = {
        {"escape", QFInputEvent::Keyboard, {1, 0x80, 0, 0}},
        {"click", QFInputEvent::Mouse, {12, 0x80, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> frames;
        SetCinematicFrameObserver([&](uint32_t frame) {
            frames.push_back(frame);
            // Queued while frame 3 is being shown, so the next pass is the first that can see it.
            // That pass still shows frame 4, which makes five frames, 0 to 4.
            if (frame == 3) m_input->QueueEvent(c.type, c.record);
        });
        // Being stopped by the player still counts as played, so the result is true.
        EXPECT_TRUE(PlayCinematic(m_clip)) << c.what;
        EXPECT_EQ(frames.size(), 5u) << c.what << ": the pass that sees it still shows its frame";
        // An event left over from this case would stop the next one early.
        m_input->ClearEvents();
    }
}

TEST_F(CinematicTest, MissingFilesPlayNothingAndDamagedOnesWarn)
{
    testsupport::CollectWarnings warnings;
    int frames = 0;
    SetCinematicFrameObserver([&](uint32_t) { ++frames; });

    PlayCinematicFile(m_dir / "nowhere.bik");
    EXPECT_TRUE(warnings.Texts().empty()) << "a video that exists nowhere is no message";

    testsupport::WriteFile(m_dir.Path() / "broken.bik", "BIKi but nothing a decoder can read");
    EXPECT_FALSE(PlayCinematic(m_dir / "broken.bik"));
    ASSERT_EQ(warnings.Texts().size(), 1u);
    EXPECT_EQ(warnings.Texts()[0], "Unable to play cinematic " + (m_dir / "broken.bik"));
    // Goes through the same failure as the direct call, hence a second warning.
    PlayCinematicFile(m_dir / "broken.bik");
    EXPECT_EQ(warnings.Texts().size(), 2u);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(ScreenPixel(400, 300), 0) << "the screen was cleared";

    // Found through a search path.
    ClearSearchPaths();
    // The bare name below has no folder, so it can be found through this path.
    AddSearchPath(m_dir.Path().string());
    PlayCinematicFile("intro.mkv");
    EXPECT_EQ(frames, 10);
    ClearSearchPaths();
}

// Away from the game, decoding waits; back again, every frame is drawn on a cleared screen.
TEST_F(CinematicTest, SwitchingAwayPausesAndTheFramesAfterItGoOnAClearedScreen)
{
    std::vector<uint32_t> frames;
    std::thread comeBack;
    std::atomic<bool> away{false};
    SetCinematicFrameObserver([&](uint32_t frame) {
        frames.push_back(frame);
        if (frame == 2) {
            // Something left in the back buffer outside the video would show on the next flip.
            QFGeoBoundingBox2D box(400, 300, 401, 301);
            // One white pixel, as the box ends before 401 and 301. It lies well outside the clip,
            // so no video frame would paint over it.
            m_draw->Fill(1, &box, 0xFFFF, 0);
            // Set before the thread starts, so its switch back to active comes after this one.
            KTApplication::SetActive(false);
            away = true;
            comeBack = std::thread([&] {
                // Waits in real time, since the pause has to be ended from outside the playing
                // thread.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                KTApplication::SetActive(true);
            });
        }
        if (frame == 3) {
            EXPECT_TRUE(away.load());
            EXPECT_EQ(ScreenPixel(400, 300), 0) << "the screen was cleared before the frame";
            EXPECT_EQ(ScreenPixel(0, 60), kColours565[3]);
        }
    });
    EXPECT_TRUE(PlayCinematic(m_clip));
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the locals it refers to go.
    comeBack.join();
    EXPECT_EQ(frames.size(), 10u);
    for (uint32_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], i) << "no frame skipped or repeated";
}
