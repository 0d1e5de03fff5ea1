// The human's preparation of a command (requirement masks and the three planners) and its
// choice of the animations that move, start and stop a movement.

#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorHumanHands.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorLink.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/world/KTEngine.h"

namespace {

using Hands = KTHumanHands;
constexpr int32_t kNone = Hands::None;
// Passed as the first argument of Hands::Weapon in the melee branch of SelectAnimationA, which is
// reached after the firearm case has been ruled out.
constexpr int32_t kNoRow = Hands::NoRow;
constexpr uint16_t kCarrying = KTHumanPosture::Carrying;

// The requirement bits of the first mask.
namespace A {
// PlanCommandA ignores the other bits of the mask while this one is clear, apart from KeepHandsUp,
// which is tested alone. A mask of 1 therefore keeps nothing: a walk or a run is stopped, a raised
// weapon lowered and a held object put away.
constexpr uint32_t Requires = 0x001;
constexpr uint32_t KeepIdling = 0x002;
constexpr uint32_t KeepWalking = 0x004;
constexpr uint32_t KeepRunning = 0x008;
constexpr uint32_t KeepRaised = 0x010;
// Spares whatever is held, so the three bits after it matter only when this one is clear. Example:
// 0x51 is Requires, KeepRaised and KeepGun, so a gun stays in the hands and a club is put away.
constexpr uint32_t KeepAnyHeld = 0x020;
constexpr uint32_t KeepGun = 0x040;
constexpr uint32_t KeepClub = 0x080;
constexpr uint32_t KeepOther = 0x100;
constexpr uint32_t KeepHandsUp = 0x200;
}  // namespace A

// The third mask's own bits; the others are the actor's.
namespace C {
// Tested before TakeObject in PlanCommandC, and only when a gun is already in the hands.
constexpr uint32_t RaiseGun = 0x08;
constexpr uint32_t TakeObject = 0x10;
}  // namespace C

// The movement style flags of a command.
namespace Style {
constexpr uint32_t Run = KTSequenceElementMovement::RunFlag;
constexpr uint32_t Crouch = KTSequenceElementMovement::CrouchFlag;
constexpr uint32_t Stand = KTSequenceElementMovement::UprightFlag;
constexpr uint32_t Walk = KTSequenceElementMovement::WalkFlag;
}  // namespace Style

// Null when there is no world, when the id is negative and when the world has no such element.
// Callers hand the result to Hands::Of unchecked, so a command that names no object takes the same
// road as one whose object is gone.
const KTObjectProfile* ProfileOfElement(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    const KTWorldElement* element = world && id >= 0 ? world->FindById(id) : nullptr;
    return element ? element->GetObjectProfile() : nullptr;
}

// A lift open to everybody counts as stairs and changes the walking motions in SelectAnimationA. A
// null sector gives false, since the cast of a null pointer is null.
bool OnStairs(const KTSector* sector)
{
    const auto* lift = dynamic_cast<const KTSectorLift*>(sector);
    return lift && (lift->kind & KTSectorKind::Lift) && lift->liftType == KTLiftType::Everybody;
}

// A building's byte is its mark: set, it announces the player characters going in and out.
bool IsMarkedBuilding(const KTSector* sector)
{
    const auto* building = dynamic_cast<const KTSectorBuilding*>(sector);
    return building && (building->kind & KTSectorKind::Building) && building->notify != 0;
}

// The masks of a step across a link, from its two areas and its kind. A lift door is judged by
// the area on the far side, the one the human is not in.
void CrossingRequirements(const KTSectorLink& link, const KTSector* current, uint32_t& maskA, uint32_t& maskB)
{
    const KTSector* first = link.endA.sector;
    const KTSector* second = link.endB.sector;
    // A corner flag on either side overrides the kind of the link: both masks are a bare 1, so
    // nothing in motion or in the hands is kept by the first one.
    if (HasCornerFlag(first) || HasCornerFlag(second)) {
        maskA = maskB = 1;
        return;
    }
    // 0x2D is Requires, KeepWalking, KeepRunning and KeepAnyHeld: the human crosses without
    // breaking its step or emptying its hands, but idling and a raised weapon are ended first.
    const auto walk = [&] {
        maskA = 0x2D;
        maskB = 0x51;
    };
    switch (link.LinkKind()) {
        case 0:
        case 2:
        case 3:
        case 7:
            walk();
            break;
        case 1:
            walk();
            // The first area must itself be a building; a mark on the second one counts only then.
            // The first mask stays as for a plain walk and only the second one loses its 0x40 bit.
            if (first && (first->kind & KTSectorKind::Building) &&
                (IsMarkedBuilding(first) || IsMarkedBuilding(second)))
                maskB = 0x11;
            break;
        case 4:
        case 5: {
            // Standing in the second area, the human heads for the first. In every other case, a
            // null current area included, the second is taken as the far side.
            const KTSector* beyond = current && current == second ? first : second;
            const auto* lift = dynamic_cast<const KTSectorLift*>(beyond);
            if (!lift || !(lift->kind & KTSectorKind::Lift)) break;
            // Stairs are crossed like open ground. The two restricted lift types leave the first
            // mask at 0, so PlanCommandA does not stop a walk or put anything away for them; other
            // lift types leave both masks at 0.
            if (lift->liftType == KTLiftType::Everybody)
                walk();
            else if (lift->liftType == KTLiftType::PlayersAndSoldiers ||
                     lift->liftType == KTLiftType::PlayersOnly)
                maskB = 1;
            break;
        }
        default:  // 6 and the kinds above 7 ask for nothing
            break;
    }
}

// The two postures that the movement selectors treat alike; posture 2 and Carrying are tested
// apart from them.
bool IsStanding(uint32_t posture)
{
    return posture == KTHumanPosture::Standing || posture == KTHumanPosture::FiringFromCrouch;
}

}  // namespace

// ---- Requirement masks ----

void KTElementActorHuman::GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA,
                                                 uint32_t& maskB, uint32_t& maskC)
{
    // Cleared first because several cases set one mask or none, and CrossingRequirements also
    // leaves untouched what it does not need.
    maskA = maskB = maskC = 0;
    const Hands hands = Hands::Of(HeldProfile());
    const int32_t object = command.FieldOr(KTCommandField::Object, -1);
    // The test for a valid id is needed because heldObjectId is -1 with empty hands: without it, a
    // command that names no object would count as naming the held one.
    const bool objectHeld = object >= 0 && object == heldObjectId;
    const Hands objectHands = Hands::Of(ProfileOfElement(object));
    switch (command.type) {
        case 25:
        case 26:
        case 27:
            // 0x237 differs from 0x233 by KeepWalking alone. Both keep idling, a raised weapon,
            // hands up and any held object. The third mask's bit 4 is for the actor's planner, as
            // PlanCommandC does not test it itself.
            maskA = OnCorneredArea() ? 0x237 : 0x233;
            if (!hands.held && !OnCorneredArea()) maskC = 4;
            break;
        case 32:
        case 33:
            maskA = 0x2D;
            maskB = 0x51;
            break;
        case 43:
        case 44:
        case 45:
            maskA = 0x141;
            maskB = 0x11;
            break;
        case 46:
            // A held object other than a gun has to go first, hence the bare 1. With a gun or
            // empty hands, 0x5D lets walking, running and a raised weapon go on.
            maskA = hands.held && hands.type != KTObjectType::Gun ? 1 : 0x5D;
            maskB = 1;
            break;
        case 48:
            maskA = 0x5D;
            maskB = 2;
            break;
        case 49:
            // If the object to take is already in the hands, 0x21 keeps it there; otherwise 1
            // makes PlanCommandA put away what is held, to free the hands.
            maskA = objectHeld ? 0x21 : 1;
            maskB = objectHands.IsGun() ? 0x11 : 1;
            break;
        case 50:
        case 57:
        case 77:
            maskA = 0x21;
            maskB = 0x11;
            break;
        case 51:
            maskA = objectHeld ? 0x51 : 1;
            maskB = objectHands.IsGun() || (objectHands.held && objectHands.type == KTObjectType::Stuff) ||
                            objectHands.Is(KTObjectSubtype::Grenade)
                        ? 0x11
                        : 1;
            // This is TakeObject: PlanCommandC runs command 49 first when the named object is not
            // the held one.
            maskC = 0x10;
            break;
        case 52:
            maskA = 0x151;
            maskB = 0x11;
            break;
        case 53:
            maskA = 0x51;
            maskB = 0x11;
            break;
        case 54:
        case 56:
            maskA = 0x41;
            maskB = 0x11;
            break;
        case 55: {
            // This command names its object in the Item field, not in Object, so objectHeld and
            // objectHands do not apply. An item already held is kept with 0x31. For a throwable
            // not yet held, 0x111 still puts away a gun or a club but keeps any other object.
            const int32_t item = command.FieldOr(KTCommandField::Item, -1);
            const Hands itemHands = Hands::Of(ProfileOfElement(item));
            if (item >= 0 && item == heldObjectId)
                maskA = 0x31;
            else if (itemHands.held && itemHands.type == KTObjectType::Throwable)
                maskA = 0x111;
            else
                maskA = 1;
            maskB = 0x11;
            break;
        }
        case 58:
        case 72:
            maskA = 1;
            maskB = 0x11;
            break;
        case 59:
            maskA = 0x81;
            maskB = 1;
            break;
        case 60:
        case 102:
            maskA = 0x101;
            maskB = 0x11;
            break;
        case 61:
        case 62:
        case 64:
        case 65:
            maskA = 0x101;
            maskB = 1;
            break;
        case 63:
        // All masks stay 0, which still ends the hands-up stance, because PlanCommandA tests that
        // one without Requires.
        case 69:
        case 70:
        case 71:
        case 94:
            break;
        case 66:
        case 68:
        case 73:
        case 80:
        case 103:
            maskA = 1;
            maskB = 1;
            break;
        case 67:
            maskA = 1;
            maskB = 2;
            break;
        case static_cast<int32_t>(ActorCommand::CrossLink):
            // A crossing that names no link asks for nothing; it is refused when it starts.
            if (command.link) CrossingRequirements(*command.link, m_placement.sector, maskA, maskB);
            break;
        case 104:
            maskA = 1;
            maskB = 8;
            break;
        default:
            KTElementActor::GetCommandRequirements(command, maskA, maskB, maskC);
            break;
    }
}

// ---- The planners ----

bool KTElementActorHuman::PlanCommandA(uint32_t mask, KTSequenceElement& command)
{
    // Ends the current stance first, then empties the hands, each only as far as the mask does not
    // allow it to stay. The stance is the human's present one, while the posture is read from the
    // command as it was received.
    const bool needed = (mask & A::Requires) != 0;
    const Hands hands = Hands::Of(HeldProfile());
    int32_t action = -1;
    bool changed = false;
    switch (stance) {
        case KTStance::Normal:
            break;
        case KTStance::Idling:
            if (needed && !(mask & A::KeepIdling)) action = 2;
            break;
        case KTStance::Walking:
            // The orders that stop a walk are the ones SelectAnimationC gives for the end of a
            // movement, chosen here by posture: 9 for posture 2, 397 when carrying and 18
            // otherwise, with weapon variants for the first and the last.
            if (needed && !(mask & A::KeepWalking)) {
                const uint32_t posture = command.postureAtReception;
                if (posture == 2)
                    action = hands.IsWeapon() ? hands.Firearm(61) : 9;
                else if (posture == kCarrying)
                    action = 397;
                else
                    action = hands.IsWeapon() ? hands.Weapon(70, 304) : 18;
            }
            break;
        case KTStance::Running:
            if (needed && !(mask & A::KeepRunning)) action = hands.IsWeapon() ? hands.Weapon(74, 309) : 22;
            break;
        case KTStance::WeaponRaised:
            if (needed && !(mask & A::KeepRaised)) {
                // No single order does this, so command 52 is planned into the same command;
                // changed is set by hand because action stays -1.
                ExecuteCommand(command, 52);
                changed = true;
            }
            break;
        case KTStance::HandsUp:
            // Requires is not consulted: any mask without KeepHandsUp, even 0, ends this stance.
            if (!(mask & A::KeepHandsUp)) action = 431;
            break;
        case KTStance::CommandStance:
            // No bit keeps this stance, so every command with Requires set ends it.
            if (needed) action = 457;
            break;
        default:
            // Stances not listed here belong to the base class, and its refusal is the one way
            // this planner returns false.
            if (!KTElementActor::PlanCommandA(mask, command)) return false;
            break;
    }
    if (action >= 0) {
        command.AddOrder(static_cast<uint32_t>(action));
        changed = true;
    }
    // Recorded in the command, not in the human's own stance, so that whatever is planned or
    // selected from the command later starts from Normal.
    if (changed) command.stanceAtReception = KTStance::Normal;
    if (needed && !(mask & A::KeepAnyHeld) && hands.held) {
        // An object that is neither gun nor club answers to KeepOther. Example: with 0x141 a gun
        // or such an object stays, while a club leads to command 50.
        const bool keep = hands.IsGun()    ? (mask & A::KeepGun) != 0
                          : hands.IsClub() ? (mask & A::KeepClub) != 0
                                           : (mask & A::KeepOther) != 0;
        if (!keep) ExecuteCommand(command, 50);
    }
    return true;
}

bool KTElementActorHuman::PlanCommandB(uint32_t mask, KTSequenceElement& command)
{
    // The human has no bits of its own in the second mask, so the base class handles it whole.
    return KTElementActor::PlanCommandB(mask, command);
}

bool KTElementActorHuman::PlanCommandC(uint32_t mask, KTSequenceElement& command)
{
    const Hands hands = Hands::Of(HeldProfile());
    // The branches exclude each other: once one of the human's own bits is acted on, the base
    // planner does not see the mask. RaiseGun without a gun in the hands falls through to the
    // other two.
    if ((mask & C::RaiseGun) && hands.IsGun()) {
        ExecuteCommand(command, 51);
        command.stanceAtReception = KTStance::WeaponRaised;
    } else if (mask & C::TakeObject) {
        const int32_t object = command.FieldOr(KTCommandField::Object, -1);
        if (object != heldObjectId) ExecuteCommand(command, 49);
    } else {
        KTElementActor::PlanCommandC(mask, command);
    }
    return true;
}

// ---- Movement animations ----

int32_t KTElementActorHuman::SelectAnimationA(const KTSequenceElement& command)
{
    const auto* movement = dynamic_cast<const KTSequenceElementMovement*>(&command);
    // The motion already chosen is the fallback for combinations without a rule below; a command
    // that is not a movement falls back to kNone.
    const int32_t kept = movement ? movement->motion : kNone;
    const uint32_t p = command.postureAtReception;
    const int32_t s = command.stanceAtReception;
    const uint32_t flags = command.flags;
    const bool run = flags & Style::Run, walkFlag = flags & Style::Walk;
    const bool crouch = flags & Style::Crouch, stand = flags & Style::Stand;
    const bool stairs = OnStairs(m_placement.sector);
    const Hands hands = Hands::Of(HeldProfile());
    int32_t result = kept;
    if (hands.IsFirearm()) {
        const int32_t walk = hands.Firearm(stairs ? 72 : 71);
        // Crouch wins over run, and run over walk. From posture 2 the stand flag is needed to
        // rise: run without it still gives Firearm(64).
        if (IsStanding(p))
            result = crouch ? hands.Firearm(64) : run ? hands.Firearm(75) : walk;
        else if (p == 2)
            result = !stand ? hands.Firearm(64) : run ? hands.Firearm(75) : walk;
    } else if (hands.IsMelee()) {
        // Stairs change the walk but not the run.
        const int32_t upright = run ? hands.Weapon(kNoRow, 310) : hands.Weapon(kNoRow, stairs ? 306 : 305);
        // Crouched, the stand flag is needed to rise; then the crouch flag decides as upright.
        if (IsStanding(p))
            result = crouch ? 12 : upright;
        else if (p == 2)
            result = !stand || crouch ? 12 : upright;
    } else if (!hands.IsWeapon()) {
        // Stairs take precedence over carrying: a carrying human on them walks with 20, not 398.
        const int32_t walk = stairs ? 20 : p == kCarrying ? 398 : 19;
        // Neither the walk nor the run flag: the stance says which.
        const auto byStance = [&](bool idleWalks) {
            // Stance 6 counts as walking only when the caller allows it, which is for the standing
            // postures without the stand flag. A stance not listed keeps the earlier motion.
            if (s == 0 || s == 1 || s == 2 || (idleWalks && s == 6)) return walk;
            if (s == 3) return 23;
            return kept;
        };
        if (crouch) {
            result = 12;
        } else if (!stand) {
            // Without crouch or stand the posture decides. Posture 2 moves with 12 unless run is
            // set, which gives 23; with no style flag it needs stance 0 or 2, else the motion is
            // kept.
            if (IsStanding(p))
                result = run ? 23 : walkFlag ? walk : byStance(true);
            else if (p == 2)
                result = !run && !walkFlag ? (s == 0 || s == 2 ? 12 : kept) : run ? 23 : 12;
            else if (p == kCarrying && (s == 0 || s == 2))
                result = 398;
        } else {
            result = run ? 23 : walkFlag ? walk : byStance(false);
        }
    }
    // Stored as well as returned: AdjustCommandFlags reads this field as the main motion between
    // the starting and the stopping one.
    if (movement) movement->motion = result;
    return result;
}

int32_t KTElementActorHuman::SelectAnimationB(const KTSequenceElement& command)
{
    // Picks the motion that leads into the movement; kNone means none is needed or known and
    // AdjustCommandFlags then relabels no starting stretch.
    uint32_t p = command.postureAtReception;
    int32_t s = command.stanceAtReception;
    // A running movement whose preparation is over starts from where the human is now.
    if (command.state == KTCommandState::Running && command.plannedOrderCount == 0) {
        p = Posture();
        s = stance;
    }
    const uint32_t flags = command.flags;
    const bool run = flags & Style::Run, walk = flags & Style::Walk;
    const bool crouch = flags & Style::Crouch, stand = flags & Style::Stand;
    const Hands hands = Hands::Of(HeldProfile());
    if (!hands.IsWeapon()) {
        if (IsStanding(p)) {
            if (s == 0 || s == 6) return run ? 21 : 17;
            // Already in motion, only a change needs a transition: stance 2 with run gives 24,
            // while stance 2 with neither crouch nor run goes straight on.
            if (s == 2) return crouch ? 14 : run ? 24 : kNone;
            if (s == 3) return crouch ? 16 : walk ? 25 : kNone;
            return kNone;
        }
        if (p == 2) {
            // Without the stand flag the human stays low, so 8 is chosen even when run is set;
            // with it, 11 leads into a run and 10 into a walk.
            if (s == 0) return !stand ? 8 : run ? 11 : 10;
            if (s == 2 && stand) return run ? 15 : 13;
            return kNone;
        }
        if (p == kCarrying) return s == 0 ? 396 : kNone;
        return kNone;
    }
    if (IsStanding(p)) {
        if (s == 0 || s == 6) return run ? hands.Weapon(73, 308) : hands.Weapon(69, 303);
        if (s == 2) return crouch ? hands.Firearm(66) : run ? hands.Weapon(76, 311) : kNone;
        if (s == 3) return crouch ? hands.Firearm(68) : walk ? hands.Weapon(77, 312) : kNone;
        return kNone;
    }
    if (p == 2 && s == 0) return !stand ? hands.Firearm(60) : run ? hands.Firearm(63) : hands.Firearm(62);
    if (p == 2 && s == 2 && stand) return run ? hands.Firearm(67) : hands.Firearm(65);
    return kNone;
}

int32_t KTElementActorHuman::SelectAnimationC(const KTSequenceElement& command)
{
    // Picks the motion that ends the movement. AdjustCommandFlags asks for it only when the way is
    // not intermediate and no further move follows.
    const uint32_t flags = command.flags;
    const bool run = flags & Style::Run;
    const bool crouch = flags & Style::Crouch, stand = flags & Style::Stand;
    const Hands hands = Hands::Of(HeldProfile());
    if (hands.IsWeapon()) {
        // Stand is tested before crouch, and running changes the result only with stand set:
        // unarmed, stand and run give 22, crouch and run give 9.
        if (stand) return run ? hands.Weapon(74, 309) : hands.Weapon(70, 304);
        return hands.Firearm(61);
    }
    if (stand) return run ? 22 : 18;
    if (crouch) return 9;
    // AdjustCommandFlags adds neither crouch nor upright for a carrying human, so this case is
    // told by the present posture instead of a flag.
    if (Posture() == kCarrying) return 397;
    return kNone;
}
