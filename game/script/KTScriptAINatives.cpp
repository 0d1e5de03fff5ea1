/*
 * Lets a game script read and steer civilians and soldiers through numeric handles. A call
 * typically resolves its handle, narrows the element by kind and cast and checks its other
 * arguments; a failed check ends it with a warning or a neutral result. What passes goes straight
 * to the NPC or its AI object, with a further cast where a more specific AI class is needed. Calls
 * about the whole population walk the world's NPC list through one shared helper. No state is kept
 * here between calls: it lives in the world, the NPCs and their AI objects.
 */
#include "game/script/KTScriptAINatives.h"

#include <algorithm>

#include "game/ai/KTArtificialBonhomie.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/level/KTActorScriptProxy.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptAINatives {

using KTScriptNatives::CheckedElement;
using KTScriptNatives::Warn;
namespace S = KTScriptAIState;

namespace {

// Inclusive bound: levels 0, 1 and 2 are accepted.
constexpr int32_t kHighestAlert = 2;
// Inclusive bound, applied both when an attitude is set and when it is read back.
constexpr int32_t kHighestAttitude = 5;
// A count, not a highest id: remark 27 is the last one accepted and 28 is refused.
constexpr int32_t kRemarkCount = 28;
// Battle decisions numbered from here up are brought down by this amount before they are reported.
constexpr uint32_t kDecisionBase = 100;
constexpr int32_t kSubstate15 = 15;
// The classes of NPC that take a civilian as prey: bits 2, 3 and 4 (no player character).
constexpr uint32_t kPreyMask = 28;
// The location kind that PointOf accepts; a location of another kind counts as no point.
constexpr int32_t kPointKind = 0;
constexpr const char* kIllegalLocation = "Script Error: You tried to stare at an illegal location type";

// Null is accepted, so the result of a lookup can be passed in without a test. The kind and the
// class must both agree before the pointer is handed out.
KTElementActorNPC* AsNpc(KTWorldElement* element)
{
    if (!element || !KTElementKind::IsNpc(element->Kind())) return nullptr;
    return dynamic_cast<KTElementActorNPC*>(element);
}

// A registered element that is an NPC, or null with the text of the unregistered handle or of
// the other element.
KTElementActorNPC* CheckedNpc(uint32_t handle, int32_t line, const char* invalid, const char* notNpc)
{
    // CheckedElement has already reported a bad handle, so the early return keeps the second text
    // for elements of the wrong kind.
    KTWorldElement* element = CheckedElement(handle, line, invalid);
    if (!element) return nullptr;
    KTElementActorNPC* npc = AsNpc(element);
    if (!npc) Warn(line, "%s", notNpc);
    return npc;
}

// Works as CheckedNpc does, but a civilian also ends in the second text. One failed call gives one
// message.
KTElementActorSoldier* CheckedSoldier(uint32_t handle, int32_t line, const char* invalid, const char* other)
{
    KTWorldElement* element = CheckedElement(handle, line, invalid);
    if (!element) return nullptr;
    // The cast is tried only when the kind says soldier; a mismatch in either gives null and the
    // same warning.
    auto* soldier =
        KTElementKind::IsSoldier(element->Kind()) ? dynamic_cast<KTElementActorSoldier*>(element) : nullptr;
    if (!soldier) Warn(line, "%s", other);
    return soldier;
}

// The civilian counterpart of CheckedSoldier: null means that the reason has been reported and the
// caller only has to leave.
KTElementActorCivilian* CheckedCivilian(uint32_t handle, int32_t line, const char* invalid, const char* other)
{
    KTWorldElement* element = CheckedElement(handle, line, invalid);
    if (!element) return nullptr;
    auto* civilian =
        KTElementKind::IsCivilian(element->Kind()) ? dynamic_cast<KTElementActorCivilian*>(element) : nullptr;
    if (!civilian) Warn(line, "%s", other);
    return civilian;
}

// Null when the NPC's AI object is not of this class. Callers test for it and skip the change
// without a warning, so a native can still return true in that case.
KTArtificialIntelligenceBase* BaseOf(KTElementActorNPC& npc)
{
    return dynamic_cast<KTArtificialIntelligenceBase*>(&npc.AI());
}

// Calls the function with every NPC of the world's NPC list that is still there.
template <typename F>
void ForEachNpc(F&& function)
{
    // Without a world the function is not called at all, and the callers keep their starting
    // values, such as false or 0.
    KTEngine* world = KTScript::World();
    if (!world) return;
    // A copy: what the function does may change the list.
    const std::vector<int32_t> ids = world->Npcs();
    // Ids are looked up again at each step, so an NPC that is gone by then gives null and is
    // skipped. NPCs added during the walk are not visited, because the copy was taken before.
    for (int32_t id : ids)
        if (KTElementActorNPC* npc = AsNpc(world->FindById(id))) function(*npc);
}

// True when at least one NPC of the chosen side is dead. The walk has no early exit, so it visits
// the whole list even after a match.
bool AnyDead(bool soldiers)
{
    bool dead = false;
    ForEachNpc([&](KTElementActorNPC& npc) {
        const uint32_t kind = npc.Kind();
        if ((soldiers ? KTElementKind::IsSoldier(kind) : KTElementKind::IsCivilian(kind)) && npc.IsDead())
            dead = true;
    });
    return dead;
}

// The highest alert level among the living NPCs of one side, 0 when there are none. With living
// soldiers at 0 and 1 and a dead one at 2 the answer is 1.
int32_t MaxAlert(bool soldiers)
{
    int32_t highest = 0;
    ForEachNpc([&](KTElementActorNPC& npc) {
        // The walk yields only civilians and soldiers, so "not a soldier" is enough to select the
        // civilians.
        if (KTElementKind::IsSoldier(npc.Kind()) != soldiers || npc.IsDead()) return;
        highest = std::max(highest, npc.AI().alertLevel);
    });
    return highest;
}

// The map position of a point location, or null.
const KTMapPointRef* PointOf(uint32_t location)
{
    // The kind is tested before the lookup. Callers get null for a wrong kind and for a point that
    // is not found alike, and report both with one text.
    return KTScript::LocationKind(location) == kPointKind ? KTScript::Point(location) : nullptr;
}

// Run or walk along the path, as the AI's path run value: bit 0 of the route's move flags. A
// walk of the route in progress is sent again at the new pace, unless the script holds the AI.
void SetPathRunStyle(KTArtificialIntelligenceBase& ai, uint16_t run)
{
    // Only the run bit is replaced and the other route flags survive: flags 5 with run 0 become 4,
    // and flags 4 with run 1 become 5.
    const uint16_t flags =
        static_cast<uint16_t>((ai.defaultMoveFlags & ~KTMoveFlag::Run) | (run & KTMoveFlag::Run));
    // The plain field write stores the new pace without sending anything; the setter in the other
    // branch is what renews the walk.
    if (ai.locked)
        ai.defaultMoveFlags = flags;
    else
        ai.SetDefaultMoveFlags(flags);
}

// Shared body of the two speak natives. The caller passes its own line so that the warning names
// the native that was called.
void SetSpeak(uint32_t handle, int32_t message, bool once, int32_t line)
{
    // An unknown handle and an element of another kind both end as null here, which is why one
    // text covers them.
    KTElementActorNPC* npc = AsNpc(KTScript::AnyElement(handle));
    if (!npc) {
        Warn(line, "%s", "O JE ! Script error : Trying to set a speak message on a non-NPC");
        return;
    }
    if (once)
        npc->SetSpeakMessageOnce(message);
    else
        npc->SetSpeakMessage(message);
}

// A civilian for the escort natives: none, unregistered and other elements share the text.
KTElementActorCivilian* EscortCivilian(uint32_t handle, int32_t line)
{
    // The element is fetched without CheckedElement, since that would report an unregistered
    // handle with a text of its own.
    KTWorldElement* element = KTScript::Element(handle);
    auto* civilian = element && KTElementKind::IsCivilian(element->Kind())
                         ? dynamic_cast<KTElementActorCivilian*>(element)
                         : nullptr;
    if (!civilian) Warn(line, "%s", "OJE ! Script Error (IsEscortable) : Invalid actor.");
    return civilian;
}

// The custom value's NPC after the three checks, in their order.
KTElementActorNPC* CustomValueNpc(uint32_t handle, int32_t index, int32_t line)
{
    // The index is tested before the handle, so a call with both wrong reports only the index. The
    // sign test comes first, so the cast to unsigned sees no negative number.
    if (index < 0 || static_cast<uint32_t>(index) >= KTElementActorNPC::CustomValueCount) {
        Warn(line, "%s", "Script error: trying to access an invalid NPC custom value.");
        return nullptr;
    }
    return CheckedNpc(
        handle, line,
        "Script error: trying to access a NPC custom value on an object that is not a valid actor.",
        "Script error: trying to access a NPC custom value on an object that is not a valid NPC.");
}

}  // namespace

// Translates the AI's own state number into the script's numbering. Script code compares against
// the latter, so a new AI state needs a case here or it reads as Sleeping.
int32_t ScriptStateOf(int32_t aiState)
{
    switch (aiState) {
        case KTAIState::Default:
            return S::Default;
        case KTAIState::Wondering:
            return S::Wondering;
        case KTAIState::Seeking:
            return S::Seeking;
        case KTAIState::Attacking:
            return S::Attacking;
        case KTAIState::Menacing:
            return S::Menacing;
        case KTAIState::Fleeing:
            return S::Fleeing;
        case KTAIState::Surrendering:
            return S::Surrendering;
        default:
            // Any state without a case lands here and becomes 0, the same number GetAIState gives
            // for a bad handle.
            return S::Sleeping;
    }
}

// The flag passed on picks the side: true for soldiers, false for civilians. Nothing is cached, so
// each call walks the NPC list again.
bool IsAnyCivilianDead() { return AnyDead(false); }
bool IsAnySoldierDead() { return AnyDead(true); }
// A result of 0 can mean that all the living are calm, that none are alive or that there is no
// world.
int32_t GetMaxSoldierAlertLevel() { return MaxAlert(true); }
int32_t GetMaxCivilianAlertLevel() { return MaxAlert(false); }

// The checks run in the order handle, player character, other non-NPC, level, and the first
// failure decides the message. True means the level was passed to the AI.
bool SetAlertState(uint32_t npc, int32_t level)
{
    KTWorldElement* element =
        CheckedElement(npc, __LINE__, "Script Error: Trying to set alert state of an invalid actor element.");
    if (!element) return false;
    // This test must stand before the NPC one: a player character would fail that as well and get
    // the more general text.
    if (KTElementKind::IsPlayerCharacter(element->Kind())) {
        Warn(__LINE__, "%s", "Script Error: Trying to set alert state of a PC.");
        return false;
    }
    KTElementActorNPC* actor = AsNpc(element);
    if (!actor) {
        Warn(__LINE__, "%s", "Script Error: Trying to set alert state of a non-NPC.");
        return false;
    }
    if (level < 0 || level > kHighestAlert) {
        Warn(__LINE__, "%s", "Script Error: Trying to set an illegal alert state.");
        return false;
    }
    actor->AI().SetAlertLevel(level, 0);
    return true;
}

// Returns 0, 1 or 2; a bad handle also reads as 0, so the script can tell the error only by the
// warning.
int32_t GetAlertState(uint32_t npc)
{
    const KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to get alert state of an invalid actor element.",
                   "Script Error: Trying to get alert state of a non-NPC.");
    if (!actor) return 0;
    const int32_t level = actor->AI().alertLevel;
    // Narrows whatever the AI holds to the three levels a script can set: a stored 3 or -1 comes
    // back as 0.
    return level == 1 || level == 2 ? level : 0;
}

// Takes the script's number, not the AI's. Default and Fleeing can be set on any NPC, Seeking only
// on a soldier, and the remaining named states are refused. True means the request was accepted,
// even if the AI object lacks the class that carries it out.
bool SetAIState(uint32_t npc, int32_t scriptState)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to set AI state of an invalid actor element.",
                   "Script Error: Trying to set AI state of a non-NPC.");
    if (!actor) return false;
    KTArtificialIntelligenceBase* ai = BaseOf(*actor);
    switch (scriptState) {
        case S::Sleeping:
            Warn(__LINE__, "%s", "Script Error: Sleeping state cannot be set by script.");
            return false;
        case S::Default:
            if (ai) ai->ScriptSetState(KTAIState::Default);
            return true;
        case S::Seeking:
            // The kind is tested before the AI is touched, so a refused civilian keeps its state.
            if (!KTElementKind::IsSoldier(actor->Kind())) {
                Warn(__LINE__, "%s", "Script Error: Seeking not implemented for civilists");
                return false;
            }
            if (ai) ai->ScriptSetState(KTAIState::Seeking);
            return true;
        case S::Menacing:
            Warn(__LINE__, "%s", "Script Error: Menacing state cannot be set by script. (Menace whom?)");
            return false;
        case S::Fleeing:
            if (ai) ai->ScriptSetState(KTAIState::Fleeing);
            return true;
        case S::Attacking:
            Warn(__LINE__, "%s", "Script Error: Attacking state cannot be set by script. (Attack whom?)");
            return false;
        // Number 8 is a request and not a state of its own: GetAIState reports the result as
        // Default, 1, while it lasts. It goes through SetState because the substate has to be
        // given too, and that call needs no cast to the base class.
        case S::DefaultSubstate15:
            actor->AI().SetState(KTAIState::Default, kSubstate15);
            return true;
        // Wondering (2) and Surrendering (7) have no case above, so they end here together with
        // numbers outside the list.
        default:
            Warn(__LINE__, "%s", "Script Error: Illegal AI substate");
            return false;
    }
}

int32_t GetAIState(uint32_t npc)
{
    const KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to get AI state of an invalid actor element.",
                   "Script Error: Trying to get AI state of a non-NPC.");
    // The 0 for a bad handle equals Sleeping, so only the warning sets the two apart.
    return actor ? ScriptStateOf(actor->AI().state) : 0;
}

// The soldier is checked before the attitude, so a bad handle hides a bad value. True tells that
// both arguments were accepted.
bool SetAttitude(uint32_t soldier, int32_t attitude)
{
    KTElementActorSoldier* actor =
        CheckedSoldier(soldier, __LINE__, "Script Error: Trying to set attitude of an invalid actor element.",
                       "Script Error: Trying to set attitude of a non-enemy.");
    if (!actor) return false;
    if (attitude < 0 || attitude > kHighestAttitude) {
        Warn(__LINE__, "%s", "Script Error: Trying to set invalid AI attitude.");
        return false;
    }
    // Attitude belongs to this AI class alone; a soldier whose AI is of another class is left
    // unchanged without a warning.
    if (auto* ai = dynamic_cast<KTArtificialMalignity*>(&actor->AI())) ai->SetAttitude(attitude);
    return true;
}

int32_t GetAttitude(uint32_t soldier)
{
    const KTElementActorSoldier* actor =
        CheckedSoldier(soldier, __LINE__, "Script Error: Trying to get attitude of an invalid actor element.",
                       "Script Error: Trying to get attitude of a non-enemy.");
    if (!actor) return 0;
    const auto* ai = dynamic_cast<const KTArtificialMalignity*>(&actor->AI());
    // A soldier without this AI class reads as attitude 0, which is within range and so raises no
    // warning below.
    const int32_t attitude = ai ? ai->Attitude() : 0;
    // The same range as in SetAttitude. A stored 6 is reported with its number and read as 0, so
    // the script does not receive a value it could not set itself.
    if (attitude < 0 || attitude > kHighestAttitude) {
        Warn(__LINE__, "Script Error: The soldier holds an invalid AI attitude (%d).", attitude);
        return 0;
    }
    return attitude;
}

// The result says only whether the handle names an NPC; the two numbers do not affect it.
bool SetAILevel(uint32_t npc, int32_t /*a*/, int32_t /*b*/)
{
    return CheckedNpc(npc, __LINE__, "Script Error: Trying to set an AI level of an invalid actor element.",
                      "Script Error: Trying to set an AI level of a non-NPC.") != nullptr;
}

// Three checks in a fixed order: the first handle, the target's handle, then the kind of the first
// element. The target may be any registered element, as its kind is not tested.
void StareAtActor(uint32_t npc, uint32_t target, bool /*flag*/)
{
    KTWorldElement* element = CheckedElement(
        npc, __LINE__, "Script Error: Trying to get stare actor command for an invalid actor element.");
    if (!element) return;
    if (!CheckedElement(
            target, __LINE__,
            "Script Error: Trying to get stare actor command for an invalid target actor element."))
        return;
    if (!AsNpc(element)) Warn(__LINE__, "%s", "Script Error: Trying to stare actor command for a non-NPC.");
}

void StareAtLocation(uint32_t npc, uint32_t location, bool /*flag*/)
{
    if (!CheckedNpc(npc, __LINE__,
                    "Script Error: Trying to get stare location command for an invalid actor element.",
                    "Script Error: Trying to stare location command for a non-NPC."))
        return;
    // The point is looked up only to learn whether there is one; its coordinates are not used.
    if (!PointOf(location)) Warn(__LINE__, "%s", kIllegalLocation);
}

// The path index is handed on without a check here.
void SetPatrolPath(uint32_t npc, int32_t pathIndex)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to set patrol path for invalid actor element.",
                   "Script Error: Trying to set patrol path for non-NPC.");
    if (!actor) return;
    // A civilian has its escort set to -1 before the AI receives the path. A soldier fails the
    // cast and goes straight to the next step.
    if (auto* civilian = dynamic_cast<KTElementActorCivilian*>(actor)) civilian->SetEscort(-1, true);
    if (KTArtificialIntelligenceBase* ai = BaseOf(*actor)) ai->ScriptSetPatrolPath(pathIndex);
}

void SetPost(uint32_t npc, uint32_t location, int32_t direction)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to set post for invalid actor element.",
                   "Script Error: Trying to set post for non-NPC.");
    if (!actor) return;
    // Looked up only after the NPC has passed, so a bad handle is reported before a bad location.
    const KTMapPointRef* point = PointOf(location);
    if (!point) {
        Warn(__LINE__, "%s", kIllegalLocation);
        return;
    }
    // The point's four parts are copied into a position, so the AI is not handed a pointer to the
    // script's location. The direction is passed on as it came.
    if (KTArtificialIntelligenceBase* ai = BaseOf(*actor))
        ai->ScriptSetPost(KTMapPosition(point->x, point->y, point->layer, point->sector), direction);
}

// The mode goes to the AI unchanged. Unlike UnlockAI, this does not look at the current lock, so
// locking twice calls Lock twice without a warning.
void LockAI(uint32_t npc, bool mode)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: You tried to lock the AI of an illegal actor",
                   "Script Error: You tried to lock the AI of a PC.");
    // The AI's lock keeps an escort's own order (code 125) running and stops any other.
    if (actor) actor->AI().Lock(mode);
}

void UnlockAI(uint32_t npc)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: You tried to unlock the AI of an illegal actor",
                   "Script Error: You tried to unlock the AI of a PC.");
    if (!actor) return;
    // An unlock without a lock is reported and goes no further, so Unlock is called only on an AI
    // that is held.
    if (!actor->AI().locked) {
        Warn(__LINE__, "%s", "Script Error: You tried to unlock the AI a NPC which is not locked.");
        return;
    }
    actor->AI().Unlock();
}

void ForceBattleDecision(uint32_t soldier, uint32_t decision)
{
    if (!CheckedSoldier(soldier, __LINE__,
                        "Script Error: You tried to force battle decision of an illegal actor",
                        "Script Error: You tried to force battle decisions of a non-Soldier."))
        return;
    // Both numberings are accepted: 104 and 4 are each reported as 4, and 100 as 0. The test is
    // needed because the number is unsigned: 4 minus 100 would wrap round to 4294967200.
    if (decision >= kDecisionBase) decision -= kDecisionBase;
    // Compiled scripts call it, but no decision can be forced from outside the fight.
    Warn(__LINE__, "Script Error: Illegal identifier %u for battle decision.", decision);
}

// A bad handle gives 0, which the script cannot tell from a stored status of 0.
int32_t GetLegalStatus(uint32_t npc)
{
    const KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to get legal status of an invalid actor element.",
                   "Script Error: Trying to get legal status of a non-NPC.");
    return actor ? actor->LegalStatus() : 0;
}

// The value is handed to the NPC without a range check here.
void SetLegalStatus(uint32_t npc, int32_t value)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to set legal status of an invalid actor element.",
                   "Script Error: Trying to set legal status of a non-NPC.");
    if (actor) actor->SetLegalStatus(value);
}

// The NPC is checked before the human, and each failed check returns false, the same answer as
// "does not see".
bool NPCSeesActor(uint32_t npc, uint32_t human)
{
    KTElementActorNPC* actor = CheckedNpc(
        npc, __LINE__, "Script Error: Trying to test if an invalid actor element sees another actor.",
        "Script Error: Trying to test if a non-NPC element sees another actor.");
    if (!actor) return false;
    KTWorldElement* other = CheckedElement(
        human, __LINE__, "Script Error: Trying to test if a NPC sees an invalid actor element.");
    if (!other) return false;
    if (!KTElementKind::IsHuman(other->Kind())) {
        Warn(__LINE__, "%s", "Script Error: Trying to test if a NPC sees an non-human.");
        return false;
    }
    // The answer is whether the NPC could hit the other element, so a change to that test changes
    // what scripts regard as seeing.
    return actor->CanHitElement(*other);
}

// Runs the actor's own script handler at once and returns its verdict. Unlike most natives here it
// reports no errors: a missing actor or handler is simply false.
bool CallFilterAIEvent(uint32_t actor, uint32_t element, int32_t code)
{
    auto* owner = dynamic_cast<KTElementActor*>(KTScript::AnyElement(actor));
    if (!owner) return false;
    // The proxy joins the actor's script object with its id; CanCall has to be asked before the
    // handler is run.
    const KTActorScriptProxy proxy(owner->scriptObject, owner->Id());
    if (!proxy.CanCall()) return false;
    // A handle that is not an element's, such as 0, becomes id -1. The handler still runs and has
    // to expect that value.
    const int32_t elementId =
        KTScriptHandle::Is(element, KTScriptHandle::Kind::Element) ? KTScriptHandle::ElementId(element) : -1;
    return proxy.FilterAIEvent(elementId, code, false) != 0;
}

void SetPathWalkingStyle(uint32_t npc, int32_t style)
{
    KTElementActorNPC* actor = CheckedNpc(
        npc, __LINE__, "Script Error: Trying to set path walking style of an invalid actor element.",
        "Script Error: Trying to set path walking style of a non-NPC.");
    if (!actor) return;
    // Compares with exact styles and does not test a bit: 1 and 3 give 1, while 0, 2 and also 5
    // give 0.
    const uint16_t run = style == 1 || style == 3 ? 1 : 0;
    // The style reaches the AI as a single run bit, so styles 1 and 3 can no longer be told apart
    // afterwards.
    if (KTArtificialIntelligenceBase* ai = BaseOf(*actor)) SetPathRunStyle(*ai, run);
}

int32_t GetNPCCustomValue(uint32_t npc, int32_t index)
{
    const KTElementActorNPC* actor = CustomValueNpc(npc, index, __LINE__);
    // -1 is also a value that SetNPCCustomValue accepts, so a script that stores it cannot tell it
    // from an error. The cast is sound because CustomValueNpc has refused negative indexes.
    return actor ? actor->GetNPCCustomValue(static_cast<uint32_t>(index)) : -1;
}

void SetNPCCustomValue(uint32_t npc, int32_t index, int32_t value)
{
    // A null result has already been reported by CustomValueNpc, so nothing is left to do for it.
    if (KTElementActorNPC* actor = CustomValueNpc(npc, index, __LINE__))
        actor->SetNPCCustomValue(static_cast<uint32_t>(index), value);
}

// The returned soldier is dropped; the call is made for the warnings it may give.
void SwitchToAlertPath(uint32_t soldier)
{
    CheckedSoldier(soldier, __LINE__, "Script Error: Trying to call SwitchToAlertPath with invalid soldier.",
                   "Script Error: Trying to SwitchToAlertPath with non-soldier.");
}

// Returns the grid's id for the new point, which the script must keep to pass to
// RemoveRepulsivePoint. 0 is returned when nothing was created.
int32_t CreateRepulsivePoint(uint32_t location, int32_t inner, int32_t band, uint32_t flags)
{
    const KTMapPointRef* point = PointOf(location);
    KTEngine* world = KTScript::World();
    // A bad location is tested first, so it is reported even when there is no world; a missing
    // world alone gives 0 in silence.
    if (!point) {
        Warn(__LINE__, "%s", "Script Error: you can only create repulsive point with point location.");
        return 0;
    }
    if (!world) return 0;
    // Bits 0 to 2 of the flags are the element kinds the point acts on, as the grid counts them.
    const uint32_t kinds = flags & (KTRepulsionFlags::PlayerCharacters | KTRepulsionFlags::Soldiers |
                                    KTRepulsionFlags::Civilians);
    // The two distances become floats for the grid, and the unsigned id is cast to the signed type
    // scripts use.
    return static_cast<int32_t>(
        world->Grid().AddStaticRepulsivePoint(KTMapPosition(point->x, point->y, point->layer, point->sector),
                                              static_cast<float>(inner), static_cast<float>(band), kinds));
}

void SetPatrolBand(int32_t value)
{
    KTEngine* world = KTScript::World();
    if (!world) return;
    // Only the low 16 bits are kept: 65537 is stored as 1. The world's value is written before the
    // NPCs are reset, so the new band is in place when they are.
    world->patrolBand = static_cast<uint16_t>(value);
    ForEachNpc([](KTElementActorNPC& npc) { npc.ResetPatrolBand(); });
}

// Casts the id back to the grid's unsigned type, undoing the cast in CreateRepulsivePoint. Without
// a world there is no grid and the call does nothing.
void RemoveRepulsivePoint(int32_t id)
{
    if (KTEngine* world = KTScript::World())
        world->Grid().RemoveStaticRepulsivePoint(static_cast<uint32_t>(id));
}

// One native both forbids and allows: the flag is handed on with the remark id, so false lifts an
// earlier ban.
void ForbidNPCRemark(uint32_t npc, int32_t remark, bool forbid)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: trying to forbid NPC remark on an invalid actor.",
                   "Script Error: trying to forbid NPC remark to a non-NPC.");
    if (!actor) return;
    if (remark >= kRemarkCount) {
        Warn(__LINE__, "Script Error: ID for ForbidNPCRemark is %u, must be < %u.",
             static_cast<uint32_t>(remark), static_cast<uint32_t>(kRemarkCount));
        return;
    }
    if (KTArtificialIntelligenceBase* ai = BaseOf(*actor)) ai->ForbidRemark(remark, forbid);
}

// The two speak natives differ only in the flag, which selects the repeated or the single message
// in SetSpeak.
void SetSpeakMessage(uint32_t npc, int32_t message) { SetSpeak(npc, message, false, __LINE__); }
void SetSpeakMessageOnce(uint32_t npc, int32_t message) { SetSpeak(npc, message, true, __LINE__); }

void MakeCivilianHostage(uint32_t civilian, bool hostage)
{
    // Checked before the world is fetched, so a wrong handle is reported even when there is no
    // world.
    KTElementActorCivilian* actor = CheckedCivilian(
        civilian, __LINE__, "Script Error: Trying to call MakeCivilianHostage for an invalid actor element.",
        "Script Error: Trying to call MakeCivilianHostage for a non-civilian.");
    KTEngine* world = KTScript::World();
    if (!actor || !world) return;
    // Hostage state belongs to this AI class; a civilian with another one is left alone without a
    // warning.
    auto* ai = dynamic_cast<KTArtificialBonhomie*>(&actor->AI());
    if (!ai) return;
    const std::vector<int32_t>& hostages = world->Hostages();
    // The world's hostage list, not the AI's flag, decides who counts as a hostage here.
    const bool listed = std::find(hostages.begin(), hostages.end(), actor->Id()) != hostages.end();
    // Freeing one who is no hostage leaves its flag as it is.
    if (hostage || listed) ai->SetHostage(hostage);
}

// Changes nothing on the civilian itself: it is the other NPCs that are told to react to its id or
// to drop it. NPCs that join the world later are not covered by an earlier call.
void MakeCivilianPrey(uint32_t civilian, bool prey)
{
    KTElementActorCivilian* actor = CheckedCivilian(
        civilian, __LINE__, "Script Error: Trying to call MakeCivilianPrey for an invalid actor element.",
        "Script Error: Trying to call MakeCivilianPrey for a non-civilian.");
    if (!actor) return;
    const int32_t id = actor->Id();
    ForEachNpc([&](KTElementActorNPC& npc) {
        // The mask 28 is 4 + 8 + 16; an NPC in none of these classes is passed over in both
        // directions.
        if (!npc.MatchesClassMask(kPreyMask)) return;
        // The two branches are not exact opposites: one requests a reaction to the id, the other
        // takes the id off the NPC's watch list.
        if (prey)
            npc.RequestReaction(id, 0);
        else
            npc.RemoveFromCategoryList(id, KTElementActorHuman::WatchList);
    });
}

// False for a civilian that may not be escorted and also for an invalid actor; only the latter is
// reported.
bool IsEscortable(uint32_t civilian)
{
    const KTElementActorCivilian* actor = EscortCivilian(civilian, __LINE__);
    return actor && actor->IsEscortable();
}

void SetEscortable(uint32_t civilian, bool value)
{
    if (KTElementActorCivilian* actor = EscortCivilian(civilian, __LINE__)) actor->SetEscortable(value);
}

bool SetFleePoint(uint32_t npc, uint32_t location)
{
    KTElementActorNPC* actor =
        CheckedNpc(npc, __LINE__, "Script Error: Trying to set the flee point of an invalid actor.",
                   "Script Error: Trying to set the flee point of an non-NPC.");
    if (!actor) return false;
    // Must come before the point lookup, because location 0 is a request to clear and would
    // otherwise be reported as not a point.
    if (location == 0) {
        // A default-built position stands for "no flee point".
        actor->AI().hidePoint = KTMapPosition();
        return true;
    }
    const KTMapPointRef* point = PointOf(location);
    if (!point) {
        Warn(__LINE__, "%s", "Script Error: Trying to set the flee point to a location that is not a point.");
        return false;
    }
    // Written straight into the AI's field, so the point takes effect without any order being
    // sent, and no cast to the base class is needed.
    actor->AI().hidePoint = KTMapPosition(point->x, point->y, point->layer, point->sector);
    return true;
}

// True means that the civilian was found, not that the flag was on before or has been changed.
bool NeverGiveUpNeverSurrender(uint32_t civilian, bool never)
{
    KTElementActorCivilian* actor =
        CheckedCivilian(civilian, __LINE__, "Script Error (NeverGiveUpNeverSurrender) : Invalid actor.",
                        "Script Error (NeverGiveUpNeverSurrender) : Only civilians are allowed.");
    if (!actor) return false;
    // The flag is kept as a number, 1 or 0, and passing false turns surrender back on.
    if (KTArtificialIntelligenceBase* ai = BaseOf(*actor)) ai->neverSurrender = never ? 1 : 0;
    return true;
}

}  // namespace KTScriptAINatives
