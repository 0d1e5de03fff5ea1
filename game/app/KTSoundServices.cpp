/*
 * Routes Get and Set through one service pointer type, so both work on the same installation.
 */
#include "game/app/KTSoundServices.h"

#include "game/app/KTServicePointer.h"

namespace {

using Pointer = KTServicePointer<KTSoundServices, KTSoundStandIn>;

}  // namespace

KTSoundServices& KTSoundServices::Get() { return Pointer::Get(); }
void KTSoundServices::Set(KTSoundServices* services) { Pointer::Set(services); }
