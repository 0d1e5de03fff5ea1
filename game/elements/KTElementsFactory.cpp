/*
 * Builds elements from class codes by two routes: one for elements made anew and one for those a
 * savegame brings back. Both are plain switches that return a fresh object and keep no hold on it,
 * so the receiver becomes its owner. Reading a mission's player character and the work on
 * artificial intelligence are passed straight to the classes concerned, and the factory itself
 * holds no state.
 */
#include "game/elements/KTElementsFactory.h"

#include "game/data/KTStateHuman.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"

// Kind reaches only objects, effects and bullets, and shown only civilians, soldiers, objects and
// bullets; the other constructors take neither, so for them both arguments are dropped.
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
            return new KTElementFX(kind);
        case KTElementClassCode::MaskedEffect:
            return new KTElementFXMasked();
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

// Character matters only to a player character and profile only to an object. Null can mean an
// unsupported code or a profile the object refused.
KTWorldElement* KTElementsFactory::CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                               const KTObjectProfile* profile)
{
    switch (code) {
        case KTElementClassCode::PlayerCharacter: {
            auto* pc = new KTElementActorPC();
            // A character outside the campaign's roster (a mission's own, or any without a
            // campaign) gets a record of its own, which its saved part fills.
            if (!character) {
                // The element owns this record through ownRecord, and the raw pointer taken next
                // stays valid only while the element keeps it.
                pc->ownRecord = std::make_unique<KTStateHuman>();
                character = pc->ownRecord.get();
            }
            pc->SetCharacter(character, nullptr, true, KTElementActorPC::CampaignObjects::Leave);
            return pc;
        }
        case KTElementClassCode::Object: {
            auto* object = new KTElementObject(KTElementKind::Object, false);
            // Nothing else holds the object yet, so a failed setup must delete it here or it would
            // leak.
            if (!object->InitFromProfile(profile, nullptr, nullptr, 1)) {
                delete object;
                return nullptr;
            }
            // Made for a running mission: it is drawn there.
            object->BuildGraphics();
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

bool KTElementsFactory::SerializeAI(QFFile& file) { return KTArtificialIntelligence::Serialize(file); }

void KTElementsFactory::StartAI(KTEngine& world) { KTArtificialIntelligence::StartAll(world); }
