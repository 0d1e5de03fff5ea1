/*
 * Lets mission scripts give objects to humans, take them away, ask about inventories and drive
 * targets, all by 32-bit handle. The natives first turn handles into typed elements by registered
 * category and then by cast; a failed lookup mostly ends in a warning and no change. Work on an
 * inventory then goes through the human by object id or profile. No state is kept here between
 * calls.
 */
#include "game/script/KTScriptInventoryNatives.h"

#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTElementKind.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"

namespace KTScriptInventoryNatives {

using KTScriptNatives::Warn;

namespace {

// RemoveProfileFromInventory and CanTakeObject report with this text too, so the name inside the
// message does not tell which native ran; the line number given to Warn does.
constexpr const char* kRemoveInvalidActor = "OJE ! Script Error (RemoveObjectFromInventory) : Invalid actor.";
constexpr const char* kRemoveInvalidObject =
    "OJE ! Script Error (RemoveObjectFromInventory) : Invalid object.";

// The category is tested before the cast. An unknown handle, another category and a failed cast
// all give null, so callers need a single test.
KTElementActorHuman* Human(uint32_t handle)
{
    KTWorldElement* element = KTScript::Element(handle);
    return element && KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Human
               ? dynamic_cast<KTElementActorHuman*>(element)
               : nullptr;
}

KTElementObject* Object(uint32_t handle)
{
    KTWorldElement* element = KTScript::Element(handle);
    return element && KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Object
               ? dynamic_cast<KTElementObject*>(element)
               : nullptr;
}

// The human and the object, or false with the first failure's text reported.
bool Pair(uint32_t object, uint32_t human, const char* badHuman, const char* badObject,
          KTElementActorHuman*& h, KTElementObject*& o, int32_t line)
{
    // The human is looked up first, so when both handles are bad only the actor's text appears.
    h = Human(human);
    if (!h) {
        Warn(line, "%s", badHuman);
        return false;
    }
    o = Object(object);
    if (!o) {
        Warn(line, "%s", badObject);
        return false;
    }
    return true;
}

const KTObjectProfile* Profile(uint32_t id)
{
    // A missing profile manager and an unknown id both come out as null; callers cannot tell them
    // apart.
    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    return profiles ? profiles->FindObjectProfile(id) : nullptr;
}

// The hand is emptied before the inventory entry goes, so the human is not left holding an object
// it no longer carries.
void TakeAway(KTElementActorHuman& human, int32_t objectId)
{
    human.DropHeldObjectIf(objectId);
    human.RemoveInventoryObject(objectId, true);
}

}  // namespace

void AddObjectToInventory(uint32_t object, uint32_t human)
{
    KTElementActorHuman* h = nullptr;
    KTElementObject* o = nullptr;
    // __LINE__ is expanded here rather than inside Pair, so the report points at this native.
    if (!Pair(object, human, "OJE ! Script Error (AddObjectToInventory) : Invalid actor.",
              "OJE ! Script Error (AddObjectToInventory) : Invalid object.", h, o, __LINE__))
        return;
    h->AddInventoryObject(o->Id(), true);
}

void RemoveObjectFromInventory(uint32_t object, uint32_t human)
{
    KTElementActorHuman* h = nullptr;
    KTElementObject* o = nullptr;
    if (!Pair(object, human, kRemoveInvalidActor, kRemoveInvalidObject, h, o, __LINE__)) return;
    // Tested before TakeAway because that helper returns nothing that could say whether an object
    // was removed.
    if (!h->HasInventoryObject(o->Id())) {
        Warn(__LINE__, "OJE ! Script Error (RemoveObjectFromInventory) : Object not present in inventory.");
        return;
    }
    TakeAway(*h, o->Id());
}

bool RemoveProfileFromInventory(uint32_t profileId, uint32_t human)
{
    KTElementActorHuman* h = Human(human);
    if (!h) {
        Warn(__LINE__, "%s", kRemoveInvalidActor);
        return false;
    }
    const KTObjectProfile* profile = Profile(profileId);
    if (!profile) {
        Warn(__LINE__, "OJEMINE ! Script Error (RemoveObjectFromInventory) : Invalid profile ID.");
        return false;
    }
    // The search gives an object id, or a negative value when nothing carried has this profile. An
    // id of 0 therefore counts as found.
    const int32_t carried = h->FindInventoryByProfile(profile);
    if (carried < 0) return false;
    TakeAway(*h, carried);
    return true;
}

bool CanTakeObject(uint32_t object, uint32_t human)
{
    KTElementActorHuman* h = nullptr;
    KTElementObject* o = nullptr;
    // False stands both for a bad handle and for a human that may not take the object; only the
    // bad handle is reported.
    if (!Pair(object, human, kRemoveInvalidActor, kRemoveInvalidObject, h, o, __LINE__)) return false;
    return h->CanCollect(o->Id());
}

bool HasObjectOfProfile(uint32_t human, uint32_t profileId)
{
    // Handle 0 is answered quietly as nobody, while any other handle that names no human is
    // reported.
    if (human == 0) return false;
    const KTElementActorHuman* h = Human(human);
    if (!h) {
        Warn(__LINE__, "O JE ! Script error : Trying to access the inventory of a non-human");
        return false;
    }
    const KTObjectProfile* profile = Profile(profileId);
    // An unknown profile id gives a silent false here, whereas RemoveProfileFromInventory reports
    // it.
    return profile && h->FindInventoryByProfile(profile) >= 0;
}

bool IsInventoryEmpty(uint32_t human)
{
    // The element is fetched here and again inside Human so that a handle naming nothing and one
    // naming a non-human get different texts. Both return false, so false does not prove that
    // something is carried.
    KTWorldElement* element = KTScript::Element(human);
    if (!element) {
        Warn(__LINE__, "Script Error (IsInventoryEmpty) : Invalid actor.");
        return false;
    }
    const KTElementActorHuman* h = Human(human);
    if (!h) {
        Warn(__LINE__, "Script Error (IsInventoryEmpty) : Only humans are allowed.");
        return false;
    }
    return h->GetInventoryCount() == 0;
}

bool IsBonusItemPickedUp(uint32_t object)
{
    const KTElementObject* o = Object(object);
    if (!o) {
        Warn(__LINE__, "Script Error (IsBonusItemPickedUp) : Invalid item.");
        return false;
    }
    return o->pickedUp != 0;
}

void SetTargetValue(uint32_t target, bool value)
{
    KTWorldElement* element = KTScript::Element(target);
    // The null test must come first, since IsTarget needs the element's kind.
    auto* t = element && KTElementKind::IsTarget(element->Kind()) ? dynamic_cast<KTElementTarget*>(element)
                                                                  : nullptr;
    if (!t) {
        Warn(__LINE__, "OJE ! Script Error (RecordDestroyTarget) : Invalid target.");
        return;
    }
    t->value = value ? 1 : 0;
}

bool SetTargetDestroyed(uint32_t target, uint32_t animationId)
{
    KTWorldElement* element = KTScript::Element(target);
    if (!element) {
        Warn(__LINE__, "Script Error: trying call SetTargetDestroyed for an invalid target.");
        return false;
    }
    auto* t = KTElementKind::IsTarget(element->Kind()) ? dynamic_cast<KTElementTarget*>(element) : nullptr;
    if (!t) {
        Warn(__LINE__, "Script Error: trying to call SetTargetDestroyed for a non-target");
        return false;
    }
    // Checked before the switch, so a target without this animation keeps its present one and the
    // script learns of it through false.
    if (!t->Sprite().HasAnimation(animationId)) {
        Warn(__LINE__, "Script Error: trying to destroy a target that does not have a destroy animation");
        return false;
    }
    t->SetAnimation(animationId);
    return true;
}

}  // namespace KTScriptInventoryNatives
