#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/IDisplayable.h"
#include "game/app/IWorldFrameClock.h"
#include "support/TestSupport.h"

namespace {

class FakeClock : public IWorldFrameClock {
public:
    FakeClock() { SetInstance(this); }
    ~FakeClock() override { SetInstance(nullptr); }
    uint32_t GetFrameCounter() const override { return frame; }
    uint32_t frame = 0;
};

class Sprite : public IDisplayable {
public:
    explicit Sprite(float depth = 0) : m_depth(depth) {}
    void Display() override {}
    float GetDepth() override { return m_depth; }
    using IDisplayable::SetForced;

private:
    float m_depth;
};

// Runs one update per listed frame and collects the reported values.
std::vector<int> UpdateOnFrames(FakeClock& clock, Sprite& s, const std::vector<uint32_t>& frames)
{
    std::vector<int> got;
    for (uint32_t f : frames) {
        clock.frame = f;
        got.push_back(s.UpdateDisplayState());
    }
    return got;
}

}  // namespace

TEST(Displayable, ResetJumpsToTheEnds)
{
    FakeClock clock;
    clock.frame = 7;
    Sprite s;
    EXPECT_FALSE(s.IsDisplayed());
    EXPECT_TRUE(s.SetDisplayed(true, true));
    EXPECT_EQ(s.FrameStamp(), 7u);
    EXPECT_EQ(s.UpdateDisplayState(), 100);
    EXPECT_TRUE(s.SetDisplayed(false, true));  // still ever displayed
    EXPECT_EQ(s.StoredDisplayValue(), 128);
    EXPECT_EQ(s.UpdateDisplayState(), 0);
    EXPECT_FALSE(s.IsDisplayed());

    Sprite never;
    EXPECT_FALSE(never.SetDisplayed(false, false));
    EXPECT_FALSE(never.IsEverDisplayed());
}

TEST(Displayable, FadeSequencesAgainstTheFrameCounter)
{
    struct Case {
        const char* name;
        bool startShown;
        uint32_t startFrame;
        bool thenShown;
        std::vector<uint32_t> frames;
        std::vector<int> want;
    } cases[] = {
        // Raised to 20 on turning, then one step of 20 per frame.
        {"fade in, every frame", false, 10, true, {11, 12, 13, 14, 15}, {40, 60, 80, 100, 100}},
        // Saturated at 100 over the gap, then one step down on the last missed frame.
        {"hidden after a long gap", true, 10, false, {1010, 1011, 1012}, {95, 90, 85}},
        // Over a gap only the last missed frame runs in the new direction: the first one still
        // fades out (from 0: nothing), the last raises to 20 and steps once.
        {"fade in over a gap of two", false, 10, true, {12, 13}, {40, 60}},
        {"fade out to 60 then slowly",
         true,
         0,
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {95, 90, 85, 80, 75, 70, 65, 60, 60, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.frame = c.startFrame;
        Sprite s;
        s.SetDisplayed(c.startShown, true);
        s.SetDisplayed(c.thenShown, false);
        EXPECT_EQ(UpdateOnFrames(clock, s, c.frames), c.want);
    }
}

TEST(Displayable, SlowFadeOutStepsOnlyOnFifthFrames)
{
    FakeClock clock;
    Sprite s;
    s.SetDisplayed(true, true);
    s.SetDisplayed(false, false);
    for (clock.frame = 1; clock.frame <= 8; ++clock.frame) s.UpdateDisplayState();
    ASSERT_EQ(s.StoredDisplayValue(), IDisplayable::kHidingBit | 60);
    int value = 60;
    for (uint32_t f = 9; f < 32; ++f) {
        clock.frame = f;
        if (f % 5 == 0) --value;
        EXPECT_EQ(s.UpdateDisplayState(), value) << "frame " << f;
    }
    EXPECT_TRUE(s.IsDisplayed());  // a fading value still counts as shown

    // Catching up a long gap on a frame that is no multiple of 5 changes nothing and ends.
    clock.frame = 4000000001u;
    EXPECT_EQ(s.UpdateDisplayState(), value);
    EXPECT_EQ(s.FrameStamp(), 4000000001u);
}

TEST(Displayable, ForcedReportsFullAndSameFrameReportsStored)
{
    FakeClock clock;
    clock.frame = 3;
    Sprite s;
    s.SetDisplayed(false, true);
    s.SetForced(true);
    EXPECT_TRUE(s.IsDisplayed());
    EXPECT_EQ(s.UpdateDisplayState(), 100);
    clock.frame = 4;
    EXPECT_EQ(s.UpdateDisplayState(), 100);
    s.SetForced(false);
    EXPECT_EQ(s.UpdateDisplayState(), 40);  // same frame: the value it reached under forcing
}

TEST(Displayable, NoWorldCountsFrameZero)
{
    ASSERT_EQ(IWorldFrameClock::GetInstance(), nullptr);
    Sprite s;
    s.SetDisplayed(true, true);
    EXPECT_EQ(s.FrameStamp(), 0u);
    EXPECT_EQ(s.UpdateDisplayState(), 100);
}

TEST(Displayable, DepthComparisons)
{
    Sprite near(1), far(5), sameAsNear(1);
    EXPECT_TRUE(near.IsBehind(far));
    EXPECT_FALSE(far.IsBehind(near));
    EXPECT_TRUE(far.IsInFront(near));
    EXPECT_FALSE(near.IsInFront(far));
    EXPECT_FALSE(near.IsBehind(sameAsNear));
    EXPECT_FALSE(near.IsInFront(sameAsNear));
}

TEST(Displayable, SavedFormIsEightBytes)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "displayable.bin";
    FakeClock clock;
    clock.frame = 0x01020304;
    Sprite s;
    s.SetDisplayed(true, true);
    s.SetDisplayed(false, false);  // displayed clear, ever displayed set, value 100
    s.SetForced(true);
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(s.Serialize(out));
    }
    // Stamp, value with its direction bit, displayed, forced, ever displayed.
    EXPECT_EQ(testsupport::ReadFile(path), std::string("\x04\x03\x02\x01\x64\x00\x01\x01", 8));

    // Any non-zero flag byte reads as set.
    testsupport::WriteFile(path, std::string("\x10\x00\x00\x00\x85\x00\x07\x00", 8));
    Sprite back;
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    ASSERT_TRUE(back.Serialize(in));
    EXPECT_EQ(back.FrameStamp(), 16u);
    EXPECT_EQ(back.StoredDisplayValue(), 0x85);
    EXPECT_TRUE(back.IsForced());
    EXPECT_FALSE(back.IsEverDisplayed());
    clock.frame = 16;
    EXPECT_EQ(back.UpdateDisplayState(), 100);

    // A short file: one warning, false.
    testsupport::WriteFile(path, std::string("\x10\x00\x00\x00\x85", 5));
    std::vector<std::string> warnings;
    SetWarningCallback([&](const std::string& text) { warnings.push_back(text); });
    QFFile shortFile;
    ASSERT_EQ(shortFile.Open(path, QFFile::ModeRead), 0);
    EXPECT_FALSE(back.Serialize(shortFile));
    SetWarningCallback(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Serialize failed reason is read error");
}
