/*
 * Keeps a table of slots by name, each standing for the file of that name in dir, and reads and
 * writes a four-value header and one campaign number through QFFile. GetOrCreateSlot makes the
 * entry but no file; once the file is written, RefreshSlot takes the mission id from its header. A
 * campaign being read waits in pendingCampaign until ApplyPendingCampaign makes it current or
 * DropPendingCampaign clears it. The object is the installed game data for its whole life, so one
 * should exist at a time.
 */
#pragma once
// The profile's savegame slots as files in a scratch folder, and a campaign of one number, for
// the tests of the running mission's savegames.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameDataDouble.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTStandIns.h"
#include "support/TestSupport.h"
#include "tools/ResFileBuilder.h"

namespace apptest {

struct Slots : GameDataDouble {
    struct Slot {
        std::string name;
        std::u16string description;
        uint32_t missionId = 0;
    };
    Slots() { KTGameDataServices::Set(this); }
    ~Slots() override { KTGameDataServices::Set(nullptr); }

    // A handle is the real address of a Slot, and Of casts it back, so it must come from this
    // object and not be null. The Slots are held by unique_ptr and stay put while the map grows.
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
        // The reference matters: a new name enters a null pointer in the map, and the next line
        // fills that same entry. A known name keeps its handle and mission id and gets the new
        // description.
        auto& slot = slots[name];
        if (!slot) slot = std::make_unique<Slot>(Slot{name, u"", 0});
        slot->description = description;
        return Handle(*slot);
    }
    void CopySlot(KTSaveGame* source, KTSaveGame* target, const std::u16string& description) override
    {
        // Without overwrite_existing an existing target would make the copy throw. A missing
        // source throws too, before the target's description and mission id are touched.
        std::filesystem::copy_file(dir / Of(source).name, dir / Of(target).name,
                                   std::filesystem::copy_options::overwrite_existing);
        Of(target).description = description;
        Of(target).missionId = Of(source).missionId;
    }
    std::string GetSlotFileName(KTSaveGame* slot) override { return dir / Of(slot).name; }
    void RefreshSlot(KTSaveGame* slot) override
    {
        // The header goes into locals, so a file that cannot be opened or has a wrong magic leaves
        // the slot's mission id as it was.
        QFFile file;
        uint32_t mission = 0, campaignStamp = 0;
        if (file.Open(GetSlotFileName(slot), QFFile::ModeRead) == 0 &&
            SerializeSaveGameHeader(file, mission, campaignStamp))
            Of(slot).missionId = mission;
    }
    void SaveProfiles() override { ++profileSaves; }
    bool SerializeSaveGameHeader(QFFile& file, uint32_t& missionId, uint32_t& campaignStamp) override
    {
        uint32_t magic = 0x45564153, version = 18;
        // When reading, magic is overwritten by the file's value, so the constant is kept here for
        // the comparison. The mismatch is noticed after the four reads, so the caller's missionId
        // and campaignStamp may have changed although the result is false.
        const uint32_t expected = magic;
        if (file.ReadWriteValue(magic) || file.ReadWriteValue(version) || file.ReadWriteValue(missionId) ||
            file.ReadWriteValue(campaignStamp))
            return false;
        // The parts after the header go at the header's archive version, as the game's do.
        file.SetVersion(version);
        return magic == expected;
    }
    bool WriteCampaign(QFFile& file) override { return file.ReadWriteValue(campaign) == 0; }
    bool ReadPendingCampaign(QFFile& file) override { return file.ReadWriteValue(pendingCampaign) == 0; }
    void ApplyPendingCampaign() override { campaign = pendingCampaign; }
    void DropPendingCampaign() override { pendingCampaign = 0; }
    uint32_t GetCampaignStamp() override { return stamp; }
    uint32_t GetSaveBonus() override { return bonus; }
    void SetSaveBonus(uint32_t value) override { bonus = value; }
    // The argument is ignored: a test sets the running mission through the currentMission field,
    // not through an entry.
    uint32_t GetMissionIdOf(KTMissionEntry*) override { return currentMission; }
    int32_t GetCampaignSide() override { return side; }
    void EndMission(bool won) override { calls.push_back(won ? "EndMission(won)" : "EndMission(lost)"); }
    void TakeCampaignTotals() override { calls.push_back("TakeCampaignTotals"); }
    // A level resource file in the folder holding these menu texts, read by a new resource
    // manager; null when it cannot be read.
    std::unique_ptr<QFResourceManager> MenuTexts(QFSurfaceHost& host,
                                                 const std::vector<std::u16string>& texts)
    {
        fixtures::ResFileBuilder builder;
        builder.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(dir / "level.res", builder.Build());
        auto resources = std::make_unique<QFResourceManager>(host);
        if (!resources->AddResourceFile(dir / "level.res")) resources.reset();
        return resources;
    }
    // The mission id in the slot file's header.
    uint32_t HeaderMission(const std::string& name)
    {
        const std::string bytes = File(name);
        // The id is the third four-byte value, bytes 8 to 11, lowest byte first: 0C 00 00 00 gives
        // 12. A file too short to hold it gives 0xFFFFFFFF. The uint8_t casts keep a byte such as
        // C8 from being sign-extended.
        if (bytes.size() < 12) return 0xFFFFFFFF;
        return uint32_t(uint8_t(bytes[8])) | uint32_t(uint8_t(bytes[9])) << 8 |
               uint32_t(uint8_t(bytes[10])) << 16 | uint32_t(uint8_t(bytes[11])) << 24;
    }

    testsupport::ScratchDir dir;
    std::map<std::string, std::unique_ptr<Slot>> slots;
    uint32_t campaign = 1, pendingCampaign = 0, stamp = 77, bonus = 25;
    int profileSaves = 0;
    uint32_t currentMission = 12;
    int32_t side = 0;
    std::vector<std::string> calls;
};

}  // namespace apptest
