#include "game/app/KTGameServices.h"

#include "game/app/KTGameServicesStandIn.h"
#include "game/app/KTServicePointer.h"

namespace {

using Pointer = KTServicePointer<KTGameServices, KTGameServicesStandIn>;

}  // namespace

KTGameServices& KTGameServices::Get() { return Pointer::Get(); }
void KTGameServices::Set(KTGameServices* services) { Pointer::Set(services); }
