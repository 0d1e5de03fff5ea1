#include "game/app/KTOnScreenTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "QFLibNG/QFFile.h"
#include "support/TestSupport.h"

namespace {

// Each text is as high as its number of characters times 10, as wide as 100; blits are logged.
struct FakeRenderer : KTTextRenderer {
    bool Render(const std::u16string& text, uint16_t, uint16_t, float& height,
                KTTextSurface& surface) override
    {
        height = float(text.size() * 10);
        surface = {nextId++, 101, uint16_t(text.size() * 10 + 1)};
        live.push_back(surface.id);
        return true;
    }
    void Blit(const KTTextSurface& surface, float x, float y) override
    {
        blits.push_back({surface.id, x, y});
    }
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
        texts.Show(u"aa", 3, 800, 600);      // id 2, 20 high
        texts.Show(u"bbbb", 100, 800, 600);  // id 3, 40 high
        texts.Show(u"c", 2, 800, 600);       // id 4, 10 high: the newest, lowest
        texts.Draw(800, 600);
        // y starts 30 above the bottom; each text takes its height plus 5.
        const float x = (800 - 101) * 0.5f;
        EXPECT_EQ(renderer.blits,
                  (std::vector<FakeRenderer::Blitted>{{4, x, 555}, {3, x, 510}, {2, x, 485}}));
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

}  // namespace
