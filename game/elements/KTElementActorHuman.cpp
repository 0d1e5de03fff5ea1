/*
 * Gives a human its basic state and the small queries about it that other code asks. The per-tick
 * update runs down the hit counter and the stun meter, lets the actor take its tick, then
 * refreshes noise and perception from the result. Captor, carried body and held object are kept as
 * ids and looked up in the running world on each use, so an element that is gone reads as none
 * instead of leaving a dangling pointer. Stun changes made here all pass through SetStunMeter.
 */
#include "game/elements/KTElementActorHuman.h"

#include <algorithm>

#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTEngine.h"

KTElementActorHuman* KTElementActorHuman::FindHuman(int32_t id)
{
    // A negative id means no element and is turned away before the lookup; the kind test then
    // rejects other elements ahead of the cast.
    KTEngine* world = KTEngine::Current();
    if (!world || id < 0) return nullptr;
    KTWorldElement* element = world->FindById(id);
    if (!element || !KTElementKind::IsHuman(element->Kind())) return nullptr;
    return dynamic_cast<KTElementActorHuman*>(element);
}

int32_t KTElementActorHuman::PartnerOf(const KTSequenceElement& command)
{
    if (const auto* derived = dynamic_cast<const KTSequenceElementDerived*>(&command)) return derived->value;
    return command.targetElement;
}

KTElementActorHuman::KTElementActorHuman(uint32_t kind, bool shown) : KTElementActor(kind, shown)
{
    noiseSource.ownerId = Id();
    repulsiveShape.SetRadii(RepulsionInner, RepulsionRing);
    repulsiveShape.owner = this;
    m_placement.currentRadius = ContactRadius;
    m_placement.nominalRadius = ContactRadius;
}

KTElementActorHuman::~KTElementActorHuman() = default;

void KTElementActorHuman::SetSavedId(int32_t id)
{
    KTElementActor::SetSavedId(id);
    // The constructor copied the id held at that time, so the noise source must be given the
    // restored one as well.
    noiseSource.ownerId = id;
}

bool KTElementActorHuman::Update()
{
    // The counter is unsigned: without the test, a step down from 0 would wrap to 65535.
    if (hitReactionCounter > 0) --hitReactionCounter;
    KTEngine* world = KTEngine::Current();
    // Adding the id staggers recovery between humans: id 7 loses a point at ticks 23, 53 and 83,
    // id 8 at 22, 52 and 82.
    if (character && character->GetKnockout() > 0 && !IsSleepingFromStart() && world &&
        (world->TickCount() + static_cast<uint32_t>(Id())) % StunRecoveryEvery == 0)
        AddStun(-1, -1);
    // Comes before the perception update below, which depends on this flag; postures 5 to 12 leave
    // it as it is.
    if (aware == 0 && !KTHumanPosture::IsOnGround(Posture())) aware = 1;
    if (!KTElementActor::Update()) return false;
    // Its own noise as it now moves, then what it sees and hears.
    UpdateNoiseSource();
    UpdatePerception(false);
    return true;
}

void KTElementActorHuman::AddStun(int32_t change, int32_t sourceId)
{
    if (!character) return;
    // The sum is made in 64 bits and clamped, so a huge change in either direction cannot overflow
    // before SetStunMeter applies its own limits.
    const int64_t meter = static_cast<int64_t>(character->GetKnockout()) + change;
    SetStunMeter(static_cast<int32_t>(std::clamp<int64_t>(meter, INT32_MIN, INT32_MAX)), sourceId);
}

bool KTElementActorHuman::IsMoving() const
{
    const QFVector3& at = m_placement.worldPosition;
    const QFVector3& before = m_placement.previousWorldPosition;
    return KTElementActor::IsMoving() || before.x != at.x || before.y != at.y || before.z != at.z;
}

bool KTElementActorHuman::OnCorneredArea() const
{
    // A null sector also casts to null, so a human without an area answers false.
    const auto* area = dynamic_cast<const KTSectorMotionArea*>(m_placement.sector);
    return area && area->hasLooseCornerLines;
}

bool KTElementActorHuman::InBuilding() const
{
    return m_placement.sector && (m_placement.sector->kind & KTSectorKind::Building);
}

bool KTElementActorHuman::IsDead() const
{
    return character ? character->GetLifePoints() == 0 : KTElementActor::IsDead();
}

bool KTElementActorHuman::IsUnconscious() const { return character && character->IsKnockedOut(); }

KTLevelActor* KTElementActorHuman::CarriedElement() const
{
    KTElementActorHuman* body = FindHuman(carriedBodyId);
    return body ? body->AsLevelActor() : nullptr;
}

bool KTElementActorHuman::HoldsObject(const KTObjectProfile* object) const
{
    return object && FindInventoryByProfile(object) >= 0;
}

void KTElementActorHuman::SetCaptor(KTElementActorHuman* carrier)
{
    if (carrier) {
        captorId = carrier->Id();
        carrier->carriedBodyId = Id();
        gateFlag = 0;
        return;
    }
    // Without a captor there is nothing to undo, and the human keeps its target direction.
    if (captorId < 0) return;
    if (KTElementActorHuman* captor = FindHuman(captorId)) {
        captor->carriedBodyId = -1;
        // The mask keeps the direction within 0 to 15, so 17 becomes 1. If the captor can't be
        // found, only this human's own link is cleared.
        m_placement.targetDirection = captor->m_placement.direction & 15;
    }
    captorId = -1;
}

KTElement* KTElementActorHuman::HeldObject() const
{
    KTEngine* world = KTEngine::Current();
    if (!world || heldObjectId < 0) return nullptr;
    KTWorldElement* element = world->FindById(heldObjectId);
    return element ? element->AsElement() : nullptr;
}

const KTObjectProfile* KTElementActorHuman::HeldProfile() const
{
    const KTElement* held = HeldObject();
    return held ? held->GetObjectProfile() : nullptr;
}

int32_t KTElementActorHuman::HeldType() const
{
    const KTObjectProfile* profile = HeldProfile();
    return profile ? static_cast<int32_t>(profile->type) : static_cast<int32_t>(KTObjectType::Nix);
}

int32_t KTElementActorHuman::HeldSubtype() const
{
    const KTObjectProfile* profile = HeldProfile();
    return profile ? static_cast<int32_t>(profile->subtype) : static_cast<int32_t>(KTObjectSubtype::Nix);
}

bool KTElementActorHuman::HoldsWeapon() const
{
    const int32_t type = HeldType();
    return type == static_cast<int32_t>(KTObjectType::Gun) ||
           type == static_cast<int32_t>(KTObjectType::Club);
}

int32_t KTElementActorHuman::FindInventoryByProfile(const KTObjectProfile* profile) const
{
    return character && profile ? character->FindItem(profile) : KTState::kNoElement;
}

bool KTElementActorHuman::IsFlaggedCharacter() const
{
    // The character tables are read without the profile's flag byte: no character has it set.
    return false;
}

bool KTElementActorHuman::CanExecuteCommand(const KTSequenceElement& command, bool distanceCheck)
{
    if (command.type == 73) return true;
    if (command.type != 72) return false;
    if (!distanceCheck) return true;
    const KTEngine* world = KTEngine::Current();
    KTWorldElement* found = world ? world->FindById(PartnerOf(command)) : nullptr;
    const KTElement* target = found ? found->AsElement() : nullptr;
    if (!target) return false;
    // With an anchor distance of 30 the reach is 50, compared below as 2500 against the squared
    // distance. A sprite lacking animation 406 gives distance 0, leaving a reach of 20.
    const float reach = GetAnchorDistance(406) + 20.0f;
    return (target->MapPosition() - m_placement.mapPosition).LengthSquared(1.0f) <= reach * reach;
}
