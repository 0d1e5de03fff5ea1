// The actor's commands: taking a command from the sequence manager against the one it runs,
// preparing it (stance and posture), expanding it into orders, and the straight walk, the
// path request or the planned sequence of a movement; the path's hand-over back to the command.

#include <algorithm>
#include <cmath>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFPointList2D.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActor.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorLink.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTelementactor";
using State = int32_t;
namespace CS = KTCommandState;

// KTSequenceElement keeps its type as a plain integer, because subclasses and the switches below
// use raw numbers, so the enum needs this cast in comparisons.
int32_t Type(ActorCommand code) { return static_cast<int32_t>(code); }

void SendGameMessage(GameCommand code)
{
    KTMessageCode message(code);
    KTMessenger::GetInstance()->Dispatch(message);
}

// May be null when no sequence manager exists; the callers below test it before registering or
// cancelling anything.
KTSequenceManager* Manager() { return KTSequenceManager::Current(); }

}  // namespace

// ---- The command tables ----

int32_t KTElementActor::CommandClassOf(int32_t type, uint32_t flags)
{
    // The class is the row or column that CompareClasses looks up. Type 32 is the one case that
    // depends on flags: with bit 0x2 it gets class 0, which makes ReceiveCommand queue whatever
    // arrives while it runs; without the bit it gets class 8.
    switch (type) {
        case 42:
            return 0;
        case 32:
            return (flags & 0x2) ? 0 : 8;
        case 158:
            return 5;
        case 159:
        case 160:
            return 7;
        case 1:
        case 2:
        case 9:
        case 20:
        case 21:
        case 22:
        case 23:
        case 26:
        case 28:
        case 33:
        case 38:
        case 39:
        case 40:
        case 41:
        case 94:
            return 8;
        default:
            return 10;
    }
}

// The result tells ReceiveCommand what to do: 0 refuses the new command, 1 queues it behind the
// current one, 2 runs it and queues the current one behind it, 3 ends the current one in its
// favour. The table is not symmetric: class 8 running against an incoming 10 gives kTable[8][10] =
// 0, a refusal, while 10 running against an incoming 8 gives 3, a replacement.
int32_t KTElementActor::CompareClasses(int32_t current, int32_t incoming)
{
    // Rows: the current command's class; columns: the new one's (the last for any above 10).
    static constexpr int8_t kTable[12][12] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1},
        {1, 1, 0, 2, 2, 2, 1, 1, 1, 1, 1, 1}, {0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 1, 1},
        {1, 2, 3, 3, 3, 2, 1, 1, 1, 1, 1, 1}, {3, 2, 3, 3, 3, 2, 3, 3, 3, 0, 0, 3},
        {2, 2, 3, 3, 3, 2, 3, 2, 3, 0, 0, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 3},
        {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    };
    // Clamping keeps the lookup inside the table: 15 reads the last row or column, and a negative
    // class reads the first.
    const auto index = [](int32_t c) { return static_cast<size_t>(std::clamp(c, 0, 11)); };
    return kTable[index(current)][index(incoming)];
}

// ---- Taking a command ----

bool KTElementActor::ReceiveCommand(KTSequenceElement& command)
{
    dormant = 0;
    if (command.type == Type(ActorCommand::Nothing)) {
        command.SetState(CS::Done);
        return true;
    }
    // The planning steps write to these two fields as they add orders, so from here on they hold
    // the state the actor will have once those orders have played, not its live one.
    command.postureAtReception = Posture();
    command.stanceAtReception = stance;
    // A class 0 command is not to be interrupted, so the newcomer is queued without a requirements
    // check or a comparison. Its class is filled in first because it is computed lazily, once per
    // command.
    if (currentCommand && currentCommand->commandClass == 0) {
        if (command.commandClass == ClassNotComputed) command.commandClass = GetCommandClass(command);
        // A link crossing accepted this tick lets no go-to in behind it.
        if (startedThisTick && currentCommand->type == Type(ActorCommand::CrossLink) &&
            command.type == Type(ActorCommand::GoTo))
            command.SetState(CS::Refused);
        else
            command.ChainBehind(*currentCommand);
        return true;
    }
    // Refusing queues the chain that waited behind the command again, and refuses the later
    // groups of its sequence.
    if (!CheckRequirements(command) || command.state == CS::Refused) {
        command.SetState(CS::Refused, CS::SpreadToLaterGroups);
        return false;
    }
    // Planning can run ExecuteCommand, which may finish the command; one that is already final
    // must not become current.
    if (CS::IsFinal(command.state)) return false;
    if (command.commandClass == ClassNotComputed) command.commandClass = GetCommandClass(command);
    if (!currentCommand) {
        currentCommand = &command;
    } else {
        KTSequenceElement& old = *currentCommand;
        // Where one of the two commands loses for good, its waiting chain is handed to the
        // survivor before its final state is set, so the queued commands are not lost with it.
        switch (CompareCommands(old, command)) {
            case 0:
                old.MoveChain(command);
                command.SetState(CS::Refused, CS::SpreadToLaterGroups);
                return false;
            case 1:
                command.ChainBehind(old);
                return true;
            case 2:
                currentCommand = &command;
                old.ChainBehind(command);
                break;
            default:
                // The pointer moves to the new command before the old one ends. OnCommandEnded
                // clears currentCommand and currentOrder only for the command that is current, so
                // ending the old one first would reset the actor's movement state in the middle of
                // the exchange.
                currentCommand = &command;
                command.MoveChain(old);
                old.SetState(CS::Ended);
                break;
        }
    }
    // The command's own orders are appended after the ones CheckRequirements planned, so changes
    // of stance and posture play first. Expansion may also finish the command or start another in
    // its place; the test that follows then leaves the actor as it is instead of marking a
    // finished command as running.
    ExecuteCommand(command, 0);
    if (currentCommand != &command) return true;
    lastStatus = KTActionStatus::Running;
    command.SetState(CS::Running);
    startedThisTick = 1;
    // A command that produced no order has nothing to play and is done at once, without waiting
    // for a tick.
    currentOrder = command.FirstOrder();
    if (!currentOrder) {
        command.SetState(CS::Done);
        currentCommand = nullptr;
    } else {
        newOrder = 1;
    }
    return true;
}

int32_t KTElementActor::CompareCommands(const KTSequenceElement& current, const KTSequenceElement& incoming)
{
    return CompareClasses(current.commandClass, incoming.commandClass);
}

bool KTElementActor::InHumanCategory() const
{
    return KTElementKind::CategoryOf(Kind()) == KTElementCategory::Human;
}

int32_t KTElementActor::GetCommandClass(const KTSequenceElement& command)
{
    return CommandClassOf(command.type, command.flags);
}

bool KTElementActor::CheckRequirements(KTSequenceElement& command)
{
    // The steps run in a fixed order, because each works from what the one before left in the
    // reception fields: A leads out of the present stance, B settles the posture, C leads into the
    // wanted stance. The first failure stops the planning. The order count is kept so that
    // AlignPathEnd can tell these preparatory orders from the way points behind them.
    uint32_t a = 0, b = 0, c = 0;
    GetCommandRequirements(command, a, b, c);
    if (!PlanCommandA(a, command) || !PlanCommandB(b, command) || !PlanCommandC(c, command)) return false;
    command.plannedOrderCount = static_cast<int32_t>(command.OrderCount());
    return true;
}

void KTElementActor::GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA,
                                            uint32_t& maskB, uint32_t& maskC)
{
    // Empty masks ask for no preparation. For types 39 to 41, B's 0x51 combines three bits: 0x1
    // asks for posture 1, 0x10 accepts posture 2 as it is, and 0x40 lets posture 13 pass without
    // orders.
    maskA = maskB = maskC = 0;
    switch (command.type) {
        case 25:
        case 26:
            maskA = 0x1;
            maskC = 0x4;
            break;
        case 39:
        case 40:
        case 41:
            maskA = 0x21;
            maskB = 0x51;
            break;
        default:
            break;
    }
}

bool KTElementActor::PlanCommandA(uint32_t mask, KTSequenceElement& command)
{
    // Bit 0x1 asks for the normal stance; 0x2, 0x4 and 0x8 waive the closing animation of idling,
    // walking and running. In posture 1 or 14 another stance cannot be left this way, and the
    // command is refused.
    if ((mask & 0x1) == 0 || stance == KTStance::Normal) return true;
    const uint16_t posture = Posture();
    uint32_t action = KTOrder::NoAnimation;
    if (posture == 1 || posture == 14) {
        switch (stance) {
            case KTStance::Idling:
                if ((mask & 0x2) == 0) action = 2;
                break;
            case KTStance::Walking:
                if ((mask & 0x4) == 0 && !command.IsBlocking()) action = 18;
                break;
            case KTStance::Running:
                if ((mask & 0x8) == 0 && !command.IsBlocking()) action = 22;
                break;
            default:
                return false;
        }
    } else if (posture == 2 && stance == KTStance::Walking && (mask & 0x4) == 0 && !command.IsBlocking()) {
        action = 9;
    }
    // The planned stance becomes normal only if an order was added. A walking actor that takes a
    // blocking command gets none and stays walking in the plan, so PlanCommandC with bit 0x1 adds
    // no order 17 to start a walk already under way.
    if (action != KTOrder::NoAnimation) {
        command.AddOrder(action);
        command.stanceAtReception = KTStance::Normal;
    }
    return true;
}

bool KTElementActor::PlanCommandB(uint32_t mask, KTSequenceElement& command)
{
    // A reference, so the new posture is seen by PlanCommandC and by the later expansion of the
    // command.
    uint32_t& posture = command.postureAtReception;
    if (mask & 0x1) {
        switch (posture) {
            case 1:
            case 14:
                return true;
            case 2:
                // Bit 0x10: crouching will do.
                if (mask & 0x10) return true;
                // Type 46 is what leads into posture 2, so here it has nothing left to do: the
                // game is told the action is done, and returning false makes ReceiveCommand refuse
                // the command. Type 48 is handled the same way further down for the opposite
                // change.
                if (command.type == 46) {
                    SendGameMessage(GameCommand::ActionDone);
                    return false;
                }
                // Another type's orders are appended to this same command. The base ExecuteCommand
                // plans nothing for 48, 94 or 104, so a class that uses these postures has to
                // supply them in its override.
                ExecuteCommand(command, 48);
                break;
            case 3:
                command.AddOrder(421);
                break;
            case 5:
                if ((mask & 0x20) == 0) ExecuteCommand(command, 94);
                break;
            case 13:
                if ((mask & 0x40) == 0) ExecuteCommand(command, 104);
                break;
            case 15:
                command.AddOrder(424);
                break;
            case 16:
                ExecuteCommand(command, 48);
                break;
            default:
                return false;
        }
        // Posture 1 is assumed even where a bit waived the orders. With mask 0x51 and posture 13,
        // nothing is added and the rest of the plan still starts from posture 1.
        posture = 1;
        return true;
    }
    if (mask & 0x2) {
        if (posture == 2) return true;
        if (posture != 1 && posture != 14) return false;
        if (command.type == 48) {
            SendGameMessage(GameCommand::ActionDone);
            return false;
        }
        ExecuteCommand(command, 46);
        posture = 2;
    }
    return true;
}

bool KTElementActor::PlanCommandC(uint32_t mask, KTSequenceElement& command)
{
    const uint32_t posture = command.postureAtReception;
    const bool standing = posture == 1 || posture == 14;
    // Only the first bit that matches counts, tested in the order 0x4, 0x1, 0x2, 0x8. Opening
    // orders are added just for the standing postures, and for 0x4 only in posture 1, while 0x1
    // and 0x2 record the new stance in other postures too. This step never refuses a command.
    int32_t& wanted = command.stanceAtReception;
    if (mask & 0x4) {
        if (posture == 1 && wanted == KTStance::Normal) {
            command.AddOrder(4);
            command.AddOrder(3);
            wanted = KTStance::Idling;
        }
    } else if (mask & 0x1) {
        if (standing && wanted == KTStance::Normal) command.AddOrder(17);
        if (standing && wanted == KTStance::Running) command.AddOrder(25);
        wanted = KTStance::Walking;
    } else if (mask & 0x2) {
        if (standing && wanted == KTStance::Normal) {
            command.AddOrder(17);
            command.AddOrder(24);
        } else if (standing && wanted == KTStance::Running) {
            command.AddOrder(24);
        }
        wanted = KTStance::Running;
    } else if (mask & 0x8) {
        ExecuteCommand(command, 82);
        wanted = KTStance::WeaponRaised;
    }
    return true;
}

// ---- Expanding a command ----

void KTElementActor::ExecuteCommand(KTSequenceElement& command, int32_t type)
{
    // Zero stands for the command's own type. Another value lets the planning steps borrow that
    // type's orders while command.type stays unchanged.
    if (type == 0) type = command.type;
    const uint32_t posture = command.postureAtReception;
    // Postures other than 1, 2 and 16 get no rest order, and a command left without orders is
    // completed by ReceiveCommand. For type 26 in posture 1 with a normal stance, PlanCommandC has
    // already added 4 and 3, so the actor plays 4, 3 and then 0.
    const auto restOrder = [&] {
        if (posture == 1)
            command.AddOrder(0);
        else if (posture == 2 || posture == 16)
            command.AddOrder(7);
    };
    switch (type) {
        // Checks an arrival without moving anything. Without a sector, the larger of the two axis
        // distances must be below the stop distance plus 5: with a stop distance of 0, 4 units off
        // is done and exactly 5 is ended. With a sector, the element named by the command must be
        // in it, and one that cannot be found counts as not arrived.
        case 2: {
            const QFGeoPoint2D at = m_placement.mapPosition;
            bool arrived;
            if (!command.targetPosition.sector) {
                const float off = std::max(std::fabs(at.x - command.targetPosition.x),
                                           std::fabs(at.y - command.targetPosition.y));
                arrived = off < command.stopDistance + 5.0f;
            } else {
                KTWorldElement* target =
                    KTEngine::Current() ? KTEngine::Current()->FindById(command.targetElement) : nullptr;
                arrived = target && target->AsElement() &&
                          target->AsElement()->MapPosition().sector == command.targetPosition.sector;
            }
            command.SetState(arrived ? CS::Done : CS::Ended);
            break;
        }
        case 20:
        case 21:
        case 22:
        case 23:
            // The four types map onto consecutive action codes, type 22 giving ScriptAnimationOnce
            // + 2, so those codes must keep their order.
            command.AddOrder(static_cast<uint32_t>(KTActorAction::ScriptAnimationOnce + (type - 20)));
            break;
        case 24:
            command.AddOrder(KTActorAction::Wait);
            break;
        case 25:
        case 28:
        case 29:
            restOrder();
            break;
        case 26:
        case 27:
            waitTicks = command.FieldOr(9, 0);
            restOrder();
            break;
        case 30:
            command.AddOrder(static_cast<uint32_t>(command.FieldOr(26, KTActorAction::None)));
            break;
        case 32:
        case 33:
            ExecuteMovement(command, type);
            break;
        case 34:
            PlanMovement(command);
            break;
        case 42:
            StartCrossing(command);
            break;
        case 38:
            // Places the actor directly, but only within the sector it is already in. The mask
            // keeps the direction in 0 to 15, so 18 becomes 2, and setting the target direction as
            // well keeps the actor from turning away again.
            if (m_placement.sector == command.targetPosition.sector) {
                SetMapPoint(command.targetPosition);
                m_placement.direction = command.direction & 0xF;
                m_placement.targetDirection = command.direction & 0xF;
                command.SetState(CS::Done);
            } else {
                command.SetState(CS::Ended);
            }
            break;
        default:
            break;
    }
}

void KTElementActor::ExecuteMovement(KTSequenceElement& command, int32_t type)
{
    using E = KTSequenceElement;
    // Following oneself counts as having arrived, so the follow-up starts at once. One already
    // stored on the actor takes precedence over the command's own.
    if (type == Type(ActorCommand::Follow) && command.targetElement == Id()) {
        command.SetState(CS::Done);
        std::unique_ptr<KTSequence> follow =
            followUpSequence ? std::move(followUpSequence) : std::move(command.followUp);
        if (follow && Manager()) Manager()->RegisterSequence(std::move(follow));
        return;
    }
    if (IsDead()) {
        ReportError(false, kSource, __LINE__, "VERBOTEN: Dead man walking !");
        return;
    }
    if (type == Type(ActorCommand::GoTo) && command.targetElement == Id()) {
        command.SetState(CS::Done);
        return;
    }
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    const uint16_t layer = m_placement.layer;
    // An actor standing in a blocked place is moved out first, since both the sweep and the path
    // request below start from its position. The box is grown by half a unit on each side to leave
    // some clearance, and the actor moves only if both grid calls succeed.
    if (grid) {
        const QFGeoBoundingBox2D shape = Footprint();
        if (!grid->IsAreaFree(shape, layer)) {
            QFGeoBoundingBox2D grown(shape.min.x - 0.5f, shape.min.y - 0.5f, shape.max.x + 0.5f,
                                     shape.max.y + 0.5f);
            if (grid->ClampAreaIntoLevel(grown, layer) &&
                grid->PushAreaFree(grown, m_placement.mapPosition, layer))
                SetMapPoint(grown.Center());
        }
    }
    if (command.flags & E::MayLeaveMapFlag) {
        m_placement.ResetBlocked();
    }
    if (type == Type(ActorCommand::Follow)) {
        // PlanMovement ends this command and continues in a new sequence, so the follow-up moves
        // to the actor, where it outlives the command. A command without one leaves the stored
        // sequence alone.
        if (command.followUp) followUpSequence = std::move(command.followUp);
        if (command.targetElement != E::NoElement) {
            command.stopDistance = std::max(command.stopDistance, 4.0f);
            waitTicks = 25;
        }
        PlanMovement(command);
        command.flags |= E::FollowTargetFlag;
        command.type = Type(ActorCommand::GoTo);
        return;
    }

    const KTSector* sector = m_placement.sector;
    const bool building = sector && (sector->kind & KTSectorKind::Building) != 0;
    const bool cornered = HasCornerFlag(sector);
    // Nobody walks inside a building. A plain movement, or one that belongs to a sequence, jumps
    // to its target and is done. A follower outside a sequence gets an order to plan again, unless
    // it has no target left and a follow-up is waiting, which then starts.
    if (building) {
        if ((command.flags & E::FollowTargetFlag) == 0 || command.sequence) {
            SetMapPoint(command.targetPosition);
            command.SetState(CS::Done);
        } else if (!followUpSequence || command.targetElement != E::NoElement) {
            command.AddOrder(KTActorAction::PlanMovement);
        } else {
            TakeFollowUp();
        }
        return;
    }
    QFPointList2D round;
    bool forward = true;
    if (cornered &&
        sector->NearestOutlinePoint(m_placement.mapPosition, command.targetPosition, round, forward)) {
        // Round the cornered area along its outline, one step per point, turning by the sense.
        const uint32_t action = forward ? KTActorAction::OutlineWalkForward : KTActorAction::OutlineWalkBack;
        KTOrder* last = nullptr;
        for (uint32_t i = 0; i < round.Count(); ++i) {
            last = command.AddOrder(action);
            if (!last) break;
            last->target = round.At(i);
            last->directionOffset = i == 0 ? 0 : (forward ? 4 : -4);
        }
        if (last) {
            // Only the last point carries the stop distance and the target, so the actor does not
            // stop short at the points in between.
            last->arrivalDistance = command.stopDistance;
            last->targetElement = command.targetElement;
        }
        command.type = Type(ActorCommand::Walking);
        return;
    }

    const int32_t walk = SelectAnimationA(command);
    // The flag is stored on the command because TakePath reads it again when the path arrives,
    // possibly some ticks later.
    if (command.postureAtReception == 13) command.flags |= E::SlowWalkFlag;
    const bool straight = (command.flags & (E::GoStraightFlag | E::MayLeaveMapFlag)) != 0;
    const bool anchorFollow =
        (command.flags & E::FollowTargetFlag) != 0 && (command.flags & E::AimAtAnchorFlag) != 0;
    // The straight walk is taken when the flags demand it, when there is no grid, or when the
    // actor's extents can be swept to the goal without a hit. Otherwise a path is requested and
    // the actor plays a wait order meanwhile. Type and wait order are set before the request goes
    // out, because TakePath looks for that order and replaces it.
    if (!straight && grid &&
        !grid->SweepArea(m_placement.mapPosition, command.targetPosition, layer,
                         m_placement.GetHalfExtents())) {
        auto request = std::make_unique<KTPathRequest>();
        request->layer = static_cast<int16_t>(layer);
        request->sectorId = static_cast<int16_t>(sector ? sector->id : 0);
        request->start = m_placement.mapPosition;
        request->goal = command.targetPosition;
        request->sequenceElementId = command.Id();
        request->actorId = Id();
        request->orderTargetId = anchorFollow ? KTPathRequest::NoElement : command.targetElement;
        request->sizeClass = m_placement.GetSizeClass(static_cast<int32_t>(command.postureAtReception));
        request->orderCode = static_cast<uint32_t>(walk);
        request->priority = KTElementKind::IsPlayerCharacter(Kind()) ? 0 : 1;
        request->SetStopDistance(command.stopDistance);
        command.type = Type(ActorCommand::WaitingForPath);
        command.AddOrder(KTActorAction::Wait);
        if (KTEngine* world = KTEngine::Current()) world->PathFinder().RequestPath(std::move(request), *this);
        return;
    }
    // A walk without an animation of its own plans no order: the command is done on its start.
    if (KTOrder* order = command.AddOrder(static_cast<uint32_t>(walk))) {
        order->target = command.targetPosition;
        order->arrivalDistance = command.stopDistance;
        if (!anchorFollow) order->targetElement = command.targetElement;
        if (command.flags & E::SlowWalkFlag) order->directionOffset = 8;
    }
    command.type = Type(ActorCommand::Walking);
    AdjustCommandFlags(command);
}

void KTElementActor::PlanMovement(KTSequenceElement& command)
{
    KTSequenceManager* manager = Manager();
    // The planned walk: an ordered one that keeps the stop distance on its way.
    constexpr int32_t motion = KTSequenceElementMovement::OrderedWalkMotion;
    const uint32_t flags = command.flags | KTSequenceElement::FollowTargetFlag;
    // The walk is not added to this command: it is built as a new sequence from the present
    // position, and this command ends once the sequence exists. If it cannot be built, the command
    // is refused and the placement keeps its old destination.
    const KTMapPosition start = MapPosition();
    auto sequence = std::make_unique<KTSequence>();
    int32_t group = 1;
    KTEngine* world = KTEngine::Current();
    KTWorldElement* target = world && command.targetElement != KTSequenceElement::NoElement
                                 ? world->FindById(command.targetElement)
                                 : nullptr;
    if (!target) {
        if (!manager || !sequence->BuildMovementSequence(group, Id(), motion, start, command.targetPosition,
                                                         KTSequenceElement::NoElement, command.stopDistance,
                                                         flags, 1.0f)) {
            command.SetState(CS::Refused);
            return;
        }
        m_placement.targetPoint = command.targetPosition;
        m_placement.destinationLayer = command.targetPosition.layer;
        m_placement.destinationSector = command.targetPosition.sector;
        // Ended before the new sequence is registered, so that its first command finds the actor
        // free instead of being compared with the one it replaces. The same order is kept at the
        // end of the method.
        command.SetState(CS::Ended);
        manager->RegisterSequence(std::move(sequence));
        return;
    }
    KTElement* element = target->AsElement();
    const KTSector* sector = m_placement.sector;
    const bool building = sector && (sector->kind & KTSectorKind::Building) != 0;
    // Both are in the same building, where there is no walk to plan. With the teleport flag and a
    // follow-up, the actor is put where the target is and the follow-up starts; otherwise the
    // command keeps its state.
    if (element && KTElementKind::IsHuman(target->Kind()) && element->MapPosition().sector == sector &&
        building) {
        if ((command.flags & KTSequenceElement::TeleportInBuildingFlag) && followUpSequence) {
            MoveLike(*element, false, false, false);
            TakeFollowUp();
        }
        return;
    }
    // A target in the middle of a link crossing is not chased: no walk is planned and the command
    // keeps its state.
    if (auto* actor = dynamic_cast<KTElementActor*>(target);
        actor && actor->currentCommand && actor->currentCommand->type == Type(ActorCommand::CrossLink))
        return;
    waitTicks = 25;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    const KTMapPosition goal = element ? element->MapPosition() : KTMapPosition();
    const QFGeoPoint2D centre = element && (command.flags & KTSequenceElement::AimAtAnchorFlag)
                                    ? element->GetScreenPosition()
                                    : static_cast<QFGeoPoint2D>(goal);
    // The actor's own footprint is laid over the target point and pushed until it is free, because
    // the target itself usually occupies that point. The centre of the moved box becomes the goal,
    // on the target's layer and in its sector.
    QFGeoBoundingBox2D box = m_placement.GetFootprintBox(static_cast<int32_t>(command.postureAtReception));
    box = box.Offset(QFGeoVector2D(centre.x, centre.y));
    if (!element || !grid || !grid->PushAreaFree(box, centre, goal.layer)) {
        command.SetState(CS::Refused);
        return;
    }
    const KTMapPosition near(box.Center().x, box.Center().y, goal.layer, goal.sector);
    if (!manager || !sequence->BuildMovementSequence(group, Id(), motion, start, near, command.targetElement,
                                                     command.stopDistance, flags, 1.0f)) {
        command.SetState(CS::Refused);
        return;
    }
    // Keeps the place where the target stood, not the pushed-free goal, so a later comparison with
    // the target's position is not thrown off by the push.
    plannedTargetPosition = goal;
    command.SetState(CS::Ended);
    manager->RegisterSequence(std::move(sequence));
}

bool KTElementActor::TakeFollowUp()
{
    if (!followUpSequence) return false;
    // The running command is finished first, so the follow-up's commands meet an actor without a
    // current one.
    if (currentCommand) currentCommand->SetState(CS::Done);
    if (KTSequenceManager* manager = Manager()) manager->RegisterSequence(std::move(followUpSequence));
    followUpSequence.reset();
    return true;
}

void KTElementActor::EndOrder()
{
    newOrder = 1;
    if (!currentCommand) {
        currentOrder = nullptr;
        return;
    }
    // Moves on to the next order of the same command; when none is left the command is done, and
    // its end clears the actor's pointers through OnCommandEnded.
    currentOrder = currentCommand->NextOrder();
    if (!currentOrder)
        currentCommand->SetState(CS::Done);
    else
        lastStatus = KTActionStatus::Running;
}

void KTElementActor::OnCommandEnded(KTSequenceElement& command)
{
    // A movement allowed to leave the map decides here whether the actor still belongs to the
    // world, by its final position. Without a grid it counts as having left.
    if (command.Kind() == KTSequenceKind::Movement && (command.flags & KTSequenceElement::MayLeaveMapFlag)) {
        KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        const bool onMap = grid && grid->Bounds().Contains(m_placement.mapPosition);
        SetInWorld(onMap);
        leftMap = onMap ? 0 : 1;
    }
    // A command that ends while waiting in the chain must not touch the one being played, so
    // movement state is reset only for the current command. The idle command is tested separately
    // since it can be the current one too.
    if (&command == currentCommand) {
        // A crossing that ends before its last step leaves the actor to be steered again.
        if (command.type == Type(ActorCommand::CrossLink)) m_placement.anticollisionEnabled = 1;
        m_placement.destination = QFVector3(0, 0, 0);
        m_placement.motionFlags = 0;
        currentCommand = nullptr;
        currentOrder = nullptr;
    }
    if (&command == idleCommand) idleCommand = nullptr;
}

void KTElementActor::StopCurrentAction(uint32_t level)
{
    // The idle command is spared from the direct cancel; the manager is then asked to cancel this
    // actor's elements at the same level.
    if (currentCommand && currentCommand != idleCommand) currentCommand->Cancel(level);
    if (KTSequenceManager* manager = Manager()) manager->CancelElementsOf(Id(), level);
}

void KTElementActor::RestartSuspendedAction()
{
    // ExecuteMovement and TakePath turn a go-to into Walking, so the type is set back to let the
    // movement be planned afresh from where the actor now stands. The old orders go first, or the
    // new way would be appended to them. Expansion may end the command, hence the test before its
    // first order is taken.
    if (!currentCommand || currentCommand->type != Type(ActorCommand::Walking)) return;
    KTSequenceElement& command = *currentCommand;
    command.type = Type(ActorCommand::GoTo);
    command.RemoveAllOrders();
    command.needsReexecution = 1;
    ExecuteCommand(command, 0);
    if (currentCommand == &command) currentOrder = command.FirstOrder();
}

bool KTElementActor::IsCommandWaiting() const
{
    // True only while a link crossing is the current command; commands queued in the chain do not
    // count.
    return currentCommand && currentCommand->type == Type(ActorCommand::CrossLink);
}

int32_t KTElementActor::GetActionType() const
{
    return currentCommand ? currentCommand->type : Type(ActorCommand::Idle);
}

void KTElementActor::SetOwnSequence(std::unique_ptr<KTSequence> sequence)
{
    // The actor takes ownership, and a follow-up it still held is destroyed.
    followUpSequence = std::move(sequence);
}

void KTElementActor::AlignPathEnd(KTSequenceElement& command)
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    const uint32_t n = command.OrderCount();
    const uint32_t k = static_cast<uint32_t>(std::max(command.plannedOrderCount, 0));
    if (!grid || n == 0 || k > n) return;
    // The point from which the last leg starts: the last way point but one, or the actor's own
    // position if there is only one. The first k orders are stance and posture changes and have no
    // part in this.
    const QFGeoPoint2D p = n - k >= 2 ? command.OrderAt(n - 2).target : m_placement.mapPosition;
    // The end moves onto the guide segment where the walk there is free.
    const QFGeoVector2D d = command.guideEnd - command.guideStart;
    // Projects that point onto the guide segment and clamps it to the ends. With a guide from
    // (0,0) to (10,0) and p at (4,6), t is 40/100 = 0.4 and the end becomes (4,0); with p at
    // (15,6), t of 1.5 is cut to 1, giving (10,0). A guide of zero length gives its start.
    const float length2 = d.x * d.x + d.y * d.y;
    float t = length2 > 0.0f
                  ? ((p.x - command.guideStart.x) * d.x + (p.y - command.guideStart.y) * d.y) / length2
                  : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const QFGeoPoint2D q(command.guideStart.x + t * d.x, command.guideStart.y + t * d.y);
    const uint16_t layer = m_placement.layer;
    const QFGeoPoint2D extents = m_placement.GetHalfExtents();
    if (!grid->SweepArea(p, q, layer, extents)) return;
    command.OrderAt(n - 1).target = q;
    // Points that see the new end directly make the ones between them and it needless.
    for (int64_t i = static_cast<int64_t>(n) - 3; i >= static_cast<int64_t>(k); --i) {
        if (command.OrderCount() - k <= 2) break;
        if (!grid->SweepArea(command.OrderAt(static_cast<uint32_t>(i)).target, q, layer, extents)) break;
        command.RemoveOrderAt(static_cast<uint32_t>(i + 1));
    }
}

// ---- The path's hand-over ----

void KTElementActor::TakePath(const KTPathRequest& request, const std::vector<QFGeoPoint2D>& points)
{
    // An answer to a command that is no longer current is dropped, since the actor may have been
    // given something else during the search.
    if (!currentCommand || currentCommand->Id() != request.sequenceElementId) return;
    KTSequenceElement& command = *currentCommand;
    command.type = Type(ActorCommand::Walking);
    const bool slow = (command.flags & KTSequenceElement::SlowWalkFlag) != 0;
    const uint32_t walk = static_cast<uint32_t>(SelectAnimationA(command));
    // The points take the wait order's place: a stance order still playing ahead of it (the
    // search can come back within a tick) plays first, and no wait is left between the walks.
    uint32_t at = 0;
    while (at < command.OrderCount() && command.OrderAt(at).animation != KTActorAction::Wait) ++at;
    const bool waiting = at < command.OrderCount();
    KTOrder* last = nullptr;
    // The first point is the start the actor already stands on, so it is skipped unless the search
    // moved it. With points S, A, B and orders 18, Wait, the wait becomes the walk to A and B is
    // inserted behind it, giving 18, A, B.
    for (size_t i = request.startMoved ? 0 : 1; i < points.size(); ++i) {
        KTOrder* order;
        if (!last && (waiting || command.OrderCount() > 0)) {
            // The order is changed in place because currentOrder may point to it; the renewed id
            // marks it as a different order.
            order = waiting ? &command.OrderAt(at) : command.FirstOrder();
            order->RenewId();
        } else if (waiting) {
            auto next = std::make_unique<KTOrder>();
            next->animation = walk;
            order = command.InsertOrderAt(std::move(next), ++at);
        } else {
            order = command.AddOrder(walk);
        }
        // A walk without an animation of its own adds no way point.
        if (!order) break;
        order->animation = walk;
        order->target = points[i];
        if (slow) order->directionOffset = 8;
        last = order;
    }
    if (last && points.size() > 1) {
        last->arrivalDistance = request.StopDistance();
        last->targetElement = request.orderTargetId;
    }
    AdjustCommandFlags(command);
}

void KTElementActor::GiveUpPath(const KTPathRequest& request)
{
    if (!currentCommand || currentCommand->Id() != request.sequenceElementId) return;
    currentCommand->type = Type(ActorCommand::Walking);
    // Only a running command is refused here, and a request whose command is no longer current has
    // already been ignored above.
    if (currentCommand->state == CS::Running) currentCommand->SetState(CS::Refused, 1);
}

bool KTElementActor::IsPlayerCharacterActor() const { return KTElementKind::IsPlayerCharacter(Kind()); }
