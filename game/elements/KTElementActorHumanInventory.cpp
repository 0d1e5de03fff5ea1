// The human's inventory and its held object: the carried objects are the ids of the character
// record, each object naming its carrier back; the held object is normally one of them. The
// actions call these at the moments of their animations.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTFastFindGrid.h"
#include "game/world/KTEngine.h"

namespace {

// The upgrades by profile id, in the order of the campaign values they raise.
constexpr const char kUpgradeIds[][5] = {"UPSH", "UPTH", "UPCC", "UPFA", "UPCH"};

// The id's four characters, the first in the lowest byte.
uint32_t ProfileId(const char* text)
{
    // Going through uint8_t first keeps a character above 127 from being sign-extended over the
    // higher bytes. "UPSH" gives 0x48535055: 'U' (0x55) at the bottom, 'H' (0x48) at the top.
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// The campaign value an upgrade raises; -1 for any other object.
int32_t UpgradeValue(const KTObjectProfile& profile)
{
    // The position in the table is the answer, and CollectObject hands it to the campaign as the
    // value's index: "UPCC" gives 2. Reordering the table would make each moved upgrade raise
    // another value.
    for (size_t i = 0; i < std::size(kUpgradeIds); ++i)
        if (profile.id == ProfileId(kUpgradeIds[i])) return static_cast<int32_t>(i);
    return -1;
}

// Null when there is no current world, the id is negative, the world does not know the id, or the
// element found is no object. Ids are kept and looked up anew on each use, so every caller must be
// ready for null.
KTElementObject* ObjectById(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    KTWorldElement* found = world && id >= 0 ? world->FindById(id) : nullptr;
    return dynamic_cast<KTElementObject*>(found);
}

// These two only choose the anchor point a thrown object starts from in ThrowObject; neither is
// played there.
constexpr int32_t kLiveGrenadeAnimation = 409;
constexpr int32_t kThrowAnimation = 407;
constexpr uint32_t kScatterTries = 7;
constexpr uint32_t kStopLevel = 8;
// Shared by throwing and scattering, so an object gets the same gravity in both. A weight of 10
// gives 3.0.
constexpr float kGravityPerWeight = 0.3f;

}  // namespace

// ---- Counting, listing and finding ----

uint32_t KTElementActorHuman::GetInventoryCount() const
{
    // Without a character record the count is 0, which GetInventoryObject relies on.
    return character ? static_cast<uint32_t>(character->GetItems().size()) : 0;
}

int32_t KTElementActorHuman::GetInventoryObject(uint32_t index) const
{
    // A count of 0 fails the comparison before the record is touched, so a missing record and an
    // index past the end both give -1.
    return index < GetInventoryCount() ? character->GetItems()[index] : -1;
}

// Gives the id of the first match in list order, or -1. A subtype of 0 accepts any subtype, and
// bit 0 of the flags asks for an object that can be used now. The inner call passes flags 0, so
// the search for ammunition goes one level deep and stops there.
int32_t KTElementActorHuman::FindInventoryObject(int32_t type, int32_t subtype, uint32_t flags) const
{
    if (!character) return -1;
    for (int32_t id : character->GetItems()) {
        const KTElementObject* object = ObjectById(id);
        const KTObjectProfile* profile = object ? object->profile : nullptr;
        // An id the world no longer has, or an object without a profile, is passed over and the
        // search goes on.
        if (!profile || static_cast<int32_t>(profile->type) != type) continue;
        if (subtype != 0 && static_cast<int32_t>(profile->subtype) != subtype) continue;
        if (!(flags & 1)) return id;
        // A weapon is of use with rounds left, or with its ammunition beside it.
        if (object->count > 0 || FindInventoryObject(static_cast<int32_t>(KTObjectType::Ammo),
                                                     static_cast<int32_t>(profile->subtype), 0) >= 0)
            return id;
    }
    return -1;
}

bool KTElementActorHuman::HasInventoryObject(int32_t objectId) const
{
    // Only the list is asked, not the world: an id whose object is gone still counts as carried
    // until it is removed.
    if (!character) return false;
    const std::vector<int32_t>& items = character->GetItems();
    return std::find(items.begin(), items.end(), objectId) != items.end();
}

// ---- Adding and removing ----

bool KTElementActorHuman::AddInventoryObject(int32_t objectId, bool /*notify*/)
{
    // The list entry and the object's ownerId are two halves of one link and are set together
    // here. An id the world does not have still enters the list and gives true; there is then no
    // ownerId to set.
    if (!character || objectId < 0) return false;
    character->AddItem(objectId);
    if (KTElementObject* object = ObjectById(objectId)) object->ownerId = Id();
    return true;
}

bool KTElementActorHuman::RemoveInventoryObject(int32_t objectId, bool /*notify*/)
{
    // The link back is cleared before the list is looked at, so the answer speaks of the list
    // alone: false means no entry was taken out. The hand is not touched; callers follow with
    // DropHeldObjectIf.
    if (KTElementObject* object = ObjectById(objectId)) object->ownerId = -1;
    if (!character || objectId < 0) return false;
    // Removing an object that is not carried changes nothing in the list.
    if (!HasInventoryObject(objectId)) return false;
    character->RemoveItem(objectId);
    return true;
}

bool KTElementActorHuman::RemoveInventoryAt(uint32_t index, bool notify)
{
    // The human's own removal: a class that tells of a removal tells it once, in its own
    // RemoveInventoryAt.
    const int32_t id = GetInventoryObject(index);
    return id >= 0 && KTElementActorHuman::RemoveInventoryObject(id, notify);
}

int32_t KTElementActorHuman::ObjectOwner(int32_t objectId) const
{
    // Read from the object's own link, not from any inventory; -1 stands both for no owner and for
    // an unknown object.
    const KTElementObject* object = ObjectById(objectId);
    return object ? object->ownerId : -1;
}

int32_t KTElementActorHuman::ObjectCount(int32_t objectId) const
{
    const KTElementObject* object = ObjectById(objectId);
    return object ? object->count : 0;
}

void KTElementActorHuman::SetObjectCount(int32_t objectId, int32_t value)
{
    if (KTElementObject* object = ObjectById(objectId)) object->count = value;
}

// ---- Collecting and using up ----

int32_t KTElementActorHuman::CollectObject(int32_t objectId)
{
    KTElementObject* object = ObjectById(objectId);
    // The tests go from left to right, so CanCollect is asked only about an existing object with a
    // profile. On -1 nothing has changed.
    if (!object || !object->profile || !CanCollect(objectId)) return -1;
    // Decides between the two ways of collecting. A "UPTH" object with an amount of 2 adds 2 to
    // campaign value 1; anything else becomes an inventory entry.
    const int32_t upgrade = UpgradeValue(*object->profile);
    if (upgrade >= 0) {
        // An upgrade raises the campaign's value and never enters the inventory.
        if (KTCampaign* campaign = KTCampaign::GetInstance())
            campaign->AddToValue(static_cast<size_t>(upgrade), object->profile->amount);
    } else {
        AddInventoryObject(objectId, true);
    }
    // Both ways end here: the object leaves the map whether it was taken into the inventory or
    // turned into a campaign value.
    object->SetInWorld(false);
    return objectId;
}

void KTElementActorHuman::UseUpObject(int32_t objectId, int32_t pieces)
{
    // With a count of 5, using 2 leaves 3, while using 5 or 6 takes the object out of the
    // inventory and the hand. The object itself is not deleted here, so its id can still be looked
    // up afterwards.
    KTElementObject* object = ObjectById(objectId);
    if (!object) return;
    // Using up as many pieces as there are, or more, uses the object up: it goes.
    if (pieces >= object->count) {
        RemoveInventoryObject(objectId, true);
        DropHeldObjectIf(objectId);
        object->keptOffMap = 0;
        return;
    }
    object->count -= pieces;
}

// ---- The hands ----

void KTElementActorHuman::DropHeldObjectIf(int32_t objectId)
{
    // The test for a negative id keeps an empty hand, which is also -1, from counting as a match.
    // Another object in the hand stays there.
    if (objectId >= 0 && heldObjectId == objectId) SetHeldObject(-1);
}

void KTElementActorHuman::SetHeldObject(int32_t objectId)
{
    // A player character's portraits and the selection's weapons follow its hands.
    const bool pc = KTElementKind::IsPlayerCharacter(Kind());
    const auto tell = [this](ElementCommand code, KTElementObject* object) {
        KTMessageData message(code, this, 0, object);
        KTMessenger::GetInstance()->Dispatch(message);
    };
    // The old object is let go first. Its message goes out before heldObjectId changes, so a
    // receiver that reads the field still finds the old id.
    if (KTElementObject* old = ObjectById(heldObjectId)) {
        old->SetHolder(nullptr, false);
        old->SetInWorld(false);
        if (pc) tell(ElementCommand::HeldObjectReleased, old);
    }
    // Any negative id is stored as -1, so an empty hand has a single value.
    heldObjectId = objectId < 0 ? -1 : objectId;
    KTElementObject* object = ObjectById(objectId);
    // Emptying the hand ends here: the only message then is the release of the old object, if
    // there was one.
    if (!object) return;
    object->SetHolder(this, false);
    // A weapon in hand is drawn with the human.
    if (object->profile &&
        (object->profile->type == KTObjectType::Gun || object->profile->type == KTObjectType::Club))
        object->SetInWorld(true);
    if (pc) tell(ElementCommand::NotifyInventories, object);
}

int32_t KTElementActorHuman::PutDownObject(int32_t objectId)
{
    KTElementObject* object = ObjectById(objectId);
    if (!object) return -1;
    RemoveInventoryObject(objectId, true);
    // Removal from the list leaves the hand as it is, so the hand is emptied on its own.
    DropHeldObjectIf(objectId);
    object->SetHolder(nullptr, false);
    object->MoveLike(*this, false, false, false);
    object->PlayAnimation(KTElementObject::LandingAnimation);
    // Has to come after DropHeldObjectIf, because emptying the hand takes the held object out of
    // the world. ThrowObject and ScatterObject keep the same order.
    object->SetInWorld(true);
    return objectId;
}

// ---- Throwing ----

void KTElementActorHuman::ThrowObject(int32_t objectId, const QFVector3& target)
{
    KTElementObject* object = ObjectById(objectId);
    if (!object || !object->profile) return;
    KTMapPosition at;
    m_placement.GetMapPosition(at);
    // Only a grenade with a running fuse counts. One with a fuse counter of 0 is launched like any
    // other object.
    const bool liveGrenade = object->profile->subtype == KTObjectSubtype::Grenade && object->fuseCounter != 0;
    if (liveGrenade && KTElementKind::IsPlayerCharacter(Kind())) PlayVoiceLine(7, 0, -1);
    RemoveInventoryObject(objectId, true);
    DropHeldObjectIf(objectId);
    object->SetHolder(nullptr, liveGrenade);
    object->throwerId = Id();
    object->throwStart = at;
    object->SetInWorld(true);
    const float gravity = static_cast<float>(object->profile->weight) * kGravityPerWeight;
    QFVector3 start = m_placement.worldPosition;
    const int32_t direction = m_placement.direction;
    // The crouched start is for a live grenade alone. Everything else starts from the standing
    // anchor, even when the human is crouched.
    if (liveGrenade && Posture() == KTHumanPosture::Crouched) {
        GetAnchorPoint(start, direction, kLiveGrenadeAnimation, KTHumanPosture::Crouched);
        object->Launch(start, target, 0.5f, gravity, 0.55f);
    } else {
        GetAnchorPoint(start, direction, kThrowAnimation, KTHumanPosture::Standing);
        object->Launch(start, target, 5.0f, gravity, liveGrenade ? 0.4f : 0.0f);
    }
}

void KTElementActorHuman::ThrowObjectAt(int32_t objectId, int32_t targetId)
{
    KTElementObject* object = ObjectById(objectId);
    KTEngine* world = KTEngine::Current();
    // A target that is unknown, or that has no element form, ends the throw before anything leaves
    // the inventory.
    KTWorldElement* found = world && targetId >= 0 ? world->FindById(targetId) : nullptr;
    KTElement* target = found ? found->AsElement() : nullptr;
    if (!object || !object->profile || !target) return;
    if (object->profile->subtype != KTObjectSubtype::ThrowKnife || !KTElementKind::IsNpc(target->Kind())) {
        // The aim is the target's world position, replaced by the eye position when the target is
        // a human.
        QFVector3 point = target->Placement().worldPosition;
        if (const auto* human = dynamic_cast<const KTElementActorHuman*>(target))
            human->GetEyePosition(point);
        ThrowObject(objectId, point);
        return;
    }
    // A knife flies straight at the NPC: the last of a stack itself, else one piece of it.
    KTElementObject* knife = object;
    // With a count of 1 the carried object itself flies. With a count of 3 the stack drops to 2
    // and a new object with a count of 1 flies. UseUpObject cannot remove the stack here, since at
    // least two pieces are left when it is called.
    if (object->count < 2) {
        RemoveInventoryObject(objectId, true);
    } else {
        UseUpObject(objectId, 1);
        knife = new KTElementObject(KTElementKind::Object, false);
        knife->MoveLike(*this, false, false, false);
        if (!knife->InitFromProfile(object->profile, nullptr, world, 0) || world->IndexOf(knife) < 0) {
            // The new knife is deleted only while the world has no entry for it. Once it is listed
            // there, deleting it would leave the world with a dangling pointer.
            if (world->IndexOf(knife) < 0) delete knife;
            return;
        }
        knife->count = 1;
    }
    m_placement.GetMapPosition(knife->throwStart);
    // This empties the hand only if the flying knife is the held object. A piece split off a stack
    // has its own id, so the stack stays in the hand.
    DropHeldObjectIf(knife->Id());
    knife->throwerId = Id();
    QFVector3 start;
    GetFrameAnchorPoint(start, PostureHeight);
    KTPositionInterface& p = knife->Placement();
    // The previous position is set to the same point as the current one, so the knife does not
    // seem to have moved from wherever it was before. Update comes after the flag that marks the
    // world position as the given one.
    p.previousWorldPosition = start;
    p.worldPosition = start;
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    knife->SetHolder(nullptr, false);
    knife->HomeAt(targetId);
    knife->SetInWorld(true);
    knife->PlayAnimation(KTElementObject::FlightAnimation);
}

// ---- Scattering ----

void KTElementActorHuman::ScatterObject(int32_t objectId)
{
    KTElementObject* object = ObjectById(objectId);
    if (!object || !object->profile) return;
    RemoveInventoryObject(objectId, true);
    DropHeldObjectIf(objectId);
    object->SetInWorld(true);
    KTMapPosition target;
    // The human's own map position is the landing point unless a try below finds a better one, so
    // the object always has somewhere to go.
    m_placement.GetMapPosition(target);
    const QFGeoPoint2D start = target;
    QFVector3 from;
    GetPosition3D(from);
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    for (uint32_t i = 0; i < kScatterTries; ++i) {
        const auto direction = static_cast<uint32_t>(QFRandom() % 16);
        // The distance runs from 20 to 51 units, in one of 16 directions.
        const auto distance = static_cast<float>(20 + QFRandom() % 32);
        QFGeoPoint2D step;
        step.FromDirection16(direction, GroundFactor);
        const QFGeoPoint2D candidate(start.x + step.x * distance, start.y + step.y * distance);
        // A candidate counts only if the human's footprint can pass from the start to it on this
        // layer. On layer -1, or without a grid, all seven tries fail and the object comes down at
        // the human's own position.
        if (static_cast<int16_t>(m_placement.layer) != -1 && grid &&
            grid->IsAreaFreeAt(start, candidate, m_placement.layer, m_placement.GetFootprintBox(0))) {
            target.x = candidate.x;
            target.y = candidate.y;
            break;
        }
    }
    // Without a grid the floor height is taken as 0.
    const QFVector3 floor = grid ? grid->GetPointOnFloor(target) : QFVector3(target.x, target.y, 0.0f);
    object->SetHolder(nullptr, false);
    object->Launch(from, floor, 3.0f, static_cast<float>(object->profile->weight) * kGravityPerWeight, 0.0f);
}

void KTElementActorHuman::ScatterInventory()
{
    // The count is read once and the first entry is taken each time, because every removal moves
    // the rest of the list forward. Counting down bounds the loop even if an entry were to stay.
    for (uint32_t n = GetInventoryCount(); n > 0; --n) {
        const int32_t id = GetInventoryObject(0);
        KTElementObject* object = ObjectById(id);
        if (!object) {
            // An id the world does not have is only forgotten.
            character->RemoveItem(id);
            continue;
        }
        // An object marked to vanish disappears with its carrier's loss, unless someone holds it;
        // a held one is scattered like the others.
        if (!object->vanish || object->holderId >= 0) {
            ScatterObject(id);
        } else {
            RemoveInventoryObject(id, true);
            object->SetInWorld(false);
        }
    }
}

void KTElementActorHuman::ScatterHeldObject(bool stop)
{
    // With an empty hand nothing happens, and the current action is not stopped even when stop is
    // set. ScatterObject empties the hand, so a second call ends here.
    if (heldObjectId < 0) return;
    ScatterObject(heldObjectId);
    if (stop) StopCurrentAction(kStopLevel);
}
