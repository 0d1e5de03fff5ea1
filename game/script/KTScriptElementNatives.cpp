/*
 * Turns script handles into elements or patches, then answers a question about them or changes
 * their state. The shared lookups report a handle that does not fit, and the native then returns
 * false. Activating and deactivating go through one routine that picks the switch by the element's
 * kind. Playing or stopping a patch also marks the world's background invalid, because patches are
 * drawn as part of it.
 */
#include "game/script/KTScriptElementNatives.h"

#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementMobile.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTPatch.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptElementNatives {

using KTScriptNatives::CheckedElement;
using KTScriptNatives::Warn;

namespace {

// The kind tests: none is false quietly, an unregistered handle is reported.
template <typename Test>
bool KindTest(uint32_t actor, int32_t line, const char* text, Test test)
{
    // Zero leaves before CheckedElement is asked, which keeps "no actor" free of a report. Any
    // other handle must resolve before its kind is tested.
    if (actor == 0) return false;
    const KTWorldElement* element = CheckedElement(actor, line, text);
    return element && test(element->Kind());
}

bool IsEffect(uint32_t kind) { return KTElementKind::CategoryOf(kind) == KTElementCategory::Effect; }

// A registered effect, or null with the text reported.
KTWorldElement* Animation(uint32_t handle, int32_t line, const char* text)
{
    // A missing element and one that is not an effect give the same report and null, so callers
    // need only one test.
    KTWorldElement* element = KTScript::Element(handle);
    if (element && IsEffect(element->Kind())) return element;
    Warn(line, "%s", text);
    return nullptr;
}

void SetPresence(KTWorldElement& element, bool on)
{
    // Three ways to switch: a mobile element through SetActive, a player character through
    // SetActivated, all others through the plain in-world flag.
    const uint32_t kind = element.Kind();
    if (KTElementKind::CategoryOf(kind) == KTElementCategory::Mobile) {
        // If the cast fails, control leaves the whole if chain and reaches SetInWorld at the end,
        // so the element is still switched.
        if (auto* mobile = dynamic_cast<KTElementMobile*>(&element)) {
            mobile->SetActive(on);
            return;
        }
    } else if (KTElementKind::IsPlayerCharacter(kind)) {
        element.SetActivated(on);
        // Only leaving clears the sequence slots, each index from 0 up to SlotCount - 1.
        // Activating the character again does not bring the old sequences back.
        if (!on)
            if (auto* pc = dynamic_cast<KTElementActorPC*>(&element))
                for (uint32_t slot = 0; slot < KTElementActorPC::SlotCount; ++slot)
                    pc->SetSequenceSlot(nullptr, nullptr, slot, KTElementActorPC::NoValue);
        // Keeps a player character away from the plain flag below; its presence is left to
        // SetActivated.
        return;
    }
    element.SetInWorld(on);
}

// The patch a handle names, or null with the native's warning.
KTPatch* CheckedPatch(uint32_t handle, int32_t line, const char* text)
{
    // The null is passed on after the warning, so each caller has to test the result before using
    // it.
    KTPatch* patch = KTScript::Patch(handle);
    if (!patch) Warn(line, "%s", text);
    return patch;
}

void InvalidateBackground()
{
    // Called after a patch has changed, so that the stored background is not shown with the old
    // picture. Without a world there is nothing to mark.
    if (KTEngine* world = KTScript::World()) world->View().SetBackgroundValid(false);
}

}  // namespace

bool IsActorCharacter(uint32_t actor)
{
    return KindTest(
        actor, __LINE__, "ACHTUNG : Script error (\"IsActorCharacter\") : invalid actor !",
        [](uint32_t kind) { return KTElementKind::CategoryOf(kind) == KTElementCategory::Human; });
}

bool IsActorObject(uint32_t actor)
{
    return KindTest(
        actor, __LINE__, "ACHTUNG : Script error (\"IsActorObject\") : invalid actor !",
        [](uint32_t kind) { return KTElementKind::CategoryOf(kind) == KTElementCategory::Object; });
}

bool IsActorPC(uint32_t actor)
{
    return KindTest(actor, __LINE__, "ACHTUNG : Script error (\"IsActorPC\") : invalid actor !",
                    KTElementKind::IsPlayerCharacter);
}

bool IsActorNPC(uint32_t actor)
{
    return KindTest(actor, __LINE__, "ACHTUNG : Script error (\"IsActorNPC\") : invalid actor !",
                    KTElementKind::IsNpc);
}

bool IsActorSoldier(uint32_t actor)
{
    return KindTest(actor, __LINE__, "ACHTUNG : Script error (\"IsActorSoldier\") : invalid actor !",
                    KTElementKind::IsSoldier);
}

bool IsActorCivilian(uint32_t actor)
{
    return KindTest(actor, __LINE__, "ACHTUNG : Script error (\"IsActorCivilian\") : invalid actor !",
                    KTElementKind::IsCivilian);
}

bool IsActorAnimation(uint32_t actor)
{
    // Looks the handle up with AnyElement, so an effect outside the registry is recognised too.
    // The animation natives below use the registered lookup, so true here does not promise that
    // they will accept the handle.
    const KTWorldElement* element = KTScript::AnyElement(actor);
    return element && IsEffect(element->Kind());
}

bool IsActorActive(uint32_t actor)
{
    const KTWorldElement* element =
        CheckedElement(actor, __LINE__, "ACHTUNG : Script error (\"IsActorActive\") : invalid animation !");
    // False stands both for an inactive element and for a handle that was reported; only the
    // report tells them apart.
    return element && element->InWorld();
}

bool IsAnimationActive(uint32_t animation)
{
    const KTWorldElement* element = Animation(
        animation, __LINE__, "ACHTUNG : Script error (\"IsAnimationActive\") : invalid animation !");
    return element && element->InWorld();
}

bool SetAnimationState(uint32_t animation, bool active)
{
    KTWorldElement* element = Animation(
        animation, __LINE__, "ACHTUNG : Script error (\"SetAnimationState\") : invalid animation !");
    if (!element) return false;
    element->SetInWorld(active);
    // True means the handle was accepted, not that the flag changed: switching on an effect that
    // is already on also gives true.
    return true;
}

bool RewindAnimation(uint32_t animation)
{
    KTWorldElement* element =
        Animation(animation, __LINE__, "ACHTUNG : Script error (\"RewindAnimation\") : invalid animation !");
    if (!element) return false;
    auto* effect = dynamic_cast<KTElementFX*>(element);
    // An effect of type KTElementFX supplies its own sprite; any other goes through GetSprite,
    // which may give null. In that case nothing is rewound and the call still returns true.
    if (KTSprite* sprite = effect ? &effect->Sprite() : element->GetSprite()) sprite->SetToEnd(false);
    return true;
}

bool Activate(uint32_t actor)
{
    KTWorldElement* element = CheckedElement(actor, __LINE__, "Script Error \"Activate\" : illegal actor");
    if (!element) return false;
    SetPresence(*element, true);
    return true;
}

bool Deactivate(uint32_t actor)
{
    KTWorldElement* element =
        CheckedElement(actor, __LINE__, "Script Error: You tried to deactivate an illegal actor");
    if (!element) return false;
    SetPresence(*element, false);
    return true;
}

bool IsPatchPlaying(uint32_t patch)
{
    const KTPatch* p =
        CheckedPatch(patch, __LINE__, "ACHTUNG : Script error (\"IsPatchPlaying\") : invalid patch !");
    // Judged by the state number, not by movement: a patch resting in state 2 counts as playing,
    // one in state 0 does not.
    return p && p->currentState != 0;
}

bool PlayPatch(uint32_t patch, uint32_t state)
{
    KTPatch* p = CheckedPatch(patch, __LINE__, "ACHTUNG : Script error (\"PlayPatch\") : invalid patch !");
    if (!p) return false;
    // The state is handed on without a range test here, so the script has to pass one the patch
    // knows.
    p->PlayAnimation(state, true);
    InvalidateBackground();
    return true;
}

bool StopPatch(uint32_t patch)
{
    KTPatch* p = CheckedPatch(patch, __LINE__, "ACHTUNG : Script error (\"StopPatch\") : invalid patch !");
    if (!p) return false;
    // The background is marked invalid after every accepted stop, whether or not the patch was
    // moving.
    p->Stop();
    InvalidateBackground();
    return true;
}

}  // namespace KTScriptElementNatives
