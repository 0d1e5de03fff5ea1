// The sprite's clock: choosing animations, stepping frame and tick by the play modes, end marks,
// substitutions, frame sounds and turning.

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteWorld.h"

namespace {

// Runs the sprite's animation clock, which is the row, frame and tick that pick the picture shown.
// PlayAnimation and the Advance methods settle the row from animation and direction or use the
// current one, then step through StepFrame or StepFrameScaled into StepLoop, where the play modes
// differ. Each frame lasts its duration plus one tick, and a step answers true at the end of a
// cycle. The row has to be set before SelectAnimation or a step, because both read that row's
// frames. A frozen world stops the clock but not the direct setters.
constexpr const char* kSource = "KTsprite";

// A duration scaled by the factor and cut to 16 bits as the scaled clock counts it.
uint16_t ScaledDuration(uint16_t duration, float factor)
{
    // Fractions are dropped, so 5 * 0.5 gives 2. The tests come before the cast because converting
    // NaN, a negative or a too large float is undefined; between them the low 16 bits remain, so
    // 70000 gives 4464.
    const float scaled = static_cast<float>(duration) * factor;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 4294967296.0f) return 0xFFFF;
    return static_cast<uint16_t>(static_cast<uint32_t>(scaled));
}

}  // namespace

bool KTSprite::IsWorldFrozen()
{
    // Without a current world the clock runs.
    const KTSpriteWorld* world = KTSpriteWorld::Current();
    return world && world->IsFrozen();
}

// Direction -1 keeps the present heading; any other value is cut to 0 to 15 and also becomes the
// target direction, so no turn is left over. Setting the same id again changes the row but keeps
// frame and tick, so the animation runs on smoothly.
bool KTSprite::SetAnimation(uint32_t id, int32_t direction)
{
    const uint16_t first = FirstRow(id);
    if (first == KTNoRow) return RefuseAnimation(id, "SetAnimation");
    if (direction != -1) {
        placement.direction = direction & 15;
        placement.targetDirection = direction & 15;
    }
    row = first + static_cast<uint32_t>(placement.direction);
    if (id != animation) {
        animation = id;
        frame = 0;
        tick = 0;
    }
    return true;
}

// Changes the animation only if the id differs, and places the clock where the mode begins: the
// key frame, the last frame for modes that hold it or run backwards, otherwise the first. False
// means that the clock was left alone, which PlayAnimation uses to tell a start from a
// continuation.
bool KTSprite::SelectAnimation(uint32_t id, uint32_t mode)
{
    if (id == animation) return false;
    animation = id;
    const uint32_t count = RowCount() > row ? GetFrameCount(row) : 0;
    switch (mode) {
        case PlayMode::FromKeyFrame: {
            const uint16_t first = FirstRow(id);
            frame = first != KTNoRow && first < RowCount() ? GetKeyFrame(first) : 0;
            tick = Restarted;
            break;
        }
        case PlayMode::Frozen:
            frame = 0;
            tick = 0;
            break;
        case PlayMode::HoldLast:
        case PlayMode::Backwards:
            frame = count > 0 ? count - 1 : 0;
            tick = Restarted;
            break;
        default:
            // Modes above 10 keep frame and tick.
            if (mode <= PlayMode::HoldFirst) {
                frame = 0;
                tick = Restarted;
            }
            break;
    }
    placement.stepVector = QFVector3(0, 0, 0);
    return true;
}

// Picks the frame and tick at which PlayAnimation reports Done. Normally that is the first tick of
// the key frame; the other cases move it where that moment would come at the very start or in the
// last frame. Frame 0xFFFF means no mark.
void KTSprite::ComputeEndMark(uint32_t id)
{
    const uint16_t first = FirstRow(id);
    if (first == KTNoRow || first >= RowCount()) {
        endMarkFrame = 0xFFFF;
        endMarkTick = 0;
        return;
    }
    const KTAnimationRow& r = Row(first);
    const uint32_t n = r.FrameCount();
    const uint32_t k = r.keyFrame;
    endMarkFrame = k;
    endMarkTick = 0;
    if (n == 0) {
        endMarkFrame = 0xFFFF;
    } else if (n == 1 && r.durations[0] <= 1) {
        endMarkFrame = UnreachedFrame;
        endMarkTick = UnreachedTick;
    } else if (k == 0) {
        // A mark on tick 0 of frame 0 would be met as soon as the animation begins, so it moves
        // one tick on. If frame 0 lasts just one tick, that is the start of frame 1, which exists
        // because short single frames were handled above.
        if (r.durations[0] == 0)
            endMarkFrame = 1;
        else
            endMarkTick = 1;
    } else if (k >= n - 1) {
        // One frame has no frame before its last to end on.
        if (k > 1 && n >= 2) {
            // The mark falls on the last tick before the final frame: with 5 frames, key frame 4
            // and a duration of 2 for frame 3, it is frame 3, tick 2.
            endMarkFrame = n - 2;
            endMarkTick = r.durations[n - 2];
        } else {
            endMarkFrame = 0xFFFF;
        }
    }
}

// Moves the clock one step within the current row and tells whether the cycle has ended. The row
// must exist and have frames, which both callers check, since n - 1 would wrap at zero.
bool KTSprite::StepLoop(uint32_t mode, float factor, bool scaled)
{
    const KTAnimationRow& r = Row(row);
    const uint32_t n = r.FrameCount();
    // A row shorter than the frame (another direction's row) starts again at its first.
    if (frame >= n) frame = 0;
    auto duration = [&](uint32_t f) {
        return scaled ? ScaledDuration(r.durations[f], factor) : r.durations[f];
    };
    auto advance = [&](uint32_t by) {
        ++tick;
        if (tick > duration(frame)) {
            tick = 0;
            frame += by;
            if (frame >= n) frame = 0;
        }
    };
    auto lastTickOf = [&](uint32_t f) {
        const uint16_t d = duration(f);
        return tick == d || d == 0 || (scaled && r.durations[f] == 0);
    };

    switch (mode) {
        case PlayMode::Loop:
        case PlayMode::FromKeyFrame:
            advance(1);
            // The end is reported on the last tick of the last frame, before the wrap, so the
            // caller can switch without frame 0 showing again.
            return frame == n - 1 && lastTickOf(frame);
        case PlayMode::LoopEndless:
            advance(1);
            return false;
        case PlayMode::FramePerStep:
            tick = 0;
            // Here the end is reported after the wrap, with frame 0 already current.
            if (++frame >= n) {
                frame = 0;
                return true;
            }
            return false;
        case PlayMode::Pairs:
            advance(2);
            // With 8 frames the clock visits 0, 2, 4 and 6, so the cycle ends on frame 6, not 7.
            return n >= 2 && frame == n - 2 && tick == duration(frame);
        case PlayMode::RandomWait:
            // The draw is made only at the start of frame 0; once it succeeds the row plays
            // through to its start again.
            if (frame == 0 && tick == 0 && QFRandom() >= WaitChance) return false;
            advance(1);
            return false;
        case PlayMode::OnceHold:
            if (frame + 1 < n) advance(1);
            return false;
        case PlayMode::HoldFirst:
            frame = 0;
            return false;
        case PlayMode::HoldLast:
            frame = n - 1;
            return false;
        case PlayMode::Backwards:
            ++tick;
            if (tick > duration(frame)) {
                tick = 0;
                --frame;
                // Stepping back from frame 0 wraps the unsigned number round, and both tests send
                // it to the last frame.
                if (static_cast<int16_t>(frame) < 0 || frame >= n) frame = n - 1;
            }
            return frame == 0 && lastTickOf(0);
        case PlayMode::PairsOnceHold:
            // Stops on the last frame a pair step can reach: frame 6 for both 7 and 8 frames.
            if (frame + 2 < n) advance(2);
            return false;
        default:  // frozen, and modes no caller has
            return false;
    }
}

bool KTSprite::StepFrame(uint32_t mode)
{
    if (IsWorldFrozen()) return false;
    if (row >= RowCount() || GetFrameCount(row) == 0) return false;
    return StepLoop(mode, 1.0f, false);
}

// Other modes do not move at all here, so a scaled call needs one of these two.
bool KTSprite::StepFrameScaled(float factor, uint32_t mode)
{
    if (IsWorldFrozen()) return false;
    if (mode != PlayMode::Loop && mode != PlayMode::FromKeyFrame) return false;
    if (row >= RowCount() || GetFrameCount(row) == 0) return false;
    return StepLoop(mode, factor, true);
}

// Steps the current animation without a request or substitution. Done comes from the key frame
// itself, not from the end mark.
uint32_t KTSprite::AdvanceAnimation(uint32_t mode)
{
    if (IsWorldFrozen()) return PlayResult::Running;
    const uint16_t first = FirstRow(animation);
    if (first == KTNoRow) {
        RefuseAnimation(animation, "AdvanceAnimation");
        return PlayResult::Running;
    }
    row = first + static_cast<uint32_t>(placement.direction);
    if (StepFrame(mode)) return PlayResult::CycleEnd;
    if (row < RowCount() && tick == 0 && frame == GetKeyFrame(row)) return PlayResult::Done;
    return PlayResult::Running;
}

// Uses the row as it stands, so a changed direction must already be in it.
uint32_t KTSprite::AdvanceAnimationBy(float factor, uint32_t mode)
{
    if (IsWorldFrozen()) return PlayResult::Running;
    if (StepFrameScaled(factor, mode)) {
        ReleaseRowFrames();
        return PlayResult::CycleEnd;
    }
    if (row < RowCount() && tick == 0 && frame == GetKeyFrame(row)) return PlayResult::Done;
    return PlayResult::Running;
}

// Plays one tick of an animation for a request. A new serial number recomputes the end mark, but
// the result is Started only if the animation changes too; the same animation simply runs on. On a
// start the clock is not stepped, so the first frame is not shortened. CycleEnd outranks Done when
// both fall on the same tick.
uint32_t KTSprite::PlayAnimation(const KTAnimationRequest* request, uint32_t id, uint32_t mode)
{
    if (IsWorldFrozen()) return PlayResult::Running;
    id = Substituted(id);
    const uint16_t first = FirstRow(id);
    if (first == KTNoRow) {
        ReportError(true, kSource, __LINE__, "Trying to play non-existing animation %i of sprite %s",
                    static_cast<int>(static_cast<uint16_t>(id)), name.c_str());
        return PlayResult::Running;
    }
    row = first + static_cast<uint32_t>(placement.direction);
    uint32_t result = PlayResult::Running;
    if (request && request->SerialNumber() != lastRequest) {
        lastRequest = request->SerialNumber();
        ComputeEndMark(id);
        if (SelectAnimation(id, mode)) result = PlayResult::Started;
    } else {
        SelectAnimation(id, mode);
    }
    bool cycleEnd = false;
    if (result != PlayResult::Started) cycleEnd = StepFrame(mode);
    if (frame == endMarkFrame && tick == endMarkTick) result = PlayResult::Done;
    if (cycleEnd) {
        ReleaseRowFrames();
        result = PlayResult::CycleEnd;
    }
    return result;
}

bool KTSprite::SetToEnd(bool last)
{
    const uint32_t count = row < RowCount() ? GetFrameCount(row) : 0;
    frame = last && count > 0 ? count - 1 : 0;
    tick = Restarted;
    return true;
}

// The replacement list is searched too, so a replaced animation can be replaced again: after 5 to
// 9, a call with 9 and 12 leaves the pair 5 to 12 and adds none for 9.
void KTSprite::SubstituteAnimation(uint32_t replaced, uint32_t replacement)
{
    int32_t at = replacedIds.Count() ? replacedIds.Find(replaced, 1) : -1;
    if (at < 0 && replacementIds.Count()) at = replacementIds.Find(replaced, 1);
    if (at < 0) {
        replacedIds.Append(replaced);
        replacementIds.Append(replacement);
        return;
    }
    replacementIds.At(at) = replacement;
}

void KTSprite::RemoveSubstitution(uint32_t replaced)
{
    if (!replacedIds.Count()) return;
    const int32_t at = replacedIds.Find(replaced, 1);
    if (at < 0) return;
    // The two lists are paired by index, so both must lose the same entry.
    replacedIds.RemoveAt(at);
    replacementIds.RemoveAt(at);
}

// One lookup only: the answer is not looked up again, so a cycle of substitutions cannot hang.
uint32_t KTSprite::Substituted(uint32_t id)
{
    if (!replacedIds.Count()) return id;
    const int32_t at = replacedIds.Find(id, 1);
    return at < 0 ? id : replacementIds.At(at);
}

// A sound is reported once at a frame's first tick. Asking again on that tick gives 0, and asking
// on a later tick clears the memory, so the next frame may repeat the same sound.
uint16_t KTSprite::GetFrameSoundEvent()
{
    if (tick != 0 || !IsInTable(row, frame)) {
        lastFrameSound = 0;
        return 0;
    }
    const uint16_t sound = GetFrameSound(row, frame);
    if (sound == lastFrameSound) return 0;
    lastFrameSound = sound;
    return sound;
}

bool KTSprite::ReleaseRowFrames()
{
    if (!frameHolder || row >= RowCount()) return true;
    // FetchRowFrames walks the same list with the same test, so both treat the same frames;
    // numbers beyond the holder are skipped.
    for (uint32_t number : Row(row).frames)
        if (number < frameHolder->FrameCount()) frameHolder->ReleaseFrame(number);
    return true;
}

void KTSprite::FetchRowFrames()
{
    if (!frameHolder || row >= RowCount()) return;
    for (uint32_t number : Row(row).frames)
        if (number < frameHolder->FrameCount()) frameHolder->FetchFrame(number);
}

bool KTSprite::TurnTowardsTarget()
{
    if (!placement.TurnTowardsTarget()) return false;
    const uint16_t first = FirstRow(animation);
    // The turn changes only the placement, so the row has to follow or the old direction stays on
    // screen.
    if (first != KTNoRow) row = first + static_cast<uint32_t>(placement.direction);
    return true;
}

bool KTSprite::TurnTowardsTargetFast()
{
    if (!placement.TurnTowardsTargetFast()) return false;
    const uint16_t first = FirstRow(animation);
    if (first != KTNoRow) row = first + static_cast<uint32_t>(placement.direction);
    return true;
}
