// The AI log, its drawing and the recent remarks, and the debug frame over an NPC.

#include <memory>
#include <string>
#include <vector>

#include "AIFixture.h"
#include "QFLibNG/QFDrawManager.h"
#include "support/SurfacePixels.h"

namespace aitest {
namespace {

// The developer's text lines as the world's canvas is asked for them.
struct TextCanvas : KTWorldOverlayCanvas {
    // One recorded call with its arguments copied, so a test can check text and placement after
    // the drawing is over. Entries stay in the order of the calls.
    struct Line {
        std::string text;
        QFGeoBoundingBox2D box;
        uint32_t style;
    };
    void DrawLine(int32_t, const QFGeoPoint2D&, const QFGeoPoint2D&, uint16_t) override {}
    void DrawFrame(int32_t, const QFGeoBoundingBox2D&, uint16_t) override {}
    void DrawText(const QFGeoPoint2D&, const std::string&) override {}
    // The only override that records. A log line or remark drawn through one of the three empty
    // overrides would be missing from lines, and the comparisons below would fail.
    void DrawTitbitText(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t style) override
    {
        lines.push_back({text, box, style});
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines) texts.push_back(line.text);
        return texts;
    }
    std::vector<Line> lines;
};

// Puts the recording canvas in the world's place for overlay drawing, so what the AI draws can be
// compared as text and boxes without a screen.
class LogDisplayTest : public AITest {
protected:
    LogDisplayTest() { World().SetOverlayCanvas(&canvas); }
    // The world holds a plain pointer to the member canvas, which is destroyed right after this
    // body runs. The pointer must be taken back here or it would dangle.
    ~LogDisplayTest() override { World().SetOverlayCanvas(nullptr); }
    // The heading that DrawLog puts above the entries. It is built from the NPC's live countdown,
    // cut to a whole number, so the tests need not fix a value for it.
    std::string Blip(TestMind& mind)
    {
        return "Blip Alpha: " + std::to_string(static_cast<int>(Npc(mind).GetMarkCountdown()));
    }
    TextCanvas canvas;
};

TEST_F(LogDisplayTest, TheLogKeepsItsLastTwentySixEntries)
{
    TestMind& mind = Add();
    // Values 0 to 26 are one entry too many for 26 places, so the oldest, 0, drops out and 1 is in
    // front.
    for (int32_t i = 0; i < 27; ++i) mind.AddLogEntry(KTAILogKind::Custom, i);
    ASSERT_EQ(mind.log.size(), 26u);
    EXPECT_EQ(mind.log.front().value, 1);
    // Three more entries push out 1, 2 and 3. What is left runs from 4 to 29, again 26 entries.
    for (int32_t i = 27; i < 30; ++i) mind.AddLogEntry(KTAILogKind::Custom, i);
    ASSERT_EQ(mind.log.size(), 26u);
    EXPECT_EQ(mind.log.front().value, 4);
    EXPECT_EQ(mind.log.back().value, 29);
    EXPECT_EQ(mind.log.back().tick, World().WorldTime());
}

TEST_F(LogDisplayTest, EachKindOfEntryHasItsLine)
{
    TestMind& mind = Add();
    const uint32_t now = World().WorldTime();
    // Each entry is kind, value and tick. The speech starts at tick 20 and ends at 45, which gives
    // the 25 frames in its line. The last entry has a kind that is none of the named ones, to
    // reach the fallback text.
    mind.log = {{KTAILogKind::StateChange, 14, 1},   {KTAILogKind::Event, 3, 17},
                {KTAILogKind::Refused, 2, 17},       {KTAILogKind::Decision, 15, 18},
                {KTAILogKind::Speak, 8, 20},         {KTAILogKind::SpeakImpossible, 3, 21},
                {KTAILogKind::SpeakFinished, 0, 45}, {KTAILogKind::TimerLaunched, 40, 46},
                {KTAILogKind::Custom, 9, 47},        {42, 1, 48}};
    // The timers are no log entries: their lines follow the log and show the ticks left, so the
    // ends are set relative to the present time.
    mind.eventTimerOn = 1;
    mind.eventTimerEnd = now + 12;
    mind.macroTimerOn = 1;
    mind.macroTimerEnd = now + 3;
    mind.DrawLog();
    const std::vector<std::string> expected{
        Blip(mind),
        "State change: SUBSTATE-DEFAULT-ENROUTE",
        "Event in frame 17: EVENT-REACHPOINT",
        "     refused! Code #2",
        "Decision: DECISION-CASSOS",
        "Speak: \"Don't move!\"",
        "Speak impossible! Code #3",
        "Speak finished after 25 frames",
        "Timer launched: 40 frames",
        "Custom log point 9",
        "unknown log entry",
        "Timer: 12",
        "Macro Timer: 3",
    };
    EXPECT_EQ(canvas.Texts(), expected);
    // The count must match before the loop, which indexes lefts by line; lefts has one place for
    // each expected line.
    ASSERT_EQ(canvas.lines.size(), expected.size());
    const float right = KTEngine::GraphicConfig().screenSize.x - 30.0f;
    // The heading and the event start at 20, the other entries are indented to 50, and the two
    // timers stand out at 5.
    const float lefts[] = {20, 50, 20, 50, 50, 50, 50, 50, 50, 50, 50, 5, 5};
    for (size_t i = 0; i < canvas.lines.size(); ++i) {
        const TextCanvas::Line& line = canvas.lines[i];
        EXPECT_EQ(line.box.min.x, lefts[i]) << line.text;
        // Lines are 16 apart from 30 down, so the last, index 12, lies at 222. The boxes are 20
        // high and each reaches 4 into the next.
        EXPECT_EQ(line.box.min.y, 30.0f + 16.0f * static_cast<float>(i)) << line.text;
        EXPECT_EQ(line.box.max.x, right) << line.text;
        EXPECT_EQ(line.box.max.y, line.box.min.y + 20.0f) << line.text;
        EXPECT_EQ(line.style, 1u) << line.text;
    }
}

TEST_F(LogDisplayTest, WithoutAStateChangeTheSubstateStandsForTheOldestEntry)
{
    TestMind& mind = Add();
    // No state change is in this log, so the line of the oldest entry, the event, gives way to the
    // current substate in brackets. The finished speech has no start before it, hence the question
    // marks in place of a number.
    mind.log = {{KTAILogKind::Event, 3, 5}, {KTAILogKind::Refused, 2, 5}, {KTAILogKind::SpeakFinished, 0, 9}};
    mind.DrawLog();
    EXPECT_EQ(canvas.Texts(),
              (std::vector<std::string>{Blip(mind), "[SUBSTATE-DEFAULT-ONPOST]", "     refused! Code #2",
                                        "Speak finished after ??? frames"}));
    // The speak entry that left the log is not remembered either.
    canvas.lines.clear();
    // Now the start of the speech is itself the oldest entry and its line is replaced. Its tick 5
    // is not used either, so the end at 9 does not show 4 frames.
    mind.log = {{KTAILogKind::Speak, 3, 5}, {KTAILogKind::SpeakFinished, 0, 9}};
    mind.DrawLog();
    EXPECT_EQ(canvas.lines.back().text, "Speak finished after ??? frames");
}

TEST_F(LogDisplayTest, ARecentRemarkIsShownForItsCountdownOfFrames)
{
    Add();
    // The list is static and shared by all minds. An entry is countdown, speaker's name and remark
    // number.
    KTArtificialIntelligenceBase::recentRemarks = {{3, "Ann", 21}};
    // Off, the list is neither drawn nor aged.
    KTArtificialIntelligenceBase::DrawRecentRemarks();
    EXPECT_TRUE(canvas.lines.empty());
    KTArtificialIntelligence::showRemarkTexts = 1;
    // Four passes over a countdown of 3 draw three lines, and the entry is gone from the list
    // afterwards.
    for (int frame = 0; frame < 4; ++frame) KTArtificialIntelligenceBase::DrawRecentRemarks();
    EXPECT_EQ(canvas.Texts(), std::vector<std::string>(3, "(Ann) Don't shoot! I've got a family!"));
    EXPECT_TRUE(KTArtificialIntelligenceBase::recentRemarks.empty());
    const TextCanvas::Line& line = canvas.lines.front();
    EXPECT_EQ(line.style, 2u);
    EXPECT_EQ(line.box.min.x, 20.0f);
    EXPECT_EQ(line.box.min.y, 30.0f);
    EXPECT_EQ(line.box.max.x, KTEngine::GraphicConfig().screenSize.x - 50.0f);

    // A remark that starts is listed for a hundred frames, below the ones before it.
    KTArtificialIntelligenceBase::AddRecentRemark("Bob", 4);
    KTArtificialIntelligenceBase::AddRecentRemark("Cy", 99);
    canvas.lines.clear();
    KTArtificialIntelligenceBase::DrawRecentRemarks();
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"(Bob) Grenade!", "(Cy)  ........... "}));
    // The second remark lies one line of 16 below the first at 30.
    EXPECT_EQ(canvas.lines[1].box.min.y, 46.0f);
    // The countdown starts at 100 and the single drawing above has taken one off.
    EXPECT_EQ(KTArtificialIntelligenceBase::recentRemarks.front().countdown, 99);
}

TEST(KTAIDebugColour, FifteenAndSixteenBitsAndNothingElse)
{
    using Base = KTArtificialIntelligenceBase;
    EXPECT_EQ(Base::ToPixelColour(255, 255, 255, 16), 0xFFFF);
    EXPECT_EQ(Base::ToPixelColour(255, 255, 255, 15), 0x7FFF);
    // With 16 bits the channels keep 5, 6 and 5 bits: 0x80 gives 16 at bit 11, 0x40 gives 16 at
    // bit 5 and 0x20 gives 4, together 0x8204.
    EXPECT_EQ(Base::ToPixelColour(0x80, 0x40, 0x20, 16), 0x8204);
    // With 15 bits green keeps only 5 bits and red moves down to bit 10: 0x4000, 0x100 and 4 make
    // 0x4104.
    EXPECT_EQ(Base::ToPixelColour(0x80, 0x40, 0x20, 15), 0x4104);
    EXPECT_EQ(Base::ToPixelColour(255, 255, 255, 24), 0);
    EXPECT_EQ(Base::ToPixelColour(255, 255, 255, 32), 0);
}

// Draws through a real draw manager and reads the pixels back, since the frames do not go through
// the overlay canvas.
class DebugFrameTest : public AITest {
protected:
    void SetUp() override
    {
        // The format is fixed before the manager is created, because the expected pixel values,
        // White among them, hold for 565 only.
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        ASSERT_TRUE(draw->Init(800, 600, 1));
        view = World().ViewBox();
    }
    void TearDown() override
    {
        // The manager goes first, so the format setting is not withdrawn while it still exists.
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }
    uint16_t Pixel(float x, float y)
    {
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(x, y, x + 1, y + 1)).at(0);
    }
    // Every pixel of the back buffer's band is black.
    bool Blank(const QFGeoBoundingBox2D& box)
    {
        for (uint16_t pixel : testsupport::ReadSurfacePixels(*draw, 0, box))
            if (pixel != 0) return false;
        return true;
    }
    std::unique_ptr<QFDrawManager> draw;
    QFGeoBoundingBox2D view;
    static constexpr uint16_t White = 0xFFFF;
};

TEST_F(DebugFrameTest, AWhiteFrameAboveTheNpcClippedToTheView)
{
    TestMind& mind = Add();
    ASSERT_TRUE(draw->Fill(0, nullptr, 0, 0));
    // Wholly outside the view: nothing.
    Npc(mind).SetMapPoint(QFGeoPoint2D(view.min.x - 100.0f, view.min.y + 200.0f));
    mind.DrawDebug();
    EXPECT_TRUE(Blank(QFGeoBoundingBox2D(0, 0, 800, 600)));

    // In the view: the box 40 by 4 about the point 55 above the NPC, framed a pixel out on
    // the top and left (a frame's edges lie on its box's sides).
    Npc(mind).SetMapPoint(QFGeoPoint2D(view.min.x + 100.0f, view.min.y + 100.0f));
    mind.DrawDebug();
    // The NPC stands at 100, 100 in the view, so the box is centred on 100, 45 and spans 80 to 120
    // by 43 to 47. The left and top edges fall on 79 and 42, the right and bottom ones on 120 and
    // 47.
    EXPECT_EQ(Pixel(79, 42), White);
    EXPECT_EQ(Pixel(100, 42), White);
    EXPECT_EQ(Pixel(120, 44), White);
    EXPECT_EQ(Pixel(100, 47), White);
    EXPECT_EQ(Pixel(100, 44), 0);
    EXPECT_TRUE(Blank(QFGeoBoundingBox2D(121, 40, 200, 50)));

    // At the view's left edge only the part inside is framed.
    ASSERT_TRUE(draw->Fill(0, nullptr, 0, 0));
    // Here the box would span -15 to 25, so it is cut at 0 while its right edge stays at 25.
    Npc(mind).SetMapPoint(QFGeoPoint2D(view.min.x + 5.0f, view.min.y + 100.0f));
    mind.DrawDebug();
    EXPECT_EQ(Pixel(0, 42), White);
    EXPECT_EQ(Pixel(25, 44), White);
    EXPECT_EQ(Pixel(10, 44), 0);
    EXPECT_TRUE(Blank(QFGeoBoundingBox2D(26, 40, 60, 50)));
}

TEST_F(DebugFrameTest, TheInnerFrameAndThePanelInTheirShades)
{
    ASSERT_TRUE(draw->Fill(0, nullptr, 0, 0));
    // 178 is seven tenths of 255 with the fraction dropped, just as the panel's dark edge below is
    // 70 for a fill of 100.
    const uint16_t shade = KTArtificialIntelligenceBase::ToPixelColour(178, 178, 178, 16);
    KTArtificialIntelligenceBase::DrawDebugFrame(QFGeoBoundingBox2D(100, 100, 140, 120), 255, 255, 255, *draw,
                                                 2, true);
    // The frame grown by the margin, and a pixel beyond it to the bottom right the inner one.
    EXPECT_EQ(Pixel(97, 110), White);
    EXPECT_EQ(Pixel(142, 110), White);
    EXPECT_EQ(Pixel(120, 122), White);
    EXPECT_EQ(Pixel(143, 110), shade);
    EXPECT_EQ(Pixel(120, 123), shade);
    EXPECT_EQ(Pixel(98, 110), shade);
    EXPECT_EQ(Pixel(120, 110), 0);

    const uint16_t fill = KTArtificialIntelligenceBase::ToPixelColour(100, 100, 100, 16);
    const uint16_t light = KTArtificialIntelligenceBase::ToPixelColour(150, 150, 150, 16);
    const uint16_t dark = KTArtificialIntelligenceBase::ToPixelColour(70, 70, 70, 16);
    // The top and left edges are one and a half times as bright as the fill and the bottom and
    // right ones darker, which makes the panel look raised.
    KTArtificialIntelligenceBase::DrawDebugPanel(QFGeoBoundingBox2D(200, 200, 240, 230), 100, 100, 100, *draw,
                                                 true);
    EXPECT_EQ(Pixel(220, 215), fill);
    EXPECT_EQ(Pixel(220, 200), light);
    EXPECT_EQ(Pixel(200, 215), light);
    EXPECT_EQ(Pixel(220, 230), dark);
    EXPECT_EQ(Pixel(240, 215), dark);
}

}  // namespace
}  // namespace aitest
