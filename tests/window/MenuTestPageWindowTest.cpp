// The menus' test page in its manager's modal loop in a real window: the menu lies over a
// gradient picture, the arrow key has put the keyboard focus on "ok", and the frame read back
// from the window shows "ok" lit, "cancel" in its normal look and the picture around the page.
// The frame is written beside the test as "menu-test-page.ppm".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformClock.h"
#include "support/MenuTestPage.h"
#include "support/PageDriver.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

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

constexpr uint32_t kBackdrop = 50;

}  // namespace

TEST(MenuTestPageWindow, TheFocusedPageReachesTheWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("MARROWGATE_WINDOWED", "1", 1);
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    platform::SteppedClock clock{50'000'000};
    platform::SetClock(&clock);
    KTApplication::ResetFlags();
    KTApplication::SetActive(true);
    {
        QFDrawManager dm;
        ASSERT_TRUE(dm.GetWindow()->IsOpen());
        dm.Init(800, 600, 1);
        uipage::UiTestPageFiles files;
        fixtures::Picture565 backdrop{800, 600, std::vector<uint16_t>(800 * 600)};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) backdrop.pixels[size_t(y) * 800 + x] = uipage::Gradient(x, y);
        fixtures::ResFileBuilder res;
        res.Picture(kBackdrop, 0, fixtures::PictureRecord(backdrop, 0));
        testsupport::WriteFile(files.dir / "backdrop.res", res.Build());
        ASSERT_TRUE(files.resources->AddResourceFile(files.dir / "backdrop.res"));
        QFThreadedInput input;
        menutest::PageDriver driver(input, clock);

        KTMenuManager manager(0, int32_t(kBackdrop), 0, nullptr, nullptr);
        // Over the manager's background as it is: no picture, no copy of the screen.
        menutest::MenuTestPage page(&manager, -1, 0);
        std::vector<uint32_t> out;
        int32_t w = 0, h = 0;
        driver.onPass = [&](KTMenuManager& m, uint32_t pass) {
            if (pass != 10) return;
            const uint64_t before = dm.GetWindow()->PresentedCount();
            m.GetUIRoot()->Frame();
            ASSERT_TRUE(dm.GetWindow()->WaitPresented(before + 1, 5000));
            ASSERT_TRUE(dm.GetWindow()->ReadBack(out, w, h));
            page.Close();
        };
        ASSERT_TRUE(
            driver.Run(page, {menutest::PageStep::Wait(), menutest::PageStep::Press(QFScanCode::Down)}, 30));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(page.ok.focused, 1);

        const platform::DisplayRect r = platform::LetterboxRect(w, h, 800, 600);
        const int scale = r.Width() / 800;
        ASSERT_GT(scale, 0) << "a window of " << w << "x" << h;
        auto shown = [&](int x, int y) {
            const uint32_t px = out[size_t(r.top + y * scale) * w + r.left + x * scale];
            return Rgb{int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF)};
        };
        std::ofstream ppm(std::filesystem::current_path() / "menu-test-page.ppm",
                          std::ios::binary | std::ios::trunc);
        ppm << "P6\n800 600\n255\n";
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const Rgb c = shown(x, y);
                const char rgb[3] = {char(c.r), char(c.g), char(c.b)};
                ppm.write(rgb, 3);
            }
        EXPECT_TRUE(bool(ppm));

        // The row of two buttons centred in the page centred on the screen: ok at 294, cancel at 410.
        const QFGeoBoundingBox2D okBox = page.ok.Box(), cancelBox = page.cancel.Box();
        EXPECT_EQ(okBox, QFGeoBoundingBox2D(294, 350, 390, 382));
        EXPECT_EQ(cancelBox, QFGeoBoundingBox2D(410, 350, 506, 382));
        EXPECT_TRUE(Near(shown(340, 366), From565(uipage::kStateColours[uipage::UiTestButton::Lit]), 9));
        EXPECT_TRUE(Near(shown(460, 366), From565(uipage::kStateColours[uipage::UiTestButton::Normal]), 9));
        for (auto [x, y] : {std::pair{100, 100}, {700, 500}, {400, 200}})
            EXPECT_TRUE(Near(shown(x, y), From565(uipage::Gradient(x, y)), 9)) << x << "," << y;
    }
    KTApplication::ResetFlags();
    platform::SetClock(nullptr);
    QFDrawManager::ClearPixelFormatSetting();
    unsetenv("MARROWGATE_WINDOWED");
}
