// The world's part of a savegame. A savegame holds the changes of a running mission, not the
// level: it is read into a world that has just loaded the same level and started its mission,
// whose level elements carry the ids they had when the game was saved. The player characters,
// the objects and the bullets are made again from the savegame; every other element is the
// level's own and reads only its own part.
//
// Reading stops at the first part that fails and answers false: the world is then half read
// and must be given up (the running mission keeps its own world and reads into a fresh one),
// while the bus, the sound system, the id counters and the random generator, which every world
// shares, are put back as they were.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTGame.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMissionSaves.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTProfileManager.h"
#include "game/level/KTLevelCounters.h"
#include "game/navigation/KTPathFinder.h"
#include "game/navigation/KTPathRequest.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTengine";

bool Failed(const char* reason)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", reason);
}

bool Failed(QFFile& file) { return Failed(file.ErrorText().c_str()); }

template <class T>
bool Field(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 || Failed(file);
}

// A read count of records of at least that many bytes each must fit in what the file has left.
bool CountFits(QFFile& file, uint32_t count, uint32_t bytesEach)
{
    if (!file.IsReading() || uint64_t(count) * bytesEach <= uint64_t(file.Size() - file.Position()))
        return true;
    return Failed("a count runs past the end of the file");
}

bool Recreated(KTElementClassCode code)
{
    return code == KTElementClassCode::PlayerCharacter || code == KTElementClassCode::Object ||
           code == KTElementClassCode::Bullet;
}

// The sound system's part: its own record, or, without a sound system, the record of one that is
// off (a single 0). A record of a sound system that was on cannot be read without one.
bool SerializeSound(QFFile& file)
{
    if (KTSound* sound = KTSound::GetInstance()) return sound->Serialize(file);
    uint8_t on = 0;
    if (!Field(file, on)) return false;
    return on == 0 || Failed("the savegame's sound record needs a sound system");
}

// The running mission's block. Without a running mission (a tool or a test writing a world),
// the block of a mission at rest is written, and one read is let go.
bool SerializeMissionBlock(QFFile& file)
{
    if (KTGame* game = KTGame::GetCurrent()) return game->Serialize(file);
    struct NoHost final : KTMissionSaveHost {
        bool SerializeWorld(QFFile&) override { return false; }
    } host;
    KTMessageHistory history;
    KTMissionSaves saves(host, history);
    return saves.SerializeBlock(file);
}

// The character record of a player character by its place in the campaign's roster; -1 (none)
// without a campaign.
bool SerializeCharacter(QFFile& file, KTStateHuman*& record)
{
    if (KTCampaign* campaign = KTCampaign::GetInstance()) return campaign->SerializeRosterRef(file, record);
    int32_t index = -1;
    if (!Field(file, index)) return false;
    record = nullptr;
    return true;
}

bool SerializeObjectProfile(QFFile& file, const KTObjectProfile*& profile)
{
    if (KTProfileManager* profiles = KTProfileManager::GetInstance())
        return profiles->SerializeObjectProfile(file, profile);
    int32_t index = -1;
    if (!Field(file, index)) return false;
    profile = nullptr;
    return true;
}

// One row of the element table.
struct SavedElement {
    KTElementClassCode code = KTElementClassCode::None;
    int32_t id = -1;
    KTStateHuman* character = nullptr;
    const KTObjectProfile* profile = nullptr;
    int32_t scriptIndex = -1;
};

// The most script-object entries a savegame may name: far beyond any level's.
constexpr int32_t MaxScriptObjects = 0x10000;

// What a read changes outside the world it reads into: the bus's state and the sound system,
// which outlive every world, the element and repulsive-point counters the file sets, and the
// random generator the elements made again draw from. Taken before the read, put back unless
// the whole read went through.
class SharedStateGuard {
public:
    explicit SharedStateGuard(bool reading) : m_armed(reading)
    {
        if (!reading) return;
        m_messenger = KTMessenger::GetInstance()->State();
        if (KTSound* sound = KTSound::GetInstance()) m_sound = sound->TakeSnapshot();
        m_nextElementId = KTWorldElement::NextId();
        m_repulsivePointId = KTLevelCounters::repulsivePointId;
        m_random = QFRandomState();
    }
    ~SharedStateGuard()
    {
        if (!m_armed) return;
        // Stopping and starting the level's sounds again is only worth it once the read could
        // have changed them.
        if (KTSound* sound = KTSound::GetInstance(); sound && m_sound && m_soundTouched)
            sound->RestoreSnapshot(*m_sound);
        KTMessenger::GetInstance()->RestoreState(m_messenger);
        KTWorldElement::ResetIds(m_nextElementId);
        KTLevelCounters::repulsivePointId = m_repulsivePointId;
        QFSeedRandom(m_random);
    }
    SharedStateGuard(const SharedStateGuard&) = delete;
    SharedStateGuard& operator=(const SharedStateGuard&) = delete;
    // From here on the read may change the sound system.
    void SoundTouched() { m_soundTouched = true; }
    // The whole read went through: what it changed stays.
    void Keep() { m_armed = false; }

private:
    bool m_armed;
    bool m_soundTouched = false;
    KTMessengerState m_messenger;
    std::optional<KTSoundSnapshot> m_sound;
    int32_t m_nextElementId = 0;
    uint32_t m_repulsivePointId = 0;
    uint32_t m_random = 0;
};
}  // namespace

bool KTEngine::SerializeElementPointer(QFFile& file, int32_t& id)
{
    int32_t stored = file.IsReading() || id < 0 || !FindById(id) ? -1 : id;
    if (!Field(file, stored)) return false;
    if (file.IsReading()) id = stored != -1 && FindById(stored) ? stored : -1;
    return true;
}

bool KTEngine::SerializeCurrentElementPointer(QFFile& file, int32_t& id)
{
    if (KTEngine* world = Current()) return world->SerializeElementPointer(file, id);
    int32_t stored = -1;
    if (!Field(file, stored)) return false;
    if (file.IsReading()) id = -1;
    return true;
}

bool KTEngine::SerializeElementPointer(QFFile& file, KTWorldElement*& element)
{
    int32_t id = element ? element->Id() : -1;
    if (!SerializeElementPointer(file, id)) return false;
    if (file.IsReading()) element = id == -1 ? nullptr : FindById(id);
    return true;
}

bool KTEngine::SerializeIdList(QFFile& file, std::vector<int32_t>& list)
{
    uint32_t count = static_cast<uint32_t>(list.size());
    if (!Field(file, count) || !CountFits(file, count, 4)) return false;
    if (!file.IsReading()) {
        for (int32_t id : list)
            if (!SerializeElementPointer(file, id)) return false;
        return true;
    }
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = -1;
        if (!SerializeElementPointer(file, id)) return false;
        // A list names an element once, whatever the file says.
        if (id != -1 && std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    }
    return true;
}

void KTEngine::DeleteForSaveGame(KTWorldElement* element)
{
    if (KTElementKind::IsPlayerCharacter(element->Kind()))
        if (KTElement* shell = element->AsElement()) KTInterfaceServices::Get().UnbindActor(shell);
    RemoveAndDeleteAfterStep(element);
    DeleteRemoved();
}

bool KTEngine::SerializeActors(QFFile& file)
{
    std::stable_sort(m_elements.begin(), m_elements.end(),
                     [](const KTWorldElement* a, const KTWorldElement* b) { return a->Id() < b->Id(); });
    m_nearOrderStale = true;
    auto scriptIndexOf = [this](int32_t id) {
        const auto at = std::find(m_scriptObjects.begin(), m_scriptObjects.end(), id);
        return at == m_scriptObjects.end() ? -1 : static_cast<int32_t>(at - m_scriptObjects.begin());
    };

    if (!file.IsReading()) {
        uint32_t count = static_cast<uint32_t>(m_elements.size());
        if (!Field(file, count)) return false;
        for (KTWorldElement* element : m_elements) {
            uint16_t code = static_cast<uint16_t>(element->ClassCode());
            int32_t id = element->Id();
            if (!Field(file, code) || !Field(file, id)) return false;
            int32_t scriptIndex = scriptIndexOf(id);
            if (element->ClassCode() == KTElementClassCode::PlayerCharacter) {
                KTStateHuman* record = element->CharacterRecord();
                if (!SerializeCharacter(file, record) || !Field(file, scriptIndex)) return false;
            } else if (element->ClassCode() == KTElementClassCode::Object ||
                       element->ClassCode() == KTElementClassCode::Bullet) {
                const KTObjectProfile* profile = element->GetObjectProfile();
                if (!SerializeObjectProfile(file, profile) || !Field(file, scriptIndex)) return false;
            }
        }
        // The list may change while the parts are written (an element never leaves it here).
        const std::vector<KTWorldElement*> elements = m_elements;
        for (KTWorldElement* element : elements)
            if (!element->Serialize(file)) return false;
        return true;
    }

    // The table first, all of it: the level's elements are matched against the whole of it.
    uint32_t count = 0;
    if (!Field(file, count) || !CountFits(file, count, 6)) return false;
    std::vector<SavedElement> saved(count);
    for (SavedElement& entry : saved) {
        uint16_t code = 0;
        if (!Field(file, code) || !Field(file, entry.id)) return false;
        entry.code = static_cast<KTElementClassCode>(code);
        if (entry.code == KTElementClassCode::PlayerCharacter) {
            if (!SerializeCharacter(file, entry.character) || !Field(file, entry.scriptIndex)) return false;
        } else if (entry.code == KTElementClassCode::Object || entry.code == KTElementClassCode::Bullet) {
            if (!SerializeObjectProfile(file, entry.profile) || !Field(file, entry.scriptIndex)) return false;
        }
        if (entry.scriptIndex < -1 || entry.scriptIndex >= MaxScriptObjects)
            return Failed("an element's script-object index is out of range");
    }
    for (size_t k = 1; k < saved.size(); ++k)
        if (saved[k].id <= saved[k - 1].id) return Failed("the element table is not in id order");

    // The elements the savegame makes again go; so does every level element it does not list
    // (one a death fall took out before the game was saved).
    auto listed = [&saved](int32_t id) -> const SavedElement* {
        const auto at = std::lower_bound(saved.begin(), saved.end(), id,
                                         [](const SavedElement& e, int32_t value) { return e.id < value; });
        return at != saved.end() && at->id == id ? &*at : nullptr;
    };
    for (size_t i = 0; i < m_elements.size();) {
        KTWorldElement* element = m_elements[i];
        const SavedElement* entry = listed(element->Id());
        // A part of a compound element goes with its compound.
        if (Recreated(element->ClassCode()) || !entry) {
            DeleteForSaveGame(element);
            i = 0;
            continue;
        }
        ++i;
    }
    // Every listed level element must be the level's own, of the same class.
    for (const SavedElement& entry : saved) {
        if (Recreated(entry.code)) continue;
        KTWorldElement* element = FindById(entry.id);
        if (!element || element->ClassCode() != entry.code)
            return ReportError(false, kSource, __LINE__,
                               "Serialize failed reason is %s (element %d, class %04x)",
                               "the savegame lists an element the level does not have", entry.id,
                               static_cast<uint32_t>(entry.code));
    }
    // Made again at their saved places with their saved ids; the creation counter is the one
    // the world's part read before.
    const int32_t nextId = KTWorldElement::NextId();
    KTElementFactory* factory = KTElementFactory::Get();
    for (size_t k = 0; k < saved.size(); ++k) {
        const SavedElement& entry = saved[k];
        if (!Recreated(entry.code)) continue;
        if (FindById(entry.id)) return Failed("the savegame makes an element again whose id the level holds");
        KTWorldElement* element =
            factory ? factory->CreateSaved(entry.code, entry.character, entry.profile) : nullptr;
        if (!element) {
            KTWorldElement::ResetIds(nextId);
            return Failed("an element of the savegame cannot be made again");
        }
        element->SetSavedId(entry.id);
        AddElement(element, false, true, static_cast<int32_t>(k));
        if (entry.scriptIndex != -1) {
            const auto at = static_cast<size_t>(entry.scriptIndex);
            if (m_scriptObjects.size() <= at) m_scriptObjects.resize(at + 1, -1);
            m_scriptObjects[at] = entry.id;
        }
    }
    KTWorldElement::ResetIds(nextId);
    std::stable_sort(m_elements.begin(), m_elements.end(),
                     [](const KTWorldElement* a, const KTWorldElement* b) { return a->Id() < b->Id(); });
    m_nearOrderStale = true;
    // The list now holds the saved elements, in the saved order, and each reads its own part.
    if (m_elements.size() != saved.size()) return Failed("the element list does not match the savegame's");
    const std::vector<KTWorldElement*> elements = m_elements;
    for (KTWorldElement* element : elements)
        if (!element->Serialize(file)) return false;
    return true;
}

bool KTEngine::SerializeFailedPaths(QFFile& file)
{
    KTSequenceManager* sequences = &m_sequenceManager;
    uint32_t count = static_cast<uint32_t>(m_failedPaths.size());
    if (!Field(file, count) || !CountFits(file, count, 51)) return false;
    if (file.IsReading()) m_failedPaths.clear();
    for (uint32_t i = 0; i < count; ++i) {
        auto read = std::make_unique<KTPathRequest>();
        KTPathRequest& request = file.IsReading() ? *read : *m_failedPaths[i];
        int16_t spare = 0;
        float gx = request.goal.x, gy = request.goal.y, sx = request.start.x, sy = request.start.y;
        if (!Field(file, request.orderCode) || !Field(file, request.reserved) ||
            !Field(file, request.startMoved) || !Field(file, request.orderValue) ||
            !Field(file, request.priority) || !Field(file, request.sectorId) ||
            !Field(file, request.sizeClass) || !Field(file, request.layer) || !Field(file, spare) ||
            !Field(file, request.failureTick) || !Field(file, gx) || !Field(file, gy) || !Field(file, sx) ||
            !Field(file, sy) || !SerializeElementPointer(file, request.actorId) ||
            !SerializeElementPointer(file, request.orderTargetId))
            return false;
        // The waiting sequence element as the sequence manager saves a pointer to one: its id, -1
        // for none. The request keeps the id, which the manager resolves when it is delivered.
        int32_t waiting =
            sequences && sequences->FindElement(request.sequenceElementId) ? request.sequenceElementId : -1;
        if (!Field(file, waiting)) return false;
        if (file.IsReading()) {
            read->sequenceElementId = waiting;
            read->goal = QFGeoPoint2D(gx, gy);
            read->start = QFGeoPoint2D(sx, sy);
            m_failedPaths.push_back(std::move(read));
        }
    }
    return true;
}

bool KTEngine::SerializeTimedElements(QFFile& file)
{
    KTSequenceManager* sequences = &m_sequenceManager;
    uint32_t count = static_cast<uint32_t>(m_timed.size());
    if (!Field(file, count) || !CountFits(file, count, 4)) return false;
    if (!file.IsReading()) {
        for (const KTTimedElement* hold : m_timed) {
            KTSequenceElement* element = sequences->FindElement(HeldCommandId(hold));
            if (!sequences->SerializeElementRef(file, element)) return false;
        }
        return true;
    }
    m_timed.clear();
    for (uint32_t i = 0; i < count; ++i) {
        KTSequenceElement* element = nullptr;
        if (!sequences->SerializeElementRef(file, element)) return false;
        if (element) AddTimedElement(HoldCommand(*element));
    }
    return true;
}

bool KTEngine::SerializeCameraElement(QFFile& file)
{
    KTSequenceManager* sequences = &m_sequenceManager;
    if (!file.IsReading()) {
        KTSequenceElement* element = sequences->FindElement(HeldCommandId(m_view.CameraElement()));
        uint8_t present = element && sequences->IsElementAlive(element) ? 1 : 0;
        if (!present) m_view.SetCameraElement(nullptr);
        if (!Field(file, present)) return false;
        return !present || sequences->SerializeElementRef(file, element);
    }
    uint8_t present = 0;
    if (!Field(file, present)) return false;
    m_view.SetCameraElement(nullptr);
    if (!present) return true;
    KTSequenceElement* element = nullptr;
    if (!sequences->SerializeElementRef(file, element)) return false;
    if (element) m_view.SetCameraElement(HoldCommand(*element));
    return true;
}

bool KTEngine::SerializeAggressionEvents(QFFile& file)
{
    uint32_t count = static_cast<uint32_t>(m_aggressionEvents.size());
    if (!Field(file, count) || !CountFits(file, count, 16)) return false;
    if (file.IsReading()) m_aggressionEvents.clear();
    for (uint32_t i = 0; i < count; ++i) {
        KTAggressionEvent read;
        KTAggressionEvent& event = file.IsReading() ? read : m_aggressionEvents[i];
        uint32_t kind = static_cast<uint32_t>(event.kind);
        if (!Field(file, kind) || !SerializeElementPointer(file, event.pcId) ||
            !SerializeElementPointer(file, event.victimId) || !Field(file, event.tick))
            return false;
        if (file.IsReading()) {
            read.kind = static_cast<int32_t>(kind);
            m_aggressionEvents.push_back(read);
        }
    }
    return true;
}

bool KTEngine::Serialize(QFFile& file)
{
    const bool reading = file.IsReading();
    const uint32_t version = file.Version();
    KTSequenceManager* sequences = &m_sequenceManager;
    // A wrong signature anywhere in the world's part fails the read instead of ending the program.
    KTSignatureGuard signatures;
    auto fine = [&signatures](bool result) { return result && !signatures.Failed(); };
    // The references the elements read wait in the sequence manager for its fix-up: a read that
    // stops early has them fixed while the elements that hold them still live. The elements
    // reach the current manager: this world's is current for the whole part.
    struct FixUpOnFailure {
        KTSequenceManager& sequences;
        bool pending;
        KTSequenceManager* before = KTSequenceManager::Current();
        ~FixUpOnFailure()
        {
            if (pending) sequences.FixPointers();
            KTSequenceManager::SetCurrent(before);
        }
    } fixUp{*sequences, reading};
    KTSequenceManager::SetCurrent(sequences);
    SharedStateGuard shared(reading);

    SerializeClassSignature(file, "KTEngine");
    if (signatures.Failed()) return false;
    if (version >= KTArchiveVersion::WorldTime && !Field(file, m_worldTime)) return false;
    if (!Field(file, cheatBits) || !Field(file, developerFlag16)) return false;
    if (reading)
        m_selection.clear();
    else
        sequences->RemoveFinished();
    if (!m_view.SerializeCamera(file) || !Field(file, m_ticks)) return false;
    int32_t nextId = KTWorldElement::NextId();
    uint32_t repulsiveId = KTLevelCounters::repulsivePointId;
    if (!Field(file, nextId) || !Field(file, repulsiveId)) return false;
    if (reading) KTLevelCounters::repulsivePointId = repulsiveId;
    if (KTWorldMovieEffect* effect = MovieEffect()) {
        if (!fine(effect->Serialize(file))) return false;
    } else {
        // Without an effect: the record of one that shows nothing.
        SerializeClassSignature(file, "KTMovieEffect");
        uint8_t fade = 0;
        if (!fine(Field(file, fade))) return false;
    }
    if (!Field(file, m_endNow) || !Field(file, m_won) || !Field(file, m_lost)) return false;
    if (!m_view.SerializeTargetPoint(file)) return false;
    // The sound system's part, or the elements (which start and stop their sources), come next.
    shared.SoundTouched();
    if (version < KTArchiveVersion::SoundAfterElements && !fine(SerializeSound(file))) return false;
    if (!fine(KTMessenger::GetInstance()->Serialize(file)) || !fine(SerializeMissionBlock(file)))
        return false;
    const bool elements = fine(SerializeActors(file));
    // The elements made again took ids and repulsive-point ids from the counters: they go on from
    // the saved values.
    if (reading) {
        KTWorldElement::ResetIds(nextId);
        KTLevelCounters::repulsivePointId = repulsiveId;
    }
    if (!elements) return false;
    if (m_companions.start) m_companions.start->StepColourCycles();
    if (version >= KTArchiveVersion::SoundAfterElements && !fine(SerializeSound(file))) return false;
    if (!fine(m_grid.Serialize(file))) return false;
    if (reading) m_storedSelection.clear();
    if (!fine(KTMessenger::GetInstance()->SerializeInputBlock(file))) return false;
    if (!fine(m_ways.Serialize(file)))
        return ReportError(false, kSource, __LINE__, "Serialization of pathes failed!");

    int32_t drop = m_view.PendingDrop();
    if (!SerializeElementPointer(file, drop)) return false;
    if (reading) {
        KTInterfaceServices& ui = KTInterfaceServices::Get();
        ui.CancelDrag();
        KTWorldElement* object = drop != -1 ? FindById(drop) : nullptr;
        if (object && object->AsElement())
            for (int32_t pcId : m_pcs)
                if (KTWorldElement* pc = FindById(pcId); pc && pc->AsElement())
                    if (ui.InventoryHasItemFor(pc->AsElement(), object->AsElement()))
                        ui.ResetInventoryItemFlag(pc->AsElement(), object->AsElement());
        m_view.SetPendingDrop(-1);
    }
    if (!fine(SerializeFailedPaths(file)) || !SerializeIdList(file, m_selection) ||
        !SerializeIdList(file, m_storedSelection) || !SerializeIdList(file, m_hostages))
        return false;
    int32_t followed = m_view.FollowedElement(), inspected = m_view.InspectedElement();
    if (!SerializeElementPointer(file, followed) || !SerializeElementPointer(file, inspected)) return false;
    if (reading) {
        m_view.SetFollowedElement(followed);
        m_view.SetInspectedElement(inspected);
    }
    if (!fine(sequences->Serialize(file))) return false;
    if (KTGroundMark* marks = m_view.GroundMarks()) {
        if (!fine(marks->Serialize(file))) return false;
    } else {
        // No marks are made without a level canvas: the record of none.
        SerializeClassSignature(file, "KTGroundMark");
        int32_t none = 0;
        if (!fine(Field(file, none))) return false;
        if (none != 0) return Failed("ground marks without a level canvas to show them");
    }
    if (!fine(m_titbits->SerializeList(file))) return false;

    if (reading) m_locations.clear();
    if (!fine(SerializeSavedState(file, ScriptsOn()))) return false;
    uint32_t slots = static_cast<uint32_t>(m_scriptGlobals.size());
    if (!Field(file, slots) || !CountFits(file, slots, 4)) return false;
    if (reading) m_scriptGlobals.assign(slots, 0);
    for (int32_t& value : m_scriptGlobals)
        if (!Field(file, value)) return false;
    if (!fine(SerializeTimedElements(file)) || !fine(SerializeCameraElement(file))) return false;
    KTElementFactory* factory = KTElementFactory::Get();
    if (!factory) return Failed("no AI to save");
    if (!fine(factory->SerializeAI(file))) return false;
    if (reading) {
        fixUp.pending = false;
        sequences->FixPointers();
        for (KTWorldElement* element : m_elements)
            if (KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Human)
                element->RecomputePlacement();
    }
    if (!fine(m_pathFinder->Serialize(file))) return false;
    if (!SerializeElementPointer(file, m_lostPc)) return false;
    if (version >= KTArchiveVersion::SecondEndElement && !SerializeElementPointer(file, m_overAggressivePc))
        return false;
    if (!Field(file, civilianVictims)) return false;
    m_view.SetBackgroundValid(false);
    if (!Field(file, m_slowed) || !Field(file, m_reserve)) return false;
    victoryTestRequest = 1;
    if (!Field(file, arrestFlag) || !Field(file, soldierCalm) || !SerializeAggressionEvents(file))
        return false;
    if (!Field(file, surrender)) return false;
    shared.Keep();
    if (reading) {
        KTInterfaceServices::Get().SetSurrenderState(surrender);
        m_pointerPosition.sector = nullptr;
        m_pointerPosition.layer = 0;
        m_pointerBlocked = m_ignoreNextClick = m_clickRestore = m_firstHeldDone = 0;
        m_facing = -1;
        m_view.AfterSaveGameRead();
        // The colour tables draw shadows in the colour of the world the savegame made.
        if (KTFrameHolder* frames = KTFrameHolder::Instance()) frames->ApplyShadowColour();
        KTMessageCode band(GameCommand::SetFloorFromView, static_cast<int32_t>(GetViewBand()));
        KTMessenger::GetInstance()->Dispatch(band);
    }
    UpdateHover(GetPointerMapPoint());
    return true;
}
