// The running mission's own drawing: on-screen texts and their history, the debug overlay's
// lines and the screenshot file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPictureTGA.h"
#include "QFLibNG/QFViewport.h"
#include "game/app/KTDebugOverlay.h"
#include "game/app/KTOnScreenTexts.h"
#include "game/app/KTScreenshot.h"
#include "support/TestSupport.h"
#include "tools/PictureFiles.h"

namespace {

// Each text is as high as its number of characters times 10, as wide as 100; blits are logged.
struct FakeRenderer : KTTextRenderer {
    bool Render(const std::u16string& text, uint16_t, uint16_t, float& height, KTTextSurface& surface) override
    {
        height = float(text.size() * 10);
        surface = {nextId++, 101, uint16_t(text.size() * 10 + 1)};
        live.push_back(surface.id);
        return true;
    }
    void Blit(const KTTextSurface& surface, float x, float y) override { blits.push_back({surface.id, x, y}); }
    void Delete(const KTTextSurface& surface) override { std::erase(live, surface.id); }

    struct Blitted {
        int32_t id;
        float x, y;
        bool operator==(const Blitted&) const = default;
    };
    int32_t nextId = 2;
    std::vector<int32_t> live;
    std::vector<Blitted> blits;
};

TEST(KTOnScreenTexts, StackUpwardNewestLowestAndGoAfterTheirFrames)
{
    FakeRenderer renderer;
    {
        KTOnScreenTexts texts(renderer);
        texts.Show(u"aa", 3, 800, 600);     // id 2, 20 high
        texts.Show(u"bbbb", 100, 800, 600); // id 3, 40 high
        texts.Show(u"c", 2, 800, 600);      // id 4, 10 high: the newest, lowest
        texts.Draw(800, 600);
        // y starts 30 above the bottom; each text takes its height plus 5.
        const float x = (800 - 101) * 0.5f;
        EXPECT_EQ(renderer.blits, (std::vector<FakeRenderer::Blitted>{{4, x, 555}, {3, x, 510}, {2, x, 485}}));
        renderer.blits.clear();
        texts.Draw(800, 600);
        texts.Draw(800, 600);  // "c" is at 0 after two frames, "aa" after three
        EXPECT_EQ(renderer.blits.size(), 5u);
        renderer.blits.clear();
        texts.Draw(800, 600);
        // The texts that went leave no gap: the one left moves down to its own height above the start.
        EXPECT_EQ(renderer.blits, (std::vector<FakeRenderer::Blitted>{{3, x, 525}}));
        EXPECT_EQ(renderer.live, (std::vector<int32_t>{3}));
        for (int frame = 0; frame < 96; ++frame) texts.Draw(800, 600);
        EXPECT_EQ(texts.Entries().size(), 1u);  // 100 frames drawn
        renderer.blits.clear();
        texts.Draw(800, 600);
        EXPECT_TRUE(renderer.blits.empty());
        EXPECT_TRUE(texts.Entries().empty());
        texts.Show(u"left over", 50, 800, 600);
    }
    EXPECT_TRUE(renderer.live.empty());  // the mission's end deletes what is still shown
}

TEST(KTOnScreenTexts, ATextThatDoesNotFitStillAges)
{
    FakeRenderer renderer;
    KTOnScreenTexts texts(renderer);
    texts.Show(std::u16string(70, u'x'), 2, 800, 600);  // 700 high on a 600 screen
    texts.Show(u"ok", 2, 80, 600);                      // wider than an 80 screen
    texts.Draw(80, 600);
    texts.Draw(80, 600);
    EXPECT_TRUE(renderer.blits.empty());
    texts.Draw(80, 600);
    EXPECT_TRUE(texts.Entries().empty());
}

TEST(KTMessageHistory, SpeakerLinesUseOurOwnFieldsAndTheHistoryTravels)
{
    KTMessageHistory history;
    history.Add(u"Mission begins");
    history.AddSpeakerLine(u"%s: %s", u"Ada", u"Follow me");
    history.AddSpeakerLine(u"%s says %s and %s 100%", u"Bo", u"%s %n");  // a format with fields too many
    EXPECT_EQ(history.Lines(), (std::vector<std::u16string>{u"Mission begins", u"Ada: Follow me",
                                                           u"Bo says %s %n and %s 100%"}));

    testsupport::ScratchDir dir;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "h.bin", QFFile::ModeWrite), 0);
        std::string reason;
        ASSERT_TRUE(history.Serialize(file, reason)) << reason;
    }
    const std::string bytes = testsupport::ReadFile(dir / "h.bin");
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
    KTMessageHistory loaded;
    loaded.Add(u"old");
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "h.bin", QFFile::ModeRead), 0);
        std::string reason;
        ASSERT_TRUE(loaded.Serialize(file, reason)) << reason;
    }
    EXPECT_EQ(loaded.Lines(), history.Lines());

    // A cut file leaves the history as it was.
    testsupport::WriteFile(dir / "cut.bin", bytes.substr(0, bytes.size() - 3));
    testsupport::CollectWarnings warnings;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "cut.bin", QFFile::ModeRead), 0);
    std::string reason;
    EXPECT_FALSE(loaded.Serialize(file, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(loaded.Lines(), history.Lines());
}

TEST(KTDebugOverlay, FrameRateLineOfAStepedClock)
{
    struct Case {
        uint32_t passMs;
        const char* line;
    };
    // Ten passes of one length: the average is that length.
    const Case cases[] = {{0, "Time 001 -> FPS 1000"}, {40, "Time 040 -> FPS 25"}, {240, "Time 240 -> FPS 04"},
                          {1500, "Time 1500 -> FPS 00"}};
    for (const Case& c : cases) {
        KTDebugOverlay overlay;
        uint32_t frameTimes[10] = {};
        std::vector<KTOverlayText> texts;
        std::vector<KTOverlayBox> boxes;
        KTOverlayInputs in;
        in.passMs = c.passMs;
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
    in.playMs = 3725000;
    in.cacheCount = 12;
    std::vector<KTOverlayText> texts;
    std::vector<KTOverlayBox> boxes;
    overlay.Compose(in, frameTimes, texts, boxes);
    EXPECT_EQ(texts[0].text, "v1.2.007 (demo)");
    EXPECT_EQ(texts[0].x, 724); EXPECT_EQ(texts[0].y, 746);
    EXPECT_EQ(texts[1].text, "62:05");
    EXPECT_EQ(texts.back().text, "PS:   12 MAX:   12");
    in.cacheCount = 5;
    texts.clear();
    overlay.Compose(in, frameTimes, texts, boxes);
    EXPECT_EQ(texts.back().text, "PS:    5 MAX:   12");
    overlay.Hidden();  // off and on again: the largest count starts from the current one
    texts.clear();
    overlay.Compose(in, frameTimes, texts, boxes);
    EXPECT_EQ(texts.back().text, "PS:    5 MAX:    5");
    EXPECT_EQ(KTDebugOverlay::ConvertColour(255, 127, 0, 16), 0xFBE0);
    EXPECT_EQ(KTDebugOverlay::ConvertColour(255, 127, 0, 15), 0x7DE0);
}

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
    for (uint16_t p : frame.pixels) expected.push_back(uint16_t(((p >> 6) << 5) | (p & 0x1F)));
    EXPECT_EQ(std::vector<uint16_t>(read.Pixels16(), read.Pixels16() + 64 * 48), expected);

    testsupport::WriteFile(dir / "screen002.tga", "taken");
    EXPECT_EQ(SaveScreenshot(false, folder), folder + "screen001.tga");
    EXPECT_EQ(SaveScreenshot(true, folder), folder + "screen003.tga");
    draw.reset();
    QFDrawManager::ClearPixelFormatSetting();

    for (int n = 0; n < 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "screen%03d.tga", n);
        if (!std::filesystem::exists(dir / name)) testsupport::WriteFile(dir / name, "");
    }
    EXPECT_EQ(NextScreenshotName(folder), folder + "screen998.tga");
}

}  // namespace
