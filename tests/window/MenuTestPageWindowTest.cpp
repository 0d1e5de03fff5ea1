// The menus' test page in its manager's modal loop in a real window: the menu lies over a
// gradient picture, the arrow key has put the keyboard focus on "ok", and the frame read back
// from the window shows "ok" lit, "cancel" in its normal look and the picture around the page.
// Then the pointer rests on the text button, and a later frame shows it lit (its look 2, the
// resource's third picture) with the corners' key left out. The first frame is written beside
// the test as "menu-test-page.ppm". Last a click on the list box's middle row selects it: a later
// frame shows that row in the selected ink and the others in white, beside the scroll bar's
// track and its thumb over the top six of ten lines, and the key list's first row in two columns:
// "action a : " on the left, the key's letter alone in the right column.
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
        std::vector<uint32_t> out, hovered, listed;
        int32_t w = 0, h = 0, hw = 0, hh = 0, lw = 0, lh = 0;
        // The pointer's move onto the text button takes the keyboard focus away later.
        uint8_t okFocused = 0;
        int32_t textLook = -1;
        driver.onPass = [&](KTMenuManager& m, uint32_t pass) {
            if (pass != 10 && pass != 20 && pass != 30) return;
            const uint64_t before = dm.GetWindow()->PresentedCount();
            m.GetUIRoot()->Frame();
            ASSERT_TRUE(dm.GetWindow()->WaitPresented(before + 1, 5000));
            if (pass == 10) {
                okFocused = page.ok.focused;
                ASSERT_TRUE(dm.GetWindow()->ReadBack(out, w, h));
                return;
            }
            if (pass == 20) {
                ASSERT_TRUE(dm.GetWindow()->ReadBack(hovered, hw, hh));
                textLook = page.text.GetState();
                return;
            }
            ASSERT_TRUE(dm.GetWindow()->ReadBack(listed, lw, lh));
            page.Close();
        };
        std::vector<menutest::PageStep> steps{menutest::PageStep::Wait(),
                                              menutest::PageStep::Press(QFScanCode::Down)};
        steps.resize(12);
        steps.push_back(menutest::PageStep::PointAt(page.text));
        steps.resize(22);
        steps.push_back(menutest::PageStep::ClickOn(page.list));
        ASSERT_TRUE(driver.Run(page, steps, 40));
        ASSERT_FALSE(listed.empty());
        ASSERT_FALSE(out.empty());
        ASSERT_FALSE(hovered.empty());
        EXPECT_EQ(okFocused, 1);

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
        // The text button in the first frame in its normal look (picture 1), then lit.
        const QFGeoBoundingBox2D textBox = page.text.Box();
        EXPECT_EQ(textBox, QFGeoBoundingBox2D(352, 250, 448, 282));
        EXPECT_TRUE(Near(shown(400, 266), From565(uipage::kStateColours[1]), 9));
        ASSERT_EQ(hw, w);
        ASSERT_EQ(hh, h);
        out.swap(hovered);
        EXPECT_EQ(textLook, 2);
        EXPECT_TRUE(Near(shown(400, 266), From565(uipage::kStateColours[2]), 9));
        EXPECT_TRUE(Near(shown(353, 251), From565(uipage::Gradient(353, 251)), 9));

        // The list box at (300, 290) to (500, 342): row d (the middle one) selected, its glyphs
        // in the selected ink, those of row c above it white; the track at the right edge, red
        // at its top cap, grey in the middle, and the thumb over its upper 0.6.
        ASSERT_EQ(lw, w);
        ASSERT_EQ(lh, h);
        out.swap(listed);
        EXPECT_EQ(page.list.GetSelection(), 3);
        EXPECT_EQ(page.list.GetSelectedValue(), 3);
        auto inkIn = [&](int top, const Rgb& ink) {
            int count = 0;
            for (int y = top; y < top + 8; ++y)
                for (int x = 300; x < 340; ++x) count += Near(shown(x, y), ink, 9) ? 1 : 0;
            return count;
        };
        const Rgb selected = From565(menutest::kSelectedInk), white = From565(menutest::kTextInk);
        EXPECT_GT(inkIn(314, selected), 0);
        EXPECT_EQ(inkIn(314, white), 0);
        EXPECT_GT(inkIn(306, white), 0);
        EXPECT_EQ(inkIn(306, selected), 0);
        EXPECT_TRUE(Near(shown(493, 292), From565(uipage::kScrollbarColours[0]), 9));
        EXPECT_TRUE(Near(shown(493, 325), From565(uipage::kScrollbarColours[1]), 9));
        const Rgb thumb = shown(497, 305), below = shown(497, 325);
        EXPECT_FALSE(Near(thumb, below, 9)) << thumb.r << "," << thumb.g << "," << thumb.b;
        EXPECT_TRUE(Near(below, From565(uipage::kScrollbarColours[1]), 9));

        // The key list at (220, 390) to (580, 446): its text column 352 wide, the right 30 %
        // from 466.4; the letter q (4 pixels) centred there, nothing between the columns.
        EXPECT_EQ(page.keyList.GetRowText(0), u"action a|q");
        auto inkBetween = [&](int left, int right) {
            int count = 0;
            for (int y = 390; y < 398; ++y)
                for (int x = left; x < right; ++x) count += Near(shown(x, y), white, 9) ? 1 : 0;
            return count;
        };
        EXPECT_GT(inkBetween(222, 262), 0);  // "action a"
        EXPECT_EQ(inkBetween(270, 510), 0);
        EXPECT_GT(inkBetween(510, 526), 0);  // "q"
        EXPECT_EQ(inkBetween(526, 572), 0);
    }
    KTApplication::ResetFlags();
    platform::SetClock(nullptr);
    QFDrawManager::ClearPixelFormatSetting();
    unsetenv("MARROWGATE_WINDOWED");
}
