/*
 * Answers a script's questions about the player characters and turns its selection orders into bus
 * messages. Characters go out as handles built from the element ids in the world's lists, and come
 * back as handles that are resolved and tested for their kind before use. The queries read those
 * lists directly, while a selection order edits no list here: it only dispatches an element
 * command for others to carry out. A wrong argument generally ends in a warning with a line number
 * and a fixed fallback result.
 */
#include "game/script/KTScriptPCNatives.h"

#include <algorithm>

#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptPlaceNatives.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptPCNatives {

using KTScriptNatives::CheckedElement;
using KTScriptNatives::Warn;

namespace {

constexpr int32_t kSelectAll = 31;
constexpr int32_t kSelectNone = 0;

// The handle of entry index of a list of element ids; none outside it.
uint32_t EntryOf(const std::vector<int32_t>& ids, int32_t index)
{
    // A list of three ids accepts 0 to 2; index 3 or -1 gives 0, the handle of none.
    if (index < 0 || static_cast<size_t>(index) >= ids.size()) return 0;
    return KTScriptHandle::Element(ids[static_cast<size_t>(index)]);
}

// A registered player character, or null with the text of the unregistered handle or of the
// other element.
KTWorldElement* CheckedPC(uint32_t handle, int32_t line, const char* invalid, const char* notPC)
{
    // A null from CheckedElement skips the kind test and is returned as it is, so the second text
    // is kept for a registered element of another kind.
    KTWorldElement* element = CheckedElement(handle, line, invalid);
    if (element && !KTElementKind::IsPlayerCharacter(element->Kind())) {
        Warn(line, "%s", notPC);
        return nullptr;
    }
    return element;
}

// The element command with the character, or with none, handed to the bus at once.
void Post(ElementCommand code, KTWorldElement* pc)
{
    // The message is a local, so no receiver may keep its address beyond Dispatch.
    KTMessageData message(code, pc ? pc->AsElement() : nullptr);
    KTMessenger::GetInstance()->Dispatch(message);
}

}  // namespace

// Counts the ids in the list with the dead included, so 0 to the result minus 1 are the indexes
// GetPCByIndex accepts.
int32_t GetNumberOfPCs()
{
    const KTEngine* world = KTScript::World();
    return world ? static_cast<int32_t>(world->PlayerCharacters().size()) : 0;
}

uint32_t GetPCByIndex(int32_t index)
{
    const KTEngine* world = KTScript::World();
    return world ? EntryOf(world->PlayerCharacters(), index) : 0;
}

// An id that finds no element counts as not living: of four ids, one dead and one unresolved, the
// result is 2. The direction of the walk does not affect the count.
int32_t GetNumberOfLivingPCs()
{
    const KTEngine* world = KTScript::World();
    if (!world) return 0;
    const std::vector<int32_t>& pcs = world->PlayerCharacters();
    int32_t living = 0;
    for (auto it = pcs.rbegin(); it != pcs.rend(); ++it) {
        const KTWorldElement* pc = world->FindById(*it);
        if (pc && !pc->IsDead()) ++living;
    }
    return living;
}

// The first living character outside ends the walk. A zone of 0 or a location of another kind
// makes IsCharacterInside false, so the answer is false as soon as one character lives.
bool AreAllLivingPCsInside(uint32_t zone)
{
    const KTEngine* world = KTScript::World();
    if (!world) return true;
    for (int32_t id : world->PlayerCharacters()) {
        const KTWorldElement* pc = world->FindById(id);
        if (!pc || pc->IsDead()) continue;
        if (!KTScriptPlaceNatives::IsCharacterInside(KTScriptHandle::Element(id), zone)) return false;
    }
    return true;
}

bool IsPCSelected(uint32_t pc)
{
    KTWorldElement* element = KTScript::Element(pc);
    KTEngine* world = KTScript::World();
    if (!element || !KTElementKind::IsPlayerCharacter(element->Kind())) {
        Warn(__LINE__, "Script Error: The Actor in IsPCSelected is invalid.");
        return true;
    }
    // The selection holds element ids, so the search uses the element's id and not the handle the
    // script passed.
    const std::vector<int32_t>& selection = world->Selection();
    return std::find(selection.begin(), selection.end(), element->Id()) != selection.end();
}

int32_t GetNumberOfSelectedPCs()
{
    KTEngine* world = KTScript::World();
    return world ? static_cast<int32_t>(world->Selection().size()) : 0;
}

uint32_t GetSelectedPC(int32_t index)
{
    KTEngine* world = KTScript::World();
    // A missing world and an index outside the selection both give 0 and end in the one warning,
    // where GetPCByIndex stays quiet.
    const uint32_t pc = world ? EntryOf(world->Selection(), index) : 0;
    if (!pc) Warn(__LINE__, "Script Error: The index of GetSelectedPC is out of range.");
    return pc;
}

bool Select(int32_t code)
{
    // The code is compared as a whole and not as a bit mask, so 3 is reported and not taken as a
    // partial selection.
    if (code == kSelectAll)
        Post(ElementCommand::SelectAlone, nullptr);
    else if (code == kSelectNone)
        Post(ElementCommand::Deselect, nullptr);
    else
        Warn(__LINE__,
             "Script Error: For the method Select, currently only codes 31 (select all) and 0 (select none) "
             "are supported.");
    return true;
}

void SelectPC(uint32_t pc, bool select)
{
    KTWorldElement* element = nullptr;
    // Only a handle of 0 may go on to Post with a null element, which addresses all characters. A
    // handle that fails its check must return first, or its null would select or deselect
    // everyone.
    if (pc != 0) {
        element = CheckedPC(pc, __LINE__, "Script Error: Trying to select an invalid actor!",
                            "Script Error: Trying to select a non-PC!");
        if (!element) return;
    }
    Post(select ? ElementCommand::SelectAlone : ElementCommand::Deselect, element);
}

void MakePCCrouched(uint32_t pc)
{
    KTWorldElement* element =
        CheckedPC(pc, __LINE__, "Script Error: Trying to call MakePCCrouched for invalid actor element.",
                  "O JE ! Script Error: Trying to call MakePCCrouched for non-PC.");
    // A dynamic_cast of null gives null, so a refused handle ends here without a call.
    if (auto* human = dynamic_cast<KTElementActorHuman*>(element)) human->SetMovementStyle(false, true);
}

int32_t GetPCType(uint32_t pc)
{
    // The handle is still checked, so a bad one gets its own text and a good one the text of the
    // missing feature.
    if (CheckedPC(pc, __LINE__, "Script Error: Trying to get the PC type of an invalid actor!",
                  "Script Error: Trying to get the PC type of a non-PC!"))
        Warn(__LINE__, "Script Error : not implemented !");
    return -1;
}

bool HasAnyActionSelected(uint32_t /*ignored*/)
{
    Warn(__LINE__, "Script Error (HasAnyActionSelected) : Obsolete !");
    return false;
}

}  // namespace KTScriptPCNatives
