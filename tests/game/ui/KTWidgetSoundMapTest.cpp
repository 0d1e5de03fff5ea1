#include "game/ui/KTWidgetSoundMap.h"

#include <gtest/gtest.h>

#include "MenuSoundFixture.h"

namespace {

using Ids = std::vector<uint32_t>;
constexpr uint32_t kOver = 2 * 65536 + 1, kActivate = 2 * 65536;

class KTWidgetSoundMapTest : public menusound::MenuSoundTest {
protected:
    KTWidgetSoundMapTest()
    {
        map.Map(QFUIMessageCode::PointerOver, MenuSound::PointerOver);
        map.Map(QFUIMessageCode::Activated, MenuSound::Activate);
    }
    KTWidgetSoundMap map{MenuSoundBank::Buttons};
    QFUIMessage over{QFUIMessageCode::PointerOver, nullptr, 0, nullptr};
    QFUIMessage activated{QFUIMessageCode::Activated, nullptr, 0, nullptr};
};

// Code 0 comes every frame the pointer rests; it sounds once, and again after the state left.
TEST_F(KTWidgetSoundMapTest, ARestSoundsOnce)
{
    EXPECT_EQ(KTMenuSoundId(2, 1), kOver);
    map.Play(nullptr, 0, false);  // idle
    for (int frame = 0; frame < 5; ++frame) map.Play(&over, 1, false);
    EXPECT_EQ(Played(), Ids{kOver});
    map.Play(nullptr, 0, false);
    map.Play(&over, 1, false);
    map.Play(&over, 1, false);
    EXPECT_EQ(Played(), Ids{kOver});
}

// The press (state 3) re-arms; the release reports code 2 in state 1 and plays sound 0 of bank
// 2; the hover records that follow in state 1 stay silent.
TEST_F(KTWidgetSoundMapTest, APressReArmsAndTheReleaseActivates)
{
    map.Play(&over, 1, false);
    map.Play(nullptr, 3, false);
    map.Play(&activated, 1, false);
    map.Play(&over, 1, false);
    EXPECT_EQ(Played(), (Ids{kOver, kActivate}));
}

TEST_F(KTWidgetSoundMapTest, AForcedResetSoundsEveryStep)
{
    KTWidgetSoundMap list(MenuSoundBank::Lists);
    list.Map(QFUIMessageCode::RowChanged, MenuSound::PointerOver);
    QFUIMessage step{QFUIMessageCode::RowChanged, nullptr, 0, nullptr};
    for (int i = 0; i < 3; ++i) list.Play(&step, 2, true);
    EXPECT_EQ(Played(), (Ids{20 * 65536 + 1, 20 * 65536 + 1, 20 * 65536 + 1}));
}

// An empty chain, or one of unmapped codes only, plays nothing and leaves the latch armed.
TEST_F(KTWidgetSoundMapTest, NothingMappedKeepsTheLatch)
{
    QFUIMessage widget{QFUIMessageCode::Widget, nullptr, 0, nullptr};
    map.Play(nullptr, 1, false);
    map.Play(&widget, 1, false);
    EXPECT_FALSE(map.Played());
    EXPECT_EQ(Played(), Ids{});
    map.Play(&over, 1, false);
    EXPECT_EQ(Played(), Ids{kOver});
    // Spent, an empty chain leaves it spent.
    map.Play(nullptr, 1, false);
    EXPECT_TRUE(map.Played());
}

// The first mapped record of the chain wins: past an unmapped one, before a later mapped one.
TEST_F(KTWidgetSoundMapTest, TheFirstMappedRecordWins)
{
    QFUIMessage widget{QFUIMessageCode::Widget, nullptr, 0, &activated};
    activated.next = &over;
    map.Play(&widget, 1, false);
    EXPECT_EQ(Played(), Ids{kActivate});
}

// Sound off or a bank without the sample: the sound counts as played all the same.
TEST_F(KTWidgetSoundMapTest, AnUnplayableSoundCountsAsPlayed)
{
    KTWidgetSoundMap missing(MenuSoundBank::Buttons);
    missing.Map(QFUIMessageCode::PointerOver, 7);
    missing.Play(&over, 1, false);
    EXPECT_TRUE(missing.Played());
    EXPECT_EQ(Played(), Ids{});
    sound.DestroySound();
    map.Play(&over, 1, false);
    EXPECT_TRUE(map.Played());
}

}  // namespace
