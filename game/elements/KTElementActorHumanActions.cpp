// The human's action running: each tick the first order of the current command plays its
// animation (the action code is the animation's number) and, on the animation's event frame,
// makes the action take effect: a posture or stance changes, an object changes hands, a shot is
// fired, a door opens, a blow lands. Many codes are weapon variants of one base code with the
// same behaviour; they are grouped into families here. Codes the human does not know go to the
// actor.
//
// The answers are the sprite's: 0 on the event frame, 1 when the animation started, 2 while it
// runs, 3 when it is finished, 4 when the action cannot be done. A start/end pair (a) -> (b)
// sets posture and stance a when the animation starts and b on its event frame or at its end.

#include <array>
#include <cmath>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorHumanHands.h"
#include "game/level/KTDoor.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorLink.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldPlayerControl.h"

namespace {

using Hands = KTHumanHands;
namespace AS = KTActionStatus;

// The families of action codes: each family's codes behave alike.
enum class Family : uint8_t {
    // Zero, so that the value-initialised table holds this family for each code that the
    // constructor does not name; RunAction hands those to the base class.
    None = 0,  // the actor's
    Idle,
    IdleVariant,
    RestToStanding,
    RestToIdle,
    Standing,
    CrouchedRest,
    StandingRest,
    StandingAim,
    CrouchedAim,
    ThrowKnifeReady,
    GrenadeReady,
    CrouchedGrenadeAim,
    Flinch,
    StandingHandAction,
    CrouchedHandAction,
    Nothing,
    Crouch,
    StandUp,
    Kneel,
    GetUpFromRest,
    RestLying,
    PlayGetUp,
    EnterUpright,
    LeaveUpright,
    RestUpright,
    RestUprightRandom,
    HandsUp,
    HandsDown,
    HandsUpRest,
    EnterCommandStance,
    LeaveCommandStance,
    HoldCommandStance,
    CornerLeave,
    CornerEnter,
    OutlineWalk,
    CrouchedWalkStart,
    CrouchedStop,
    WalkFromCrouch,
    RunFromCrouch,
    CrouchedWalk,
    RiseToWalk,
    CrouchFromWalk,
    RiseToRun,
    IntoCrouchedWalk,
    WalkStart,
    WalkStop,
    Walk,
    RunStart,
    RunStop,
    Run,
    WalkToRun,
    Turn,
    TakeStanding,
    TakeCrouched,
    PutAwayStanding,
    PutAwayCrouched,
    RaiseThrowKnife,
    LowerThrowKnife,
    RaiseGrenade,
    LowerGrenade,
    TakeAtOnce,
    EmptyAtOnce,
    ReloadStanding,
    ReloadCrouched,
    Collect,
    PickUp,
    PutDown,
    RaiseStanding,
    LowerStanding,
    RaiseCrouched,
    LowerCrouched,
    FireStanding,
    FireCrouched,
    Strike,
    ThrowKnife,
    Throw,
    OpenDoor,
    CloseDoor,
    OnOthers,  // the actions on other characters, falls and carried bodies
};

// The size of the family table. FamilyOf answers None from 700 upwards, and a code passed to Add
// must stay below it.
constexpr uint32_t kCodeCount = 700;

// The firearm variants lie 52, 112, 172 and 232 above the base code.
constexpr int32_t kFirearmSteps[] = {0, 52, 112, 172, 232};

// A direct lookup from code to family, filled once by the constructor. A code has one family, and
// the last Add for it wins.
struct FamilyTable {
    std::array<Family, kCodeCount> of{};

    // Has no range check: a negative code would turn into a huge index in the cast. The callers
    // keep to 0 up to kCodeCount - 1.
    void Add(int32_t code, Family family) { of[static_cast<size_t>(code)] = family; }
    // The base code and its four firearm variants.
    void AddFirearms(int32_t base, Family family)
    {
        // For instance, AddFirearms(5, Family::Crouch) enters the codes 5, 57, 117, 177 and 237.
        for (int32_t step : kFirearmSteps) Add(base + step, family);
    }
    // The firearm variants of the base and the three melee variants from the bat's code (knife
    // 20 above, knuckle 40 above).
    void AddWeapons(int32_t base, int32_t bat, Family family)
    {
        AddFirearms(base, family);
        // For instance, AddWeapons(17, 303, Family::WalkStart) enters 303, 323 and 343 besides the
        // five codes 17, 69, 129, 189 and 249.
        for (int32_t step : {0, 20, 40}) Add(bat + step, family);
    }

    // Runs in order, so a later entry replaces an earlier one for the same code. That matters for
    // the loop at the end, which must stay last.
    FamilyTable()
    {
        Add(0, Family::Idle);
        Add(1, Family::IdleVariant);
        Add(2, Family::RestToStanding);
        Add(3, Family::RestToIdle);
        Add(4, Family::Standing);
        Add(452, Family::Standing);
        AddFirearms(7, Family::CrouchedRest);
        // 56, 116, 176 and 236 are the firearm variants of 4, but 4 itself is in Standing: that
        // family passes on the sprite's answer and so can finish, while this one answers Running
        // on each tick.
        for (int32_t code : {56, 116, 176, 236, 302, 322, 342}) Add(code, Family::StandingRest);
        for (int32_t code : {86, 146, 206, 266}) Add(code, Family::StandingAim);
        for (int32_t code : {90, 150, 210, 270}) Add(code, Family::CrouchedAim);
        Add(362, Family::ThrowKnifeReady);
        Add(447, Family::GrenadeReady);
        Add(628, Family::CrouchedGrenadeAim);
        for (int32_t code : {27, 28, 94, 154, 214, 274, 314, 334, 354, 364}) Add(code, Family::Flinch);
        Add(405, Family::StandingHandAction);
        Add(406, Family::CrouchedHandAction);
        Add(604, Family::Nothing);

        AddFirearms(5, Family::Crouch);
        AddFirearms(6, Family::StandUp);
        // These five codes index kKneelAnimations by code - 636, so the range and that array have
        // to keep the same length and order.
        for (int32_t code = 636; code <= 640; ++code) Add(code, Family::Kneel);
        Add(421, Family::GetUpFromRest);
        Add(422, Family::RestLying);
        Add(635, Family::PlayGetUp);
        Add(423, Family::EnterUpright);
        Add(424, Family::LeaveUpright);
        Add(425, Family::RestUpright);
        Add(634, Family::RestUprightRandom);
        Add(430, Family::HandsUp);
        Add(431, Family::HandsDown);
        Add(432, Family::HandsUpRest);
        Add(456, Family::EnterCommandStance);
        Add(457, Family::LeaveCommandStance);
        Add(458, Family::HoldCommandStance);
        Add(459, Family::CornerLeave);
        Add(460, Family::CornerLeave);
        Add(450, Family::CornerEnter);
        Add(451, Family::CornerEnter);
        Add(453, Family::OutlineWalk);
        Add(454, Family::OutlineWalk);

        AddFirearms(8, Family::CrouchedWalkStart);
        AddFirearms(9, Family::CrouchedStop);
        AddFirearms(10, Family::WalkFromCrouch);
        AddFirearms(11, Family::RunFromCrouch);
        AddFirearms(12, Family::CrouchedWalk);
        AddFirearms(13, Family::RiseToWalk);
        AddFirearms(14, Family::CrouchFromWalk);
        AddFirearms(15, Family::RiseToRun);
        AddFirearms(16, Family::IntoCrouchedWalk);
        AddWeapons(17, 303, Family::WalkStart);
        AddWeapons(18, 304, Family::WalkStop);
        AddWeapons(19, 305, Family::Walk);
        AddWeapons(20, 306, Family::Walk);
        AddWeapons(21, 308, Family::RunStart);
        AddWeapons(22, 309, Family::RunStop);
        AddWeapons(23, 310, Family::Run);
        AddWeapons(24, 311, Family::WalkToRun);
        Add(26, Family::Turn);

        for (int32_t code : {54, 114, 174, 234, 300, 320, 340}) Add(code, Family::TakeStanding);
        for (int32_t code : {79, 139, 199, 259}) Add(code, Family::TakeCrouched);
        for (int32_t code : {55, 115, 175, 235, 301, 321, 341}) Add(code, Family::PutAwayStanding);
        for (int32_t code : {80, 140, 200, 260}) Add(code, Family::PutAwayCrouched);
        Add(360, Family::RaiseThrowKnife);
        Add(361, Family::LowerThrowKnife);
        Add(445, Family::RaiseGrenade);
        Add(446, Family::LowerGrenade);
        Add(618, Family::TakeAtOnce);
        Add(619, Family::EmptyAtOnce);
        for (int32_t code : {81, 141, 201, 261}) Add(code, Family::ReloadStanding);
        for (int32_t code : {82, 142, 202, 262}) Add(code, Family::ReloadCrouched);
        for (int32_t code : {96, 97, 156, 157, 216, 217, 276, 277, 408, 410}) Add(code, Family::Collect);
        Add(616, Family::PickUp);
        Add(617, Family::PutDown);

        for (int32_t code : {84, 144, 204, 264}) Add(code, Family::RaiseStanding);
        for (int32_t code : {85, 145, 205, 265}) Add(code, Family::LowerStanding);
        for (int32_t code : {88, 148, 208, 268}) Add(code, Family::RaiseCrouched);
        for (int32_t code : {89, 149, 209, 269}) Add(code, Family::LowerCrouched);
        for (int32_t code : {87, 147, 207, 267}) Add(code, Family::FireStanding);
        for (int32_t code : {91, 151, 211, 271}) Add(code, Family::FireCrouched);
        for (int32_t code : {83, 143, 203, 263, 313, 333, 353}) Add(code, Family::Strike);
        Add(363, Family::ThrowKnife);
        Add(407, Family::Throw);
        Add(409, Family::Throw);
        // The ten door codes index kDoorAnimations by code - 606: the first five entries belong to
        // opening, the last five to closing.
        for (int32_t code = 606; code <= 610; ++code) Add(code, Family::OpenDoor);
        for (int32_t code = 611; code <= 615; ++code) Add(code, Family::CloseDoor);
        // Comes last, so that a code which IsActionOnOthers claims goes to OnOthers even if a line
        // above gave it another family.
        for (int32_t code = 0; code < static_cast<int32_t>(kCodeCount); ++code)
            if (KTElementActorHuman::IsActionOnOthers(code)) Add(code, Family::OnOthers);
    }
};

const FamilyTable& Families()
{
    // Built on the first call and kept from then on. The language guarantees that it is
    // constructed once.
    static const FamilyTable table;
    return table;
}

Family FamilyOf(int32_t code)
{
    // The sign is tested before the cast, so a negative code ends in None rather than in a huge
    // index.
    return code >= 0 && static_cast<uint32_t>(code) < kCodeCount ? Families().of[static_cast<size_t>(code)]
                                                                 : Family::None;
}

// The animation each kneel plays: none, revolver, rifle, machinegun, shotgun in hand.
constexpr int32_t kKneelAnimations[] = {5, 57, 237, 177, 117};

// The animation each door action plays, from 606 to 615.
constexpr int32_t kDoorAnimations[] = {405, 95, 155, 275, 215, 405, 95, 155, 275, 215};

// An order plays its animation as a request known by the order's number, so that the sprite
// tells the first tick of an order from the next ones.
class OrderRequest : public KTAnimationRequest {
public:
    // Copies the number out of the order, so each tick may build a fresh request and still show
    // the same serial for the same order.
    explicit OrderRequest(const KTOrder& order) : m_serial(order.serial) {}
    int32_t SerialNumber() const override { return m_serial; }

private:
    int32_t m_serial;
};

// A blow reaches a human standing nearer than 51 units (squared map distance).
constexpr float kStrikeReach2 = 2600.0f;
// A lying object is collected within 50 units (squared 3-D distance).
constexpr float kCollectReach2 = 2500.0f;
// A grenade that an NPC throws burns this many ticks unless it burns already.
constexpr uint16_t kNpcFuse = 130;
// Patch states of a door.
constexpr uint32_t kDoorClosedState = 0;
constexpr uint32_t kDoorOpenState = 1;
// A strike's damage command.
constexpr int32_t kDamageGroup = 1;
constexpr int32_t kDamageCode = static_cast<int32_t>(ActorCommand::HitPlain);
// The skill level step of a blow's stun and knockback.
constexpr float kSkillStep = 0.2f;

KTWorldElement* FindElement(int32_t id)
{
    // Gives null without a world, for a negative id and for an id the world cannot find. Command
    // fields that are missing read as -1, so they come through here as null without a test of
    // their own.
    KTEngine* world = KTEngine::Current();
    return world && id >= 0 ? world->FindById(id) : nullptr;
}

KTElement* FindPlacedElement(int32_t id)
{
    // An element found in the world may still yield no KTElement, so callers test this result even
    // when they know that the id exists.
    KTWorldElement* found = FindElement(id);
    return found ? found->AsElement() : nullptr;
}

const KTObjectProfile* ProfileOf(int32_t id)
{
    const KTWorldElement* element = FindElement(id);
    return element ? element->GetObjectProfile() : nullptr;
}

QFVector3 Minus(const QFVector3& a, const QFVector3& b) { return QFVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

float LengthSquared(const QFVector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// A location field as a point on the ground.
QFVector3 GroundPoint(const QFGeoPoint2D& at) { return QFVector3(at.x, at.y, 0.0f); }

// An exact comparison: a location field of (0, 0) counts as not given, which is how RunTurn
// chooses between a point and a plain direction.
bool IsZero(const QFGeoPoint2D& p) { return p.x == 0.0f && p.y == 0.0f; }

void SendGameMessage(GameCommand code)
{
    KTMessageCode message(code);
    KTMessenger::GetInstance()->Dispatch(message);
}

void UpdateAimCursor()
{
    if (KTEngine* world = KTEngine::Current()) world->UpdateAimCursorParameters();
}

}  // namespace

// Looks up the family of the order's code, runs one tick of it in the switch and then lets
// FollowCarrier bring the position up to date. The longer families live in the Run... methods
// below. The lambdas at the top share the order, the command and the first-tick flag, so the cases
// stay short.
int32_t KTElementActorHuman::RunAction(KTOrder* order)
{
    // Tested before the order, so a dormant human answers Running even with no order, and its
    // action is not taken for finished.
    if (dormant) return AS::Running;
    if (!order) return AS::Finished;
    const int32_t code = static_cast<int32_t>(order->animation);
    const Family family = FamilyOf(code);
    // A human without graphics (a figure whose file is missing) acts as the plain actor.
    if (family == Family::None || !sprite.GetAnimationTable()) return KTElementActor::RunAction(order);

    // May be null. The lambdas and the cases that read it test it first, so an order without a
    // command still plays its animation in the families that need no data from the command.
    KTSequenceElement* const command = currentCommand;
    // True on the tick an order begins. Facings are worked out then and left alone afterwards, so
    // the human does not keep following a target that moves during the action.
    const bool first = newOrder != 0;
    const OrderRequest request(*order);
    const auto play = [&](int32_t animation, uint32_t mode = PlayMode::Loop) {
        return static_cast<int32_t>(sprite.PlayAnimation(&request, static_cast<uint32_t>(animation), mode));
    };
    const auto turn = [&] { m_placement.TurnTowardsTarget(); };
    const auto set = [&](uint16_t posture, int32_t newStance) { SetActionState(posture, newStance); };
    // Taking the end as well as the event frame lets an animation that reports no event frame
    // still reach its final posture and stance.
    const auto atEventOrEnd = [](int32_t status) { return status == AS::KeyFrame || status == AS::Finished; };
    const auto pcNotice = [&] {
        if (KTElementKind::IsPlayerCharacter(Kind())) SendGameMessage(GameCommand::ActionDone);
    };
    // (a) -> (b): a when the animation starts, b on its event frame or at its end.
    const auto pair = [&](int32_t status, uint16_t pa, int32_t sa, uint16_t pb, int32_t sb, bool notice) {
        // A tick has one status, so the start state and the end state cannot both be set in the
        // same call. A status of Running or Refused changes nothing and is handed back as it came.
        if (status == AS::Started) set(pa, sa);
        if (atEventOrEnd(status)) {
            set(pb, sb);
            if (notice) pcNotice();
        }
        return status;
    };
    // Without a command there is nowhere to walk, so the order is refused. Callers pass this
    // answer through pair, which leaves posture and stance alone on a refusal.
    const auto move = [&](uint32_t mode) -> int32_t {
        if (!command) return AS::Refused;
        return static_cast<int32_t>(MoveStep(*command, *order, code, mode));
    };
    // A stop's arrival facing: a movement's final direction (with the order's offset) becomes
    // the target direction on the first tick, and the walk keeps it rather than turning as it
    // goes; any other command's stop walks as the other moves. A movement that asks for no
    // facing keeps the walk's, whatever the order's offset.
    const auto arrivalMode = [&] { return ArrivalMode(*order, first); };
    // Gives -1 for a missing command as well as for a missing field. For an object field that
    // means no object, and SetHeldObject takes -1 as an empty hand.
    const auto field = [&](int32_t number) { return command ? command->FieldOr(number, -1) : -1; };
    const auto location = [&] { return command ? TargetPointOf(*command) : QFGeoPoint2D(); };
    // Tells whether the element was found, so that a caller can fall back to a point on the map.
    // It sets the target direction; the turning is done by the turn calls that follow.
    const auto faceElement = [&](int32_t id, float yWeight) {
        if (const KTElement* element = FindPlacedElement(id)) {
            FacePoint(element->MapPosition(), yWeight);
            return true;
        }
        return false;
    };
    // The handling actions have a crouched twin of each standing family, and this picks the
    // posture they share. Firing and throwing are told crouched or standing by an argument
    // instead.
    const bool crouchedFamily = family == Family::TakeCrouched || family == Family::PutAwayCrouched ||
                                family == Family::ReloadCrouched || family == Family::RaiseCrouched ||
                                family == Family::LowerCrouched;
    const uint16_t handsPosture = crouchedFamily ? KTHumanPosture::Crouched : KTHumanPosture::Standing;

    int32_t status = AS::Running;
    switch (family) {
        // ---- Idling and resting ----
        case Family::Idle:
            set(1, KTStance::Idling);
            turn();
            // The call to play stands first in the condition because it has to advance the
            // animation on each tick. When the animation ends under an Idle command, a draw
            // divisible by ten, about one in ten, switches to the variant.
            if (play(code) == AS::Finished && command &&
                command->type == static_cast<int32_t>(ActorCommand::Idle) && QFRandom() % 10 == 0) {
                // Rewrites the order itself, so its next tick is looked up as IdleVariant. The new
                // id goes with it, since the same order now asks for another animation.
                order->animation = 1;
                order->RenewId();
            }
            // The end of the animation is hidden from the caller: idling goes on until something
            // else replaces the order.
            status = AS::Running;
            break;
        case Family::IdleVariant:
            set(1, KTStance::Idling);
            turn();
            status = play(code);
            if (status == AS::Finished) {
                // The variant plays through once and then turns the order back into plain idling,
                // again under a new id and again without reporting an end.
                order->animation = 0;
                order->RenewId();
                status = AS::Running;
            }
            break;
        case Family::RestToStanding:
        case Family::RestToIdle:
            turn();
            status = play(code);
            // Both rests keep the old stance until the event frame or the end; they differ just in
            // the stance they arrive at.
            if (atEventOrEnd(status))
                set(1, family == Family::RestToStanding ? KTStance::Normal : KTStance::Idling);
            break;
        case Family::Standing:
            set(1, KTStance::Normal);
            turn();
            status = play(code);
            break;
        case Family::CrouchedRest:
        case Family::StandingRest:
        case Family::StandingAim:
        case Family::CrouchedAim:
        case Family::GrenadeReady: {
            const bool crouched = family == Family::CrouchedRest || family == Family::CrouchedAim;
            // The grenade counts as raised but not as crouched, so GrenadeReady gives Standing
            // with WeaponRaised.
            const bool aim = family == Family::StandingAim || family == Family::CrouchedAim ||
                             family == Family::GrenadeReady;
            set(crouched ? KTHumanPosture::Crouched : KTHumanPosture::Standing,
                aim ? KTStance::WeaponRaised : KTStance::Normal);
            turn();
            // The sprite's answer is dropped. A resting or aiming pose holds until another order
            // takes its place, even when its animation reaches an end.
            play(code);
            status = AS::Running;
            break;
        }
        case Family::ThrowKnifeReady:
            // Sets no posture or stance: the raised stance comes from RaiseThrowKnife, which set
            // it on its event frame.
            play(code);
            status = AS::Running;
            break;
        case Family::CrouchedGrenadeAim:
            set(KTHumanPosture::Crouched, KTStance::WeaponRaised);
            turn();
            // Shows the crouched rest's animation, 7, instead of one numbered like the code. The
            // raised stance is what sets this pose apart from CrouchedRest.
            play(7);
            status = AS::Running;
            break;
        case Family::Flinch:
            // Leaves posture and stance as they are, so a flinch can interrupt any pose without
            // changing what the human goes back to.
            status = play(code);
            break;
        case Family::StandingHandAction:
        case Family::CrouchedHandAction:
            set(family == Family::StandingHandAction ? KTHumanPosture::Standing : KTHumanPosture::Crouched,
                KTStance::Normal);
            status = play(code);
            break;
        case Family::Nothing:
            // Finishes in its first tick and does not touch the sprite.
            status = AS::Finished;
            break;

        // ---- Postures ----
        case Family::Crouch:
            turn();
            // For instance, posture 1 is set when the animation starts and posture 2 on its event
            // frame, the stance staying 0 throughout. The player is told at that second change.
            status = pair(play(code), 1, 0, 2, 0, true);
            break;
        case Family::StandUp: {
            // Risen from kneeling, the action is not told when it is set on a later tick.
            if (Posture() == KTHumanPosture::Kneeling) riseFromKneelOrder = order->serial;
            // On the event frame the posture becomes Standing, so a later tick can no longer see
            // that the human was kneeling. The remembered serial still tells it, and the notice
            // stays off until the order is over.
            const bool kneeling = riseFromKneelOrder == order->serial;
            turn();
            status = play(code);
            if (atEventOrEnd(status)) {
                // Changes the posture alone, whereas the pairs set the stance too: whatever stance
                // the human had is kept while it rises.
                SetPosture(KTHumanPosture::Standing);
                if (!kneeling) pcNotice();
            }
            break;
        }
        case Family::Kneel:
            // Code 638, for instance, gives index 2 and so plays 237. The subtraction relies on
            // the family holding just 636 to 640.
            status = play(kKneelAnimations[code - 636]);
            turn();
            // The return value is not needed, as pair hands back the status it was given.
            pair(status, 1, 0, KTHumanPosture::Kneeling, 0, false);
            break;
        case Family::GetUpFromRest:
            turn();
            status = play(code);
            if (status == AS::Started) set(KTHumanPosture::Resting, 0);
            if (status == AS::KeyFrame) set(1, 0);
            break;
        case Family::RestLying:
            set(KTHumanPosture::Resting, 0);
            turn();
            play(code);
            status = AS::Running;
            break;
        case Family::PlayGetUp:
            // Shows the animation of GetUpFromRest but changes neither posture nor stance.
            status = play(421);
            break;
        case Family::EnterUpright:
        case Family::LeaveUpright: {
            const bool enter = family == Family::EnterUpright;
            turn();
            status = play(code);
            // These two change over when the animation has finished, not on its event frame.
            // Entering therefore keeps posture 1 for the whole movement and reaches 15 at the end;
            // leaving goes the other way.
            if (status == AS::Started) set(enter ? 1 : 15, 0);
            if (status == AS::Finished) set(enter ? 15 : 1, 0);
            break;
        }
        case Family::RestUpright:
            status = play(code);
            set(15, 0);
            // Returns from inside the switch, so FollowCarrier is not called for this rest.
            return status;
        case Family::RestUprightRandom: {
            // The animation has to be requested first: the row whose frames are counted next is
            // the one this call leaves in the sprite.
            play(425);
            const uint32_t frames = sprite.row < sprite.RowCount() ? sprite.GetFrameCount(sprite.row) : 0;
            // Testing for zero frames avoids a division by zero, and the unsigned cast keeps the
            // remainder from being negative. With 8 frames the result lies between 0 and 7.
            if (frames > 0) sprite.frame = static_cast<uint32_t>(QFRandom()) % frames;
            set(15, 0);
            // Done in a single tick, with the sprite left on the drawn frame. FollowCarrier is
            // skipped here as well.
            return AS::Finished;
        }
        case Family::HandsUp:
        case Family::HandsDown:
            set(1, family == Family::HandsUp ? KTStance::HandsUp : KTStance::Normal);
            status = play(code);
            break;
        case Family::HandsUpRest:
            turn();
            set(1, KTStance::HandsUp);
            status = play(code, PlayMode::LoopEndless);
            break;
        case Family::EnterCommandStance:
        case Family::LeaveCommandStance:
            turn();
            status = play(code);
            // The old stance lasts until the event frame; nothing is set when the animation
            // starts.
            if (status == AS::KeyFrame)
                set(1, family == Family::EnterCommandStance ? KTStance::CommandStance : KTStance::Normal);
            break;
        case Family::HoldCommandStance:
            // The direction is read once, when the order begins. The mask folds it into the 16
            // directions: 17 becomes 1 and -1 becomes 15.
            if (first && command)
                m_placement.targetDirection = command->FieldOr(KTCommandField::Direction, 0) & 15;
            set(1, KTStance::CommandStance);
            turn();
            play(code);
            status = AS::Running;
            break;
        case Family::CornerEnter:
            // Towards the end of the crossed link the placement is bound to.
            if (first)
                if (const KTSectorLink* link = m_placement.crossingLink)
                    FacePoint(link->FarSide(m_placement.crossingSide), 1.0f);
            // Entering and leaving a corner differ just in the facing chosen above; from here on
            // they are the same.
            [[fallthrough]];
        case Family::CornerLeave:
            set(1, 0);
            turn();
            status = play(code);
            break;
        case Family::OutlineWalk:
            set(1, KTStance::Walking);
            // The walk along an outline passes its own movement mode, in place of the plain 1 of
            // the Walk family.
            status = move(KTSprite::NoAnticollisionKind);
            break;

        // ---- Movement ----
        case Family::CrouchedWalkStart:
            // The movement pairs run the step and the animation in one call, and the answer drives
            // the change of state. Here the posture stays 2 while the stance goes from 0 to 2.
            status = pair(move(KTSprite::WayKind), 2, 0, 2, 2, false);
            break;
        case Family::CrouchedStop:
            // arrivalMode is evaluated before the step, so on the first tick the final facing is
            // already set when the human moves.
            status = pair(move(arrivalMode()), 2, 2, 2, 0, false);
            break;
        case Family::WalkFromCrouch:
            status = pair(move(KTSprite::WayKind), 2, 0, 1, 2, false);
            break;
        case Family::RunFromCrouch:
            status = pair(move(KTSprite::WayKind), 2, 0, 1, 3, false);
            break;
        case Family::CrouchedWalk:
            set(2, KTStance::Walking);
            status = move(1);
            break;
        case Family::RiseToWalk:
            status = pair(move(KTSprite::WayKind), 2, 2, 1, 2, true);
            break;
        case Family::CrouchFromWalk:
            status = pair(move(KTSprite::WayKind), 1, 2, 2, 2, true);
            break;
        case Family::RiseToRun:
            status = pair(move(KTSprite::WayKind), 2, 2, 1, 3, true);
            break;
        case Family::IntoCrouchedWalk:
            // Unlike the pairs around it, this sets nothing at the start, so the human keeps the
            // posture and stance it came with until the event frame or the end.
            status = move(KTSprite::WayKind);
            if (atEventOrEnd(status)) {
                set(2, KTStance::Walking);
                pcNotice();
            }
            break;
        case Family::WalkStart:
            status = pair(move(KTSprite::WayKind), 1, 0, 1, 2, false);
            break;
        case Family::WalkStop:
            status = pair(move(arrivalMode()), 1, 2, 1, 0, false);
            break;
        case Family::Walk:
            set(1, KTStance::Walking);
            status = move(1);
            break;
        case Family::RunStart:
            status = pair(move(KTSprite::WayKind), 1, 0, 1, 3, false);
            break;
        case Family::RunStop:
            status = pair(move(arrivalMode()), 1, 3, 1, 0, false);
            break;
        case Family::Run:
            set(1, KTStance::Running);
            status = move(2);
            break;
        case Family::WalkToRun:
            status = pair(move(KTSprite::WayKind), 1, 2, 1, 3, false);
            break;
        case Family::Turn:
            status = RunTurn(*order, first);
            break;

        // ---- Objects in hand ----
        case Family::TakeStanding:
        case Family::TakeCrouched:
            status = play(code);
            // The object is in the hand from the start of the animation, while putting away keeps
            // it there until the end. In both cases it is held for as long as the animation runs.
            if (status == AS::Started) {
                set(handsPosture, 0);
                SetHeldObject(field(KTCommandField::Object));
            }
            break;
        case Family::PutAwayStanding:
        case Family::PutAwayCrouched:
            status = play(code);
            if (status == AS::Started) set(handsPosture, 0);
            if (status == AS::Finished) SetHeldObject(-1);
            break;
        case Family::RaiseThrowKnife:
        case Family::RaiseGrenade:
            status = play(code);
            // Here the object comes into the hand on the event frame, together with the raised
            // stance, and not at the start as with TakeStanding.
            if (status == AS::KeyFrame) {
                SetHeldObject(field(KTCommandField::Object));
                set(1, KTStance::WeaponRaised);
            }
            break;
        case Family::LowerThrowKnife:
            set(1, 0);
            status = play(code);
            // The held object stays as it is; LowerGrenade, by contrast, empties the hand at this
            // point.
            if (status == AS::KeyFrame) set(1, 0);
            break;
        case Family::LowerGrenade:
            status = play(code);
            if (status == AS::KeyFrame) {
                SetHeldObject(-1);
                set(1, 0);
            }
            break;
        case Family::TakeAtOnce:
            // Changes the hand without an animation, so the order takes a single tick. A missing
            // object field reads as -1 and leaves the hand empty.
            SetHeldObject(field(KTCommandField::Object));
            status = AS::Finished;
            break;
        case Family::EmptyAtOnce:
            SetHeldObject(-1);
            status = AS::Finished;
            break;
        case Family::ReloadStanding:
        case Family::ReloadCrouched:
            set(handsPosture, 0);
            turn();
            status = play(code);
            // The weapon is filled on the event frame, so an order broken off before it has used
            // up no ammunition.
            if (status == AS::KeyFrame)
                Reload(field(KTCommandField::Object), field(KTCommandField::Ammunition));
            break;
        case Family::Collect: {
            const int32_t object = command ? PartnerOf(*command) : -1;
            if (first) faceElement(object, GroundFactor);
            turn();
            status = play(code);
            // Tried on each tick, not just on the event frame, until the object has been taken.
            // The order's serial then marks it as done, so the rest of the animation does not
            // collect again. The serial must be compared first, because CollectInReach itself
            // takes the object.
            if (collectedOrder != order->serial && CollectInReach(object)) collectedOrder = order->serial;
            break;
        }
        case Family::PickUp: {
            const int32_t object = field(KTCommandField::Item);
            // The facing is set once, and unlike Collect no distance is tested afterwards: the
            // command has to bring the human to the object beforehand.
            if (first) faceElement(object, GroundFactor);
            set(Posture() == KTHumanPosture::Kneeling ? KTHumanPosture::Kneeling : KTHumanPosture::Crouched,
                0);
            turn();
            status = play(406);
            if (status == AS::KeyFrame) {
                // Someone else may have taken the object since the order began. The order then
                // ends at once, without waiting for the rest of the animation.
                if (ObjectOwner(object) >= 0)
                    status = AS::Finished;
                else
                    CollectObject(object);
            }
            break;
        }
        case Family::PutDown:
            set(Posture() == KTHumanPosture::Kneeling ? KTHumanPosture::Kneeling : KTHumanPosture::Crouched,
                0);
            // Plays 406, the animation of the crouched hand action, for a kneeling human too; the
            // posture set above is what keeps the two apart.
            status = play(406);
            if (status == AS::KeyFrame && command) PutDownObject(PartnerOf(*command));
            break;

        // ---- Weapons ----
        case Family::RaiseStanding:
        case Family::RaiseCrouched:
            status = play(code);
            if (status == AS::Started) set(handsPosture, KTStance::Normal);
            if (status == AS::KeyFrame) {
                set(handsPosture, KTStance::WeaponRaised);
                // Called after the stance is set, so that the cursor's parameters are worked out
                // with the weapon already raised.
                UpdateAimCursor();
            }
            break;
        case Family::LowerStanding:
        case Family::LowerCrouched:
            status = play(code);
            // Lowering starts from the raised stance and gives it up on the event frame, where the
            // cursor is updated once more.
            if (status == AS::Started) set(handsPosture, KTStance::WeaponRaised);
            if (status == AS::KeyFrame) {
                set(handsPosture, KTStance::Normal);
                UpdateAimCursor();
            }
            break;
        case Family::FireStanding:
        case Family::FireCrouched:
            status = RunFire(*order, first, family == Family::FireCrouched);
            break;
        case Family::Strike:
            status = RunStrike(*order, first);
            break;
        case Family::ThrowKnife: {
            const int32_t target = field(KTCommandField::ThrowTarget);
            // The location is used when the target cannot be found. faceElement does the turning
            // as part of the test, so it has to be called here and not sooner.
            if (first && !faceElement(target, GroundFactor)) FacePoint(location(), GroundFactor);
            set(1, 0);
            turn();
            status = play(code);
            if (status == AS::KeyFrame) {
                const int32_t item = field(KTCommandField::Item);
                const KTObjectProfile* profile = ProfileOf(item);
                const KTElement* element = FindPlacedElement(target);
                // The target is looked up again on the event frame. If it has gone or CanThrowAt
                // says no, the animation runs on and the knife is not thrown.
                if (profile && element && CanThrowAt(*profile, *element)) ThrowObjectAt(item, target);
            }
            break;
        }
        case Family::Throw:
            // 409 is the crouched throw and 407 the standing one; the family holds no other codes.
            status = RunThrow(*order, first, code == 409);
            break;
        case Family::OpenDoor:
        case Family::CloseDoor:
            status = RunDoor(*order, first, family == Family::OpenDoor);
            break;
        case Family::OnOthers:
            status = RunActionOnOthers(*order, first);
            break;
        // Cannot be reached, as None was handed to the actor before the switch. It keeps the list
        // of cases complete.
        case Family::None:
            break;
    }
    // Runs after the action, so it sees the posture and position this tick has left behind.
    FollowCarrier();
    return status;
}

// ---- The parts of RunAction ----

void KTElementActorHuman::FacePoint(const QFGeoPoint2D& point, float yWeight)
{
    const QFGeoPoint2D& at = m_placement.mapPosition;
    m_placement.targetDirection =
        static_cast<int32_t>(QFGeoVector2D(point.x - at.x, point.y - at.y).Sector16(yWeight));
}

uint32_t KTElementActorHuman::ArrivalMode(const KTOrder& order, bool first)
{
    KTSequenceElement* const command = currentCommand;
    if (!command || command->Kind() != KTSequenceKind::Movement) return KTSprite::WayKind;
    // The offset can carry the sum past the last direction, and the mask below folds it back:
    // direction 14 with an offset of 3 gives 17, which becomes 1.
    const int32_t facing = command->direction + order.directionOffset;
    if (first && command->direction != KTSequenceElementMovement::NoFacing && facing != -1)
        m_placement.targetDirection = facing & 15;
    // Returned on each tick of a movement, not just the first, so that the walk does not overwrite
    // the facing chosen at the start.
    return KTSprite::WayNoAimKind;
}

// Chooses the direction on the first tick, then turns a step per tick. The order ends by the
// direction reached, whatever the animation answers.
int32_t KTElementActorHuman::RunTurn(KTOrder& order, bool first)
{
    KTSequenceElement* const command = currentCommand;
    const int32_t type = command ? command->type : -1;
    if (first && command) {
        if (type == static_cast<int32_t>(ActorCommand::Turn) ||
            type == static_cast<int32_t>(ActorCommand::TurnAlt)) {
            const QFGeoPoint2D at = KTSequenceElementGeneric::PointOf(*command, KTCommandField::Location);
            // The command carries either a point or a direction. A point wins, and the direction
            // field is read just when the point is zero.
            if (IsZero(at))
                m_placement.targetDirection = command->FieldOr(KTCommandField::Direction, 0) & 15;
            else
                FacePoint(at, GroundFactor);
        } else if (type == static_cast<int32_t>(ActorCommand::TurnInPlace)) {
            if (const KTElement* partner = FindPlacedElement(PartnerOf(*command)))
                FacePoint(partner->MapPosition(), GroundFactor);
        }
    }
    // Tested on each tick, because the kind of command decides the speed of the whole turn as well
    // as its goal.
    if (type == static_cast<int32_t>(ActorCommand::TurnAlt))
        m_placement.TurnTowardsTargetFast();
    else
        m_placement.TurnTowardsTarget();
    const Hands hands = Hands::Of(HeldProfile());
    // Picks the turning animation for what the hand holds. 78 lies 52 above the turn's own code
    // 26, as firearm variants do; with nothing like a weapon in hand the order's own number is
    // played.
    const int32_t animation = hands.IsWeaponLike()
                                  ? hands.Weapon(78, 307, static_cast<int32_t>(order.animation))
                                  : static_cast<int32_t>(order.animation);
    const OrderRequest request(order);
    sprite.PlayAnimation(&request, static_cast<uint32_t>(animation), PlayMode::Loop);
    // A human that already faces the right way finishes in the first tick.
    return m_placement.direction == m_placement.targetDirection ? AS::Finished : AS::Running;
}

// Fills the weapon to its profile's full amount, whatever was left in it, at the cost of one
// removal of the ammunition object. With room for 6 and 2 left, the count becomes 6.
void KTElementActorHuman::Reload(int32_t weaponId, int32_t ammunitionId)
{
    const KTObjectProfile* profile = ProfileOf(weaponId);
    // A full weapon returns here, before the ammunition is touched, so reloading it costs nothing.
    if (!profile || ObjectCount(weaponId) >= profile->amount) return;
    SetObjectCount(weaponId, profile->amount);
    RemoveInventoryObject(ammunitionId, true);
}

// Takes the object if it is still free, near enough and allowed, and tells whether it did. A false
// answer changes nothing, so the caller may ask again on the next tick.
bool KTElementActorHuman::CollectInReach(int32_t objectId)
{
    const KTElement* object = FindPlacedElement(objectId);
    if (!object || ObjectOwner(objectId) >= 0) return false;
    // Measured between world positions with the height included, so an object straight above or
    // below is not within reach just because it lies at the same spot on the map.
    const QFVector3 d = Minus(object->Placement().worldPosition, m_placement.worldPosition);
    // The limit itself is out of reach: an offset of (30, 40, 0) gives exactly 2500 and fails,
    // while (30, 39, 0) gives 2421 and passes. CanCollect is asked last, for objects near enough.
    if (!(LengthSquared(d) < kCollectReach2) || !CanCollect(objectId)) return false;
    CollectObject(objectId);
    return true;
}

// Faces the target on the first tick, waits until the turn is complete, then plays the animation
// and fires on its event frame. A target element is fired at by its id, anything else as a point
// on the ground.
int32_t KTElementActorHuman::RunFire(KTOrder& order, bool first, bool crouched)
{
    KTSequenceElement* const command = currentCommand;
    const int32_t target = command ? command->FieldOr(KTCommandField::TargetElement, -1) : -1;
    const QFGeoPoint2D at = command ? TargetPointOf(*command) : QFGeoPoint2D();
    // Looked up anew on each tick. If the target disappears before the event frame, the shot goes
    // to the command's location instead.
    const KTElement* targetElement = FindPlacedElement(target);
    if (first) {
        FacePoint(targetElement ? static_cast<QFGeoPoint2D>(targetElement->MapPosition()) : at, GroundFactor);
        uint16_t posture = KTHumanPosture::Crouched;
        if (!crouched) {
            // A standing shot by someone who rose from a crouch just to fire keeps that special
            // posture, whether it is already set or the command's flag asks for it.
            const bool risen = Posture() == KTHumanPosture::FiringFromCrouch ||
                               (command && command->FieldOr(KTCommandField::Flag, 0) != 0);
            posture = risen ? KTHumanPosture::FiringFromCrouch : KTHumanPosture::Standing;
        }
        SetActionState(posture, KTStance::WeaponRaised);
        if (!crouched) UpdateAimCursor();
    }
    // While the sprite is still turning, the animation is not requested at all, so the shot cannot
    // come before the human faces its target.
    if (sprite.TurnTowardsTarget()) return AS::Running;
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(&request, order.animation, PlayMode::Loop));
    if (status != AS::KeyFrame) return status;
    if (targetElement) {
        UseWeaponOn(target);
    } else {
        const KTObjectProfile* weapon = HeldProfile();
        // A weapon with scatter in its profile spreads each shot. The others depend on skill in
        // the next line.
        bool scatter = weapon && weapon->scatter != 0;
        // The draw runs from 0 to 5 and scatters when it is above the skill. Skill 3 scatters on 4
        // and 5, two draws in six; from skill 5 upwards no draw does.
        if (weapon && !scatter) scatter = QFRandom() % 6 > GetSkillValue(*weapon);
        Shoot(GroundPoint(at), scatter);
    }
    return status;
}

// Tests the distance twice: when the swing begins, where too far refuses the order, and again on
// the event frame, where too far is a miss. The damage is not applied here but sent as a sequence
// of its own.
int32_t KTElementActorHuman::RunStrike(KTOrder& order, bool first)
{
    KTSequenceElement* const command = currentCommand;
    const int32_t partnerId = command ? PartnerOf(*command) : -1;
    KTElementActorHuman* const human = FindHuman(partnerId);
    // Uses the human without testing it, so it may be called just where human is known not to be
    // null.
    const auto distance2 = [&] {
        return (static_cast<QFGeoPoint2D>(human->MapPosition()) - m_placement.mapPosition)
            .LengthSquared(1.0f);
    };
    if (first) {
        // Refused before anything is set, so the caller finds posture and facing unchanged. An
        // offset of (36, 36) gives 2592 and is allowed; (51, 0) gives 2601 and is not. A partner
        // that is not a human is not measured.
        if (human && distance2() >= kStrikeReach2) return AS::Refused;
        if (const KTElement* partner = FindPlacedElement(partnerId))
            FacePoint(partner->MapPosition(), GroundFactor);
    }
    SetActionState(KTHumanPosture::Standing, KTStance::Normal);
    m_placement.TurnTowardsTarget();
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(&request, order.animation, PlayMode::Loop));
    if (status != AS::KeyFrame) return status;
    KTSequenceManager* manager = KTSequenceManager::Current();
    // Does nothing without a sequence manager. The partner is passed by id along with the
    // striker's id and the weapon, so the damage command does not hold a pointer to either.
    const auto post = [&](int32_t life, int32_t stun, float knockback) {
        if (!manager) return;
        manager->CreateSequence(std::make_unique<KTSequenceElementDamage>(
            kDamageGroup, kDamageCode, partnerId, Id(), heldObjectId, life, stun, knockback));
    };
    if (!human) {
        // Something other than a human takes no damage, but is still sent the blow with zero
        // values, so that it can react to being hit.
        if (FindElement(partnerId)) post(0, 0, 0.0f);
        return status;
    }
    const KTObjectProfile* weapon = HeldProfile();
    // The partner may have stepped away since the swing began. An empty hand counts as a miss as
    // well.
    if (!weapon || !(distance2() < kStrikeReach2)) {
        // A miss: the swing goes on past its event frame.
        sprite.AdvanceAnimation(PlayMode::Loop);
        return status;
    }
    // Skill scales stun and knockback but not the loss of life. Skill 3 gives 0.6, turning a stun
    // of 40 into 24; skill 5 gives the full value.
    const float f = static_cast<float>(GetSkillValue(*weapon)) * kSkillStep;
    const auto life = static_cast<int32_t>(GetWeaponDamage(*weapon));
    auto stun = static_cast<int32_t>(WeaponStunValue(*weapon) * f);
    // Cut to a whole number before it is stored as a float, so a knockback of 7.8 becomes 7.
    const auto knockback = static_cast<float>(static_cast<int32_t>(WeaponKnockbackValue(*weapon) * f));
    // Keeps life and stun from cancelling out to a sum of zero: with life 10 and stun -10, the
    // stun sent is -9.
    if (stun == -life) ++stun;
    post(life, stun, knockback);
    return status;
}

// Plays the throw and lets go of the item on the event frame, at an element if the command's
// target can be found, otherwise at the command's location. What CanThrowTo turns down is handed
// to ScatterObject instead.
int32_t KTElementActorHuman::RunThrow(KTOrder& order, bool first, bool crouched)
{
    KTSequenceElement* const command = currentCommand;
    const int32_t target = command ? command->FieldOr(KTCommandField::ThrowTarget, -1) : -1;
    const int32_t item = command ? command->FieldOr(KTCommandField::Item, -1) : -1;
    const QFGeoPoint2D at = command ? TargetPointOf(*command) : QFGeoPoint2D();
    KTElement* const targetElement = FindPlacedElement(target);
    if (first)
        FacePoint(targetElement ? static_cast<QFGeoPoint2D>(targetElement->MapPosition()) : at, GroundFactor);
    SetActionState(crouched ? KTHumanPosture::Crouched : KTHumanPosture::Standing, KTStance::Normal);
    // Unlike firing, the throw does not wait for the turn: the animation starts in the same tick,
    // and the fast turn goes on alongside it.
    m_placement.TurnTowardsTargetFast();
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(sprite.PlayAnimation(&request, order.animation, PlayMode::Loop));
    if (status != AS::KeyFrame) return status;
    const KTObjectProfile* profile = ProfileOf(item);
    // An item that has gone, or has no profile, leaves the rest of the animation as a mere
    // gesture.
    if (!profile) return status;
    if (targetElement) {
        // The position serves as the aim for most targets. For a human it is passed on to be
        // replaced by the anchor point at posture height, so the test looks at the body and not at
        // the ground below it.
        QFVector3 aim = targetElement->Placement().worldPosition;
        if (const auto* human = dynamic_cast<const KTElementActorHuman*>(targetElement))
            human->GetFrameAnchorPoint(aim, PostureHeight);
        if (CanThrowTo(*profile, aim))
            ThrowObjectAt(item, target);
        else
            ScatterObject(item);
    } else {
        // A bare location has no height of its own, so the point lies at z = 0.
        const QFVector3 point = GroundPoint(at);
        if (CanThrowTo(*profile, point))
            ThrowObject(item, point);
        else
            ScatterObject(item);
    }
    // A grenade an NPC throws is lit by the throw.
    if (KTElementKind::IsNpc(Kind()))
        if (KTWorldElement* object = FindElement(item)) {
            KTWorldPlayerControl& control = KTWorldPlayerControl::Get();
            // A counter of zero means not burning. A grenade that is already lit keeps the ticks
            // it has left, rather than starting again from the full fuse.
            if (control.FuseCounter(*object) == 0) control.SetFuseCounter(*object, kNpcFuse);
        }
    return status;
}

// Plays the hand's animation and moves the door's patch on the event frame. Without a door the
// animation still runs, but nothing else changes.
int32_t KTElementActorHuman::RunDoor(KTOrder& order, bool first, bool open)
{
    KTSequenceElement* const command = currentCommand;
    KTDoor* const door = command ? CommandDoor(*command) : nullptr;
    // A patch gives the more exact place to look at; a door without one is faced at its own point.
    if (first && door) FacePoint(door->patch ? door->patch->position : door->doorPoint, 1.0f);
    m_placement.TurnTowardsTarget();
    // Code 613, for instance, gives index 7 and plays 155. A code outside 606 to 615 would read
    // past the array, so just the two door families may call this.
    const int32_t animation = kDoorAnimations[order.animation - 606];
    const OrderRequest request(order);
    const auto status = static_cast<int32_t>(
        sprite.PlayAnimation(&request, static_cast<uint32_t>(animation), PlayMode::Loop));
    if (status == AS::Started) SetActionState(KTHumanPosture::Standing, KTStance::Normal);
    if (status != AS::KeyFrame || !door) return status;
    if (open) {
        // The inventory is searched just for a locked door that names a key; in all other cases
        // the result is -1 and nothing is unlocked or used up.
        const int32_t key = door->locked && door->key ? FindInventoryByProfile(door->key) : -1;
        if (key >= 0) {
            // With a patch the lock is released through it; the door's own field is written just
            // when there is none.
            if (door->patch)
                door->patch->SetLocked(0);
            else
                door->locked = 0;
            // Comes after the unlocking and takes one of the key object, so each key opens one
            // lock.
            UseUpObject(key, 1);
        }
        // The state is tested first, so a door that already stands open does not play its opening
        // again. Closing below has the matching test.
        if (door->IsClosed() && door->patch) door->patch->PlayAnimation(kDoorOpenState, true);
    } else if (!door->IsClosed() && door->patch) {
        door->patch->PlayAnimation(kDoorClosedState, true);
    }
    return status;
}
