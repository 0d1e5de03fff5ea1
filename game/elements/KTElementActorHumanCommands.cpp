// The human's command execution: the orders of every command code a human knows, the hit
// reaction after a damage command, acceptance of new commands, priority classes and the switch
// between walking, running and crouching. Codes the human does not know go to the actor.
//
// P below is the command's wanted posture (the posture the human is in when the command's own
// orders start, as the preparation left it) and S its stance; "the posture" alone is the
// sprite's current one.

#include <cmath>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTCodes.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorHumanHands.h"
#include "game/level/KTDoor.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorLink.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTelementactorhuman";
namespace CS = KTCommandState;
using Hands = KTHumanHands;
using AC = ActorCommand;
// Orders are added through AddOrder, which takes an unsigned action, so this value goes through
// the same cast as the real action numbers wherever a posture or weapon has nothing to play.
constexpr int32_t kNone = Hands::None;
constexpr int32_t kNoRow = Hands::NoRow;

// Must stay constexpr: its results serve as case labels in the switches below.
constexpr int32_t Code(ActorCommand code) { return static_cast<int32_t>(code); }

// The postures the tables name beyond standing and crouching.
namespace Posture {
constexpr uint32_t Resting = KTHumanPosture::Resting;
constexpr uint32_t Falling = KTHumanPosture::Falling;
constexpr uint32_t Unconscious = KTHumanPosture::Unconscious;
constexpr uint32_t Tied = KTHumanPosture::Tied;
constexpr uint32_t Handcuffed = KTHumanPosture::Handcuffed;
constexpr uint32_t Dead = KTHumanPosture::Dead;
// The numeric order of the postures matters. PlanHitReaction tests ranges such as Dead to
// CarriedHandcuffed, so a posture renumbered or inserted among these changes who counts as lying
// on the ground.
constexpr uint32_t CarriedUnconscious = 9;
constexpr uint32_t CarriedDead = 10;
constexpr uint32_t CarriedTied = 11;
constexpr uint32_t CarriedHandcuffed = 12;
constexpr uint32_t Carrying = KTHumanPosture::Carrying;
constexpr uint32_t RisenToFire = KTHumanPosture::FiringFromCrouch;
constexpr uint32_t RestingUpright = 15;
constexpr uint32_t Kneeling = KTHumanPosture::Kneeling;
// RisenToFire is the posture ExecuteFire records when a crouched human has to rise for a shot, and
// it takes the standing actions. Carrying and RestingUpright are left out here, although
// PlanHitReaction counts them as upright.
constexpr bool IsStanding(uint32_t p) { return p == KTHumanPosture::Standing || p == RisenToFire; }
}  // namespace Posture

// A hit at or above this stun damage fells a conscious human instead of making it flinch.
constexpr int32_t kFellingStun = 22;

// The kneel of each firearm: revolver, shotgun, machinegun, rifle.
constexpr int32_t kKneelByFirearm[4] = {637, 640, 639, 638};
// Opening and closing a door with each firearm in hand.
constexpr int32_t kOpenByFirearm[4] = {607, 608, 610, 609};
// Indexed by Hands::FirearmIndex in the order of the kneel table. Machinegun comes before rifle,
// so the action numbers do not ascend: index 2 gives 615 and index 3 gives 614. Check IsFirearm
// before the lookup, as there are just four entries.
constexpr int32_t kCloseByFirearm[4] = {612, 613, 615, 614};

KTWorldElement* FindElement(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    // A negative id gives null without a search, so callers can pass the -1 that FieldOr returns
    // for an absent field straight in.
    return world && id >= 0 ? world->FindById(id) : nullptr;
}

const KTObjectProfile* ProfileOfElement(int32_t id)
{
    const KTWorldElement* element = FindElement(id);
    return element ? element->GetObjectProfile() : nullptr;
}

// A field of a generic command, added or overwritten; the other kinds have none to set.
void SetField(KTSequenceElement& command, int32_t field, int32_t value)
{
    if (auto* generic = dynamic_cast<KTSequenceElementGeneric*>(&command)) {
        generic->AddField(field, value);
        generic->SetField(field, value);
    }
}

// The 16-step direction from one map point to another, y weighted for the oblique view.
int32_t DirectionTowards(const QFGeoPoint2D& from, const QFGeoPoint2D& to)
{
    // Sixteen steps make a full circle, so 8 is a half turn; the damage code below reverses a
    // direction with ^ 8.
    return static_cast<int32_t>(
        QFGeoVector2D(to.x - from.x, to.y - from.y).Sector16(KTElementActorHuman::GroundFactor));
}

}  // namespace

// ---- Expanding a command ----

void KTElementActorHuman::ExecuteCommand(KTSequenceElement& command, int32_t type)
{
    // A non-zero type means this call expands one step of a larger command. Several cases below
    // then hold back from ending or refusing the command, because that would also cut off the
    // orders of the steps around it.
    const bool passed = type != 0;
    const int32_t code = passed ? type : command.type;
    // Nested steps read the same reception posture: a nested Kneel or StandUp queues an order but
    // leaves p alone. Composite commands therefore have to place their steps so that this posture
    // still fits, as PickUp does by putting the held object away before it kneels.
    const uint32_t p = command.postureAtReception;
    // Read once on entry. A nested call reads the hand again for itself, while this copy stays as
    // it was even if the case changes heldObjectId.
    const Hands hands = Hands::Of(HeldProfile());
    // An action that plays nothing (kNone) adds no order.
    const auto add = [&](int32_t action) { return command.AddOrder(static_cast<uint32_t>(action)); };
    const auto refuse = [&] { command.SetState(CS::Refused); };
    const auto end = [&] { command.SetState(CS::Done); };
    const auto execute = [&](AC sub) { ExecuteCommand(command, Code(sub)); };
    const int32_t object = command.FieldOr(KTCommandField::Object, -1);
    const int32_t partner = PartnerOf(command);

    switch (code) {
        case Code(AC::Idle):
        case Code(AC::WaitForSector):
        case Code(AC::WaitForDoorClosed):
            // The object conditions of a sector wait come with the objects.
            ExecuteIdle(command, code);
            break;
        case Code(AC::WaitTicks):
        case Code(AC::WaitTicksAlt):
            // The wait is a count kept on the actor together with an ordinary idle. Without a
            // Duration field the count is 0.
            waitTicks = command.FieldOr(KTCommandField::Duration, 0);
            ExecuteIdle(command, code);
            break;
        case Code(AC::Turn):
        case Code(AC::TurnAlt):
            // Standing humans turn through an order. In other postures the facing is set directly
            // and the command ends in the same call.
            if (Posture::IsStanding(p)) {
                add(26);
            } else {
                // The location to face is the command's target point.
                const QFGeoPoint2D at = KTSequenceElementGeneric::PointOf(command, KTCommandField::Location);
                // A location of exactly (0, 0) counts as not given. The Direction field then
                // decides, and without that field the present facing is kept.
                const int32_t direction =
                    at.x == 0.0f && at.y == 0.0f
                        ? command.FieldOr(KTCommandField::Direction, m_placement.direction)
                        : DirectionTowards(m_placement.mapPosition, at);
                // The mask wraps into 0 to 15, so 17 becomes 1 and -1 becomes 15. Both directions
                // are set together so that the facing and the facing aimed at agree.
                m_placement.direction = direction & 15;
                m_placement.targetDirection = direction & 15;
                end();
            }
            break;
        case Code(AC::TurnInPlace):
            if (Posture::IsStanding(p))
                add(26);
            else
                end();
            break;
        case Code(AC::OpenDoor):
        case Code(AC::CloseDoor):
            ExecuteDoor(command, code);
            break;
        case Code(AC::ToggleDoor): {
            // The door has to be found here already, since its state picks the code. ExecuteDoor
            // then gets an explicit OpenDoor or CloseDoor, while command.type stays ToggleDoor.
            const KTDoor* door = CommandDoor(command);
            if (!door) {
                refuse();
                break;
            }
            ExecuteDoor(command, door->IsClosed() ? Code(AC::OpenDoor) : Code(AC::CloseDoor));
            break;
        }
        case Code(AC::Crouch):
            add(hands.Firearm(57, 5));
            break;
        case Code(AC::Kneel):
            // The firearm test has to come before the index, because the table has rows for
            // firearms alone.
            add(hands.IsFirearm() ? kKneelByFirearm[hands.FirearmIndex()] : 636);
            break;
        case Code(AC::StandUp):
            add(hands.IsGun() ? hands.Firearm(58) : 6);
            break;
        case Code(AC::TakeInHand): {
            // The shortcut is for a direct command only. In PickUp the object to take back is
            // still in heldObjectId while the orders are being planned, so a nested call would
            // match here and end the command before its orders had played.
            if (object >= 0 && object == heldObjectId && !passed) {
                end();
                break;
            }
            const KTObjectProfile* profile = ProfileOfElement(object);
            // The side check applies to player characters: side 0 needs the profile's mafiaSide,
            // another side its policeSide. This refusal holds for nested calls too.
            if (profile && KTElementKind::IsPlayerCharacter(Kind())) {
                const bool allowed = GetSide() == 0 ? profile->mafiaSide != 0 : profile->policeSide != 0;
                if (!allowed) {
                    refuse();
                    break;
                }
            }
            // Chosen by the object about to be taken, not by hands, which still describes what is
            // held now.
            const Hands taken = Hands::Of(profile);
            if (!taken.IsWeapon())
                add(618);
            else if (Posture::IsStanding(p))
                add(taken.Weapon(54, 300));
            else if (p == 2)
                add(taken.Firearm(79));
            else
                add(kNone);
            break;
        }
        case Code(AC::PutAway):
            // With nothing in hand a direct command is refused, while a nested step simply adds
            // nothing and lets the larger command go on.
            if (!hands.held) {
                if (!passed) refuse();
            } else if (!hands.IsWeapon()) {
                add(619);
            } else if (Posture::IsStanding(p)) {
                add(hands.Weapon(55, 301));
            } else if (p == 2) {
                add(hands.Firearm(80));
            } else {
                add(kNone);
            }
            break;
        case Code(AC::RaiseWeapon): {
            if (passed && !hands.held) {
                refuse();
                break;
            }
            // In a nested call the Object field belongs to the larger command, so the weapon is
            // the one in the hand. A direct command names its weapon in that field.
            const int32_t raised = passed ? heldObjectId : object;
            const Hands weapon = passed ? hands : Hands::Of(ProfileOfElement(raised));
            if (command.stanceAtReception == KTStance::WeaponRaised) break;
            if (Posture::IsStanding(p)) {
                add(weapon.Is(KTObjectSubtype::ThrowKnife) ? 360
                    : weapon.Is(KTObjectSubtype::Grenade)  ? 445
                                                           : weapon.Firearm(84));
            } else if (p == 2) {
                // A crouched human has no order for readying a grenade: the stance and the held
                // object change at once and the command is done. Standing, action 445 is played
                // instead.
                if (weapon.Is(KTObjectSubtype::Grenade)) {
                    stance = KTStance::WeaponRaised;
                    heldObjectId = raised;
                    end();
                } else {
                    add(weapon.Firearm(88));
                }
            } else {
                add(kNone);
            }
            break;
        }
        case Code(AC::LowerWeapon):
            if (!hands.held) {
                if (!passed) end();
            } else if (Posture::IsStanding(p)) {
                add(hands.Is(KTObjectSubtype::ThrowKnife) ? 361
                    : hands.Is(KTObjectSubtype::Grenade)  ? 446
                                                          : hands.Firearm(85));
            } else if (p == 2) {
                // The counterpart of raising a grenade while crouched: stance and hand are reset
                // directly, without an order.
                if (hands.Is(KTObjectSubtype::Grenade)) {
                    stance = KTStance::Normal;
                    heldObjectId = -1;
                    end();
                } else {
                    add(hands.Firearm(89));
                }
            } else {
                add(kNone);
            }
            break;
        case Code(AC::Fire):
            ExecuteFire(command);
            break;
        case Code(AC::Reload): {
            // Reloading a weapon that is not in hand first swaps to it. The nested TakeInHand
            // reads the same Object field, so it takes exactly the weapon to be reloaded.
            if (object != heldObjectId) {
                if (hands.held) execute(AC::PutAway);
                execute(AC::TakeInHand);
            }
            // Looked up from the Object field because hands still describes the weapon held before
            // the swap.
            const Hands reloaded = Hands::Of(ProfileOfElement(object));
            if (p == 2)
                add(reloaded.Firearm(82));
            else if (Posture::IsStanding(p))
                add(reloaded.Firearm(81));
            else
                add(kNone);
            break;
        }
        case Code(AC::Throw): {
            const int32_t item = command.FieldOr(KTCommandField::Item, -1);
            // The hand is emptied when the throw is planned, not when its order plays. The kind of
            // throw must therefore come from the item's own profile on the next line.
            if (item >= 0 && item == heldObjectId) heldObjectId = -1;
            const Hands thrown = Hands::Of(ProfileOfElement(item));
            KTWorldElement* target = FindElement(command.FieldOr(KTCommandField::ThrowTarget, -1));
            // A knife thrown at a non-player character uses action 363 for both postures, so a
            // crouched thrower stands up, throws and crouches again. Other throws have a crouched
            // action of their own, 409.
            if (thrown.Is(KTObjectSubtype::ThrowKnife) && target && KTElementKind::IsNpc(target->Kind())) {
                if (p == 2) execute(AC::StandUp);
                add(363);
                if (p == 2) execute(AC::Crouch);
            } else {
                add(Posture::IsStanding(p) ? 407 : p == 2 ? 409 : kNone);
            }
            break;
        }
        case Code(AC::CollectInPassing):
            if (!hands.held)
                add(p == 2 ? 410 : 408);
            else
                add(hands.Firearm(p == 2 ? 97 : 96));
            break;
        case Code(AC::PickUp): {
            // Whether another character owns the object is the objects' to tell.
            const bool held = hands.held;
            if (held) {
                // The Object field is pointed at what the hand holds before it is put away, so
                // that the closing TakeInHand brings the same thing back. A standing human with
                // something in hand gets put away, kneel, 616, stand up, take in hand, in that
                // order.
                SetField(command, KTCommandField::Object, heldObjectId);
                execute(AC::PutAway);
            }
            if (p != 2) execute(AC::Kneel);
            add(616);
            if (p != 2) execute(AC::StandUp);
            if (held) execute(AC::TakeInHand);
            break;
        }
        case Code(AC::PutDown):
            // Kneeling and rising are a pair: both test p, which does not change in between, so a
            // crouched human gets neither.
            if (p != 2) execute(AC::Kneel);
            add(617);
            if (p != 2) execute(AC::StandUp);
            break;
        case Code(AC::Strike):
            if (!hands.held)
                refuse();
            else if (!hands.Is(KTObjectSubtype::ThrowKnife) && !hands.Is(KTObjectSubtype::Grenade))
                add(hands.Weapon(83, 313));
            break;
        case Code(AC::TieUp):
            if (!hands.Is(KTObjectSubtype::Rope)) {
                refuse();
            } else {
                // This asks for the current posture, not p. The answer is kept in a variable so
                // that the kneel before the action and the rise after it always come together.
                const bool kneels = Posture() != 2;
                if (kneels) execute(AC::Kneel);
                add(390);
                if (kneels) execute(AC::StandUp);
            }
            break;
        case Code(AC::Chloroform):
            if (hands.Is(KTObjectSubtype::Chloroform))
                add(392);
            else
                refuse();
            break;
        case Code(AC::Handcuff): {
            if (!hands.Is(KTObjectSubtype::Handcuff)) {
                refuse();
                break;
            }
            const KTElementActorHuman* other = FindHuman(partner);
            // An unconscious partner is handcuffed on the ground, which needs the kneel around
            // action 641. For another posture, or if no partner is found, action 625 is added
            // without a change of posture.
            if (other && other->Posture() == Posture::Unconscious) {
                const bool kneels = Posture() != 2;
                if (kneels) execute(AC::Kneel);
                add(641);
                if (kneels) execute(AC::StandUp);
            } else {
                add(625);
            }
            break;
        }
        case Code(AC::EndAtOnce):
            end();
            break;
        case Code(AC::Activate):
            add(621);
            break;
        case Code(AC::Bribe):
            add(622);
            break;
        case Code(AC::FacePartner):
            add(623);
            break;
        case Code(AC::UseObject):
            add(624);
            break;
        case Code(AC::Gesture):
            add(456);
            add(458);
            break;
        case Code(AC::Hit):
        case Code(AC::HitPlain):
            ExecuteDamage(command, code);
            break;
        case Code(AC::HitFromDirection):
            // The directional reaction needs the attacker, object and damage values of a damage
            // element. A command of another kind carries none of them and just ends.
            if (auto* damage = dynamic_cast<KTSequenceElementDamage*>(&command))
                ExecuteDirectionalDamage(*damage);
            else
                end();
            break;
        case Code(AC::Revive): {
            if (KTWorldElement* other = FindElement(partner); other && other->AsElement()) {
                // The facing is set directly, without a turning order, so the human already looks
                // at the partner when the first order starts.
                const int32_t direction =
                    DirectionTowards(m_placement.mapPosition, other->AsElement()->MapPosition());
                m_placement.direction = direction;
                m_placement.targetDirection = direction;
            }
            const bool standing = Posture() == 1;
            if (standing) add(5);
            // AddOrder can return null, hence the test before the partner is attached. Actions 5
            // and 6 around it are the plain crouch and rise, used here whatever is in the hand.
            if (KTOrder* order = add(620)) order->targetElement = partner;
            if (standing) add(6);
            break;
        }
        case Code(AC::RaiseHands):
            add(430);
            break;
        case Code(AC::Rest):
            add(423);
            break;
        case Code(AC::Disarm): {
            // The partner must have its hands up at the moment this command is expanded; a missing
            // partner is refused as well.
            const KTElementActorHuman* other = FindHuman(partner);
            if (!other || other->stance != KTStance::HandsUp)
                refuse();
            else
                add(642);
            break;
        }
        case Code(AC::GetUp):
            add(378);
            break;
        case Code(AC::Treat): {
            const KTElementActorHuman* other = FindHuman(partner);
            // The partner's posture picks the treatment: upright partners get 626, low or lying
            // ones 627 with a kneel around it if the human stands. Postures in neither group add
            // no order.
            const uint32_t theirs = other ? other->Posture() : 0;
            if (theirs == 1 || theirs == Posture::Carrying || theirs == Posture::RisenToFire ||
                theirs == Posture::RestingUpright) {
                add(626);
            } else if (theirs == 2 || theirs == Posture::Resting || theirs == Posture::Unconscious ||
                       theirs == Posture::Tied || theirs == Posture::Handcuffed) {
                const bool kneels = Posture() == 1;
                if (kneels) execute(AC::Kneel);
                add(627);
                if (kneels) execute(AC::StandUp);
            }
            break;
        }
        case Code(AC::LiftBody): {
            const KTElementActorHuman* other = FindHuman(partner);
            // A body that already has a captor cannot be lifted by someone else.
            if (other && other->captorId >= 0 && other->IsOutOfAction())
                refuse();
            else
                add(393);
            break;
        }
        case Code(AC::DropBody):
            add(394);
            break;
        default:
            // Passes type and not code, so the actor's version can still tell a direct command (0)
            // from a nested step.
            KTElementActor::ExecuteCommand(command, type);
            break;
    }
}

// ---- Idling ----

void KTElementActorHuman::ExecuteIdle(KTSequenceElement& command, int32_t code)
{
    using namespace Posture;
    uint32_t p = command.postureAtReception;
    const int32_t s = command.stanceAtReception;
    // Taken once, so the fall below and the choice of lying action rest on the same answers.
    const bool dead = IsDead(), unconscious = IsUnconscious();
    // A body that lost its senses or its life while its command still wants it up falls now.
    const bool liesAlready = p == Unconscious || p == Tied || p == Handcuffed || p == CarriedUnconscious ||
                             p == CarriedTied || p == CarriedHandcuffed;
    if ((unconscious && !dead && !liesAlready) || (dead && p != Dead)) {
        ReportError(false, kSource, __LINE__,
                    "ACHTUNG ! Actor having heart-attack (posture : %d, action state : %d",
                    static_cast<int32_t>(Posture()), stance);
        // Orders planned for an upright human no longer apply, so they go before the fall, 372, is
        // added.
        command.RemoveAllOrders();
        newOrder = 1;
        command.AddOrder(372);
        // The new posture goes into the local value and the command alike, so the rest of this
        // method plans for a lying body. Outside a cornered area an unconscious human gets 372
        // followed by 373, a dead one 372 followed by 374.
        p = dead ? Dead : Unconscious;
        command.postureAtReception = p;
    }
    // A cornered area has just two idles, standing and everything else, and both ignore what is in
    // the hand.
    if (OnCorneredArea()) {
        command.AddOrder(p == 1 ? 452 : 374);
        return;
    }
    const Hands hands = Hands::Of(HeldProfile());
    int32_t action = -1;
    // Without a weapon the posture alone decides, apart from raised hands when standing. An action
    // left at -1, as for plain standing or crouching, means the human has no idle of its own there
    // and the actor's is used.
    if (!hands.IsWeaponLike()) {
        switch (p) {
            case 1:
                if (s == KTStance::HandsUp) action = 432;
                break;
            case Resting:
                action = 422;
                break;
            case Falling:
            case Unconscious:
                // A human still lying but conscious again gets 378, the same action as GetUp, in
                // place of another round of lying.
                action = unconscious ? 373 : 378;
                break;
            case Tied:
                action = 377;
                break;
            case Handcuffed:
                action = 435;
                break;
            case Dead:
                action = 374;
                break;
            case CarriedUnconscious:
            case CarriedDead:
                action = 381;
                break;
            case CarriedTied:
                action = 385;
                break;
            case CarriedHandcuffed:
                action = 438;
                break;
            case Carrying:
                action = 395;
                break;
            case RestingUpright:
                action = 425;
                break;
            default:
                break;
        }
        if (action >= 0)
            command.AddOrder(static_cast<uint32_t>(action));
        else
            KTElementActor::ExecuteCommand(command, code);
        return;
    }
    // After a shot that forced a crouched human up, idling brings it down again: the crouch is
    // queued first, then p becomes 2 so that the crouched idle follows it.
    if (p == RisenToFire) {
        ExecuteCommand(command, Code(AC::Crouch));
        p = 2;
    }
    const bool knife = hands.Is(KTObjectSubtype::ThrowKnife), grenade = hands.Is(KTObjectSubtype::Grenade);
    switch (p) {
        case 1:
            // With a weapon in hand, posture and stance together pick the idle. The -1 passed to
            // the lookups is what comes back when the weapon has no such action, and it leads to
            // the report at the end.
            if (s == KTStance::Normal || s == KTStance::HandsUp) {
                if (grenade) {
                    KTElementActor::ExecuteCommand(command, code);
                    return;
                }
                action = knife ? 362 : hands.Weapon(56, 302, -1);
            } else if (s == KTStance::WeaponRaised) {
                action = knife ? 362 : grenade ? 447 : hands.Firearm(86, -1);
            }
            break;
        case 2:
            if (s == KTStance::Normal) {
                // Crouching in the normal stance has an idle for firearms alone. Something else in
                // hand is reported here and again below, since action stays negative.
                action = hands.Firearm(59, -1);
                if (action < 0)
                    ReportError(
                        false, kSource, __LINE__,
                        "Das geht nicht (Translate of KTCOMMAND_WAIT) ! Actor holding invalid object");
            } else if (s == KTStance::WeaponRaised) {
                action = grenade ? 628 : hands.Firearm(90, -1);
            }
            break;
        case Unconscious:
            action = 373;
            break;
        case Dead:
            action = 374;
            break;
        default:
            break;
    }
    // Nothing is queued in this case: the command keeps just the orders it already had.
    if (action < 0) {
        ReportError(false, kSource, __LINE__,
                    "Das geht nicht (Translate of KTCOMMAND_WAIT) ! Actor in invalid posture(%d)/action "
                    "state(%d)/weapon(%d)",
                    static_cast<int32_t>(p), s, hands.SubtypeNumber());
        return;
    }
    command.AddOrder(static_cast<uint32_t>(action));
}

// ---- Doors ----

void KTElementActorHuman::ExecuteDoor(KTSequenceElement& command, int32_t code)
{
    const bool open = code == Code(AC::OpenDoor);
    KTDoor* door = CommandDoor(command);
    if (!door) {
        command.SetState(CS::Refused);
        return;
    }
    if (open) {
        // Restrictions are checked for opening only; closing a door is open to these kinds alike.
        // Each kind is compared with its own bit.
        const uint32_t kind = Kind();
        const bool barred =
            (KTElementKind::IsPlayerCharacter(kind) &&
             (door->restrictions & KTDoorRefuse::PlayerCharacters)) ||
            (KTElementKind::IsCivilian(kind) && (door->restrictions & KTDoorRefuse::Civilians)) ||
            (KTElementKind::IsSoldier(kind) && (door->restrictions & KTDoorRefuse::Soldiers));
        if (barred) {
            command.SetState(CS::Refused);
            return;
        }
    }
    // Opening needs a closed door and closing an open one. For an open door and OpenDoor, IsClosed
    // is false and open is true; they differ, so there is nothing left to do and the command
    // counts as done.
    if (door->IsClosed() != open) {
        command.SetState(CS::Done);
        return;
    }
    // A linked patch means the door is already claimed, as an opening does at the end of this
    // method. The command turns into a wait: its type is rewritten first, because the call with 0
    // reads the code from there.
    if (door->patch && door->patch->linkedElement >= 0) {
        command.type = Code(AC::WaitForDoorClosed);
        ExecuteCommand(command, 0);
        return;
    }
    // A locked door opens only for a human who carries its key; one without a key profile is
    // refused to everyone here. The test comes after the one for an already open door, so a lock
    // does not matter there.
    if (open && door->locked && (!door->key || FindInventoryByProfile(door->key) < 0)) {
        command.SetState(CS::Refused);
        return;
    }
    // Doors are worked standing, so a crouched human rises before and crouches after. Both are
    // nested steps and leave the command's state alone.
    const bool crouched = command.postureAtReception == 2;
    if (crouched) ExecuteCommand(command, Code(AC::StandUp));
    const Hands hands = Hands::Of(HeldProfile());
    // -1 marks a hand without a firearm and keeps the tables from being indexed. Opening then
    // plays 606; closing plays 611 with an empty hand and nothing if some other object is held.
    const int32_t f = hands.IsFirearm() ? hands.FirearmIndex() : -1;
    if (open)
        command.AddOrder(static_cast<uint32_t>(f >= 0 ? kOpenByFirearm[f] : 606));
    else
        command.AddOrder(static_cast<uint32_t>(f >= 0 ? kCloseByFirearm[f] : hands.held ? kNone : 611));
    if (crouched) ExecuteCommand(command, Code(AC::Crouch));
    if (!open) return;
    // After opening, a club gets the action 300 that TakeInHand also names, and the Object field
    // is set to the held club to go with it.
    if (hands.IsClub()) {
        command.AddOrder(static_cast<uint32_t>(hands.Weapon(kNoRow, 300)));
        SetField(command, KTCommandField::Object, heldObjectId);
    }
    // Claims the door for this human. Until the link is cleared, another open or close command on
    // it becomes a wait through the test above.
    if (door->patch) door->patch->linkedElement = Id();
}

// ---- Firing ----

void KTElementActorHuman::ExecuteFire(KTSequenceElement& command)
{
    // The rounds left in the weapon are the objects' to count.
    const Hands hands = Hands::Of(HeldProfile());
    if (!hands.held) {
        command.SetState(CS::Refused);
        return;
    }
    uint32_t p = command.postureAtReception;
    if (p == 2) {
        const int32_t target = command.FieldOr(KTCommandField::TargetElement, -1);
        // The answer is a posture: 2 means the target can be hit from the crouch. Another answer
        // makes the shooter stand up first.
        const bool staysDown = CanFireCrouchedAt(target, TargetPointOf(command)) == 2;
        if (!staysDown) {
            ExecuteCommand(command, Code(AC::StandUp));
            p = Posture::RisenToFire;
            // Recorded in the command so that the shot below uses the standing action and a later
            // reader of the command sees the raised posture, not the crouch.
            command.postureAtReception = p;
        }
        // Tells whoever reads the command whether the shooter had to rise: 1 if so, 0 if it stayed
        // down. The field is not touched when the human was not crouched to begin with.
        SetField(command, KTCommandField::Flag, staysDown ? 0 : 1);
    }
    if (Posture::IsStanding(p))
        command.AddOrder(static_cast<uint32_t>(hands.Firearm(87)));
    else if (p == 2)
        command.AddOrder(static_cast<uint32_t>(hands.Firearm(91)));
    else
        command.AddOrder(static_cast<uint32_t>(kNone));
}

// ---- Damage ----

void KTElementActorHuman::ExecuteDamage(KTSequenceElement& command, int32_t code)
{
    auto* damage = dynamic_cast<KTSequenceElementDamage*>(&command);
    // The world check applies to the code passed in, not to command.type. A HitPlain still lands
    // on a human outside the world.
    if (!damage || (code == Code(AC::Hit) && !InWorld())) {
        command.SetState(CS::Done);
        return;
    }
    // The damage has to be applied first, because PlanHitReaction asks whether the human is dead
    // or unconscious to choose between a flinch and a fall.
    OnHit(damage->lifeDamage, damage->stunDamage, damage->attackerId, damage->objectId);
    PlanHitReaction(*damage);
}

// Adds blood when the setting is on, then decides whether the hit interrupts the human. In a
// stance other than Normal or Idling a hit that does not kill is taken without a reaction;
// otherwise it goes the way of an ordinary Hit.
void KTElementActorHuman::ExecuteDirectionalDamage(KTSequenceElementDamage& command)
{
    // Without a known attacker the hit is taken to come from behind: ^ 8 gives the opposite step,
    // so facing 3 yields 11 and facing 11 yields 3.
    int32_t direction = (m_placement.direction ^ 8) & 15;
    if (KTWorldElement* attacker = FindElement(command.attackerId); attacker && attacker->AsElement())
        direction = DirectionTowards(m_placement.mapPosition, attacker->AsElement()->MapPosition());
    if (g_launchSettings.bloodOn) {
        KTTitbit::CreateWithDirection(KTTitbitType::BloodFront, direction, Id());
        KTTitbit::CreateWithDirection(KTTitbitType::BloodBack, direction, Id());
    }
    const int32_t life = character ? character->GetLifePoints() : 0;
    // With 30 life points and a raised weapon, a hit of 10 is applied and the command is done,
    // while a hit of 30 is not below 30 and gets the full reaction. Stun damage is not considered.
    // Without a character, life is 0 and the full reaction follows.
    if (stance != KTStance::Normal && stance != KTStance::Idling && command.lifeDamage < life) {
        OnHit(command.lifeDamage, command.stunDamage, command.attackerId, command.objectId);
        if (OnCorneredArea())
            command.AddOrder(455);
        else
            command.SetState(CS::Done);
        return;
    }
    // Only the code passed on is Hit; command.type keeps HitFromDirection, which TurnFromHit
    // relies on to choose the facing.
    ExecuteDamage(command, Code(AC::Hit));
}

// Expects the damage to have been applied already. A light hit on a conscious human gives a cry
// and a flinch that depends on posture and hand; a heavy one, or one that took its senses or life,
// gives a fall, followed by getting up if it is still conscious.
void KTElementActorHuman::PlanHitReaction(KTSequenceElementDamage& command)
{
    using namespace Posture;
    if (OnCorneredArea()) {
        const KTEngine* world = KTEngine::Current();
        const bool invulnerable =
            world && (KTElementKind::IsPlayerCharacter(Kind()) ? world->pcInvulnerable != 0
                                                               : world->npcInvulnerable != 0);
        if (!invulnerable) command.AddOrder(455);
        return;
    }
    if (command.lifeDamage == 0 && command.stunDamage == 0) return;
    // Kept from before the reaction, so the later tests still see the posture in which the human
    // was hit, whatever the fall or SetPosture changes.
    const uint32_t posture = Posture();
    const Hands hands = Hands::Of(HeldProfile());
    const auto upright = [&] {
        return posture == 1 || posture == Carrying || posture == RisenToFire || posture == RestingUpright;
    };
    const auto onGround = [&] {
        return (posture >= Falling && posture <= Tied) || (posture >= Dead && posture <= CarriedHandcuffed);
    };
    // Stun 21 still flinches and 22 fells. A human the hit has killed or knocked out goes on to
    // the fall, however small the stun.
    if (!IsDead() && !IsUnconscious() && command.stunDamage < kFellingStun) {
        CryOut();
        if (upright()) {
            int32_t action = -1;
            if (!hands.held)
                action = 27;
            else if (hands.Is(KTObjectSubtype::ThrowKnife))
                action = 364;
            else if (hands.IsWeapon())
                action = hands.Weapon(94, 314, -1);
            if (action >= 0) command.AddOrder(static_cast<uint32_t>(action));
        } else if (posture == 2) {
            // The crouched flinch exists for empty hands. With something in hand the command ends
            // at once and no order is played.
            if (!hands.held)
                command.AddOrder(28);
            else
                command.SetState(CS::Done);
        } else if (posture == Resting) {
            command.AddOrder(635);
        } else if (posture >= Falling && posture <= CarriedHandcuffed) {
            command.SetState(CS::Done);
        }
        return;
    }
    CryOut();
    // Cut to a whole number, so a knockback below 1 counts as none.
    const bool knockedDown = static_cast<int32_t>(command.knockback) != 0;
    int32_t fall = -1;
    if (knockedDown) {
        // Turns before the fall is queued, so that the fall plays in the direction the hit calls
        // for.
        TurnFromHit(command);
        if (upright()) {
            fall = 370;
        } else if (posture == 2 || posture == Resting || posture == Handcuffed || posture == Kneeling) {
            fall = 371;
        }
    } else if (upright()) {
        fall = 372;
    } else if (posture == 2 || posture == Resting || posture == Handcuffed) {
        fall = 371;
    }
    if (fall < 0) {
        // Someone already lying has nowhere to fall. If the hit killed it, the posture becomes
        // Dead directly, since no order will bring that about.
        if (onGround()) {
            if (IsDead()) SetPosture(Dead);
            command.SetState(CS::Done);
        }
        return;
    }
    KTOrder* order = command.AddOrder(static_cast<uint32_t>(fall));
    // Only a knockdown names the attacker in its order; a human that merely collapses has no
    // target.
    if (order && knockedDown) order->targetElement = command.attackerId;
    ScatterHeldObject(false);
    if (knockedDown && upright()) DropCarriedBody();
    // Reached by a conscious human felled by stun alone: a standing one gets 372 and then 378.
    if (!IsDead() && !IsUnconscious()) command.AddOrder(378);
}

void KTElementActorHuman::TurnFromHit(const KTSequenceElementDamage& command)
{
    // -1 stands for no known direction and leaves the facing as it is. Which element counts
    // depends on command.type: a grenade for Hit, the attacker for HitPlain, the weapon's own
    // heading for HitFromDirection.
    int32_t direction = -1;
    KTWorldElement* weapon = FindElement(command.objectId);
    KTElement* weaponElement = weapon ? weapon->AsElement() : nullptr;
    if (command.type == Code(AC::Hit)) {
        const KTObjectProfile* profile = weapon ? weapon->GetObjectProfile() : nullptr;
        if (weaponElement && profile && profile->subtype == KTObjectSubtype::Grenade)
            direction = DirectionTowards(m_placement.mapPosition, weaponElement->MapPosition());
    } else if (command.type == Code(AC::HitPlain)) {
        if (KTWorldElement* attacker = FindElement(command.attackerId); attacker && attacker->AsElement())
            direction = DirectionTowards(m_placement.mapPosition, attacker->AsElement()->MapPosition());
    } else if (command.type == Code(AC::HitFromDirection) && weaponElement) {
        // Faces against the weapon's heading, back to where it came from: heading 14 gives 6.
        direction = (weaponElement->Placement().direction ^ 8) & 15;
    }
    if (direction < 0) return;
    m_placement.direction = direction;
    m_placement.targetDirection = direction;
}

// Having a captor is enough by itself, even for a conscious human in an ordinary posture.
bool KTElementActorHuman::IsOutOfAction() const
{
    const uint32_t p = Posture();
    return p == Posture::Tied || p == Posture::Handcuffed || p == Posture::CarriedTied ||
           p == Posture::CarriedHandcuffed || IsUnconscious() || IsDead() || captorId >= 0;
}

// ---- Acceptance and classes ----

bool KTElementActorHuman::ReceiveCommand(KTSequenceElement& command)
{
    // Cleared before the decision, so even a command that is then turned down ends dormancy.
    dormant = 0;
    const int32_t code = command.type;
    const bool down = IsDead() || IsUnconscious();
    // Inside a building or on a cornered area, waiting, moving, idling, opening doors and being
    // hit remain possible; other commands are turned down.
    const bool confined = InBuilding() || OnCorneredArea();
    bool accepted;
    switch (code) {
        case Code(AC::Idle):
            accepted = true;
            break;
        case Code(AC::WaitTicks):
        case Code(AC::WaitTicksAlt):
        case Code(AC::WaitForSector):
        case Code(AC::WaitForDoorClosed):
        case Code(AC::GoTo):
        case Code(AC::Follow):
        case Code(AC::Walking):
        case Code(AC::Teleport):
        case Code(AC::CrossLink):
        case Code(AC::OpenDoor):
        case Code(AC::ToggleDoor):
            accepted = !down;
            break;
        case Code(AC::Fire):
            // A second Fire is not taken while one is the current command, on top of the usual
            // conditions.
            accepted = !confined && !down && !(currentCommand && currentCommand->type == Code(AC::Fire));
            break;
        case Code(AC::Hit):
        case Code(AC::HitPlain):
        case Code(AC::HitFromDirection):
            // Unconscious humans can still be hurt; the dead take no further hits.
            accepted = !IsDead();
            break;
        default:
            accepted = !confined && !down;
            break;
    }
    if (!accepted) return false;
    // Passing the tests above is not yet acceptance: the actor's own rules have the last word.
    return KTElementActor::ReceiveCommand(command);
}

int32_t KTElementActorHuman::GetCommandClass(const KTSequenceElement& command)
{
    // A class already set on the command wins over the rules below.
    if (command.commandClass != ClassNotComputed) return command.commandClass;
    const int32_t code = command.type;
    if (code == Code(AC::Idle)) {
        // Death is asked before unconsciousness, so a human for whom both hold idles in class 2,
        // not 3.
        if (IsDead()) return 2;
        if (IsUnconscious()) return 3;
        return KTElementActor::GetCommandClass(command);
    }
    if (code == Code(AC::WaitTicksAlt) || code == Code(AC::Gesture)) return 9;
    // These are ranges over the numeric command codes. A code added between OpenDoor and
    // UseObject, or between 101 and DropBody, falls into class 8 unless a test above catches it.
    if ((code >= Code(AC::OpenDoor) && code <= Code(AC::UseObject)) || code == Code(AC::Revive) ||
        code == Code(AC::RaiseHands) || code == 77 || code == Code(AC::Disarm) ||
        (code >= 101 && code <= Code(AC::DropBody)))
        return 8;
    if (code >= Code(AC::Hit) && code <= Code(AC::HitFromDirection)) return 5;
    return KTElementActor::GetCommandClass(command);
}

// ---- Walking, running, crouching ----

void KTElementActorHuman::RestyleWalk(KTSequenceElement& command)
{
    // The walk already planned takes the new style at once: its motion is chosen again, and
    // every way point of it (an order at (0, 0) plays in place) walks, or runs, with it anew.
    auto* movement = dynamic_cast<KTSequenceElementMovement*>(&command);
    // Does nothing for a command that is not a movement, or whose target sector has a corner flag;
    // the motion there is left as planned.
    if (!movement || HasCornerFlag(command.targetPosition.sector)) return;
    movement->motion = SelectAnimationA(command);
    for (uint32_t i = 0; i < command.OrderCount(); ++i) {
        KTOrder& order = command.OrderAt(i);
        if (order.target == QFGeoPoint2D(0, 0)) continue;
        order.animation = static_cast<uint32_t>(movement->motion);
        order.RenewId();
    }
}

// Applies the new style to the current command if there is one. A human not busy with a movement
// changes posture through a new sequence of its own, unless it is on a cornered area.
void KTElementActorHuman::SetMovementStyle(bool run, bool crouch)
{
    const uint16_t posture = Posture();
    // A human carrying a body cannot run. The whole request is dropped, its crouch part included.
    if (run && posture == Posture::Carrying) return;
    if (currentCommand) {
        KTSequenceElement& command = *currentCommand;
        // The style has to be in the command before RestyleWalk chooses the motion from that
        // command.
        command.SetMoveStyle(run, crouch);
        RestyleWalk(command);
        // Running from a crouch brings the human up, so a Crouch is appended to return it there
        // afterwards. Its group is one past that of the last element, for example 5 after 4, so it
        // comes behind everything already planned.
        if (run && posture == 2 && command.sequence) {
            KTSequence& sequence = *command.sequence;
            const int32_t group = sequence.ElementCount() > 0
                                      ? sequence.ElementAt(sequence.ElementCount() - 1).group + 1
                                      : command.group + 1;
            sequence.AddElement(std::make_unique<KTSequenceElement>(group, Code(AC::Crouch), Id()));
        }
        // A movement carries the change itself, so no separate crouch or stand-up sequence is
        // started.
        if (command.Kind() == KTSequenceKind::Movement && !OnCorneredArea()) {
            AdjustCommandFlags(command);
            return;
        }
    }
    if (OnCorneredArea()) return;
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    // A sequence is created only if the posture differs from the one asked for: a crouched human
    // asked to crouch, or an upright one asked not to, gets none.
    if (crouch && posture != 2)
        manager->CreateSequence(std::make_unique<KTSequenceElement>(1, Code(AC::Crouch), Id()));
    else if (!crouch && posture == 2)
        manager->CreateSequence(std::make_unique<KTSequenceElement>(1, Code(AC::StandUp), Id()));
}
