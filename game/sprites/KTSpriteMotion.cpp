// The sprite's motion: walking the orders of a movement, jumps and falls, motion targets of
// objects and titbits, and the drawing depth that every movement ends with.

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/IDisplayable.h"
#include "game/app/KTCodes.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPlacementWorld.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTOrder.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sprites/KTSprite.h"

namespace {

// Moves a sprite one tick per call and keeps its placement, animation row and drawing depth in
// step. PlayMotion carries out a walking order, PrepareJump plans a flight that repeated PlayJump
// calls then fly, and FollowMotionTargets works through the placement's own list of targets. They
// share the placement: a new map or world position goes in first, Update brings the rest in line,
// and SetDepth follows because it reads the world y. The returned PlayResult tells the caller
// whether to call again or, at CycleEnd, to go on to the next order.
constexpr const char* kSource = "KTsprite";
constexpr float DepthStep = 0.001f;
constexpr float TurningShare = 0.6f;
constexpr float TurningFloor = 0.7f;
constexpr float FallPerStep = 4.0f;
constexpr float LandingRaise = 0.001f;

// An order plays its animation as a request known by the order's number.
class OrderRequest : public KTAnimationRequest {
public:
    // Only the number is kept, so the request does not depend on the order staying alive.
    // PlayAnimation compares it with lastRequest to tell a new order from a repeated call.
    explicit OrderRequest(const KTOrder& order) : m_serial(order.serial) {}
    int32_t SerialNumber() const override { return m_serial; }

private:
    int32_t m_serial;
};

// PlayMotion takes an exact (0, 0) target as "stay here and animate", so that point cannot serve
// as a walking goal.
bool IsZero(const QFGeoPoint2D& p) { return p.x == 0.0f && p.y == 0.0f; }

// A null order matches nothing, so the last order of a walk needs no test of its own.
bool SameAnimation(const KTOrder* a, const KTOrder& b) { return a && a->animation == b.animation; }

QFVector3 Difference(const KTMotionTarget& t, const QFVector3& from)
{
    return QFVector3(t.x - from.x, t.y - from.y, t.z - from.z);
}

QFVector3 Scaled(const QFVector3& v, float f) { return QFVector3(v.x * f, v.y * f, v.z * f); }

QFVector3 Sum(const QFVector3& a, const QFVector3& b) { return QFVector3(a.x + b.x, a.y + b.y, a.z + b.z); }

}  // namespace

// Without a reference the depth is the world y, so the placement must be up to date. With one it
// lies a step to either side: a reference at 2.0 gives 1.999 or 2.001.
void KTSprite::SetDepth(IDisplayable* reference, bool before)
{
    if (!reference) {
        depth = placement.worldPosition.y;
        return;
    }
    depth = reference->GetDepth() + (before ? -DepthStep : DepthStep);
}

// The distance multiplies mapMotionVector as it stands, so a zeroed vector moves nothing whatever
// the distance.
void KTSprite::MoveAlongHeading(float distance)
{
    placement.SetMapPoint(placement.mapPosition + distance * placement.mapMotionVector);
}

// Plays one tick of an order. The first call for a serial number sets up target, heading and end
// mark; later calls only step the clock and move. Distance comes from the frame table and is added
// when a frame begins, so the feet and the ground stay matched. Way kinds can finish their
// animation cycle after arriving, while the other kinds end as soon as a moving frame reaches the
// target.
uint32_t KTSprite::PlayMotion(KTOrder& order, KTOrder* next, uint32_t id, uint32_t kind, float factor,
                              uint32_t mode, bool restart)
{
    KTPositionInterface& p = placement;
    if (IsZero(order.target)) {
        const OrderRequest request(order);
        return PlayAnimation(&request, id, PlayMode::Loop);
    }
    const bool onWay = kind == WayKind || kind == WayNoAimKind;
    if (IsWorldFrozen()) return PlayResult::Running;
    id = Substituted(id);
    const uint16_t first = FirstRow(id);
    if (first == KTNoRow) {
        ReportError(true, kSource, __LINE__, "Trying to play non-existing animation %u of sprite %s", id,
                    name.c_str());
        return PlayResult::Running;
    }
    KTSequenceElement* movement = order.movement;
    uint32_t result = PlayResult::Running;
    if (order.serial != lastRequest) {
        ComputeEndMark(id);
        if (restart) SetToEnd(false);
        lastRequest = order.serial;
        result = PlayResult::Started;
        // A non-way order that already stands on its target ends at once, before any motion field
        // is touched. It still selects its row and animation, so the figure shows the right
        // picture.
        if (!onWay && order.target == p.mapPosition) {
            row = first + static_cast<uint32_t>(p.direction);
            SelectAnimation(id, mode);
            ReleaseRowFrames();
            return PlayResult::CycleEnd;
        }
        p.targetPoint = order.target;
        p.motionFlags = 0;
        p.arrivalThreshold = order.arrivalDistance;
        p.groundMeasure =
            movement && (movement->Flags() & KTSequenceElementMovement::StopWithinReachFlag) ? 1 : 0;
        p.directionOffset = order.directionOffset;
        p.UpdateHeading(kind != WayNoAimKind);
        p.targetElement = order.targetElement;
        p.ResetBlocked();
        // When the next order plays the same animation the placement also learns the goal after
        // this one; otherwise sweepArrival is cleared so that a goal from an earlier order is not
        // used.
        if (SameAnimation(next, order)) {
            p.sweepGoal = next->target;
            p.sweepArrival = 1;
        } else {
            p.sweepArrival = 0;
        }
    }

    // The direction can change between calls, so the row is worked out anew each time, and before
    // SelectAnimation, which reads the frame count of that row.
    row = first + static_cast<uint32_t>(p.direction);
    SelectAnimation(id, mode);
    bool stepped = factor == 1.0f ? StepFrame(mode) : StepFrameScaled(factor, mode);
    const auto frameStep = [this]() -> float {
        // The table value is read as signed 16 bits, so a frame may step backwards. A row or frame
        // out of range gives no movement.
        if (row >= RowCount() || frame >= GetFrameCount(row)) return 0.0f;
        return static_cast<float>(static_cast<int16_t>(GetFrameStep(row, frame)));
    };
    float d = 0.0f;
    if (tick == 0) d = frameStep() * (kind == DoubleStepKind ? 2.0f : 1.0f);
    if (kind == DoubleStepKind) {
        if (StepFrame(mode)) stepped = true;
        if (tick == 0) d = 2.0f * (frameStep() + d);
    }
    d *= factor;

    if (d != 0.0f) {
        // While the figure still turns, a TurnStepKind order doubles its distance and skips a
        // frame further; the others keep 0.6 of it. The floor then applies to both: a step of 5
        // becomes 3, but a step of 1 becomes 0.6 and is raised to 0.7.
        if (p.direction != p.targetDirection) {
            if (kind == TurnStepKind) {
                d *= 2.0f;
                StepFrame(mode);
            } else {
                d *= TurningShare;
            }
            d = std::max(d, TurningFloor);
        }
        KTPlacementWorld* world = KTPlacementWorld::Current();
        KTPlacementElement* actor = movement && world ? world->FindElement(movement->ActorId()) : nullptr;
        // Avoiding others needs a movement whose actor is found in the world, with the feature on
        // for both placement and actor. Failing that, the sprite goes straight along its heading.
        if (p.anticollisionEnabled && actor && actor->AnticollisionByte() != 0 &&
            kind != NoAnticollisionKind && kind != NoAnticollisionKind2) {
            bool entered = false;
            p.ComputeAnticollisionStep(*actor, d, entered);
            // A walker blocked too long leaves here, so the caller gets MotionBlocked instead of a
            // result that would keep the order running.
            if (p.IsBlockedTooLong()) {
                p.Update();
                ReportError(false, kSource, __LINE__, "CARAMBA ! Anticollision error : Blocked (%f,%f) !",
                            static_cast<double>(p.mapPosition.x), static_cast<double>(p.mapPosition.y));
                return MotionBlocked;
            }
        } else {
            MoveAlongHeading(d);
        }
        p.Update();
        SetDepth();
        // A frame of duration 3 shows ticks 0 to 3, which is four ticks, hence the one added to
        // the duration. An invalid frame counts as one tick.
        const uint16_t duration =
            row < RowCount() && frame < GetFrameCount(row) ? GetFrameDuration(row, frame) : 0;
        p.SetMotionVector(d, static_cast<uint16_t>(duration + 1));
    }
    if (frame == endMarkFrame && tick == endMarkTick && result != PlayResult::Started)
        result = PlayResult::Done;

    // Where the walk stops exactly on its target unless it stops within reach of it.
    const auto settle = [&]() {
        // A detour's point is not the real target, and a positive threshold allows stopping short,
        // so neither is snapped. Otherwise the snap removes the last step's overshoot.
        if (!p.detour && p.arrivalThreshold == 0.0f) {
            p.SetMapPoint(p.targetPoint);
            p.Update();
            SetDepth();
        }
    };
    if (onWay) {
        const bool arrived = p.HasReachedTarget();
        // The test for a nonzero vector keeps the arrival from being handled again once the vector
        // is cleared. Only a next order with the same animation ends the order here; any other
        // waits for the cycle to finish, so the step is not cut off.
        if (arrived && d != 0.0f && !IsZero(p.mapMotionVector)) {
            p.mapMotionVector = QFGeoVector2D(0, 0);
            p.worldMotionVector = QFVector3(0, 0, 0);
            p.motionFlags = KTMotionValid::All;
            settle();
            if (SameAnimation(next, order)) result = PlayResult::CycleEnd;
        }
        if (stepped && !arrived) {
            // At a cycle end the walk hands over to the next order that plays something else.
            const uint32_t n = movement ? movement->OrderCount() : 0;
            uint32_t position = 0;
            // Entry 0 is taken as the order being played. The first later one with another
            // animation and a real target is sought, and 0 means none was found.
            for (uint32_t i = 1; i < n && position == 0; ++i) {
                const KTOrder& o = movement->OrderAt(i);
                if (o.animation != order.animation && !IsZero(o.target)) position = i;
            }
            // With nothing else to play, all later orders go; removing index 1 each time works
            // because the rest move up.
            if (position == 0) {
                for (uint32_t i = 1; i < n; ++i) movement->RemoveOrderAt(1);
            } else {
                // The copy keeps the current target but takes the later animation, and goes in
                // just before that later order. Walk A, walk B, stop C becomes walk A, walk B,
                // stop A, stop C.
                const uint32_t animationOfNext = movement->OrderAt(position).animation;
                auto copy = std::make_unique<KTOrder>(order);
                copy->animation = animationOfNext;
                movement->InsertOrderAt(std::move(copy), position);
            }
            result = PlayResult::CycleEnd;
        } else if (stepped) {
            result = PlayResult::CycleEnd;
        }
        return result;
    }
    if (d != 0.0f && p.HasReachedTarget()) {
        settle();
        return PlayResult::CycleEnd;
    }
    p.Update();
    return result;
}

// Plans a straight flight in world coordinates from the current position and stores where it ends.
// Nothing moves yet: PlayJump adds the vector once per call and takes over layer, sector and
// destination at the end.
void KTSprite::PrepareJump(uint32_t id, const KTMapPosition& target, const QFGeoVector2D* offset,
                           const QFGeoBoundingBox2D& shape, uint32_t countMode)
{
    KTPositionInterface& p = placement;
    const QFGeoPoint2D from(target.x, target.y);
    QFGeoPoint2D landing = from;
    if (offset && grid) {
        const auto isFree = [&](float share, QFGeoPoint2D& out) {
            out = from + share * *offset;
            return grid->IsAreaFreeAt(from, out, target.layer, shape);
        };
        QFGeoPoint2D probe, better;
        bool found = true;
        // The longest free share of the offset is sought in at most three tests. For an offset of
        // 40 that is 40, else 20 and then 30, else 10; if all fail the jump lands on the target
        // itself.
        if (!isFree(1.0f, probe)) {
            if (isFree(0.5f, probe)) {
                if (isFree(0.75f, better)) probe = better;
            } else if (!isFree(0.25f, probe)) {
                found = false;
            }
        }
        // A free spot outside the target's sector is dropped, since the sector stored for landing
        // would not hold it.
        if (found && target.sector && target.sector->ContainsPoint(probe)) landing = probe;
    }

    KTSightObstacle* area = nullptr;
    if (const auto* motionArea = dynamic_cast<const KTSectorMotionArea*>(target.sector))
        area = motionArea->FindProjectionAreaAt(landing);
    p.SetProjectionArea(area);
    QFVector3 jumpTarget(landing.x, landing.y, 0.0f);
    if (area) {
        const QFTriangle& plane = area->topPlane;
        // World y is map y plus height, so the height appears on both sides of z = a*x + b*(y + z)
        // + c; solving for z gives the divisor. With a = 0, b = 0.5, c = 10 and y = 100, z is 60 /
        // 0.5 = 120, and world y is 220.
        const float z = (landing.y * plane.b + landing.x * plane.a + plane.c) / (1.0f - plane.b);
        jumpTarget = QFVector3(landing.x, landing.y + z, z);
    }

    int64_t steps = 0;
    if (countMode == 0) {
        // One step for the starting call, then duration + 1 for each frame but the last, where
        // PlayJump stops the motion. Durations 2, 3 and 5 give 1 + 3 + 4 = 8.
        steps = 1;
        const uint16_t r = FirstRow(id);
        if (r != KTNoRow && r < RowCount()) {
            const uint32_t count = GetFrameCount(r);
            for (uint32_t f = 0; f + 1 < count; ++f) steps += GetFrameDuration(r, f) + 1;
        }
    } else {
        // A drop of 42 gives 10 steps of about 4.2, because the count is cut to a whole number and
        // the height is then shared evenly.
        steps = static_cast<int64_t>((p.worldPosition.z - jumpTarget.z) / FallPerStep);
    }
    // A climb counted in falling steps gives no steps at all: it lands in one.
    if (steps < 1) steps = 1;
    if (countMode != 0) jumpSteps = static_cast<int32_t>(steps);

    const float n = static_cast<float>(steps);
    const QFVector3& at = p.worldPosition;
    p.worldMotionVector =
        QFVector3((jumpTarget.x - at.x) / n, (jumpTarget.y - at.y) / n, (jumpTarget.z - at.z) / n);
    p.destination = jumpTarget;
    p.motionFlags = 0;
    p.destinationLayer = target.layer;
    p.destinationSector = target.sector;
}

// Flies one step of a jump planned by PrepareJump. Set countSteps only if the jump was prepared
// with a nonzero countMode, since only then is jumpSteps filled.
uint32_t KTSprite::PlayJump(const KTAnimationRequest* request, uint32_t id, uint32_t mode, bool countSteps,
                            bool restart)
{
    KTPositionInterface& p = placement;
    // Starting again: the animation counts as not yet current for the new request.
    if (restart && request && request->SerialNumber() != lastRequest) animation = KTNoAnimation;
    uint32_t r = PlayAnimation(request, id, mode);
    const uint32_t count = row < RowCount() ? GetFrameCount(row) : 0;
    // The last frame is the landing pose, so the flight stops as it begins, and the addition below
    // then changes nothing.
    if (tick == 0 && count > 0 && frame == count - 1) {
        p.motionFlags = KTMotionValid::World;
        p.worldMotionVector = QFVector3(0, 0, 0);
    }
    p.motionFlags |= KTMotionValid::World;
    p.worldPosition = Sum(p.worldPosition, p.worldMotionVector);
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    SetDepth();
    // The counter overrides the animation's own result, so a fall ends when its steps run out even
    // if the animation loops.
    if (countSteps && --jumpSteps <= 0) r = PlayResult::CycleEnd;
    if (r == PlayResult::Started) {
        p.anticollisionEnabled = 0;
        p.sweepArrival = 0;
        p.detour = 0;
    }
    // Landing sets the stored destination exactly, which removes the rounding gathered over the
    // steps, and turns anticollision back on after the start switched it off.
    if (r == PlayResult::CycleEnd) {
        ReleaseRowFrames();
        p.anticollisionEnabled = 1;
        p.layer = p.destinationLayer;
        p.sector = p.destinationSector;
        p.worldPosition = p.destination;
        p.placementFlags = KTPlacementValid::World;
        p.motionFlags = KTMotionValid::World;
        p.worldMotionVector = QFVector3(0, 0, 0);
        p.Update();
        SetDepth();
    }
    return r;
}

// Follows the target list, one step per call. The World motion flag marks a target as under way,
// so it must be clear when a new list begins or the first aim is skipped. Each target is reached
// by the steps it asks for: 3 steps over a distance of 9 move 3 per call.
uint32_t KTSprite::FollowMotionTargets(uint32_t id, uint32_t finalId, uint32_t mode, bool face)
{
    KTPositionInterface& p = placement;
    std::vector<KTMotionTarget>& list = p.motionTargets;
    p.previousWorldPosition = p.worldPosition;
    p.previousMapPosition = p.mapPosition;
    const auto setRow = [this]() {
        const uint16_t first = FirstRow(animation);
        if (first != KTNoRow) row = first + static_cast<uint32_t>(placement.direction);
    };
    // Zero or negative steps leave the vector whole, so such a target is reached in a single call.
    const auto aim = [&](const KTMotionTarget& t, int32_t divisorFrom) {
        QFVector3 v = Difference(t, p.worldPosition);
        if (t.steps > divisorFrom) v = Scaled(v, 1.0f / static_cast<float>(t.steps));
        p.motionFlags = KTMotionValid::World;
        p.worldMotionVector = v;
        p.material = t.sound;
        if (face) {
            const auto direction =
                static_cast<int32_t>(QFGeoPoint2D(v.x, v.y).Sector16(KTPositionInterface::GroundFactor));
            p.direction = p.targetDirection = direction;
        }
    };
    if (list.empty()) {
        if (finalId != KTNoAnimation) SetAnimation(finalId, -1);
        StepFrame(mode);
        p.motionFlags &= ~KTMotionValid::World;
        return PlayResult::CycleEnd;
    }
    if (p.motionFlags & KTMotionValid::World) {
        // The last target has used up its steps, so this extra call lands exactly on it, slightly
        // raised, and clears list and flag together.
        if (list.front().steps < 1 && list.size() == 1) {
            const KTMotionTarget t = list.front();
            if (finalId != KTNoAnimation) SetAnimation(finalId, 0);
            p.worldPosition = QFVector3(t.x, t.y, t.z + LandingRaise);
            p.placementFlags = KTPlacementValid::World;
            p.Update();
            SetDepth();
            p.material = t.sound;
            p.motionFlags &= ~KTMotionValid::World;
            list.clear();
            return PlayResult::CycleEnd;
        }
        // Aiming at the next target starts from where the sprite now stands, so small errors do
        // not carry over.
        if (list.front().steps < 1) {
            list.erase(list.begin());
            aim(list.front(), 1);
        }
    } else {
        aim(list.front(), 0);
        if (id != KTNoAnimation) SetAnimation(id, -1);
        setRow();
    }
    --list.front().steps;
    p.worldPosition = Sum(p.worldPosition, p.worldMotionVector);
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    SetDepth();
    setRow();
    StepFrame(mode);
    return PlayResult::Running;
}

// With recompute, the map position is taken as the valid one and the rest is derived from it
// before the depth is set.
void KTSprite::SetHeightOffset(IDisplayable* reference, bool recompute)
{
    if (recompute) {
        placement.placementFlags = KTPlacementValid::Map;
        placement.Update();
    }
    SetDepth(reference, false);
}

// Zero ticks count as one, so the motion is never spread over no time.
void KTSprite::ComputeMotionStep(float distance, uint16_t ticks)
{
    placement.UpdateHeading(false);
    placement.SetMotionVector(distance, ticks == 0 ? 1 : ticks);
}

uint32_t KTSprite::StartAnimationOnPath(const KTAnimationRequest* request, uint32_t id, uint32_t mode)
{
    return PlayAnimation(request, id, mode);
}

// Only notes the id; the running animation, frame and tick stay as they are.
void KTSprite::QueueAnimation(uint32_t id) { m_queuedAnimation = id; }

void KTSprite::CancelAnimation() { m_queuedAnimation = KTNoAnimation; }
