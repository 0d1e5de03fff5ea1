#include "game/app/KTMainLoop.h"

#include "game/app/KTApplication.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMenuServices.h"
#include "game/app/KTMissionServices.h"
#include "game/app/KTStartupServices.h"

namespace {

constexpr int32_t kLoadRequest = 7;

bool Ending() { return g_launchSettings.leaveRequest || KTApplication::IsQuitRequested(); }

// Switching the cursor on empties the input queue: input typed during a screen change is dropped.
void CursorOffAndOn(bool on)
{
    KTStartupServices::Get().SetCursorOn(false);
    KTStartupServices::Get().SetCursorOn(on);
}

}  // namespace

void KTMainLoop::Run()
{
    KTLoopStage stage = KTLoopStage::TitleMenu;
    while (stage != KTLoopStage::ShutDown) stage = Step(stage);
}

KTLoopStage KTMainLoop::Step(KTLoopStage stage)
{
    if (Ending()) return KTLoopStage::ShutDown;
    KTLoopStage next = stage == KTLoopStage::TitleMenu ? TitleMenuPass() : MissionTurn();
    return Ending() ? KTLoopStage::ShutDown : next;
}

KTLoopStage KTMainLoop::TitleMenuPass()
{
    KTGameDataServices& data = KTGameDataServices::Get();
    m_currentMission = nullptr;
    m_pending = KTPendingRequest{};
    KTTitleChoice choice = KTMenuServices::Get().RunTitleMenu();

    KTSaveGame* slot = nullptr;
    switch (choice.result) {
    case 1:
        g_launchSettings.leaveRequest = true;
        return KTLoopStage::ShutDown;
    case 2: {
        g_launchSettings.leaveRequest = false;
        KTSaveGame* continueSlot = data.FindSlot("Continue");
        KTSaveGame* restartSlot = data.FindSlot("Restart");
        if (continueSlot && restartSlot)
            slot = data.IsNewerThan(continueSlot, restartSlot) ? continueSlot : restartSlot;
        else
            slot = continueSlot ? continueSlot : restartSlot;
        break;
    }
    case 3:
        g_launchSettings.leaveRequest = false;
        slot = choice.loadSlot;
        break;
    case 4: return KTLoopStage::TitleMenu;
    default: break;
    }
    if (slot) {
        m_pending = KTPendingRequest{kLoadRequest, slot};
        data.SelectMission(data.GetMissionId(slot));
        m_currentMission = data.GetCurrentMission();
    }
    return KTLoopStage::MissionTurn;
}

KTLoopStage KTMainLoop::MissionTurn()
{
    KTStartupServices& startup = KTStartupServices::Get();
    KTGameDataServices& data = KTGameDataServices::Get();
    CursorOffAndOn(startup.IsCursorOn());

    if (!m_currentMission) {
        int32_t result = KTMenuServices::Get().RunCampaignMap(m_pending);
        m_currentMission = data.GetCurrentMission();
        if (result == 1) return KTLoopStage::TitleMenu;
        if (result == 2) {
            KTApplication::RequestQuit();
            return KTLoopStage::ShutDown;
        }
        return KTLoopStage::MissionTurn;
    }

    KTMissionServices& mission = KTMissionServices::Get();
    bool pendingLoad = m_pending.code == kLoadRequest && m_pending.slot;
    if (pendingLoad) {
        data.LoadCampaignFromSaveGame(m_pending.slot);
        m_currentMission = data.GetCurrentMission();
    }
    mission.CreateGame(m_currentMission);
    mission.AutoSaveAtStart(true);
    if (pendingLoad) {
        mission.LoadSaveGame(m_pending.slot);
        m_pending.code = 0;
    }
    mission.ClearTranslatorKeys();
    KTMissionEnd end = mission.RunFrameLoop();
    m_currentMission = nullptr;

    KTLoopStage next = KTLoopStage::MissionTurn;
    switch (end.code) {
    case 2: CursorOffAndOn(true); break;
    case 6: next = KTLoopStage::TitleMenu; break;
    case kLoadRequest:
        m_pending = KTPendingRequest{end.code, end.slot};
        if (end.slot) {
            data.SelectMission(data.GetMissionId(end.slot));
            m_currentMission = data.GetCurrentMission();
        }
        break;
    default: break;
    }
    mission.DeleteGame();
    return next;
}
