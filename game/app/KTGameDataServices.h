#pragma once
// What the entry uses of the game data: the player profiles, their savegame slots and the
// campaign. The game data subsystem registers its implementation.

#include <cstdint>
#include <string>

class KTSaveGame;       // a savegame slot of the current profile
struct KTMissionEntry;  // a mission of the campaign

// The main loop's pending request: code 7 with a slot loads that savegame into the next mission.
struct KTPendingRequest {
    int32_t code = 0;
    KTSaveGame* slot = nullptr;
};

class KTGameDataServices {
public:
    virtual ~KTGameDataServices() = default;

    virtual void LoadPlayerProfiles() = 0;
    // The current profile's screen size in pixels, stored as floats.
    virtual void GetScreenSize(float& width, float& height) = 0;
    virtual KTSaveGame* FindSlot(const std::string& name) = 0;  // null when missing
    virtual bool IsNewerThan(KTSaveGame* slot, KTSaveGame* other) = 0;
    virtual uint32_t GetMissionId(KTSaveGame* slot) = 0;

    virtual void CreateCampaign() = 0;  // loads the profile tables
    virtual void DestroyCampaign() = 0;
    virtual void SelectMission(uint32_t missionId) = 0;
    virtual KTMissionEntry* GetCurrentMission() = 0;
    virtual void LoadCampaignFromSaveGame(KTSaveGame* slot) = 0;

    static KTGameDataServices& Get();
    static void Set(KTGameDataServices* services);
};
