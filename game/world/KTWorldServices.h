#pragma once
// The mission world's side of the running mission's seams: it builds, loads, starts, steps and
// deletes the world, and answers the message bus about the player characters and the
// selection. The rest of the running mission's services stay with their stand-ins until their
// owners register.

#include <memory>

#include "game/app/KTMessengerWorld.h"
#include "game/app/KTStandIns.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTMissionStartServices.h"

class QFSurfaceHost;

class KTWorldServices : public KTGameServicesStandIn, public KTMessengerWorld {
public:
    KTWorldServices();
    ~KTWorldServices() override;

    void CreateWorld() override;
    void DeleteWorld() override;
    void LoadLevel(KTMissionEntry* mission) override;
    void StartMission() override;
    // The mission's compiled script, which the world binds to "StartUp": loaded here until the
    // script subsystem registers its own services.
    void InitializeScript(const std::string& path) override;
    void ShutdownScript() override;
    EndCode UpdateWorld() override;
    // The frame's view step and scene of the running mission.
    void UpdateView() override;
    // The dragged picture of a drag and drop, over the interface.
    void UpdateDragDrop() override;
    uint32_t SlowedWorldTicks() override;
    uint32_t GetWorldTickCount() override;
    std::vector<KTElement*> GetPlayerCharacters() override;
    bool IsInSelection(KTElement* pc) override { return IsSelected(pc); }
    int32_t GetElementClass(KTElement* element) override;

    uint32_t GetPCCount() override;
    KTElement* GetPC(uint32_t index) override;
    bool IsPCReady(KTElement* element) override;
    bool IsSelected(KTElement* element) override;
    uint32_t GetSelectionCount() override;

    KTEngine* World() { return m_world.get(); }
    const KTMissionStartServices& MissionStart() const { return m_start; }
    // How the level load reaches the loading screen, the campaign and the scripts; set before
    // LoadLevel (tests replace parts).
    KTLevelLoadHooks hooks;
    // The subsystems beside the world that have registered, given to every world built
    // (the mission start's own is always added).
    KTWorldCompanions companions;

private:
    KTWorldElement* Find(KTElement* element) const;

    std::unique_ptr<QFSurfaceHost> m_surfaces;
    KTMissionStartServices m_start;
    std::unique_ptr<KTEngine> m_world;
};
