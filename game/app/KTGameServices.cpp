/*
 * Routes Get and Set through one KTServicePointer shared by the process, and gives neutral answers
 * for a mission without a world: empty lists and texts, false, 0 or no action. Two bodies differ:
 * the quick load question answers yes, and SerializeWorld works on the current game.
 */
#include "game/app/KTGameServices.h"

#include "game/app/KTGame.h"

#include "game/app/KTGameServicesStandIn.h"
#include "game/app/KTServicePointer.h"

namespace {

using Pointer = KTServicePointer<KTGameServices, KTGameServicesStandIn>;

}  // namespace

KTGameServices& KTGameServices::Get() { return Pointer::Get(); }
void KTGameServices::Set(KTGameServices* services) { Pointer::Set(services); }

void KTGameServices::PlayJingle(int32_t) {}
// Returns false without writing the end code or the slot, so a caller must not take a choice from
// them.
bool KTGameServices::RunDebriefing(EndCode&, KTSaveGame*&)
{
    return false;
}
bool KTGameServices::RunMissionResult(const std::u16string&, EndCode&, KTSaveGame*&)
{
    return false;
}
bool KTGameServices::AreAllPCsOut() { return false; }
bool KTGameServices::GetLostPCName(std::u16string&) { return false; }
bool KTGameServices::GetEndFlag() { return false; }
// True lets the quick load go on without a question.
bool KTGameServices::AskQuickLoadOtherMission() { return true; }
bool KTGameServices::SerializeWorld(QFFile& file)
{
    KTGame* game = KTGame::GetCurrent();
    // With no current game this is false and the file is left untouched; otherwise the result is
    // that of the game's own Serialize.
    return game && game->Serialize(file);
}

std::vector<KTElement*> KTGameServices::GetPlayerCharacters() { return {}; }
bool KTGameServices::IsBandFlagged(KTElement*, int32_t) { return false; }
bool KTGameServices::HasPortrait(KTElement*) { return false; }
void KTGameServices::ActivatePortrait(KTElement*) {}
void KTGameServices::DeactivatePortrait(KTElement*) {}
void KTGameServices::SetPortraitOperation13(KTElement*, bool) {}
void KTGameServices::RefreshPortrait(KTElement*) {}
void KTGameServices::NotifySelectedInventories(void*) {}
void KTGameServices::SetPortraitFlag(KTElement*, uint8_t) {}
void KTGameServices::SetFloorFromView() {}
bool KTGameServices::CheatConsoleKey(uint16_t) { return false; }
void KTGameServices::ResetInterfaceInput() {}
int32_t KTGameServices::GetElementClass(KTElement*) { return 0; }
std::u16string KTGameServices::GetActorText(KTElement*, int32_t, int32_t) { return {}; }
std::u16string KTGameServices::GetCharacterName(KTElement*) { return {}; }
// Leaves the text argument as it was; the result alone tells the caller that there is nothing to
// show.
KTGameServices::PopupText KTGameServices::GetPopupText(int32_t, std::u16string&) { return PopupText::NoTexts; }
bool KTGameServices::GetMissionText(int32_t, std::u16string&) { return false; }
uint32_t KTGameServices::GetWorldTickCount() { return 0; }
void KTGameServices::RefreshElementsConfig() {}
void KTGameServices::BeginDraw() {}
