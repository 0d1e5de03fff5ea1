// The loading screen: the two pictures blended by the brightness map as the progress goes,
// against a reference computed here from the three pictures, in both pixel layouts; pictures
// larger than the screen; a missing picture file; and the wait while the game is inactive.
#include "game/menus/KTLoadingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFDrawManager.h"
#include "game/app/KTApplication.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTStandIns.h"
#include "game/app/KTStartupServices.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisplay.h"
#include "support/TestSupport.h"
#include "tools/FontFiles.h"
#include "tools/PakFiles.h"
#include "tools/PictureDrawing.h"

namespace {

using fixtures::Picture565;

constexpr uint16_t kW = 80, kH = 60;

// A headless screen of 80 x 60 in the given layout, every presented frame kept, the game folder
// in a scratch directory, and a window that comes back active at the first message waited for.
struct Screen : KTStartupStandIn {
    explicit Screen(platform::PixelFormat16 format) : cwd(dir.Path()), saved(g_launchSettings)
    {
        platform::SetClock(&clock);
        KTStartupServices::Set(this);
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
        QFDrawManager::SetPixelFormatSetting(format);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(kW, kH, 1);
        draw->GetDisplay()->SetPresentSink(
            [this](const uint16_t* pixels, int32_t pitch, uint16_t w, uint16_t h, platform::PixelFormat16) {
                std::vector<uint16_t> frame;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) frame.push_back(pixels[x + y * (pitch / 2)]);
                frames.push_back(frame);
            });
    }
    ~Screen() override
    {
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
        KTStartupServices::Set(nullptr);
        KTApplication::ResetFlags();
        platform::SetClock(nullptr);
        g_launchSettings = saved;
    }
    bool PumpWindowMessage(bool wait) override
    {
        if (wait) {
            ++waits;
            KTApplication::SetActive(true);
        }
        return false;
    }
    void WritePak(const std::vector<Picture565>& pictures)
    {
        testsupport::WriteFile(dir.Path() / "Data/Interface/Loading.pak", fixtures::PakFile(pictures));
    }

    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn cwd;
    KTLaunchSettings saved;
    platform::SteppedClock clock;
    std::unique_ptr<QFDrawManager> draw;
    std::vector<std::vector<uint16_t>> frames;
    int waits = 0;
};

KTLoadingScreen::FontSource NoFont()
{
    return [](const std::string&) { return std::unique_ptr<QFFont>(); };
}

uint16_t InLayout(uint16_t p, bool is555) { return is555 ? uint16_t(((p >> 6) << 5) | (p & 0x1F)) : p; }

// The part of the picture the screen shows from (x0, y0); black where the picture ends.
std::vector<uint16_t> Shown(const Picture565& p, int x0, int y0, bool is555)
{
    std::vector<uint16_t> out;
    for (int y = y0; y < y0 + kH; ++y)
        for (int x = x0; x < x0 + kW; ++x)
            out.push_back(x < p.width && y < p.height ? InLayout(p.pixels[size_t(y) * p.width + x], is555)
                                                      : 0);
    return out;
}

// The screen as the blend should show it: the brightness of each pixel of the third picture in
// the screen's layout, stretched over 0..255, against (1 - progress / total)² × 256.
std::vector<uint16_t> Reference(const std::vector<Picture565>& pictures, float progress, float total,
                                bool is555)
{
    const std::vector<uint16_t> first = Shown(pictures[0], 0, 0, is555);
    const std::vector<uint16_t> second = Shown(pictures[1], 0, 0, is555);
    const std::vector<uint16_t> third = Shown(pictures[2], 0, 0, is555);
    std::vector<int> map;
    for (uint16_t p : third) {
        int r, g, b;
        if (is555) {
            r = (p & 0x7C00) >> 7, g = (p & 0x03E0) >> 2, b = (p & 0x1F) << 3;
        } else {
            r = (p & 0xF800) >> 8, g = (p & 0x07E0) >> 3, b = (p & 0x1F) << 3;
        }
        map.push_back((39 * r + 50 * g + 11 * b) / 100);
    }
    const int lo = *std::min_element(map.begin(), map.end()), hi = *std::max_element(map.begin(), map.end());
    const float factor = hi > lo ? 255.0f / float(hi - lo) : 0.0f;
    const float remaining = 1.0f - progress / total;
    const int threshold = int(remaining * remaining * 256.0f);
    std::vector<uint16_t> out;
    for (size_t i = 0; i < map.size(); ++i) {
        const int stretched = int(float(map[i] - lo) * factor);
        out.push_back(stretched > threshold ? second[i] : first[i]);
    }
    return out;
}

// A brightness picture with every grey from dark to light.
Picture565 Greys()
{
    Picture565 p = fixtures::SolidPicture(kW, kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t v = uint32_t((x * 7 + y * 11) % 256);
            p.pixels[size_t(y) * kW + x] = fixtures::Rgb565(v, 255 - v / 2, v / 3);
        }
    return p;
}

TEST(KTLoadingScreen, TheBlendFollowsTheBrightnessMapInBothLayouts)
{
    const std::vector<Picture565> pictures = {fixtures::PatternPicture(kW, kH, 1),
                                              fixtures::PatternPicture(kW, kH, 9), Greys()};
    for (const auto format : {platform::PixelFormat16::Rgb565, platform::PixelFormat16::Rgb555}) {
        const bool is555 = format == platform::PixelFormat16::Rgb555;
        Screen screen(format);
        screen.WritePak(pictures);
        KTLoadingScreen loading(NoFont());
        EXPECT_TRUE(loading.Show(0, 100.0f));
        // Black while the pictures load.
        ASSERT_EQ(screen.frames.size(), 1u);
        EXPECT_EQ(screen.frames[0], std::vector<uint16_t>(size_t(kW) * kH, 0));
        for (float progress : {0.0f, 30.0f, 70.0f, 100.0f, 120.0f}) {
            loading.progress = progress;
            EXPECT_TRUE(loading.Draw());
            EXPECT_EQ(screen.frames.back(), Reference(pictures, progress, 100.0f, is555))
                << "progress " << progress << (is555 ? " in 5-5-5" : " in 5-6-5");
        }
        // At 0 the first picture alone, at the end the second but for the darkest places.
        loading.progress = 0.0f;
        loading.Draw();
        EXPECT_EQ(screen.frames.back(), Shown(pictures[0], 0, 0, is555));
        EXPECT_EQ(loading.Threshold(), 256);
        loading.progress = 100.0f;
        EXPECT_EQ(loading.Threshold(), 0);
        EXPECT_TRUE(loading.Close());
        EXPECT_TRUE(loading.BrightnessMap().empty());
    }
}

TEST(KTLoadingScreen, AFlatBrightnessPictureKeepsTheFirstPicture)
{
    Screen screen(platform::PixelFormat16::Rgb565);
    const std::vector<Picture565> pictures = {
        fixtures::PatternPicture(kW, kH, 2), fixtures::PatternPicture(kW, kH, 5),
        fixtures::SolidPicture(kW, kH, fixtures::Rgb565(200, 200, 200))};
    screen.WritePak(pictures);
    KTLoadingScreen loading(NoFont());
    loading.Show(0, 100.0f);
    EXPECT_EQ(loading.BrightnessMap(), std::vector<uint8_t>(size_t(kW) * kH, 0));
    for (float progress : {50.0f, 100.0f}) {
        loading.progress = progress;
        loading.Draw();
        EXPECT_EQ(screen.frames.back(), Shown(pictures[0], 0, 0, false)) << progress;
    }
    loading.Close();
}

TEST(KTLoadingScreen, LargerPicturesAreCutSideBySide)
{
    const struct {
        uint16_t w, h;
        int x0, y0;
    } cases[] = {
        {kW + 3, kH + 5, 2, 3},  // odd excess: the extra pixel goes on the left and top
        {kW + 4, kH + 2, 2, 1},
        {kW + 3, kH - 10, 2, 0},  // wider only: cut across, the rows below stay black
        {kW - 20, kH + 7, 0, 4},  // higher only
    };
    for (const auto& c : cases) {
        Screen screen(platform::PixelFormat16::Rgb565);
        const Picture565 first = fixtures::PatternPicture(c.w, c.h, 3);
        screen.WritePak(
            {first, fixtures::PatternPicture(c.w, c.h, 4), fixtures::PatternPicture(c.w, c.h, 6)});
        KTLoadingScreen loading(NoFont());
        loading.Show(0, 100.0f);
        loading.Draw();
        EXPECT_EQ(screen.frames.back(), Shown(first, c.x0, c.y0, false)) << c.w << " x " << c.h;
        loading.Close();
    }
}

TEST(KTLoadingScreen, WithoutThePictureFileTheScreenIsBlackUnderTheVersionLine)
{
    Screen screen(platform::PixelFormat16::Rgb565);
    g_launchSettings.majorVersion = 1;
    g_launchSettings.minorVersion = 2;
    g_launchSettings.versionSuffix = "demo";
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(u"v0123456789. demo", 8, 3);
    testsupport::WriteFile(screen.dir.Path() / "Version.fnt", fixtures::BitmapFontFile(spec));
    std::string asked;
    KTLoadingScreen loading([&](const std::string& name) {
        asked = name;
        return std::unique_ptr<QFFont>(std::make_unique<QFBitmapFont>((screen.dir / "Version.fnt")));
    });
    testsupport::CollectWarnings warnings;
    EXPECT_TRUE(loading.Show(0, 100.0f));
    EXPECT_EQ(asked, "Version");
    EXPECT_EQ(warnings.Count("Unable to load picture from pak file"), 3u);
    EXPECT_EQ(loading.FirstSurface(), -1);
    EXPECT_EQ(loading.SecondSurface(), -1);
    loading.progress = 50.0f;
    loading.Draw();
    // "v1.02 demo" on black: ten cells of three pixels and their bearings, ending at the right
    // edge in the top rows.
    const std::vector<uint16_t>& frame = screen.frames.back();
    int inked = 0, leftmost = kW, rightmost = 0, lowest = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (frame[size_t(y) * kW + x] != 0) {
                ++inked;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
                lowest = std::max(lowest, y);
            }
    EXPECT_GT(inked, 0);
    EXPECT_GE(leftmost, kW - 50);
    EXPECT_GE(rightmost, kW - 4);
    EXPECT_LT(lowest, 10);
    loading.Close();
}

TEST(KTLoadingScreen, WhileInactiveDrawWaitsAndDrawsNothing)
{
    Screen screen(platform::PixelFormat16::Rgb565);
    screen.WritePak({fixtures::PatternPicture(kW, kH, 1), fixtures::PatternPicture(kW, kH, 2), Greys()});
    KTLoadingScreen loading(NoFont());
    loading.Show(0, 100.0f);
    const size_t shown = screen.frames.size();
    KTApplication::SetActive(false);
    loading.progress = 40.0f;
    EXPECT_TRUE(loading.Draw());
    EXPECT_EQ(screen.waits, 1);
    EXPECT_EQ(screen.frames.size(), shown);
    // Active again: the next Draw draws.
    EXPECT_TRUE(loading.Draw());
    ASSERT_EQ(screen.frames.size(), shown + 1);
    EXPECT_EQ(screen.frames.back(),
              Reference({fixtures::PatternPicture(kW, kH, 1), fixtures::PatternPicture(kW, kH, 2), Greys()},
                        40.0f, 100.0f, false));
    loading.Close();
}

}  // namespace
