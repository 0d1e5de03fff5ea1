/*
 * Serves script calls that turn level indexes into handles, keep the script globals and reach a
 * few general services. Each call fetches the current world anew through KTScript::World() and
 * copes with there being none. The handle getters check an index against the size of its table and
 * give 0 for no object, which a script can test with Not. The globals live in the world, so they
 * are shared by whatever scripts run in it.
 */
#include "game/script/KTScriptObjectNatives.h"

#include "QFLibNG/QFDrawManager.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTPageServices.h"
#include "game/elements/KTElement.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/world/KTEngine.h"

namespace KTScriptObjectNatives {

using KTScriptHandle::Kind;
using KTScriptNatives::TableHandle;
using KTScriptNatives::Warn;

namespace {

constexpr const char* kInvalidGlobal = "Script Error: Non-valid ID for script global";

}  // namespace

void InitScriptGlobal(int32_t index, int32_t value)
{
    // A negative index would be written before the table.
    KTEngine* world = KTScript::World();
    // Only a negative index is refused. IsScriptSlotValid is not asked, unlike in the two
    // functions below, so an index that is not valid yet still reaches SetScriptSlot.
    if (!world || index < 0) {
        Warn(__LINE__, "%s", kInvalidGlobal);
        return;
    }
    world->SetScriptSlot(index, value);
}

// Writes only to a slot that the world already counts as valid; otherwise it warns and the value
// is dropped.
void SetScriptGlobal(int32_t index, int32_t value)
{
    KTEngine* world = KTScript::World();
    if (!world || !world->IsScriptSlotValid(index)) {
        Warn(__LINE__, "%s", kInvalidGlobal);
        return;
    }
    world->SetScriptValue(index, value);
}

int32_t GetScriptGlobal(int32_t index)
{
    KTEngine* world = KTScript::World();
    if (!world || !world->IsScriptSlotValid(index)) {
        Warn(__LINE__, "%s", kInvalidGlobal);
        // A global may itself hold -1, so a script can't tell this from a stored value; only the
        // warning does.
        return -1;
    }
    return world->GetScriptValue(index);
}

uint32_t GetActor(int32_t scriptId)
{
    // -1 is the script's way to say no actor, so it gives 0 without a warning. Other negative ids
    // are reported.
    if (scriptId == -1) return 0;
    KTEngine* world = KTScript::World();
    if (world && scriptId >= 0) {
        const std::vector<int32_t>& registry = world->ScriptObjects();
        const std::vector<int32_t>& mobiles = world->Mobiles();
        const size_t id = static_cast<size_t>(scriptId);
        if (id < registry.size()) return KTScriptHandle::Element(registry[id]);
        // Ids run on from the registry into the mobiles: with 10 registry entries, id 12 is
        // mobiles[2]. The unsigned subtraction can't wrap, because smaller ids have returned on
        // the line above.
        if (id - registry.size() < mobiles.size())
            return KTScriptHandle::Element(mobiles[id - registry.size()]);
    }
    Warn(__LINE__, "Script Error: Trying to access an invalid actor ID.");
    return 0;
}

uint32_t GetGate(int32_t index)
{
    KTEngine* world = KTScript::World();
    // Without a world the count is 0, so no index lies inside the table.
    const uint32_t count = world ? world->Grid().Gates().Count() : 0;
    return TableHandle(Kind::Gate, index, count, __LINE__,
                       "Script Error: Trying to acces an invalid gate ID.");
}

uint32_t GetPatch(int32_t index)
{
    KTEngine* world = KTScript::World();
    const uint32_t count = world ? world->Grid().Patches().Count() : 0;
    return TableHandle(Kind::Patch, index, count, __LINE__,
                       "Script Error: Trying to acces an invalid Patch ID.");
}

uint32_t GetBuilding(int32_t index)
{
    KTEngine* world = KTScript::World();
    const uint32_t count = world ? static_cast<uint32_t>(world->Grid().Buildings().size()) : 0;
    return TableHandle(Kind::Building, index, count, __LINE__,
                       "Script Error: Trying to acces an invalid building ID.");
}

uint32_t GetWay(int32_t index)
{
    KTEngine* world = KTScript::World();
    const uint32_t count = world ? world->Ways().WayCount() : 0;
    return TableHandle(Kind::Way, index, count, __LINE__, "Script Error: Trying to acces an invalid way ID.");
}

uint32_t GetLocation(int32_t locationId)
{
    constexpr const char* kInvalid = "Script Error: Trying to acces an invalid location ID.";
    KTEngine* world = KTScript::World();
    const uint32_t count = world ? world->Grid().ScriptObjects().Count() : 0;
    const uint32_t handle = TableHandle(Kind::LevelLocation, locationId, count, __LINE__, kInvalid);
    // The index may be in range and the object still not be a location, so its kind is checked
    // too.
    if (handle && KTScript::LocationKind(handle) < 0) {
        Warn(__LINE__, "%s", kInvalid);
        return 0;
    }
    return handle;
}

uint32_t GetBeamMe(uint32_t beamMeId)
{
    // A negative id is as far beyond the points as any: a character that never arrived at one
    // keeps the id of none, which must not answer.
    KTEngine* world = KTScript::World();
    // The id is unsigned, so -1 arrives as 4294967295 and fails this one comparison.
    if (!world || beamMeId >= world->beamMePoints) {
        Warn(__LINE__, "Script Error : Trying to access non existing beam-me !");
        return 0;
    }
    for (int32_t id : world->PlayerCharacters()) {
        KTWorldElement* pc = world->FindById(id);
        const KTElement* element = pc ? pc->AsElement() : nullptr;
        // The first match in PlayerCharacters order wins. A valid point that nobody arrived at
        // gives 0 without a warning.
        if (element && element->beamMeId == beamMeId) return KTScriptHandle::Element(id);
    }
    return 0;
}

uint32_t GetLightZone(int32_t index)
{
    // -1 is not none here: every index outside the table is reported.
    KTEngine* world = KTScript::World();
    const uint32_t count = world ? world->Grid().LightZones().Count() : 0;
    // The sign is tested first, since the cast would turn a negative index into a large one.
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        Warn(__LINE__, "Script Error: Trying to access an invalid lightzone ID.");
        return 0;
    }
    return KTScriptHandle::Make(Kind::LightZone, index);
}

int32_t GetLightZoneIndex(uint32_t lightZone)
{
    if (!KTScript::LightZone(lightZone)) return -1;
    return static_cast<int32_t>(KTScriptHandle::IndexOf(lightZone));
}

int32_t GetScriptObjectCount() { return static_cast<int32_t>(KTScript::RegistrySize()); }

bool Not(uint32_t value) { return value == 0; }

bool AreEqual(uint32_t a, uint32_t b) { return a == b; }

void SetMissionParameter(int32_t value)
{
    // Without a world the value is dropped silently.
    if (KTEngine* world = KTScript::World()) world->missionParameter = value;
}

void ShowDialogue(int32_t dialogueId) { KTPageServices::Get().RunDialogue(dialogueId); }

void OpenCodeEntry()
{
    // The console is shown and flipped to the screen before the command goes out. Without a draw
    // manager the command is still dispatched.
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        draw->ShowConsole(true);
        draw->Flip();
    }
    KTMessageCode message(GameCommand::EnterCode);
    KTMessenger::GetInstance()->Dispatch(message);
}

void ReservedNative123(uint32_t, uint32_t) {}

}  // namespace KTScriptObjectNatives
