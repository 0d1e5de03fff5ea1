#include "game/app/KTMissionSaves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "QFLibNG/QFFile.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTOnScreenTexts.h"
#include "support/TestSupport.h"

namespace {

// The profile's slots as files in a scratch folder; the campaign is one number.
struct Slots : KTGameDataServices {
    struct Slot {
        std::string name;
        std::u16string description;
        uint32_t missionId = 0;
    };
    Slots() { KTGameDataServices::Set(this); }
    ~Slots() override { KTGameDataServices::Set(nullptr); }

    KTSaveGame* Handle(Slot& slot) { return reinterpret_cast<KTSaveGame*>(&slot); }
    Slot& Of(KTSaveGame* slot) { return *reinterpret_cast<Slot*>(slot); }
    std::string File(const std::string& name) { return testsupport::ReadFile(dir / name); }

    void LoadPlayerProfiles() override {}
    void GetScreenSize(float& w, float& h) override { w = 800, h = 600; }
    KTSaveGame* FindSlot(const std::string& name) override
    {
        auto it = slots.find(name);
        return it == slots.end() ? nullptr : Handle(*it->second);
    }
    bool IsNewerThan(KTSaveGame*, KTSaveGame*) override { return false; }
    uint32_t GetMissionId(KTSaveGame* slot) override { return Of(slot).missionId; }
    void CreateCampaign() override {}
    void DestroyCampaign() override {}
    void SelectMission(uint32_t) override {}
    KTMissionEntry* GetCurrentMission() override { return nullptr; }
    void LoadCampaignFromSaveGame(KTSaveGame*) override {}

    KTSaveGame* GetOrCreateSlot(const std::u16string& description, const std::string& name) override
    {
        auto& slot = slots[name];
        if (!slot) slot = std::make_unique<Slot>(Slot{name, u"", 0});
        slot->description = description;
        return Handle(*slot);
    }
    void CopySlot(KTSaveGame* source, KTSaveGame* target, const std::u16string& description) override
    {
        std::filesystem::copy_file(dir / Of(source).name, dir / Of(target).name,
                                   std::filesystem::copy_options::overwrite_existing);
        Of(target).description = description;
        Of(target).missionId = Of(source).missionId;
    }
    std::string GetSlotFileName(KTSaveGame* slot) override { return dir / Of(slot).name; }
    void RefreshSlot(KTSaveGame* slot) override
    {
        QFFile file;
        uint32_t mission = 0, stamp = 0;
        if (file.Open(GetSlotFileName(slot), QFFile::ModeRead) == 0 && SerializeSaveGameHeader(file, mission, stamp))
            Of(slot).missionId = mission;
    }
    void SaveProfiles() override { ++profileSaves; }
    bool SerializeSaveGameHeader(QFFile& file, uint32_t& missionId, uint32_t& stamp) override
    {
        uint32_t magic = 0x45564153, version = 18;
        const uint32_t expected = magic;
        if (file.ReadWriteValue(magic) || file.ReadWriteValue(version) || file.ReadWriteValue(missionId) ||
            file.ReadWriteValue(stamp))
            return false;
        return magic == expected;
    }
    bool WriteCampaign(QFFile& file) override { return file.ReadWriteValue(campaign) == 0; }
    bool ReadPendingCampaign(QFFile& file) override { return file.ReadWriteValue(pendingCampaign) == 0; }
    void ApplyPendingCampaign() override { campaign = pendingCampaign; }
    void DropPendingCampaign() override { pendingCampaign = 0; }
    uint32_t GetCampaignStamp() override { return stamp; }
    uint32_t GetSaveBonus() override { return bonus; }
    void SetSaveBonus(uint32_t value) override { bonus = value; }

    testsupport::ScratchDir dir;
    std::map<std::string, std::unique_ptr<Slot>> slots;
    uint32_t campaign = 1, pendingCampaign = 0, stamp = 77, bonus = 25;
    int profileSaves = 0;
};

// A world whose data is one number around the mission's block; it can be made to fail.
struct Mission : KTMissionSaveHost {
    Mission() : saves(*this, history) {}
    bool SerializeWorld(QFFile& file) override
    {
        if (failWorld) return false;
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
    EXPECT_EQ(slots.FindSlot("ExQuickSave"), nullptr);

    mission.history.Add(u"second");
    ASSERT_TRUE(mission.saves.QuickSave(12));
    EXPECT_EQ(slots.File("ExQuickSave"), first);
    EXPECT_NE(slots.File("QuickSave"), first);
    EXPECT_EQ(slots.File("Continue"), slots.File("QuickSave"));
    EXPECT_EQ(slots.bonus, 5u);  // 25, 15, 5
    ASSERT_TRUE(mission.saves.QuickSave(12));
    EXPECT_EQ(slots.bonus, 0u);
    EXPECT_EQ(mission.shown.size(), 3u);  // text 168 for 100 frames after each
    EXPECT_EQ(mission.shown[0].second, 100);

    // A quick load with mode flag 7 takes the older one; loading it into the same mission
    // brings its history back.
    KTSaveGame* older = KTMissionSaves::QuickLoadSlot(true);
    ASSERT_EQ(older, slots.FindSlot("ExQuickSave"));
    mission.history.Add(u"third");
    ASSERT_TRUE(mission.saves.SerializeGame(12, slots.stamp, older, false));
    EXPECT_EQ(mission.history.Lines(), (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_EQ(mission.resets, 1);  // the reset comes before the block is read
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
    EXPECT_EQ(std::filesystem::last_write_time(slots.dir / "Restart"), restartTime);
    EXPECT_EQ(slots.slots.size(), 1u);

    KTSaveGame* cont = slots.GetOrCreateSlot(u"", "Continue");
    ASSERT_TRUE(mission.saves.SerializeGame(4, 77, cont, true));
    EXPECT_EQ(slots.slots.size(), 2u);
    ASSERT_TRUE(mission.saves.SerializeGame(4, 77, cont, false));
    EXPECT_TRUE(mission.menuRequested);
    EXPECT_TRUE(mission.saves.AutoSaveAtStart(false, 4));  // the restart loads in place
}

TEST(KTMissionSaves, AFailedSaveKeepsTheSlotAndAFailedLoadKeepsTheCampaign)
{
    Slots slots;
    Mission mission;
    testsupport::WarningLog warnings;
    mission.history.Add(u"kept");
    KTSaveGame* slot = slots.GetOrCreateSlot(u"mine", "Slot1");
    ASSERT_TRUE(mission.saves.SerializeGame(9, 77, slot, true));
    const std::string saved = slots.File("Slot1");

    mission.failWorld = true;
    slots.campaign = 2;
    EXPECT_FALSE(mission.saves.SerializeGame(9, 77, slot, true));
    EXPECT_EQ(slots.File("Slot1"), saved);
    EXPECT_FALSE(std::filesystem::exists(slots.dir / "Slot1.new"));

    // The world fails while loading: the campaign read before it is not put in place.
    EXPECT_FALSE(mission.saves.SerializeGame(9, 77, slot, false));
    EXPECT_EQ(slots.campaign, 2u);
    mission.failWorld = false;

    // A file cut inside the history: campaign and history stay.
    testsupport::WriteFile(slots.dir / "Slot1", saved.substr(0, saved.size() - 2));
    mission.history.Add(u"later");
    EXPECT_FALSE(mission.saves.SerializeGame(9, 77, slot, false));
    EXPECT_EQ(slots.campaign, 2u);
    EXPECT_EQ(mission.history.Lines(), (std::vector<std::u16string>{u"kept", u"later"}));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));

    testsupport::WriteFile(slots.dir / "Slot1", saved);
    ASSERT_TRUE(mission.saves.SerializeGame(9, 77, slot, false));
    EXPECT_EQ(slots.campaign, 1u);
    EXPECT_EQ(mission.history.Lines(), (std::vector<std::u16string>{u"kept"}));
}

TEST(KTMissionSaves, ASaveBetweenMissionsDoesNotLoadAndAMissingSlotWarns)
{
    Slots slots;
    Mission mission;
    testsupport::WarningLog warnings;
    KTSaveGame* cont = slots.GetOrCreateSlot(u"", "Continue");
    ASSERT_TRUE(mission.saves.SerializeGame(0, 0, cont, true));
    EXPECT_FALSE(mission.saves.SerializeGame(0, 0, cont, false));
    EXPECT_FALSE(mission.menuRequested);

    KTSaveGame* gone = slots.GetOrCreateSlot(u"", "Gone");
    EXPECT_FALSE(mission.saves.SerializeGame(3, 77, gone, false));
    EXPECT_TRUE(warnings.Saw("for serialization."));
    EXPECT_EQ(KTMissionSaves::QuickLoadSlot(false), nullptr);
}

}  // namespace
