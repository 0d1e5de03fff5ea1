// The actor's actions: one order a tick run as an action, the two movement steps, the order
// lists that cross sector links, the lines and bonds crossed by a tick's move, the watching
// sectors and the stances.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActor.h"
#include "game/level/KTBond.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTGridList.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorScript.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {

// The posture and stance an action leaves behind, and whether a player character reports it.
struct ActionStance {
    // Compared with the order's animation code in RunAction; a code without a row leaves posture
    // and stance as they were.
    int32_t action;
    uint16_t posture;
    int32_t stance;
    bool message;
};
// Each action has a single row, so the scan in RunAction applies at most one. Action 13, for
// instance, leaves posture 1 and stance 2 and lets a player character send ActionDone, while
// action 9 leaves posture 2 and stance 0 in silence.
constexpr ActionStance kActionStances[] = {
    {5, 2, 0, true},   {6, 1, 0, true},   {8, 2, 2, false},  {9, 2, 0, false},  {13, 1, 2, true},
    {14, 2, 2, true},  {16, 2, 2, true},  {17, 1, 0, false}, {18, 1, 0, false}, {21, 1, 3, false},
    {22, 1, 0, false}, {24, 1, 3, false}, {25, 1, 2, false},
};

namespace CS = KTCommandState;
int32_t Type(ActorCommand code) { return static_cast<int32_t>(code); }

void SendGameMessage(GameCommand code)
{
    KTMessageCode message(code);
    KTMessenger::GetInstance()->Dispatch(message);
}

constexpr const char* kSource = "KTelementactor";
constexpr uint16_t kFalling = 4;  // knocked down: its slide crosses nothing
}  // namespace

// Runs the order by its animation code and answers with an action status. Moving actions go
// through MoveStep, crossing steps through FinishCrossing, and script animations take their
// animation from field 26 of the current command.
int32_t KTElementActor::RunAction(KTOrder* order)
{
    // Tested before the order, so a dormant actor answers Running even with no order at all, and
    // its order is not taken as done while it rests.
    if (dormant) return KTActionStatus::Running;
    if (!order) return KTActionStatus::Finished;
    const int32_t code = static_cast<int32_t>(order->animation);
    // Writes the table row on a key frame as well as on the finish, so the posture can change
    // before the animation has ended. On other statuses nothing changes.
    const auto stanceAfter = [&](uint32_t status) {
        if (status != KTActionStatus::KeyFrame && status != KTActionStatus::Finished) return;
        for (const ActionStance& row : kActionStances) {
            if (row.action != code) continue;
            SetActionState(row.posture, row.stance);
            if (row.message && KTElementKind::IsPlayerCharacter(Kind()))
                SendGameMessage(GameCommand::ActionDone);
        }
    };
    KTSequenceElement* command = currentCommand;
    // None when there is no current command or when it has no field 26.
    const int32_t animation = command ? command->FieldOr(26, KTActorAction::None) : KTActorAction::None;
    switch (code) {
        case 425:
            return static_cast<int32_t>(sprite.PlayAnimation(nullptr, 425, PlayMode::Loop));
        case 5:
        case 6: {
            m_placement.TurnTowardsTarget();
            const uint32_t status =
                sprite.PlayAnimation(nullptr, static_cast<uint32_t>(code), PlayMode::Loop);
            stanceAfter(status);
            return static_cast<int32_t>(status);
        }
        case 8:
        case 9:
        case 13:
        case 14:
        case 16:
        case 17:
        case 18:
        case 21:
        case 22:
        case 24:
        case 25: {
            // MoveStep reads the command's flags and its next order, so a moving action cannot run
            // without one.
            if (!command) return KTActionStatus::Refused;
            const uint32_t status = MoveStep(*command, *order, code, KTSprite::WayKind);
            stanceAfter(status);
            return static_cast<int32_t>(status);
        }
        case KTActorAction::Wait:
            return KTActionStatus::Running;
        case KTActorAction::WaitForSector:
            // Without a command the wait simply goes on; it finishes on the first tick on which
            // the target area lets the actor proceed.
            return command && AreaLetsProceed(*command) ? KTActionStatus::Finished : KTActionStatus::Running;
        case KTActorAction::CrossingStep:
            // The first step of a crossing moves the actor over; the second finds no link.
            if (KTSectorLink* link = m_placement.crossingLink) {
                // FinishCrossing clears crossingLink, and that is what sends the second
                // CrossingStep of the same command into the other branch.
                FinishCrossing(*link, m_placement.crossingSide);
            } else {
                // The actor now stands at the far side, so the two values that StartCrossing set
                // to 0 are put back.
                m_placement.arrived = 1;
                m_placement.anticollisionEnabled = 1;
            }
            SendGameMessage(GameCommand::Refresh);
            return KTActionStatus::Finished;
        case KTActorAction::PlanMovement:
            // The order stays Running whether or not a plan was made; its end does not come from
            // this status.
            if (command) PlanMovement(*command);
            return KTActionStatus::Running;
        case KTActorAction::ScriptAnimationOnce:
            return static_cast<int32_t>(
                sprite.PlayAnimation(nullptr, static_cast<uint32_t>(animation), PlayMode::Loop));
        case KTActorAction::ScriptAnimationLoop:
            return static_cast<int32_t>(
                sprite.PlayAnimation(nullptr, static_cast<uint32_t>(animation), PlayMode::LoopEndless));
        case KTActorAction::ScriptAnimationRepeat: {
            const uint32_t status =
                sprite.PlayAnimation(nullptr, static_cast<uint32_t>(animation), PlayMode::Loop);
            if (status == KTActionStatus::Finished) {
                // Played again by a new command of its own.
                auto again = std::make_unique<KTSequenceElementGeneric>(
                    command ? command->group : 0, Type(ActorCommand::ScriptAnimationHold), Id());
                // The new command has to carry the animation itself, because RunAction reads field
                // 26 from whichever command is current when the hold plays. Ownership passes to
                // the manager; with no manager the element is freed here.
                again->AddField(26, animation);
                if (KTSequenceManager* manager = KTSequenceManager::Current())
                    manager->CreateSequence(std::move(again));
            }
            return static_cast<int32_t>(status);
        }
        case KTActorAction::ScriptAnimationHold:
            // The sprite's status is dropped and Running is answered each time, so the last frame
            // stays until something else ends the order.
            sprite.PlayAnimation(nullptr, static_cast<uint32_t>(animation), PlayMode::HoldLast);
            return KTActionStatus::Running;
        default:
            return KTActionStatus::Refused;
    }
}

// Plays one tick of a moving action in one of three ways: in place when the order has no target,
// by FollowStep when the command follows an element, and otherwise straight to the order's point.
uint32_t KTElementActor::MoveStep(KTSequenceElement& command, KTOrder& order, int32_t action, uint32_t kind)
{
    // The point (0, 0) stands for "no target", so an order cannot be used to send the actor to
    // exactly that point.
    if (order.target == QFGeoPoint2D(0, 0)) {
        // In place, played for the order: its first tick answers that the action started.
        m_placement.TurnTowardsTarget();
        return sprite.PlayMotion(order, nullptr, static_cast<uint32_t>(action), kind, 1.0f, PlayMode::Loop,
                                 newOrder != 0);
    }
    if (command.flags & KTSequenceElement::FollowTargetFlag) {
        // The running order is taken to be the command's first, so index 1 is the one that comes
        // after it; null when this is the last.
        KTOrder* next = command.OrderCount() > 1 ? &command.OrderAt(1) : nullptr;
        return FollowStep(order, next, action, kind);
    }
    m_placement.TurnTowardsTarget();
    KTOrder* next = command.OrderCount() > 1 ? &command.OrderAt(1) : nullptr;
    return sprite.PlayMotion(order, next, static_cast<uint32_t>(action), kind, 1.0f, PlayMode::Loop,
                             newOrder != 0);
}

// Follows an element that may move. Each tick measures the gap to it, then waits when near enough,
// plans afresh when the target has left the planned point, or plays the motion on. A follow-up is
// taken when the actor gets there.
uint32_t KTElementActor::FollowStep(KTOrder& order, KTOrder* next, int32_t action, uint32_t kind)
{
    KTSequenceElement* command = currentCommand;
    if (!command) return KTActionStatus::Finished;
    const float speed = command->GetSpeedFactor();
    const uint32_t id = static_cast<uint32_t>(action);
    KTEngine* world = KTEngine::Current();
    KTWorldElement* found = world && command->targetElement != KTSequenceElement::NoElement
                                ? world->FindById(command->targetElement)
                                : nullptr;
    KTElement* target = found ? found->AsElement() : nullptr;
    if (!target) {
        m_placement.TurnTowardsTarget();
        // With no element to follow, the order's own point is the goal. The follow-up is taken
        // only if the walk ends in the sector the command aimed for with no order and no element
        // after it; the motion's status is returned either way.
        const uint32_t status =
            sprite.PlayMotion(order, next, id, kind, speed, PlayMode::Loop, newOrder != 0);
        // The planned walk is the last step of the route its plan built: nothing after it in
        // its sequence counts as a lone command.
        if (status == KTActionStatus::Finished && command->targetPosition.sector == m_placement.sector &&
            !next && !command->next)
            TakeFollowUp();
        return status;
    }
    const KTMapPosition there = target->MapPosition();
    QFGeoPoint2D from = m_placement.mapPosition;
    // Measures from the actor's screen position instead of its map position, unless that point
    // coincides with the target, which would make the gap zero.
    if (command->flags & KTSequenceElement::AimAtAnchorFlag) {
        const QFGeoPoint2D anchor = GetScreenPosition();
        if (!(anchor == static_cast<QFGeoPoint2D>(there))) from = anchor;
    }
    QFGeoVector2D v(there.x - from.x, there.y - from.y);
    // Stretches the vertical part before the length is taken: a gap of 100 in y then counts as
    // about 122.
    if (command->flags & KTSequenceElement::GroundMeasureFlag) v.y *= 1.2207745f;
    const float l = v.x * v.x + v.y * v.y;
    const float stop = command->stopDistance;
    // Squared like l, with five per cent of slack on the distance: a stop distance of 40 gives
    // 1764, the square of 42, so the actor is near at anything under 42.
    const float near = 1.1025f * stop * stop;
    const bool sameSector = there.sector == m_placement.sector;
    // An exact comparison, so the smallest shift counts as moved; the 10 unit threshold further
    // down is a separate test.
    const bool targetMoved =
        !(static_cast<QFGeoPoint2D>(there) == static_cast<QFGeoPoint2D>(plannedTargetPosition));
    // NormaliseStance with both flags false turns the calm stances into Walking and keeps Running,
    // so the new plan starts from a moving stance.
    const auto replan = [&] {
        NormaliseStance(false, false);
        PlanMovement(*command);
        return static_cast<uint32_t>(KTActionStatus::Running);
    };
    // Near enough only counts within the same sector; a target just across a sector border still
    // has to be walked to.
    if (sameSector && l < near) {
        if (TakeFollowUp()) return KTActionStatus::Finished;
        // There is no follow-up to take, so the actor stands frozen and the order stays alive to
        // resume if the target walks off.
        sprite.PlayAnimation(nullptr, id, PlayMode::Frozen);
        order.RenewId();
        // The wait also runs down while standing, so a target that leaves after a pause can be
        // pursued without further delay.
        --waitTicks;
        return KTActionStatus::Running;
    }
    // The larger of the two axis shifts, not the length: a target displaced by (6, 8) counts as 8
    // and keeps the plan, one displaced by (0, 11) counts as 11.
    const float moved =
        std::max(std::fabs(there.x - plannedTargetPosition.x), std::fabs(there.y - plannedTargetPosition.y));
    // waitTicks holds the new plan back while it is 1 or more, so a steadily moving target does
    // not cause planning on each tick.
    if (waitTicks < 1 && moved > 10.0f) return replan();
    --waitTicks;
    m_placement.TurnTowardsTarget();
    const uint32_t status = sprite.PlayMotion(order, next, id, kind, speed, PlayMode::Loop, newOrder != 0);
    // Any other status becomes Running, so a key frame of a followed walk is not passed on and
    // RunAction does not write the action's posture for it.
    if (status != KTActionStatus::Finished) return KTActionStatus::Running;
    if (next) {
        if (targetMoved && (next->animation == 9 || next->animation == 18 || next->animation == 22)) {
            // The stop to come decides how far it carries the actor, not the walk ending now.
            const float stopSpeed =
                sprite.HasAnimation(next->animation) ? sprite.GetAnimationSpeed(next->animation) : 0.0f;
            // The reach of the coming stop plus the stop distance, with the same five per cent of
            // slack: a stop speed of 10 and a stop distance of 30 give 42, so the route is planned
            // again when l exceeds 1764.
            const float limit = (stopSpeed + stop) * 1.05f;
            if (l > limit * limit) return replan();
        }
        return KTActionStatus::Finished;
    }
    // More elements follow in the sequence, so this one ends and lets them run, even if the target
    // has moved meanwhile.
    if (command->next) return KTActionStatus::Finished;
    // The route is used up and nothing comes after it. A target in another sector, or one that
    // moved and is still out of reach, needs a new route.
    if (!sameSector || (targetMoved && l >= near)) return replan();
    // Only a target that stands in the same sector at its planned point gets this far, so the
    // route's end counts as arrival although l, measured before this tick's motion, was not near.
    if (TakeFollowUp()) return KTActionStatus::Finished;
    // Lets the next tick plan at once if the target then moves more than 10 units.
    waitTicks = 0;
    return KTActionStatus::Running;
}

// ---- Crossing a sector link ----

namespace {
// A walk order of a crossing: the planner's walk action (or the given one) to the point, at a
// slow walk when the command was received crawling.
void AddCrossingWalk(KTSequenceElement& command, uint32_t action, const QFGeoPoint2D& to)
{
    KTOrder* order = command.AddOrder(action);
    if (!order) return;
    order->target = to;
    // Goes on the walk orders of a crossing only; the corner steps are added by AddOrderTo and
    // carry no offset.
    if (command.postureAtReception == 13) order->directionOffset = 8;
}

// An order of the action to the point (none for an action that plays nothing).
void AddOrderTo(KTSequenceElement& command, uint32_t action, const QFGeoPoint2D& to)
{
    if (KTOrder* order = command.AddOrder(action)) order->target = to;
}
}  // namespace

// Checks that the link can be passed, notes link and side in the placement, and fills the command
// with the crossing's orders. Both refusals come before the first write, so a refused crossing
// leaves the placement untouched.
void KTElementActor::StartCrossing(KTSequenceElement& command)
{
    KTSectorLink* link = command.link;
    if (!link) {
        command.SetState(CS::Refused);
        return;
    }
    // Side 1 means that the actor stands in end B's sector. Any other place, including no sector,
    // counts as side 0.
    const uint32_t side = m_placement.sector && m_placement.sector == link->endB.sector ? 1 : 0;
    if (!link->CanPass(static_cast<uint8_t>(side), this, 0)) {
        command.SetState(CS::Refused);
        return;
    }
    // The CrossingStep orders run on later ticks and find link and side here, not in the command.
    m_placement.crossingLink = link;
    m_placement.crossingSide = static_cast<uint8_t>(side);
    m_placement.arrived = 0;
    // The crossing walks through the two areas' outlines where the gate joins them: nothing
    // steers it aside there, and the others walk past it until it stands beyond.
    m_placement.anticollisionEnabled = 0;
    const int32_t kind = link->LinkKind();
    if (KTLinkKind::IsPausedWalk(kind)) {
        CrossLinkWalk(command, side);
    } else if (KTLinkKind::IsPlain(kind)) {
        // One cornered end is enough to use the corner steps, whichever side the actor comes from.
        if (HasCornerFlag(link->endA.sector) || HasCornerFlag(link->endB.sector))
            CrossLinkCorner(command, side);
        else
            CrossLinkPlain(command, side);
    } else if (KTLinkKind::IsLiftDoor(kind) && LiftStateOf(link->endA.sector) == 1) {
        // For a lift door the orders are added only while the lift state of end A's sector is 1.
        CrossLinkTyped(command, side, true);
    }
}

// Builds walk to the middle, pause for a player character, step, walk to the far side, step. The
// two CrossingStep orders must stay a pair: the first changes the area, the second ends the
// crossing.
void KTElementActor::CrossLinkWalk(KTSequenceElement& command, uint32_t side)
{
    const KTSectorLink& link = *command.link;
    const uint32_t walk = static_cast<uint32_t>(SelectAnimationA(command));
    const QFGeoPoint2D middle = link.MiddlePoint();
    AddCrossingWalk(command, walk, middle);
    if (KTElementKind::IsPlayerCharacter(Kind())) {
        // A pause at the middle as long as the way there from the near side.
        const QFGeoPoint2D near = link.NearSide(side);
        // The pause length travels in arrivalDistance: a near side 200 units from the middle gives
        // 6.
        if (KTOrder* pause = command.AddOrder(KTActorAction::CrossingPause))
            pause->arrivalDistance = 0.03f * (middle - near).Length(1.0f);
    }
    // Placed between the walks, so the second half is walked with the far sector and layer already
    // set.
    command.AddOrder(KTActorAction::CrossingStep);
    AddCrossingWalk(command, walk, link.FarSide(side));
    command.AddOrder(KTActorAction::CrossingStep);
}

// The same orders as CrossLinkWalk without the pause.
void KTElementActor::CrossLinkPlain(KTSequenceElement& command, uint32_t side)
{
    const KTSectorLink& link = *command.link;
    const uint32_t walk = static_cast<uint32_t>(SelectAnimationA(command));
    AddCrossingWalk(command, walk, link.MiddlePoint());
    command.AddOrder(KTActorAction::CrossingStep);
    AddCrossingWalk(command, walk, link.FarSide(side));
    command.AddOrder(KTActorAction::CrossingStep);
}

void KTElementActor::CrossLinkCorner(KTSequenceElement& command, uint32_t side)
{
    // Into and out of the corner: the human's own steps, by whether the actor stands in a
    // cornered area now; they lead to the middle and then to the far side.
    const KTSectorLink& link = *command.link;
    // Read while the orders are built, before FinishCrossing changes the sector, so both steps are
    // chosen by the area being left.
    const bool inCorner = HasCornerFlag(m_placement.sector);
    AddOrderTo(command, inCorner ? KTActorAction::CornerEnterFromCorner : KTActorAction::CornerEnter,
               link.MiddlePoint());
    command.AddOrder(KTActorAction::CrossingStep);
    AddOrderTo(command, inCorner ? KTActorAction::CornerLeaveFromCorner : KTActorAction::CornerLeave,
               link.FarSide(side));
    command.AddOrder(KTActorAction::CrossingStep);
}

void KTElementActor::CrossLinkTyped(KTSequenceElement& command, uint32_t side, bool /*kindFlag*/)
{
    const KTSectorLink& link = *command.link;
    // The command brings its own action here, where the walking and plain crossings ask
    // SelectAnimationA; both halves use the same one.
    const uint32_t action = static_cast<uint32_t>(command.crossingAction);
    AddCrossingWalk(command, action, link.MiddlePoint());
    command.AddOrder(KTActorAction::CrossingStep);
    AddCrossingWalk(command, action, link.FarSide(side));
    command.AddOrder(KTActorAction::CrossingStep);
}

// Moves the actor from one area to the other at the middle of the link. The order matters: the old
// area is told first, then sector, projection area and placement change, and the new area is told
// last.
void KTElementActor::FinishCrossing(KTSectorLink& link, uint32_t side)
{
    KTEngine* world = KTEngine::Current();
    // Kept because SetArea replaces the placement's sector, and the building test further down
    // still needs the old one.
    KTSector* const left = m_placement.sector;
    const int32_t kind = link.LinkKind();
    // The view follows only a selected player character who leaves a building through a link of
    // kind 8 or 9.
    if (left && (left->kind & KTSectorKind::Building) && (kind == 8 || kind == 9) && world &&
        KTElementKind::IsPlayerCharacter(Kind())) {
        const std::vector<int32_t>& selection = world->Selection();
        if (std::find(selection.begin(), selection.end(), Id()) != selection.end())
            world->CenterViewOn(link.MiddlePoint());
    }
    if (KTSectorMotionArea* area = AsMotionArea(left)) area->OnLeave(this, &link);
    const bool cornered = HasCornerFlag(link.endA.sector) || HasCornerFlag(link.endB.sector);
    const KTMapPosition& far = link.FarSide(side);
    SetArea(far.layer, far.sector);
    // Out of a building (its end A) the actor stands on whatever surface lies at end B.
    if (side == 0 && left && (left->kind & KTSectorKind::Building))
        if (KTSectorMotionArea* outside = AsMotionArea(far.sector))
            m_placement.SetProjectionArea(outside->FindProjectionAreaAt(far));
    if (cornered) {
        // A link with a cornered end also leaves the far point as a pending 2-D position; for the
        // others the second walk order alone brings the actor there.
        pendingPosition = far;
        pending2D = 1;
    }
    m_placement.Update();
    // Cleared before the new area hears of the actor, so OnEnter finds it no longer crossing.
    m_placement.crossingLink = nullptr;
    // An actor passing a link leaves the old area, changes area, then enters the new one: the
    // areas' own enter operation is what makes a building's tenant or counts a PC into a grey
    // zone, so the area left is never told that it is entered.
    if (KTSectorMotionArea* area = AsMotionArea(m_placement.sector)) area->OnEnter(this, &link);
}

// False when the command's target sector is not a motion area, which keeps a WaitForSector action
// running.
bool KTElementActor::AreaLetsProceed(const KTSequenceElement& command)
{
    KTSectorMotionArea* area = AsMotionArea(command.targetPosition.sector);
    return area && area->CanProceed(this, command.link);
}

// Answers true in each doubtful case: no grid, no field 32, an index outside the gates, or a gate
// that is not a door. Only a door found and not closed gives false.
bool KTElementActor::DoorNotOpen(const KTSequenceElement& command)
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    const int32_t index = command.FieldOr(32, -1);
    if (!grid || index < 0 || static_cast<uint32_t>(index) >= grid->Gates().Count()) return true;
    const auto* door = dynamic_cast<const KTDoor*>(grid->Gates().At(static_cast<uint32_t>(index)));
    return !door || door->IsClosed();
}

// Tells each line crossed by this tick's move about the actor: bonds first, in the order in which
// they lead from one projection area to the next, then the other lines by distance.
void KTElementActor::UpdateBonds()
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // Nothing is told for an actor that stayed in place, was knocked down or has moved outside the
    // grid. Only the new point is tested against the bounds.
    const QFGeoPoint2D from = m_placement.previousMapPosition, to = m_placement.mapPosition;
    if (!grid || from == to || Posture() == kFalling || !grid->Bounds().Contains(to)) return;

    KTGridList<KTGridLine> crossed;
    grid->GatherLinesAlongSegment(crossed, m_placement.layer, QFGeoSegment2D(from, to),
                                  KTLineKind::ReportsCrossing);
    std::vector<KTGridLine*> bonds, others;
    for (uint32_t i = 0; i < crossed.Count(); ++i) {
        KTGridLine* line = crossed.At(i);
        if (!line || line->P1() == line->P2()) continue;
        if ((line->kind & KTLineKind::Bond) == 0) {
            others.push_back(line);
            continue;
        }
        // Two bonds are the same if their kinds match and their ends match in either direction.
        const auto same = [line](const KTGridLine* kept) {
            return kept->kind == line->kind && ((kept->P1() == line->P1() && kept->P2() == line->P2()) ||
                                                (kept->P1() == line->P2() && kept->P2() == line->P1()));
        };
        // A duplicate is reported and dropped; kept, it would tell the actor of one crossing
        // twice.
        if (std::any_of(bonds.begin(), bonds.end(), same)) {
            ReportError(false, kSource, __LINE__, "Double bond : (%f,%f) - (%f,%f) !\n",
                        static_cast<double>(line->P1().x), static_cast<double>(line->P1().y),
                        static_cast<double>(line->P2().x), static_cast<double>(line->P2().y));
            continue;
        }
        bonds.push_back(line);
    }

    // A single line needs no ordering. The placement is updated only if that line was a bond.
    if (bonds.size() + others.size() == 1) {
        KTGridLine* line = bonds.empty() ? others.front() : bonds.front();
        line->OnCrossed(this);
        if (!bonds.empty()) m_placement.Update();
        return;
    }
    // The bonds in chain order through the projection areas, from the one the actor stands on.
    KTSightObstacle* area = m_placement.projectionArea;
    // Bonds before index told are done; the rest are searched for one touching the current area.
    // An actor on A with bonds B-C and A-B gathered finds A-B second, swaps it to the front, moves
    // on to B and then takes B-C.
    for (size_t told = 0; told < bonds.size(); ++told) {
        size_t next = told;
        for (size_t j = told; j < bonds.size(); ++j) {
            const auto* bond = dynamic_cast<const KTBond*>(bonds[j]);
            if (bond && (bond->areaA == area || bond->areaB == area)) {
                next = j;
                break;
            }
        }
        // When no remaining bond touches the area, next is still told and the gathered order is
        // used.
        std::swap(bonds[told], bonds[next]);
        if (const auto* bond = dynamic_cast<const KTBond*>(bonds[told]))
            area = bond->areaA == area ? bond->areaB : bond->areaA;
        bonds[told]->OnCrossed(this);
    }
    // One update after the whole chain and before the other lines, which are then told with the
    // placement already brought up to date.
    if (!bonds.empty()) m_placement.Update();
    // The other lines by the distance of their crossing from where the move began.
    const auto distance = [&](const KTGridLine* line) {
        const QFGeoIntersection hit = QFGeoSegment2D(from, to).Intersect(line->segment);
        const QFGeoPoint2D* at = hit.GetPoint();
        // A line without a single crossing point counts as distance 0 and so comes first.
        return at ? (*at - from).LengthSquared(1.0f) : 0.0f;
    };
    // Squared distances are enough for ordering, and lines at equal distance keep the order in
    // which they were gathered.
    std::stable_sort(others.begin(), others.end(),
                     [&](const KTGridLine* a, const KTGridLine* b) { return distance(a) < distance(b); });
    for (KTGridLine* line : others) line->OnCrossed(this);
}

// Compares each script sector's list of occupants with where the actor really is, and tells the
// sector only when the two disagree.
void KTElementActor::UpdateSectorWatchers()
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return;
    for (uint32_t i = 0; i < grid->Sectors().Count(); ++i) {
        KTSector* sector = grid->Sectors().At(static_cast<int32_t>(i));
        if (!sector || (sector->kind & KTSectorKind::Script) == 0) continue;
        auto* watcher = dynamic_cast<KTSectorScript*>(sector);
        if (!watcher) continue;
        bool listed = false;
        for (int32_t k = 0; k < static_cast<int32_t>(watcher->occupants.Count()); ++k)
            if (watcher->occupants.At(k) == Id()) listed = true;
        // One test covers entering (not listed but inside) and leaving (listed but outside). While
        // the list stays unchanged, each further call reports again.
        if (listed != sector->Contains(this)) sector->OnElementCrossed(this);
    }
}

void KTElementActor::SetActionState(uint16_t posture, int32_t newStance)
{
    SetPosture(posture);
    stance = newStance;
}

// Brings a calm stance to a moving one: Running with b, else Walking. A running actor drops to
// Walking only with a. Stances not named here stay as they are.
void KTElementActor::NormaliseStance(bool a, bool b)
{
    switch (stance) {
        case KTStance::Normal:
        case KTStance::Idling:
        case KTStance::Walking:
        case KTStance::HandsUp:
            stance = b ? KTStance::Running : KTStance::Walking;
            break;
        case KTStance::Running:
            if (a) stance = KTStance::Walking;
            break;
        default:
            break;
    }
}

// Ends the current command and makes RunAction answer Running from then on; the command pointer
// itself is left in place.
void KTElementActor::Rest()
{
    dormant = 1;
    if (currentCommand) currentCommand->SetState(KTCommandState::Ended);
}
