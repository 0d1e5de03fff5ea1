#include "QFLibNG/QFKeyState.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/PlatformClock.h"

namespace {

constexpr int32_t kKey = 30;

// A key table on a stepped clock that starts well after tick 0, fed one raw array per update.
struct Keys {
    platform::SteppedClock clock{100'000'000};
    QFKeyState table{500};
    uint8_t raw[256] = {};
    Keys()
    {
        platform::SetClock(&clock);
        table.Update(raw);
    }
    ~Keys() { platform::SetClock(nullptr); }
    // Advances the clock, then updates with the key down or up; the key's state afterwards.
    int32_t Step(uint32_t ms, bool down)
    {
        clock.Advance(ms);
        raw[kKey] = down ? 0x80 : 0;
        table.Update(raw);
        return table.GetState(kKey);
    }
};

}  // namespace

TEST(QFKeyState, FirstUpdateOnlyRecords)
{
    platform::SteppedClock clock(100'000'000);
    platform::SetClock(&clock);
    QFKeyState table(500);
    uint8_t raw[256] = {};
    raw[kKey] = 1;
    EXPECT_FALSE(table.Update(raw));
    EXPECT_EQ(table.GetState(kKey), QFKeyState::Up);
    EXPECT_TRUE(table.Update(raw));
    EXPECT_EQ(table.GetState(kKey), QFKeyState::Up);
    EXPECT_FALSE(table.AnyChanged());
    raw[kKey] = 0;
    table.Update(raw);
    EXPECT_EQ(table.GetState(kKey), QFKeyState::Up);  // released without a press seen
    raw[kKey] = 1;
    table.Update(raw);
    EXPECT_EQ(table.GetState(kKey), QFKeyState::Down);
    platform::SetClock(nullptr);
}

// Taps within the threshold of the last single tap are double taps; the tap time moves only on
// a single tap.
TEST(QFKeyState, TapsAndDoubleTaps)
{
    Keys k;
    std::vector<int32_t> states;
    for (auto [ms, down] : {std::pair{10u, true},
                            {50u, false},
                            {20u, false},
                            {100u, true},
                            {100u, false},
                            {20u, false},
                            {100u, true},
                            {100u, false}})
        states.push_back(k.Step(ms, down));
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 0, 1, 3, 0, 1, 3}));
    // More than the threshold after the first tap: a single tap again.
    k.Step(10, true);
    EXPECT_EQ(k.Step(600, false), QFKeyState::Tapped);
    EXPECT_TRUE(k.table.Changed(kKey));
    EXPECT_TRUE(k.table.AnyChanged());
    k.Step(10, false);
    EXPECT_TRUE(k.table.AnyChanged());  // the tap falling back is a change too
    k.Step(10, false);
    EXPECT_FALSE(k.table.AnyChanged());
}

// The first pulse comes more than 400 ms after the press, then one per update more than 50 ms
// after the last, each for one update.
TEST(QFKeyState, RepeatPulses)
{
    Keys k;
    const struct Step {
        uint32_t ms;
        int32_t repeat;
    } steps[] = {
        {0, QFKeyState::NotHeld},                                                          // the press
        {100, QFKeyState::Held},     {300, QFKeyState::Held},     {1, QFKeyState::Pulse},  // 401
        {10, QFKeyState::HeldAgain}, {40, QFKeyState::HeldAgain}, {1, QFKeyState::Pulse},  // 51
        {51, QFKeyState::HeldAgain}, {0, QFKeyState::Pulse},      {200, QFKeyState::HeldAgain},
        {0, QFKeyState::Pulse},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(k.Step(s.ms, true), QFKeyState::Down);
        EXPECT_EQ(k.table.RepeatState(kKey), s.repeat) << "after " << s.ms;
    }
    k.Step(0, false);
    EXPECT_EQ(k.table.RepeatState(kKey), QFKeyState::Pulse);  // the release leaves the phase
    k.Step(0, false);
    EXPECT_EQ(k.table.RepeatState(kKey), QFKeyState::NotHeld);
}

// A press and release inside one raw array are unseen; Clear keeps the states.
TEST(QFKeyState, UnseenTapsAndClear)
{
    Keys k;
    k.Step(10, false);
    EXPECT_EQ(k.table.GetState(kKey), QFKeyState::Up);
    EXPECT_FALSE(k.table.AnyChanged());
    k.Step(10, true);
    k.Step(10, true);
    k.Step(1000, true);
    ASSERT_EQ(k.table.RepeatState(kKey), QFKeyState::Pulse);
    k.table.Clear();
    EXPECT_TRUE(k.table.AnyChanged());
    EXPECT_EQ(k.table.GetState(kKey), QFKeyState::Down);
    EXPECT_EQ(k.table.RepeatState(kKey), QFKeyState::Pulse);
    EXPECT_EQ(k.table.Raw()[kKey], 0x80);
}

// Keys outside the table read as up and unchanged instead of past the arrays.
TEST(QFKeyState, KeysOutsideTheTable)
{
    Keys k;
    k.Step(10, true);
    for (int32_t key : {-1, 256, 1 << 20}) {
        EXPECT_EQ(k.table.GetState(key), QFKeyState::Up);
        EXPECT_FALSE(k.table.Changed(key));
        EXPECT_EQ(k.table.RepeatState(key), QFKeyState::NotHeld);
    }
}
