#pragma once
// The running mission's services until their owners build them: an empty mission. Tools and
// benchmarks derive from it to watch one call.

#include "game/app/KTGameServices.h"

// An empty mission: nothing to load, a world that never ends its mission, an interface that
// takes no event, and an in-game menu (opened by Escape) that leaves for the title menu.
class KTGameServicesStandIn : public KTGameServices {
public:
    void CreateWorld() override {}
    void DeleteWorld() override {}
    void LoadLevel(KTMissionEntry*) override {}
    void InitMembers() override {}
    void StartPathFinder() override {}
    void StopPathFinder() override {}
    void StartMission() override {}
    EndCode UpdateWorld() override { return EndCode::None; }
    void UpdateView() override {}
    void UpdateDragDrop() override {}
    void SetStatusMessage(int32_t, int32_t) override {}
    void StartMobileSounds() override {}
    bool IsLeftHeld() override { return false; }
    bool IsRightHeld() override { return false; }
    uint32_t SlowedWorldTicks() override { return 0; }
    void InitializeInterface(const std::string&, const std::string&) override {}
    bool RouteEvent(QFMouseRecord&, uint8_t*, bool) override { return false; }
    QFGeoPoint2D GetPointerPosition() override { return m_pointer; }
    uint16_t GetPointerButtons() override { return 0; }
    void SetPointerPosition(const QFGeoPoint2D& position) override { m_pointer = position; }
    void SetPointerHotSpot(const QFGeoPoint2D&) override {}
    KTElement* GetPortraitActor(uint16_t) override { return nullptr; }
    void UpdateInterface() override {}
    void UpdateClock(uint32_t) override {}
    void SetTooltips(const std::string&, uint32_t) override {}
    bool IsDragging() override { return false; }
    void ActivateLevelSounds(KTMissionEntry*) override {}
    void DeactivateLevelSounds() override {}
    void SetSoundMode(SoundMode, bool) override {}
    void UpdateSound() override {}
    void InitializeScript(const std::string&) override {}
    void ShutdownScript() override {}
    bool HasPostInitialize() override { return false; }
    void CallPostInitialize() override {}
    void ShowLoadingScreen(KTMissionEntry*, float) override {}
    void SetLoadingProgress(float) override {}
    void CloseLoadingScreen() override {}
    KTPendingRequest RunInGameMenu(bool&) override { return {EndCode::QuitToTitle, nullptr}; }
    void PrintConsoleMarkup(const std::string&) override {}
    void GiveConsoleWorld() override {}
    void ReleaseAllFrames() override {}
    void ResetPopupText() override {}
    void DeleteMissionSingletons() override {}
    std::string GetScriptName(KTMissionEntry*) override { return "demo.scb"; }
    std::string GetProtoLevelName(KTMissionEntry*) override { return "demo"; }

private:
    QFGeoPoint2D m_pointer{400.0f, 300.0f};
};
