#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFSoftwareCursor.h"
#include "QFLibNG/QFThreadedInput.h"
#include "ScreenFixture.h"
#include "tools/ResFileBuilder.h"

using screentest::Screen;

namespace {

constexpr uint16_t kBlue = 31;

// The queue of the input thread as far as the cursor sees it.
struct RecordingQueue : QFCursorQueue {
    platform::RecursiveLock lock;
    std::vector<std::pair<uint32_t, int32_t>> moves;
    int cleared = 0;
    platform::RecursiveLock& QueueLock() override { return lock; }
    void QueueCursorMove(uint32_t offset, int32_t data) override { moves.emplace_back(offset, data); }
    void ClearQueue() override { ++cleared; }
};

uint16_t Background(int x, int y) { return static_cast<uint16_t>(0x8000 | ((x * 7 + y * 13) & 0x3FFF)); }

// A 32 x 32 cursor picture: a pattern, with a pure-blue square at (8, 8)-(16, 16).
uint16_t CursorPixel(int x, int y)
{
    if (x >= 8 && x < 16 && y >= 8 && y < 16) return kBlue;
    return static_cast<uint16_t>(0x2000 + x * 64 + y);
}

enum : uint16_t { kPlain = 1, kTinted = 2, kNothing = 3, kLens = 4, kStyleZero = 5, kStyleNine = 6 };

struct CursorFixture {
    Screen screen;
    testsupport::ScratchDir dir;
    std::unique_ptr<QFResourceManager> resources;
    RecordingQueue queue;
    platform::RecursiveLock cursorLock;
    std::unique_ptr<QFSoftwareCursor> cursor;

    CursorFixture()
    {
        fixtures::Picture565 p{32, 32, std::vector<uint16_t>(32 * 32)};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) p.pixels[y * 32 + x] = CursorPixel(x, y);
        const std::string record = fixtures::PictureRecord(p, 0);
        fixtures::ResFileBuilder res;
        res.Cursor(kPlain, 1, 0, 0, 4, {record})
            .Cursor(kTinted, 2, 0, 0, 4, {record})
            .Cursor(kNothing, 3, 0, 0, 4, {record})
            .Cursor(kLens, 0x34, 0, 0, 4, {record})  // only the low four bits choose the style
            .Cursor(kStyleZero, 0, 0, 0, 4, {record})
            .Cursor(kStyleNine, 9, 0, 0, 4, {record});
        testsupport::WriteFile(dir / "cursors.res", res.Build());
        resources = std::make_unique<QFResourceManager>();
        EXPECT_TRUE(resources->AddResourceFile(dir / "cursors.res"));
        cursor = std::make_unique<QFSoftwareCursor>(queue, cursorLock);
        EXPECT_TRUE(cursor->CreateSurfaces());
        cursor->Attach(0);
        PaintBackground(true);
        PaintBackground(false);
    }
    ~CursorFixture()
    {
        cursor.reset();
        resources.reset();
    }
    void PaintBackground(bool primary)
    {
        // The primary surface is painted through the back buffer and a copy.
        QFViewport v;
        ASSERT_TRUE(screen->LockViewport(1, v));
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) v.Row(y)[x] = Background(x, y);
        screen->UnlockViewport(v);
        if (primary) screen->Blit(1, nullptr, 0, nullptr, QFBLIT_DESTPRIMARY);
    }
    void Place(float x, float y) { cursor->SetCursorPosition(QFGeoPoint2D(x, y), QFGeoVector2D(0, 0)); }
    // Every pixel of the surface is the cursor's inside the rectangle at (cx, cy) and the
    // background elsewhere.
    void ExpectCursorAt(const std::vector<uint16_t>& px, int cx, int cy, const char* what)
    {
        int wrong = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const bool in = x >= cx && x < cx + 32 && y >= cy && y < cy + 32;
                const uint16_t expected = in ? CursorPixel(x - cx, y - cy) : Background(x, y);
                if (px[size_t(y) * 800 + x] != expected && wrong++ < 4)
                    ADD_FAILURE() << what << ": (" << x << ", " << y << ") is " << px[size_t(y) * 800 + x];
            }
    }
};

}  // namespace

// A move of 2 pixels from the thread composes old and new place in the union surface and copies
// the union at once; a move far away restores the old place and draws the new one directly.
TEST(SoftwareCursor, ThreadMovesComposeThroughTheUnionWhenPlacesOverlap)
{
    CursorFixture f;
    f.cursor->SetCursor(kPlain, false);
    f.Place(100, 100);
    ASSERT_TRUE(f.cursor->DrawCursor(true));
    f.ExpectCursorAt(f.screen.Pixels(0, true), 100, 100, "first");

    f.cursor->MoveCursor(2, 0);
    ASSERT_TRUE(f.cursor->DrawCursor(true));
    const auto front = f.screen.Pixels(0, true);
    f.ExpectCursorAt(front, 102, 100, "overlapping move");
    // The union surface holds exactly the union (100, 100)-(134, 132) as now shown.
    const auto both = f.screen.Pixels(f.cursor->UnionSurface());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 34; ++x)
            ASSERT_EQ(both[size_t(y) * 110 + x], front[size_t(100 + y) * 800 + 100 + x]) << x << "," << y;
    EXPECT_EQ(f.screen.Pixels(0), [&] {  // the back buffer is not touched from the thread
        std::vector<uint16_t> b;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) b.push_back(Background(x, y));
        return b;
    }());

    f.cursor->MoveCursor(198, 0);
    ASSERT_TRUE(f.cursor->DrawCursor(true));
    f.ExpectCursorAt(f.screen.Pixels(0, true), 300, 100, "separate move");
    EXPECT_EQ(f.screen.Pixels(f.cursor->UnionSurface()), both);
}

// The position is clamped into the area, max corner exclusive.
TEST(SoftwareCursor, PositionClampedIntoTheArea)
{
    CursorFixture f;
    struct Case {
        float x, y;
        int16_t dx, dy;
        float ex, ey;
    } cases[] = {{790, 10, 15, -13, 799, 0},
                 {5, 5, -10, 700, 0, 599},
                 {400, 300, 2, -2, 402, 298},
                 {800, 0, 0, 0, 799, 0}};
    for (const Case& c : cases) {
        f.Place(c.x, c.y);
        f.cursor->MoveCursor(c.dx, c.dy);
        EXPECT_EQ(f.cursor->GetCursorPosition(), QFGeoPoint2D(c.ex, c.ey)) << c.x << "," << c.y;
    }
    f.cursor->SetCursorArea(QFGeoBoundingBox2D(100, 100, 200, 150));
    EXPECT_EQ(f.cursor->GetCursorPosition(), QFGeoPoint2D(199, 100));
}

// The kick moves the cursor and queues the moves; the recoil brings it all the way back, also
// when each step's share is a fraction of a pixel.
TEST(SoftwareCursor, RecoilReturnsTheCursorToItsPlace)
{
    for (uint16_t steps : {uint16_t(2), uint16_t(10), uint16_t(3)}) {
        CursorFixture f;
        f.cursor->SetCursor(kPlain, false);
        f.Place(400, 300);
        f.cursor->SetRecoil(1, 4, 0, steps);
        f.cursor->SetRecoilActive(true);
        f.cursor->SetRandomSource([] { return 16383; });
        f.cursor->JitterCursor();
        ASSERT_EQ(f.queue.moves.size(), 2u);
        EXPECT_EQ(f.queue.moves[0], std::make_pair(0u, 0));
        EXPECT_EQ(f.queue.moves[1], std::make_pair(4u, -4));
        EXPECT_EQ(f.cursor->GetCursorPosition(), QFGeoPoint2D(400, 296));
        f.queue.moves.clear();
        int32_t queued = 0;
        for (int i = 0; i < steps + 3; ++i) {
            ASSERT_TRUE(f.cursor->DrawCursor(false));
            for (const auto& [offset, data] : f.queue.moves) {
                EXPECT_EQ(offset, 4u);
                queued += data;
            }
            f.queue.moves.clear();
        }
        EXPECT_EQ(f.cursor->GetCursorPosition(), QFGeoPoint2D(400, 300)) << steps;
        EXPECT_EQ(queued, 4) << steps;
    }
    // Jitter of the full spread either way, and a kick that would leave the area is dropped.
    CursorFixture f;
    f.Place(400, 1);
    f.cursor->SetRecoil(2, 4, 3, 2);
    f.cursor->SetRandomSource([] { return 32767; });
    f.cursor->JitterCursor();
    ASSERT_EQ(f.queue.moves.size(), 1u);
    EXPECT_EQ(f.queue.moves[0], std::make_pair(0u, 6));
    EXPECT_EQ(f.cursor->GetCursorPosition(), QFGeoPoint2D(406, 1));
}

// Style 2 in pulse mode fills the blue area with the pulsing colour; the pulse steps only with
// main-thread paintings: 0, 10, ..., 100, 90, ..., 0, 10.
TEST(SoftwareCursor, PulseSteps)
{
    CursorFixture f;
    f.cursor->SetCursor(kTinted, false);
    f.cursor->Style().pulseMode = 1;
    f.Place(50, 50);
    std::vector<uint16_t> seen;
    for (int i = 0; i < 23; ++i) {
        const uint16_t v = f.cursor->Style().pulseValue;
        f.PaintBackground(false);
        ASSERT_TRUE(f.cursor->DrawCursor(false));
        const auto back = f.screen.Pixels(0);
        const uint16_t expected =
            static_cast<uint16_t>(((v * 31 / 100) << 11) | ((v * 60 / 100) << 5) | (v * 19 / 100));
        EXPECT_EQ(back[size_t(60) * 800 + 60], expected) << v;
        EXPECT_EQ(back[size_t(50) * 800 + 51], CursorPixel(1, 0));
        seen.push_back(f.cursor->Style().pulseValue);
    }
    const std::vector<uint16_t> expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 90, 80,
                                            70, 60, 50, 40, 30, 20, 10, 0,  10, 20,  30};
    EXPECT_EQ(seen, expected);
    ASSERT_TRUE(f.cursor->DrawCursor(true));
    ASSERT_TRUE(f.cursor->DrawCursor(true));
    EXPECT_EQ(f.cursor->Style().pulseValue, 30);
}

// Style 2 with the tint: percent 100 shows the blue area in the tint colour, percent 0 leaves
// the background; the other pixels are the cursor's.
TEST(SoftwareCursor, TintStrength)
{
    CursorFixture f;
    f.cursor->SetCursor(kTinted, false);
    f.Place(50, 50);
    f.cursor->Style().tintColour = 0x07E0;
    for (uint16_t percent : {uint16_t(100), uint16_t(0)}) {
        f.cursor->Style().tintPercent = percent;
        f.PaintBackground(false);
        ASSERT_TRUE(f.cursor->DrawCursor(false));
        const auto back = f.screen.Pixels(0);
        EXPECT_EQ(back[size_t(60) * 800 + 61], percent == 100 ? 0x07E0 : Background(61, 60)) << percent;
        EXPECT_EQ(back[size_t(70) * 800 + 70], CursorPixel(20, 20));
    }
}

// The lens level after the cursor stops at level 6: a step every third painting, up to 11, then
// down through 10 to 0, where it stays; a move of more than 3 pixels sets it back to 6.
TEST(SoftwareCursor, LensLevelSequence)
{
    CursorFixture f;
    f.cursor->SetCursor(kLens, false);
    f.Place(200, 200);
    ASSERT_TRUE(f.cursor->DrawCursor(true));  // moved from (0, 0): level 6
    EXPECT_EQ(f.cursor->Style().lensLevel, 6u);
    std::vector<uint32_t> steps;
    for (int i = 0; i < 60; ++i) {
        const uint32_t before = f.cursor->Style().lensLevel;
        ASSERT_TRUE(f.cursor->DrawCursor(i % 2 == 0));
        if (f.cursor->Style().lensLevel != before) steps.push_back(f.cursor->Style().lensLevel);
        if (i == 3) {
            EXPECT_EQ(steps.size(), 1u);  // the first step on the fourth painting
        }
    }
    const std::vector<uint32_t> expected = {7, 8, 9, 10, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(steps, expected);
    f.cursor->MoveCursor(3, 0);
    ASSERT_TRUE(f.cursor->DrawCursor(false));
    EXPECT_EQ(f.cursor->Style().lensLevel, 0u);  // 3 pixels is not a move
    f.cursor->MoveCursor(4, 0);
    ASSERT_TRUE(f.cursor->DrawCursor(false));
    EXPECT_EQ(f.cursor->Style().lensLevel, 6u);
    // The blue area shows the background magnified: no blue and no key colour is left there.
    const auto back = f.screen.Pixels(0);
    EXPECT_NE(back[size_t(212) * 800 + 219], kBlue);
    EXPECT_EQ(back[size_t(200) * 800 + 208], CursorPixel(1, 0));
}

// Styles 3, 0 and 9 paint nothing: only the restored background is left.
TEST(SoftwareCursor, StylesThatPaintNothing)
{
    for (uint16_t id : {kNothing, kStyleZero, kStyleNine}) {
        CursorFixture f;
        f.cursor->SetCursor(id, false);
        f.Place(100, 100);
        ASSERT_TRUE(f.cursor->DrawCursor(true));
        f.cursor->MoveCursor(1, 1);
        ASSERT_TRUE(f.cursor->DrawCursor(true));
        const auto front = f.screen.Pixels(0, true);
        for (int y = 95; y < 140; ++y)
            for (int x = 95; x < 140; ++x) ASSERT_EQ(front[size_t(y) * 800 + x], Background(x, y)) << id;
    }
}

// After the software cursor is switched off and on, the next thread drawing restores no old
// background (the old one belongs to another screen); the queue is emptied.
TEST(SoftwareCursor, SwitchingOnForgetsTheDrawnCursor)
{
    CursorFixture f;
    f.cursor->SetCursor(kPlain, false);
    f.Place(100, 100);
    ASSERT_TRUE(f.cursor->DrawCursor(true));
    f.cursor->SetSoftwareCursor(false);
    EXPECT_TRUE(f.cursor->DrawCursor(true));  // off: nothing drawn
    f.cursor->SetSoftwareCursor(true);
    EXPECT_EQ(f.queue.cleared, 1);
    EXPECT_FALSE(f.cursor->IsDrawn());
    f.cursor->MoveCursor(200, 0);
    ASSERT_TRUE(f.cursor->DrawCursor(true));
    const auto front = f.screen.Pixels(0, true);
    EXPECT_EQ(front[size_t(110) * 800 + 120], CursorPixel(20, 10));  // the old picture stays
    EXPECT_EQ(front[size_t(110) * 800 + 320], CursorPixel(20, 10));
    // A cursor without a frame surface draws nothing and answers false.
    f.cursor->SetCursor(999, false);
    EXPECT_FALSE(f.cursor->DrawCursor(true));
}

// The interface frame: saved under, drawn with a half-dark shadow for its blue, and the area
// saved one frame earlier restored after the flip.
TEST(SoftwareCursor, InterfaceFrameSaveDrawRestore)
{
    CursorFixture f;
    f.cursor->SetCursor(kPlain, false);
    f.Place(100, 100);
    f.cursor->SaveUnderCursor();
    f.cursor->DrawCursorNow();
    auto back = f.screen.Pixels(0);
    EXPECT_EQ(back[size_t(100) * 800 + 101], CursorPixel(1, 0));
    const uint16_t under = Background(110, 110);
    const uint16_t half = static_cast<uint16_t>(((under >> 1) & 0x7BEF));
    EXPECT_NE(back[size_t(110) * 800 + 110], kBlue);
    EXPECT_NEAR(back[size_t(110) * 800 + 110] >> 11, half >> 11, 1);
    // Next frame at another place; the restore puts back what the first frame saved.
    f.Place(300, 100);
    f.cursor->SaveUnderCursor();
    f.cursor->DrawCursorNow();
    f.cursor->RestoreUnderCursor(false);
    back = f.screen.Pixels(0);
    EXPECT_EQ(back[size_t(100) * 800 + 101], Background(101, 100));
    EXPECT_EQ(back[size_t(100) * 800 + 301], CursorPixel(1, 0));
    f.cursor->ResetSaveBoxes();
    f.PaintBackground(false);
    f.cursor->RestoreUnderCursor(false);  // nothing saved any more: nothing drawn
    EXPECT_EQ(f.screen.Pixels(0)[size_t(100) * 800 + 301], Background(301, 100));
}

// The input thread moves the cursor by a mouse record and redraws it on the front surface in
// the same pass (which it makes under the cursor lock).
TEST(SoftwareCursor, TheInputThreadDrawsItOnTheFrontSurface)
{
    using platform::InputDeviceKind;
    using platform::InputSystem;
    CursorFixture f;
    InputSystem::Get().ResetForTests();
    {
        QFInput input;
        ASSERT_TRUE(input.Init(0x45, nullptr));
        QFThreadedInput threaded;
        threaded.Cursor().Attach(0);
        threaded.Cursor().SetCursor(kPlain, false);
        threaded.SetCursorPosition(QFGeoPoint2D(100, 100));
        ASSERT_TRUE(threaded.Start());
        platform::InputDevice* mouse = InputSystem::Get().Device(InputDeviceKind::Mouse);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(mouse->IsAcquired() && input.IsAcquired())) {
            ASSERT_LT(std::chrono::steady_clock::now(), end);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mouse->Inject(platform::kMouseX, 2);
        while (threaded.EventCount() < 1) {
            ASSERT_LT(std::chrono::steady_clock::now(), end);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        {
            platform::LockGuard pass(threaded.CursorLock());
            f.ExpectCursorAt(f.screen.Pixels(0, true), 102, 100, "thread");
        }
        threaded.Stop();
    }
    InputSystem::Get().ResetForTests();
}
