#include "game/elements/KTElementsFactory.h"

#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementFx.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"

KTWorldElement* KTElementsFactory::Create(uint32_t kind, KTElementClassCode code, bool shown)
{
    switch (code) {
        case KTElementClassCode::PlayerCharacter:
            return new KTElementActorPC();
        case KTElementClassCode::Civilian:
            return new KTElementActorCivilian(shown);
        case KTElementClassCode::Soldier:
            return new KTElementActorSoldier(shown);
        case KTElementClassCode::Object:
            return new KTElementObject(kind, shown);
        case KTElementClassCode::Target:
            return new KTElementTarget();
        case KTElementClassCode::Effect:
            return new KTElementFx(kind);
        case KTElementClassCode::MaskedEffect:
            return new KTElementFxMasked();
        case KTElementClassCode::Mobile:
            return new KTElementMobile();
        case KTElementClassCode::Bullet:
            return new KTElementBullet(kind, shown);
        default:
            return nullptr;
    }
}

KTWorldElement* KTElementsFactory::LoadFromMission(QFFile& file, KTEngine& /*world*/)
{
    return KTElementActorPC::LoadFromMission(file);
}
