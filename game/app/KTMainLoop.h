#pragma once
// The main loop between start-up and shut-down: the title menu, then mission turns (the
// campaign map, or one mission) until the player goes back to the title, leaves or quits.

#include "game/app/KTGameDataServices.h"

enum class KTLoopStage { TitleMenu, MissionTurn, ShutDown };

class KTMainLoop {
public:
    // Runs the stages from the title menu until shut-down is due.
    void Run();

    // One pass of a stage; returns the stage that follows.
    KTLoopStage Step(KTLoopStage stage);

    KTPendingRequest& PendingRequest() { return m_pending; }
    KTMissionEntry*& CurrentMission() { return m_currentMission; }

private:
    KTLoopStage TitleMenuPass();
    KTLoopStage MissionTurn();

    KTPendingRequest m_pending;
    KTMissionEntry* m_currentMission = nullptr;
};
