#include "game/elements/KTPlainElementFactory.h"

#include "QFLibNG/QFFile.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementFx.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/world/KTEngine.h"

namespace {

class PlainElement : public KTElement {
public:
    PlainElement(uint32_t kind, bool shown) : KTElement(kind, shown) {}

    uint16_t GetPosture() const override { return Posture(); }
    KTSector* GetCurrentSector() const override { return m_placement.sector; }
    void ProjectThrowLine(QFSurfaceHost& host, int32_t surface, const QFGeoBoundingBox2D& view,
                          const QFGeoPoint2D& screenOffset, uint16_t colour, uint16_t brightness) override
    {
        Project(host, surface, view, screenOffset, colour, brightness);
    }
};

}  // namespace

KTWorldElement* KTPlainElementFactory::Create(uint32_t kind, KTElementClassCode code, bool shown)
{
    // The props that have their classes.
    if (code == KTElementClassCode::Effect) return new KTElementFx(kind);
    if (code == KTElementClassCode::MaskedEffect) return new KTElementFxMasked();
    if (code == KTElementClassCode::Mobile) return new KTElementMobile();
    if (code == KTElementClassCode::Target) return new KTElementTarget();
    if (code == KTElementClassCode::Object) return new KTElementObject(kind, shown);
    if (code == KTElementClassCode::PlayerCharacter) return new KTElementActorPC();
    if (code == KTElementClassCode::Civilian) return new KTElementActorCivilian(shown);
    if (code == KTElementClassCode::Soldier) return new KTElementActorSoldier(shown);
    if (code == KTElementClassCode::Bullet) return new KTElementBullet();
    auto* element = new PlainElement(kind, shown);
    element->SetClassCode(code);
    return element;
}

KTWorldElement* KTPlainElementFactory::LoadFromMission(QFFile& file, KTEngine& /*world*/)
{
    return KTElementActorPC::LoadFromMission(file);
}
