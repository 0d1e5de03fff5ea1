#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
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
            const uint16_t expected =
                x < 12 && y < 12 ? static_cast<uint16_t>((y / 2) * 16 + x / 2 + 1) : 0xAAAA;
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

// Every keyed row copy this processor runs leaves the destination exactly where the source is
// the key and nowhere else, for lengths on both sides of each vector width.
TEST(Display, EveryKeyedRowCopyMatchesTheOnePixelRule)
{
    std::mt19937 rng(5);
    const uint16_t key = 0x07C0;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
        EXPECT_STREQ(KeyedRowCopies().back().name, "avx512");
    } else if (__builtin_cpu_supports("avx2")) {
        EXPECT_STREQ(KeyedRowCopies().back().name, "avx2");
    }
#endif
    for (const KeyedRowCopy& copy : KeyedRowCopies())
        for (int32_t n = 0; n <= 70; ++n) {
            std::vector<uint16_t> src(n + 2), dst(n + 2), expected;
            for (auto& v : src) v = rng() % 3 == 0 ? key : static_cast<uint16_t>(rng());
            // Runs of the key wide enough to fill whole vectors.
            if (n > 40) std::fill(src.begin() + 1, src.begin() + 35, key);
            for (auto& v : dst) v = static_cast<uint16_t>(rng());
            expected = dst;
            for (int32_t i = 0; i < n; ++i)
                if (src[i + 1] != key) expected[i + 1] = src[i + 1];
            copy.copy(dst.data() + 1, src.data() + 1, n, key);
            ASSERT_EQ(dst, expected) << copy.name << " n " << n;
        }
}

// Every opaque row copy this processor runs writes exactly the n pixels, whatever the
// destination's place within a cache line and for lengths round each vector step.
TEST(Display, EveryOpaqueRowCopyWritesTheRowAndNothingElse)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
        EXPECT_STREQ(OpaqueRowCopies().back().name, "avx512");
    }
#endif
    std::mt19937 rng(9);
    // 64-byte aligned buffers with room for a shift of up to one line on both sides.
    struct alignas(64) Line {
        uint16_t p[32];
    };
    std::vector<Line> srcLines(40), dstLines(40);
    uint16_t* src = srcLines[0].p;
    uint16_t* dst = dstLines[0].p;
    const size_t words = srcLines.size() * 32;
    // Round each vector step, each length of whole lines copied without a loop, and blocks of
    // sixteen lines with and without lines after them.
    for (const OpaqueRowCopy& copy : OpaqueRowCopies())
        for (int32_t offset = 0; offset < 32; ++offset)
            for (int32_t n :
                 {0,   1,   2,   31,  32,  33,  63,  64,   65,   95,           96, 97, 130, 160 - offset,
                  479, 480, 481, 511, 512, 513, 543, 1000, 1024, 1100 - offset}) {
                for (size_t i = 0; i < words; ++i) {
                    src[i] = static_cast<uint16_t>(rng());
                    dst[i] = static_cast<uint16_t>(rng());
                }
                std::vector<uint16_t> expected(dst, dst + words);
                std::copy(src + 32 + offset, src + 32 + offset + n, expected.begin() + 32 + offset);
                copy.copy(dst + 32 + offset, src + 32 + offset, n);
                ASSERT_EQ(std::vector<uint16_t>(dst, dst + words), expected)
                    << copy.name << " offset " << offset << " n " << n;
            }
}

namespace {

std::vector<uint16_t> Pixels(DisplaySurface& s)
{
    uint16_t* p;
    int32_t pitch;
    EXPECT_EQ(s.Lock(p, pitch), DisplayResult::Ok);
    std::vector<uint16_t> out;
    for (int y = 0; y < s.Height(); ++y)
        out.insert(out.end(), p + y * (pitch / 2), p + y * (pitch / 2) + s.Width());
    s.Unlock();
    return out;
}

// A keyed source and the test's own copy of its pixels: reading the surface back would lock
// and unlock it, which counts as a change.
struct KeyedSource {
    DisplaySurface& surface;
    std::vector<uint16_t> model;
    void Paint(uint16_t (*f)(int x, int y))
    {
        ::Paint(surface, f);
        model.clear();
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x) model.push_back(f(x, y));
    }
    // One keyed blit onto dst at (dx, dy), of the source's width and of its height or dh rows
    // (each the nearest source row), checked pixel by pixel against the rule.
    void ExpectBlit(Display& display, DisplaySurface& dst, const DisplayRect& from, int dx, int dy,
                    const char* what, int dh = 0) const
    {
        const int sh = from.Height();
        if (dh == 0) dh = sh;
        std::vector<uint16_t> expected = Pixels(dst);
        const uint16_t key = *surface.ColorKey();
        for (int y = 0; y < dh; ++y)
            for (int x = from.left; x < from.right; ++x) {
                const int sy = from.top + ((2 * y + 1) * sh) / (2 * dh);
                const uint16_t v = model[size_t(sy) * surface.Width() + size_t(x)];
                if (v != key) expected[size_t(y + dy) * dst.Width() + size_t(x - from.left + dx)] = v;
            }
        const DisplayRect to{dx, dy, dx + from.right - from.left, dy + dh};
        ASSERT_EQ(display.Blit(dst, &to, surface, &from, BlitKeySource), DisplayResult::Ok);
        ASSERT_EQ(Pixels(dst), expected) << what;
    }
};

}  // namespace

static void ExpectRepeatedKeyedBlitsFollowThePixelsAndTheKey()
{
    constexpr uint16_t key = 0x07C0;
    struct Picture {
        const char* name;
        uint16_t (*pixel)(int x, int y);
    };
    const Picture pictures[] = {
        {"silhouette",
         [](int x, int y) { return x < 20 + y % 7 || x >= 350 - y % 5 ? key : uint16_t(x * 7 + y); }},
        {"holes of 255, 256 and 257",
         [](int x, int y) { return x >= 30 && x < 285 + y % 3 ? key : uint16_t(x + 1000 * y + 1); }},
        {"scattered", [](int x, int y) { return (x * 31 + y * 17) % 5 == 0 ? key : uint16_t(x ^ (y << 8)); }},
        {"all key", [](int, int) { return key; }},
        {"no key", [](int x, int y) { return uint16_t(x + y + 1); }},
    };
    const DisplayRect whole{0, 0, 400, 12}, part{25, 3, 301, 9};
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        Fixture f(400, 12, 420, 20);
        KeyedSource a{*f.a, {}};
        a.Paint(picture.pixel);
        Paint(*f.b, [](int, int) { return uint16_t{0xAAAA}; });
        f.a->SetColorKey(key);
        for (int i = 0; i < 3; ++i) a.ExpectBlit(f.display, *f.b, whole, 10, 4, "whole");
        a.ExpectBlit(f.display, *f.b, part, 0, 0, "part");
        a.ExpectBlit(f.display, *f.b, whole, 20, 0, "taller", 20);
        a.ExpectBlit(f.display, *f.b, part, 5, 1, "shorter", 4);
        // New pixels through a lock, under a new key: an opaque column through every margin
        // and hole.
        a.Paint(
            [](int x, int y) { return x == 40 || x == 180 ? uint16_t(0x1234) : uint16_t(y == 5 ? 0 : 1); });
        f.a->SetColorKey(uint16_t{1});
        for (int i = 0; i < 3; ++i) a.ExpectBlit(f.display, *f.b, whole, 0, 0, "repainted");
        // The old key again, over the same pixels.
        f.a->SetColorKey(key);
        for (int i = 0; i < 3; ++i) a.ExpectBlit(f.display, *f.b, whole, 0, 0, "key back");
        a.Paint(picture.pixel);
        for (int i = 0; i < 3; ++i) a.ExpectBlit(f.display, *f.b, whole, 0, 0, "painted back");
        // The source written by a fill, and as a blit's destination.
        const DisplayRect strip{0, 2, 400, 3};
        ASSERT_EQ(f.display.Fill(*f.a, &strip, 0x5555, 0), DisplayResult::Ok);
        std::fill(a.model.begin() + 2 * 400, a.model.begin() + 3 * 400, uint16_t{0x5555});
        for (int i = 0; i < 2; ++i) a.ExpectBlit(f.display, *f.b, whole, 0, 0, "filled");
        const DisplayRect corner{0, 0, 400, 12};
        ASSERT_EQ(f.display.Blit(*f.a, nullptr, *f.b, &corner, 0), DisplayResult::Ok);
        const std::vector<uint16_t> b = Pixels(*f.b);
        for (int y = 0; y < 12; ++y) std::copy_n(b.begin() + y * 420, 400, a.model.begin() + y * 400);
        for (int i = 0; i < 2; ++i) a.ExpectBlit(f.display, *f.b, whole, 0, 0, "blitted into");
        // Written while locked and blitted before the lock is given back.
        a.Paint(picture.pixel);
        for (int i = 0; i < 2; ++i) a.ExpectBlit(f.display, *f.b, whole, 0, 0, "before the lock");
        uint16_t* p;
        int32_t pitch;
        ASSERT_EQ(f.a->Lock(p, pitch), DisplayResult::Ok);
        for (int x = 0; x < 400; ++x)
            p[6 * (pitch / 2) + x] = a.model[size_t(6 * 400 + x)] = uint16_t(0x4000 + x);
        a.ExpectBlit(f.display, *f.b, whole, 0, 0, "while locked");
        f.a->Unlock();
        a.ExpectBlit(f.display, *f.b, whole, 0, 0, "after the lock");
    }
}

// A keyed source blitted again and again skips the key by the stretches it keeps per row: every
// blit stays true to the one-pixel rule on pictures of long margins, holes either side of the
// skipped length and scattered key, for the whole surface and for part of it, with its rows
// repeated or skipped, and after each way its pixels or its key can change; through every way
// of the loop over the stretches this processor runs.
TEST(Display, RepeatedKeyedBlitsFollowThePixelsAndTheKey)
{
    for (const char* way : KeyedSpanBlits()) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(UseKeyedSpanBlit(way));
        ExpectRepeatedKeyedBlitsFollowThePixelsAndTheKey();
    }
    EXPECT_FALSE(UseKeyedSpanBlit("none"));
    ASSERT_TRUE(UseKeyedSpanBlit(KeyedSpanBlits().back()));
}

// Stretches with and without the key: every destination pixel takes the nearest source pixel
// at its centre, and the keyed stretch leaves the destination under the key; rows that repeat
// a source row come out as that row.
TEST(Display, StretchedBlitSamplesTheNearestPixelWithAndWithoutTheKey)
{
    const uint16_t key = 0x07C0;
    for (bool keyed : {false, true})
        for (auto [sw, sh, dw, dh] :
             {std::array{5, 3, 13, 8}, std::array{8, 6, 3, 17}, std::array{7, 7, 14, 14}}) {
            Fixture f{uint16_t(sw), uint16_t(sh), uint16_t(dw), uint16_t(dh)};
            Paint(*f.a, [](int x, int y) {
                return (x + y) % 3 == 0 ? uint16_t{0x07C0} : uint16_t(100 * y + x + 1);
            });
            Paint(*f.b, [](int, int) { return uint16_t{0xAAAA}; });
            f.a->SetColorKey(key);
            ASSERT_EQ(f.display.Blit(*f.b, nullptr, *f.a, nullptr, keyed ? uint32_t{BlitKeySource} : 0u),
                      DisplayResult::Ok);
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    const int sx = ((2 * x + 1) * sw) / (2 * dw), sy = ((2 * y + 1) * sh) / (2 * dh);
                    const uint16_t v = (sx + sy) % 3 == 0 ? key : uint16_t(100 * sy + sx + 1);
                    ASSERT_EQ(Get(*f.b, x, y), keyed && v == key ? 0xAAAA : v)
                        << keyed << " " << sw << "x" << sh << " to " << dw << "x" << dh << " at " << x << ","
                        << y;
                }
        }
}

// A blit of a surface onto itself reads every pixel as it was before the blit, whichever way
// the rectangles overlap (or do not), keyed or not, stretched or not, and when the source's
// keyed stretches are built; only the rectangle written changes.
TEST(Display, BlitsWithinOneSurfaceReadThePixelsAsTheyWere)
{
    constexpr uint16_t key = 0x07C0;
    constexpr int W = 70, H = 9;
    const auto picture = [](int x, int y) {
        return x < 3 + y || x >= 60 - y || (x * 7 + y) % 5 == 0 ? key : uint16_t(x + 100 * y + 1);
    };
    struct Case {
        const char* name;
        DisplayRect from, to;
        bool keyed, stretches;
    };
    const Case cases[] = {
        {"up a row", {0, 1, W, H}, {0, 0, W, H - 1}, false, false},
        {"down a row", {0, 0, W, H - 1}, {0, 1, W, H}, false, false},
        {"left 5", {5, 0, W, H}, {0, 0, W - 5, H}, false, false},
        {"right 5, keyed", {0, 0, W - 5, H}, {5, 0, W, H}, true, false},
        {"right 37, down 2, keyed", {0, 0, W - 37, H - 2}, {37, 2, W, H}, true, false},
        {"up-left, keyed by the stretches", {3, 2, W, H}, {0, 0, W - 3, H - 2}, true, true},
        {"down-right, keyed by the stretches", {0, 0, W - 33, H - 1}, {33, 1, W, H}, true, true},
        {"onto itself", {10, 2, 50, 7}, {10, 2, 50, 7}, false, false},
        {"apart", {0, 0, 30, 4}, {35, 5, 65, 9}, false, false},
        {"apart, keyed", {0, 0, 30, 4}, {35, 5, 65, 9}, true, false},
        {"doubled over its own corner", {0, 0, 20, 4}, {5, 1, 45, 9}, false, false},
        {"doubled, keyed", {0, 0, 20, 4}, {5, 1, 45, 9}, true, false},
        {"halved rightwards", {0, 0, 60, 8}, {10, 1, 40, 5}, false, false},
        {"hanging over the edge", {-10, -2, 40, 5}, {20, 3, 70, 10}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(W, H, W, H);
        Paint(*f.a, picture);
        f.a->SetColorKey(key);
        const std::vector<uint16_t> before = Pixels(*f.a);
        // Two keyed blits elsewhere build the source's stretches (reading it back above was a
        // lock, which counts as a change).
        for (int i = 0; c.stretches && i < 2; ++i)
            ASSERT_EQ(f.display.Blit(*f.b, nullptr, *f.a, nullptr, BlitKeySource), DisplayResult::Ok);
        std::vector<uint16_t> expected = before;
        const int sw = c.from.Width(), sh = c.from.Height(), dw = c.to.Width(), dh = c.to.Height();
        for (int y = std::max(c.to.top, 0); y < std::min(c.to.bottom, H); ++y)
            for (int x = std::max(c.to.left, 0); x < std::min(c.to.right, W); ++x) {
                const int sx = c.from.left + ((2 * (x - c.to.left) + 1) * sw) / (2 * dw);
                const int sy = c.from.top + ((2 * (y - c.to.top) + 1) * sh) / (2 * dh);
                if (sx < 0 || sx >= W || sy < 0 || sy >= H) continue;
                const uint16_t v = before[size_t(sy * W + sx)];
                if (!(c.keyed && v == key)) expected[size_t(y * W + x)] = v;
            }
        ASSERT_EQ(f.display.Blit(*f.a, &c.to, *f.a, &c.from, c.keyed ? uint32_t{BlitKeySource} : 0u),
                  DisplayResult::Ok);
        EXPECT_EQ(Pixels(*f.a), expected);
    }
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
    EXPECT_EQ(display.CreateSurface(64, 64, SurfacePlacement::VideoMemory, big),
              DisplayResult::OutOfVideoMemory);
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
    display.SetPresentSink(
        [&](const uint16_t* pixels, int32_t pitch, uint16_t w, uint16_t h, PixelFormat16 f) {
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
