/*
 * Makes elements by class code, falling back to a generic element for codes that have no class
 * here, so creation does not answer with null. Restoring from a savegame is stricter: it knows
 * three codes and returns null for the rest. New elements are handed out as raw pointers that the
 * factory does not keep, so the receiver owns them.
 */
#include "game/elements/KTPlainElementFactory.h"

#include "QFLibNG/QFFile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTArtificialIntelligence.h"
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

// Fills in what the scene asks of an element using only state inherited from KTElement: the
// posture, the sector of its placement and the projection of its throw line.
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
    // From here on, kind is passed only to objects and shown only to objects, civilians and
    // soldiers; a bullet is built with neither.
    if (code == KTElementClassCode::MaskedEffect) return new KTElementFxMasked();
    if (code == KTElementClassCode::Mobile) return new KTElementMobile();
    if (code == KTElementClassCode::Target) return new KTElementTarget();
    if (code == KTElementClassCode::Object) return new KTElementObject(kind, shown);
    if (code == KTElementClassCode::PlayerCharacter) return new KTElementActorPC();
    if (code == KTElementClassCode::Civilian) return new KTElementActorCivilian(shown);
    if (code == KTElementClassCode::Soldier) return new KTElementActorSoldier(shown);
    if (code == KTElementClassCode::Bullet) return new KTElementBullet();
    // The constructor takes no class code, so it is set afterwards; without that step the element
    // would not carry the code it was asked for.
    auto* element = new PlainElement(kind, shown);
    element->SetClassCode(code);
    return element;
}

KTWorldElement* KTPlainElementFactory::LoadFromMission(QFFile& file, KTEngine& /*world*/)
{
    return KTElementActorPC::LoadFromMission(file);
}

KTWorldElement* KTPlainElementFactory::CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                                   const KTObjectProfile* profile)
{
    switch (code) {
        case KTElementClassCode::PlayerCharacter: {
            auto* pc = new KTElementActorPC();
            // A character outside the campaign's roster (a mission's own, or any without a
            // campaign) gets a record of its own, which its saved part fills.
            if (!character) {
                // The element owns the new record, and character merely borrows it for the call
                // below.
                pc->ownRecord = std::make_unique<KTStateHuman>();
                character = pc->ownRecord.get();
            }
            pc->SetCharacter(character, nullptr, true);
            return pc;
        }
        case KTElementClassCode::Object: {
            auto* object = new KTElementObject(KTElementKind::Object, false);
            // A refused profile ends in null, and the half-made object is deleted first because
            // nobody else knows of it.
            if (!object->InitFromProfile(profile, nullptr, nullptr, 1)) {
                delete object;
                return nullptr;
            }
            return object;
        }
        case KTElementClassCode::Bullet: {
            auto* bullet = new KTElementBullet();
            bullet->Prepare(nullptr, nullptr);
            return bullet;
        }
        default:
            return nullptr;
    }
}

bool KTPlainElementFactory::SerializeAI(QFFile& file) { return KTArtificialIntelligence::Serialize(file); }
