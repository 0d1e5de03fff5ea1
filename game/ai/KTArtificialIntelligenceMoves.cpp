// The AI's requests of its NPC: it never moves the NPC itself but sends it sequences of
// commands, and hears of their outcome as events.

#include <algorithm>
#include <cmath>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
// A walk of duty is checked for a stall every 64th tick, and sent again after three stalled
// checks; an owner doing nothing does action 25.
constexpr uint32_t kStallCheckMask = 0x3F;
constexpr uint16_t kStallChecks = 3;
constexpr int32_t kNoAction = 25;
// Closer than this (largest coordinate difference) the NPC is at its goal already.
constexpr float kThereAlready = 5.0f;
// The NPC's post actions that the arrival at the post ends with, and their commands.
constexpr int32_t kPostStands = 7;
constexpr int32_t kPostAction422 = 422;
constexpr int32_t kPostAction425 = 425;
constexpr int32_t kPostNone = 4;
// The animations of an NPC standing at its post.
constexpr uint32_t kPostAnimationA = 4;
constexpr uint32_t kPostAnimationB = 600;
constexpr float kLinkAvoidance = 1000000.0f;
constexpr float kStepFrom = 20.0f;
// The depth of event handling from which GoNear's distance shrinks.
constexpr uint8_t kShrinkFrom = 10;
constexpr int32_t kStopDirection = 8;  // XOR: the opposite direction
constexpr int32_t kCivilianPanicRemark = 22;
constexpr int32_t kSoldierPanicRemark = 6;
constexpr uint32_t kHidingTicks = 100;
// A building's link this close to a point gives the floor at its far end.
constexpr float kNearLinkEnd = 20.0f;

// The larger of the two coordinate differences, with no square root: points 3 and 4 apart on the
// axes are 4 apart here, not 5.
float Chebyshev(const QFGeoPoint2D& a, const QFGeoPoint2D& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

// A difference in either sector or layer makes GoTo build a route instead of a single walk
// element.
bool InSameArea(const KTMapPosition& a, const KTMapPosition& b)
{
    return a.sector == b.sector && a.layer == b.layer;
}

// Builds one element with a direction in its field. The type need not be a turn: TurnAndAct uses
// this for its Act command too.
std::unique_ptr<KTSequenceElementGeneric> Turn(int32_t type, int32_t actor, int32_t group, int32_t direction)
{
    auto turn = std::make_unique<KTSequenceElementGeneric>(group, type, actor);
    turn->AddField(KTAICommand::DirectionField, direction);
    return turn;
}

// Hands the sequence over to the current manager. Without a manager it is freed on return and the
// caller is not told, so GoTo and the turns still answer true.
void Send(std::unique_ptr<KTSequence> sequence)
{
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        manager->RegisterSequence(std::move(sequence));
}
}  // namespace

int32_t KTArtificialIntelligenceBase::DirectionOf(const QFGeoVector2D& vector, float yFactor)
{
    return static_cast<int32_t>(vector.Sector16(yFactor));
}

// Reports a request that cannot be met and returns the false that GoTo passes on. While an event
// is being handled the failure is held in a flag, so that a second event is not sent from inside
// the first.
bool KTArtificialIntelligenceBase::MoveFailed()
{
    // Outside any handling nobody would hear of a flag: the event goes now.
    if (eventDepth == 0)
        SendEvent(KTAIEvent::CouldntReachPoint);
    else
        pendingCouldntReach = 1;
    return false;
}

// The counterpart of MoveFailed for a goal that needs no walk: the caller gets true and ReachPoint
// is still reported, so code waiting for the arrival goes on as after a real walk.
bool KTArtificialIntelligenceBase::MoveReached()
{
    if (eventDepth == 0)
        SendEvent(KTAIEvent::ReachPoint);
    else
        pendingReached = 1;
    return true;
}

// Checks the goal, turns the request into a sequence and sends it. True means that the walk was
// sent or was not needed, not that the NPC has arrived. A refusal goes through MoveFailed, so
// callers may ignore the answer and wait for the event.
bool KTArtificialIntelligenceBase::GoTo(const KTMapPosition& goal, uint16_t flags, float speed)
{
    using namespace KTMoveFlag;
    // Goal and flags are kept as they were asked for, before any check or change, because
    // RetryStalledWalk passes them in again. There goal refers to moveGoal itself, which this
    // assignment leaves unchanged.
    moveGoal = goal;
    moveGoalFlags = flags;
    KTEngine* world = KTEngine::Current();
    // The fit works on moveGoal, not on the caller's goal, and target is copied from it
    // afterwards. Reading target any earlier would lose a change made by the fit.
    if (flags & FitGoal) {
        if (!goal.sector || !world || !world->Grid().FitPlayerFootprintAt(moveGoal)) return MoveFailed();
    }
    const KTMapPosition target = moveGoal;
    // Civilians lose both flags, so a crouched civilian gets the StandUp element below.
    if (KTElementKind::IsCivilian(owner->Kind())) flags &= static_cast<uint16_t>(~(Walking | NoStandUp));
    const KTMapPosition here = GetElementMapPosition(owner->Id());
    const uint32_t animation = owner->Sprite().animation;
    // Being close is enough only with no post action to carry out and in one of the two standing
    // animations; otherwise the sequence is still sent, even for a very short way.
    if (Chebyshev(here, target) < kThereAlready && postAction == kPostNone &&
        (animation == kPostAnimationA || animation == kPostAnimationB))
        return MoveReached();
    // Approach ends at approachDistance, which GoNear sets before it calls here. Both sides are
    // squared to save the root: at distance 50, offsets of 30 and 40 give 2500 <= 2500 and count
    // as reached. On another layer the map distance says nothing, so the walk goes ahead.
    if ((flags & Approach) && here.layer == target.layer) {
        const float dx = here.x - target.x, dy = here.y - target.y;
        if (dx * dx + dy * dy <= approachDistance * approachDistance) return MoveReached();
    }
    const QFGeoVector2D size = world ? world->levelSize : QFGeoVector2D();
    // The goal must lie strictly inside the level: coordinates of 0 or of the full size are
    // refused, as are a goal without a sector and one with a negative layer.
    if (target.x <= 0.0f || target.y <= 0.0f || target.x >= size.x || target.y >= size.y || !target.sector ||
        static_cast<int16_t>(target.layer) < 0)
        return MoveFailed();
    if (flags & TestArea) {
        const QFGeoBoundingBox2D& shape = owner->Placement().shapeBox;
        if (!world->Grid().IsAreaFreeAt(here, target, here.layer, shape)) return MoveFailed();
    }
    // A straight walk into another sector or layer is allowed only when TestArea has just found
    // the way free; otherwise the flag is dropped and a route may be built.
    if ((flags & Straight) && !(flags & TestArea) && !InSameArea(target, here))
        flags &= static_cast<uint16_t>(~Straight);
    // Refusals above this line leave the NPC's present action running. From here on it has been
    // stopped, even if building the route fails below.
    if (!(flags & KeepAction)) owner->StopActionQuietly();

    uint32_t sequenceFlags = 0;
    // NoRun wins over Run when both are set.
    if ((flags & Run) && !(flags & NoRun)) sequenceFlags |= 0x40;
    if (flags & Straight) sequenceFlags |= 0x01;
    if (flags & Walking) sequenceFlags |= 0x100;
    if (flags & NoStop) sequenceFlags |= 0x10;
    if (flags & Sequence10000) sequenceFlags |= 0x10000;
    if (flags & Upright) sequenceFlags |= 0x20000;
    if (flags & Sequence80000) sequenceFlags |= 0x80000;

    auto sequence = std::make_unique<KTSequence>();
    // Groups number the steps in order. A crouched NPC with a post in the same area gets StandUp
    // as 1, the walk as 2, the turn as 3 and the post command as 4.
    int32_t group = 1;
    const int32_t actor = owner->Id();
    if (owner->Posture() == KTHumanPosture::Crouched && !(flags & NoStandUp))
        sequence->AddElement(std::make_unique<KTSequenceElement>(group++, KTAICommand::StandUp, actor));
    const float arrival = (flags & Approach) ? approachDistance : 0.0f;
    // Within one sector and layer a single movement element will do. Otherwise
    // BuildMovementSequence adds the elements for the way, and its failure counts as a goal that
    // can't be reached.
    if (InSameArea(target, here)) {
        auto movement = KTSequenceElementMovement::ToPosition(
            group++, KTAICommand::GoTo, actor, KTSequenceElementMovement::OrderedWalkMotion, target,
            KTSequenceElement::NoElement, arrival, sequenceFlags);
        movement->SetSpeed(speed);
        sequence->AddElement(std::move(movement));
    } else if (!sequence->BuildMovementSequence(group, actor, KTSequenceElementMovement::OrderedWalkMotion,
                                                here, target, KTSequenceElement::NoElement, arrival,
                                                sequenceFlags, speed)) {
        return MoveFailed();
    }
    // After the walk the NPC turns to the direction of its post and then takes it up. A post
    // action other than the three known ones leaves command at 0, so the sequence ends with the
    // turn.
    if ((flags & TakePost) && postAction != kPostNone) {
        sequence->AddElement(Turn(KTAICommand::Turn, actor, group++, DirectionOf(owner->postDirection)));
        int32_t command = 0;
        if (postAction == kPostStands) command = KTAICommand::TakePostStand;
        if (postAction == kPostAction422) command = KTAICommand::TakePost422;
        if (postAction == kPostAction425) command = KTAICommand::TakePost425;
        if (command) sequence->AddElement(std::make_unique<KTSequenceElement>(group++, command, actor));
    }
    if (sequence->ElementCount() > 0) Send(std::move(sequence));
    if (owner->GetActionType() == KTSequenceElementMovement::WaitingForPathType) owner->StopActionQuietly();
    return true;
}

// Walks to within a distance of the goal. The distance must be stored before GoTo, which reads it
// for both the arrival test and the movement element.
bool KTArtificialIntelligenceBase::GoNear(const KTMapPosition& goal, float distance, uint16_t flags)
{
    approachSet = 1;
    approachStop = (flags & KTMoveFlag::KeepApproach) ? 0 : 1;
    if (eventDepth < kShrinkFrom)
        approachDistance = distance;
    else
        approachDistance = std::max(0.0f, 0.01f * distance * static_cast<float>(100 - eventDepth));
    return GoTo(goal, flags | KTMoveFlag::Approach, 1.0f);
}

// Makes the gates of one zone very dear while GoTo looks for its way, so that a route through them
// is a last resort but not forbidden. A zone that is not a motion area gives a plain GoTo.
bool KTArtificialIntelligenceBase::GoToWithLinkWeight(const KTMapPosition& goal, KTSector* zone,
                                                      uint16_t flags, float speed)
{
    auto* area = dynamic_cast<KTSectorMotionArea*>(zone);
    auto weigh = [&](float weight) {
        if (!area) return;
        for (uint32_t i = 0; i < area->links.Count(); ++i)
            if (KTGateBase* gate = area->links.At(i).gate) gate->extraCost = weight;
    };
    weigh(kLinkAvoidance);
    const bool answer = GoTo(goal, flags, speed);
    // The weights must be taken off whatever GoTo answered, since the gates belong to the level
    // and not to this NPC. They go back to 0, not to an earlier value.
    weigh(0.0f);
    return answer;
}

// Sends a turn, or marks it done at once if the NPC already faces that way in stance 0 or 1. In
// another stance the command is sent even though the direction is right.
bool KTArtificialIntelligenceBase::TurnToDirection(int32_t direction, bool variant)
{
    if (owner->Placement().direction == direction && (owner->stance == 0 || owner->stance == 1)) {
        pendingDone = 1;
        return true;
    }
    owner->StopActionQuietly();
    auto sequence = std::make_unique<KTSequence>();
    sequence->AddElement(
        Turn(variant ? KTAICommand::TurnVariant : KTAICommand::Turn, owner->Id(), 1, direction));
    Send(std::move(sequence));
    return true;
}

bool KTArtificialIntelligenceBase::TurnAlong(const QFGeoVector2D& vector, bool variant)
{
    return TurnToDirection(DirectionOf(vector), variant);
}

// Both branches compare heights in world terms, where y is map y plus height. A height of -1 asks
// for the floor at the point; other values are taken as the height itself. With point y 100,
// height 30, own map y 80 and own height 10, the vector's y is 40.
bool KTArtificialIntelligenceBase::TurnTowards(const KTMapPosition& point, float height, bool variant)
{
    const QFGeoPoint2D from = owner->MapPosition();
    QFGeoVector2D vector;
    vector.x = point.x - from.x;
    if (height == -1.0f) {
        const QFVector3 floor = GetHeightAbove(point);
        vector.y = floor.y - owner->Placement().worldPosition.y;
    } else {
        vector.y = point.y - from.y - owner->Placement().worldPosition.z + height;
    }
    return TurnAlong(vector, variant);
}

bool KTArtificialIntelligenceBase::TurnTowardsPoint(const QFGeoPoint2D& point, bool variant)
{
    const QFGeoPoint2D from = owner->MapPosition();
    QFGeoVector2D vector;
    vector.x = point.x - from.x;
    vector.y = point.y - from.y;
    return TurnAlong(vector, variant);
}

// Answers false without sending anything if the element is not in the world.
bool KTArtificialIntelligenceBase::TurnTowardsElement(int32_t element, bool variant)
{
    KTEngine* world = KTEngine::Current();
    const auto* other = world ? dynamic_cast<const KTElement*>(world->FindById(element)) : nullptr;
    if (!other) return false;
    return TurnTowards(GetElementMapPosition(element), other->Placement().worldPosition.z, variant);
}

// Sets the direction without a sequence. With both false only the target direction changes and the
// present one stays.
void KTArtificialIntelligenceBase::FaceInstantly(int32_t element, bool both)
{
    KTEngine* world = KTEngine::Current();
    const auto* other = world ? dynamic_cast<const KTElement*>(world->FindById(element)) : nullptr;
    if (!other) return;
    QFGeoVector2D vector;
    vector.x = other->Placement().worldPosition.x - owner->Placement().worldPosition.x;
    vector.y = other->Placement().worldPosition.y - owner->Placement().worldPosition.y;
    const int32_t direction = DirectionOf(vector);
    owner->Placement().targetDirection = direction;
    if (both) owner->Placement().direction = direction;
}

// Turns to the point and then acts in the same direction. The direction is worked out from the
// floor's world position, since the owner's position is in world terms as well.
void KTArtificialIntelligenceBase::TurnAndAct(const KTMapPosition& point)
{
    const QFVector3 floor = GetHeightAbove(point);
    QFGeoVector2D vector;
    vector.x = floor.x - owner->Placement().worldPosition.x;
    vector.y = floor.y - owner->Placement().worldPosition.y;
    const int32_t direction = DirectionOf(vector);
    auto sequence = std::make_unique<KTSequence>();
    sequence->AddElement(Turn(KTAICommand::Turn, owner->Id(), 1, direction));
    sequence->AddElement(Turn(KTAICommand::Act, owner->Id(), 1, direction));
    Send(std::move(sequence));
}

// Goes a given distance along the line to the point, or away from it if the distance is negative.
// From (100, 100) with the point at (200, 100), 50 leads to (150, 100) and -50 to (50, 100). The
// goal keeps the sector and layer the NPC is in.
void KTArtificialIntelligenceBase::Step(const QFGeoPoint2D& point, int16_t distance, bool run)
{
    const KTMapPosition here = GetElementMapPosition(owner->Id());
    // Besides sparing a needless step, this keeps length above zero for the divisions below.
    if (Chebyshev(point, here) < kStepFrom) {
        pendingReached = 1;
        return;
    }
    const float dx = point.x - here.x, dy = point.y - here.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    KTMapPosition goal = here;
    goal.x += dx / length * distance;
    goal.y += dy / length * distance;
    const uint16_t flags = distance > 0 && run ? 0x15 : distance < 0 ? 0x16 : 0x14;
    GoTo(goal, flags, 1.0f);
}

// The danger point has to be stored first, because the sight test in Panic reads it.
void KTArtificialIntelligenceBase::PanicAt(const QFGeoPoint2D& danger, uint8_t level, int32_t alert)
{
    dangerPoint = danger;
    Panic(level, true, alert);
}

// Starts a flight made of several short runs, which HandlePanicEvent then drives from one arrival
// to the next. If the NPC is already fleeing, a new flight starts only when the danger lies in
// front of it.
void KTArtificialIntelligenceBase::Panic(uint8_t level, bool sightTest, int32_t alert)
{
    panicSeen = sightTest;
    bool flee = substate != KTAISubstate::FleeingPanic && substate != KTAISubstate::FleeingRunToDoor;
    StopMacro();
    if (sightTest) {
        const QFGeoPoint2D here = owner->MapPosition();
        QFGeoPoint2D facing;
        facing.FromDirection16(static_cast<uint32_t>(owner->Placement().direction), kDirectionFactor);
        // The dot product is positive when the danger lies in the half the NPC faces: facing (1,
        // 0), a danger 30 ahead and 40 aside gives 30, one 30 behind gives -30.
        const float dot = (dangerPoint.x - here.x) * facing.x + (dangerPoint.y - here.y) * facing.y;
        if (dot > 0.0f) flee = true;
    }
    if (!flee) {
        // The present run goes on. A higher level adds further runs, while a lower one does not
        // shorten the flight.
        panicLevel = std::max(panicLevel, level);
        return;
    }
    SetState(KTAIState::Fleeing, KTAISubstate::FleeingPanic);
    PlayRemark(KTElementKind::IsCivilian(owner->Kind()) ? kCivilianPanicRemark : kSoldierPanicRemark, 0, -1);
    SetAlertLevel(alert, 0);
    // The event below uses up one level at once to start the first run. Level 2 is stored as 3,
    // and three runs leave 2, 1 and 0 before the NPC hides. The substate must be set before that
    // event, or HandlePanicEvent would not take it.
    panicLevel = static_cast<uint8_t>(level + 1);
    SendEvent(KTAIEvent::ReachPoint);
}

// Takes the events of a flight and answers false for those that are not its own. Arrivals start
// the next run or the hiding, and the timer ends the hiding.
bool KTArtificialIntelligenceBase::HandlePanicEvent(const KTStimulus& stimulus)
{
    const int32_t event = stimulus.event;
    const bool reached = event == KTAIEvent::ReachPoint;
    const bool failed = event == KTAIEvent::CouldntReachPoint;
    if (substate == KTAISubstate::FleeingPanic && (reached || failed)) {
        // Testing for 0 before the subtractions below keeps the unsigned level from wrapping
        // round.
        if (panicLevel == 0) {
            SetState(KTAIState::Fleeing, KTAISubstate::FleeingHiding);
            LaunchTimer(kHidingTicks);
            if (!panicSeen)
                TurnToDirection(owner->Placement().direction ^ kStopDirection, false);
            else
                TurnTowardsPoint(dangerPoint, false);
            SetAlertLevel(1, 0);
            owner->ClearDetectionFlags();
            return true;
        }
        // A failed run costs a level, and the ReachPoint sent here costs another for a try in a
        // new direction: at 3 the level drops to 2, then to 1 as the next run starts.
        if (failed) {
            pendingCouldntReach = 0;
            --panicLevel;
            SendEvent(KTAIEvent::ReachPoint);
            return true;
        }
        --panicLevel;
        int32_t direction = QFRandom() % 16;
        if (panicSeen) {
            const QFGeoPoint2D here = owner->MapPosition();
            QFGeoVector2D away;
            away.x = here.x - dangerPoint.x;
            away.y = here.y - dangerPoint.y;
            // Away from the danger, give or take two of the 16 directions. The mask below brings
            // the result back into range, so -2 becomes 14.
            direction = DirectionOf(away) + QFRandom() % 5 - 2;
        }
        QFGeoPoint2D unit;
        unit.FromDirection16(static_cast<uint32_t>(direction & 15), 1.0f);
        // A run covers 50 to 169 units.
        const float length = static_cast<float>(QFRandom() % 120) + 50.0f;
        KTMapPosition goal = GetElementMapPosition(owner->Id());
        goal.x += unit.x * length;
        goal.y += unit.y * length;
        // The last run has other flags than those before it, which also carry 0x0200.
        GoTo(goal, panicLevel == 0 ? 0x15 : 0x215, 1.0f);
        return true;
    }
    if ((substate == KTAISubstate::FleeingRunToHide || substate == KTAISubstate::FleeingRunToDoor) &&
        reached) {
        SetState(KTAIState::Fleeing, KTAISubstate::FleeingHidingOnFleePoint);
        SetAlertLevel(1, 0);
        TurnToDirection(owner->Placement().direction ^ kStopDirection, false);
        owner->ClearDetectionFlags();
        return true;
    }
    if (substate == KTAISubstate::FleeingHiding && event == KTAIEvent::Timer) {
        ResumeDuty(0);
        return true;
    }
    return false;
}

// While a human is using a link, one of the link's ends stands for its position, chosen by
// crossingSide. A negative layer becomes 0, and a missing element gives a default position, so
// callers that need to know must check for it themselves.
KTMapPosition KTArtificialIntelligenceBase::GetElementMapPosition(int32_t element) const
{
    KTEngine* world = KTEngine::Current();
    const auto* other = world ? dynamic_cast<const KTElement*>(world->FindById(element)) : nullptr;
    if (!other) return {};
    if (const auto* human = dynamic_cast<const KTElementActorHuman*>(other)) {
        const KTSequenceElement* command = human->currentCommand;
        if (command && command->type == KTAICommand::UseLink && command->link)
            return human->Placement().crossingSide ? command->link->endA : command->link->endB;
    }
    KTMapPosition position = other->MapPosition();
    if (static_cast<int16_t>(position.layer) < 0) position.layer = 0;
    return position;
}

// Turns a map position into a world position: height is added to y and also stored as z. Where no
// floor area is found the height is 0.
QFVector3 KTArtificialIntelligenceBase::GetHeightAbove(const KTMapPosition& position)
{
    float height = 0.0f;
    KTSector* sector = position.sector;
    constexpr uint32_t kRaised = KTSectorKind::Walkable | KTSectorKind::ZoneFamily;
    if (sector && (sector->kind & kRaised) == kRaised) {
        const KTSectorMotionArea* area = AsMotionArea(sector);
        QFGeoPoint2D at = position;
        // Next to a building's door the floor is the one the door leads onto.
        if (area && (sector->kind & KTSectorKind::Building))
            for (uint32_t i = 0; i < area->links.Count(); ++i) {
                const KTGateBase* gate = area->links.At(i).gate;
                if (!gate || Chebyshev(gate->endA, position) >= kNearLinkEnd) continue;
                at = gate->endB;
                if (const KTSectorMotionArea* beyond = AsMotionArea(gate->endB.sector)) area = beyond;
                break;
            }
        if (const KTSightObstacle* floor = area ? area->FindProjectionAreaAt(at) : nullptr) {
            const QFTriangle& plane = floor->topPlane;
            // The plane gives height from world y, which itself contains the height: h = a*x +
            // b*(y + h) + c. Solved for h, that is the division by 1 - b. With a 0, b 0.5, c 10
            // and y 100 it gives 60 / 0.5 = 120, and 0.5 * 220 + 10 is 120 again.
            height = (plane.a * position.x + plane.b * position.y + plane.c) / (1.0f - plane.b);
        }
    }
    return QFVector3(position.x, position.y + height, height);
}

// Sends a walk again that has died without an event. To count as stalled the NPC must be meant to
// walk, do nothing and have no element queued; if one of these fails at a check, the count starts
// afresh.
void KTArtificialIntelligenceBase::RetryStalledWalk(uint32_t phase, bool walking)
{
    if ((phase & kStallCheckMask) != 0) return;
    const KTSequenceManager* manager = KTSequenceManager::Current();
    const bool queued = manager && manager->HasQueuedElementFor(owner->Id(), 0);
    if (!walking || owner->GetActionType() != kNoAction || queued) {
        blockedRetries = 0;
        return;
    }
    // Three checks are counted and the fourth acts, so the new request comes 192 ticks after the
    // first stalled check.
    if (blockedRetries < kStallChecks) {
        ++blockedRetries;
        return;
    }
    blockedRetries = 0;
    if (moveGoal.sector)
        GoTo(moveGoal, moveGoalFlags, 1.0f);
    else
        SendEvent(KTAIEvent::CouldntReachPoint);
}
