#pragma once
// The main loop's missions as running KTGame objects: made with the process-wide threaded
// input, saved into "Restart" at their start, loaded from a chosen savegame, their frame loop
// run, deleted.

#include <memory>

#include "game/app/KTMissionServices.h"

class KTGame;

class KTGameMissionServices : public KTMissionServices {
public:
    KTGameMissionServices();
    ~KTGameMissionServices() override;

    void CreateGame(KTMissionEntry* mission) override;
    void AutoSaveAtStart(bool restartSlot) override;
    void LoadSaveGame(KTSaveGame* slot) override;
    void ClearTranslatorKeys() override;
    void InvalidateWorldBackground() override;
    KTMissionEnd RunFrameLoop() override;
    void DeleteGame() override;

private:
    std::unique_ptr<KTGame> m_game;
};
