/*
 * Finds the position of a script handle's object in the list that holds it. Most natives here
 * resolve the handle first, then search from the front by pointer or by element id, and give -1
 * when the object, the list or the world is absent. Actors are looked for in two lists, zones are
 * counted apart from points, and sound sources depend on the sound library instead of the world.
 */
#include "game/script/KTScriptIndexNatives.h"

#include <algorithm>
#include <vector>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorBuilding.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/sound/KTSound.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/world/KTEngine.h"

namespace KTScriptIndexNatives {

using KTScriptNatives::Warn;

namespace {

// A null item is refused before the search; otherwise an empty entry in the list would match it
// and an invalid handle would get a real place.
template <typename List, typename T>
int32_t PlaceIn(List& list, const T* item)
{
    if (!item) return -1;
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list.At(i) == item) return static_cast<int32_t>(i);
    return -1;
}

int32_t PlaceOfId(const std::vector<int32_t>& ids, int32_t id)
{
    const auto at = std::find(ids.begin(), ids.end(), id);
    return at == ids.end() ? -1 : static_cast<int32_t>(at - ids.begin());
}

}  // namespace

int32_t GetActorIndex(uint32_t actor)
{
    KTEngine* world = KTScript::World();
    const int32_t id = KTScriptHandle::ElementId(actor);
    if (!world || id < 0) return -1;
    const int32_t registered = PlaceOfId(world->ScriptObjects(), id);
    // The mobile place is returned without an offset. With 40 registered objects, the mobile at
    // place 2 gives 2, and GetActor needs 42 to find it again.
    return registered >= 0 ? registered : PlaceOfId(world->Mobiles(), id);
}

int32_t GetGateIndex(uint32_t gate)
{
    KTEngine* world = KTScript::World();
    return world ? PlaceIn(world->Grid().Gates(), KTScript::Gate(gate)) : -1;
}

int32_t GetPatchIndex(uint32_t patch)
{
    KTEngine* world = KTScript::World();
    return world ? PlaceIn(world->Grid().Patches(), KTScript::Patch(patch)) : -1;
}

int32_t GetBuildingIndex(uint32_t building)
{
    KTEngine* world = KTScript::World();
    const KTSectorBuilding* b = KTScript::Building(building);
    if (!world || !b) return -1;
    // Held in a local so that begin and end are sure to belong to the same vector.
    const std::vector<KTSectorBuilding*> buildings = world->Grid().Buildings();
    const auto at = std::find(buildings.begin(), buildings.end(), b);
    return at == buildings.end() ? -1 : static_cast<int32_t>(at - buildings.begin());
}

int32_t GetWayIndex(uint32_t way)
{
    KTEngine* world = KTScript::World();
    const KTHikingGuide::Way* w = KTScript::Way(way);
    return world && w ? world->Ways().IndexOfWay(w) : -1;
}

int32_t GetZoneIndex(uint32_t zone)
{
    // The level's table of script locations holds points and sectors; zones count among
    // themselves.
    KTEngine* world = KTScript::World();
    const KTSectorScript* sector = KTScript::Zone(zone);
    if (!world || !sector) return -1;
    QFVector<KTScriptObjectRef>& entries = world->Grid().ScriptObjects();
    int32_t place = 0;
    for (uint32_t i = 0; i < entries.Count(); ++i) {
        const KTSectorScript* entry = entries.At(i).sector;
        // Entries without a sector do not advance the count. In a table of point, zone A, point,
        // zone B, zone B gets 1, although it sits at position 3.
        if (!entry) continue;
        if (entry == sector) return place;
        ++place;
    }
    return -1;
}

int32_t GetSoundSourceIndex(uint32_t source)
{
    KTSound* sound = KTSound::GetInstance();
    if (!sound || !sound->libraryUp) return -1;
    KTSoundSourceManager& sources = sound->Sources();
    const uint32_t slot = KTScriptHandle::IndexOf(source);
    // The handle's kind and the slot bound are tested before GetSource, so a handle of another
    // kind or an index past the end leaves null.
    const KTSoundSource* named =
        KTScriptHandle::Is(source, KTScriptHandle::Kind::SoundSource) && slot < sources.SlotCount()
            ? sources.GetSource(static_cast<int32_t>(slot))
            : nullptr;
    const int32_t index = sources.IndexOf(named);
    if (index < 0) Warn(__LINE__, "ScriptError: unknow sound source in GetSoundSourceIndex !");
    return index;
}

}  // namespace KTScriptIndexNatives
