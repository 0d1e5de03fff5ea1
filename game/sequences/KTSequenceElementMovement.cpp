/*
 * Builds movement elements, carries their state changes to dependants and reshapes the list of
 * orders that makes up a walk. The static makers all end in ToPosition, which fills a bare
 * element. Cancel leads a running walk either to Done or through StopShort, while the relabelling
 * methods change motions and split legs inside the same order list. The actor is looked up anew by
 * id at each use and may be absent, in which case the element changes only what it can alone.
 * SerializeOwn reads and writes one record through a single path.
 */
#include "game/sequences/KTSequenceElementMovement.h"

#include <cmath>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTCodes.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorLink.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceManager.h"

namespace {
KTSequenceActor* ActorOf(int32_t actorId)
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    return manager && actorId != KTSequenceElement::NoElement ? manager->FindActor(actorId) : nullptr;
}

bool Failed(QFFile& file)
{
    return ReportError(false, "KTSequenceElementMovement", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

bool Refused(const char* reason)
{
    return ReportError(false, "KTSequenceElementMovement", __LINE__, "Serialize failed reason is %s", reason);
}

// A target of exactly (0, 0) marks an order without a destination. The methods that measure or
// restyle the walk skip such orders, since their target is no place on the way.
bool PlaysInPlace(const KTOrder& order) { return order.target.x == 0.0f && order.target.y == 0.0f; }

// The point at distance d from a towards b (b itself when they meet).
QFGeoPoint2D Towards(const QFGeoPoint2D& a, const QFGeoPoint2D& b, float d, float length)
{
    // The caller measures the length, so d and length must use the same measure. From (0, 0) to
    // (30, 40) with d 10 and length 50 the result is (6, 8). A d above the length is not clamped
    // and lands beyond b.
    if (length <= 0.0f) return b;
    const float t = d / length;
    return QFGeoPoint2D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}
}  // namespace

KTSequenceElementMovement::KTSequenceElementMovement(int32_t group_, int32_t type_, int32_t actorId_)
    : KTSequenceElement(group_, type_, actorId_)
{
    // The base constructor used here is given no kind, so the kind is set by hand.
    kind = KTSequenceKind::Movement;
    direction = NoFacing;
}

KTSequenceElementMovement::KTSequenceElementMovement(int32_t actorId_, uint32_t flags_, float speed)
    : KTSequenceElementMovement(1, GoToType, actorId_, flags_, speed)
{
}

KTSequenceElementMovement::KTSequenceElementMovement(int32_t group_, int32_t type_, int32_t actorId_,
                                                     uint32_t flags_, float speed)
    : KTSequenceElementMovement(group_, type_, actorId_)
{
    flags = flags_;
    m_speed = speed;
}

std::unique_ptr<KTSequenceElementMovement> KTSequenceElementMovement::ToPoint(
    int32_t group_, int32_t type_, int32_t actorId_, int32_t motion_, const QFGeoPoint2D& point,
    int32_t targetElement_, float stopDistance_, uint32_t flags_)
{
    KTMapPosition at;
    // The whole position is copied for its layer and sector, then x and y are overwritten; the
    // sector is not looked up for the new point. Without an actor both keep the defaults of an
    // empty position.
    if (KTSequenceActor* actor = ActorOf(actorId_)) at = actor->SequenceMapPosition();
    at.x = point.x;
    at.y = point.y;
    return ToPosition(group_, type_, actorId_, motion_, at, targetElement_, stopDistance_, flags_);
}

std::unique_ptr<KTSequenceElementMovement> KTSequenceElementMovement::ToPosition(
    int32_t group_, int32_t type_, int32_t actorId_, int32_t motion_, const KTMapPosition& target,
    int32_t targetElement_, float stopDistance_, uint32_t flags_)
{
    auto element = std::make_unique<KTSequenceElementMovement>(group_, type_, actorId_);
    element->motion = motion_;
    element->targetPosition = target;
    element->targetElement = targetElement_;
    element->stopDistance = stopDistance_;
    element->flags = flags_;
    return element;
}

std::unique_ptr<KTSequenceElementMovement> KTSequenceElementMovement::ToArea(
    int32_t group_, int32_t type_, int32_t actorId_, int32_t motion_, KTSector* target, float stopDistance_,
    uint32_t flags_)
{
    KTMapPosition centre;
    // Bounds from (100, 200) to (300, 260) give the centre (200, 230). A null area leaves the
    // position empty, yet the element still gets the area flag.
    if (target) {
        centre = KTMapPosition((target->bounds.min.x + target->bounds.max.x) * 0.5f,
                               (target->bounds.min.y + target->bounds.max.y) * 0.5f, target->layer, target);
    }
    auto element = ToPosition(group_, type_, actorId_, motion_, centre, NoElement, stopDistance_,
                              flags_ | AreaTargetFlag);
    element->area = target;
    return element;
}

std::unique_ptr<KTSequenceElementMovement> KTSequenceElementMovement::Approach(
    int32_t group_, int32_t type_, int32_t actorId_, int32_t motion_, int32_t targetElement_,
    float stopDistance_, uint32_t flags_)
{
    return ToPosition(group_, type_, actorId_, motion_, KTMapPosition(), targetElement_, stopDistance_,
                      flags_);
}

std::unique_ptr<KTSequenceElementMovement> KTSequenceElementMovement::StepWithFacing(
    int32_t group_, int32_t type_, int32_t actorId_, const KTMapPosition& target, int32_t facing,
    uint32_t flags_)
{
    auto element = ToPosition(group_, type_, actorId_, NoMotion, target, NoElement, 0.0f, flags_);
    element->direction = facing;
    return element;
}

std::unique_ptr<KTSequenceElementMovement> KTSequenceElementMovement::Plain(int32_t group_, int32_t type_,
                                                                            int32_t actorId_, int32_t motion_,
                                                                            uint32_t flags_)
{
    return ToPosition(group_, type_, actorId_, motion_, KTMapPosition(), NoElement, 0.0f, flags_);
}

std::unique_ptr<KTSequenceElement> KTSequenceElementMovement::Clone()
{
    auto clone = std::make_unique<KTSequenceElementMovement>(group, type, actorId);
    CopyBaseInto(*clone);
    clone->motion = motion;
    clone->stopDistance = stopDistance;
    // The door, the area and the linked element are shared as bare pointers: source and clone
    // afterwards notify the same linked element.
    clone->link = link;
    clone->targetElement = targetElement;
    clone->area = area;
    clone->linked = linked;
    clone->targetPosition = targetPosition;
    clone->direction = direction;
    clone->flags = flags;
    // Ownership leaves the source, which has no follow-up from here on and so reports none to the
    // actor when it ends.
    clone->followUp = std::move(followUp);
    // The unsaved planning aids go along: a clone replans as its source would.
    clone->argument = argument;
    clone->positions = positions;
    clone->guideStart = guideStart;
    clone->guideEnd = guideEnd;
    clone->crossingAction = crossingAction;
    return clone;
}

// ---- States ----

void KTSequenceElementMovement::SetState(int32_t newState, uint16_t flag)
{
    if (newState == state) return;
    // Done is not among the ends: a walk that completes passes nothing on to the linked element or
    // the follow-up here.
    const bool ends = newState == KTCommandState::Refused || newState == KTCommandState::Ended;
    if (type == WaitingForPathType && (newState == KTCommandState::Waiting || ends)) {
        // Requests are cancelled by actor, not by element. This must come before the type changes,
        // because the type is what tells that a path is still awaited.
        if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->CancelPathRequests(actorId);
        type = GoToType;
    }
    // A walk that waits plans its path again when it runs again.
    if (newState == KTCommandState::Waiting && type == WalkingType) type = GoToType;
    if (ends) {
        if (linked) linked->SetState(newState, KTCommandState::SpreadToRest);
        if (followUp)
            if (KTSequenceActor* actor = ActorOf(actorId))
                for (uint32_t i = 0; i < followUp->ElementCount(); ++i)
                    actor->OnCommandEnded(followUp->ElementAt(i));
    }
    // The base call comes last, so the linked element and the actor are told before this element
    // passes the new state on to its base.
    KTSequenceElement::SetState(newState, flag);
}

bool KTSequenceElementMovement::TargetStopsDirectly() const
{
    return targetPosition.sector && targetPosition.sector->directStop != 0;
}

void KTSequenceElementMovement::Cancel(uint32_t level)
{
    const int32_t stored = commandClass;  // a class not computed yet (11) counts as 11
    // The cast keeps the comparison signed. With level 3, a class of 11 is stopped here, while a
    // class of 2 skips the block and goes straight to the base Cancel.
    if (stored >= static_cast<int32_t>(level)) {
        if (state == KTCommandState::Running) {
            if (TargetStopsDirectly())
                SetState(KTCommandState::Done, KTCommandState::SpreadToLaterGroups);
            else
                StopShort();
        }
        // Cleared for a walk that is not running too, as long as its class reaches the level.
        flags &= ~KeepStopDistanceFlag;
    }
    KTSequenceElement::Cancel(level);
}

void KTSequenceElementMovement::StopShort()
{
    KTOrder* first = FirstOrder();
    if (!first) return;
    KTSequenceActor* actor = ActorOf(actorId);
    // An actor without a stopping motion keeps the walk's: an order of none would play nothing.
    const int32_t stop = actor ? actor->SelectAnimationC(*this) : NoMotion;
    if (stop != NoMotion) first->animation = static_cast<uint32_t>(stop);
    first->RenewId();
    while (OrderCount() > 1) RemoveOrderAt(OrderCount() - 1);
    // Without an actor there is no position to measure from: the single order left keeps its full
    // target.
    if (!actor) return;
    const QFGeoPoint2D at = actor->SequenceMapPosition();
    // With the actor at (0, 0) and a target of (30, 40), the length is 50 and the target becomes
    // (6, 8). A target within 10 stays as it is.
    const float length = (first->target - at).Length(1.0f);
    if (length > 10.0f) first->target = Towards(at, first->target, 10.0f, length);
}

// ---- Style ----

void KTSequenceElementMovement::SetMoveStyle(bool run, bool crouch)
{
    // For such a target the style flags, the motion and the orders stay untouched; only the base
    // handles the call.
    if (TargetStopsDirectly()) {
        KTSequenceElement::SetMoveStyle(run, crouch);
        return;
    }
    flags = run ? (flags | RunFlag) & ~WalkFlag : (flags | WalkFlag) & ~RunFlag;
    flags = crouch ? (flags | CrouchFlag) & ~UprightFlag : (flags | UprightFlag) & ~CrouchFlag;
    // The flags are set first because the actor is handed this element to choose from. Without an
    // actor the old motion stays and is still written into the orders below.
    if (KTSequenceActor* actor = ActorOf(actorId)) motion = actor->SelectAnimationA(*this);
    // Every walking order takes the one motion, so starting and stopping stretches marked earlier
    // lose their own.
    if (state != KTCommandState::New)
        for (uint32_t i = 0; i < OrderCount(); ++i) {
            KTOrder& order = OrderAt(i);
            if (PlaysInPlace(order)) continue;
            order.animation = static_cast<uint32_t>(motion);
            order.RenewId();
        }
    KTSequenceElement::SetMoveStyle(run, crouch);
}

void KTSequenceElementMovement::SetMoveMode(int32_t value)
{
    motion = value;
    KTSequenceElement::SetMoveMode(value);
}

// ---- Shaping the orders ----

void KTSequenceElementMovement::RelabelStart(int32_t newMotion, int32_t matchMotion, float distance,
                                             const QFGeoPoint2D& from)
{
    // The small minimum keeps the remainder above zero, so a leg of no length is never split. With
    // distance 15 from (0, 0) and matching orders to (10, 0) and (40, 0), the first is relabelled
    // whole and leaves 5; the second is split by a new order to (15, 0) and keeps its motion for
    // the rest.
    float left = distance == 0.0f ? 0.01f : distance;
    QFGeoPoint2D at = from;
    for (uint32_t i = 0; i < OrderCount(); ++i) {
        KTOrder& order = OrderAt(i);
        if (PlaysInPlace(order)) continue;
        if (order.animation == static_cast<uint32_t>(matchMotion)) {
            const float leg = (order.target - at).Length(1.0f);
            if (leg >= left) {
                auto start = std::make_unique<KTOrder>();
                start->animation = static_cast<uint32_t>(newMotion);
                start->target = Towards(at, order.target, left, leg);
                // The new order copies nothing from the one it splits, so a slow walk's offset has
                // to be set on it.
                if (flags & SlowWalkFlag) start->directionOffset = 8;
                InsertOrderAt(std::move(start), i);
                return;
            }
            order.animation = static_cast<uint32_t>(newMotion);
            left -= leg;
        }
        // Orders of another motion use up none of the distance, but the next leg is still measured
        // from their end.
        at = order.target;
    }
}

void KTSequenceElementMovement::RelabelEnd(int32_t newMotion, int32_t matchMotion, float distance,
                                           const QFGeoPoint2D& to)
{
    const float factor = (flags & GroundMeasureFlag) ? GroundFactor : 1.0f;
    // With distance 20 and stop distance 5 the stretch is 25 long; with both zero it is 0.01.
    float left = (distance == 0.0f ? 0.01f : distance) + stopDistance;
    // The orders that walk somewhere, in order; one played in place is no leg.
    std::vector<uint32_t> walks;
    for (uint32_t i = 0; i < OrderCount(); ++i)
        if (!PlaysInPlace(OrderAt(i))) walks.push_back(i);
    // k ends one past the last walk of matchMotion, and later walks keep their motion. From there
    // back the motion is no longer compared: each leg reached is relabelled whatever it had.
    size_t k = walks.size();
    while (k > 0 && OrderAt(walks[k - 1]).animation != static_cast<uint32_t>(matchMotion)) --k;
    if (k == 0) return;
    for (size_t j = k; j-- > 0;) {
        KTOrder& order = OrderAt(walks[j]);
        order.animation = static_cast<uint32_t>(newMotion);
        const bool earlier = j > 0;
        const QFGeoPoint2D before = earlier ? OrderAt(walks[j - 1]).target : to;
        const float leg = (order.target - before).Length(factor);
        // An earlier leg up to about one percent too short still counts as long enough, which
        // avoids carrying a tiny rest into the leg before. With 25 left, a leg of 24.9 is split,
        // the point falling slightly beyond its start, while a leg of 24 is used up and leaves 1.
        // The very first leg gets no such allowance.
        if (earlier ? leg * 1.01f < left : leg < left) {
            left -= leg;
            continue;
        }
        auto start = std::make_unique<KTOrder>();
        start->animation = static_cast<uint32_t>(matchMotion);
        // Measured back from the end: a leg from (60, 0) to (100, 0) with 25 left gets an order to
        // (75, 0) in the old motion, and the original order covers the rest in the new one.
        start->target = Towards(order.target, before, left, leg);
        if (flags & SlowWalkFlag) start->directionOffset = 8;
        // The insertion shifts the indices stored in walks from here on, so the method must return
        // at once.
        InsertOrderAt(std::move(start), walks[j]);
        return;
    }
}

bool KTSequenceElementMovement::IsFollowedByMove() const
{
    return next && next->actorId == actorId &&
           (next->Kind() == KTSequenceKind::Movement ||
            next->type == static_cast<int32_t>(ActorCommand::ChangeSector));
}

void KTSequenceElementMovement::DropDuplicateOrders()
{
    if (OrderCount() < 2) return;
    // The index stands still after a removal, so a run of three equal orders shrinks to one.
    // Points must match exactly, and equal orders played in place merge as well.
    for (uint32_t i = 1; i < OrderCount();) {
        const KTOrder& before = OrderAt(i - 1);
        const KTOrder& order = OrderAt(i);
        if (order.animation == before.animation && order.target == before.target)
            RemoveOrderAt(i);
        else
            ++i;
    }
}

// ---- The record ----

bool KTSequenceElementMovement::SerializeOwn(QFFile& file, bool withLinks)
{
    // The order of these calls is the layout of the record, for reading and writing alike. A read
    // that fails midway leaves the members read so far with their new values.
    if (file.ReadWriteValue(motion) < 0 || file.ReadWriteValue(stopDistance) < 0 ||
        file.ReadWriteValue(direction) < 0 || file.ReadWriteValue(flags) < 0 ||
        file.ReadWriteValue(m_speed) < 0)
        return Failed(file);
    if (!KTActorlessCommands::SerializeElementId(file, targetElement)) return false;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // Without a level there is no table to name the door and the area by.
    if (!grid) return Refused("no level is loaded");
    // The grid works on the base type of doors, hence the local pointer. After a read it is cast
    // back: no door is accepted as null, a door of another type is refused.
    KTGateBase* gate = link;
    if (!grid->SerializeDoorRef(file, gate)) return false;
    if (file.IsReading()) {
        link = dynamic_cast<KTSectorLink*>(gate);
        if (gate && !link) return Refused("the door is no link");
    }
    if (!grid->SerializeSectorRef(file, area)) return false;
    if (!targetPosition.Serialize(file)) return false;
    uint8_t hasFollowUp = followUp ? 1 : 0;
    if (file.ReadWriteValue(hasFollowUp) < 0) return Failed(file);
    if (hasFollowUp > 1) return Refused("a follow-up byte other than 0 or 1");
    // A read replaces any follow-up held before with an empty sequence to read into, or drops it.
    if (file.IsReading()) followUp = hasFollowUp ? std::make_unique<KTSequence>() : nullptr;
    if (followUp && !followUp->Serialize(file, false)) return false;
    if (withLinks) {
        // On a read the manager leaves the pointer null and remembers the address of this member
        // until FixPointers, so the element must stay alive at the same address until then.
        if (KTSequenceManager* manager = KTSequenceManager::Current())
            return manager->SerializeElementPointer(file, linked);
        // Without a manager the id is still read, to keep the file position right for what
        // follows, but nothing can resolve it.
        int32_t linkedId = linked ? linked->Id() : NoElement;
        if (file.ReadWriteValue(linkedId) < 0) return Failed(file);
        if (file.IsReading()) linked = nullptr;
    } else if (file.IsReading()) {
        // The record holds no link in this case, so a pointer from before the read must not
        // survive.
        linked = nullptr;
    }
    return true;
}
