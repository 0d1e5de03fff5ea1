/*
 * Forwards the static access to one shared service pointer and gives the savegame calls neutral
 * bodies. Those calls stay pure virtual, so a concrete implementation must override them; the
 * bodies here run only when named with the class qualifier.
 */
#include "game/app/KTGameDataServices.h"

#include "game/app/KTServicePointer.h"

namespace {

using Pointer = KTServicePointer<KTGameDataServices, KTGameDataStandIn>;

}  // namespace

KTGameDataServices& KTGameDataServices::Get() { return Pointer::Get(); }
void KTGameDataServices::Set(KTGameDataServices* services) { Pointer::Set(services); }

KTSaveGame* KTGameDataServices::GetOrCreateSlot(const std::u16string&, const std::string&) { return nullptr; }
void KTGameDataServices::CopySlot(KTSaveGame*, KTSaveGame*, const std::u16string&) {}
std::string KTGameDataServices::GetSlotFileName(KTSaveGame*) { return std::string(); }
// The inner call is virtual, so an overriding file name gets the suffix: "a.sav" becomes
// "a.sav_t".
std::string KTGameDataServices::GetSlotDescriptionFileName(KTSaveGame* slot) { return GetSlotFileName(slot) + "_t"; }
void KTGameDataServices::RefreshSlot(KTSaveGame*) {}
void KTGameDataServices::SaveProfiles() {}
void KTGameDataServices::TakeCampaignTotals() {}
// Leaves both ids as the caller set them.
bool KTGameDataServices::SerializeSaveGameHeader(QFFile&, uint32_t&, uint32_t&) { return false; }
// Reports success without touching the file.
bool KTGameDataServices::WriteCampaign(QFFile&) { return true; }
bool KTGameDataServices::ReadPendingCampaign(QFFile&) { return true; }
void KTGameDataServices::ApplyPendingCampaign() {}
void KTGameDataServices::DropPendingCampaign() {}
