#pragma once
// What the main loop uses of the running mission (the game object and its frame loop, its
// savegames and the input translator).

#include <cstdint>

#include "game/app/KTCodes.h"
#include "game/app/KTGameDataServices.h"

// How a mission's frame loop ended: its end code and, for EndCode::Load, the savegame to load.
struct KTMissionEnd {
    EndCode code = EndCode::None;
    KTSaveGame* slot = nullptr;
};

class KTMissionServices {
public:
    virtual ~KTMissionServices() = default;

    // With the threaded input and the sound system.
    virtual void CreateGame(KTMissionEntry* mission) = 0;
    virtual void AutoSaveAtStart(bool restartSlot) = 0;
    // Loads the savegame into the game, with the mission's id and the campaign stamp.
    virtual void LoadSaveGame(KTSaveGame* slot) = 0;
    virtual void ClearTranslatorKeys() = 0;  // when an input translator exists
    // The mission world's cached view background is redrawn in full on its next view update
    // (when a mission world exists).
    virtual void InvalidateWorldBackground() = 0;
    virtual KTMissionEnd RunFrameLoop() = 0;
    virtual void DeleteGame() = 0;

    static KTMissionServices& Get();
    // None installed: Get is a fatal error.
    static void Set(KTMissionServices* services);
};
