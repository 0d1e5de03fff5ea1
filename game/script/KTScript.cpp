/*
 * Keeps the state shared by the script natives and turns script handles into world objects.
 * Recording state lives in one process-wide HostState, while the object registry and the
 * script-made locations belong to the current KTEngine and are looked up afresh on each call. An
 * element handle passes through the registry before Element gives its object, whereas the other
 * kinds are checked for kind and index against their own table. During a recording, walks take
 * their start from FindReservedLocation and elements enter the open sequence through RecordCheck,
 * which needs SetRecordedSequence to have supplied one first.
 */
#include "game/script/KTScript.h"

#include <algorithm>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTMissionScriptProxy.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTNativeChecks.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {

using KTScriptHandle::Kind;

// The vectors movers and reached are parallel: reached[i] is the reserved end of the walk of actor
// movers[i], so both must grow and be cleared together.
struct HostState {
    uint32_t recordingLevel = 0;
    std::unique_ptr<KTSequence> recorded;
    std::vector<int32_t> movers;
    std::vector<KTMapPosition> reached;
    uint32_t lastSoundSource = 0;
};

// The function-local static is built on first use, so a caller running during static
// initialisation still finds it constructed.
HostState& State()
{
    static HostState state;
    return state;
}

// The entry of the level's script locations a handle names, null for none.
const KTScriptObjectRef* LevelEntry(uint32_t handle)
{
    KTEngine* world = KTEngine::Current();
    if (!world || !KTScriptHandle::Is(handle, Kind::LevelLocation)) return nullptr;
    QFVector<KTScriptObjectRef>& table = world->Grid().ScriptObjects();
    const uint32_t index = KTScriptHandle::IndexOf(handle);
    return index < table.Count() ? &table.At(index) : nullptr;
}

// The slot of a level table a handle of that kind names, null for none.
template <typename T>
T* Slot(QFVector<T*>& table, uint32_t handle, Kind kind)
{
    if (!KTScriptHandle::Is(handle, kind)) return nullptr;
    // The bound is tested before the table is read because a script can hold a handle whose index
    // lies past the table; a slot inside it may still hold null.
    const uint32_t index = KTScriptHandle::IndexOf(handle);
    return index < table.Count() ? table.At(index) : nullptr;
}

}  // namespace

// This resets the level and the sequence only; reserved walk ends are dropped separately, by
// ClearReservedPositions.
void KTScript::ScriptableMade() { CloseRecording(); }

void KTScript::WorldEnded()
{
    // Reservations are keyed by actor id alone, so one kept past its world could give an actor
    // with the same id in the next world a start from the old map.
    ClearReservedPositions();
    KTScriptProxy::ForgetMissingHandlers();
}

// The proxy is built anew for each call, so it follows whichever world is current then.
bool KTScript::HasPostInitialize() { return KTMissionScriptProxy(World()).HasPostInitialize(); }

void KTScript::CallPostInitialize() { KTMissionScriptProxy(World()).PostInitialize(); }

uint32_t KTScript::RecordingLevel() { return State().recordingLevel; }
void KTScript::SetRecordingLevel(uint32_t level) { State().recordingLevel = level; }
KTSequence* KTScript::RecordedSequence() { return State().recorded.get(); }
void KTScript::SetRecordedSequence(std::unique_ptr<KTSequence> sequence)
{
    // Assigning destroys a sequence still held here, so pointers obtained earlier from
    // RecordedSequence dangle afterwards.
    State().recorded = std::move(sequence);
}
// Ownership passes to the caller and null stays behind, so RecordCheck refuses further elements
// until a new sequence is set. The level is not touched.
std::unique_ptr<KTSequence> KTScript::TakeRecordedSequence() { return std::move(State().recorded); }

void KTScript::CloseRecording()
{
    // Nothing else holds the recorded sequence: forgetting it is releasing it.
    State().recordingLevel = 0;
    State().recorded.reset();
}

std::vector<int32_t>& KTScript::Movers() { return State().movers; }
std::vector<KTMapPosition>& KTScript::ReachedPositions() { return State().reached; }

void KTScript::ClearReservedPositions()
{
    State().movers.clear();
    State().reached.clear();
}

bool KTScript::RecordCheck(std::unique_ptr<KTSequenceElement> element, const char* native)
{
    // The sequence pointer alone decides whether a recording is open; the level is not consulted.
    // On refusal the element is destroyed when the by-value parameter goes out of scope.
    KTSequence* sequence = RecordedSequence();
    if (!sequence) {
        KTScriptNatives::Warn(
            __LINE__, "Script error in %s: trying to record in a sequence without having started one.",
            native);
        return false;
    }
    KTSequenceElement::AddToSequence(std::move(element), *sequence);
    return true;
}

KTMapPosition KTScript::FindReservedLocation(int32_t actorId, const KTMapPosition& location)
{
    std::vector<int32_t>& movers = State().movers;
    std::vector<KTMapPosition>& reached = State().reached;
    const auto at = std::find(movers.begin(), movers.end(), actorId);
    if (at != movers.end()) {
        // This is a reference, so the old end must be copied out before the new one overwrites it.
        // An actor standing at A and recorded to B, then C, gets A on the first call and B on the
        // second.
        KTMapPosition& reservation = reached[static_cast<size_t>(at - movers.begin())];
        const KTMapPosition start = reservation;
        reservation = location;
        return start;
    }
    // Stays default-constructed when there is no world or the actor is not found; the reservation
    // is added even so, and the next call starts from it.
    KTMapPosition start;
    KTEngine* world = World();
    if (KTSequenceActor* actor = world ? world->SequenceManager().FindActor(actorId) : nullptr)
        start = actor->SequenceMapPosition();
    movers.push_back(actorId);
    reached.push_back(location);
    return start;
}

uint32_t KTScript::LastSoundSource() { return State().lastSoundSource; }
void KTScript::SetLastSoundSource(uint32_t handle) { State().lastSoundSource = handle; }

KTEngine* KTScript::World() { return KTEngine::Current(); }

bool KTScript::RegisterObject(uint32_t element)
{
    KTEngine* world = World();
    const int32_t id = KTScriptHandle::ElementId(element);
    if (!world || id < 0) return false;
    // Duplicates are not looked for: an element registered twice holds two entries and needs two
    // calls of UnregisterObject to leave.
    world->ScriptRegistry().push_back(id);
    return true;
}

void KTScript::UnregisterObject(uint32_t element)
{
    KTEngine* world = World();
    const int32_t id = KTScriptHandle::ElementId(element);
    if (!world || id < 0) return;
    std::vector<int32_t>& registry = world->ScriptRegistry();
    const auto at = std::find(registry.begin(), registry.end(), id);
    // Erasing shifts script ids: removing 8 from [5, 8, 9] moves 9 from index 2 to index 1.
    if (at != registry.end()) registry.erase(at);
}

void KTScript::SetObjectAt(uint32_t element, uint32_t index)
{
    KTEngine* world = World();
    if (!world) return;
    std::vector<int32_t>& registry = world->ScriptRegistry();
    // Gaps are filled with -1, the mark of an empty entry. With two entries and index 4 the
    // registry grows to five, and slots 2 and 3 stay empty.
    if (index >= registry.size()) registry.resize(static_cast<size_t>(index) + 1, -1);
    registry[index] = KTScriptHandle::ElementId(element);
}

bool KTScript::IsRegisteredObject(uint32_t element)
{
    const int32_t id = KTScriptHandle::ElementId(element);
    KTEngine* world = World();
    // Negative ids must be refused before the search, or an id of -1 would match an empty entry.
    if (id < 0 || !world) return false;
    const std::vector<int32_t>& registry = world->ScriptObjects();
    return std::find(registry.begin(), registry.end(), id) != registry.end();
}

uint32_t KTScript::RegistrySize()
{
    KTEngine* world = World();
    return world ? static_cast<uint32_t>(world->ScriptObjects().size()) : 0;
}

uint32_t KTScript::AddLocation(std::unique_ptr<KTMapPointRef> location)
{
    KTEngine* world = World();
    if (!world || !location) return 0;
    std::vector<std::unique_ptr<KTMapPointRef>>& list = world->Locations();
    // The handle is made from the size before the append, which is the index the point will take:
    // with three locations present it names index 3. If Make gives 0, nothing is appended and the
    // point is destroyed on return.
    const uint32_t handle = KTScriptHandle::Make(Kind::PointLocation, static_cast<int64_t>(list.size()));
    if (handle) list.push_back(std::move(location));
    return handle;
}

QFGeoPoint2D KTScript::ComputeCameraOrigin(const QFGeoPoint2D& point)
{
    KTEngine* world = World();
    return world ? world->View().OriginFor(point) : point;
}

KTWorldElement* KTScript::Element(uint32_t handle)
{
    if (!IsRegisteredObject(handle)) return nullptr;
    // World needs no null test here, because IsRegisteredObject has already answered false without
    // one.
    return World()->FindById(KTScriptHandle::ElementId(handle));
}

KTWorldElement* KTScript::AnyElement(uint32_t handle)
{
    KTEngine* world = World();
    const int32_t id = KTScriptHandle::ElementId(handle);
    return world && id >= 0 ? world->FindById(id) : nullptr;
}

KTGateBase* KTScript::Gate(uint32_t handle)
{
    KTEngine* world = World();
    return world ? Slot(world->Grid().Gates(), handle, Kind::Gate) : nullptr;
}

KTPatch* KTScript::Patch(uint32_t handle)
{
    KTEngine* world = World();
    return world ? Slot(world->Grid().Patches(), handle, Kind::Patch) : nullptr;
}

KTSectorBuilding* KTScript::Building(uint32_t handle)
{
    KTEngine* world = World();
    if (!world || !KTScriptHandle::Is(handle, Kind::Building)) return nullptr;
    // The list is a local, but the pointer returned is one of its values, so it does not depend on
    // the list outliving the call.
    const std::vector<KTSectorBuilding*> buildings = world->Grid().Buildings();
    const uint32_t index = KTScriptHandle::IndexOf(handle);
    return index < buildings.size() ? buildings[index] : nullptr;
}

KTHikingGuide::Way* KTScript::Way(uint32_t handle)
{
    KTEngine* world = World();
    if (!world || !KTScriptHandle::Is(handle, Kind::Way)) return nullptr;
    return world->Ways().WayAt(KTScriptHandle::IndexOf(handle));
}

KTSector* KTScript::LightZone(uint32_t handle)
{
    KTEngine* world = World();
    return world ? Slot(world->Grid().LightZones(), handle, Kind::LightZone) : nullptr;
}

int32_t KTScript::LocationKind(uint32_t handle)
{
    // Point is asked first, so a level entry with both a place and a sector counts as a point.
    if (Point(handle)) return 0;
    if (Zone(handle)) return 2;
    return -1;
}

KTMapPointRef* KTScript::Point(uint32_t handle)
{
    // A level entry that is found settles the answer, even when its place is null. A level handle
    // past its table falls through and is then refused by the kind test below.
    if (const KTScriptObjectRef* entry = LevelEntry(handle)) return entry->place;
    KTEngine* world = World();
    if (!world || !KTScriptHandle::Is(handle, Kind::PointLocation)) return nullptr;
    std::vector<std::unique_ptr<KTMapPointRef>>& list = world->Locations();
    const uint32_t index = KTScriptHandle::IndexOf(handle);
    return index < list.size() ? list[index].get() : nullptr;
}

KTSectorScript* KTScript::Zone(uint32_t handle)
{
    // Only level locations can name a zone; a handle from AddLocation is of another kind and gives
    // null.
    const KTScriptObjectRef* entry = LevelEntry(handle);
    return entry ? entry->sector : nullptr;
}
