// The toolkit's test page in a real window: the pointer rests on the button for 80 routed events,
// each followed by an update and a frame as a menu loop makes them, and the frame read back from
// the window shows the lit button and its tooltip. The frame is written beside the test as
// "ui-test-page.ppm".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "support/UiTestPage.h"

namespace {

struct Rgb {
    int r, g, b;
};

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Rgb From565(uint16_t c)
{
    return {((c >> 11) & 0x1F) * 255 / 31, ((c >> 5) & 0x3F) * 255 / 63, (c & 0x1F) * 255 / 31};
}

}  // namespace

TEST(UiTestPageWindow, TheLitButtonAndItsTooltipReachTheWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("MARROWGATE_WINDOWED", "1", 1);
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    {
        QFDrawManager dm;
        ASSERT_TRUE(dm.GetWindow()->IsOpen());
        dm.Init(800, 600, 1);
        uipage::UiTestPage page;
        page.Open();
        page.MoveTo(398, 186);
        page.Draw();
        page.ui.Frame();
        for (int i = 1; i < 80; ++i) {
            page.Route(QFMouseRecord{});
            page.Draw();
            page.ui.Frame();
        }
        ASSERT_TRUE(page.ui.IsTooltipShown());
        page.Draw();
        const uint64_t before = dm.GetWindow()->PresentedCount();
        page.ui.Frame();
        ASSERT_TRUE(dm.GetWindow()->WaitPresented(before + 1, 5000));

        std::vector<uint32_t> out;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(dm.GetWindow()->ReadBack(out, w, h));
        const platform::DisplayRect r = platform::LetterboxRect(w, h, 800, 600);
        const int scale = r.Width() / 800;
        ASSERT_GT(scale, 0) << "a window of " << w << "x" << h;
        auto shown = [&](int x, int y) {
            const uint32_t px = out[size_t(r.top + y * scale) * w + r.left + x * scale];
            return Rgb{int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF)};
        };

        // The frame as the window shows it, beside the test.
        std::ofstream ppm(std::filesystem::current_path() / "ui-test-page.ppm",
                          std::ios::binary | std::ios::trunc);
        ppm << "P6\n800 600\n255\n";
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const Rgb c = shown(x, y);
                const char rgb[3] = {char(c.r), char(c.g), char(c.b)};
                ppm.write(rgb, 3);
            }
        EXPECT_TRUE(bool(ppm));

        // The lit button where the tooltip does not cover it; the gradient in its key corner.
        EXPECT_TRUE(Near(shown(360, 195), From565(uipage::kStateColours[uipage::UiTestButton::Lit]), 9));
        EXPECT_TRUE(Near(shown(350, 170), From565(uipage::Gradient(350, 170)), 9));
        EXPECT_TRUE(Near(shown(100, 100), From565(uipage::Gradient(100, 100)), 9));

        // The tooltip right of the pointer, one line above its foot: filled, with glyphs in it.
        const QFGeoBoundingBox2D box(398, 178, 458, 186);
        EXPECT_EQ(page.ui.GetTooltipBox(page.ui.GetUpdateCounter()), box);
        int fill = 0, ink = 0;
        for (int y = int(box.min.y); y < int(box.max.y); ++y)
            for (int x = int(box.min.x); x < int(box.max.x); ++x) {
                const Rgb c = shown(x, y);
                if (Near(c, From565(uipage::kTooltipFill), 9))
                    ++fill;
                else
                    ++ink;
            }
        EXPECT_GT(fill, 0);
        EXPECT_GT(ink, 14 * 4);  // each of the 14 glyphs leaves pixels
    }
    QFDrawManager::ClearPixelFormatSetting();
    unsetenv("MARROWGATE_WINDOWED");
}
