#include "game/app/KTSpriteServices.h"

#include "game/app/KTServicePointer.h"

namespace {

class SpriteStandIn : public KTSpriteServices {
public:
    void CreateFrameHolder() override {}
    void LoadSpriteBank() override {}
    void DestroyFrameHolder() override {}
};

using Pointer = KTServicePointer<KTSpriteServices, SpriteStandIn>;

}  // namespace

KTSpriteServices& KTSpriteServices::Get() { return Pointer::Get(); }
void KTSpriteServices::Set(KTSpriteServices* services) { Pointer::Set(services); }
