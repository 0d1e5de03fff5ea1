#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformEvent.h"
#include "platform/PlatformLock.h"
#include "support/TestSupport.h"

using platform::DisplayCall;
using platform::DisplayResult;
using platform::PixelFormat16;

namespace {

constexpr uint16_t kW = 80, kH = 60;
constexpr uint16_t kBackground = 0x0001;
constexpr uint16_t kInk = 0xA5A5;

struct Manager {
    explicit Manager(PixelFormat16 format, uint16_t w = kW, uint16_t h = kH)
    {
        QFDrawManager::SetPixelFormatSetting(format);
        dm = std::make_unique<QFDrawManager>();
        dm->Init(w, h, 1);
    }
    ~Manager() { QFDrawManager::ClearPixelFormatSetting(); }
    QFDrawManager* operator->() { return dm.get(); }
    std::unique_ptr<QFDrawManager> dm;
};

std::vector<uint16_t> Pixels(QFDrawManager& dm, int32_t id, uint32_t flags = 0)
{
    // The primary surface can only be read by copying it out.
    if (flags & QFBLIT_SOURCEPRIMARY) {
        const int32_t copy = dm.CreateSurface(dm.GetWidth(), dm.GetHeight(), 0);
        EXPECT_TRUE(dm.Blit(0, nullptr, copy, nullptr, QFBLIT_SOURCEPRIMARY));
        std::vector<uint16_t> out = Pixels(dm, copy);
        dm.DeleteSurface(copy);
        return out;
    }
    QFViewport v;
    EXPECT_TRUE(dm.LockViewport(id, v));
    std::vector<uint16_t> out;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) out.push_back(v.PixelAt(x, y));
    dm.UnlockViewport(v);
    return out;
}

void Paint(QFDrawManager& dm, int32_t id, uint16_t (*f)(int x, int y))
{
    QFViewport v;
    ASSERT_TRUE(dm.LockViewport(id, v));
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) *v.PixelAddress(QFGeoPoint2D(x + 0.75f, y + 0.25f)) = f(x, y);
    dm.UnlockViewport(v);
}

struct Rect {
    int x0, y0, x1, y1;
};

// Every pixel inside one of the rectangles has the ink, every other one the background.
void ExpectInk(const std::vector<uint16_t>& pixels, int w, int h, const std::vector<Rect>& inked,
               const char* what)
{
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool in = false;
            for (const Rect& r : inked) in = in || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
            const uint16_t expected = in ? kInk : kBackground;
            if (pixels[y * w + x] != expected && wrong++ < 5)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << pixels[y * w + x];
        }
}

class DrawManagerFormats : public ::testing::TestWithParam<PixelFormat16> {};

}  // namespace

// Ids: 0 and 1 from Init, created ids from 2, a failure gives -1 and costs no id, ids are
// never reused, the main surfaces cannot be deleted, and the pixel format decides depth, format
// code and the default key.
TEST_P(DrawManagerFormats, SurfaceIdsAndPixelFormat)
{
    const bool is565 = GetParam() == PixelFormat16::Rgb565;
    Manager dm(GetParam());
    testsupport::CollectWarnings warnings;
    EXPECT_TRUE(dm->IsInitialised());
    EXPECT_EQ(dm->GetBitDepth(), is565 ? 16 : 15);
    EXPECT_EQ(dm->GetPixelFormatCode(), is565 ? 0x20000u : 0x10000u);
    if (is565)
        EXPECT_EQ(g_QFPixelMask565, 0x1F001F001F801F00ull);
    else
        EXPECT_EQ(g_QFPixelMask555, 0x1F001F001F001F00ull);
    EXPECT_EQ(dm->GetSurface(0), dm->GetSurface(1));  // id 0 names the back buffer
    EXPECT_EQ(dm->GetSurfaceWidth(0), kW);
    EXPECT_EQ(dm->GetSurfaceHeight(1), kH);
    EXPECT_EQ(dm->GetColorKey(0), is565 ? 0x07C0 : 0x03E0);

    EXPECT_EQ(dm->CreateSurface(10, 5, 0), 2);
    dm->GetDisplay()->InjectFault(DisplayCall::CreateSurface, DisplayResult::Generic);
    EXPECT_EQ(dm->CreateSurface(10, 5, 0), -1);
    EXPECT_TRUE(warnings.Saw("Unable to create a directX surface DDERR_GENERIC"));
    EXPECT_EQ(dm->CreateSurface(10, 5, 0), 3);
    EXPECT_EQ(dm->GetColorKey(3), is565 ? 0x07C0 : 0x03E0);
    EXPECT_TRUE(dm->SetColorKey(3, 0x1234));
    EXPECT_EQ(dm->GetColorKey(3), 0x1234);
    EXPECT_EQ(dm->GetSurface(3)->ColorKey(), 0x1234);
    EXPECT_EQ(dm->GetSurfaceSize(3), QFGeoVector2D(10, 5));

    EXPECT_TRUE(dm->DeleteSurface(2));
    warnings.Clear();
    EXPECT_EQ(dm->GetSurfaceWidth(2), 0);
    EXPECT_TRUE(warnings.Saw("Trying to access an inexisting surface"));
    EXPECT_FALSE(dm->DeleteSurface(2));
    EXPECT_TRUE(warnings.Saw("The surface you try to delete does not exist (2)!"));
    EXPECT_EQ(dm->CreateSurface(10, 5, 0), 4);
    for (int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        testsupport::ExpectFatal([&] { dm->DeleteSurface(id); },
                                 "You tried to delete the main surface and this is WRONG !");
    }
    EXPECT_NE(dm->GetSurface(1), nullptr);

    // The same size again changes nothing; a new one replaces ids 0 and 1 only, cleared to black.
    platform::DisplaySurface* back = dm->GetSurface(1);
    EXPECT_FALSE(dm->SetResolution(kW, kH, 16));
    EXPECT_EQ(dm->GetSurface(1), back);
    EXPECT_TRUE(dm->SetResolution(64, 48, 16));
    EXPECT_EQ(dm->GetSurfaceWidth(0), 64);
    EXPECT_EQ(dm->GetSurfaceHeight(1), 48);
    EXPECT_EQ(dm->GetSurfaceWidth(3), 10);
    EXPECT_EQ(Pixels(*dm.dm, 1), std::vector<uint16_t>(64 * 48, 0));
    QFViewport v;
    EXPECT_TRUE(dm->LockViewport(3, v));  // restored after the mode change
    EXPECT_GT(v.pitch, v.width * 2);
    EXPECT_EQ(v.bitDepth, is565 ? 16 : 15);
    EXPECT_EQ(v.colourKey, 0x1234);
    EXPECT_TRUE(dm->UnlockViewport(v));
    EXPECT_EQ(v.locked, 0);
    EXPECT_EQ(dm->CreateSurface(10, 5, 0), 5);
}

// Fills, lines and frames on exact pixels, cut at the surface's edges.
TEST_P(DrawManagerFormats, FillsLinesAndFramesOnExactPixels)
{
    Manager dm(GetParam());
    testsupport::CollectWarnings warnings;
    struct Case {
        const char* what;
        std::function<bool(QFDrawManager&)> draw;
        bool result;
        std::vector<Rect> inked;
    };
    using B = QFGeoBoundingBox2D;
    using P = QFGeoPoint2D;
    const std::vector<Case> cases = {
        {"fill",
         [](QFDrawManager& m) {
             B b(2, 3, 5, 7);
             return m.Fill(0, &b, kInk, 0);
         },
         true,
         {{2, 3, 5, 7}}},
        {"fill over the top left",
         [](QFDrawManager& m) {
             B b(-5, -5, 3, 2);
             return m.Fill(0, &b, kInk, 0);
         },
         true,
         {{0, 0, 3, 2}}},
        {"fill over the bottom right",
         [](QFDrawManager& m) {
             B b(70, 50, 100, 100);
             return m.Fill(0, &b, kInk, 0);
         },
         true,
         {{70, 50, 80, 60}}},
        {"fill off the surface",
         [](QFDrawManager& m) {
             B b(90, 0, 100, 10);
             return m.Fill(0, &b, kInk, 0);
         },
         false,
         {}},
        {"fill of no width",
         [](QFDrawManager& m) {
             B b(5, 5, 5.5f, 10);
             return m.Fill(0, &b, kInk, 0);
         },
         false,
         {}},
        {"fill of everything",
         [](QFDrawManager& m) { return m.Fill(0, nullptr, kInk, 0); },
         true,
         {{0, 0, kW, kH}}},
        {"fill of the primary",
         [](QFDrawManager& m) { return m.Fill(0, nullptr, kInk, QFBLIT_DESTPRIMARY); },
         true,
         {}},
        {"diagonal line",
         [](QFDrawManager& m) { return m.DrawLine(0, P(0, 0), P(10, 10), kInk); },
         true,
         {{0, 0, 1, 1},
          {1, 1, 2, 2},
          {2, 2, 3, 3},
          {3, 3, 4, 4},
          {4, 4, 5, 5},
          {5, 5, 6, 6},
          {6, 6, 7, 7},
          {7, 7, 8, 8},
          {8, 8, 9, 9},
          {9, 9, 10, 10},
          {10, 10, 11, 11}}},
        {"point",
         [](QFDrawManager& m) { return m.DrawLine(0, P(5, 5), P(5, 5), kInk); },
         true,
         {{5, 5, 6, 6}}},
        {"flat line, drawn right to left",
         [](QFDrawManager& m) { return m.DrawLine(0, P(10, 5), P(0, 0), kInk); },
         true,
         {{0, 0, 2, 1}, {2, 1, 4, 2}, {4, 2, 6, 3}, {6, 3, 8, 4}, {8, 4, 10, 5}, {10, 5, 11, 6}}},
        // The steep step takes the x difference itself: the line ends a column short.
        {"steep line",
         [](QFDrawManager& m) { return m.DrawLine(0, P(0, 0), P(3, 10), kInk); },
         true,
         {{0, 0, 1, 4}, {1, 4, 2, 8}, {2, 8, 3, 11}}},
        {"line leaving the surface",
         [](QFDrawManager& m) { return m.DrawLine(0, P(75, 30), P(90, 30), kInk); },
         true,
         {{75, 30, 80, 31}}},
        {"line from negative coordinates",
         [](QFDrawManager& m) { return m.DrawLine(0, P(-3, 2), P(4, 2), kInk); },
         true,
         {{0, 2, 5, 3}}},
        {"frame",
         [](QFDrawManager& m) {
             B b(10, 10, 20, 20);
             return m.DrawFrame(0, b, kInk, 0);
         },
         true,
         {{10, 10, 20, 11}, {10, 20, 20, 21}, {10, 10, 11, 20}, {20, 10, 21, 20}}},
        {"frame cut on the left",
         [](QFDrawManager& m) {
             B b(-5, 10, 20, 20);
             return m.DrawFrame(0, b, kInk, 0);
         },
         true,
         {{0, 10, 20, 11}, {0, 20, 20, 21}, {20, 10, 21, 20}}},
        {"frame with a fractional left",
         [](QFDrawManager& m) {
             B b(10.5f, 10, 20, 20);
             return m.DrawFrame(0, b, kInk, 0);
         },
         true,
         {{10, 10, 20, 11}, {10, 20, 20, 21}, {20, 10, 21, 20}}},
        {"frame on the bottom right edges",
         [](QFDrawManager& m) {
             B b(70, 50, 80, 60);
             return m.DrawFrame(0, b, kInk, 0);
         },
         true,
         {{70, 50, 80, 51}, {70, 50, 71, 60}}},
        {"frame touching the screen from below",
         [](QFDrawManager& m) {
             B b(10, 60, 20, 70);
             return m.DrawFrame(0, b, kInk, 0);
         },
         true,
         {}},
        {"frame off the screen",
         [](QFDrawManager& m) {
             B b(100, 10, 120, 20);
             return m.DrawFrame(0, b, kInk, 0);
         },
         false,
         {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dm->Fill(0, nullptr, kBackground, 0));
        ASSERT_TRUE(dm->Fill(0, nullptr, kBackground, QFBLIT_DESTPRIMARY));
        EXPECT_EQ(c.draw(*dm.dm), c.result) << c.what;
        ExpectInk(Pixels(*dm.dm, 0), kW, kH, c.inked, c.what);
    }
    EXPECT_EQ(Pixels(*dm.dm, 0, QFBLIT_SOURCEPRIMARY), std::vector<uint16_t>(kW * kH, kBackground));
    EXPECT_TRUE(dm->Fill(0, nullptr, kInk, QFBLIT_DESTPRIMARY));
    EXPECT_EQ(Pixels(*dm.dm, 0, QFBLIT_SOURCEPRIMARY), std::vector<uint16_t>(kW * kH, kInk));
    EXPECT_TRUE(warnings.Saw("Error during the fill DxErr = DDERR_INVALIDRECT"));

    // A frame on a surface smaller than the screen stays on it.
    const int32_t small = dm->CreateSurface(20, 20, 0);
    ASSERT_TRUE(dm->Fill(small, nullptr, kBackground, 0));
    EXPECT_TRUE(dm->DrawFrame(small, B(5, 5, 30, 30), kInk, 0));
    ExpectInk(Pixels(*dm.dm, small), 20, 20, {{5, 5, 20, 6}, {5, 5, 6, 20}}, "frame on a small surface");
}

// Keyed blits leave the destination under key-coloured source pixels; stretched blits take the
// nearest pixel; blits hanging over an edge are cut on both surfaces.
TEST_P(DrawManagerFormats, KeyedStretchedAndClippedBlits)
{
    Manager dm(GetParam());
    testsupport::CollectWarnings warnings;
    const uint16_t key = dm->GetColorKey(0);
    const int32_t src = dm->CreateSurface(10, 10, 0);
    static uint16_t s_key;
    s_key = key;
    Paint(*dm.dm, src,
          [](int x, int y) { return (x + y) % 3 == 0 ? s_key : static_cast<uint16_t>(100 + y * 10 + x); });
    auto source = [&](int x, int y) {
        return (x + y) % 3 == 0 ? key : static_cast<uint16_t>(100 + y * 10 + x);
    };

    struct Case {
        const char* what;
        QFGeoBoundingBox2D s, d;
        uint32_t flags;
        bool result;
        // Which source pixel lands on a destination pixel, or -1 for none.
        std::function<std::pair<int, int>(int x, int y)> from;
    };
    const std::vector<Case> cases = {
        {"keyed",
         {0, 0, 10, 10},
         {5, 6, 15, 16},
         QFBLIT_COLORKEY,
         true,
         [](int x, int y) {
             return std::pair{x - 5, y - 6};
         }},
        {"stretched twice",
         {0, 0, 10, 10},
         {0, 0, 20, 20},
         0,
         true,
         [](int x, int y) {
             return std::pair{x / 2, y / 2};
         }},
        {"shrunk by half, keyed",
         {0, 0, 10, 10},
         {30, 30, 35, 35},
         QFBLIT_COLORKEY,
         true,
         [](int x, int y) {
             return std::pair{(x - 30) * 2 + 1, (y - 30) * 2 + 1};
         }},
        {"over the bottom right",
         {0, 0, 10, 10},
         {75, 55, 85, 65},
         0,
         true,
         [](int x, int y) {
             return std::pair{x - 75, y - 55};
         }},
        {"from beyond the source",
         {-4, -2, 6, 8},
         {0, 0, 10, 10},
         0,
         true,
         [](int x, int y) {
             return std::pair{x - 4, y - 2};
         }},
        {"off the destination", {0, 0, 10, 10}, {90, 0, 100, 10}, 0, false, nullptr},
        {"of no height", {0, 0, 10, 0}, {0, 0, 10, 10}, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dm->Fill(0, nullptr, kBackground, 0));
        EXPECT_EQ(dm->Blit(src, &c.s, 0, &c.d, c.flags), c.result) << c.what;
        const std::vector<uint16_t> out = Pixels(*dm.dm, 0);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = c.result && x >= std::max<int>(c.d.min.x, 0) &&
                                    x < std::min<int>(c.d.max.x, kW) && y >= std::max<int>(c.d.min.y, 0) &&
                                    y < std::min<int>(c.d.max.y, kH);
                uint16_t expected = kBackground;
                if (inside) {
                    const auto [sx, sy] = c.from(x, y);
                    if (sx >= 0 && sy >= 0 && sx < 10 && sy < 10) {
                        const uint16_t v = source(sx, sy);
                        if (!(c.flags & QFBLIT_COLORKEY) || v != key) expected = v;
                    }
                }
                if (out[y * kW + x] != expected && wrong++ < 5)
                    ADD_FAILURE() << c.what << ": (" << x << ", " << y << ") is " << out[y * kW + x]
                                  << " not " << expected;
            }
    }
    EXPECT_TRUE(warnings.Saw("Error during the blit DxErr = DDERR_INVALIDRECT"));
    warnings.Clear();
    EXPECT_FALSE(dm->Blit(99, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(dm->Blit(src, nullptr, 99, nullptr, 0));
    EXPECT_EQ(warnings.Texts(), (std::vector<std::string>{"Invalid surface for the blit (Source)",
                                                          "Invalid surface for the blit (Destination)"}));
}

INSTANTIATE_TEST_SUITE_P(BothPixelFormats, DrawManagerFormats,
                         ::testing::Values(PixelFormat16::Rgb565, PixelFormat16::Rgb555),
                         [](const auto& test) {
                             return test.param == PixelFormat16::Rgb565 ? "Rgb565" : "Rgb555";
                         });

TEST(DrawManager, ClipToScreenMovesBothBoxes)
{
    Manager dm(PixelFormat16::Rgb565, 640, 480);
    struct Case {
        QFGeoBoundingBox2D d, s, dOut, sOut;
    } cases[] = {
        {{-10, -5, 50, 50}, {0, 0, 60, 55}, {0, 0, 50, 50}, {10, 5, 60, 55}},
        {{600, 0, 700, 20}, {0, 0, 100, 20}, {600, 0, 640, 20}, {0, 0, 40, 20}},
        {{700, 10, 750, 20},
         {0, 0, 50, 10},
         {700, 10, 640, 20},
         {0, 0, -60, 10}},  // wholly off: min beyond max
    };
    for (Case& c : cases) {
        EXPECT_TRUE(dm->ClipToScreen(c.d, c.s));
        EXPECT_TRUE(c.d.min == c.dOut.min && c.d.max == c.dOut.max && c.d.valid);
        EXPECT_TRUE(c.s.min == c.sOut.min && c.s.max == c.sOut.max && c.s.valid);
    }
}

// After a flip the back buffer holds the frame before; the console overlay covers the frame that
// is presented, and the back buffer the game draws into next does not carry it.
TEST(DrawManager, FlipExchangesFramesAndLaysTheConsoleOverThePresentedOne)
{
    Manager dm(PixelFormat16::Rgb565);
    ASSERT_TRUE(dm->Fill(0, nullptr, 0x1111, 0));
    ASSERT_TRUE(dm->Flip());
    ASSERT_TRUE(dm->Fill(0, nullptr, 0x2222, 0));
    ASSERT_TRUE(dm->Flip());
    EXPECT_EQ(Pixels(*dm.dm, 0), std::vector<uint16_t>(kW * kH, 0x1111));
    EXPECT_EQ(Pixels(*dm.dm, 0, QFBLIT_SOURCEPRIMARY), std::vector<uint16_t>(kW * kH, 0x2222));

    platform::SteppedClock clock;
    platform::SetClock(&clock);
    EXPECT_TRUE(dm->OpenConsole(QFGeoBoundingBox2D(0, 0, kW, kH)));
    EXPECT_EQ(clock.TickCount(), 1000u);  // the console waits a second before it opens
    platform::SetClock(nullptr);
    const int32_t console = dm->GetConsoleSurfaceId();
    EXPECT_GT(console, 1);
    EXPECT_FALSE(dm->OpenConsole(QFGeoBoundingBox2D(0, 0, 10, 10)));
    EXPECT_EQ(dm->GetConsoleSurfaceId(), console);
    EXPECT_EQ(dm->GetConsoleLineHeight(), 12);
    EXPECT_EQ(dm->GetConsoleArea().max.x, kW);
    ASSERT_NE(dm->GetConsoleFixedFont(), nullptr);

    // Console text through a device context of the console surface.
    ASSERT_TRUE(dm->Fill(console, nullptr, 0, 0));
    platform::GdiContext* dc = nullptr;
    ASSERT_TRUE(dm->GetDC(console, dc));
    dc->SelectFont(dm->GetConsoleFixedFont());
    dc->SetTextColor(0xFFFFFF);
    dc->SetOpaqueBackground(false);
    dc->SetVerticalAlign(platform::TextVerticalAlign::Bottom);
    EXPECT_TRUE(dc->TextOut(2, 40, "> help"));
    ASSERT_TRUE(dm->ReleaseDC(console, dc));

    const std::vector<uint16_t> consolePixels = Pixels(*dm.dm, console);
    EXPECT_NE(std::count(consolePixels.begin(), consolePixels.end(), 0xFFFF), 0);
    dm->ShowConsole(true);
    ASSERT_TRUE(dm->Fill(0, nullptr, 0x3333, 0));
    const uint64_t shown = dm->GetWindow()->PresentedCount();
    ASSERT_TRUE(dm->Flip());
    EXPECT_EQ(Pixels(*dm.dm, 0, QFBLIT_SOURCEPRIMARY), consolePixels);
    EXPECT_EQ(Pixels(*dm.dm, 0), std::vector<uint16_t>(kW * kH, 0x2222));

    // And so does the window.
    ASSERT_TRUE(dm->GetWindow()->WaitPresented(shown + 1, 5000));
    std::vector<uint32_t> out;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(dm->GetWindow()->ReadBack(out, w, h));
    const platform::DisplayRect r = platform::LetterboxRect(w, h, kW, kH);
    const int scale = r.Width() / kW;
    int white = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t px = out[(r.top + y * scale) * w + r.left + x * scale] & 0xFFFFFF;
            const uint16_t want = consolePixels[y * kW + x];
            EXPECT_EQ(px, want == 0xFFFF ? 0xFFFFFFu : 0u) << x << "," << y;
            white += px == 0xFFFFFF;
        }
    EXPECT_GT(white, 10);
}

// Every injected failure runs its recovery path.
namespace {

// One injected failure from a fresh manager with one 8 x 8 surface.
struct FaultRig {
    Manager dm{PixelFormat16::Rgb565};
    platform::Display& display = *dm->GetDisplay();
    int32_t s = dm->CreateSurface(8, 8, 0);
    testsupport::CollectWarnings warnings;
};

// Locks and unlocks the surface from another thread: a lock left held by the failure hangs here.
bool OtherThreadLocks(FaultRig& rig)
{
    bool locked = false, unlocked = false;
    std::thread other([&] {
        QFViewport w;
        locked = rig.dm->LockViewport(rig.s, w);
        unlocked = locked && rig.dm->UnlockViewport(w);
    });
    other.join();
    return locked && unlocked;
}

bool LockAndUnlock(FaultRig& rig)
{
    QFViewport v;
    return rig.dm->LockViewport(rig.s, v) && rig.dm->Unlock(rig.s);
}

}  // namespace

// Each row: the fault, the call that meets it, its result, the one report it gives (none when
// empty) and the recovery that must then succeed with no further report.
TEST(DrawManager, InjectedFailuresAndTheirRecovery)
{
    using Step = std::function<bool(FaultRig&)>;
    struct Row {
        const char* name;
        std::function<void(FaultRig&)> fault;
        Step call;
        bool result;
        std::string warning;
        Step recovery;
    };
    const auto lock = [](FaultRig& r) {
        QFViewport v;
        return r.dm->LockViewport(r.s, v);
    };
    const auto blit = [](FaultRig& r) { return r.dm->Blit(r.s, nullptr, 0, nullptr, 0); };
    const auto fill = [](FaultRig& r) { return r.dm->Fill(r.s, nullptr, 0, 0); };
    const auto restore = [](FaultRig& r) { return r.dm->Restore(); };
    const std::vector<Row> rows = {
        // A lost surface: the lock fails silently and restores it, so the next lock works.
        {"lost surface, lock", [](FaultRig& r) { r.display.LoseSurfaces(); }, lock, false, "", LockAndUnlock},
        {"lost surface, blit", [](FaultRig& r) { r.display.LoseSurfaces(); }, blit, false, "", blit},
        // The fill does not restore: it reports, and the restore is the caller's.
        {"lost surface, fill", [](FaultRig& r) { r.display.LoseSurfaces(); }, fill, false,
         "Error during the fill DxErr = DDERR_SURFACELOST",
         [](FaultRig& r) { return r.dm->Restore() && r.dm->Fill(r.s, nullptr, 0, 0); }},
        // A lost flip still succeeds for the caller, restores the chain and reports.
        {"lost surface, flip", [](FaultRig& r) { r.display.LoseSurfaces(); },
         [](FaultRig& r) { return r.dm->Flip(); }, true, "Flip Error : DDERR_SURFACELOST",
         [](FaultRig& r) { return !r.dm->GetSurface(0)->IsLost() && r.dm->Flip(); }},
        // Restore sets the mode again and then restores every surface.
        {"lost mode", [](FaultRig& r) { r.display.LoseMode(); }, restore, true, "",
         [](FaultRig& r) { return r.display.ModeWidth() == kW && LockAndUnlock(r); }},
        // Exclusive mode not regained is reported; the mode refused again is fatal.
        {"lost mode, exclusive mode and the mode refused",
         [](FaultRig& r) {
             r.display.LoseMode();
             r.display.InjectFault(DisplayCall::SetCooperativeLevel, DisplayResult::Generic);
             r.display.InjectFault(DisplayCall::SetDisplayMode, DisplayResult::InvalidMode);
         },
         [](FaultRig& r) {
             testsupport::FatalThrows fatal;
             try {
                 r.dm->Restore();
             } catch (const testsupport::FatalReport& report) {
                 return report.format != "Unable to set the display resolution DxERR=%s resolution( %d, %d )";
             }
             return true;
         },
         false, "Unable to switch back to exclusive mode DxERR=DDERR_GENERIC", restore},
        // A mode that keeps getting lost: Restore gives up after a bounded number of rounds.
        {"mode lost at every restore",
         [](FaultRig& r) {
             r.display.InjectFault(DisplayCall::RestoreAllSurfaces, DisplayResult::WrongMode, 100);
         },
         restore, false, "Unable to restore the primary surface DxERR=DDERR_WRONGMODE",
         [](FaultRig& r) {
             r.display.InjectFault(DisplayCall::RestoreAllSurfaces, DisplayResult::Ok, 0);
             return r.dm->Restore();
         }},
        // Out of video memory: the surface lands in system memory under the next id.
        {"out of video memory", [](FaultRig& r) { r.display.SetVideoMemory(r.display.VideoMemoryUsed()); },
         [](FaultRig& r) {
             const int32_t video = r.dm->CreateSurface(32, 32, QFSURFACE_VIDEOMEMORY);
             return video == r.s + 1 &&
                    r.dm->GetSurface(video)->Placement() == platform::SurfacePlacement::SystemMemory;
         },
         true, "", nullptr},
        // A busy blitter: the blit does not wait and reports; the fill waits it out.
        {"busy blitter, blit",
         [](FaultRig& r) { r.display.InjectFault(DisplayCall::Blit, DisplayResult::WasStillDrawing); }, blit,
         false, "Error during the blit DxErr = DDERR_WASSTILLDRAWING", blit},
        {"busy blitter, fill",
         [](FaultRig& r) { r.display.InjectFault(DisplayCall::Fill, DisplayResult::WasStillDrawing); }, fill,
         true, "", nullptr},
        // A lock or an unlock the display refuses, and a device context it refuses: every lock
        // is given back.
        {"lock refused",
         [](FaultRig& r) { r.display.InjectFault(DisplayCall::Lock, DisplayResult::SurfaceBusy); }, lock,
         false, "Unable to lock a surface DxErr=DDERR_SURFACEBUSY", OtherThreadLocks},
        {"unlock refused",
         [](FaultRig& r) {
             QFViewport v;
             ASSERT_TRUE(r.dm->LockViewport(r.s, v));
             r.display.InjectFault(DisplayCall::Unlock, DisplayResult::Generic);
         },
         [](FaultRig& r) { return r.dm->Unlock(r.s); }, false,
         "Unable to unlock surface 2 DxErr=DDERR_GENERIC", OtherThreadLocks},
        {"device context refused",
         [](FaultRig& r) { r.display.InjectFault(DisplayCall::GetDC, DisplayResult::SurfaceLost); },
         [](FaultRig& r) {
             platform::GdiContext* dc = nullptr;
             return r.dm->GetDC(r.s, dc);
         },
         false, "Unable to get a surface DC DxErr=DDERR_SURFACELOST", OtherThreadLocks},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaultRig rig;
        row.fault(rig);
        EXPECT_EQ(row.call(rig), row.result);
        if (row.warning.empty())
            EXPECT_TRUE(rig.warnings.Texts().empty()) << rig.warnings.Texts()[0];
        else
            EXPECT_TRUE(rig.warnings.Saw(row.warning));
        if (!row.recovery) continue;
        rig.warnings.Clear();
        EXPECT_TRUE(row.recovery(rig)) << "no recovery";
        EXPECT_TRUE(rig.warnings.Texts().empty()) << rig.warnings.Texts()[0];
    }
}

// A surface locked by one thread makes another thread's lock, and a blit into it, wait until
// the first unlocks; the holder itself may lock again; an unlock by a thread that never locked
// gives nothing back.
namespace {
// Set when a thread finds a lock held and starts to wait for it.
platform::Event* g_lockWaited = nullptr;
}  // namespace

TEST(DrawManager, SurfaceLocksKeepThreadsApart)
{
    Manager dm(PixelFormat16::Rgb565);
    testsupport::CollectWarnings warnings;
    const int32_t s = dm->CreateSurface(8, 8, 0);
    const int32_t src = dm->CreateSurface(8, 8, 0);
    QFViewport v, again;
    ASSERT_TRUE(dm->LockViewport(s, v));
    ASSERT_TRUE(dm->LockViewport(s, again));  // re-entrant for the holder
    ASSERT_TRUE(dm->Unlock(s));

    // Another thread's unlock reaches nothing: the surface stays locked by this one.
    std::thread stranger([&] { EXPECT_FALSE(dm->Unlock(s)); });
    stranger.join();
    EXPECT_TRUE(warnings.Saw("Unable to unlock surface 2 DxErr=DDERR_NOTLOCKED"));

    // A second thread must wait for the lock: either it says it waits, or (a broken lock) it
    // gets the surface at once and says so. Whichever comes first decides, with no timing.
    platform::Event waits(true), got(true);
    g_lockWaited = &waits;
    platform::RecursiveLock::SetWaitObserver([] { g_lockWaited->Set(); });
    std::atomic<int> stage{0};
    std::thread locker([&] {
        QFViewport w;
        EXPECT_TRUE(dm->LockViewport(s, w));
        stage = 1;
        got.Set();
        EXPECT_TRUE(dm->UnlockViewport(w));
        EXPECT_TRUE(dm->Blit(src, nullptr, s, nullptr, 0));
        stage = 2;
    });
    EXPECT_EQ(platform::WaitForAnyEvent({&got, &waits}, platform::Event::kInfinite), 1)
        << "the lock let a second thread in";
    EXPECT_EQ(stage.load(), 0);
    platform::RecursiveLock::SetWaitObserver(nullptr);
    ASSERT_TRUE(dm->Unlock(s));
    locker.join();
    EXPECT_EQ(stage.load(), 2);
    g_lockWaited = nullptr;
}
