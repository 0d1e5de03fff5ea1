// The soldiers' tactics that their events and their fight call by name: hostility, the calls
// between soldiers, cover, the line of fire, grenades, an enemy near on a cornice, hostages,
// better positions, wanted objects and the closing in through an area's entrances.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTWaypointSpot.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
// Soldiers watch a point called out for this long.
constexpr uint32_t kWatchTicks = 100;
// Ticks given to LaunchTimer after a call: an aggressive soldier spends these turned towards the
// caller, an alarmist spends the longer count below in the watching substate.
constexpr uint32_t kAlertReactionTicks = 20;
constexpr uint32_t kAlarmistWatchTicks = 50;
// A cover point farther than this is not taken.
constexpr float kCoverReach = 200.0f;
// The line of fire starts and ends this far beyond the two ends.
constexpr float kLineOfFireMargin = 10.0f;
// The class masks of the civilians and the soldiers of the shooter's side, by its side.
constexpr uint32_t kSide0Mask = 10, kSide1Mask = 18, kSide2Mask = 6;
// The grenade: the spread of the aim, the throw's arc and bounce and its weight's share of
// gravity, the landing point's rise, the shares of the blast that reach a friend and hit an
// enemy, and the fewest enemies worth a throw.
constexpr int32_t kAimSpread = 50;
constexpr float kThrowArc = 5.0f, kThrowBounce = 0.4f, kThrowWeightShare = 0.3f;
constexpr float kLandingRise = 10.0f;
constexpr float kFriendShare = 0.6f, kEnemyShare = 0.4f;
constexpr uint32_t kFewestTargets = 2;
constexpr int32_t kGrenadeRemark = 3;
constexpr int kBlastLineTest = 1;
constexpr int kSightLineTest = 2;
// A grenade is picked up only this near (squared) and with this many ticks of its fuse left.
constexpr float kTakeReach2 = 2500.0f;
constexpr int32_t kTakeFuse = 50;
constexpr uint16_t kStandingPosture = 1;
// The cornice: near within this box and (weighted, squared) distance, at once within the nearer.
constexpr uint32_t kCorniceLeft = 453, kCorniceRight = 454;
constexpr int32_t kCorniceReach = 50, kCorniceAtOnce = 20;
constexpr float kCorniceReach2 = 2500.0f;
// Hostages farther than this are never attacked; the soldiers of this side attack none.
constexpr float kHostageReach = 10000.0f;
constexpr int32_t kLawSide = 1;
// The candidate positions: from this far in steps of the next.
constexpr float kCandidateReach = 200.0f, kCandidateStep = 25.0f;
// The rating: the eye above the floor, the weights of the distance, of a gun's facing and of
// the friends in the way, the friends' reach and the closeness penalty.
constexpr float kEyeHeight = 40.0f;
constexpr int32_t kFacingWeight = 200;
constexpr int32_t kFriendInWay = 50000;
constexpr float kFriendReach = 500.0f;
constexpr float kNoFriend = 100000.0f, kClosenessWeight = 500.0f;
constexpr int32_t kHeldGun = 2;
// The surcharges of the kinds the soldier would rather not take.
constexpr float kClubCost = 500.0f, kThrowableCost = 1000.0f;
constexpr float kNoCost = 1e20f;
constexpr float kSpotReach = 500.0f;
// The search round a look point in the soldier's own area.
constexpr float kSearchRadius = 600.0f;
constexpr uint32_t kSearchFlags = 2;

// There may be no current engine, so each user of this tests the pointer before going through it.
KTEngine* World() { return KTEngine::Current(); }

KTElementActorHuman* Human(int32_t id) { return KTElementActorHuman::FindHuman(id); }

// Gives null both for an id the world no longer knows and for an element that is not an NPC, so
// loops over copied id lists can pass over soldiers that went away meanwhile.
KTElementActorNPC* Npc(int32_t id)
{
    KTEngine* world = World();
    return world ? dynamic_cast<KTElementActorNPC*>(world->FindById(id)) : nullptr;
}

// Left squared to spare the root: compare it with a squared reach, never with a plain one. Height
// counts here, unlike in MapDistance, which takes map points.
float PlainDistanceSquared(const QFVector3& a, const QFVector3& b)
{
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return x * x + y * y + z * z;
}

float MapDistance(const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return (b - a).MaxAbs(1.0f); }

// Where the element aims and is aimed at; a human's posture height, else its query point.
bool AimPoint(int32_t id, QFVector3& out)
{
    // A false result means that out holds nothing usable; callers give up at once in that case.
    // Humans always answer true, other elements depend on their query point.
    if (const KTElementActorHuman* human = Human(id)) {
        human->GetTargetPoint3D(out);
        return true;
    }
    const KTEngine* world = World();
    const KTWorldElement* element = world ? world->FindById(id) : nullptr;
    return element && element->GetQueryPoint3D(out);
}

// The element stands where it goes: no step in this tick and no order walking it.
bool StandsStill(const KTElementActorHuman& human) { return !human.IsMoving(); }

// An object of the world lying free on the map.
const KTElementObject* LyingObject(const KTWorldElement* element)
{
    const auto* object = dynamic_cast<const KTElementObject*>(element);
    if (!object || KTElementKind::CategoryOf(object->Kind()) != KTElementCategory::Object) return nullptr;
    if (!object->InWorld() || object->ownerId >= 0 || object->holderId >= 0) return nullptr;
    return object;
}

// Both numbers must agree; a wish for one subtype is not met by another subtype of the same type.
bool Matches(const KTArtificialMalignity::WantedKind& kind, const KTObjectProfile& profile)
{
    return kind.type == static_cast<int32_t>(profile.type) &&
           kind.subtype == static_cast<int32_t>(profile.subtype);
}

// The height goes on y as well as z, because a raised point also shifts along y on the map. For
// example (100, 200, 0) raised by 10 becomes (100, 210, 10).
QFVector3 Raised(const QFVector3& point, float height)
{
    return QFVector3(point.x, point.y + height, point.z + height);
}
}  // namespace

// ---- Hostility ----

void KTArtificialMalignity::InitHostility()
{
    // Every slot is reset first, so that slots past the number of player characters don't keep the
    // character and level of an earlier setup.
    hostility.fill(HostilitySlot());
    if (const KTEngine* world = World()) {
        const std::vector<int32_t>& pcs = world->PlayerCharacters();
        // A player character beyond the slots feels none: the table is the record's.
        for (size_t i = 0; i < pcs.size() && i < HostilitySlots; ++i) hostility[i] = {0, pcs[i]};
    }
    otherHostility = 0;
}

// Tries the slot at the character's team index first, but trusts it only if the slot names that
// character; otherwise all slots are walked. The walk also serves ids whose element is gone from
// the world. A negative id gets no slot, whatever the slots hold.
const KTArtificialMalignity::HostilitySlot* KTArtificialMalignity::SlotOf(int32_t pc) const
{
    if (pc < 0) return nullptr;
    const KTEngine* world = World();
    const auto* character = world ? dynamic_cast<const KTElementActorPC*>(world->FindById(pc)) : nullptr;
    if (character && character->teamIndex < HostilitySlots && hostility[character->teamIndex].pc == pc)
        return &hostility[character->teamIndex];
    for (const HostilitySlot& slot : hostility)
        if (slot.pc == pc) return &slot;
    return nullptr;
}

KTArtificialMalignity::HostilitySlot* KTArtificialMalignity::SlotOf(int32_t pc)
{
    // Casting const away is allowed here because this overload is called on a soldier that is not
    // const; the search itself stays in one place.
    return const_cast<HostilitySlot*>(static_cast<const KTArtificialMalignity*>(this)->SlotOf(pc));
}

// Player characters are judged one by one through their slots, whatever their side. All others
// share the one level in otherHostility, which is hidden for elements of the soldier's own side.
// An unknown element or a character without a slot gives 0.
int32_t KTArtificialMalignity::GetHostility(int32_t element) const
{
    const KTEngine* world = World();
    const KTWorldElement* other = world ? world->FindById(element) : nullptr;
    if (!other) return 0;
    if (KTElementKind::IsPlayerCharacter(other->Kind())) {
        const HostilitySlot* slot = SlotOf(element);
        return slot ? slot->level : 0;
    }
    return other->GetSide() == owner->GetSide() ? 0 : otherHostility;
}

// Levels only go up here: raising 3 to 2 leaves 3. Anything that is not a known player character,
// an unknown id included, raises the level shared by all the others, so one call changes the
// answer for every element of another side.
void KTArtificialMalignity::RaiseHostility(int32_t element, int32_t level)
{
    const KTEngine* world = World();
    const KTWorldElement* other = world ? world->FindById(element) : nullptr;
    if (other && KTElementKind::IsPlayerCharacter(other->Kind())) {
        if (HostilitySlot* slot = SlotOf(element)) slot->level = std::max(slot->level, level);
        return;
    }
    otherHostility = std::max(otherHostility, level);
}

// ---- Calls between soldiers ----

void KTArtificialMalignity::CallLookThere(const KTMapPosition& point, uint16_t radius)
{
    KTEngine* world = World();
    if (!world) return;
    KTStimulus call;
    call.event = KTAIEvent::CallLookThere;
    call.sourceKind = KTStimulusSource::PositionValue;
    call.sender = -1;
    call.flag = 0;
    call.position4 = point;
    // The stimulus carries two things: the point to look at and the caller. ReactToLookThere turns
    // the listener towards this caller, not towards the point.
    call.element4 = owner->Id();
    const QFVector3 here = owner->Placement().worldPosition;
    // Multiplied as floats, since two 16-bit values are promoted to int and a radius of 65535
    // squared would overflow it. The test below shuts out a soldier standing exactly at the
    // radius.
    const float reach2 = static_cast<float>(radius) * static_cast<float>(radius);
    // A handler may add or remove soldiers: the list is walked as it stood.
    const std::vector<int32_t> soldiers = world->Soldiers();
    for (int32_t id : soldiers) {
        KTElementActorNPC* soldier = id == owner->Id() ? nullptr : Npc(id);
        if (!soldier) continue;
        const KTArtificialIntelligence& mind = soldier->AI();
        // Soldiers who already fight, or seek in any substate but just watching, are left alone,
        // so that a call does not pull them off what they do.
        const bool calm =
            mind.state == KTAIState::Default || mind.state == KTAIState::Wondering ||
            (mind.state == KTAIState::Seeking && mind.substate == KTAISubstate::SeekingJustWatching);
        if (!calm || PlainDistanceSquared(here, soldier->Placement().worldPosition) >= reach2) continue;
        // Each listener gets its own copy, so that whatever a handler writes into the stimulus
        // does not reach the next soldier.
        KTStimulus delivered = call;
        soldier->AI().HandleEvent(delivered);
    }
}

// The result is true only for the aggressive attitude. False does not mean that nothing happened:
// the alarmist has stopped, turned and begun to watch, and the coward has been sent to flee.
bool KTArtificialMalignity::ReactToLookThere(const KTStimulus& stimulus)
{
    switch (Attitude()) {
        case KTSoldierAttitude::Aggressive:
            StopMoving();
            // Kept for later use, as SearchSector takes its place and sector from lookPoint. The
            // alarmist's branch doesn't store the point and leaves the old one standing.
            lookPoint = stimulus.position4;
            TurnTowardsElement(stimulus.element4, false);
            searchFlags = static_cast<uint16_t>(stimulus.value4);
            SetState(KTAIState::Seeking, KTAISubstate::SeekingAlertReactionTime);
            LaunchTimer(kAlertReactionTicks);
            return true;
        case KTSoldierAttitude::Alarmist:
            StopMoving();
            TurnTowardsElement(stimulus.element4, false);
            SetState(KTAIState::Wondering, KTAISubstate::WonderingWatching);
            LaunchTimer(kAlarmistWatchTicks);
            return false;
        case KTSoldierAttitude::Coward:
            FleeToHidePoint();
            return false;
        default:
            return false;
    }
}

void KTArtificialMalignity::WatchPoint(const KTMapPosition& point)
{
    StopMoving();
    SetState(KTAIState::Wondering, KTAISubstate::WonderingWatching);
    lookPoint = point;
    TurnTowards(lookPoint, -1.0f, false);
    LaunchTimer(kWatchTicks);
}

// ---- Cover ----

KTCoverPoint* KTArtificialMalignity::FindCoverPoint() const
{
    QFVector3 threat;
    KTEngine* world = World();
    if (targetElement < 0 || !world || !AimPoint(targetElement, threat)) return nullptr;
    // The vector from the threat to the soldier splits the map in two. With the enemy at (0, 0)
    // and the soldier at (100, 0), a cover at (50, 80) gives a product of 5000 and stays, while
    // one at (-30, 10) gives -3000 and is dropped, as the way there would lead past the enemy.
    const QFGeoPoint2D here = owner->MapPosition();
    const QFGeoPoint2D from(threat.x, threat.y);
    const QFGeoVector2D toSoldier = here - from;
    float best = kCoverReach;
    KTCoverPoint* chosen = nullptr;
    for (const std::unique_ptr<KTCoverPoint>& cover : KTLevelAI::CoverPoints()) {
        if (!cover || cover->occupied) continue;
        const float m = MapDistance(here, *cover);
        if (m >= best || toSoldier.Dot(*cover - from) <= 0.0f) continue;
        // Rated last, after the tests on distance and side, so the grid is asked only about points
        // that could still win. Only a rating of 0 is accepted.
        if (cover->RateAgainst(threat, world->Grid()) != 0) continue;
        best = m;
        chosen = cover.get();
    }
    // The point is only found, not reserved; until SetCoverPoint marks it, another soldier's
    // search can return the same one.
    return chosen;
}

// Keeps the rule that a soldier holds at most one cover point and that the held one is marked
// occupied. Passing null gives the point up. The points belong to the level, so coverPoint is a
// plain reference and nothing is deleted here.
void KTArtificialMalignity::SetCoverPoint(KTCoverPoint* cover)
{
    if (!cover) {
        if (coverPoint) {
            coverPoint->occupied = 0;
            coverPoint = nullptr;
        }
        return;
    }
    // The old point must be let go before the new one is marked. If the same point is passed
    // again, the other order would end with it held but marked free.
    SetCoverPoint(nullptr);
    coverPoint = cover;
    cover->occupied = 1;
}

// ---- Line of fire ----

bool KTArtificialMalignity::HasClearShot(int32_t element) const
{
    KTEngine* world = World();
    QFVector3 target;
    if (!world || !AimPoint(element, target)) return false;
    QFVector3 muzzle;
    owner->GetFrameAnchorPoint(muzzle, -666.0f);
    QFVector3 along(target.x - muzzle.x, target.y - muzzle.y, target.z - muzzle.z);
    const float length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
    // With muzzle and target on the same spot there is no direction to scale; the vector then
    // stays zero instead of being divided by zero. Otherwise it becomes 10 units long, so a muzzle
    // at x 0 and a target at x 100 give a line from 10 to 110.
    if (length > 0.0f) {
        const float scale = kLineOfFireMargin / length;
        along = QFVector3(along.x * scale, along.y * scale, along.z * scale);
    }
    // Side 1 has no case of its own and keeps this mask, as does any side number not listed below.
    uint32_t mask = kSide1Mask;
    switch (owner->GetSide()) {
        case 0:
            mask = kSide0Mask;
            break;
        case 2:
            mask = kSide2Mask;
            break;
        default:
            break;
    }
    const QFVector3 from(muzzle.x + along.x, muzzle.y + along.y, muzzle.z + along.z);
    const QFVector3 to(target.x + along.x, target.y + along.y, target.z + along.z);
    return world->FindFirstElementOnLine(from, to, mask) == nullptr;
}

// ---- Grenades ----

bool KTArtificialMalignity::TryThrowGrenade()
{
    KTEngine* world = World();
    const KTElementActorHuman* target = Human(targetElement);
    if (!world || !hasGrenade || enemiesInSight.size() < kFewestTargets || !target || !StandsStill(*target))
        return false;
    // hasGrenade is only a quick flag; the inventory decides. When no usable grenade turns up the
    // flag is cleared, so later calls stop at the first test.
    const int32_t grenadeId = owner->FindInventoryObject(static_cast<int32_t>(KTObjectType::Throwable),
                                                         static_cast<int32_t>(KTObjectSubtype::Grenade), 0);
    auto* grenade = dynamic_cast<KTElement*>(world->FindById(grenadeId));
    const KTObjectProfile* profile = grenade ? grenade->GetObjectProfile() : nullptr;
    if (!grenade || !profile) {
        hasGrenade = 0;
        return false;
    }
    QFVector3 hand;
    owner->GetFrameAnchorPoint(hand, -666.0f);
    // At the target's feet.
    QFVector3 aim = target->Placement().worldPosition;
    // With a random draw that is not negative the offset runs from -25 to 24 on each axis. It is
    // added before the trial flight, so the blast is judged for the same scattered aim that is
    // handed to the throw.
    aim.x += static_cast<float>(QFRandom() % kAimSpread - kAimSpread / 2);
    aim.y += static_cast<float>(QFRandom() % kAimSpread - kAimSpread / 2);
    const float reach = profile->range;
    // The circle for friends is wider than the one for enemies. With a range of 100, a friend
    // within 60 forbids the throw, while an enemy counts only within 40; an enemy at 50 changes
    // nothing. Both are squared to match the squared distances below.
    const float far2 = (reach * kFriendShare) * (reach * kFriendShare);
    const float near2 = (reach * kEnemyShare) * (reach * kEnemyShare);
    // Run before the trajectory is read from the grenade's placement, where the last record is
    // taken as the landing point. If there are no records the aim itself stands in for it.
    grenade->TestLine(hand, aim, kThrowArc, static_cast<float>(profile->weight) * kThrowWeightShare,
                      kThrowBounce);
    const std::vector<KTTrajectoryRecord>& flight = grenade->Placement().trajectory;
    const QFVector3 landing = Raised(
        flight.empty() ? aim : QFVector3(flight.back().x, flight.back().y, flight.back().z), kLandingRise);

    const KTFastFindGrid& grid = world->Grid();
    const int32_t side = owner->GetSide();
    uint32_t counted = 0;
    const std::vector<int32_t> actors = world->Actors();
    for (int32_t id : actors) {
        const KTElementActorHuman* human = Human(id);
        if (!human || !KTElementKind::IsHuman(human->Kind()) || human->IsDead()) continue;
        QFVector3 body;
        human->GetPosition3D(body);
        const float d2 = PlainDistanceSquared(body, landing);
        // Anyone out of the wider circle, or for whom the segment test fails, is passed over
        // before sides are looked at, so a friend behind such an obstacle does not forbid the
        // throw. The thrower gets no exception: landing too near himself counts as hitting a
        // friend.
        if (d2 >= far2 || !grid.TestSegment(landing, body, kBlastLineTest)) continue;
        // Never where the blast could reach a friend or a civilian.
        if (KTElementKind::IsCivilian(human->Kind()) || human->GetSide() == side) return false;
        if (d2 < near2) ++counted;
    }
    // Seeing two enemies was enough to get this far, but both must also lie in the inner circle of
    // this one landing point. Up to here no state has been set and no remark played, so giving up
    // costs nothing.
    if (counted < kFewestTargets) return false;
    PlayRemark(kGrenadeRemark, 0, -1);
    SetState(KTAIState::Attacking, KTAISubstate::AttackingLaunchingGrenade);
    auto throwing =
        std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::Throw), owner->Id());
    throwing->AddField(5, aim);
    throwing->AddField(0, 0);
    throwing->AddField(1, grenadeId);
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        manager->CreateSequence(std::move(throwing));
    return true;
}

bool KTArtificialMalignity::TryTakeGrenade(int32_t grenadeId)
{
    KTEngine* world = World();
    const auto* grenade = world ? dynamic_cast<const KTElementObject*>(world->FindById(grenadeId)) : nullptr;
    // A grenade with 49 ticks left is refused, one with 50 is tried. The reach below is inclusive:
    // a distance of exactly 50 gives 2500 and passes.
    if (!grenade || grenade->fuseCounter < kTakeFuse) return false;
    if (PlainDistanceSquared(grenade->Placement().worldPosition, owner->Placement().worldPosition) >
        kTakeReach2)
        return false;
    if (owner->Posture() != kStandingPosture) return false;
    for (int32_t id : world->Soldiers()) {
        const KTElementActorNPC* soldier = Npc(id);
        if (!soldier) continue;
        // Only one soldier at a time deals with a grenade this way. The test relies on the numeric
        // order of the substates: one inserted between these two also blocks the taking, and
        // moving either end changes who counts as busy.
        const int32_t s = soldier->AI().substate;
        if (s >= KTAISubstate::AttackingGrenadeAlertApproaching &&
            s <= KTAISubstate::AttackingGrenadeAlertThrowing)
            return false;
    }
    SetState(KTAIState::Attacking, KTAISubstate::AttackingGrenadeAlertTaking);
    // The hand is emptied before the pick-up sequence is started.
    owner->ReleaseHeldObject();
    auto taking = std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::PickUp),
                                                             owner->Id());
    taking->AddField(1, grenadeId);
    if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->CreateSequence(std::move(taking));
    return true;
}

void KTArtificialMalignity::SpreadGrenadeWarning(int32_t grenadeId)
{
    KTEngine* world = World();
    const KTWorldElement* grenade = world ? world->FindById(grenadeId) : nullptr;
    const KTObjectProfile* profile = grenade ? grenade->GetObjectProfile() : nullptr;
    if (!profile) return;
    KTStimulus call;
    call.event = KTAIEvent::CallGrenade;
    call.sourceKind = KTStimulusSource::Value;
    call.element5 = grenadeId;
    // The grenade's range is used as the reach, but it is measured from the warning soldier, not
    // from the grenade. Unlike CallLookThere, the loop doesn't leave out the caller, who is at
    // distance 0 and so is handed the call too if he is in the list.
    const float reach2 = profile->range * profile->range;
    const QFVector3 here = owner->Placement().worldPosition;
    const std::vector<int32_t> soldiers = world->Soldiers();
    for (int32_t id : soldiers) {
        KTElementActorNPC* soldier = Npc(id);
        if (!soldier || PlainDistanceSquared(here, soldier->Placement().worldPosition) > reach2) continue;
        KTStimulus delivered = call;
        soldier->AI().HandleEvent(delivered);
    }
}

// ---- Cornices and hostages ----

bool KTArtificialMalignity::IsEnemyNearOnCornice() const
{
    const KTEngine* world = World();
    if (!world) return false;
    // In the two cornice animations the look goes a quarter turn to the side of the stored
    // direction, 4 of 16 steps. Facing 14 plus 4 gives 18, which wraps to 2.
    int32_t facing = owner->Placement().direction;
    const uint32_t animation = owner->Sprite().animation;
    if (animation == kCorniceLeft) facing += 4;
    if (animation == kCorniceRight) facing -= 4;
    QFGeoVector2D ahead;
    // The remainder of a negative number is negative in C++, so 16 is added and the remainder
    // taken again: facing 2 minus 4 gives -2, which becomes 14.
    ahead.FromDirection16(static_cast<uint32_t>((facing % 16 + 16) % 16), kDirectionFactor);
    const QFGeoPoint2D here = owner->MapPosition();
    for (int32_t id : world->Actors()) {
        if (id == owner->Id()) continue;
        const KTElementActorHuman* human = Human(id);
        if (!human || !KTElementKind::IsHuman(human->Kind()) || !human->InWorld()) continue;
        const auto* npc = dynamic_cast<const KTElementActorNPC*>(human);
        // Any one of three signs will do: the sector carries the corner flag, an NPC is
        // intercepting on a cornice, or the human is in a fall animation. No side is compared, so
        // every other human in the world is considered.
        const bool onCornice = HasCornerFlag(human->Placement().sector) ||
                               (npc && npc->AI().substate == KTAISubstate::SeekingInterceptingOnCornice) ||
                               human->IsInFallAnimation();
        if (!onCornice) continue;
        const int32_t c = static_cast<int32_t>(ChebyshevDistanceTo(id));
        if (c >= kCorniceReach || WeightedDistanceSquaredTo(id) >= kCorniceReach2) continue;
        // Nearer than 20 the direction doesn't matter. From 20 to 49 the human must be in the half
        // plane ahead, which is what a positive product with the look direction says.
        if (c < kCorniceAtOnce) return true;
        if ((human->MapPosition() - here).Dot(ahead) > 0.0f) return true;
    }
    return false;
}

// Chooses among the world's hostages only. Distance is tested before sight, so the sight test runs
// just for one who would beat the nearest so far. The attack starts here; true means that a target
// was handed to AttackWith.
bool KTArtificialMalignity::AttackNearestVisible()
{
    KTEngine* world = World();
    if (!world || owner->GetSide() == kLawSide) return false;
    float best = kHostageReach;
    int32_t chosen = -1;
    const std::vector<int32_t> hostages = world->Hostages();
    for (int32_t id : hostages) {
        KTElementActorHuman* hostage = Human(id);
        if (!hostage || hostage->IsDead()) continue;
        const float c = ChebyshevDistanceTo(id);
        if (c >= best || !owner->CanSeeElement(*hostage)) continue;
        best = c;
        chosen = id;
    }
    if (chosen < 0) return false;
    AttackWith(chosen);
    return true;
}

// ---- Better position ----

void KTArtificialMalignity::CollectCandidatePositions(std::vector<KTMapPosition>& out) const
{
    KTEngine* world = World();
    if (!world) return;
    KTFastFindGrid& grid = world->Grid();
    const KTMapPosition here = owner->MapPosition();
    // The footprint about the map point, as the grid moves it along.
    const KTPositionInterface& placement = owner->Placement();
    const QFGeoBoundingBox2D& shape = placement.GetFootprintBox(placement.posture);
    for (uint32_t i = 0; i < 16; ++i) {
        QFGeoVector2D unit;
        unit.FromDirection16(i, 1.0f);
        // Shortens the ray until the footprint can be moved along it. If 200 and 175 are blocked
        // and 150 is free, the loop below gives six places, from 150 down to 25. If no length is
        // free, reach ends at 0 and the ray gives none.
        float reach = kCandidateReach;
        for (; reach > 0.0f; reach -= kCandidateStep) {
            const QFGeoPoint2D to(here.x + unit.x * reach, here.y + unit.y * reach);
            if (grid.IsAreaFreeAt(here, to, here.layer, shape)) break;
        }
        // The shorter places need no test of their own, since they lie on the stretch just found
        // free. The soldier's own spot is not added; FindBetterPosition rates it separately.
        for (float d = reach; d > 0.0f; d -= kCandidateStep)
            out.emplace_back(here.x + unit.x * d, here.y + unit.y * d, here.layer, here.sector);
    }
}

int32_t KTArtificialMalignity::RatePosition(const KTMapPosition& position, const KTMapPosition& own) const
{
    KTEngine* world = World();
    if (!world) return 0;
    const KTFastFindGrid& grid = world->Grid();
    const QFVector3 eye = Raised(grid.GetPointOnFloor(position), kEyeHeight);
    // Each unit of map distance costs two points, so a place 100 away starts at -200 and a near
    // place wins between equals.
    int32_t score = -static_cast<int32_t>(2.0f * MapDistance(position, own));
    int32_t guns = 0, others = 0, bonus = 0;
    for (int32_t id : enemiesInSight) {
        const KTElementActorHuman* enemy = Human(id);
        if (!enemy || enemy->IsOutOfAction()) continue;
        QFVector3 muzzle;
        enemy->GetFrameAnchorPoint(muzzle, -666.0f);
        // An enemy who has no line to the place neither threatens it nor can be shot from it, so
        // he is left out of both counts.
        if (!grid.TestSegment(eye, muzzle, kSightLineTest)) continue;
        if (enemy->GetHeldWeaponClass(*owner) == kHeldGun) {
            ++guns;
            const QFGeoPoint2D at = enemy->MapPosition();
            const QFGeoVector2D toPlace(eye.x - at.x, eye.y - at.y);
            // Adds 200 for each step between the way the gun's holder faces and the direction from
            // him to the place; a difference of 4 steps is worth 800, so places off his line of
            // aim rate higher.
            bonus += kFacingWeight * toPlace.DirectionDistance(enemy->Placement().direction, 1.0f);
        } else {
            ++others;
        }
    }
    // A place with no enemy in view is nearly ruled out. Enemies without a gun are the best case:
    // two of them give 5600. One gun and two others give 3600. From two guns on the others no
    // longer count and the value falls from 500 to 100.
    switch (guns) {
        case 0:
            score += others == 0 ? -10000 : 5000 + 300 * others;
            break;
        case 1:
            score += 3000 + 300 * others;
            break;
        case 2:
            score += 500;
            break;
        case 3:
            score += 300;
            break;
        case 4:
            score += 200;
            break;
        default:
            score += 100;
            break;
    }
    score += bonus;

    const auto* target = dynamic_cast<const KTElement*>(world->FindById(targetElement));
    const QFGeoPoint2D targetPoint = target ? target->MapPosition() : QFGeoPoint2D(position.x, position.y);
    const int32_t towardsTarget = static_cast<int32_t>((targetPoint - position).Sector16(kDirectionFactor));
    // Starts so large that without a standing friend the closeness below is far under zero and
    // nothing is taken off.
    float nearest = kNoFriend;
    for (int32_t id : friendsInSight) {
        const KTElementActorHuman* other = id == owner->Id() ? nullptr : Human(id);
        if (!other || !StandsStill(*other)) continue;
        const float c = ChebyshevDistanceTo(id);
        nearest = std::min(nearest, c);
        if (c >= kFriendReach) continue;
        const QFGeoPoint2D at = other->MapPosition();
        // The first test asks whether the friend faces the place, where the soldier would stand in
        // his line; the second asks whether the friend stands towards the target, in the soldier's
        // line. One step of 16 either way counts as in line, and both surcharges can apply to the
        // same friend.
        if ((position - at).DirectionDistance(other->Placement().direction, 1.0f) < 2) score -= kFriendInWay;
        if ((at - position).DirectionDistance(towardsTarget, 1.0f) < 2) score -= kFriendInWay;
    }
    // With the nearest standing friend at 50 this is 100000 - 25000 = 75000; from 200 on it is
    // zero or less and nothing is taken off.
    const float closeness = kNoFriend - nearest * kClosenessWeight;
    if (closeness > 0.0f) score -= static_cast<int32_t>(closeness);
    return score;
}

// The current spot is rated by the same rules and a candidate must beat it outright, so a soldier
// doesn't move for an equal rating. Between equal candidates the first collected stays. On false,
// out holds the current position.
bool KTArtificialMalignity::FindBetterPosition(KTMapPosition& out) const
{
    out = owner->MapPosition();
    const KTMapPosition own = out;
    const int32_t base = RatePosition(out, own);
    std::vector<KTMapPosition> candidates;
    CollectCandidatePositions(candidates);
    int32_t best = base;
    for (const KTMapPosition& candidate : candidates) {
        const int32_t score = RatePosition(candidate, own);
        if (score <= best) continue;
        best = score;
        out = candidate;
    }
    return base < best;
}

// ---- Wanted objects ----

void KTArtificialMalignity::RemoveCarriedFromWishList(std::vector<WantedKind>& list) const
{
    const KTEngine* world = World();
    if (!world) return;
    for (uint32_t i = 0; i < owner->GetInventoryCount(); ++i) {
        const KTWorldElement* object = world->FindById(owner->GetInventoryObject(i));
        const KTObjectProfile* profile = object ? object->GetObjectProfile() : nullptr;
        if (!profile) continue;
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&](const WantedKind& kind) { return Matches(kind, *profile); });
        // One carried object strikes out one entry, so a list that asks twice for a kind still
        // asks once after the first is carried. Both callers pass a copy, and wishList itself
        // stays whole.
        if (at != list.end()) list.erase(at);
    }
}

bool KTArtificialMalignity::GoTakeWantedObject()
{
    KTEngine* world = World();
    std::vector<WantedKind> wanted = wishList;
    RemoveCarriedFromWishList(wanted);
    if (!world || wanted.empty()) return false;
    float best = kNoCost;
    int32_t chosen = -1;
    for (KTWorldElement* element : world->Elements()) {
        const KTElementObject* object = LyingObject(element);
        const KTObjectProfile* profile = object ? object->GetObjectProfile() : nullptr;
        if (!profile || !owner->TestLineToElement(*element)) continue;
        for (const WantedKind& kind : wanted) {
            if (!Matches(kind, *profile)) continue;
            // The surcharges work as extra distance. A club 100 away costs 600 and a throwable 100
            // away costs 1100, so another wanted object 500 away is preferred to both.
            float cost = ChebyshevDistanceTo(object->Id());
            if (kind.type == static_cast<int32_t>(KTObjectType::Club)) cost += kClubCost;
            if (kind.type == static_cast<int32_t>(KTObjectType::Throwable)) cost += kThrowableCost;
            if (cost < best) {
                best = cost;
                chosen = object->Id();
            }
        }
    }
    if (chosen < 0) return false;
    auxElement = chosen;
    const KTMapPosition goal = GetElementMapPosition(chosen);
    // The soldier keeps the state it is in and only changes the substate, with any state but
    // seeking and attacking treated as default. Only the attacker runs.
    switch (state) {
        case KTAIState::Seeking:
            SetState(KTAIState::Seeking, KTAISubstate::SeekingTakingObject);
            GoTo(goal, 0, 1.0f);
            break;
        case KTAIState::Attacking:
            SetState(KTAIState::Attacking, KTAISubstate::AttackingTakingObject);
            GoTo(goal, KTMoveFlag::Run, 1.0f);
            break;
        default:
            SetState(KTAIState::Default, KTAISubstate::DefaultTakingObject);
            GoTo(goal, 0, 1.0f);
            break;
    }
    // The walk can fail while it is being ordered. The flag is used up here, so that the failure
    // is told through the return value and not handled a second time; auxElement has been set by
    // then all the same.
    if (pendingCouldntReach) {
        pendingCouldntReach = 0;
        return false;
    }
    return true;
}

// Finds the nearest spot with a wanted object lying in the same sector and within 500 of it. No
// line to the object is asked for, unlike in GoTakeWantedObject, so this can lead the soldier
// towards things it can't see from where it stands.
KTWaypointSpot* KTArtificialMalignity::FindPlaceOfWantedObject() const
{
    const KTEngine* world = World();
    std::vector<WantedKind> wanted = wishList;
    RemoveCarriedFromWishList(wanted);
    if (!world || wanted.empty()) return nullptr;
    const QFGeoPoint2D here = owner->MapPosition();
    float best = kNoCost;
    KTWaypointSpot* chosen = nullptr;
    for (const std::unique_ptr<KTWaypointSpot>& spot : KTLevelAI::WaypointSpots()) {
        if (!spot) continue;
        const float m = MapDistance(here, *spot);
        // A spot no nearer than the best is dropped before the elements are walked, and one
        // matching object is enough to settle a spot.
        if (m >= best) continue;
        for (const KTWorldElement* element : world->Elements()) {
            const KTElementObject* object = LyingObject(element);
            const KTObjectProfile* profile = object ? object->GetObjectProfile() : nullptr;
            if (!profile || object->Placement().sector != spot->sector ||
                MapDistance(object->MapPosition(), *spot) >= kSpotReach)
                continue;
            if (std::none_of(wanted.begin(), wanted.end(),
                             [&](const WantedKind& kind) { return Matches(kind, *profile); }))
                continue;
            chosen = spot.get();
            best = m;
            break;
        }
    }
    return chosen;
}

// ---- Surrounding the enemy ----

void KTArtificialMalignity::SearchSector()
{
    KTSector* zone = lookPoint.sector;
    auto* area = dynamic_cast<KTSectorMotionArea*>(zone);
    // An area without entrances is searched round the point, as the soldier's own area is.
    if (!zone || zone == owner->Placement().sector || !area || area->links.Count() == 0) {
        SearchPosition(lookPoint, kSearchRadius, kSearchFlags, NoDirection);
        return;
    }
    const int64_t n = area->links.Count();
    // searchCounter stands one past the link taken last, so (counter - 1) % n finds that link
    // again. Zero or less means that no link has been taken yet: the first call takes link 0 and
    // leaves the counter at 1.
    int64_t counter = searchCounter;
    int64_t taken = 0;
    if (counter <= 0) {
        counter = 1;
    } else {
        const int64_t previous = (counter - 1) % n;
        const KTGateBase* last = area->links.At(static_cast<uint32_t>(previous)).gate;
        // Looks for the next link whose gate doesn't join the same two sectors as the last one, so
        // that the search comes in by another side. With three links, 0 and 1 joining the same
        // sectors, the call after link 0 skips 1, takes 2 and leaves 3. Coming back to the
        // previous link ends the loop, which also covers an area with a single link.
        for (;;) {
            taken = counter % n;
            ++counter;
            if (taken == previous) break;
            const KTGateBase* gate = area->links.At(static_cast<uint32_t>(taken)).gate;
            if (!gate || !last || gate->endA.sector != last->endA.sector ||
                gate->endB.sector != last->endB.sector)
                break;
        }
    }
    // Stored before the gate is tested, so a link without a gate, on which this call gives up, is
    // behind the soldier at the next call.
    searchCounter = static_cast<int32_t>(counter);
    const KTAreaLink& entry = area->links.At(static_cast<uint32_t>(taken));
    if (!entry.gate) return;
    const KTMapPosition goal = entry.side ? entry.gate->endA : entry.gate->endB;
    SetState(KTAIState::Seeking, KTAISubstate::SeekingSurroundingEnemy);
    GoToWithLinkWeight(goal, zone, KTMoveFlag::Run, 1.0f);
}
