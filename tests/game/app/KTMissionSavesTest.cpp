/*
 * Drives a mission's saving and loading against real slot files, with a fake host in place of the
 * running mission. Control goes there and back: SerializeGame asks the host to serialize its
 * world, and the host calls back into the same saves object for the mission's block. The tests
 * then look at three places: the files and numbers held by Slots, the message history, and what
 * the host was asked to show, open or reset.
 */
#include "game/app/KTMissionSaves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "QFLibNG/QFFile.h"
#include "SaveSlotFiles.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTOnScreenTexts.h"
#include "support/TestSupport.h"

namespace {

using apptest::Slots;

// A world whose data is one number around the mission's block; it can be made to fail.
struct Mission : KTMissionSaveHost {
    // history is declared before saves, so it is already constructed when saves receives it and is
    // destroyed after it. Keep that order of the two members.
    Mission() : saves(*this, history) {}
    bool SerializeWorld(QFFile& file) override
    {
        // Fails before touching the file, so the caller sees a world that gave up, not a file
        // error.
        if (failWorld) return false;
        // One function serves both directions. When loading, the value read replaces the marker
        // and is not compared. The block comes after it and is not tried if the marker fails.
        uint32_t marker = 0xC0FFEE;
        return file.ReadWriteValue(marker) == 0 && saves.SerializeBlock(file);
    }
    void ShowText(const std::u16string& text, int32_t frames) override { shown.push_back({text, frames}); }
    void RequestInGameMenu() override { menuRequested = true; }
    void ResetInput() override { ++resets; }

    KTMessageHistory history;
    KTMissionSaves saves;
    bool failWorld = false;
    bool menuRequested = false;
    int resets = 0;
    std::vector<std::pair<std::u16string, int32_t>> shown;
};

TEST(KTMissionSaves, TwoQuickSavesKeepTheFirstAsExQuickSaveAndMirrorContinue)
{
    Slots slots;
    Mission mission;
    mission.history.Add(u"first");
    ASSERT_TRUE(mission.saves.QuickSave(12));
    const std::string first = slots.File("QuickSave");
    EXPECT_EQ(slots.File("Continue"), first);
    // The first quick save finds no earlier one to keep, so no second slot appears.
    EXPECT_EQ(slots.FindSlot("ExQuickSave"), nullptr);

    mission.history.Add(u"second");
    ASSERT_TRUE(mission.saves.QuickSave(12));
    EXPECT_EQ(slots.File("ExQuickSave"), first);
    EXPECT_NE(slots.File("QuickSave"), first);
    EXPECT_EQ(slots.File("Continue"), slots.File("QuickSave"));
    EXPECT_EQ(slots.bonus, 5u);  // 25, 15, 5
    ASSERT_TRUE(mission.saves.QuickSave(12));
    // Taking another 10 from 5 would go below zero; the bonus stops at 0 and does not wrap round.
    EXPECT_EQ(slots.bonus, 0u);
    EXPECT_EQ(mission.shown.size(), 3u);  // text 168 for 100 frames after each
    EXPECT_EQ(mission.shown[0].second, 100);

    // A quick load with mode flag 7 takes the older one; loading it into the same mission
    // brings its history back.
    KTSaveGame* older = KTMissionSaves::QuickLoadSlot(true);
    ASSERT_EQ(older, slots.FindSlot("ExQuickSave"));
    mission.history.Add(u"third");
    ASSERT_TRUE(mission.saves.SerializeGame(12, slots.stamp, older, false));
    // The third save moved the second one into ExQuickSave, and that one held "first" and
    // "second". "third" was added after the saves and goes, because loading replaces the list and
    // does not append to it.
    EXPECT_EQ(mission.history.Lines(), (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_EQ(mission.resets, 1);  // posted once the whole file went through
    EXPECT_FALSE(mission.menuRequested);
    EXPECT_EQ(slots.File("Continue"), slots.File("ExQuickSave"));  // a load is mirrored too
}

TEST(KTMissionSaves, ContinueAndRestartAreNotMirroredAndLoadingContinueOpensTheMenu)
{
    Slots slots;
    Mission mission;
    ASSERT_TRUE(mission.saves.AutoSaveAtStart(true, 4));
    EXPECT_TRUE(mission.shown.empty());  // no text for "Restart"
    EXPECT_EQ(slots.FindSlot("Continue"), nullptr);
    const auto restartTime = std::filesystem::last_write_time(slots.dir / "Restart");

    // Starting the same mission again in the same campaign does not rewrite it.
    ASSERT_TRUE(mission.saves.AutoSaveAtStart(true, 4));
    // The write time is compared because equal contents would not tell an untouched file from one
    // written again with the same data.
    EXPECT_EQ(std::filesystem::last_write_time(slots.dir / "Restart"), restartTime);
    EXPECT_EQ(slots.slots.size(), 1u);

    KTSaveGame* cont = slots.GetOrCreateSlot(u"", "Continue");
    ASSERT_TRUE(mission.saves.SerializeGame(4, 77, cont, true));
    // The two are Restart and Continue: saving into Continue itself adds no further slot.
    EXPECT_EQ(slots.slots.size(), 2u);
    ASSERT_TRUE(mission.saves.SerializeGame(4, 77, cont, false));
    EXPECT_TRUE(mission.menuRequested);
    EXPECT_TRUE(mission.saves.AutoSaveAtStart(false, 4));  // the restart loads in place
}

TEST(KTMissionSaves, AFailedSaveKeepsTheSlotAndAFailedLoadKeepsTheCampaign)
{
    Slots slots;
    Mission mission;
    testsupport::CollectWarnings warnings;
    mission.history.Add(u"kept");
    mission.saves.savedFlagA = mission.saves.savedFlagB = mission.saves.postInitializeDone = true;
    KTSaveGame* slot = slots.GetOrCreateSlot(u"mine", "Slot1");
    ASSERT_TRUE(mission.saves.SerializeGame(9, 77, slot, true));
    const std::string saved = slots.File("Slot1");
    // The opposite of what was saved, so any flag taken from the file shows as true below.
    mission.saves.savedFlagA = mission.saves.savedFlagB = mission.saves.postInitializeDone = false;

    mission.failWorld = true;
    // The slot was saved under campaign 1. Another number here makes visible whether a failing
    // load has put the saved one in place.
    slots.campaign = 2;
    EXPECT_FALSE(mission.saves.SerializeGame(9, 77, slot, true));
    EXPECT_EQ(slots.File("Slot1"), saved);
    // The failed save must leave neither a changed slot nor a half-written file beside it.
    EXPECT_FALSE(std::filesystem::exists(slots.dir / "Slot1.new"));

    // The world fails while loading: the campaign read before it is not put in place.
    EXPECT_FALSE(mission.saves.SerializeGame(9, 77, slot, false));
    EXPECT_EQ(slots.campaign, 2u);
    mission.failWorld = false;

    // A file cut inside the history: campaign, history and the block's flags stay, and the
    // input is not reset.
    testsupport::WriteFile(slots.dir / "Slot1", saved.substr(0, saved.size() - 2));
    // This line is only in memory, so it would vanish if the cut file replaced the history.
    mission.history.Add(u"later");
    EXPECT_FALSE(mission.saves.SerializeGame(9, 77, slot, false));
    EXPECT_EQ(slots.campaign, 2u);
    EXPECT_EQ(mission.history.Lines(), (std::vector<std::u16string>{u"kept", u"later"}));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    // The saved flags are true, so false here means a load that breaks off applies none of them.
    EXPECT_FALSE(mission.saves.savedFlagA);
    EXPECT_FALSE(mission.saves.savedFlagB);
    EXPECT_FALSE(mission.saves.postInitializeDone);
    EXPECT_EQ(mission.resets, 0);

    testsupport::WriteFile(slots.dir / "Slot1", saved);
    ASSERT_TRUE(mission.saves.SerializeGame(9, 77, slot, false));
    EXPECT_EQ(slots.campaign, 1u);
    EXPECT_EQ(mission.history.Lines(), (std::vector<std::u16string>{u"kept"}));
    EXPECT_TRUE(mission.saves.savedFlagA);
    EXPECT_TRUE(mission.saves.savedFlagB);
    EXPECT_TRUE(mission.saves.postInitializeDone);
    // Exactly one reset: the two failed loads before this one added none.
    EXPECT_EQ(mission.resets, 1);
}

TEST(KTMissionSaves, ASaveBetweenMissionsDoesNotLoadAndAMissingSlotWarns)
{
    Slots slots;
    Mission mission;
    testsupport::CollectWarnings warnings;
    KTSaveGame* cont = slots.GetOrCreateSlot(u"", "Continue");
    ASSERT_TRUE(mission.saves.SerializeGame(0, 0, cont, true));
    // The save just before succeeded, so the file is there and it is the load that is refused. The
    // menu stays closed although the slot is Continue.
    EXPECT_FALSE(mission.saves.SerializeGame(0, 0, cont, false));
    EXPECT_FALSE(mission.menuRequested);

    // The slot is created but never saved into, so the load has no file to read.
    KTSaveGame* gone = slots.GetOrCreateSlot(u"", "Gone");
    EXPECT_FALSE(mission.saves.SerializeGame(3, 77, gone, false));
    EXPECT_TRUE(warnings.Saw("for serialization."));
    EXPECT_EQ(KTMissionSaves::QuickLoadSlot(false), nullptr);
}

}  // namespace
