#include "game/data/KTMissionResources.h"

#include "game/app/KTServicePointer.h"

namespace {

using Pointer = KTServicePointer<KTMissionResources, KTMissionResourcesStandIn>;

}  // namespace

KTMissionResources& KTMissionResources::Get() { return Pointer::Get(); }
void KTMissionResources::Set(KTMissionResources* resources) { Pointer::Set(resources); }
