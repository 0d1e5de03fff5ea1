/*
 * Loads a patch record into two states whose masks, obstacles and sectors are switched together,
 * then drives the change from one state to the other. PlayAnimation sets targetState and starts
 * the transition; NextAnimation completes the change, and only there and in Stop does currentState
 * move. Without a transition PlayAnimation calls NextAnimation itself, so the switch is complete
 * when it returns. Loading a saved game replays these steps instead of setting the state numbers,
 * so that the level's objects follow.
 */
#include "game/level/KTPatch.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/level/CKTMask.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTPatchEffect.h"
#include "game/level/KTPatchScriptProxy.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTSectorLookZone.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSightObstacle.h"

namespace {

// Not owned, and null while no world is installed, so ActivateState and BakeState test it before
// each use.
KTPatchWorld* g_patchWorld = nullptr;

using KTLevelChunkRead::Left;

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTPatch", line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// The direction of the archive decides whether the value is read or written, which lets Serialize
// save and load with the same calls. A negative result is a failure and is reported.
template <class T>
bool Transfer(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 || Failed(file, __LINE__);
}

// A count of items of at least itemBytes each, which must fit in what is left of the file.
template <class T>
bool ReadCount(QFFile& file, T& count, uint32_t itemBytes)
{
    if (!Transfer(file, count)) return false;
    // The product is formed in 64 bits because a 32-bit one could wrap: 0x80000000 look zones of 6
    // bytes would come to 0 and pass the test.
    if (static_cast<uint64_t>(count) * itemBytes <= Left(file)) return true;
    return ReportError(false, "KTPatch", __LINE__,
                       "Serialize failed reason is \"PAT \" : %u entries do not fit in the %u bytes left",
                       static_cast<uint32_t>(count), Left(file));
}

// An index of the record that names nothing stops loading: the files do not belong together.
bool BadIndex(const char* what, uint32_t index, uint32_t count)
{
    return ReportError(true, "KTPatch", __LINE__, "VERBOTEN : \"PAT \" : %s %u of %u does not exist !", what,
                       index, count);
}

// The kind is tested before the static cast; a null gate or a gate of another kind gives null,
// which callers skip.
KTDoor* AsDoor(KTGateBase* gate)
{
    return gate && gate->kind == KTGateKind::Door ? static_cast<KTDoor*>(gate) : nullptr;
}

}  // namespace

KTPatchWorld* KTPatchWorld::Current() { return g_patchWorld; }
void KTPatchWorld::SetCurrent(KTPatchWorld* world) { g_patchWorld = world; }

// Constructor and destructor are defined here, where KTPatchEffect is a complete type, as the
// unique_ptr member needs that to delete it.
KTPatch::KTPatch() = default;
KTPatch::~KTPatch() = default;

// Only ownership moves: the raw effect pointer stays set, so the new owner must keep the element
// alive for as long as the patch drives it. A second call returns null.
std::unique_ptr<KTPatchEffect> KTPatch::TakeEffect() { return std::move(m_ownedEffect); }

// Ids from 600 up mean no animation and pass without a word. A lower id that the effect lacks is
// reported and also becomes NoAnimation, so a missing animation doesn't stop the load. The effect
// must be loaded before this is called.
uint32_t KTPatch::CheckedAnimation(uint32_t id, const char* warning) const
{
    if (id >= NoAnimation) return NoAnimation;
    if (effect && effect->HasAnimation(id)) return id;
    ReportError(false, "KTPatch", __LINE__, warning, id);
    return NoAnimation;
}

// There are three outcomes: a failed read returns false, a sector without points returns true with
// out null, and a usable one returns true with out set. Callers therefore test both the result and
// the pointer.
bool KTPatch::ReadSector(QFFile& file, KTFastFindGrid& grid, uint32_t kind, uint8_t on, KTPatchSector*& out)
{
    out = nullptr;
    auto* s = new KTPatchSector;
    s->kind = kind;
    const bool read = s->Load(file, grid, false);
    if (!read || s->outline.PointCount() == 0) {
        delete s;
        return read;
    }
    s->patch = this;
    s->active = on;
    out = s;
    return true;
}

// The state's objects are switched on or off as they are read, which gives the level its starting
// condition without a call to ActivateState. A failure part way leaves the objects read so far
// switched.
bool KTPatch::ReadState(QFFile& file, KTFastFindGrid& grid, KTPatchState& state, uint8_t on)
{
    uint32_t animation = 0, transition = 0;
    if (!Transfer(file, animation) || !Transfer(file, transition)) return false;
    state.animation = CheckedAnimation(animation, "OJE : Patch does not have animation %d !");
    state.transition = CheckedAnimation(transition, "OJE : Patch does not have transition animation %d !");

    uint16_t count = 0;
    // Each mask entry takes 4 bytes: a 16-bit floor and a 16-bit index on that floor.
    if (!ReadCount(file, count, 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t maskFloor = 0, index = 0;
        if (!Transfer(file, maskFloor) || !Transfer(file, index)) return false;
        CKTMask* mask = grid.FloorMask(maskFloor, index);
        if (!mask) return BadIndex("mask", index, grid.FloorMaskCount(maskFloor));
        mask->active = on;
        state.masks.Add(mask);
    }
    if (!ReadCount(file, count, 2)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t index = 0;
        if (!Transfer(file, index)) return false;
        KTSightObstacle* obstacle = grid.FloorSightObstacle(index);
        if (!obstacle) return BadIndex("sight obstacle", index, grid.FloorSightObstacleCount());
        obstacle->active = on;
        state.sightObstacles.Add(obstacle);
    }
    // Three sector records are read whether or not they have points; the empty ones are skipped,
    // so a state ends up with none to three sectors.
    for (uint32_t kind :
         {KTPatchSectorKind::StateOuter, KTPatchSectorKind::StateMiddle, KTPatchSectorKind::StateOuter}) {
        KTPatchSector* s = nullptr;
        if (!ReadSector(file, grid, kind, on, s)) return false;
        if (s) {
            state.sectors.Add(s);
            state.shownSectors.Add(s);
        }
    }
    return true;
}

bool KTPatch::ReadLookZones(QFFile& file, KTFastFindGrid& grid)
{
    uint32_t count = 0;
    if (!ReadCount(file, count, 6)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto* zone = new KTSectorLookZone;
        uint16_t areaId = 0, zoneFloor = 0;
        // The area and the floor are read even for a zone that is dropped below for having no
        // points, so that the file stands at the next entry.
        if (!zone->Load(file, grid, false) || !Transfer(file, areaId) || !Transfer(file, zoneFloor)) {
            delete zone;
            return false;
        }
        if (zone->outline.PointCount() == 0) {
            delete zone;
            continue;
        }
        KTSectorMotionArea* area = nullptr;
        // 0xFFFF stands for the sector outside the areas; any other id must name a motion area in
        // the sector table.
        if (areaId == 0xFFFF) {
            area = grid.outsideSector;
        } else {
            area = areaId < grid.Sectors().Count() ? AsMotionArea(grid.Sectors().At(areaId)) : nullptr;
            if (!area) {
                delete zone;
                return BadIndex("look zone area", areaId, grid.Sectors().Count());
            }
        }
        // A floor equal to the count is accepted: with 3 floors, 0 to 3 pass and 4 is refused.
        if (zoneFloor > grid.FloorCount()) {
            delete zone;
            return BadIndex("look zone floor", zoneFloor, grid.FloorCount() + 1u);
        }
        zone->SetArea(area);
        zone->layer = zoneFloor;
        // From here on the grid holds the zone, so it is no longer deleted by this method.
        grid.RegisterSector(zone, zoneFloor, true);
        grid.RegisterSectorLines(zone, zoneFloor, true);
        lookZones.Add(zone);
    }
    return true;
}

// Reads the record strictly in file order. The effect comes first because ReadState checks
// animation ids against it, and the doors and floors are checked against tables the grid must
// already have filled.
bool KTPatch::Load(QFFile& file, KTFastFindGrid& grid)
{
    if (!Transfer(file, realDoor)) return false;
    m_ownedEffect = MakePatchEffect();
    effect = m_ownedEffect.get();
    if (!effect)
        return ReportError(true, "KTPatch", __LINE__, "VERBOTEN : no effect element class for a patch !");
    effect->SetPatch(this);
    if (!effect->LoadEffect(file, grid)) return false;

    uint32_t code = 0;
    if (!Transfer(file, autoOpen) || !Transfer(file, code)) return false;
    // Code 0 means that no path mask and no graph position follow in the file. Otherwise the mask
    // is (code - 1) / 2 in whole numbers: codes 1 and 2 give 0, 3 and 4 give 1, 7 gives 3.
    if (code != 0) {
        uint16_t gf = 0;
        if (!Transfer(file, graphSector) || !Transfer(file, gf)) return false;
        graphFloor = static_cast<int16_t>(gf);
        hasPathMask = 1;
        pathMask = (code - 1) / 2;
    } else {
        hasPathMask = 0;
    }
    int16_t px = 0, py = 0;
    uint16_t sectorId = 0, firstFloor = 0;
    if (!Transfer(file, px) || !Transfer(file, py) || !Transfer(file, sectorId) ||
        !Transfer(file, firstFloor)) {
        return false;
    }
    position = QFGeoPoint2D(px, py);
    if (sectorId >= grid.Sectors().Count()) return BadIndex("sector", sectorId, grid.Sectors().Count());
    sector = grid.Sectors().At(sectorId);
    floor = firstFloor;

    uint8_t repeat = 0;
    uint32_t stateCount = 0;
    if (!Transfer(file, repeat) || !Transfer(file, bake) || !Transfer(file, spare) ||
        !Transfer(file, stateCount)) {
        return false;
    }
    // The file stores the opposite sense: a repeat byte of 0 makes the patch one-shot.
    oneShot = repeat == 0 ? 1 : 0;
    if (bake) effect->CheckPosition();
    states.Clear();
    states.Add(KTPatchState());
    states.Add(KTPatchState());
    for (uint32_t i = 0; i < 2; ++i) {
        // State 0 is read with its objects on and state 1 with its objects off, matching the
        // initial currentState of 0.
        if (!ReadState(file, grid, states.At(i), i == 0 ? 1 : 0)) return false;
    }

    // Only a patch that isn't a real door carries the two extra sectors and the ownership byte. A
    // real door owns its doors without being told, and has look zones further on instead.
    if (!realDoor) {
        for (KTPatchSector** s : {&triggerSector, &secondSector}) {
            const uint32_t kind =
                s == &triggerSector ? KTPatchSectorKind::Trigger : KTPatchSectorKind::Second;
            if (!ReadSector(file, grid, kind, 1, *s)) return false;
        }
        if (!Transfer(file, doorsOwned)) return false;
    } else {
        doorsOwned = 1;
    }
    uint16_t doorCount = 0;
    if (!ReadCount(file, doorCount, 2)) return false;
    for (uint32_t i = 0; i < doorCount; ++i) {
        uint16_t index = 0;
        if (!Transfer(file, index)) return false;
        if (index >= grid.Gates().Count()) return BadIndex("door", index, grid.Gates().Count());
        KTGateBase* gate = grid.Gates().At(index);
        doors.Add(gate);
        // Only owned doors point back to this patch. The others are still listed, so SetLocked,
        // SetDoorKey and SetDoorFlags reach them too.
        if (doorsOwned) {
            if (KTDoor* door = AsDoor(gate)) door->patch = this;
        }
    }
    // Replaces the floor that was read along with the position. As with look zones, a value equal
    // to the floor count is accepted.
    if (!Transfer(file, floor)) return false;
    if (floor > grid.FloorCount()) return BadIndex("floor", floor, grid.FloorCount() + 1u);
    if (realDoor && !ReadLookZones(file, grid)) return false;
    if (!LoadScript(file)) return false;

    if (states.At(0).animation != NoAnimation) {
        effect->SetActive(true);
        effect->ShowAnimation(states.At(0).animation, false);
    } else {
        effect->SetActive(false);
    }
    return true;
}

// The class name is read even when scripts are off, so that the file position stays right for
// whatever follows the record.
bool KTPatch::LoadScript(QFFile& file)
{
    uint8_t hasScript = 0;
    if (!Transfer(file, hasScript)) return false;
    if (!hasScript) return true;
    std::string name;
    if (!SerializeString(file, name)) return false;
    if (name.empty()) {
        return ReportError(true, "KTPatch", __LINE__,
                           "Script error: a scripted object had no valid script class name.");
    }
    if (ScriptsOn()) BindClass(name);
    return true;
}

void KTPatch::SwitchObjects(const KTPatchState& state, uint8_t on)
{
    for (uint32_t i = 0; i < state.masks.Count(); ++i) state.masks.At(i)->active = on;
    for (uint32_t i = 0; i < state.sightObstacles.Count(); ++i) state.sightObstacles.At(i)->active = on;
    for (uint32_t i = 0; i < state.sectors.Count(); ++i) state.sectors.At(i)->active = on;
}

// The old state goes off before the new one goes on, so an object listed in both ends up on.
// currentState isn't changed here; it must still name the state being left when this is called.
void KTPatch::ActivateState(uint32_t n, bool silent)
{
    if (currentState < states.Count()) SwitchObjects(states.At(currentState), 0);
    if (n < states.Count()) SwitchObjects(states.At(n), 1);
    if (hasPathMask) {
        if (KTPatchWorld* world = KTPatchWorld::Current())
            world->SetSectorPathMask(graphFloor, graphSector, pathMask, silent);
    }
}

// Does nothing unless the record asked for baking. Any state but 0 hands its transition to the
// effect to bake; state 0 requests a rebuild of the background instead.
void KTPatch::BakeState(uint32_t n)
{
    if (!bake || !effect) return;
    if (n != 0) {
        if (n < states.Count() && states.At(n).transition != NoAnimation)
            effect->BakeTransition(states.At(n).transition);
    } else {
        effect->UpdateScreenBox();
        if (KTPatchWorld* world = KTPatchWorld::Current()) world->RequestBackgroundRebuild();
    }
}

// During a transition currentState still names the old state, so the script handler called at the
// end runs before the new state's objects are on. Without a transition NextAnimation has already
// run, and the handler finds the switch complete.
int32_t KTPatch::PlayAnimation(uint32_t n, bool notify)
{
    if (n == currentState || n >= states.Count()) return 0;
    targetState = n;
    BakeState(n);
    const KTPatchState& state = states.At(n);
    if (state.transition != NoAnimation && effect) {
        effect->SetActive(true);
        effect->ShowAnimation(state.transition, true);
    } else {
        if (effect) effect->SetActive(false);
        NextAnimation(false);
    }
    // The look zones follow the door only when a grey zone is linked; SetGreyZone catches up for a
    // patch that is already open.
    if (greyZone) {
        if (n == 1)
            greyZone->OnDoorOpened();
        else
            greyZone->OnDoorClosed();
        for (uint32_t i = 0; i < lookZones.Count(); ++i) lookZones.At(i)->SetOpen(n == 1);
    }
    if (!notify) return 0;
    const KTPatchScriptProxy script(this);
    if (n == OpenState) return script.Open();
    if (n == ClosedState) return script.Close();
    return 0;
}

// Takes targetState as the state to settle in, so it must be set first, as PlayAnimation and
// Serialize do.
void KTPatch::NextAnimation(bool silent)
{
    BakeState(targetState);
    ActivateState(targetState, silent);
    const uint32_t animation = targetState < states.Count() ? states.At(targetState).animation : NoAnimation;
    if (effect) {
        effect->SetActive(animation != NoAnimation);
        if (animation != NoAnimation) effect->ShowAnimation(animation, false);
    }
    // A one-shot patch loses its automatic opening after its first completed switch.
    if (oneShot) autoOpen = 0;
    // Set last, since ActivateState uses the old value to find the objects to switch off.
    currentState = targetState;
}

// Returns to state 0 at once, with no transition and no script call. The background is only
// touched when another state is being left.
void KTPatch::Stop()
{
    if (currentState != 0) BakeState(0);
    // The state left switches its objects off before the patch rests in state 0.
    if (currentState < states.Count()) SwitchObjects(states.At(currentState), 0);
    currentState = 0;
    targetState = 0;
    if (effect) {
        effect->UpdateScreenBox();
        const uint32_t animation = states.Count() > 0 ? states.At(0).animation : NoAnimation;
        effect->SetActive(animation != NoAnimation);
        if (animation != NoAnimation) effect->ShowAnimation(animation, false);
    }
    // With currentState already 0, this switches state 0's objects off and on again, and sets the
    // path mask silently so that actors don't step aside.
    ActivateState(0, true);
}

// Switches off the objects of both states, so neither is in force afterwards, although
// currentState keeps its number.
void KTPatch::Reset()
{
    autoOpen = 0;
    if (effect) effect->SetActive(false);
    for (uint32_t i = 0; i < states.Count(); ++i) SwitchObjects(states.At(i), 0);
}

void KTPatch::SetDoorKey(const KTObjectProfile* profile)
{
    for (uint32_t i = 0; i < doors.Count(); ++i) {
        if (KTDoor* door = AsDoor(doors.At(i))) door->key = profile;
    }
}

void KTPatch::SetLocked(uint8_t flag)
{
    locked = flag;
    for (uint32_t i = 0; i < doors.Count(); ++i) {
        if (KTDoor* door = AsDoor(doors.At(i))) door->locked = flag;
    }
}

void KTPatch::SetDoorFlags(int32_t restrictions)
{
    for (uint32_t i = 0; i < doors.Count(); ++i) {
        if (KTDoor* door = AsDoor(doors.At(i))) door->restrictions = restrictions;
    }
}

void KTPatch::SetGreyZone(KTGreyZone* zone)
{
    greyZone = zone;
    // A zone linked after the patch has opened missed the call from PlayAnimation, so it is told
    // here.
    if (zone && currentState == 1) {
        zone->OnDoorOpened();
        for (uint32_t i = 0; i < lookZones.Count(); ++i) lookZones.At(i)->SetOpen(true);
    }
}

KTSector* KTPatch::GetEffectSector() const { return effect ? effect->Sector() : nullptr; }

uint8_t KTPatch::GetGreyZoneShade() const { return greyZone ? greyZone->visited : 0; }

// If a player character is held by another, both are added, first the held one and then the
// holder. The kind is looked at only after the element is added: it decides whether the walk goes
// on to the holder, not whether the element counts. A negative holder id ends the walk.
void KTPatch::AddOccupant(int32_t element)
{
    // A chain of holders is walked one after the other; a loop in it ends the walk.
    for (uint32_t guard = 0; element >= 0 && guard < 64; ++guard) {
        if (occupants.Find(element, 1) < 0) {
            occupants.Append(element);
        } else {
            ReportError(false, "KTPatch", __LINE__, "VERBOTEN : Actor entering a patch sector twice !");
        }
        KTLevelWorld* world = KTLevelWorld::Current();
        KTLevelActor* actor = world ? world->FindActor(element) : nullptr;
        if (!actor || !KTElementKind::IsPlayerCharacter(actor->KindWord())) return;
        element = actor->HolderId();
    }
}

// Mirrors AddOccupant, but follows the holders as they are at the time of leaving. An element that
// isn't listed is reported, and the walk still goes on to its holder.
void KTPatch::RemoveOccupant(int32_t element)
{
    for (uint32_t guard = 0; element >= 0 && guard < 64; ++guard) {
        const int32_t index = occupants.Find(element, 1);
        if (index >= 0) {
            occupants.RemoveAt(index);
        } else {
            ReportError(false, "KTPatch", __LINE__,
                        "VERBOTEN : Actor leaving a script sector he hadn't entered !");
        }
        KTLevelWorld* world = KTLevelWorld::Current();
        KTLevelActor* actor = world ? world->FindActor(element) : nullptr;
        if (!actor || !KTElementKind::IsPlayerCharacter(actor->KindWord())) return;
        element = actor->HolderId();
    }
}

int32_t KTPatch::GetFirstOccupant() { return occupants.Count() > 0 ? occupants.At(0) : -1; }

// The order of the transfers is the saved layout and serves both directions. The patch must have
// been loaded from its record first, because the state numbers are checked against its states.
bool KTPatch::Serialize(QFFile& file, KTFastFindGrid& grid)
{
    SerializeClassSignature(file, "KTPatch");
    if (!Transfer(file, autoOpen) || !Transfer(file, locked) || !Transfer(file, drawSectors) ||
        !Transfer(file, greyZoneVisibility)) {
        return false;
    }
    if (!KTLevelChunkRead::SerializeIdList(file, occupants, "KTPatch")) return false;
    // The value is stored a second time after the occupants; when reading, this later one counts.
    if (!Transfer(file, autoOpen)) return false;
    uint32_t current = currentState, target = targetState;
    if (!Transfer(file, current) || !Transfer(file, target)) return false;
    if (file.IsReading()) {
        if (current >= states.Count() || target >= states.Count()) {
            return ReportError(false, "KTPatch", __LINE__,
                               "Serialize failed reason is the states %u and %u of a patch of two", current,
                               target);
        }
        // A saved state that differs is completed at once without a script call. A switch saved
        // half way is then started again: current 0 and target 1 play the transition to state 1
        // from its beginning and call the script's Open.
        if (current != currentState) {
            targetState = current;
            NextAnimation(false);
        }
        if (target != current) PlayAnimation(target, true);
    }
    // Comes after the replay above, which itself drives the effect.
    if (effect && !effect->Serialize(file, grid)) return false;
    int32_t linked = linkedElement;
    if (!Transfer(file, linked)) return false;
    if (file.IsReading()) linkedElement = linked;
    return SerializeSavedState(
        file, file.Version() >= KTArchiveVersion::PatchScriptState && ScriptsOn() && IsBound());
}
