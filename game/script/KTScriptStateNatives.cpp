/*
 * Reads and sets the state of elements that a script names by handle: condition, posture,
 * animation, sector, visibility and place. Most questions first resolve the handle to a human
 * object, and a refusal gives false or 0. The show and hide natives all come down to one helper
 * that acts on a single element, fed by a handle, by a zone's list of occupants or by the world's
 * list of elements. Nothing is remembered between calls, so an answer holds for the moment it was
 * asked.
 */
#include "game/script/KTScriptStateNatives.h"

#include "game/data/KTCharacterProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptStateNatives {

using KTScriptNatives::CheckedElement;
using KTScriptNatives::Warn;
namespace P = KTHumanPosture;

namespace {

constexpr int32_t kZoneKind = 2;
// Two more postures that count as tied, along with P::Tied and P::Handcuffed.
// AreAllEnemiesInsideHS in the place natives tests the value 11 too, under a constant of its own.
constexpr uint16_t kCarriedTied = 11;
constexpr uint16_t kCarriedHandcuffed = 12;

// A human of the given element, or null: the kind word must say human and the object be one.
KTElementActorHuman* AsHuman(KTWorldElement* element)
{
    if (!element || !KTElementKind::IsHuman(element->Kind())) return nullptr;
    return dynamic_cast<KTElementActorHuman*>(element);
}

// A registered human, or null with the one text these natives give for both refusals.
KTElementActorHuman* RegisteredHuman(uint32_t handle, int32_t line, const char* text)
{
    KTElementActorHuman* human = AsHuman(KTScript::Element(handle));
    if (!human) Warn(line, "%s", text);
    return human;
}

// A registered human, or null with the text of the unregistered handle or of the other element.
KTElementActorHuman* CheckedHuman(uint32_t handle, int32_t line, const char* invalid, const char* notHuman)
{
    KTWorldElement* element = CheckedElement(handle, line, invalid);
    // The unregistered handle has its own text, so the second one is kept for registered elements
    // that are not human.
    if (!element) return nullptr;
    KTElementActorHuman* human = AsHuman(element);
    if (!human) Warn(line, "%s", notHuman);
    return human;
}

// IsActorHS spells out the same four postures itself, so a change to this set has to be made in
// both places.
bool IsTiedPosture(uint16_t posture)
{
    return posture == P::Tied || posture == P::Handcuffed || posture == kCarriedTied ||
           posture == kCarriedHandcuffed;
}

// The sector a sector handle names: a building, a light zone or a script zone.
KTSector* SectorOf(uint32_t handle)
{
    // The first lookup that succeeds wins. A handle that names none of the three gives the null of
    // the last one.
    if (KTSectorBuilding* building = KTScript::Building(handle)) return building;
    if (KTSector* zone = KTScript::LightZone(handle)) return zone;
    return KTScript::Zone(handle);
}

void Show(KTWorldElement* element, bool shown)
{
    // Null and elements without a KTElement are passed over quietly, which lets ShowZone hand in
    // whatever FindById returns for a listed id.
    if (KTElement* shell = element ? element->AsElement() : nullptr) shell->SetShown(shown);
}

void ShowOne(uint32_t actor, bool shown, int32_t line, const char* text)
{
    if (KTWorldElement* element = CheckedElement(actor, line, text)) Show(element, shown);
}

void ShowZone(uint32_t zone, bool shown, int32_t line, const char* text)
{
    KTSectorScript* sector = KTScript::LocationKind(zone) == kZoneKind ? KTScript::Zone(zone) : nullptr;
    KTEngine* world = KTScript::World();
    // A wrong location is reported even without a world; a missing world alone stays quiet.
    if (!sector) Warn(line, "%s", text);
    if (!sector || !world) return;
    for (uint32_t i = 0; i < sector->occupants.Count(); ++i)
        Show(world->FindById(sector->occupants.At(static_cast<int32_t>(i))), shown);
}

void ShowAll(bool shown)
{
    KTEngine* world = KTScript::World();
    if (!world) return;
    // The count is taken once, as 16 bits.
    const uint16_t count = static_cast<uint16_t>(world->Elements().size());
    // The index is also tested against the current size, so the loop stays inside the list should
    // it shrink on the way. Elements added meanwhile lie beyond the count and are not visited.
    for (uint16_t i = 0; i < count && i < world->Elements().size(); ++i) Show(world->Elements()[i], shown);
}

}  // namespace

bool IsActorDead(uint32_t actor)
{
    const KTElementActorHuman* human = RegisteredHuman(
        actor, __LINE__,
        "Script error: parameter of function IsActorDead is not an actor (at least not an human)");
    return human && human->IsDead();
}

bool IsActorKO(uint32_t actor)
{
    const KTElementActorHuman* human = RegisteredHuman(
        actor, __LINE__,
        "Script error: parameter of function IsActorKO is not an actor (at least not an human)");
    return human && human->IsUnconscious();
}

bool IsActorTied(uint32_t actor)
{
    const KTElementActorHuman* human = RegisteredHuman(
        actor, __LINE__,
        "Script error: parameter of function IsActorTied is not an actor (at least not an human)");
    return human && IsTiedPosture(human->Posture());
}

bool IsActorHS(uint32_t actor)
{
    const KTElementActorHuman* human = RegisteredHuman(
        actor, __LINE__,
        "Script error: parameter of function IsActorHS is not an actor (at least not an human)");
    if (!human) return false;
    const uint16_t posture = human->Posture();
    // Any one condition is enough: a human who is alive and conscious but in posture 12 gives
    // true. Being carried counts only through the two carried postures.
    return human->IsDead() || posture == P::Tied || posture == kCarriedTied || human->IsUnconscious() ||
           posture == P::Handcuffed || posture == kCarriedHandcuffed;
}

bool IsActorVIP(uint32_t actor)
{
    // No registry test here: any human the handle names.
    const KTElementActorHuman* human = AsHuman(KTScript::AnyElement(actor));
    if (!human) {
        Warn(__LINE__, "Script Error (IsActorVIP) : Invalid actor.");
        return false;
    }
    // The character and its profile may each be missing. The handle was good in that case, so the
    // answer is false without a warning.
    const KTCharacterProfile* profile = human->character ? human->character->GetProfile() : nullptr;
    return profile && profile->civilianValue != 0;
}

bool IsActorHoldingWeapon(uint32_t actor)
{
    const KTElementActorHuman* human =
        RegisteredHuman(actor, __LINE__, "OJE ! Script Error (IsActorHoldingWeapon) : Invalid actor.");
    // Any held object counts; what kind of object it is plays no part.
    return human && human->HeldObject() != nullptr;
}

int32_t GetAction(uint32_t actor)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: Trying to get animation of an invalid actor element.");
    if (!element) return 0;
    const KTSprite* sprite = nullptr;
    const KTElementCategory category = KTElementKind::CategoryOf(element->Kind());
    // Humans and objects keep their sprite behind different calls. Any other category, and an
    // object without a sprite, leaves the pointer null and gets the warning below.
    if (category == KTElementCategory::Human) {
        if (auto* human = dynamic_cast<KTElementActor*>(element)) sprite = &human->Sprite();
    } else if (category == KTElementCategory::Object) {
        sprite = element->GetSprite();
    }
    if (!sprite) {
        Warn(__LINE__, "Script Error: GetAction only available for real actors.");
        return 0;
    }
    return static_cast<int32_t>(sprite->animation);
}

bool IsActorInSector(uint32_t actor, uint32_t sector)
{
    KTWorldElement* element = KTScript::Element(actor);
    KTPlacementElement* placed = element ? element->AsPlacement() : nullptr;
    // An unregistered handle or an element without a placement is simply not in the sector, so no
    // warning is given.
    if (!placed) return false;
    const KTSector* standing = placed->Placement().sector;
    // A sector handle of 0 changes the question to whether the actor stands in any building at
    // all.
    if (sector == 0) return standing && (standing->kind & KTSectorKind::Building) != 0;
    const KTSector* asked = SectorOf(sector);
    // Compares the one sector stored in the placement by address and does not consult a zone's
    // list of occupants, as IsCharacterInside does. Testing asked first keeps an unknown handle
    // from matching an actor whose sector is null.
    return asked && standing == asked;
}

void SetInvisible(uint32_t actor, bool invisible)
{
    KTElementActorHuman* human = CheckedHuman(
        actor, __LINE__, "Script Error: Trying to HollowMan-ize inexisting actor in SetInvisible!",
        "Script Error: Trying to HollowMan-ize non-human in SetInvisible!");
    // Writes the field that IsInvisible reads and does not call SetShown, the way ShowActor and
    // HideActor work. Those two take any registered element, this one only humans.
    if (human) human->invisible = invisible ? 1 : 0;
}

bool IsInvisible(uint32_t actor)
{
    const KTElementActorHuman* human =
        CheckedHuman(actor, __LINE__,
                     "Script Error: Trying to inquire HollowMan status of inexisting actor in IsInvisible!",
                     "Script Error: Trying to inquire HollowMan status of non-human in IsInvisible!");
    return human && human->invisible != 0;
}

void ShowActor(uint32_t actor)
{
    ShowOne(actor, true, __LINE__, "OJE ! Script Error (ShowActor) : Invalid actor.");
}

void HideActor(uint32_t actor)
{
    ShowOne(actor, false, __LINE__, "OJE ! Script Error (HideActor) : Invalid actor.");
}

// Acts on the elements listed at the moment of the call, of whatever kind; one that enters the
// zone later is not touched by it.
void ShowAllActorInZone(uint32_t zone)
{
    ShowZone(zone, true, __LINE__, "OJE ! Script Error (ShowAllActorInZone) : Invalid location.");
}

void HideAllActorInZone(uint32_t zone)
{
    ShowZone(zone, false, __LINE__, "OJE ! Script Error (HideAllActorInZone) : Invalid location.");
}

void SetAllDisplayFlags() { ShowAll(true); }

void ClearAllDisplayFlags() { ShowAll(false); }

void MoveActor(uint32_t actor, bool up)
{
    if (KTWorldElement* element =
            CheckedElement(actor, __LINE__, "Script Error (MoveActor) : Invalid actor."))
        KTEngine::NudgeElement(*element, up);
}

// Moves at most one character: the first in the world's order that carries the id. A second one
// with the same id stays where it is, and without a match, a point or a world nothing moves.
void BeamMe(uint32_t beamMeId, uint32_t location)
{
    const KTMapPointRef* point = KTScript::Point(location);
    KTEngine* world = KTScript::World();
    if (!point || !world) return;
    for (int32_t id : world->PlayerCharacters()) {
        KTWorldElement* pc = world->FindById(id);
        const KTElement* element = pc ? pc->AsElement() : nullptr;
        if (!element || element->beamMeId != beamMeId) continue;
        KTEngine::PlaceElement(*pc, *point);
        return;
    }
}

}  // namespace KTScriptStateNatives
