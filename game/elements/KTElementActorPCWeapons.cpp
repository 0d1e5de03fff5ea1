// The player character's aiming turned into orders: firing or throwing the held weapon at a
// point, using an object on a target, getting a firearm ready, facing the pointer, whether a
// throw can reach, and the soldiers it sees. Every order is a sequence element handed to the
// sequence manager; the human's command machinery carries it out later.

#include <memory>

#include "game/app/KTCodes.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {

using AC = ActorCommand;
// Sequence elements and their type comparisons work with plain integers, which a scoped command
// code does not convert to by itself.
constexpr int32_t Code(ActorCommand code) { return static_cast<int32_t>(code); }

// The field of an object used on a target.
constexpr int32_t UsedObjectField = 3;
// The difficulty's share of the throw reach.
constexpr float EasyReach = 3.0f;
constexpr float HardReach = 0.7f;
// The grid's segment test of a throw's reach.
constexpr int ReachTestMode = 2;
// Attitudes of a soldier worth speaking of.
constexpr uint32_t FirstSpokenAttitude = 1, LastSpokenAttitude = 4;
// The wait a seen soldier stretches.
constexpr int32_t SightWaitTicks = 125;

// The animations during which the character keeps its facing: aiming, firing, throwing.
constexpr uint32_t kNoTurnAnimations[] = {87, 91, 147, 151, 207, 267, 271, 363, 407, 409, 211};

// Gives null for a negative id, for an unknown one and when no world exists, so -1 can be passed
// in as "none" without a test beforehand.
KTWorldElement* Find(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    return world && id >= 0 ? world->FindById(id) : nullptr;
}

// Null can mean that the element is gone or that it has no object profile; callers treat both
// alike.
const KTObjectProfile* ProfileOf(int32_t id)
{
    const KTWorldElement* element = Find(id);
    return element ? element->GetObjectProfile() : nullptr;
}

// Ownership passes to the manager. If there is none, the order is destroyed on return and nothing
// happens.
void Register(std::unique_ptr<KTSequenceElement> order)
{
    if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->CreateSequence(std::move(order));
}

// The element a category 0 to 3 record is about, when it is an element with counters.
KTElement* Perceived(const KTDetectable& record)
{
    KTWorldElement* element = Find(record.elementId);
    return element ? element->AsElement() : nullptr;
}

// Gaining and losing sight share this test, so that each category which raises an element's seen
// counter also lowers it again.
bool CountsSight(uint32_t category)
{
    return category == KTElementActorHuman::WatchList || category == KTElementActorHuman::ObjectList ||
           category == KTElementActorHuman::TargetList;
}

}  // namespace

// Turns an aim into a Fire or Throw order according to the held object's type. False means the
// held object cannot be used this way now; true does not promise that an order was made, as the
// gun case shows.
bool KTElementActorPC::OrderWeaponUse(const QFVector3& point, int32_t targetId)
{
    const KTObjectProfile* profile = HeldProfile();
    if (!profile) return false;
    // The point aimed at is the order's field 5: the human's fire and throw read it there.
    const auto at = [&](KTSequenceElementGeneric& order, const QFVector3& p) {
        order.AddField(KTCommandField::TargetLocation, p);
    };
    switch (profile->type) {
        case KTObjectType::Gun: {
            // A point the gun cannot aim at still counts as handled: the result is true, but no
            // order goes out.
            if (!CanAimAt(point)) return true;
            QFVector3 aim = point;
            // A scattering gun aims at a raised point. TryFaceTowards applies the same raise, so
            // the two have to change together to keep the facing in line with the shot.
            if (profile->scatter) {
                aim.y += ScatterAimRaise;
                aim.z += ScatterAimRaise;
            }
            auto fire = std::make_unique<KTSequenceElementGeneric>(1, Code(AC::Fire), Id());
            fire->AddField(KTCommandField::TargetElement, targetId);
            at(*fire, aim);
            Register(std::move(fire));
            return true;
        }
        case KTObjectType::Throwable: {
            // A throw needs the weapon raised already, while the gun case makes no such demand
            // here.
            if (stance != KTStance::WeaponRaised) return false;
            QFVector3 throwPoint = point;
            // A grenade's point goes through the clamp, and a throwing knife needs a target that
            // exists. Other throwables go to the point exactly as given.
            if (profile->subtype == KTObjectSubtype::Grenade)
                ClampThrowTarget(throwPoint, *profile, point);
            else if (profile->subtype == KTObjectSubtype::ThrowKnife && !Find(targetId))
                return false;
            auto throwing = std::make_unique<KTSequenceElementGeneric>(1, Code(AC::Throw), Id());
            // A target that can no longer be found is stored as -1, leaving the order with its
            // point alone.
            throwing->AddField(KTCommandField::ThrowTarget, Find(targetId) ? targetId : -1);
            throwing->AddField(KTCommandField::Item, heldObjectId);
            at(*throwing, throwPoint);
            Register(std::move(throwing));
            return true;
        }
        default:
            return false;
    }
}

// Goes out as a Reload command, with the target in the Object field and the object used on it in
// field 3. True says that the order was handed over, not that it was carried out.
bool KTElementActorPC::OrderUseObject(int32_t targetId, int32_t objectId)
{
    auto use = std::make_unique<KTSequenceElementGeneric>(1, Code(AC::Reload), Id());
    use->AddField(KTCommandField::Object, targetId);
    use->AddField(UsedObjectField, objectId);
    Register(std::move(use));
    return true;
}

// Only sets the direction to turn to; the current direction is left alone. False means that
// nothing was changed.
bool KTElementActorPC::TryFaceTowards(const QFVector3& point)
{
    // A cornered area keeps its walkers to its outline: nobody turns on it.
    if (OnCorneredArea()) return false;
    for (uint32_t animation : kNoTurnAnimations)
        if (sprite.animation == animation) return false;
    QFVector3 p = point;
    const KTObjectProfile* profile = HeldProfile();
    // With a raised scattering gun the facing is worked out from the same raised point that
    // OrderWeaponUse fires at.
    if (stance == KTStance::WeaponRaised && profile && profile->scatter) {
        p.y += ScatterAimRaise;
        p.z += ScatterAimRaise;
    }
    const QFGeoVector2D towards(p.x - m_placement.mapPosition.x, p.y - m_placement.mapPosition.y);
    // Reduces the vector from the character to the point to one of the sixteen directions,
    // allowing for the ground's foreshortening.
    m_placement.targetDirection = static_cast<int32_t>(towards.Sector16(GroundFactor));
    return true;
}

// A held gun is raised if aiming is wanted and otherwise left as it is, with false returned. With
// no gun in hand, one from the character's items is raised or taken in hand. True means that a gun
// order was given or is already running.
bool KTElementActorPC::ReadyFirearm(bool aim)
{
    const auto order = [&](ActorCommand type, int32_t gun) {
        // Repeated calls do not pile up orders: when the running command has the same type and
        // names the same gun, nothing is added. The same command for another gun does not count as
        // a match.
        if (currentCommand && currentCommand->type == Code(type) &&
            currentCommand->FieldOr(KTCommandField::Object, -1) == gun)
            return;
        auto ready = std::make_unique<KTSequenceElementGeneric>(1, Code(type), Id());
        ready->AddField(KTCommandField::Object, gun);
        Register(std::move(ready));
    };
    const KTObjectProfile* held = HeldProfile();
    if (held && held->type == KTObjectType::Gun) {
        if (!aim) return false;
        order(AC::RaiseWeapon, heldObjectId);
        return true;
    }
    int32_t gun = -1;
    if (character)
        for (int32_t item : character->GetItems()) {
            // The first gun in item order wins, whatever other guns follow it.
            const KTObjectProfile* profile = ProfileOf(item);
            if (profile && profile->type == KTObjectType::Gun) {
                gun = item;
                break;
            }
        }
    // Reached both without a character record and with no gun among the items; whatever is in hand
    // is then put away.
    if (gun < 0) {
        Register(std::make_unique<KTSequenceElement>(1, Code(AC::PutAway), Id()));
        return false;
    }
    order(aim ? AC::RaiseWeapon : AC::TakeInHand, gun);
    return true;
}

// Easy triples the base reach and hard cuts it to 0.7 of it; any other difficulty uses it
// unchanged. CanThrowTo multiplies the world's patrol band by the result.
float KTElementActorPC::ThrowReachFactor()
{
    switch (KTDifficulty::GetCurrent()) {
        case KTDifficulty::kEasy:
            return ThrowReach * EasyReach;
        case KTDifficulty::kHard:
            return ThrowReach * HardReach;
        default:
            return ThrowReach;
    }
}

bool KTElementActorPC::CanThrowTo(const QFVector3& point) const
{
    const KTEngine* world = KTEngine::Current();
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // Besides the world and the grid, the thrower has to be in the world, activated, alive and
    // conscious.
    if (!world || !grid || !InWorld() || activated == 0 || IsDead() || IsUnconscious()) return false;
    const float f = ThrowReachFactor();
    const auto band = static_cast<float>(world->patrolBand);
    QFVector3 eye;
    GetEyePosition(eye);
    // The y distance is scaled before it is squared, so that both ground axes count alike in the
    // reach.
    const QFVector3 d(point.x - eye.x, (point.y - eye.y) * SightYFactor, point.z - eye.z);
    const float flat2 = d.x * d.x + d.y * d.y;
    bool reaches;
    if (d.z >= 0.0f) {
        // For a point level with the eye or above it, the full distance in space counts. With a
        // factor of 1 and a band of 100, an offset of 60 across and 80 up is exactly 100 and is
        // refused, because the comparison is strict.
        const float reach = f * band;
        reaches = reach * reach > flat2 + d.z * d.z;
    } else {
        // Below the eye the drop lengthens the reach and only the ground distance counts. With a
        // factor of 1, a band of 100 and a drop of 50 the reach is 150, so a point 140 away
        // passes.
        const float reach = (-d.z * 1.0f + band) * f;
        reaches = flat2 < reach * reach;
    }
    // The grid is asked only once the distance fits, and it gets the real points, not the scaled
    // offset.
    return reaches && grid->TestSegment(eye, point, ReachTestMode);
}

bool KTElementActorPC::CanThrowAt(KTWorldElement& target) const
{
    KTElement* element = target.AsElement();
    if (!element) return false;
    // The element's position serves as the default aim; for a human, GetTargetPoint3D is then
    // asked for the point.
    QFVector3 point = element->Placement().worldPosition;
    if (const auto* human = dynamic_cast<const KTElementActorHuman*>(element)) human->GetTargetPoint3D(point);
    return CanThrowTo(point);
}

// Counterpart of OnSightLost. It may speak a line, counts soldiers from the watch list, and raises
// the seen counter of the element itself for the categories that count.
void KTElementActorPC::OnSightGained(KTDetectable& record)
{
    KTElement* seen = Perceived(record);
    if (!seen) return;
    if (record.category == WatchList && KTElementKind::IsSoldier(seen->Kind())) {
        const KTEngine* world = KTEngine::Current();
        const auto* soldier = dynamic_cast<const KTElementActorSoldier*>(seen);
        // SeenOnce is asked before PushSeen runs below, so this sighting cannot affect the answer.
        // The line also needs the quiet time to be over and an attitude from 1 to 4.
        if (world && world->WorldTime() > QuietSightTime && !seen->SeenOnce() && soldier &&
            soldier->attitude >= FirstSpokenAttitude && soldier->attitude <= LastSpokenAttitude)
            PlayVoiceLine(SoldierSeenLine, 0, -1);
        // Counts each soldier gained from the watch list, whether or not a line was spoken.
        ++seenSoldiers;
        // If the character is in the middle of this kind of wait, its duration is set to 125
        // ticks; other commands are left alone.
        if (currentCommand && currentCommand->type == Code(AC::WaitTicksAlt))
            if (auto* wait = dynamic_cast<KTSequenceElementGeneric*>(currentCommand))
                wait->SetField(KTCommandField::Duration, SightWaitTicks);
    }
    if (CountsSight(record.category)) seen->PushSeen();
}

void KTElementActorPC::OnSightLost(KTDetectable& record)
{
    KTElement* lost = Perceived(record);
    if (!lost) return;
    // The test against zero keeps the count from going negative when a loss arrives without a
    // counted gain.
    if (record.category == WatchList && KTElementKind::IsSoldier(lost->Kind()) && seenSoldiers > 0)
        --seenSoldiers;
    if (CountsSight(record.category)) lost->PopSeen();
}

// Raises the heard counter for every category of record, without the filter used for sight.
// OnNoiseEnd takes it back, so the calls have to come in pairs.
void KTElementActorPC::OnNoiseStart(KTDetectable& record)
{
    if (KTElement* heard = Perceived(record)) heard->PushHeard();
}

void KTElementActorPC::OnNoiseEnd(KTDetectable& record)
{
    if (KTElement* heard = Perceived(record)) heard->PopHeard();
}
