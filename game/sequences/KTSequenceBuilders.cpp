// The movement builders: a route decided at sector level, from the chain of gates the level's
// link search answers, turned into one element per step.
#include <cstdint>
#include <memory>

#include "QFLibNG/QFList.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLinkSearch.h"
#include "game/level/KTSector.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"

namespace {
using Movement = KTSequenceElementMovement;

constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }
// The generic fields the steps carry.
constexpr int32_t DurationField = 9;
constexpr int32_t LeftSectorField = 28;
constexpr int32_t EnteredSectorField = 29;
constexpr int32_t DoorField = 32;
// How near a building door's reference point the gate into it lies.
constexpr float BuildingGateReach = 100.0f;

bool IsBuilding(const KTSector* sector)
{
    return sector && (sector->kind & KTSequence::BuildingSectorFlag) != 0;
}

// Door commands name their gate by its index in the grid's list rather than by pointer; without a
// grid or a gate the index is -1.
int32_t GateIndex(const KTGateBase* gate)
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    return grid && gate ? grid->Gates().Find(const_cast<KTGateBase*>(gate), 1) : -1;
}

// One route: the sequence it fills, the actor it is for and the walk's values.
struct Route {
    KTSequence& sequence;
    // A reference to the builder's own counter: the steps added here and those a builder numbers
    // through groupCounter draw from one series, so their groups never collide.
    int32_t& group;
    int32_t actorId;
    int32_t motion;
    int32_t targetElement;
    float stopDistance;
    uint32_t flags;
    float speed;
    // The pause before a step out of a building: 26, or 25 on the way to an area.
    int32_t pauseCommand = Code(ActorCommand::WaitTicks);

    void Add(std::unique_ptr<KTSequenceElement> element)
    {
        // The kind test is what makes the static cast valid. The speed has to be set before the
        // element is moved into the sequence.
        if (element->Kind() == KTSequenceKind::Movement) static_cast<Movement&>(*element).SetSpeed(speed);
        KTSequenceElement::AddToSequence(std::move(element), sequence);
    }
    void AddDoorCommand(ActorCommand command, const KTGateBase* door)
    {
        auto use = std::make_unique<KTSequenceElementGeneric>(group++, Code(command), actorId);
        use->AddField(DoorField, GateIndex(door));
        Add(std::move(use));
    }
    // A pause of 0 to 15 ticks, then the step to the gate's end facing along the gate.
    void StepOutOfBuilding(const KTMapPosition& end, const KTMapPosition& other)
    {
        auto pause = std::make_unique<KTSequenceElementGeneric>(group++, pauseCommand, actorId);
        // The mask keeps the low four bits: a random 37 gives a pause of 5.
        pause->AddField(DurationField, static_cast<int32_t>(QFRandom() & 15));
        Add(std::move(pause));
        // The difference runs from this end to the other one, so the actor faces the way it is
        // about to cross.
        const int32_t facing = static_cast<int32_t>((other - end).Sector16(1.0f));
        Add(Movement::StepWithFacing(group++, Code(ActorCommand::Teleport), actorId, end, facing, flags));
    }
    // Through the door towards the sector beyond: open, wait for the sector, cross.
    void PassDoor(KTDoor& door, KTSector* beyond)
    {
        // Three groups in a row, so each step waits for the one before: with the counter at 6,
        // opening takes 6, the wait 7 and the crossing 8.
        AddDoorCommand(ActorCommand::OpenDoor, &door);
        auto wait =
            Movement::ToPosition(group++, Code(ActorCommand::WaitForSector), actorId, Movement::NoMotion,
                                 KTMapPosition(0.0f, 0.0f, 0, beyond), KTSequenceElement::NoElement, 0.0f, 0);
        // The position handed to the wait fills in only the sector beyond; the door itself comes
        // through the link, set before the element is moved away.
        wait->link = &door;
        Add(std::move(wait));
        auto cross = Movement::Plain(group++, Code(ActorCommand::CrossLink), actorId, motion, 0);
        cross->link = &door;
        Add(std::move(cross));
    }
    // The steps of every gate of the route from the start's sector; answers the last sector
    // and the last gate. intermediateFlags and intermediateStop are what the walks to the gates
    // take.
    KTSector* Walk(QFList<KTGateBase*>& gates, KTSector* previous, uint32_t intermediateFlags,
                   float intermediateStop, int32_t intermediateTarget, KTGateBase*& last)
    {
        // With the counter at 5, a door reached on foot gives the walk 5, the opening 6, the wait
        // 7, the crossing 8 and, if asked for, the closing 9. A gate that is no door takes two
        // numbers, the walk and the sector change.
        const int32_t count = static_cast<int32_t>(gates.Count());
        for (int32_t i = 0; i < count; ++i) {
            KTGateBase* gate = gates.At(i);
            last = gate;
            // A gate with a direction other than 0 is crossed from end B to end A, so the walk
            // goes to B and the sector entered is A's.
            const bool reverse = gate->direction != 0;
            const KTMapPosition& end = reverse ? gate->endB : gate->endA;
            const KTMapPosition& other = reverse ? gate->endA : gate->endB;
            KTSector* next = other.sector;
            // The sector being left decides, not the one entered: from inside a building the actor
            // is put at the gate's end instead of walking there.
            if (IsBuilding(previous))
                StepOutOfBuilding(end, other);
            else
                Add(Movement::ToPosition(group++, Code(ActorCommand::GoTo), actorId, motion, end,
                                         intermediateTarget, intermediateStop, intermediateFlags));
            auto* door = gate->kind == KTGateKind::Door ? dynamic_cast<KTDoor*>(gate) : nullptr;
            if (door) {
                PassDoor(*door, next);
                // The door is asked while the route is being built, not when the actor gets there:
                // one that stands open now gets a closing step after the crossing.
                const bool closeOpen = (flags & KTSequence::CloseOpenDoorsFlag) && !door->IsClosed();
                // Of three gates only i = 2 can meet this condition. When both conditions hold, a
                // single closing step is still added.
                const bool closeLast = (flags & KTSequence::CloseAfterLastDoorFlag) && i == count - 1;
                if (closeOpen || closeLast) AddDoorCommand(ActorCommand::CloseDoor, door);
            } else {
                auto change = std::make_unique<KTSequenceElementGeneric>(
                    group++, Code(ActorCommand::ChangeSector), actorId);
                const KTSector* left = reverse ? gate->endB.sector : gate->endA.sector;
                change->AddField(LeftSectorField, left ? static_cast<int32_t>(left->id) : -1);
                change->AddField(EnteredSectorField, next ? static_cast<int32_t>(next->id) : -1);
                Add(std::move(change));
            }
            previous = next;
        }
        // An empty gate list answers the start's sector and leaves last untouched, which is why
        // callers test last before using it.
        return previous;
    }
    // No route: a player character says it cannot go.
    bool Refuse(KTSequenceActor* actor) const
    {
        // The answer is always false, so that a builder can return it directly. Other actors, or
        // none, are refused without a word.
        if (actor && actor->IsPlayerCharacterActor()) actor->SpeakSequenceLine(KTSequence::RefusalLine);
        return false;
    }
};

KTSequenceActor* ActorOf(int32_t actorId)
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    return manager && actorId != KTSequenceElement::NoElement ? manager->FindActor(actorId) : nullptr;
}

const KTLevelActor* LevelActorOf(KTSequenceActor* actor)
{
    return actor ? actor->SequenceLevelActor() : nullptr;
}
}  // namespace

bool KTSequence::BuildMovementSequence(int32_t& groupCounter, int32_t actorId, int32_t motion,
                                       const KTMapPosition& start, const KTMapPosition& target,
                                       int32_t targetElement, float stopDistance, uint32_t moveFlags,
                                       float speedFactor)
{
    KTSequenceActor* actor = ActorOf(actorId);
    // An actor inside a gate starts from the gate's end on its side.
    KTMapPosition from = start;
    // From here on the gate's end replaces the given start, so both the sector test below and the
    // link search use that end's sector.
    if (const KTSectorLink* crossing = actor ? actor->SequenceCrossingLink() : nullptr)
        from = crossing->NearSide(actor->SequenceCrossingSide());
    Route route{*this, groupCounter, actorId, motion, targetElement, stopDistance, moveFlags, speedFactor};
    // Within one sector no gates are searched for: a single walk is the whole route.
    if (target.sector == from.sector) {
        route.Add(Movement::ToPosition(groupCounter++, Code(ActorCommand::GoTo), actorId, motion, target,
                                       targetElement, stopDistance, moveFlags));
        return true;
    }
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    QFList<KTGateBase*> gates;
    // A missing grid counts as no route. The refusal comes before any step is added, so the
    // sequence and the group counter stay as they were.
    if (!grid || !KTLinkSearch(*grid).FindPath(gates, LevelActorOf(actor), from, target, 0,
                                               (moveFlags & RouteRestrictedFlag) ? 1 : 0))
        return route.Refuse(actor);
    const bool keep = (moveFlags & RouteKeepsStopFlag) != 0;
    KTGateBase* last = nullptr;
    // The walks to the gates carry IntermediateFlag here, which the door and area builders do not
    // add. With flag 0x4 and a stop distance of 40 they also stop 40 short of each gate; without
    // it they get 0 and no target element.
    KTSector* reached =
        route.Walk(gates, from.sector, moveFlags | Movement::IntermediateFlag, keep ? stopDistance : 0.0f,
                   keep ? targetElement : KTSequenceElement::NoElement, last);
    // A route that ends in a building gets no walk to the target point. With flag 0x4 and at least
    // one gate passed, a walk to the last gate's end A carries the stop distance and target
    // element instead.
    if (!IsBuilding(reached))
        route.Add(Movement::ToPosition(groupCounter++, Code(ActorCommand::GoTo), actorId, motion, target,
                                       targetElement, stopDistance, moveFlags));
    else if (keep && last)
        route.Add(Movement::ToPosition(groupCounter++, Code(ActorCommand::GoTo), actorId, motion, last->endA,
                                       targetElement, stopDistance, moveFlags));
    return true;
}

bool KTSequence::BuildMovementSequenceToDoor(int32_t& groupCounter, int32_t actorId, int32_t motion,
                                             const KTMapPosition& start, KTDoor* door, int32_t targetElement,
                                             float stopDistance, uint32_t moveFlags, float speedFactor)
{
    if (!door) return false;
    // A building's door leads through the gate beside it.
    if (door->type == KTDoorType::AdmittingFar || door->type == KTDoorType::AdmittingNear)
        if (KTSector* outside = door->endA.sector)
            if (KTGateBase* gate = outside->FindLinkNear(door->doorPoint, BuildingGateReach))
                return BuildMovementSequence(groupCounter, actorId, motion, start, gate->endB, targetElement,
                                             stopDistance, moveFlags, speedFactor);
    // Reached by the other door types, and by a building's door whose end A has no sector or no
    // gate within reach.
    KTSequenceActor* actor = ActorOf(actorId);
    Route route{*this, groupCounter, actorId, motion, targetElement, stopDistance, moveFlags, speedFactor};
    KTSector* reached = start.sector;
    KTGateBase* last = nullptr;
    // An actor already on either side of the door needs no search: reached stays the start's
    // sector and only the steps at the door itself follow.
    if (start.sector != door->endA.sector && start.sector != door->endB.sector) {
        KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        QFList<KTGateBase*> gates;
        if (!grid || !KTLinkSearch(*grid).FindPathToGate(gates, LevelActorOf(actor), start, door,
                                                         (moveFlags & RouteReinforcementFlag) ? 1 : 0, 0))
            return route.Refuse(actor);
        const bool keep = (moveFlags & RouteKeepsStopFlag) != 0;
        reached = route.Walk(gates, start.sector, moveFlags, 0.0f,
                             keep ? targetElement : KTSequenceElement::NoElement, last);
    }
    if (IsBuilding(reached)) {
        route.StepOutOfBuilding(door->endA, door->endB);
    } else {
        // The door's end in the last sector, with that end's layer and sector: the actor's
        // own, as it stands now, would name the start's sector at the end of a route.
        const KTMapPosition& near = door->endA.sector == reached ? door->endA : door->endB;
        route.Add(Movement::ToPosition(groupCounter++, Code(ActorCommand::GoTo), actorId, motion, near,
                                       targetElement, stopDistance, moveFlags));
    }
    // The door's state at building time picks the command. A door with a patch gets this one step
    // and no crossing; the actor is left on its near side.
    if (door->patch) {
        route.AddDoorCommand(door->IsClosed() ? ActorCommand::OpenDoor : ActorCommand::CloseDoor, door);
    } else if (!(moveFlags & KeepDoorShutFlag)) {
        // The sector beyond is the one at the end opposite to the sector reached.
        route.PassDoor(*door, door->endA.sector == reached ? door->endB.sector : door->endA.sector);
    }
    return true;
}

bool KTSequence::BuildMovementSequenceToArea(int32_t& groupCounter, int32_t actorId, int32_t motion,
                                             const KTMapPosition& start, KTSector* area,
                                             int32_t targetElement, float stopDistance, uint32_t moveFlags,
                                             float speedFactor)
{
    if (!area) return false;
    KTSequenceActor* actor = ActorOf(actorId);
    Route route{*this, groupCounter, actorId, motion, targetElement, stopDistance, moveFlags, speedFactor};
    // Must be set before Walk, which creates the pauses with whatever command stands here.
    route.pauseCommand = Code(ActorCommand::Idle);
    // The group number is drawn when the lambda is called, not here, so the last walk comes after
    // the gates' steps. With the counter at 10 and one gate without a door, the walk to the gate
    // takes 10, the sector change 11 and this walk 12.
    const auto final = [&] {
        auto walk = Movement::ToArea(groupCounter++, Code(ActorCommand::GoTo), actorId, motion, area,
                                     stopDistance, moveFlags);
        // ToArea takes no target element, so it is filled in afterwards.
        walk->targetElement = targetElement;
        route.Add(std::move(walk));
    };
    if (area == start.sector) {
        final();
        return true;
    }
    // The middle of the bounding box: x from 100 to 300 gives 200. It serves the link search only;
    // the last walk is given the area itself.
    const KTMapPosition centre((area->bounds.min.x + area->bounds.max.x) * 0.5f,
                               (area->bounds.min.y + area->bounds.max.y) * 0.5f, area->layer, area);
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    QFList<KTGateBase*> gates;
    // Flag 0x2 sets the search's first switch, and the second stays 0. The point builder does the
    // reverse: its first is 0 and flag 0x80000 sets the second.
    if (!grid || !KTLinkSearch(*grid).FindPath(gates, LevelActorOf(actor), start, centre,
                                               (moveFlags & RouteReinforcementFlag) ? 1 : 0, 0))
        return route.Refuse(actor);
    const bool keep = (moveFlags & RouteKeepsStopFlag) != 0;
    KTGateBase* last = nullptr;
    KTSector* reached = route.Walk(gates, start.sector, moveFlags, 0.0f,
                                   keep ? targetElement : KTSequenceElement::NoElement, last);
    // As in the point builder, a building at the route's end gets no final walk into the area.
    if (!IsBuilding(reached))
        final();
    else if (keep && last)
        route.Add(Movement::ToPosition(groupCounter++, Code(ActorCommand::GoTo), actorId, motion, last->endA,
                                       targetElement, stopDistance, moveFlags));
    return true;
}
