#include "platform/PlatformWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformDisplay.h"

using namespace platform;

// On the dummy video driver the platform thread still opens a window and a renderer: the
// presented frame can be read back, letterboxed in the full-screen output.
TEST(DisplayWindow, PresentsFramesAndReadsThemBack)
{
    DisplayWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(WindowOptions{}, error)) << error;
    std::vector<uint16_t> frame(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) frame[y * 32 + x] = x < 16 ? 0xF800 : 0x001F;  // red | blue
    window.Present(frame.data(), 64, 32, 16, PixelFormat16::Rgb565);
    ASSERT_TRUE(window.WaitPresented(1, 5000));
    std::vector<uint32_t> out;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(window.ReadBack(out, w, h));
    const DisplayRect r = LetterboxRect(w, h, 32, 16);
    const int32_t scale = r.Width() / 32;
    ASSERT_GE(scale, 1);
    EXPECT_EQ(out[r.top * w + r.left] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(out[(r.bottom - 1) * w + r.right - 1] & 0xFFFFFF, 0x0000FFu);
    if (r.top > 0) {
        EXPECT_EQ(out[(r.top - 1) * w + r.left] & 0xFFFFFF, 0u);  // the letterbox bars
    }
    window.SetTitle("Marrowgate");
    EXPECT_EQ(window.Title(), "Marrowgate");
}

TEST(DisplayWindow, LetterboxKeepsTheAspectAndScalesByWholeFactorsWhereTheyFit)
{
    struct Case {
        int32_t outW, outH;
        DisplayRect expected;
    } cases[] = {
        {800, 600, {0, 0, 800, 600}},
        {1920, 1080, {560, 240, 1360, 840}},  // 1x fits, 2x does not
        {1600, 1200, {0, 0, 1600, 1200}},     // 2x
        {1024, 768, {112, 84, 912, 684}},
        {640, 600, {0, 60, 640, 540}},   // smaller than the frame: fit the width
        {800, 300, {200, 0, 600, 300}},  // fit the height
    };
    for (const Case& c : cases) {
        const DisplayRect r = LetterboxRect(c.outW, c.outH, 800, 600);
        EXPECT_EQ(r.left, c.expected.left) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.top, c.expected.top) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.right, c.expected.right) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.outW << "x" << c.outH;
    }
}
