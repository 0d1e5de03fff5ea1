/*
 * Draws a known pattern into a small 16-bit frame, saves it as a screenshot and reads the file
 * back to compare each pixel. It then pins the numbering: the lowest free number is used, so a gap
 * is filled before counting goes on.
 */
#include "game/app/KTScreenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPictureTGA.h"
#include "QFLibNG/QFViewport.h"
#include "support/TestSupport.h"
#include "tools/PictureFiles.h"

namespace {

TEST(KTScreenshot, WritesTheFrameUnderTheNextFreeNumber)
{
    testsupport::ScratchDir dir;
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    auto draw = std::make_unique<QFDrawManager>();
    ASSERT_TRUE(draw->Init(64, 48, 1));
    const fixtures::Picture565 frame = fixtures::PatternPicture(64, 48, 5);
    {
        QFViewport v;
        ASSERT_TRUE(draw->LockViewport(0, v));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) v.Row(y)[x] = frame.pixels[size_t(y) * 64 + x];
        draw->UnlockViewport(v);
    }
    const std::string folder = dir.Path().string() + "/";
    EXPECT_EQ(SaveScreenshot(false, folder), folder + "screen000.tga");
    QFPictureTGA read;
    ASSERT_TRUE(read.Load(folder + "screen000.tga"));
    // A 16-bit TGA holds 5-5-5: the frame as that layout keeps it.
    ASSERT_TRUE(read.GetFormat() == QFPicture::Format555 || read.ConvertTo(QFPicture::Format555));
    ASSERT_EQ(read.Width(), 64);
    ASSERT_EQ(read.Height(), 48);
    std::vector<uint16_t> expected;
    // Shifting right by 6 drops blue and the lowest green bit; shifting back by 5 sets red and
    // green right above blue. Full green 0x07E0 becomes 0x1F, then 0x03E0.
    for (uint16_t p : frame.pixels) expected.push_back(uint16_t(((p >> 6) << 5) | (p & 0x1F)));
    EXPECT_EQ(std::vector<uint16_t>(read.Pixels16(), read.Pixels16() + 64 * 48), expected);

    testsupport::WriteFile(dir / "screen002.tga", "taken");
    EXPECT_EQ(SaveScreenshot(false, folder), folder + "screen001.tga");
    // 002 is skipped because a file of that name exists, whatever it contains.
    EXPECT_EQ(SaveScreenshot(true, folder), folder + "screen003.tga");
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();

    for (int n = 0; n < 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "screen%03d.tga", n);
        if (!std::filesystem::exists(dir / name)) testsupport::WriteFile(dir / name, "");
    }
    // With 000 to 998 all taken, the answer is the last of these names, which is already in use.
    EXPECT_EQ(NextScreenshotName(folder), folder + "screen998.tga");
}

}  // namespace
