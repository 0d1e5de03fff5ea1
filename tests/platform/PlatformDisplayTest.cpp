#include <gtest/gtest.h>

#include <vector>

#include "platform/PlatformDisplay.h"

using namespace platform;

namespace {

uint16_t Get(DisplaySurface& s, int x, int y)
{
    uint16_t* p;
    int32_t pitch;
    EXPECT_EQ(s.Lock(p, pitch), DisplayResult::Ok);
    const uint16_t v = p[y * (pitch / 2) + x];
    s.Unlock();
    return v;
}

void Paint(DisplaySurface& s, uint16_t (*f)(int x, int y))
{
    uint16_t* p;
    int32_t pitch;
    ASSERT_EQ(s.Lock(p, pitch), DisplayResult::Ok);
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) p[y * (pitch / 2) + x] = f(x, y);
    s.Unlock();
}

struct Fixture {
    Display display;
    DisplaySurfacePtr a, b;
    explicit Fixture(uint16_t aw, uint16_t ah, uint16_t bw, uint16_t bh)
    {
        EXPECT_EQ(display.CreateSurface(aw, ah, SurfacePlacement::SystemMemory, a), DisplayResult::Ok);
        EXPECT_EQ(display.CreateSurface(bw, bh, SurfacePlacement::SystemMemory, b), DisplayResult::Ok);
    }
};

}  // namespace

// A stretched blit whose rectangles hang over both surfaces writes only inside the destination,
// reads only inside the source, and the part it keeps samples the pixels the whole would have.
TEST(Display, StretchedBlitClipsToBothSurfacesInProportion)
{
    Fixture f(8, 8, 16, 16);
    Paint(*f.a, [](int x, int y) { return static_cast<uint16_t>(y * 16 + x + 1); });
    Paint(*f.b, [](int, int) { return uint16_t{0xAAAA}; });
    // Source (-2,-2)-(6,6) doubled onto (-4,-4)-(12,12): source pixel (sx, sy) lands on
    // destination (2 sx, 2 sy) and its right and lower neighbours.
    const DisplayRect src{-2, -2, 6, 6}, dst{-4, -4, 12, 12};
    ASSERT_EQ(f.display.Blit(*f.b, &dst, *f.a, &src, 0), DisplayResult::Ok);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint16_t expected = x < 12 && y < 12 ? static_cast<uint16_t>((y / 2) * 16 + x / 2 + 1) : 0xAAAA;
            ASSERT_EQ(Get(*f.b, x, y), expected) << x << "," << y;
        }
    // Wholly outside either surface, or inverted: refused, and nothing is written.
    const DisplayRect away{20, 20, 30, 30}, inverted{5, 5, 2, 2};
    EXPECT_EQ(f.display.Blit(*f.b, &away, *f.a, nullptr, 0), DisplayResult::InvalidRect);
    EXPECT_EQ(f.display.Blit(*f.b, nullptr, *f.a, &away, 0), DisplayResult::InvalidRect);
    EXPECT_EQ(f.display.Fill(*f.b, &away, 0, 0), DisplayResult::InvalidRect);
    EXPECT_EQ(f.display.Blit(*f.b, &inverted, *f.a, nullptr, 0), DisplayResult::InvalidRect);
    EXPECT_EQ(Get(*f.b, 15, 15), 0xAAAA);
}

// Scrolling a surface onto itself reads the rows before they are overwritten.
TEST(Display, OverlappingBlitWithinOneSurface)
{
    Fixture f(4, 6, 1, 1);
    Paint(*f.a, [](int, int y) { return static_cast<uint16_t>(y); });
    const DisplayRect src{0, 1, 4, 6}, dst{0, 0, 4, 5};
    ASSERT_EQ(f.display.Blit(*f.a, &dst, *f.a, &src, 0), DisplayResult::Ok);
    for (int y = 0; y < 5; ++y) EXPECT_EQ(Get(*f.a, 3, y), y + 1);
    EXPECT_EQ(Get(*f.a, 3, 5), 5);
}

// Each injected failure, and how the layer gets out of it.
TEST(Display, FaultsAndTheirRecovery)
{
    Display display;
    ASSERT_EQ(display.SetDisplayMode(64, 32, 16), DisplayResult::Ok);
    EXPECT_EQ(display.SetDisplayMode(64, 32, 32), DisplayResult::InvalidMode);
    DisplaySurfacePtr primary, back, s;
    ASSERT_EQ(display.CreateFlipChain(primary), DisplayResult::Ok);
    ASSERT_EQ(display.GetBackBuffer(back), DisplayResult::Ok);
    ASSERT_EQ(display.CreateSurface(8, 8, SurfacePlacement::SystemMemory, s), DisplayResult::Ok);
    EXPECT_GT(s->Pitch(), 16);

    uint16_t* p;
    int32_t pitch;
    // Lost surfaces: locks, blits and flips fail until restored.
    display.LoseSurfaces();
    EXPECT_EQ(s->Lock(p, pitch), DisplayResult::SurfaceLost);
    EXPECT_EQ(display.Blit(*back, nullptr, *s, nullptr, 0), DisplayResult::SurfaceLost);
    EXPECT_EQ(display.Flip(), DisplayResult::SurfaceLost);
    EXPECT_EQ(s->Restore(), DisplayResult::Ok);
    EXPECT_EQ(s->Lock(p, pitch), DisplayResult::Ok);
    EXPECT_EQ(s->Unlock(), DisplayResult::Ok);
    EXPECT_EQ(display.RestoreAllSurfaces(), DisplayResult::Ok);
    EXPECT_EQ(display.Flip(), DisplayResult::Ok);

    // A lost mode: nothing restores until the mode is set again.
    display.LoseMode();
    EXPECT_EQ(display.RestoreAllSurfaces(), DisplayResult::WrongMode);
    EXPECT_EQ(s->Restore(), DisplayResult::WrongMode);
    ASSERT_EQ(display.SetDisplayMode(64, 32, 16), DisplayResult::Ok);
    EXPECT_EQ(display.RestoreAllSurfaces(), DisplayResult::Ok);

    // Video memory runs out; system memory does not.
    display.SetVideoMemory(display.VideoMemoryUsed() + 1000);
    DisplaySurfacePtr big;
    EXPECT_EQ(display.CreateSurface(64, 64, SurfacePlacement::VideoMemory, big), DisplayResult::OutOfVideoMemory);
    EXPECT_EQ(display.CreateSurface(64, 64, SurfacePlacement::SystemMemory, big), DisplayResult::Ok);

    // A busy blitter fails a blit that does not wait and is waited out by one that does.
    display.InjectFault(DisplayCall::Blit, DisplayResult::WasStillDrawing);
    EXPECT_EQ(display.Blit(*back, nullptr, *s, nullptr, 0), DisplayResult::WasStillDrawing);
    EXPECT_EQ(display.Blit(*back, nullptr, *s, nullptr, 0), DisplayResult::Ok);
    display.InjectFault(DisplayCall::Blit, DisplayResult::WasStillDrawing);
    EXPECT_EQ(display.Blit(*back, nullptr, *s, nullptr, BlitWait), DisplayResult::Ok);
    EXPECT_EQ(display.Blit(*back, nullptr, *s, nullptr, 0), DisplayResult::Ok);

    // A locked chain does not flip.
    ASSERT_EQ(back->Lock(p, pitch), DisplayResult::Ok);
    EXPECT_EQ(display.Flip(), DisplayResult::SurfaceBusy);
    back->Unlock();
    EXPECT_EQ(s->Unlock(), DisplayResult::NotLocked);
}

// The primary surface is the screen: a flip, and anything written into the primary, is handed
// to the window; drawing into the back buffer is not.
TEST(Display, WritesIntoThePrimaryArePresented)
{
    Display display(PixelFormat16::Rgb555);
    ASSERT_EQ(display.SetDisplayMode(16, 8, 16), DisplayResult::Ok);
    DisplaySurfacePtr primary, back;
    ASSERT_EQ(display.CreateFlipChain(primary), DisplayResult::Ok);
    ASSERT_EQ(display.GetBackBuffer(back), DisplayResult::Ok);
    int presented = 0;
    uint16_t first = 0;
    display.SetPresentSink([&](const uint16_t* pixels, int32_t pitch, uint16_t w, uint16_t h, PixelFormat16 f) {
        ++presented;
        first = pixels[0];
        EXPECT_GE(pitch, w * 2);
        EXPECT_EQ(h, 8);
        EXPECT_EQ(f, PixelFormat16::Rgb555);
    });
    ASSERT_EQ(display.Fill(*back, nullptr, 0x1234, 0), DisplayResult::Ok);
    EXPECT_EQ(presented, 0);
    ASSERT_EQ(display.Flip(), DisplayResult::Ok);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(first, 0x1234);
    ASSERT_EQ(display.Fill(*primary, nullptr, 0x0042, 0), DisplayResult::Ok);
    EXPECT_EQ(presented, 2);
    EXPECT_EQ(first, 0x0042);
    ASSERT_EQ(display.Blit(*primary, nullptr, *back, nullptr, 0), DisplayResult::Ok);
    EXPECT_EQ(presented, 3);
    uint16_t* p;
    int32_t pitch;
    ASSERT_EQ(primary->Lock(p, pitch), DisplayResult::Ok);
    p[0] = 0x0777;
    ASSERT_EQ(primary->Unlock(), DisplayResult::Ok);
    EXPECT_EQ(presented, 4);
    EXPECT_EQ(first, 0x0777);
    display.Present();
    EXPECT_EQ(presented, 5);
}
