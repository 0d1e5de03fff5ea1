// The human's actions on other characters and on its own body: knocked down, falling and getting
// up, the death fall, lifting, carrying and putting down a body, tying up, chloroforming,
// handcuffing, reviving, treating, bribing, disarming, facing a partner, and the actions on an
// object partner. They run in the human's action running (KTElementActorHumanActions.cpp) with
// its protocol: the answers are the sprite's, and the action takes effect on the event frame.
//
// The partner is the other element of the current command, named by id and looked up through
// the world on every tick: between two ticks it may leave the world or be lifted by another.

#include <algorithm>
#include <cmath>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {

namespace AS = KTActionStatus;
using Code = int32_t;

// A partner is within reach nearer than 50 units (squared map distance, y unweighted).
constexpr float kReach2 = 2500.0f;
// A halted partner's current action is stopped for this level.
constexpr uint32_t kHaltLevel = 8;
// The hand actions the partner actions play, standing and crouched.
constexpr uint32_t kStandingHand = 405;
constexpr uint32_t kCrouchedHand = 406;
// What a chloroformed partner plays while it sinks, and a partner turned to be handcuffed.
constexpr uint32_t kChloroformedAnimation = 412;
constexpr uint32_t kHandcuffedAnimation = 433;
// A treatment takes the whole stun meter off.
constexpr int32_t kTreatStun = 300;
// The voice lines of a handcuffing and of a bribe.
constexpr int32_t kHandcuffVoiceLine = 10;
constexpr int32_t kBribeVoiceLine = 8;
// A partner turned towards and talked to earns a player character a charisma point.
constexpr int32_t kTalkSkill = static_cast<int32_t>(KTSkill::Charisma);
constexpr int32_t kTalkPoints = 1;
// A target opened by hand.
constexpr int32_t kOpenActivation = 2;
// A sliding body bumps a standing character ahead of it nearer than 15 units: a small blow
// that pushes.
constexpr float kBumpReach = 15.0f;
constexpr int32_t kBumpDamage = 3;
constexpr float kBumpKnockback = 10.0f;
constexpr int32_t kDamageGroup = 1;

// The codes of the actions on others.
constexpr Code kKnockdown = 370, kKnockdownCrouched = 371, kFall = 372, kGetUp = 378;
constexpr Code kTie = 390, kChloroform = 392, kLift = 393, kPutDown = 394;
constexpr Code kCarryStart = 396, kCarryStop = 397, kCarryWalk = 398;
constexpr Code kDeathFall = 455;
constexpr Code kRevive = 620, kActivate = 621, kBribe = 622, kFaceEachOther = 623, kUseObject = 624;
constexpr Code kHandcuffStanding = 625, kTreatStanding = 626, kTreatKneeling = 627;
constexpr Code kHandcuffLying = 641, kDisarm = 642;
// These only loop: RunActionOnOthers plays them and answers Running on every tick, so they never
// finish by themselves.
constexpr Code kLyingLoops[] = {373, 374, 377, 381, 385, 395, 435, 438};

// The carried form of a lying posture; any other posture is kept.
uint16_t CarriedForm(uint16_t posture)
{
    // The numbers 11 and 12 are the ones BodyVariant tests later, so the two functions have to
    // change together.
    switch (posture) {
        case KTHumanPosture::Unconscious:
            return 9;
        case KTHumanPosture::Tied:
            return 11;
        case KTHumanPosture::Handcuffed:
            return 12;
        case KTHumanPosture::Dead:
            return 10;
        default:
            return posture;
    }
}

// The variant of a carrier's animation that the body plays, by the body's posture: tied,
// handcuffed, or any other.
uint32_t BodyVariant(uint16_t bodyPosture, uint32_t tied, uint32_t handcuffed, uint32_t other)
{
    // For putting down, BodyVariant(posture, 384, 437, 380) gives 384 for posture 11 and 437 for
    // 12. Postures 9 and 10, the unconscious and the dead, share 380.
    return bodyPosture == 11 ? tied : bodyPosture == 12 ? handcuffed : other;
}

// An order plays its animation as a request known by the order's number, as in the other
// actions.
class OrderRequest : public KTAnimationRequest {
public:
    // Only the number is copied, so the request does not depend on the order's lifetime. A new
    // request is built on every tick; the equal number ties it to the one before.
    explicit OrderRequest(const KTOrder& order) : m_serial(order.serial) {}
    int32_t SerialNumber() const override { return m_serial; }

private:
    int32_t m_serial;
};

// Finds any kind of element, not just humans, so it also serves the actions on objects. Null for
// no world, a negative id, an unknown id, or something without an element form.
KTElement* FindPlacedElement(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    KTWorldElement* found = world && id >= 0 ? world->FindById(id) : nullptr;
    return found ? found->AsElement() : nullptr;
}

const KTObjectProfile* ProfileOf(int32_t id)
{
    const KTElement* element = FindPlacedElement(id);
    return element ? element->GetObjectProfile() : nullptr;
}

// The first carried object of the money profile, -1 for none.
int32_t FindMoney(const KTStateHuman* record)
{
    // The id is parsed once, on the first call, and kept for later ones.
    static const uint32_t money = KTProfileManager::ParseProfileId("MONY");
    if (!record) return -1;
    // An item that has left the world has no profile and is passed over.
    for (int32_t item : record->GetItems())
        if (const KTObjectProfile* profile = ProfileOf(item); profile && profile->id == money) return item;
    return -1;
}

void SendAIEvent(KTElementActorHuman& human, int32_t event)
{
    // Only an NPC has an AI to tell; for a player character the event is dropped.
    if (auto* npc = dynamic_cast<KTElementActorNPC*>(&human)) npc->AI().SendEvent(event);
}

}  // namespace

bool KTElementActorHuman::IsActionOnOthers(int32_t code)
{
    // The codes accepted here are those RunActionOnOthers handles itself. A new code has to be
    // entered in both, since that function passes unknown ones on to KTElementActor::RunAction.
    for (Code loop : kLyingLoops)
        if (code == loop) return true;
    switch (code) {
        case kKnockdown:
        case kKnockdownCrouched:
        case kFall:
        case kGetUp:
        case kTie:
        case kChloroform:
        case kLift:
        case kPutDown:
        case kCarryStart:
        case kCarryStop:
        case kCarryWalk:
        case kDeathFall:
        case kRevive:
        case kActivate:
        case kBribe:
        case kFaceEachOther:
        case kUseObject:
        case kHandcuffStanding:
        case kTreatStanding:
        case kTreatKneeling:
        case kHandcuffLying:
        case kDisarm:
            return true;
        default:
            return false;
    }
}

int32_t KTElementActorHuman::RunActionOnOthers(KTOrder& order, bool first)
{
    // Either finishes the order here or hands it to the method of its action. The answer is the
    // status of this tick: effects are tied to KeyFrame, posture changes mostly to Started or
    // Finished, and first marks work done once per order.
    KTSequenceElement* const command = currentCommand;
    const auto code = static_cast<Code>(order.animation);
    const OrderRequest request(order);
    const auto play = [&](uint32_t animation) {
        return static_cast<int32_t>(sprite.PlayAnimation(&request, animation, PlayMode::Loop));
    };
    const int32_t partnerId = command ? PartnerOf(*command) : -1;
    KTElementActorHuman* const partner = FindHuman(partnerId);
    // Looks the partner up as a plain element rather than a human, so that kUseObject can face an
    // object as well.
    const auto facePartner = [&](float yWeight) {
        if (const KTElement* other = FindPlacedElement(partnerId)) FacePoint(other->MapPosition(), yWeight);
    };

    for (Code loop : kLyingLoops)
        if (code == loop) {
            play(order.animation);
            return AS::Running;
        }

    int32_t status = AS::Running;
    switch (code) {
        case kKnockdown:
        case kKnockdownCrouched:
            return RunKnockdown(order, first);
        case kFall:
            m_placement.TurnTowardsTargetFast();
            status = play(order.animation);
            // Whether the fall ends in death or unconsciousness is settled as the animation
            // starts, not when the body lies still.
            if (status == AS::Started)
                SetActionState(IsDead() ? KTHumanPosture::Dead : KTHumanPosture::Unconscious,
                               KTStance::Normal);
            return status;
        case kGetUp:
            m_placement.TurnTowardsTarget();
            status = play(order.animation);
            if (status == AS::Started) SetActionState(KTHumanPosture::Standing, KTStance::Normal);
            return status;
        case kDeathFall:
            // The posture is set ahead of the animation because Die is called only when the fall
            // has finished.
            if (Posture() != KTHumanPosture::Dead) SetPosture(KTHumanPosture::Dead);
            status = play(order.animation);
            if (status == AS::Finished) {
                Die(-1, -1);
                // The human is still inside its own method here, so the deletion has to wait until
                // the step is over; deleting it at once would leave the callers with a dead
                // object.
                if (KTEngine* world = KTEngine::Current()) world->RemoveAndDeleteAfterStep(this);
            }
            return status;

        case kLift:
            return RunLift(order, first);
        case kPutDown: {
            status = play(order.animation);
            // The body is looked up each tick and copies the carrier's frame, so both play the
            // movement in step. This comes before the drop on the key frame, so the body still
            // takes that tick's frame as a carried one.
            if (KTElementActorHuman* body = FindHuman(carriedBodyId)) {
                body->sprite.TurnTowardsTarget();
                body->sprite.CopyAnimationFromWithDirection(
                    sprite, BodyVariant(body->Posture(), 384, 437, 380), true);
            }
            if (status == AS::KeyFrame) DropCarriedBody();
            return status;
        }
        case kCarryStart:
        case kCarryStop:
        case kCarryWalk:
            return RunCarryWalk(order, first);

        case kTie:
            return RunTie(order, first);
        case kChloroform:
            return RunChloroform(order, first);
        case kHandcuffStanding:
        case kHandcuffLying:
            return RunHandcuff(order, first);
        case kRevive: {
            SetActionState(KTHumanPosture::Crouched, KTStance::Normal);
            status = play(kCrouchedHand);
            // When the command names no human as partner, the order's own target is used instead.
            KTElementActorHuman* revived = partner ? partner : FindHuman(order.targetElement);
            if (status == AS::KeyFrame && revived) {
                // A tied human lies loose first, or the meter would stay where binding holds it.
                if (revived->Posture() == KTHumanPosture::Tied)
                    revived->SetPosture(KTHumanPosture::Unconscious);
                revived->SetStunMeter(0, Id());
            }
            return status;
        }
        case kTreatStanding:
        case kTreatKneeling:
            return RunTreat(order, first);
        case kBribe:
            return RunBribe(order);
        case kFaceEachOther:
            return RunFaceEachOther(first);
        case kDisarm:
            if (first) facePartner(1.0f);
            m_placement.TurnTowardsTarget();
            status = play(kStandingHand);
            SetActionState(KTHumanPosture::Standing, KTStance::Normal);
            // The whole inventory is scattered, not just what the partner holds.
            if (status == AS::KeyFrame && partner) partner->ScatterInventory();
            return status;
        case kActivate:
            status = play(kStandingHand);
            if (status == AS::KeyFrame)
                if (KTElement* target = FindPlacedElement(partnerId)) target->Activate(kOpenActivation, Id());
            return status;
        case kUseObject:
            if (first) facePartner(1.0f);
            m_placement.TurnTowardsTarget();
            status = play(kCrouchedHand);
            if (status == AS::KeyFrame)
                if (KTElement* object = FindPlacedElement(partnerId)) object->ClearUseFlags();
            return status;
        default:
            // Any code not handled above belongs to the actor class.
            return KTElementActor::RunAction(&order);
    }
}

// ---- Falls ----

int32_t KTElementActorHuman::RunKnockdown(KTOrder& order, bool first)
{
    // The command need not be a damage element. If it is not, the cast gives null: the knockback
    // is 0, nobody is pushed, and no attacker is excluded from the bumps.
    const auto* damage = dynamic_cast<const KTSequenceElementDamage*>(currentCommand);
    if (first) {
        // Pushed away from the way the human faces, as far as the blow's knockback.
        QFGeoVector2D push;
        // Flipping bit 3 turns a direction among 16 by half a circle: 3 becomes 11, and 12 becomes
        // 4.
        push.FromDirection16(static_cast<uint32_t>((m_placement.direction ^ 8) & 15), 1.0f);
        const float knockback = damage ? damage->knockback : 0.0f;
        // The y part is scaled by SightYFactor, so the push covers a different length up and down
        // the map than sideways.
        m_placement.worldMotionVector =
            QFVector3(push.x * knockback, push.y * knockback * SightYFactor, 0.0f);
        m_placement.motionFlags = KTMotionValid::World;
        // Spread over the animation's ticks: a frame shows for its duration + 1.
        uint32_t ticks = 0;
        // The ticks are summed over the frames of the row for the current direction. Durations of
        // 2, 3 and 4 give 3 + 4 + 5 = 12 ticks. An animation without a row leaves 0.
        if (const uint16_t row = sprite.FirstRow(order.animation); row != KTNoRow) {
            const uint32_t r = row + static_cast<uint32_t>(m_placement.direction & 15);
            if (r < sprite.RowCount())
                for (uint32_t f = 0; f < sprite.GetFrameCount(r); ++f)
                    ticks += sprite.GetFrameDuration(r, f) + 1u;
        }
        // The sum is capped at 65535, since the narrower parameter would otherwise wrap round to a
        // small number and make the step far too long.
        sprite.ComputeMotionStep(1.0f, static_cast<uint16_t>(std::min<uint32_t>(ticks, 0xFFFF)));
    }
    m_placement.TurnTowardsTargetFast();
    const OrderRequest request(order);
    // Starting the animation clears the motion step; the push's step outlives it.
    const QFVector3 pushStep = m_placement.stepVector;
    const auto status =
        static_cast<int32_t>(sprite.StartAnimationOnPath(&request, order.animation, PlayMode::Loop));
    if (first) m_placement.stepVector = pushStep;
    if (status == AS::Started) {
        SetActionState(KTHumanPosture::Falling, KTStance::Walking);
        // One fall in two, at random, has its animation moved backwards once at the start, so that
        // falls do not all run alike.
        if (QFRandom() & 1) sprite.AdvanceAnimation(PlayMode::Backwards);
    } else if (status == AS::Finished) {
        SetActionState(IsDead() ? KTHumanPosture::Dead : KTHumanPosture::Unconscious, KTStance::Normal);
        UpdateSectorWatchers();
    }
    // The push is spread over the animation's ticks: the finishing tick takes no step.
    if (status != AS::Finished) SlideStep();
    // The attacker is left out of the bumping, so a body sliding past does not strike the one who
    // knocked it down. Without a damage element, -1 excludes no one but the body itself.
    BumpBystanders(damage ? damage->attackerId : -1);
    return status;
}

void KTElementActorHuman::SlideStep()
{
    const QFVector3& step = m_placement.stepVector;
    // On the map, height counts against y: a world step of (4, 3, 1) moves the map position by (4,
    // 2).
    const QFGeoVector2D move(step.x, step.y - step.z);
    if (move.x == 0.0f && move.y == 0.0f) return;
    const QFGeoPoint2D from = m_placement.mapPosition, to = from + move;
    // A wall or a blocking object ends the slide: the body stays on the free side of it.
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // The body's whole footprint has to fit along the way, not just its centre point. On layer -1,
    // or without a grid, the slide is not checked.
    if (grid && static_cast<int16_t>(m_placement.layer) != -1 &&
        !grid->IsAreaFreeAt(from, to, m_placement.layer, m_placement.GetFootprintBox(0))) {
        // Clearing the step ends the slide for good: on the following ticks the test for a zero
        // move returns early, while the animation goes on.
        m_placement.stepVector = QFVector3(0.0f, 0.0f, 0.0f);
        return;
    }
    m_placement.MoveBy(move);
    UpdatePlacement();
}

void KTElementActorHuman::BumpBystanders(int32_t excludedId)
{
    const QFGeoVector2D motion = m_placement.mapMotionVector;
    KTEngine* world = KTEngine::Current();
    KTSequenceManager* manager = KTSequenceManager::Current();
    // Works from the motion vector, not from the step taken, so a body whose slide was stopped by
    // a wall can still bump someone ahead of it.
    if ((motion.x == 0.0f && motion.y == 0.0f) || !world || !manager) return;
    // The world's NPC list is copied, then the player characters are added to the copy, so the
    // world's own lists stay as they are.
    std::vector<int32_t> candidates = world->Npcs();
    candidates.insert(candidates.end(), world->PlayerCharacters().begin(), world->PlayerCharacters().end());
    for (int32_t id : candidates) {
        if (id == excludedId || id == Id()) continue;
        KTElementActorHuman* other = FindHuman(id);
        // Only standing characters in the same sector are bumped. One who has already fallen no
        // longer passes this test and is not struck again by the same slide.
        if (!other || other->Posture() != KTHumanPosture::Standing ||
            other->m_placement.sector != m_placement.sector || !other->CanLeaveArea())
            continue;
        const QFGeoVector2D offset = other->m_placement.mapPosition - m_placement.mapPosition;
        // The sign of the dot product tells ahead from behind. For motion (5, 0), an offset of
        // (10, 3) gives 50 and goes on; (-10, 3) gives -50 and is skipped.
        if (motion.x * offset.x + motion.y * offset.y <= 0.0f) continue;
        // The cheap box test comes before the circle. An offset of (12, 12) is inside the box, but
        // its 288 is not below 225, so it misses; (10, 3) gives 109 and hits. Because the
        // comparisons are negated, a distance that is not a number is rejected too.
        if (!(std::fabs(offset.x) < kBumpReach) || !(std::fabs(offset.y) < kBumpReach) ||
            !(offset.LengthSquared(1.0f) < kBumpReach * kBumpReach))
            continue;
        // The blow is queued as a sequence of its own, not dealt here. It carries the first
        // attacker's id on, and its knockback of 10 can send the bumped character sliding in turn.
        manager->CreateSequence(std::make_unique<KTSequenceElementDamage>(
            kDamageGroup, static_cast<int32_t>(ActorCommand::HitPlain), id, excludedId,
            KTSequenceElement::NoElement, kBumpDamage, 0, kBumpKnockback));
    }
}

// ---- Carried bodies ----

int32_t KTElementActorHuman::RunLift(KTOrder& order, bool first)
{
    // The lifted body is looked up from the command's partner here, while the later carrying
    // actions use carriedBodyId.
    KTElementActorHuman* const body = currentCommand ? FindHuman(PartnerOf(*currentCommand)) : nullptr;
    if (first) {
        // Only a body that nobody carries and that cannot stand up to it.
        if (!body || body->captorId >= 0 || !body->IsOutOfAction()) return AS::Finished;
        FacePoint(body->MapPosition(), GroundFactor);
        // Both turn to the same direction, because the body copies the carrier's animation and
        // direction from here on.
        body->m_placement.targetDirection = m_placement.targetDirection;
        SetActionState(KTHumanPosture::Carrying, KTStance::Normal);
        body->SetCaptor(this);
        // The posture is changed to its carried form before the first frame is copied, since
        // BodyVariant picks the animation by that form.
        body->SetActionState(CarriedForm(body->Posture()), KTStance::Normal);
        body->ScatterInventory();
        body->Rest();
    }
    // Another carrier may have taken the body meanwhile.
    const bool carried = body && body->captorId == Id();
    m_placement.TurnTowardsTarget();
    if (carried) body->sprite.TurnTowardsTarget();
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(&request, order.animation, PlayMode::Loop));
    // Without its body the carrier still plays the lift to its end, alone.
    if (!carried) return status;
    body->sprite.CopyAnimationFromWithDirection(sprite, BodyVariant(body->Posture(), 383, 436, 379), false);
    // The body moves to the carrier's position only on the key frame; until then it stays where it
    // lay.
    if (status == AS::KeyFrame) body->MoveLike(*this, false, false, false);
    return status;
}

int32_t KTElementActorHuman::RunCarryWalk(KTOrder& order, bool first)
{
    KTSequenceElement* const command = currentCommand;
    const auto code = static_cast<Code>(order.animation);
    // MoveStep needs the command, so without one there is nothing to walk along.
    if (!command) return AS::Refused;
    KTElementActorHuman* const body = FindHuman(carriedBodyId);
    int32_t status = AS::Running;
    if (code == kCarryWalk) {
        // The body's walking animation is copied once. After that CarriedBodyFollows advances it
        // tick by tick.
        if (first && body)
            body->sprite.CopyAnimationFromWithDirection(sprite, BodyVariant(body->Posture(), 386, 439, 382),
                                                        true);
        SetActionState(KTHumanPosture::Carrying, KTStance::Walking);
        status = static_cast<int32_t>(MoveStep(*command, order, code, 1));
    } else {
        const bool stop = code == kCarryStop;
        // Only a stop has to work out how it arrives; a start always moves along the way.
        const uint32_t mode = stop ? ArrivalMode(order, first) : KTSprite::WayKind;
        status = static_cast<int32_t>(MoveStep(*command, order, code, mode));
        // Starting goes from a normal to a walking stance and stopping the other way round, and
        // the change comes at the key frame. Finished repeats it, so the final stance is right
        // even if no key frame was answered.
        if (status == AS::Started)
            SetActionState(KTHumanPosture::Carrying, stop ? KTStance::Walking : KTStance::Normal);
        if (status == AS::KeyFrame || status == AS::Finished)
            SetActionState(KTHumanPosture::Carrying, stop ? KTStance::Normal : KTStance::Walking);
    }
    // Comes after the carrier's own step, so the body takes the position of this tick and does not
    // trail one behind.
    CarriedBodyFollows();
    return status;
}

void KTElementActorHuman::CarriedBodyFollows()
{
    KTElementActorHuman* body = FindHuman(carriedBodyId);
    if (!body) return;
    // Through a sector link the carrier's anchor leaves the body's way: it takes the point.
    const bool crossing =
        currentCommand && currentCommand->type == static_cast<int32_t>(ActorCommand::CrossLink);
    body->MoveLike(*this, !crossing, false, false);
    body->m_placement.targetDirection = m_placement.targetDirection;
    body->sprite.TurnTowardsTarget();
    // The body runs its own copy of the animation, so it has to be advanced here on every tick.
    body->sprite.AdvanceAnimation(PlayMode::Loop);
}

// ---- Actions on a partner ----

void KTElementActorHuman::AwardForHeldObject()
{
    // Only player characters earn points. The profile is read from the hand, so this has to be
    // called before UseUpObject, which may empty it.
    if (!KTElementKind::IsPlayerCharacter(Kind())) return;
    if (const KTObjectProfile* held = HeldProfile())
        AwardPoints(static_cast<int32_t>(held->skill), held->values49and50[0]);
}

int32_t KTElementActorHuman::RunTie(KTOrder& order, bool first)
{
    KTElementActorHuman* const partner = currentCommand ? FindHuman(PartnerOf(*currentCommand)) : nullptr;
    // Uses the partner without a test, so callers check it for null first. The limit itself is out
    // of reach: an offset of (30, 40) gives 2500, which is not less than 2500.
    const auto inReach = [&] {
        return (static_cast<QFGeoPoint2D>(partner->MapPosition()) - m_placement.mapPosition)
                   .LengthSquared(1.0f) < kReach2;
    };
    if (first) {
        // Nothing has been changed when the order is refused. The reach is tested again on the key
        // frame, because the partner may have been moved in between.
        if (!partner || !partner->IsUnconscious() || !inReach()) return AS::Refused;
        FacePoint(partner->MapPosition(), GroundFactor);
        partner->StopCurrentAction(kHaltLevel);
        partner->Rest();
    }
    SetActionState(KTHumanPosture::Crouched, KTStance::Normal);
    m_placement.TurnTowardsTarget();
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(&request, order.animation, PlayMode::Loop));
    if (!partner) return status;
    // Until the event frame the partner is put to rest again on each tick, so it does not start
    // something of its own while being tied.
    if (!order.reached) partner->Rest();
    if (status == AS::KeyFrame && inReach()) {
        // The held object falls before the posture changes to Tied. The rest of the inventory
        // stays with the partner, unlike in a lift or a disarming.
        partner->ScatterHeldObject(true);
        SendAIEvent(*partner, KTAIEvent::Handcuffed);
        partner->SetActionState(KTHumanPosture::Tied, KTStance::Normal);
        partner->StartIdleAction(KTActorAction::None);
        // Tying up a player character earns nothing.
        if (KTElementKind::IsNpc(partner->Kind())) AwardForHeldObject();
    }
    return status;
}

int32_t KTElementActorHuman::RunChloroform(KTOrder& order, bool first)
{
    // The action has two effects: on the key frame the partner is seized and brought into place,
    // and only at the end does it take the stun. An action broken off in between gives no stun.
    KTElementActorHuman* const partner = currentCommand ? FindHuman(PartnerOf(*currentCommand)) : nullptr;
    if (first) {
        SetActionState(KTHumanPosture::Standing, KTStance::Normal);
        if (partner) FacePoint(partner->MapPosition(), GroundFactor);
    }
    m_placement.TurnTowardsTarget();
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(&request, order.animation, PlayMode::Loop));
    if (!partner) return status;
    // Held after the event, the partner sinks in the human's arms.
    if (order.reached) {
        partner->sprite.TurnTowardsTargetFast();
        partner->sprite.AdvanceAnimation(PlayMode::Loop);
    }
    if (status == AS::KeyFrame) {
        // The partner is turned the same way and moved to the human's own spot, so the two
        // animations fit together. It is stopped and put to rest first, or its old action could go
        // on moving it.
        partner->m_placement.targetDirection = m_placement.targetDirection;
        partner->StopCurrentAction(kHaltLevel);
        partner->Rest();
        partner->MoveLike(*this, false, false, false);
        partner->sprite.SetAnimation(kChloroformedAnimation, m_placement.direction);
        partner->ScatterHeldObject(true);
    } else if (status == AS::Finished) {
        // The id is kept apart because the bottle is needed twice after this: for the hit and for
        // using up one piece.
        const int32_t bottle = heldObjectId;
        const KTObjectProfile* chloroform = HeldProfile();
        const int32_t s = chloroform ? GetSkillValue(*chloroform) : 0;
        const float stun = chloroform ? WeaponStunValue(*chloroform) : 0.0f;
        // Skill times stun value over 5, cut to a whole number: a skill of 3 and a stun of 12 give
        // 7.2, so 7. Without a held profile both are 0, but the hit is still made.
        partner->OnHit(0, static_cast<int32_t>(static_cast<float>(s) * stun / 5.0f), Id(), bottle);
        partner->StartIdleAction(KTActorAction::None);
        // Comes last, since using up the last piece empties the hand and the hit above still names
        // the bottle.
        if (chloroform) UseUpObject(bottle, 1);
    }
    return status;
}

int32_t KTElementActorHuman::RunHandcuff(KTOrder& order, bool first)
{
    KTSequenceElement* const command = currentCommand;
    KTElementActorHuman* const partner = command ? FindHuman(PartnerOf(*command)) : nullptr;
    // The two codes share this method and differ only in the hand animation and in the posture of
    // the one who handcuffs.
    const bool lying = order.animation == static_cast<uint32_t>(kHandcuffLying);
    const auto inReach = [&] {
        return (static_cast<QFGeoPoint2D>(partner->MapPosition()) - m_placement.mapPosition)
                   .LengthSquared(1.0f) < kReach2;
    };
    if (first) {
        // The partner must lie unconscious or have its hands up. The null test stands first
        // because the others, inReach included, read the partner.
        if (!partner ||
            (partner->Posture() != KTHumanPosture::Unconscious && partner->stance != KTStance::HandsUp) ||
            !inReach())
            return AS::Refused;
        // The same facing for both: the partner turns its back.
        FacePoint(partner->MapPosition(), 1.0f);
        partner->m_placement.targetDirection = m_placement.targetDirection;
        partner->StopCurrentAction(kHaltLevel);
        partner->Rest();
        partner->sprite.SetAnimation(kHandcuffedAnimation, -1);
        if (KTElementKind::IsPlayerCharacter(Kind())) PlayVoiceLine(kHandcuffVoiceLine, 0, -1);
    }
    m_placement.TurnTowardsTarget();
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(
        sprite.PlayAnimation(&request, lying ? kCrouchedHand : kStandingHand, PlayMode::Loop));
    SetActionState(lying ? KTHumanPosture::Crouched : KTHumanPosture::Standing, KTStance::Normal);
    if (!partner) return status;
    // Until the event frame the partner is kept at rest and in its animation on every tick, while
    // it turns its back step by step.
    if (!order.reached) {
        partner->Rest();
        partner->sprite.SetAnimation(kHandcuffedAnimation, -1);
        partner->sprite.TurnTowardsTarget();
        partner->sprite.AdvanceAnimation(PlayMode::Loop);
    }
    // The reach is tested again at the moment of the effect. If the partner has got away, the
    // animation runs on without any result.
    if (status == AS::KeyFrame && inReach()) {
        partner->ScatterHeldObject(true);
        SendAIEvent(*partner, KTAIEvent::Handcuffed);
        partner->SetActionState(KTHumanPosture::Handcuffed, KTStance::Normal);
        partner->StartIdleAction(KTActorAction::None);
        // The handcuffs hold from here on, not the stun, so the meter is set to 0. This follows
        // the change of posture, so the partner is already handcuffed when it does.
        partner->SetStunMeter(0, Id());
        const int32_t legal = partner->LegalStatus();
        // Only partners of legal status 0 or 1 make this an act that is reported; for the others
        // nothing is sent.
        if (KTEngine* world = KTEngine::Current(); world && (legal == 0 || legal == 1))
            world->ReportPCAggression(*this, *partner, KTAggressionEvent::OtherAct);
    }
    return status;
}

int32_t KTElementActorHuman::RunTreat(KTOrder& order, bool first)
{
    KTElementActorHuman* const partner = currentCommand ? FindHuman(PartnerOf(*currentCommand)) : nullptr;
    const bool kneeling = order.animation == static_cast<uint32_t>(kTreatKneeling);
    if (first && partner) FacePoint(partner->MapPosition(), 1.0f);
    m_placement.TurnTowardsTarget();
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(
        sprite.PlayAnimation(&request, kneeling ? kCrouchedHand : kStandingHand, PlayMode::Loop));
    SetActionState(kneeling ? KTHumanPosture::Crouched : KTHumanPosture::Standing, KTStance::Normal);
    // The whole treatment happens on the key frame; on the other ticks only the turning and the
    // animation go on.
    if (status != AS::KeyFrame || !partner) return status;
    // Id and profile are taken before anything is used up, because the last piece empties the
    // hand.
    const int32_t plaster = heldObjectId;
    const KTObjectProfile* profile = HeldProfile();
    const int32_t s = profile ? GetSkillValue(*profile) : 0;
    // The healing grows with the square of the skill: 0 gives 1, 1 gives 3 and 3 gives 19. With
    // nothing in the hand the skill counts as 0, so the partner still gets 1 point.
    partner->Heal(2 * s * s + 1, kTreatStun);
    // Has to come before UseUpObject, as the award is read from the object in the hand.
    if (s > 0) AwardForHeldObject();
    if (profile) UseUpObject(plaster, 1);
    partner->StartIdleAction(KTActorAction::None);
    return status;
}

int32_t KTElementActorHuman::RunBribe(KTOrder& order)
{
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(&request, kStandingHand, PlayMode::Loop));
    // The purse is looked at only on the key frame, so a bribe without money is refused in the
    // middle of the animation, not at its start.
    if (status != AS::KeyFrame) return status;
    // No money, no bribe: the command is refused rather than paying with nothing.
    const int32_t money = FindMoney(character);
    const KTObjectProfile* profile = ProfileOf(money);
    if (!profile) return AS::Refused;
    // The price comes from the human's skill value for the money profile.
    const int32_t price = KTElementActorCivilian::BribePrice(GetSkillValue(*profile));
    PlayVoiceLine(kBribeVoiceLine, 0, -1);
    const int32_t count = ObjectCount(money);
    // Too little money is lost without effect: at a price of 80, a purse of 50 is used up whole
    // and the NPC forgets nothing. With 100 the bribe works and 20 remain.
    if (count < price) {
        UseUpObject(money, count);
        return status;
    }
    auto* npc =
        currentCommand ? dynamic_cast<KTElementActorNPC*>(FindHuman(PartnerOf(*currentCommand))) : nullptr;
    if (npc) {
        // Paid to forget what it saw.
        npc->interactionQueue.clear();
        AwardForHeldObject();
    }
    // The price is paid whether or not an NPC was found to take it.
    UseUpObject(money, price);
    return status;
}

int32_t KTElementActorHuman::RunFaceEachOther(bool first)
{
    KTElementActorHuman* const partner = currentCommand ? FindHuman(PartnerOf(*currentCommand)) : nullptr;
    if (first && partner) {
        FacePoint(partner->MapPosition(), 1.0f);
        // Half a circle on from the human's own direction, wrapped to 0 to 15: 3 gives 11, and 12
        // gives 20, which becomes 4.
        partner->m_placement.targetDirection = (m_placement.targetDirection + 8) & 15;
    }
    // Two separate statements, so that both turn on every tick. Joined with ||, the partner would
    // wait until the human had finished turning.
    bool turned = sprite.TurnTowardsTarget();
    if (partner && partner->sprite.TurnTowardsTarget()) turned = true;
    // Turning until both face each other; the talk is over then.
    if (turned) return AS::Running;
    // The cast gives null for a missing partner as well as for one who is no civilian, so no
    // further test is needed.
    if (auto* civilian = dynamic_cast<KTElementActorCivilian*>(partner)) {
        civilian->talkValue = 0;
        civilian->talkFlag = 0;
    }
    if (KTElementKind::IsPlayerCharacter(Kind())) AwardPoints(kTalkSkill, kTalkPoints);
    return AS::Finished;
}
