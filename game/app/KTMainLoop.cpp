/*
 * Drives the program as a small state machine: Run repeats Step, and each pass names the stage
 * that follows. The two stages communicate through the current mission and the pending request.
 * The title menu may fill both from a savegame, and a mission turn uses them to choose between the
 * campaign map and a mission. A request to leave, from the settings or the application, overrides
 * any stage.
 */
#include "game/app/KTMainLoop.h"

#include "game/app/KTApplication.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMenuServices.h"
#include "game/app/KTMissionServices.h"
#include "game/app/KTStartupServices.h"

namespace {

bool Ending() { return g_launchSettings.leaveRequest || KTApplication::IsQuitRequested(); }

// Switching the cursor on empties the input queue: input typed during a screen change is dropped.
void CursorOffAndOn(bool on)
{
    // Switching off first makes the switch on a real change even when the cursor was already on.
    // With on false both calls switch it off.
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
    // Tested before and after the pass, so a pass is not started once the end is due, and a
    // request made during it beats the stage it returned.
    if (Ending()) return KTLoopStage::ShutDown;
    KTLoopStage next = stage == KTLoopStage::TitleMenu ? TitleMenuPass() : MissionTurn();
    return Ending() ? KTLoopStage::ShutDown : next;
}

KTLoopStage KTMainLoop::TitleMenuPass()
{
    // Starts from a clean state, so nothing left from an earlier mission survives a return to the
    // title.
    KTGameDataServices& data = KTGameDataServices::Get();
    m_currentMission = nullptr;
    m_pending = KTPendingRequest{};
    KTTitleChoice choice = KTMenuServices::Get().RunTitleMenu();

    KTSaveGame* slot = nullptr;
    switch (choice.result) {
        case TitleResult::Quit:
            g_launchSettings.leaveRequest = true;
            return KTLoopStage::ShutDown;
        case TitleResult::Play: {
            g_launchSettings.leaveRequest = false;
            KTSaveGame* continueSlot = data.FindSlot("Continue");
            KTSaveGame* restartSlot = data.FindSlot("Restart");
            // Play resumes the newer of the two automatic saves, or the only one there is. With
            // neither, slot stays null and the next turn opens the campaign map.
            if (continueSlot && restartSlot)
                slot = data.IsNewerThan(continueSlot, restartSlot) ? continueSlot : restartSlot;
            else
                slot = continueSlot ? continueSlot : restartSlot;
            break;
        }
        case TitleResult::Load:
            g_launchSettings.leaveRequest = false;
            slot = choice.loadSlot;
            break;
        case TitleResult::ShowAgain:
            return KTLoopStage::TitleMenu;
        default:
            break;
    }
    if (slot) {
        // Nothing is loaded here: the request and the mission are only noted, and MissionTurn does
        // the loading.
        m_pending = KTPendingRequest{EndCode::Load, slot};
        data.SelectMission(data.GetMissionId(slot));
        m_currentMission = data.GetCurrentMission();
    }
    return KTLoopStage::MissionTurn;
}

// Without a current mission the turn is one visit to the campaign map, and a mission chosen there
// is played on the next turn. Otherwise it creates, runs and deletes one game.
KTLoopStage KTMainLoop::MissionTurn()
{
    KTStartupServices& startup = KTStartupServices::Get();
    KTGameDataServices& data = KTGameDataServices::Get();
    CursorOffAndOn(startup.IsCursorOn());

    if (!m_currentMission) {
        const MapResult result = KTMenuServices::Get().RunCampaignMap(m_pending);
        m_currentMission = data.GetCurrentMission();
        if (result == MapResult::BackToTitle) return KTLoopStage::TitleMenu;
        if (result == MapResult::Quit) {
            KTApplication::RequestQuit();
            return KTLoopStage::ShutDown;
        }
        return KTLoopStage::MissionTurn;
    }

    KTMissionServices& mission = KTMissionServices::Get();
    bool pendingLoad = m_pending.code == EndCode::Load && m_pending.slot;
    if (pendingLoad) {
        data.LoadCampaignFromSaveGame(m_pending.slot);
        // Loading the campaign can change the current mission, so it is fetched again before the
        // game is created from it.
        m_currentMission = data.GetCurrentMission();
    }
    mission.CreateGame(m_currentMission);
    mission.AutoSaveAtStart(true);
    if (pendingLoad) {
        mission.LoadSaveGame(m_pending.slot);
        // Clearing the code is enough to keep the same save from being loaded again on a later
        // turn.
        m_pending.code = EndCode::None;
    }
    mission.ClearTranslatorKeys();
    KTMissionEnd end = mission.RunFrameLoop();
    // Cleared so that the campaign map follows by default; only a load with a slot sets it again
    // below.
    m_currentMission = nullptr;

    KTLoopStage next = KTLoopStage::MissionTurn;
    switch (end.code) {
        case EndCode::Accomplished:
            CursorOffAndOn(true);
            break;
        case EndCode::QuitToTitle:
            next = KTLoopStage::TitleMenu;
            break;
        case EndCode::Load:
            m_pending = KTPendingRequest{end.code, end.slot};
            if (end.slot) {
                data.SelectMission(data.GetMissionId(end.slot));
                m_currentMission = data.GetCurrentMission();
            }
            break;
        default:
            break;
    }
    // Reached from every case above, so each CreateGame in this function is matched.
    mission.DeleteGame();
    return next;
}
