// Savegame slots: reserved and numbered names, numbers never given twice, newest first by the
// files' write times, the exact name lookup, copying with a missing thumbnail and a refresh
// from a file too short for its header.
#include <gtest/gtest.h>

#include "SaveGameFixture.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGameHeader.h"
#include "tools/SaveGameFiles.h"

using namespace savetest;

namespace {

// Runs a player's savegame slots against real files, checking their names, numbering, order,
// lookup, copying and refresh. SetUp loads the manager and takes its current profile, which the
// tests then work on through slot pointers and list indices. WriteSave puts a header with a chosen
// mission and write time on disk. A slot has no mission or time until it is refreshed from its
// file, so the tests write first, refresh next and sort or compare last.
struct Slots : ::testing::Test {
    SaveFolder folder;
    // Declared after the folder, so the folder exists before the manager is built and is destroyed
    // after it.
    KTPlayerProfileManager profiles{SaveFolder::kFolder};
    // Null until SetUp has loaded the manager.
    KTPlayerProfile* profile = nullptr;
    void SetUp() override
    {
        profiles.Load();
        profile = profiles.GetCurrentProfile();
    }
    // Profile 0 is assumed to be the current one, which matches the Profile_000 in the names
    // expected below.
    std::filesystem::path File(const std::string& name) const { return folder.Profile(0) / name; }
    // A savegame file that holds only its header.
    void WriteSave(const std::string& name, uint32_t missionId, int seconds)
    {
        // GSTK and 18 make a header that is accepted; the refresh test at the end changes one of
        // them at a time to get a refusal.
        testsupport::WriteFile(File(name), fixtures::SaveGameHeaderBytes("GSTK", 18, missionId, 5, 18));
        // Has to follow the write, which would otherwise stamp the file with the present time.
        SetWriteTime(File(name), seconds);
    }
};

TEST_F(Slots, ReservedAndNumberedSlots)
{
    // The four reserved names are all fixed slots, but only Continue, Restart and Dadozorida have
    // a further property. The lower-case "continue" shows that the comparison respects case.
    const struct {
        const char* name;
        bool fixed, isContinue, isRestart, hidden;
    } cases[] = {
        {"Continue", true, true, false, false},     {"Restart", true, false, true, false},
        {"Dadozorida", true, false, false, true},   {"QuickSave", true, false, false, false},
        {"ExQuickSave", true, false, false, false}, {"Savegame_000", false, false, false, false},
        {"continue", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built directly and not added to the profile's list, so these slots affect neither the
        // numbering nor the count below.
        KTSaveGame slot(*profile, c.name, u"");
        EXPECT_EQ(slot.IsFixedSlot(), c.fixed);
        EXPECT_EQ(slot.IsNamedContinue(), c.isContinue);
        EXPECT_EQ(slot.IsNamedRestart(), c.isRestart);
        EXPECT_EQ(slot.IsHiddenSlot(), c.hidden);
        // No file has been read for this slot yet.
        EXPECT_EQ(slot.GetMissionId(), KTSaveGame::kNoMission);
    }

    // The first numbered save, then a number not given again after deleting it.
    KTSaveGame* first = profile->GetSlot(size_t(profile->CreateSlot(u"one")));
    EXPECT_EQ(first->GetFileName(), "Data\\Savegame\\Profile_000\\Savegame_000");
    // The thumbnail has the savegame's own name with _t added.
    EXPECT_EQ(first->GetThumbnailFileName(), "Data\\Savegame\\Profile_000\\Savegame_000_t");
    // Both files must exist here, or the checks after the deletion would pass without anything
    // being removed.
    WriteSave("Savegame_000", 0x314D, 10);
    testsupport::WriteFile(File("Savegame_000_t"), "thumbnail");
    profile->DeleteSlot(0);
    EXPECT_FALSE(std::filesystem::exists(File("Savegame_000")));
    EXPECT_FALSE(std::filesystem::exists(File("Savegame_000_t")));
    // The list is empty and the files are gone, so a number worked out from either would be 000
    // again. Getting 001 shows that used numbers are remembered separately.
    EXPECT_EQ(profile->GetSlot(size_t(profile->CreateSlot(u"two")))->GetName(), "Savegame_001");

    // An existing name only changes its description.
    KTSaveGame* restart = profile->GetOrCreateSlot(u"first", "Restart");
    EXPECT_EQ(profile->GetOrCreateSlot(u"second", "Restart"), restart);
    EXPECT_EQ(restart->GetDescription(), u"second");
    // Savegame_001 and Restart; the second request for Restart added nothing.
    EXPECT_EQ(profile->GetSlotCount(), 2u);

    // The lookup is exact.
    KTSaveGame* continueSlot = profile->GetOrCreateSlot(u"c", "Continue");
    EXPECT_EQ(profile->FindSlot("Continue"), continueSlot);
    EXPECT_EQ(profile->FindSlot("continue"), nullptr);
    EXPECT_EQ(profile->FindSlot("CONTINUE"), nullptr);
}

TEST_F(Slots, NewestFirstAndSlotsWithoutFilesLast)
{
    for (const char* name : {"Savegame_000", "Savegame_001", "Savegame_002", "Savegame_003"})
        profile->GetOrCreateSlot(u"", name);
    // The times 100, 300 and 200 do not follow the order of creation, so the sort has to move
    // slots. Savegame_001 gets no file.
    WriteSave("Savegame_000", 1, 100);
    WriteSave("Savegame_002", 2, 300);
    WriteSave("Savegame_003", 3, 200);
    // The refresh comes before the sort, so that the slots hold their files' times when they are
    // compared.
    for (size_t i = 0; i < profile->GetSlotCount(); ++i) profile->GetSlot(i)->RefreshFromFile();
    profile->SortSlots();
    std::vector<std::string> order;
    for (size_t i = 0; i < profile->GetSlotCount(); ++i) order.push_back(profile->GetSlot(i)->GetName());
    EXPECT_EQ(order,
              (std::vector<std::string>{"Savegame_002", "Savegame_003", "Savegame_000", "Savegame_001"}));
    EXPECT_EQ(profile->GetSlot(0)->GetMissionId(), 2u);
    EXPECT_EQ(profile->GetSlot(3)->GetMissionId(), KTSaveGame::kNoMission);
    // A slot without a file has time 0 and so ranks behind any of the dated ones here.
    EXPECT_EQ(profile->GetSlot(3)->GetFileTime(), 0);

    // Equal times: neither is newer.
    WriteSave("Savegame_001", 4, 300);
    // The list is not sorted again, so index 3 is still Savegame_001, now with time 300 like
    // Savegame_002 at index 0.
    profile->GetSlot(3)->RefreshFromFile();
    EXPECT_FALSE(profile->GetSlot(0)->IsNewerThan(*profile->GetSlot(3)));
    EXPECT_FALSE(profile->GetSlot(3)->IsNewerThan(*profile->GetSlot(0)));

    // Two saves within one second still tell which came last.
    KTSaveGame* restart = profile->GetOrCreateSlot(u"", "Restart");
    // The restart pointer is used again after this call, so adding a slot must not move the
    // existing ones in memory.
    KTSaveGame* cont = profile->GetOrCreateSlot(u"", "Continue");
    WriteSave("Restart", 5, 400);
    WriteSave("Continue", 5, 400);
    // SetWriteTime takes whole seconds, so the 300 milliseconds are added to Restart's time
    // directly. A comparison cut to seconds would see 400 on both sides.
    std::filesystem::last_write_time(
        File("Continue"), std::filesystem::last_write_time(File("Restart")) + std::chrono::milliseconds(300));
    restart->RefreshFromFile();
    cont->RefreshFromFile();
    EXPECT_TRUE(cont->IsNewerThan(*restart));
    EXPECT_FALSE(restart->IsNewerThan(*cont));
}

TEST_F(Slots, SlotsByDescription)
{
    KTSaveGame* bridge = profile->GetSlot(size_t(profile->CreateSlot(u"bridge")));
    // Differs from the first description only in its capital, so a lookup that ignored case would
    // mix the two up.
    profile->GetOrCreateSlot(u"Bridge", "QuickSave");
    EXPECT_EQ(profile->GetSlotByDescription(u"bridge", false), bridge);
    EXPECT_EQ(profile->GetSlotByDescription(u"BRIDGE", false), nullptr);  // exact
    EXPECT_EQ(profile->GetSlotCount(), 2u);

    // Made when asked to: a numbered slot of that description.
    KTSaveGame* harbour = profile->GetSlotByDescription(u"harbour", true);
    ASSERT_NE(harbour, nullptr);
    EXPECT_EQ(harbour->GetName(), "Savegame_001");
    EXPECT_EQ(harbour->GetDescription(), u"harbour");
    // The second request finds the slot made by the first, which keeps the count at 3.
    EXPECT_EQ(profile->GetSlotByDescription(u"harbour", true), harbour);
    EXPECT_EQ(profile->GetSlotCount(), 3u);

    // Deleting takes the first slot of the description with its files; an unknown one nothing.
    WriteSave("Savegame_000", 1, 10);
    // The bridge slot was the first numbered one, so these are the files that must go with it.
    testsupport::WriteFile(File("Savegame_000_t"), "thumbnail");
    profile->DeleteSlotByDescription(u"nowhere");
    EXPECT_EQ(profile->GetSlotCount(), 3u);
    profile->DeleteSlotByDescription(u"bridge");
    EXPECT_EQ(profile->GetSlotCount(), 2u);
    EXPECT_EQ(profile->GetSlotByDescription(u"bridge", false), nullptr);
    // The QuickSave slot with the capital B must survive the deletion.
    EXPECT_NE(profile->GetSlotByDescription(u"Bridge", false), nullptr);
    EXPECT_FALSE(std::filesystem::exists(File("Savegame_000")));
    EXPECT_FALSE(std::filesystem::exists(File("Savegame_000_t")));
}

TEST_F(Slots, CopyingASlotWithoutAThumbnailKeepsTheTargetsOldOne)
{
    KTSaveGame* source = profile->GetOrCreateSlot(u"source", "QuickSave");
    KTSaveGame* target = profile->GetOrCreateSlot(u"old", "ExQuickSave");
    WriteSave("QuickSave", 0x324D, 50);
    // This text is no savegame header, so the mission id checked after the copy can only come from
    // the source's file.
    testsupport::WriteFile(File("ExQuickSave"), "old savegame");
    testsupport::WriteFile(File("ExQuickSave_t"), "old thumbnail");
    profile->CopySlot(*source, *target, u"copied");
    EXPECT_EQ(testsupport::ReadFile(File("ExQuickSave")), testsupport::ReadFile(File("QuickSave")));
    EXPECT_EQ(testsupport::ReadFile(File("ExQuickSave_t")), "old thumbnail");
    EXPECT_EQ(target->GetMissionId(), 0x324Du);  // refreshed from the copy
    EXPECT_EQ(target->GetDescription(), u"copied");
    EXPECT_FALSE(std::filesystem::exists(File("ExQuickSave.new")));

    // A source without any file leaves the target's files as they were.
    KTSaveGame* empty = profile->GetOrCreateSlot(u"", "Savegame_000");
    profile->CopySlot(*empty, *target, u"again");
    EXPECT_EQ(testsupport::ReadFile(File("ExQuickSave_t")), "old thumbnail");
    // Still equal to QuickSave because of the first copy; the empty source must not have truncated
    // or removed it.
    EXPECT_EQ(testsupport::ReadFile(File("ExQuickSave")), testsupport::ReadFile(File("QuickSave")));
}

// A refused header still gives its mission id field; only a file too short for the field keeps
// the header's default.
TEST_F(Slots, ARefreshTakesTheHeadersMissionWhateverItsValidity)
{
    // In the third case the eight bytes hold the tag and version 18 (hex 12), and the file ends
    // before the mission id. The length is given explicitly because the literal contains zero
    // bytes, where a plain C string would stop.
    const struct {
        const char* what;
        std::string bytes;
        uint32_t mission;
        const char* warning;
    } cases[] = {
        {"wrong magic", fixtures::SaveGameHeaderBytes("XSTK", 18, 0x334D, 5, 18), 0x334D, "invalid savegame"},
        {"unknown version", fixtures::SaveGameHeaderBytes("GSTK", 20, 0x344D, 5, 18), 0x344D,
         "Unknown savegame version"},
        {"cut short", std::string("GSTK\x12\0\0\0", 8), KTSaveGameHeader::kUnreadMission,
         "Serialize failed reason is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round gets the same slot back, so the refresh must replace the mission of the round
        // before: the short file has to turn 0x344D into the unread default.
        KTSaveGame* slot = profile->GetOrCreateSlot(u"", "Savegame_000");
        testsupport::WriteFile(File("Savegame_000"), c.bytes);
        SetWriteTime(File("Savegame_000"), 70);
        // Has to exist before the refresh to catch its warning.
        testsupport::CollectWarnings warnings;
        slot->RefreshFromFile();
        EXPECT_TRUE(warnings.Saw(c.warning));
        EXPECT_EQ(slot->GetMissionId(), c.mission);
        // The write time is taken even when the header is refused.
        EXPECT_NE(slot->GetFileTime(), 0);
    }
}

}  // namespace
