#pragma once
// The mission world's side of the running mission: it builds, loads, starts, steps and deletes
// the world, names the mission's script and proto-level from its profile record, and answers
// the running mission and the message bus about the player characters and the selection.

#include <memory>

#include "game/app/KTMessengerWorld.h"
#include "game/app/KTMissionWorldServices.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTMissionStartServices.h"

class QFSurfaceHost;

// How the level load reaches the loading screen and the campaign.
class KTWorldLoadHost : public KTLevelLoadHost {
public:
    // Each loading stage moves the pages' loading screen on and redraws it.
    void Advance(float step) override;
    // The loading texts go to the draw manager's console while it is open.
    void Print(const char* text) override;
    // The current campaign fills the slots.
    void AssignGroup(const std::vector<KTCharacterSlot*>& slots) override;
};

class KTWorldServices : public KTMissionWorldServices, public KTMessengerWorld {
public:
    KTWorldServices();
    ~KTWorldServices() override;

    void CreateWorld() override;
    void DeleteWorld() override;
    std::string GetScriptName(KTMissionEntry* mission) override;
    std::string GetProtoLevelName(KTMissionEntry* mission) override;
    void LoadLevel(KTMissionEntry* mission) override;
    // Before the loading screen closes: the markers and the titbits are made ready to draw.
    void InitMembers() override
    {
        if (m_world) m_world->PrepareMarkers();
    }
    // The world's pathfinder thread, around each mission.
    void StartPathFinder() override;
    void StopPathFinder() override;
    void StartMission() override;
    EndCode UpdateWorld() override;
    // The frame's view step and scene of the running mission.
    void UpdateView() override;
    // The dragged picture of a drag and drop, over the interface.
    void UpdateDragDrop() override;
    // The status texts belong to the interface's parts that are not built yet.
    void SetStatusMessage(int32_t, int32_t) override {}
    void StartMobileSounds() override
    {
        m_mobileSoundsStarted = true;
        if (m_world) m_world->StartMobileSounds();
    }
    bool IsLeftHeld() override { return m_world && m_world->View().LeftDrag(); }
    bool IsRightHeld() override { return m_world && m_world->View().RightDrag(); }
    uint32_t SlowedWorldTicks() override;
    uint32_t GetWorldTickCount() override;
    uint32_t GetViewBand() override { return m_world ? m_world->GetViewBand() : 0; }
    // The player's graphic configuration to every element again.
    void RefreshElementsConfig() override;
    // The screen's thumbnail, kept for the savegame that follows.
    void BeginDraw() override
    {
        if (m_world) m_world->CaptureThumbnail();
    }
    bool WriteThumbnail(QFFile& file) override;
    // Writing: the running world's part. Reading: a fresh world of the mission is built beside
    // the running one (made, loaded, prepared and started as a mission start does it), the part
    // is read into it, and it takes the running world's place only when the read went through;
    // the running world is then taken apart. A read that fails leaves the running world, every
    // global of it and the campaign's mission counters as they were.
    bool SerializeWorld(QFFile& file) override;
    // No world: nobody is out or lost. The name of a lost character without a record is empty.
    bool AreAllPCsOut() override;
    bool GetLostPCName(std::u16string& name) override;
    // The end flag comes with the script natives: until then it is clear.
    bool GetEndFlag() override { return false; }
    int32_t GetElementId(KTElement* element) override;
    KTElement* FindElement(int32_t id) override;
    std::vector<KTElement*> GetPlayerCharacters() override;
    // The per-band flags and the persistent states come with the characters' classes.
    bool IsBandFlagged(KTElement*, int32_t) override { return false; }
    bool IsInSelection(KTElement* pc) override { return IsSelected(pc); }
    bool HasPersistentStateFlag(KTElement*) override { return false; }
    int32_t GetElementClass(KTElement* element) override;
    std::u16string GetActorText(KTElement*, int32_t, int32_t) override { return {}; }
    std::u16string GetCharacterName(KTElement*) override { return {}; }

    uint32_t GetPCCount() override;
    KTElement* GetPC(uint32_t index) override;
    bool IsPCReady(KTElement* element) override;
    bool IsSelected(KTElement* element) override;
    uint32_t GetSelectionCount() override;

    KTEngine* World() { return m_world.get(); }
    const KTMissionStartServices& MissionStart() const { return m_start; }
    // The world's members that other folders build, given to every world built (the mission
    // start's own is always added).
    KTWorldCompanions companions;

protected:
    // The world's part of a savegame, in the file's direction, with the mission's block inside.
    // The world's own part is not built yet: the mission's block alone.
    virtual bool SerializeWorldPart(KTEngine& world, QFFile& file);

private:
    KTWorldElement* Find(KTElement* element) const;
    // A world, made without touching the one there is.
    void BuildWorld();
    bool ReadIntoFreshWorld(QFFile& file);
    // With missionRecords clear, the running mission's records outside the world stay (see
    // KTLevelLoadSettings).
    void LoadMissionLevel(KTMissionEntry* mission, bool missionRecords);

    std::unique_ptr<QFSurfaceHost> m_surfaces;
    KTWorldLoadHost m_loadHost;
    KTMissionStartServices m_start;
    std::unique_ptr<KTEngine> m_world;
    KTMissionEntry* m_mission = nullptr;  // the one whose level was loaded last
    bool m_mobileSoundsStarted = false;
};
