/*
 * Gives the mission seam a do-nothing default: while no implementation is set, a caller that
 * creates a game, runs its frame loop and deletes it passes through empty calls and gets
 * QuitToTitle with a null savegame slot.
 */
#include "game/app/KTMissionServices.h"

#include "game/app/KTServicePointer.h"

namespace {

// A mission that ends at once, back to the title menu.
class MissionStandIn : public KTMissionServices {
public:
    void CreateGame(KTMissionEntry*) override {}
    void AutoSaveAtStart(bool) override {}
    void LoadSaveGame(KTSaveGame*) override {}
    void ClearTranslatorKeys() override {}
    void InvalidateWorldBackground() override {}
    KTMissionEnd RunFrameLoop() override { return KTMissionEnd{EndCode::QuitToTitle, nullptr}; }
    void DeleteGame() override {}
};

using Pointer = KTServicePointer<KTMissionServices, MissionStandIn>;

}  // namespace

KTMissionServices& KTMissionServices::Get() { return Pointer::Get(); }
void KTMissionServices::Set(KTMissionServices* services) { Pointer::Set(services); }
