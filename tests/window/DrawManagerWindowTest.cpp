#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "QFLibNG/QFDrawManager.h"

// Under a real display SDL brings in D-Bus, which keeps its connection until SDL_Quit (the video
// subsystem alone does not end it); the blocks it holds show up with stray frames of the
// libraries loaded beside it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libLLVM\nleak:libubsan.so\n";
}

// The real window path on an X display: a known pattern is drawn into the back buffer, flipped,
// and read back from the window through the renderer.
TEST(DrawManagerWindow, FlippedPatternReachesTheWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("MARROWGATE_WINDOWED", "1", 1);
    for (platform::PixelFormat16 format :
         {platform::PixelFormat16::Rgb565, platform::PixelFormat16::Rgb555}) {
        QFDrawManager::SetPixelFormatSetting(format);
        QFDrawManager dm;
        ASSERT_TRUE(dm.GetWindow()->IsOpen());
        dm.Init(800, 600, 1);
        ASSERT_TRUE(dm.SetWindowTitle("Marrowgate"));

        // Bands of pure colours (exact in any conversion) and a gradient of greys.
        struct Band {
            uint8_t r, g, b;
        };
        const Band bands[] = {{255, 0, 0},     {0, 255, 0}, {0, 0, 255},
                              {255, 255, 255}, {0, 0, 0},   {255, 255, 0}};
        QFViewport v;
        ASSERT_TRUE(dm.LockViewport(0, v));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint8_t grey = static_cast<uint8_t>(x * 255 / 799);
                const Band& b = bands[(y / 50) % 6];
                v.Row(y)[x] = y < 300 ? platform::PackPixel(format, b.r, b.g, b.b)
                                      : platform::PackPixel(format, grey, grey, grey);
            }
        ASSERT_TRUE(dm.UnlockViewport(v));
        const uint64_t before = dm.GetWindow()->PresentedCount();
        ASSERT_TRUE(dm.Flip());
        ASSERT_TRUE(dm.GetWindow()->WaitPresented(before + 1, 5000));

        std::vector<uint32_t> out;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(dm.GetWindow()->ReadBack(out, w, h));
        const platform::DisplayRect r = platform::LetterboxRect(w, h, 800, 600);
        ASSERT_EQ(r.Width() % 800, 0) << "a window of " << w << "x" << h;
        const int scale = r.Width() / 800;
        int wrong = 0;
        for (int y = 0; y < 600; y += 7)
            for (int x = 0; x < 800; x += 3) {
                const uint32_t px = out[(r.top + y * scale) * w + r.left + x * scale];
                const int pr = (px >> 16) & 0xFF, pg = (px >> 8) & 0xFF, pb = px & 0xFF;
                int er, eg, eb, tolerance;
                if (y < 300) {
                    const Band& b = bands[(y / 50) % 6];
                    er = b.r, eg = b.g, eb = b.b, tolerance = 2;  // renderers round the full channel
                } else {
                    er = eg = eb = x * 255 / 799;
                    tolerance = 9;  // five bits per channel
                }
                if ((std::abs(pr - er) > tolerance || std::abs(pg - eg) > tolerance ||
                     std::abs(pb - eb) > tolerance) &&
                    wrong++ < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") shows " << std::hex << px;
            }
        EXPECT_EQ(wrong, 0);
    }
    QFDrawManager::ClearPixelFormatSetting();
    unsetenv("MARROWGATE_WINDOWED");
}
