// The soldiers' AI object: its construction, the start at the level's begin, its tick, its state
// changes, the return to duty with the gun drawn or put away, the questions the event handling
// asks of the attitude and the event's priority, and the soldier's savegame record.

#include "game/ai/KTArtificialMalignity.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "game/ai/KTAIRecordIO.h"
#include "game/ai/KTAIScriptFilter.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSeekPoint.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTartificialmalignity";
constexpr KTAIRecordIO kRecord(kSource);

// Every fourth update checks a walk that may have stalled; the fourth check in a row sends it
// again.
// The script code of a state change is this plus the state.
constexpr int32_t kStateScriptBase = 100;
// The post actions that show a gun.
constexpr int32_t kPostPlain = 4;
constexpr int32_t kPostCrouched = 7;
// The animations of a walk along a cornice, facing the wall's two ways.
constexpr uint32_t kCorniceLeft = 453;
constexpr uint32_t kCorniceRight = 454;
// A soldier at the start has this value.
constexpr uint16_t kStartValue = 50;
// The stuck soldier's box on the debug overlay: red, opaque.
constexpr uint32_t kStuckColour = 0xFF0000;
constexpr uint32_t kStuckOpacity = 256;
// Loaded guns only.
constexpr uint32_t kLoadedOnly = 1;

// A list of 16-step directions: a count and a u32 each.
bool Directions(QFFile& file, std::vector<int32_t>& list)
{
    uint32_t count = static_cast<uint32_t>(list.size());
    if (!kRecord.Fields(file, count)) return false;
    if (file.IsReading()) {
        // Checked before the list is sized, so a damaged count is refused rather than allocated.
        if (!KTAIRecordIO::Fits(file, count, sizeof(uint32_t)))
            return kRecord.Refused("a count beyond the bytes left");
        list.assign(count, 0);
    }
    for (int32_t& value : list) {
        // The value travels as an unsigned word and keeps its bits: -1 is written as 4294967295
        // and comes back as -1.
        uint32_t word = static_cast<uint32_t>(value);
        if (!kRecord.Fields(file, word)) return false;
        value = static_cast<int32_t>(word);
    }
    return true;
}

// A health of 0 to 100 saved as one byte.
bool HealthByte(QFFile& file, int32_t& health)
{
    // Clamped so that it fits the byte. On writing the caller's value is clamped too: 130 is saved
    // as 100 and is 100 afterwards.
    uint8_t byte = static_cast<uint8_t>(std::clamp(health, 0, 100));
    if (!kRecord.Fields(file, byte)) return false;
    health = byte;
    return true;
}
}  // namespace

KTArtificialMalignity::KTArtificialMalignity(KTElementActorNPC& npc) : KTArtificialIntelligenceBase(npc)
{
    state = KTAIState::Default;
    // A new soldier is counted at alert level 0, the level that SetState gives the Default state.
    ++soldiersAtLevel[0];
}

// Defined here, where KTSeekPoint is a complete type, as destroying the unique_ptr members for the
// own search points requires.
KTArtificialMalignity::~KTArtificialMalignity() = default;

// Null when the owner is not a soldier actor, so each caller checks the result.
KTElementActorSoldier* KTArtificialMalignity::Soldier() const
{
    return dynamic_cast<KTElementActorSoldier*>(owner);
}

// The attitude is kept on the actor, not in the AI, so there is no second copy to keep in step. An
// owner that is no soldier counts as Passive.
int32_t KTArtificialMalignity::Attitude() const
{
    const KTElementActorSoldier* soldier = Soldier();
    return soldier ? static_cast<int32_t>(soldier->attitude) : KTSoldierAttitude::Passive;
}

void KTArtificialMalignity::SetAttitude(int32_t value)
{
    KTElementActorSoldier* soldier = Soldier();
    if (!soldier) return;
    soldier->attitude = static_cast<uint32_t>(value);
    // A calm soldier looks at what it sees again with its new attitude.
    if (state == KTAIState::Default || state == KTAIState::Wondering || state == KTAIState::Seeking)
        soldier->ClearDetectionFlags();
}

// ---- Attitude and priorities ----

bool KTArtificialMalignity::HasCapability(uint32_t capability) const
{
    const int32_t a = Attitude();
    using namespace KTSoldierAttitude;
    switch (capability) {
        case KTSoldierCapability::Fights:
            // Wider than Attacks: a vengeful soldier has this capability but not that one.
            return a == Aggressive || a == Vengeful;
        case KTSoldierCapability::Attacks:
            return a == Aggressive;
        case KTSoldierCapability::Any:
            return true;
        case KTSoldierCapability::RunsForHelp:
            return a == Alarmist;
        case KTSoldierCapability::Flees:
            return a == Coward;
        case KTSoldierCapability::ChasesLostEnemy:
            // An aggressive soldier chases anyone. A vengeful one chases only an enemy it has a
            // grudge against, and the id is tested first because a negative one stands for no lost
            // enemy.
            return a == Aggressive ||
                   (a == Vengeful && lastLostEnemy >= 0 && GetHostility(lastLostEnemy) != 0);
        case KTSoldierCapability::Never:
            return false;
        case KTSoldierCapability::TakesEvent:
            // Judges the priority last stored by SetEventPriority, which must therefore run before
            // the question is asked. With a threshold of 5, a View (10) passes in any state. A
            // Hear (2) fails while wondering or seeking, and elsewhere passes only if
            // reservedCounter is 0.
            if (eventPriority >= priorityThreshold) return true;
            if (state == KTAIState::Wondering || state == KTAIState::Seeking) return false;
            return reservedCounter == 0;
        case KTSoldierCapability::ShowsGun:
            return a == Guard || a == Aggressive;
        default:
            return true;
    }
}

uint16_t KTArtificialMalignity::EventPriorityOf(int32_t event)
{
    switch (event) {
        case KTAIEvent::View:
        case KTAIEvent::LostLife:
        case KTAIEvent::GotHit:
        case KTAIEvent::Handcuffed:
            return 10;
        case KTAIEvent::Hear:
        case KTAIEvent::SeesObject:
        case KTAIEvent::SeesBrokenAquarium:
            return 2;
        case KTAIEvent::SeesBody:
            return 6;
        case KTAIEvent::SeesFriendInTrouble:
            return 7;
        case KTAIEvent::Panic:
        case KTAIEvent::CallAlert:
            return 8;
        case KTAIEvent::CallLookThere:
            return 3;
        case KTAIEvent::CallGrenade:
            return GrenadePriority;
        default:
            // 0 marks an event without a priority of its own; SetEventPriority then changes
            // nothing.
            return 0;
    }
}

void KTArtificialMalignity::SetEventPriority(const KTStimulus& stimulus)
{
    // An event of priority 0 leaves the former value standing: after a View (10), an event missing
    // from the table is still judged with 10.
    if (const uint16_t priority = EventPriorityOf(stimulus.event)) eventPriority = priority;
}

// ---- Lifecycle ----

void KTArtificialMalignity::Start()
{
    // Without a character both healths start at 0. The clamp keeps them in the range that
    // HealthByte can save.
    startHealth = lastHealth = owner->character ? std::clamp(owner->character->GetLifePoints(), 0, 100) : 0;
    startValue = kStartValue;
    // Only the low four bits are kept, so the index is within 0 to 15: 17 becomes 1 and -1 becomes
    // 15.
    owner->postDirectionIndex = static_cast<uint32_t>(owner->Placement().direction & 15);
    owner->postDirection.FromDirection16(owner->postDirectionIndex, 1.0f);
    owner->ResetPatrolBand();

    // A carried gun wants its ammunition first, then another of its kind.
    wishList.clear();
    const KTEngine* world = KTEngine::Current();
    // Without a world the condition fails at once and the wish list stays empty.
    for (uint32_t i = 0; world && i < owner->GetInventoryCount(); ++i) {
        const KTWorldElement* object = world->FindById(owner->GetInventoryObject(i));
        const KTObjectProfile* profile = object ? object->GetObjectProfile() : nullptr;
        if (!profile) continue;
        const int32_t subtype = static_cast<int32_t>(profile->subtype);
        switch (profile->type) {
            case KTObjectType::Gun:
                // A gun of subtype 3 adds {Ammo, 3} and then {Gun, 3}. The order of the entries is
                // the order of the wishes, and two guns of one subtype enter their pair twice.
                wishList.push_back({static_cast<int32_t>(KTObjectType::Ammo), subtype});
                wishList.push_back({static_cast<int32_t>(KTObjectType::Gun), subtype});
                break;
            case KTObjectType::Ammo:
            case KTObjectType::Club:
            case KTObjectType::Throwable:
                wishList.push_back({static_cast<int32_t>(profile->type), subtype});
                break;
            default:
                break;
        }
    }
    InitHostility();
    hasGrenade = owner->FindInventoryObject(static_cast<int32_t>(KTObjectType::Throwable),
                                            static_cast<int32_t>(KTObjectSubtype::Grenade), 0) >= 0
                     ? 1
                     : 0;
    // InitialAction stands first so that it is called in any case. Behind the other conditions, a
    // locked soldier would skip its initial action altogether.
    const bool startsNow =
        InitialAction(HasCapability(KTSoldierCapability::ShowsGun)) && !locked && moveResultFlags == 0;
    // Must come before SetPostHere, so that the post is the freed position and not one inside an
    // obstacle.
    FreeFromObstacles();
    owner->SetPostHere();
    route.SetWay(routeWayId);
    // A way blocked by obstacles is given up, and the number of points is asked again below: the
    // soldier then starts without a route, as if it had none.
    if (route.GetPointCount() > 0 && !route.CheckObstacles(owner->Placement())) route.SetWay(-1);
    if (route.GetPointCount() == 0) {
        onRoute = 0;
        return;
    }
    onRoute = 1;
    timerSubstate = substate;
    // A soldier that cannot start yet keeps its route and onRoute set, but its state stays as
    // InitialAction left it.
    if (!startsNow) return;
    // The substate is set before duty is resumed, because ResumeDuty may replace it with the one
    // for drawing or putting away the gun.
    SetState(KTAIState::Default, KTAISubstate::DefaultEnRoute);
    ResumeDuty(0);
}

// Moves a soldier placed inside an obstacle to the nearest place the grid offers for its box. If
// there is none it stays where it is, and the spot is drawn and reported for the level's builder.
void KTArtificialMalignity::FreeFromObstacles()
{
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    KTFastFindGrid& grid = world->Grid();
    KTPositionInterface& placement = owner->Placement();
    // A copy of the shape's box: the grid shifts this one, and the soldier is then set on its
    // centre. The placement's own box is brought up to date by Update.
    QFGeoBoundingBox2D box = placement.shapeBox;
    if (!box.IsValid() || !box.Intersects(grid.Bounds())) return;
    if (grid.PushAreaFree(box, owner->MapPosition(), placement.layer)) {
        owner->SetMapPoint(box.Center());
        placement.Update();
        return;
    }
    if (KTLevelDebugDraw* overlay = KTLevelDebugDraw::Current()) {
        QFGeoVectorPolygon2D outline;
        outline.Add(box.min);
        outline.Add(QFGeoPoint2D(box.max.x, box.min.y));
        outline.Add(box.max);
        outline.Add(QFGeoPoint2D(box.min.x, box.max.y));
        overlay->DrawPolygon(outline, kStuckColour, kStuckOpacity);
    }
    const QFGeoPoint2D at = owner->MapPosition();
    // The format prints unsigned numbers, so a negative coordinate is raised to 0 first: -3.2 is
    // shown as 0.
    ReportError(false, kSource, __LINE__,
                "NPC at position (%u, %u) stuck in obstacle, unable to find a good position for him.",
                static_cast<unsigned>(std::lround(std::max(at.x, 0.0f))),
                static_cast<unsigned>(std::lround(std::max(at.y, 0.0f))));
}

void KTArtificialMalignity::Update(uint32_t phase)
{
    // While the reaction time runs the soldier keeps turning, so it still faces a target that
    // moves.
    if (substate == KTAISubstate::AttackingReactionTime && targetElement >= 0)
        TurnTowardsElement(targetElement, true);
    const uint32_t animation = owner->Sprite().animation;
    if (HasCornerFlag(owner->Placement().sector) &&
        (animation == kCorniceLeft || animation == kCorniceRight) && IsEnemyNearOnCornice())
        SendEvent(KTAIEvent::CorniceProximityAlert);
    // Only these three substates count as walking on duty. RetryStalledWalk is called on each
    // update, with false for the others, so it also learns when a walk is over.
    const bool walking = substate == KTAISubstate::DefaultGoToPost ||
                         substate == KTAISubstate::DefaultGoToRoute ||
                         substate == KTAISubstate::DefaultEnRoute;
    RetryStalledWalk(phase, walking);
}

// The side effects come first and the new state is stored last. The route switch, the cover and
// the script call all still compare with or see the old state and substate.
void KTArtificialMalignity::SetState(int32_t newState, int32_t newSubstate)
{
    AddLogEntry(KTAILogKind::StateChange, newSubstate);
    // Each state change stops the event timer, even one into the same state. A caller that wants a
    // timer in the new state must start it after this call.
    eventTimerOn = 0;
    // The first step out of Default puts the soldier on its alert route, if it has one. The flag
    // makes this happen once, and it is saved with the soldier.
    if (!alertRouteTaken && alertRouteWayId != -1 && newState != KTAIState::Default) {
        alertRouteTaken = 1;
        route.SetWay(alertRouteWayId);
        onRoute = 1;
    }
    if (coverPoint) {
        using namespace KTAISubstate;
        // The test is a range over the numbers of the substates. A new substate that should keep
        // the cover point must lie between these two or be named here, else the point is given up.
        const bool keepsCover =
            (newSubstate >= AttackingRunningToCover && newSubstate <= AttackingShootingFromCoverPause) ||
            newSubstate == AttackingWaitingFriendInLineOfFire;
        if (!keepsCover) SetCoverPoint(nullptr);
    }
    if (owner->HasScriptClass() && KTScriptable::ScriptsOn() && newSubstate != substate) {
        // The current script element is kept and put back, because this change may itself have
        // been caused by a running script.
        const int32_t previous = KTScriptable::CurrentElement();
        KTScriptable::SetCurrentElement(owner->Id());
        // Up to Seeking the event is about the soldier itself, beyond that about its target. The
        // comparison relies on the order of the state numbers.
        const int32_t about = newState <= KTAIState::Seeking ? owner->Id() : targetElement;
        KTAIScriptFilter::Get().FilterAIEvent(*owner, about, kStateScriptBase + newState);
        KTScriptable::SetCurrentElement(previous);
    }
    switch (newState) {
        case KTAIState::Seeking:
            SetAlertLevel(1, 0);
            break;
        case KTAIState::Attacking:
            // During the reaction time the alert level stays as it was; it rises to 2 with the
            // next attacking substate.
            if (newSubstate != KTAISubstate::AttackingReactionTime) SetAlertLevel(2, 0);
            break;
        case KTAIState::Menacing:
            SetAlertLevel(2, 0);
            break;
        default:
            SetAlertLevel(0, 0);
            break;
    }
    // Has to stand before the assignment below, as it needs the old state to recognise a soldier
    // waking up.
    if (state == KTAIState::Sleeping && newState != KTAIState::Sleeping) owner->aware = 1;
    state = newState;
    substate = newSubstate;
}

void KTArtificialMalignity::ResumeDuty(uint16_t argument)
{
    comradeAttacked = 0;
    engaged = 0;
    // If the gun has to be drawn or put away first, the base class does not resume duty in this
    // call: the soldier is left in DefaultShowingOrHidingFirearm.
    if (!ShowOrHideFirearm()) KTArtificialIntelligenceBase::ResumeDuty(argument);
}

// Returns true when a change of the gun was begun and the substate set for it. False means that
// the hand is already right or no loaded gun was found, so duty can go on at once.
bool KTArtificialMalignity::ShowOrHideFirearm()
{
    const bool shows = owner->HeldType() == static_cast<int32_t>(KTObjectType::Gun);
    // The attitude alone is not enough: the post must also call for a gun, by post action 4 or 7.
    const bool shouldShow = HasCapability(KTSoldierCapability::ShowsGun) &&
                            (postAction == kPostPlain || postAction == kPostCrouched);
    // Both flags equal means nothing to change: a gun in hand that should be there, or none where
    // none is wanted.
    if (shows == shouldShow) return false;
    StopMoving();
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!shouldShow) {
        auto command = std::make_unique<KTSequenceElementGeneric>(
            1, static_cast<int32_t>(ActorCommand::PutAway), owner->Id());
        command->AddField(2, owner->heldObjectId);
        if (manager) manager->CreateSequence(std::move(command));
        SetState(KTAIState::Default, KTAISubstate::DefaultShowingOrHidingFirearm);
        return true;
    }
    const int32_t gun = owner->FindInventoryObject(static_cast<int32_t>(KTObjectType::Gun), 0, kLoadedOnly);
    // A soldier without a loaded gun goes on duty without one. It has already been stopped above,
    // and ResumeDuty then carries on with the base class.
    if (gun < 0) return false;
    auto command = std::make_unique<KTSequenceElementGeneric>(
        1, static_cast<int32_t>(ActorCommand::TakeInHand), owner->Id());
    command->AddField(2, gun);
    if (manager) manager->CreateSequence(std::move(command));
    SetState(KTAIState::Default, KTAISubstate::DefaultShowingOrHidingFirearm);
    return true;
}

// ---- The record ----

uint32_t KTArtificialMalignity::NumberOf(const KTSeekPoint* point) const
{
    // No point and a point found in neither place give the same number, so both are restored as no
    // point.
    if (!point) return NoPointNumber;
    if (point == ownSearchPointA.get()) return OwnPointANumber;
    if (point == ownSearchPointB.get()) return OwnPointBNumber;
    const auto& points = KTLevelAI::SeekPoints();
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].get() == point) return static_cast<uint32_t>(i);
    return NoPointNumber;
}

// The reverse of NumberOf. The own points' markers are tested before the index, and a number past
// the level's list gives null instead of reading beyond it.
KTSeekPoint* KTArtificialMalignity::PointOf(uint32_t number) const
{
    if (number == OwnPointANumber) return ownSearchPointA.get();
    if (number == OwnPointBNumber) return ownSearchPointB.get();
    const auto& points = KTLevelAI::SeekPoints();
    return number < points.size() ? points[number].get() : nullptr;
}

// Called at the end of SerializeLocalAI, for both directions. The order of the fields is the
// format here too.
bool KTArtificialMalignity::SerializeDerived(QFFile& file)
{
    const bool reading = file.IsReading();
    SerializeClassSignature(file, ClassName);
    if (!kRecord.Fields(file, reservedValue6, reservedWord, reservedValue) ||
        !SerializePosition(file, reservedPosition) || !SerializeElementRef(file, lastLostEnemy) ||
        !kRecord.Fields(file, reservedFlag, enemyLost, priorityThreshold, reservedCounter, eventPriority) ||
        !SerializePointerList(file, pendingBodies, PointerList::Humans) || !HealthByte(file, startHealth) ||
        !HealthByte(file, lastHealth) || !SerializePointerList(file, enemiesInSight, PointerList::Humans))
        return false;
    int32_t attitude = Attitude();
    if (!kRecord.Fields(file, startValue, attitude)) return false;
    // Written straight to the actor instead of through SetAttitude, so loading does not clear what
    // the soldier has already detected.
    if (KTElementActorSoldier* soldier = Soldier(); reading && soldier)
        soldier->attitude = static_cast<uint32_t>(attitude);

    // The plan by numbers: the level's seek points by index, the own points by their markers.
    if (!reading)
        searchPlan.erase(std::remove(searchPlan.begin(), searchPlan.end(), nullptr), searchPlan.end());
    std::vector<uint32_t> numbers;
    for (const KTSeekPoint* point : searchPlan) numbers.push_back(NumberOf(point));
    uint32_t count = static_cast<uint32_t>(numbers.size());
    if (!kRecord.Fields(file, count)) return false;
    if (reading) {
        if (!KTAIRecordIO::Fits(file, count, sizeof(uint32_t)))
            return kRecord.Refused("a count beyond the bytes left");
        numbers.assign(count, 0);
        // The plan may name the own points about to be replaced: it is rebuilt once they are read.
        searchPlan.clear();
        // Like the plan, it may point to an own search point that is destroyed below, so it must
        // not outlive this step. Its number is read next and resolved at the end.
        currentSearchPoint = nullptr;
    }
    for (uint32_t& number : numbers)
        if (!kRecord.Fields(file, number)) return false;
    uint32_t current = NumberOf(currentSearchPoint);
    if (!kRecord.Fields(file, current) || !Directions(file, lookDirections)) return false;
    for (std::unique_ptr<KTSeekPoint>* own : {&ownSearchPointA, &ownSearchPointB}) {
        uint8_t present = *own ? 1 : 0;
        if (!kRecord.Fields(file, present)) return false;
        if (reading) {
            // An own point from before the load is removed even if the record has none, so nothing
            // of the former search remains.
            own->reset();
            if (present) *own = std::make_unique<KTSeekPoint>();
        }
        if (present && !(*own)->SerializeAllData(file)) return false;
    }
    if (reading) {
        // Each own point returns to its place in the plan, as the saved soldier searched.
        for (uint32_t number : numbers)
            if (KTSeekPoint* point = PointOf(number)) searchPlan.push_back(point);
        // Resolved only now that the own points exist. For example the numbers 4, OwnPointANumber,
        // 7 give the level's point 4, the new own point A and the level's point 7; a number that
        // finds no point is left out of the plan.
        currentSearchPoint = current == NoPointNumber ? nullptr : PointOf(current);
    }
    // The look directions are in the record a second time. Both lists must be passed to stay in
    // step with the file, and on reading this one counts.
    if (!SerializePosition(file, searchCenter) || !Directions(file, lookDirections)) return false;
    // Holds a place in the record: written as 0, and read only to get past it.
    uint32_t spare = 0;
    if (!kRecord.Fields(file, searchFlags, reservedValue7, reservedFlag2, bodyRemarkDone, spare))
        return false;
    // The search flags come a second time, so on reading this value replaces the one just read.
    if (!kRecord.Fields(file, searchFlags, reservedValue4, reservedValue5) ||
        !SerializePointerList(file, examinedBodies, PointerList::Humans) ||
        !kRecord.Fields(file, alertRouteTaken, comradeAttacked, engaged))
        return false;
    // No count is stored, so the number of slots is part of the format and changing it would break
    // existing savegames.
    for (HostilitySlot& slot : hostility)
        if (!kRecord.Fields(file, slot.level) || !KTEngine::SerializeCurrentElementPointer(file, slot.pc))
            return false;
    if (!kRecord.Fields(file, otherHostility)) return false;

    auto& covers = KTLevelAI::CoverPoints();
    uint16_t cover = NoCoverIndex;
    // The loop does not run at all without a cover point, which leaves the index at NoCoverIndex.
    for (size_t i = 0; coverPoint && i < covers.size(); ++i)
        if (covers[i].get() == coverPoint) cover = static_cast<uint16_t>(i);
    if (!kRecord.Fields(file, cover)) return false;
    // An index outside the level's list means no cover rather than a bad access. The pointer is
    // set directly, without SetCoverPoint.
    if (reading) coverPoint = cover != NoCoverIndex && cover < covers.size() ? covers[cover].get() : nullptr;
    return kRecord.Fields(file, hasGrenade, decision);
}
