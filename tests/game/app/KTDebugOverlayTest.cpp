/*
 * Feeds KTDebugOverlay made-up inputs and checks the texts, positions and colours it works out,
 * without drawing anything. Compose adds its lines to the caller's vectors, so they are cleared
 * before each repeated call to keep the indexes right. The last ten frame times live in the
 * caller's array, while the largest cache count is kept in the overlay object between calls.
 */
#include "game/app/KTDebugOverlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/TestSupport.h"

namespace {

TEST(KTDebugOverlay, FrameRateLineOfAStepedClock)
{
    struct Case {
        uint32_t passMs;
        const char* line;
    };
    // Ten passes of one length: the average is that length.
    const Case cases[] = {{0, "Time 001 -> FPS 1000"},
                          {40, "Time 040 -> FPS 25"},
                          {240, "Time 240 -> FPS 04"},
                          {1500, "Time 1500 -> FPS 00"}};
    for (const Case& c : cases) {
        KTDebugOverlay overlay;
        uint32_t frameTimes[10] = {};
        std::vector<KTOverlayText> texts;
        std::vector<KTOverlayBox> boxes;
        KTOverlayInputs in;
        in.passMs = c.passMs;
        // Ten passes push out all the zeros the array began with. The rate is 1000 divided by the
        // average, cut to a whole number: 1000 / 240 gives 04 and 1000 / 1500 gives 00. An average
        // of 0 is shown as 1, which gives 1000.
        for (int pass = 0; pass < 10; ++pass) {
            texts.clear();
            overlay.Compose(in, frameTimes, texts, boxes);
        }
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[2].text, c.line);
        EXPECT_EQ(texts[2].x, 800 - 260);
        EXPECT_EQ(texts[2].y, 18);
    }
    // The shift takes the newest time at the end: nine at 0 and one at 100 average 10.
    uint32_t frameTimes[10] = {};
    KTDebugOverlay overlay;
    std::vector<KTOverlayText> texts;
    std::vector<KTOverlayBox> boxes;
    KTOverlayInputs in;
    in.passMs = 100;
    overlay.Compose(in, frameTimes, texts, boxes);
    EXPECT_EQ(frameTimes[9], 100u);
    // The rate follows from the average: 1000 / 10 = 100.
    EXPECT_EQ(texts[2].text, "Time 010 -> FPS 100");
}

TEST(KTDebugOverlay, VersionPlayTimeAndTheLargestCacheCount)
{
    KTDebugOverlay overlay;
    uint32_t frameTimes[10] = {};
    KTOverlayInputs in;
    in.width = 1024;
    in.height = 768;
    in.major = 1, in.minor = 2, in.build = 7, in.suffix = "demo";
    // 3725 seconds are 62 minutes and 5 seconds; the minutes do not roll over into hours.
    in.playMs = 3725000;
    in.cacheCount = 12;
    std::vector<KTOverlayText> texts;
    std::vector<KTOverlayBox> boxes;
    overlay.Compose(in, frameTimes, texts, boxes);
    EXPECT_EQ(texts[0].text, "v1.2.007 (demo)");
    EXPECT_EQ(texts[0].x, 724);
    EXPECT_EQ(texts[0].y, 746);
    EXPECT_EQ(texts[1].text, "62:05");
    EXPECT_EQ(texts.back().text, "PS:   12 MAX:   12");
    // A smaller count must leave the maximum at 12.
    in.cacheCount = 5;
    texts.clear();
    overlay.Compose(in, frameTimes, texts, boxes);
    EXPECT_EQ(texts.back().text, "PS:    5 MAX:   12");
    overlay.Hidden();  // off and on again: the largest count starts from the current one
    texts.clear();
    overlay.Compose(in, frameTimes, texts, boxes);
    EXPECT_EQ(texts.back().text, "PS:    5 MAX:    5");
    // In 16 bits, green keeps six bits: 127 >> 2 = 31, so 0xF800 + (31 << 5) = 0xFBE0. In 15 bits
    // it keeps five: 127 >> 3 = 15, so 0x7C00 + (15 << 5) = 0x7DE0.
    EXPECT_EQ(KTDebugOverlay::ConvertColour(255, 127, 0, 16), 0xFBE0);
    EXPECT_EQ(KTDebugOverlay::ConvertColour(255, 127, 0, 15), 0x7DE0);
}

}  // namespace
