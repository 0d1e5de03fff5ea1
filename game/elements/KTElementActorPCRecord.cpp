// How a player character enters a mission (from the campaign's team record at an arrival
// point, or as a record of the mission file's "PRIS" chunk), its initial actions, and its
// savegame record.
#include <algorithm>
#include <memory>
#include <string>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequence.h"
#include "game/world/KTBeamMePoint.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTelementactorpc";
// The projection area flag of an area characters stand on.
constexpr uint32_t WalkableAreaFlag = 0x4;

// The report's result is handed straight back, so a serializer can log the stream's own error text
// and leave in one return statement.
bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// For failures the stream knows nothing about, such as a missing grid, where the caller has to
// supply the reason itself.
bool FailedFor(const char* reason)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", reason);
}

// A fixed-width field, taken only when it was read whole.
template <class T>
bool Field(QFFile& file, T& value)
{
    // The copy starts with the current value, because the same call writes it out when saving. A
    // read that fails leaves the field as it was.
    T read = value;
    if (file.ReadWriteValue(read) < 0) return false;
    value = read;
    return true;
}

// An element reference: the id, -1 for none and for an element the world does not have.
bool SerializeElementRef(QFFile& file, int32_t& id)
{
    return KTEngine::SerializeCurrentElementPointer(file, id);
}

// A slot's sequence: a presence byte, then the sequence. Reading makes a new one for a set byte.
bool SerializeSequence(QFFile& file, std::unique_ptr<KTSequence>& sequence)
{
    // When saving, the byte is derived from the slot. When loading, this start value is
    // overwritten by the one in the file.
    uint8_t present = sequence ? 1 : 0;
    if (file.ReadWriteValue(present) < 0) return Failed(file);
    // Loading replaces whatever the slot held, so a zero byte also empties a slot that was filled
    // before.
    if (file.IsReading()) sequence = present ? std::make_unique<KTSequence>() : nullptr;
    // An empty slot is complete after its presence byte, and nothing more may be read or written
    // for it.
    return !sequence || sequence->Serialize(file, false);
}

// The initial actions: the code, its posture and its stance.
struct InitialAction {
    // The number a mission record stores, by which SetInitialAction searches the table.
    uint32_t code;
    uint16_t posture;
    int32_t stance;
};
// Code 7, for example, gives Crouched with Normal, while 4 and 425 both give Standing with Normal.
// Only code 0 starts in Idling. The order of rows does not matter as long as each code appears
// once.
constexpr InitialAction InitialActions[] = {
    {0, KTHumanPosture::Standing, KTStance::Idling},   {4, KTHumanPosture::Standing, KTStance::Normal},
    {7, KTHumanPosture::Crouched, KTStance::Normal},   {377, KTHumanPosture::Tied, KTStance::Normal},
    {425, KTHumanPosture::Standing, KTStance::Normal},
};

}  // namespace

// ---- Entering the mission ----

void KTElementActorPC::PrepareForMission(const KTBeamMePoint& point)
{
    // A point can come without a member, and then there is no record to mark.
    if (point.member) point.member->SetInMission(true);
    beamMeId = point.index;
    sprite.width = sprite.height = static_cast<uint16_t>(ViewSize);
    m_placement.layer = point.layer;
    m_placement.sector = point.sector;
    m_placement.SetProjectionArea(point.projectionArea);
    m_placement.SetMapPosition(KTMapPosition(point.position.x, point.position.y, point.layer, point.sector));
    m_placement.material = point.groundMaterial;
    // The low four bits keep the value within the sixteen directions 0 to 15, so 18 becomes 2.
    m_placement.direction = static_cast<int32_t>(point.direction & 0xF);
    // With both directions equal the character starts with no turn outstanding.
    m_placement.targetDirection = m_placement.direction;
    m_placement.Update();
    sprite.SetHeightOffset(nullptr, true);
    // Copied only after Update and the height offset, so the previous and current positions start
    // out equal and comparing them shows no movement.
    m_placement.previousWorldPosition = m_placement.worldPosition;
    m_placement.previousMapPosition = m_placement.mapPosition;
    // The record stays the point's member: ownRecord is not set here, unlike in LoadFromMission,
    // and so Serialize does not rebuild the body from it after a load.
    SetCharacter(point.member, nullptr, false);
    ShowPortrait();
    // Binding a class runs its script at once, so this has to follow the placement, the character
    // record and the portrait.
    if (KTScriptable::ScriptsOn() && !point.scriptClass.empty()) SetScriptClass(point.scriptClass);
    StartIdleAction(static_cast<int32_t>(point.idleValue));
}

// Builds a character from one mission record: the fixed fields first, then the optional script
// class. Returns null after any failed read or an index out of range; otherwise the caller owns
// the returned object.
KTElementActorPC* KTElementActorPC::LoadFromMission(QFFile& file)
{
    int16_t x = 0, y = 0;
    uint32_t direction = 0, initial = 0, soundValue = 0, profileIndex = 0, reservedField = 0;
    uint16_t areaIndex = 0, sectorIndex = 0, layer = 0;
    // The order and widths of these reads are the record's layout. The chain stops at the first
    // failure. reservedField is read only to move past its bytes.
    if (file.ReadWriteValue(x) < 0 || file.ReadWriteValue(y) < 0 || file.ReadWriteValue(direction) < 0 ||
        file.ReadWriteValue(initial) < 0 || file.ReadWriteValue(areaIndex) < 0 ||
        file.ReadWriteValue(sectorIndex) < 0 || file.ReadWriteValue(layer) < 0 ||
        file.ReadWriteValue(soundValue) < 0 || file.ReadWriteValue(profileIndex) < 0 ||
        file.ReadWriteValue(reservedField) < 0) {
        Failed(file);
        return nullptr;
    }
    // Without a profile manager the count is 0, so the range test below refuses every index and
    // the null pointer is never used.
    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    const size_t count = profiles ? profiles->GetSoldierTable().size() : 0;
    if (profileIndex >= count) {
        ReportError(false, kSource, __LINE__,
                    "VERBOTEN : PC (%d,%d) names soldier profile %u, the table has %u !", x, y,
                    static_cast<unsigned>(profileIndex), static_cast<unsigned>(count));
        return nullptr;
    }
    // Held by a unique_ptr until the end, so each early return below frees the half-built
    // character.
    auto pc = std::make_unique<KTElementActorPC>();
    // This character owns its record. Serialize recognises the case by character pointing at
    // ownRecord, so the two have to stay the same object.
    pc->ownRecord = std::make_unique<KTStateHuman>(profiles->GetSoldierTable()[profileIndex].get());
    pc->SetCharacter(pc->ownRecord.get(), nullptr, true);
    KTPositionInterface& at = pc->m_placement;
    pc->sprite.width = pc->sprite.height = static_cast<uint16_t>(ViewSize);
    at.SetMapPoint(QFGeoPoint2D(x, y));
    at.layer = layer;
    pc->SetSectorByIndex(sectorIndex);
    KTSightObstacle* area = nullptr;
    // The marker value means no area, and null is then passed on. Any other index outside the
    // grid's list ends the load, whereas the two checks after it only warn and keep the area.
    if (areaIndex != NoProjectionArea) {
        KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        if (!grid || areaIndex >= grid->ProjectionAreas().Count()) {
            ReportError(false, kSource, __LINE__,
                        "VERBOTEN : PC (%d,%d) names projection area %u, which is none !", x, y,
                        static_cast<unsigned>(areaIndex));
            return nullptr;
        }
        area = grid->ProjectionAreas().At(areaIndex);
        // Flags of 0x6 contain the 0x4 bit and pass; flags of 0x3 do not and give the warning.
        if (!(area->flags & WalkableAreaFlag))
            ReportError(true, kSource, __LINE__, "Warning ! PC (%d,%d) not lying on projection area !", x, y);
        if (!area->screenBox.Contains(at.mapPosition))
            ReportError(true, kSource, __LINE__,
                        "Warning ! PC (%d,%d) map position not lying in projection area screen box !", x, y);
    }
    at.SetProjectionArea(area);
    // The value read as soundValue is what the placement keeps as its ground material.
    at.material = static_cast<int32_t>(soundValue);
    at.Update();
    pc->sprite.SetHeightOffset(nullptr, true);
    at.previousWorldPosition = at.worldPosition;
    at.previousMapPosition = at.mapPosition;
    at.direction = static_cast<int32_t>(direction & 0xF);
    at.targetDirection = at.direction;
    if (!ReadScriptClass(file, *pc)) return nullptr;
    // Applied after the script class is bound, so the record's posture and stance are set on top
    // of anything the script's start did.
    pc->SetInitialAction(initial);
    pc->StartIdleAction(KTActorAction::None);
    return pc.release();
}

// Reads the record's tail: a presence byte and, if it is set, the class name. The name is read
// even when scripts are off, so that the file position ends up the same either way.
bool KTElementActorPC::ReadScriptClass(QFFile& file, KTElementActorPC& pc)
{
    uint8_t scripted = 0;
    if (file.ReadWriteValue(scripted) < 0) return Failed(file);
    if (!scripted) return true;
    std::string name;
    if (!SerializeString(file, name)) return false;
    // Caught here so that an empty name never reaches SetScriptClass.
    if (name.empty())
        return ReportError(true, kSource, __LINE__,
                           "Script error: a scripted object had no valid script class name.");
    // Bound, its "Initialize" runs at once: the character stands in place by now.
    if (KTScriptable::ScriptsOn()) pc.SetScriptClass(name);
    return true;
}

// Looks the code up in the table and sets its posture and stance. An unknown code is reported and
// treated like code 4, Standing with Normal, so the character has a defined state in either case.
void KTElementActorPC::SetInitialAction(uint32_t code)
{
    const InitialAction* found =
        std::find_if(std::begin(InitialActions), std::end(InitialActions),
                     [code](const InitialAction& action) { return action.code == code; });
    if (found == std::end(InitialActions)) {
        ReportError(false, kSource, __LINE__, "ACHTUNG : Unknown initial action %d !",
                    static_cast<int>(code));
        SetActionState(KTHumanPosture::Standing, KTStance::Normal);
        return;
    }
    SetActionState(found->posture, found->stance);
}

// ---- The record ----

bool KTElementActorPC::Serialize(QFFile& file)
{
    // The same statements save and load, so their order is the savegame format. A new field needs
    // a version test like the one for highlighted, or older savegames would be read out of step.
    SerializeClassSignature(file, ClassName);
    if (!KTElementActorHuman::Serialize(file)) return false;
    KTInterfaceServices& ui = KTInterfaceServices::Get();
    if (!ui.SerializePortrait(this, file)) return FailedFor("the portrait's part failed");
    if (!Field(file, activated) || !Field(file, beamMeId) || !Field(file, afterImageCounter))
        return Failed(file);
    // In an older archive the field is absent; nothing is read and highlighted keeps its current
    // value.
    if (file.Version() >= KTArchiveVersion::PcHighlighted && !Field(file, highlighted)) return Failed(file);
    uint8_t visible = file.IsReading() ? 0 : (IsPortraitVisible() ? 1 : 0);
    if (file.ReadWriteValue(visible) < 0) return Failed(file);
    // Only a set byte acts: loading a zero shows nothing, but it does not hide a portrait that is
    // already up.
    if (file.IsReading() && visible) ShowPortrait();
    if (!Field(file, afterImagePoint.x) || !Field(file, afterImagePoint.y)) return Failed(file);
    // The plain fields of all slots come first and the sequences of all slots after them. Merging
    // the two loops would change the layout.
    for (uint32_t slot = 0; slot < SlotCount; ++slot) {
        if (!Field(file, slotRunning[slot]) || !Field(file, slotCode[slot]) ||
            !Field(file, slotValue[slot]) || !Field(file, slotFlags[slot]))
            return Failed(file);
        if (!SerializeElementRef(file, slotTarget[slot])) return false;
    }
    for (uint32_t slot = 0; slot < SlotCount; ++slot)
        if (!SerializeSequence(file, slotMain[slot]) || !SerializeSequence(file, slotFollowUp[slot]))
            return false;
    // The record holds activated a second time. Both copies have to stay for the fields after them
    // to line up, and the message below goes by this one.
    if (!Field(file, activated)) return Failed(file);
    // Loading sets the field directly, so listeners are told of the state by message. Saving
    // changes nothing and sends none.
    if (file.IsReading()) {
        KTMessageData message(activated ? ElementCommand::PcActivated : ElementCommand::PcDeactivated, this);
        KTMessenger::GetInstance()->Dispatch(message);
    }
    // The character's record is embedded at this place, so without a character the rest of the
    // layout cannot be followed.
    if (!character) return FailedFor("no character record");
    if (!character->Serialize(file)) return false;
    // A character of its own was made empty by the savegame: its figure comes with the profile
    // its record just read.
    if (file.IsReading() && ownRecord && character == ownRecord.get()) SetUpBody(character->GetProfile());
    // The loop goes through pointers to the members, so loading stores into them directly. The
    // order of the list is part of the format.
    for (int32_t* reference :
         {&captorId, &carriedBodyId, &reservedElementId, &pendingTargetId, &pendingWeaponId})
        if (!SerializeElementRef(file, *reference)) return false;
    if (!Field(file, reinforcementCountdown) || !Field(file, teamIndex)) return Failed(file);
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return FailedFor("no grid");
    if (!grid->SerializeSectorRef(file, restZone)) return false;
    if (!Field(file, seenSoldiers)) return Failed(file);
    // The rating belongs to the interface's portrait, not to this object, so a local carries it
    // between the file and the interface.
    int32_t rating = file.IsReading() ? 0 : ui.GetPortraitRating(this);
    if (file.ReadWriteValue(rating) < 0) return Failed(file);
    if (file.IsReading()) ui.SetPortraitRating(this, rating);
    return true;
}
