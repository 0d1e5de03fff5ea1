#include "game/app/KTLayoutTextRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "SubtitleFonts.h"
#include "tools/FontFiles.h"

namespace {

struct Screen {
    Screen()
    {
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(320, 200, 1);
    }
    ~Screen()
    {
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }
    std::vector<uint16_t> Pixels(int32_t id, uint16_t& width)
    {
        QFViewport v;
        std::vector<uint16_t> out;
        if (!draw->LockViewport(id, v)) return out;
        width = v.width;
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) out.push_back(v.PixelAt(uint16_t(x), uint16_t(y)));
        draw->UnlockViewport(v);
        return out;
    }
    std::unique_ptr<QFDrawManager> draw;
};

}  // namespace

// The text is measured centred in the screen's width, rendered into a key-filled surface one
// pixel larger, the shadow one pixel down and right under the text.
TEST(LayoutTextRenderer, ShadowOnePixelDownAndRight)
{
    Screen s;
    testsupport::ScratchDir dir;
    {
        KTLayoutTextRenderer renderer(apptest::SubtitleFont(dir, "SubTitle", false),
                                      apptest::SubtitleFont(dir, "SubtitleBlack", true));
        float height = 0;
        KTTextSurface surface;
        ASSERT_TRUE(renderer.Render(u"ab", 100, 50, height, surface));
        EXPECT_FLOAT_EQ(height, 8);
        // Centred in 96 pixels: the text from 2 + 44 = 46 to 54, the box's edge 56.
        EXPECT_EQ(surface.width, 57);
        EXPECT_EQ(surface.height, 9);
        uint16_t w = 0;
        const std::vector<uint16_t> px = s.Pixels(surface.id, w);
        ASSERT_EQ(w, 57);
        const auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)]; };
        const uint16_t key = s.draw->GetColorKey(surface.id);
        // Re-laid in the text's own box (inner width 52): 2 + (52 - 8) / 2 = 24.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(at(24 + x, y), fixtures::BlockFontPixel(1, x, y));
                EXPECT_EQ(at(28 + x, y), fixtures::BlockFontPixel(2, x, y));
            }
        for (int y = 1; y < 9; ++y) EXPECT_EQ(at(32, y), apptest::kShadowInk);
        for (int x = 25; x < 33; ++x) EXPECT_EQ(at(x, 8), apptest::kShadowInk);
        EXPECT_EQ(at(32, 0), key);
        EXPECT_EQ(at(24, 8), key);
        EXPECT_EQ(at(23, 4), key);
        renderer.Delete(surface);
    }
}

// A text wider than the screen takes two lines, each centred.
TEST(LayoutTextRenderer, WiderThanTheScreenWraps)
{
    Screen s;
    testsupport::ScratchDir dir;
    KTLayoutTextRenderer renderer(apptest::SubtitleFont(dir, "SubTitle", false), nullptr);
    float height = 0;
    KTTextSurface surface;
    ASSERT_TRUE(renderer.Render(u"abcdefghijkl abcdefghijkl", 100, 50, height, surface));
    EXPECT_FLOAT_EQ(height, 16);
    EXPECT_EQ(surface.height, 17);
    uint16_t w = 0;
    const std::vector<uint16_t> px = s.Pixels(surface.id, w);
    const auto at = [&](int x, int y) { return px[size_t(y) * w + size_t(x)]; };
    // Box 0 to 76: inner width 72, the 48-pixel lines from 2 + 12 = 14.
    EXPECT_EQ(w, 77);
    EXPECT_EQ(at(14, 0), fixtures::BlockFontPixel(1, 0, 0));
    EXPECT_EQ(at(14, 8), fixtures::BlockFontPixel(1, 0, 0));
    EXPECT_EQ(at(58, 15), fixtures::BlockFontPixel(12, 0, 7));
    renderer.Delete(surface);
}
