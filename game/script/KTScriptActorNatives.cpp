/*
 * Lets a script read and change where an actor stands, how it faces, moves and is lit, and lets it
 * stop or hurt one. Calls first turn a handle into an element, then find the part that holds the
 * value: a placement, a sprite, the actor object or the AI. Position and direction work on
 * anything with a placement, while posture, action state and light demand a human. Some changes
 * are written directly; action availability is sent as a message and pain as a sequence. Taking an
 * element off the map and putting it back are linked by a mark on the element.
 */
#include "game/script/KTScriptActorNatives.h"

#include <memory>

#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActor.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementMobile.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptElementNatives.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptActorNatives {

using KTScriptNatives::CheckedElement;
using KTScriptNatives::Warn;

namespace {

// A bit mask as well as the highest direction: the 16 directions run from 0 to 15.
constexpr int32_t kDirections = 15;
// A count, so the postures accepted are 0 to 15.
constexpr int32_t kPostures = 16;
// A count, so the action states accepted are 0 to 6.
constexpr int32_t kActionStates = 7;
// A count, so the actions accepted are 0 to 5.
constexpr int32_t kActions = 6;
constexpr int32_t kRunningState = KTStance::Running;
// The only property the illumination natives accept; any other number is reported.
constexpr int32_t kIlluminationProperty = 0;
constexpr int32_t kPainGroup = 1;
constexpr int32_t kStopReason = 6;

bool IsHuman(const KTWorldElement& element) { return KTElementKind::IsHuman(element.Kind()); }
// Tests the category rather than the kind. StopActor and InflictPain use this one, while posture,
// action state and light use IsHuman.
bool InHumanCategory(const KTWorldElement& element)
{
    return KTElementKind::CategoryOf(element.Kind()) == KTElementCategory::Human;
}

// The placement the element's sprite shows; null for an element that has none.
KTPositionInterface* PlacementOf(KTWorldElement& element)
{
    // The effect is tried first because its sprite is reached through its own accessor. Then comes
    // the general sprite, and a bare placement last. The pointer leads into the element, so it
    // must not be kept longer than the element lives.
    if (auto* effect = dynamic_cast<KTElementFX*>(&element)) return &effect->Sprite().placement;
    if (KTSprite* sprite = element.GetSprite()) return &sprite->placement;
    if (KTPlacementElement* placed = element.AsPlacement()) return &placed->Placement();
    return nullptr;
}

// Follows the same order as PlacementOf, so both speak of the same sprite. Null for an element
// that has only a placement or nothing at all.
KTSprite* SpriteOf(KTWorldElement& element)
{
    if (auto* effect = dynamic_cast<KTElementFX*>(&element)) return &effect->Sprite();
    return element.GetSprite();
}

// A registered human as an actor, or null with the text (of the unregistered handle or of the
// other element) reported.
KTElementActor* CheckedHuman(uint32_t handle, int32_t line, const char* invalid, const char* notHuman)
{
    KTWorldElement* element = CheckedElement(handle, line, invalid);
    if (!element) return nullptr;
    auto* actor = dynamic_cast<KTElementActor*>(element);
    // Both the kind and the class have to fit; an element that passes only one of them is reported
    // as no human.
    if (!IsHuman(*element) || !actor) {
        Warn(line, "%s", notHuman);
        return nullptr;
    }
    return actor;
}

// An element off the map: not active, its off-map flag set; a present player character leaves
// play as Deactivate takes it out, an NPC's AI is held.
void TakeOffMap(KTWorldElement& element)
{
    element.SetInWorld(false);
    // This mark is what BackOnMap looks for later; an element that is not a KTElement cannot carry
    // it and so is not brought back there.
    if (auto* placed = dynamic_cast<KTElement*>(&element)) placed->leftMap = 1;
    if (KTElementKind::IsPlayerCharacter(element.Kind())) {
        // Only a character still in play is deactivated. Deactivate takes a script handle, so one
        // is built from the element's id.
        if (element.IsActivated()) KTScriptElementNatives::Deactivate(KTScriptHandle::Element(element.Id()));
    } else if (KTElementKind::IsNpc(element.Kind())) {
        if (auto* npc = dynamic_cast<KTElementActorNPC*>(&element)) {
            KTArtificialIntelligence& ai = npc->AI();
            // An AI that is already locked is left alone, so the mode of a lock set earlier by the
            // script is not replaced.
            if (!ai.locked) ai.Lock(false);
        }
    }
}

// Undoes the in-world flag and the mark of TakeOffMap, and nothing else: the AI lock and a player
// character's activation are not touched here.
void BackOnMap(KTWorldElement& element)
{
    auto* placed = dynamic_cast<KTElement*>(&element);
    // An element that was not taken off by TakeOffMap is left as it is, so a plain move does not
    // put an inactive element into the world.
    if (!placed || !placed->leftMap) return;
    element.SetInWorld(true);
    placed->leftMap = 0;
}

}  // namespace

// Returns a handle to a new location holding a copy of the position. It does not follow the actor,
// and each successful call registers another one.
uint32_t GetActorLocation(uint32_t actor)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "ACHTUNG : Script error (\"GetActorLocation\") : invalid actor !");
    if (!element) return 0;
    auto point = std::make_unique<KTMapPointRef>();
    // An element without a placement still gets a location, with the point as it was built; only
    // an invalid actor returns 0.
    if (const KTPositionInterface* placement = PlacementOf(*element)) {
        KTMapPosition at;
        placement->GetMapPosition(at);
        point->x = at.x;
        point->y = at.y;
        point->layer = at.layer;
        point->sector = at.sector;
    }
    // Ownership of the point passes to KTScript here, so it must be filled in before this line.
    return KTScript::AddLocation(std::move(point));
}

// Location 0 takes the element off the map, any point location moves it there. True is also
// returned for an element that has no placement to move.
bool SetActorLocation(uint32_t actor, uint32_t location)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: Trying to set the location of an invalid actor.");
    if (!element) return false;
    if (location == 0) {
        TakeOffMap(*element);
        return true;
    }
    // Done before the location is checked, so an element that was off the map is back on it even
    // if the location is then refused.
    BackOnMap(*element);
    const KTMapPointRef* point = KTScript::LocationKind(location) == 0 ? KTScript::Point(location) : nullptr;
    if (!point) {
        Warn(__LINE__, "Script Error: Trying to set the actor position using a wrong location type.");
        return false;
    }
    KTPositionInterface* placement = PlacementOf(*element);
    if (!placement) return true;
    // The position goes in first, then the projection area that belongs to the same point, and
    // Update runs once both are set. Updating earlier would work with the new position and the old
    // area.
    placement->SetMapPosition(KTMapPosition(point->x, point->y, point->layer, point->sector));
    // A sector that is no motion area gives null, and the placement is then left without a
    // projection area.
    const KTSectorMotionArea* area = AsMotionArea(point->sector);
    placement->SetProjectionArea(area ? area->FindProjectionAreaAt(*point) : nullptr);
    placement->Update();
    // The height offset belongs to the former place, so it is dropped after the move.
    if (KTSprite* sprite = SpriteOf(*element)) sprite->SetHeightOffset(nullptr, false);
    return true;
}

int32_t GetActorDirection(uint32_t actor)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: Trying to get the direction of an invalid actor.");
    if (!element) return 0;
    const KTPositionInterface* placement = PlacementOf(*element);
    // 0 is a real direction too, and is also the answer for an invalid actor or one without a
    // placement.
    return placement ? placement->direction : 0;
}

bool SetActorDirection(uint32_t actor, int32_t direction)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: Trying to set the direction of an invalid actor.");
    if (!element) return false;
    // Wraps any number into the range instead of refusing it: 16 becomes 0, 17 becomes 1 and -1
    // becomes 15.
    const int32_t facing = direction & kDirections;
    // Mobile elements turn through their own method and leave here, so their placement is not
    // written directly.
    if (KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Mobile) {
        if (auto* mobile = dynamic_cast<KTElementMobile*>(element)) {
            mobile->SetDirection(static_cast<uint32_t>(facing));
            return true;
        }
    }
    if (KTPositionInterface* placement = PlacementOf(*element)) {
        // The current and the wanted direction are set together; with only the first changed, the
        // two would disagree.
        placement->direction = facing;
        placement->targetDirection = facing;
    }
    if (KTElementKind::IsTarget(element->Kind()))
        if (auto* effect = dynamic_cast<KTElementFX*>(element)) effect->backgroundDirty = 1;
    return true;
}

bool StopActor(uint32_t actor)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: Trying to stop an invalid actor.");
    if (!element) return false;
    auto* human = dynamic_cast<KTElementActor*>(element);
    // Category and class must both fit, so registered objects that cannot act are reported and not
    // stopped.
    if (!InHumanCategory(*element) || !human) {
        Warn(__LINE__, "Script Error: Trying to stop an 'actor' who has no legs.");
        return false;
    }
    human->StopCurrentAction(kStopReason);
    return true;
}

int32_t GetMovementStyle(uint32_t actor)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "ACHTUNG : Script error (GetMovementStyle) : invalid actor !");
    // A cast of null gives null, so an invalid actor needs no test of its own and ends in the 0
    // below, as does an element that is no actor.
    const auto* human = dynamic_cast<const KTElementActor*>(element);
    // 1 only for the running stance; every other stance counts as 0.
    return human && human->stance == kRunningState ? 1 : 0;
}

int32_t GetActorPosture(uint32_t actor)
{
    const KTElementActor* human =
        CheckedHuman(actor, __LINE__, "Script Error: Trying to get the posture of an invalid actor.",
                     "Script Error: You can only get the posture of a human.");
    // Postures start at 0, so -1 cannot be mistaken for one.
    return human ? human->Posture() : -1;
}

void SetActorPosture(uint32_t actor, int32_t posture)
{
    KTElementActor* human =
        CheckedHuman(actor, __LINE__,
                     "NIX ! Script Error (SetActorPosture) : Trying to set the posture of an invalid actor.",
                     "NIX ! Script Error (SetActorPosture) : You can only set the posture of a human.");
    if (!human) return;
    // Postures start at 0: a negative one is no posture either.
    if (posture < 0 || posture >= kPostures) {
        Warn(__LINE__, "NIX ! Script Error (SetActorPosture) : Invalid posture.");
        return;
    }
    // The posture is stored before the idle action starts, so that action begins with the new
    // posture in place.
    human->SetPosture(static_cast<uint16_t>(posture));
    human->StartIdleAction(KTActorAction::None);
}

int32_t GetActorActionState(uint32_t actor)
{
    const KTElementActor* human = CheckedHuman(
        actor, __LINE__,
        "SO NICHT ! Script Error (GetActorActionState) : Trying to get the action state of an invalid actor.",
        "NEIN ! Script Error (GetActorActionState) : You can only get the action state of a human.");
    // Reads the same stance field that GetMovementStyle compares with running; -1 marks an invalid
    // actor or a non-human.
    return human ? human->stance : -1;
}

void SetActorActionState(uint32_t actor, int32_t state)
{
    KTElementActor* human = CheckedHuman(
        actor, __LINE__,
        "SO NICHT ! Script Error (SetActorActionState) : Trying to set the action state of an invalid actor.",
        "NEIN ! Script Error (SetActorActionState) : You can only set the action state of a human.");
    if (!human) return;
    // Checked before anything is written, so a refused state leaves both the stance and the
    // current action as they were.
    if (state < 0 || state >= kActionStates) {
        Warn(__LINE__, "NEIN ! Script Error (SetActorActionState) : Invalid action state.");
        return;
    }
    // As with the posture, the new state goes in first and the idle action follows it.
    human->SetActionStateValue(state);
    human->StartIdleAction(KTActorAction::None);
}

int32_t GetIllumination(uint32_t actor, int32_t property)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: Trying to get the property of an invalid actor.");
    if (!element) return -1;
    // The property is tested before the element's kind, so a wrong property on a non-human is
    // reported as a wrong property.
    if (property != kIlluminationProperty) {
        Warn(__LINE__, "Script Error: Trying to get invalid property.");
        return -1;
    }
    const auto* human = dynamic_cast<const KTElement*>(element);
    if (!IsHuman(*element) || !human) {
        Warn(__LINE__, "Script Error: Trying to get the property 'illumination' of a non-human.");
        return -1;
    }
    // The light level is a fraction and the script sees a percentage; the cast cuts off the rest,
    // so 0.5 gives 50 and 0.256 gives 25.
    return static_cast<int32_t>(human->lightLevel * 100.0f);
}

bool SetIllumination(uint32_t actor, int32_t property, int32_t value)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: Trying to set the property of an invalid actor.");
    if (!element) return false;
    if (property != kIlluminationProperty) {
        Warn(__LINE__, "Script Error: Trying to set invalid property.");
        return false;
    }
    auto* human = dynamic_cast<KTElement*>(element);
    if (!IsHuman(*element) || !human) {
        Warn(__LINE__, "Script Error: Trying to set the property 'illumination' of a non-human.");
        return false;
    }
    // The reverse of GetIllumination: 75 is stored as about 0.75. The value is not limited to 100,
    // so 150 is stored as about 1.5.
    human->lightLevel = static_cast<float>(value) * 0.01f;
    return true;
}

bool SetActionAvailable(uint32_t pc, int32_t action, bool available)
{
    // This check has to come first: the message below uses the looked-up element without a null
    // test of its own.
    if (!KTScriptElementNatives::IsActorPC(pc)) {
        Warn(__LINE__, "Script Error: Trying to set the availability of an actor who is not a playable one");
        return false;
    }
    if (action < 0 || action >= kActions) {
        Warn(__LINE__, "Script Error: Trying to set the availability of an action that doesn't exist");
        return false;
    }
    // The flag is expressed by the choice of command and not by a field of the message, which
    // carries the character and the action number.
    KTMessageData message(available ? ElementCommand::ActionAvailable : ElementCommand::ActionUnavailable,
                          KTScript::Element(pc)->AsElement(), action);
    // The availability is not changed here; that is left to whoever handles the message. True
    // means it was dispatched.
    KTMessenger::GetInstance()->Dispatch(message);
    return true;
}

// The answer is false for a playable character as well; the only effect is the warning for anyone
// else.
bool SetCharacterAvailable(uint32_t pc, int32_t /*value*/)
{
    if (!KTScriptElementNatives::IsActorPC(pc))
        Warn(__LINE__, "Script Error: Trying to set the availability of an actor who is not a playable one");
    return false;
}

void InflictPain(uint32_t actor, int32_t amount, bool flag)
{
    KTWorldElement* element = KTScript::Element(actor);
    KTEngine* world = KTScript::World();
    // An unknown handle, an element outside the human category and a missing world all share this
    // one text.
    if (!element || !InHumanCategory(*element) || !world) {
        Warn(__LINE__, "Script Error: You can only inflict pain to actor");
        return;
    }
    constexpr int32_t none = KTSequenceElement::NoElement;
    // The hit is handed to the sequence manager as a sequence of one damage element, which the
    // manager then owns. The actor is the first id and the two others are left as none. The flag
    // becomes a number on the way: 100 when set, otherwise 0.
    world->SequenceManager().CreateSequence(
        std::make_unique<KTSequenceElementDamage>(kPainGroup, static_cast<int32_t>(ActorCommand::Hit),
                                                  element->Id(), none, none, amount, flag ? 100 : 0, 0.0f));
}

}  // namespace KTScriptActorNatives
