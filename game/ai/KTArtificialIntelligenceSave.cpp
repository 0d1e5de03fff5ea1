// The AI's savegame records: the global one the world's record holds, and each NPC's, which
// its own record holds after the NPC's fields. Every operation writes or reads by the archive's
// direction, in one order of fields.

#include <array>
#include <cstring>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/ai/KTAIRecordIO.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSeekPoint.h"
#include "game/level/KTWayPoint.h"
#include "game/world/KTAlertCounters.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldGlobals.h"
#include "platform/PlatformClock.h"

namespace {
constexpr const char* kSource = "KTartificialintelligence";
constexpr KTAIRecordIO kRecord(kSource);

// The sector pointer cannot go into a file as it is: the level's grid turns it into a reference
// and back, so a level must be loaded before any position is read or written.
bool SectorRef(QFFile& file, KTSector*& sector)
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return kRecord.Refused("no level is loaded");
    return grid->SerializeSectorRef(file, sector);
}

// A stimulus's position: point, then area, then floor.
bool StimulusPosition(QFFile& file, KTMapPosition& position)
{
    // The layer passes through a signed 16-bit copy and comes back unchanged: 65535 is written as
    // -1 and cast back to 65535. It follows the sector here but comes before it in
    // SerializePosition, so the two functions cannot stand in for each other.
    int16_t layer = static_cast<int16_t>(position.layer);
    if (!kRecord.Fields(file, position.x, position.y) || !SectorRef(file, position.sector) ||
        !kRecord.Fields(file, layer))
        return false;
    position.layer = static_cast<uint16_t>(layer);
    return true;
}

const KTWorldElement* ElementById(int32_t id)
{
    const KTEngine* world = KTEngine::Current();
    return world ? world->FindById(id) : nullptr;
}

const char* Tag(KTArtificialIntelligenceBase::PointerList kind)
{
    using List = KTArtificialIntelligenceBase::PointerList;
    switch (kind) {
        case List::Actors:
            return "ListOfPointerToActors";
        case List::Elements:
            return "ListOfPointerToElements";
        case List::Npcs:
            return "ListOfPointerToActorsNPC";
        case List::Humans:
            return "ListOfPointerToHumans";
        case List::Objects:
            return "ListOfPointerToObjects";
    }
    // Reached only by a value outside the enumeration, since each listed kind returns above.
    return "";
}

// The 16 bits a noise's height keeps: the high half of its pattern (sign, exponent, the top of
// the mantissa), so that the height read back is the one saved with its low bits cleared.
uint16_t HeightBits(float height)
{
    uint32_t bits = 0;
    // memcpy reads the float's pattern without breaking the aliasing rules. For example 100.3 is
    // 0x42C8999A, of which 0x42C8 is kept.
    std::memcpy(&bits, &height, sizeof bits);
    return static_cast<uint16_t>(bits >> 16);
}

// Puts the kept half back on top of 16 zero bits: 0x42C8 becomes 0x42C80000, which is 100.0.
// Between 64 and 128 the heights that survive are thus 0.5 apart.
float HeightOf(uint16_t half)
{
    const uint32_t bits = static_cast<uint32_t>(half) << 16;
    float height = 0.0f;
    std::memcpy(&height, &bits, sizeof height);
    return height;
}
}  // namespace

// The id is passed by reference and replaced on reading. Callers that must keep their own value,
// such as the owner's id in SerializeLocalAI, hand over a copy.
bool KTArtificialIntelligenceBase::SerializeElementRef(QFFile& file, int32_t& element)
{
    const KTEngine* world = KTEngine::Current();
    if (!world) return kRecord.Refused("no world is running");
    return world->SerializeSavedIndex(file, element);
}

bool KTArtificialIntelligenceBase::SerializePosition(QFFile& file, KTMapPosition& position)
{
    // The signature opens each position stored this way. The positions inside a stimulus go
    // without one and are handled by StimulusPosition or in place.
    SerializeClassSignature(file, PositionTag);
    int16_t layer = static_cast<int16_t>(position.layer);
    if (!kRecord.Fields(file, position.x, position.y, layer) || !SectorRef(file, position.sector))
        return false;
    position.layer = static_cast<uint16_t>(layer);
    return true;
}

// Writing stores each id as it stands. The rule of the list's kind is applied on reading only,
// where an entry that does not fit is kept, dropped or fails the record.
bool KTArtificialIntelligenceBase::SerializePointerList(QFFile& file, std::vector<int32_t>& list,
                                                        PointerList kind)
{
    SerializeClassSignature(file, Tag(kind));
    uint32_t count = static_cast<uint32_t>(list.size());
    if (!kRecord.Fields(file, count)) return false;
    if (!file.IsReading()) {
        // The id is a copy, so writing cannot change the list.
        for (int32_t id : list)
            if (!SerializeElementRef(file, id)) return false;
        return true;
    }
    list.clear();
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = -1;
        if (!SerializeElementRef(file, id)) return false;
        const KTWorldElement* element = ElementById(id);
        const uint32_t elementKind = element ? element->Kind() : 0;
        switch (kind) {
            case PointerList::Actors:
            case PointerList::Elements:
                // These two kinds need an existing human for each entry; one that is missing or of
                // another category fails the whole record.
                if (!element || KTElementKind::CategoryOf(elementKind) != KTElementCategory::Human)
                    return false;
                break;
            case PointerList::Npcs:
                // This continue belongs to the loop, not the switch: a missing NPC is left out and
                // reading goes on. An element that exists but is no NPC fails the record.
                if (!element) continue;
                if (!KTElementKind::IsNpc(elementKind)) return false;
                break;
            // Kept as read, even when no element has that id, so users of such a list must be
            // ready for an id that finds nothing.
            case PointerList::Humans:
                break;
            case PointerList::Objects:
                // Missing or foreign entries are dropped without failing: a saved count of 3 with
                // one object gone leaves a list of 2.
                if (!element || KTElementKind::CategoryOf(elementKind) != KTElementCategory::Object) continue;
                break;
        }
        list.push_back(id);
    }
    return true;
}

// The record has no length of its own. The source kind in its head decides which fields follow, so
// reader and writer stay in step only if both take the same case.
bool KTArtificialIntelligenceBase::SerializeStimulus(QFFile& file, KTStimulus& stimulus)
{
    SerializeClassSignature(file, StimulusTag);
    if (!kRecord.Fields(file, stimulus.flag, stimulus.event, stimulus.sourceKind) ||
        !KTEngine::SerializeCurrentElementPointer(file, stimulus.sender))
        return false;
    switch (stimulus.sourceKind) {
        case KTStimulusSource::None:
            return true;
        case KTStimulusSource::Perception: {
            KTPerception& noise = stimulus.noise;
            int16_t layer = static_cast<int16_t>(noise.position.layer);
            // The height goes into the file as 16 bits, between the noise's range and its source.
            uint16_t height = HeightBits(noise.height);
            if (!kRecord.Fields(file, noise.position.x, noise.position.y, layer) ||
                !SectorRef(file, noise.position.sector) ||
                !kRecord.Fields(file, noise.kind, noise.range, height) ||
                !KTEngine::SerializeCurrentElementPointer(file, noise.sourceId))
                return false;
            noise.position.layer = static_cast<uint16_t>(layer);
            // This runs on writing too, so the running game goes on with the same shortened height
            // that a loaded one gets.
            noise.height = HeightOf(height);
            return true;
        }
        case KTStimulusSource::Position2:
            return StimulusPosition(file, stimulus.position2);
        case KTStimulusSource::Element:
            return SerializeElementRef(file, stimulus.element3);
        case KTStimulusSource::PositionValue:
            return StimulusPosition(file, stimulus.position4) &&
                   SerializeElementRef(file, stimulus.element4) && kRecord.Fields(file, stimulus.value4);
        case KTStimulusSource::Value:
            return SerializeElementRef(file, stimulus.element5);
        case KTStimulusSource::ElementPair:
            // The pair is followed by the same fields as PositionElement, so the case runs on into
            // the next one. Putting a case between them would change the record.
            if (!SerializeElementRef(file, stimulus.elementA6) ||
                !SerializeElementRef(file, stimulus.elementB6))
                return false;
            [[fallthrough]];
        case KTStimulusSource::PositionElement:
            return StimulusPosition(file, stimulus.position7) && SerializeElementRef(file, stimulus.element7);
        case KTStimulusSource::PositionValues:
            return kRecord.Fields(file, stimulus.value8a, stimulus.value8b) &&
                   StimulusPosition(file, stimulus.position8) && SerializeElementRef(file, stimulus.element8);
        case KTStimulusSource::Value16:
            return kRecord.Fields(file, stimulus.value9);
        case KTStimulusSource::Value11:
            return SerializeElementRef(file, stimulus.element11);
        default:
            // The length of an unknown kind cannot be told, so nothing after it could be found
            // again and the record fails.
            return false;
    }
}

bool KTArtificialIntelligenceBase::SerializeGlobal(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    // No count is stored for the seek and cover points. The level must therefore be loaded
    // already, with the same points in the same order as when the game was saved.
    for (const std::unique_ptr<KTSeekPoint>& point : KTLevelAI::SeekPoints())
        if (!point->SerializeStatus(file)) return false;
    for (const std::unique_ptr<KTCoverPoint>& point : KTLevelAI::CoverPoints())
        if (!point->SerializeStatus(file)) return false;
    // Read into copies: a record that fails halfway leaves the running game's shared values
    // as they were.
    std::array<int16_t, 3> counters = KTAlertCounters::soldiersAtLevel;
    uint8_t flag = soldierFlag;
    int32_t searches = searchCounter;
    uint32_t valueB = savedValueB, valueA = savedValueA;
    // Saving draws a new seed from the clock. It is written and, further down, also given to the
    // running generator, so play after the save and play after loading it start from the same
    // random sequence. On reading the value here is overwritten by the record's.
    uint32_t seed = file.IsReading() ? randomSeed : platform::GetClock().CalendarSeconds();
    if (!kRecord.Fields(file, counters[0], counters[1], counters[2], flag, searches, valueB, valueA, seed))
        return false;
    KTAlertCounters::soldiersAtLevel = counters;
    soldierFlag = flag;
    searchCounter = searches;
    savedValueB = valueB;
    savedValueA = valueA;
    randomSeed = seed;
    QFSeedRandom(randomSeed);
    // The silences hold speaker ids and expiry times of the game being left, which mean nothing in
    // the loaded one.
    if (file.IsReading()) remarkSilences.clear();
    return true;
}

// Returns a function that puts the values back as they were at this call. The captures are copies,
// so later changes to the statics do not reach them. The soldiersAtLevel counters are not
// captured.
std::function<void()> KTArtificialIntelligenceBase::TakeSharedState()
{
    return [flag = soldierFlag, searches = searchCounter, valueA = savedValueA, valueB = savedValueB,
            seed = randomSeed, silences = remarkSilences] {
        soldierFlag = flag;
        searchCounter = searches;
        savedValueA = valueA;
        savedValueB = valueB;
        randomSeed = seed;
        remarkSilences = silences;
    };
}

// One pass serves both directions, so the order of statements is the file format: a field moved or
// added without a version check makes existing savegames unreadable. A failed read returns at once
// and leaves the fields read so far changed.
bool KTArtificialIntelligenceBase::SerializeLocalAI(QFFile& file)
{
    SerializeClassSignature(file, LocalAITag);
    const uint32_t version = file.Version();
    // From AINeverSurrender on the record has both fields, and in the two versions named below the
    // hide point alone. For other versions neither is in the file and both members keep their
    // present values.
    if (version >= KTArchiveVersion::AINeverSurrender) {
        if (!kRecord.Fields(file, neverSurrender) || !SerializePosition(file, hidePoint)) return false;
    } else if (version == KTArchiveVersion::AIHidePoint || version == KTArchiveVersion::AIHidePointAgain) {
        if (!SerializePosition(file, hidePoint)) return false;
    }
    if (!SerializePosition(file, moveGoal) || !kRecord.Fields(file, moveGoalFlags, blockedRetries))
        return false;

    uint32_t count = static_cast<uint32_t>(forbiddenRemarks.size());
    if (!kRecord.Fields(file, count)) return false;
    if (file.IsReading()) {
        // The count is checked against the bytes left before anything is allocated: a count of
        // 1000 needs 4000 bytes. A damaged count is refused instead of claiming a huge block of
        // memory.
        if (!KTAIRecordIO::Fits(file, count, sizeof(uint32_t)))
            return kRecord.Refused("a count beyond the bytes left");
        forbiddenRemarks.assign(count, 0);
    }
    // The list already has its final size, so the same loop fills it on reading and writes it on
    // saving.
    for (uint32_t& remark : forbiddenRemarks)
        if (!kRecord.Fields(file, remark)) return false;
    if (!kRecord.Fields(file, pendingRemarkFlags)) return false;

    count = static_cast<uint32_t>(log.size());
    if (!kRecord.Fields(file, count)) return false;
    if (file.IsReading()) {
        // An entry of kind, value and tick is reckoned at 12 bytes; the check must follow if the
        // fields of an entry change.
        if (!KTAIRecordIO::Fits(file, count, 12)) return kRecord.Refused("a count beyond the bytes left");
        log.assign(count, KTAILogEntry());
    }
    for (KTAILogEntry& entry : log)
        if (!kRecord.Fields(file, entry.kind, entry.value, entry.tick)) return false;

    // The owner is the NPC whose record this is: read only to pass it.
    int32_t self = owner->Id();
    if (!SerializeElementRef(file, self)) return false;
    if (!kRecord.Fields(file, state, previousState, substate, alertLevel, timerSubstate, reservedByte1,
                        approachSet, approachStop, approachDistance))
        return false;
    // The route must be read before the macro offset, which is resolved against its current way
    // point just below.
    if (!route.SerializeStatus(file) || !kRecord.Fields(file, onRoute)) return false;
    if (onRoute) {
        // The macro runs in the current way point's behaviour block: only the offset is saved.
        const KTWayPoint* point =
            route.way && route.current < route.way->size() ? (*route.way)[route.current].get() : nullptr;
        const uint8_t* block = point ? point->commandData.data() : nullptr;
        const size_t size = point ? point->commandData.size() : 0;
        // A cursor 12 bytes into the block is saved as 12. Without a cursor or a block the offset
        // is 0.
        uint16_t offset = macroCursor && block ? static_cast<uint16_t>(macroCursor - block) : 0;
        if (!kRecord.Fields(file, offset)) return false;
        if (file.IsReading()) {
            // An offset equal to the size passes: the cursor then stands at the end of the block.
            // Without a way point the size is 0 and only offset 0 is accepted.
            if (offset > size) return kRecord.Refused("a macro offset past its way point's behaviour");
            macroCursor = block ? block + offset : nullptr;
        }
    }
    if (!kRecord.Fields(file, macroBytesLeft, inMacro) || !SerializeElementRef(file, targetElement) ||
        !SerializeElementRef(file, spareElement) || !SerializeElementRef(file, objectElement) ||
        !SerializeElementRef(file, auxElement) || !SerializeElementRef(file, lastSourceElement))
        return false;
    if (!kRecord.Fields(file, eventTimerOn, eventTimerEnd, macroTimerOn, macroTimerEnd, eventScratch,
                        reservedByte2) ||
        !SerializeElementRef(file, auxElement2) || !SerializePosition(file, lookPoint) ||
        !kRecord.Fields(file, dangerPoint.x, dangerPoint.y, panicLevel, panicSeen) ||
        !SerializePointerList(file, friendsInSight, PointerList::Humans))
        return false;
    if (!kRecord.Fields(file, pendingCouldntReach, pendingReached, pendingDone, postAction, ranForHelp,
                        routeStartPending, moveResultFlags, moveFailedLatch))
        return false;

    count = static_cast<uint32_t>(queuedStimuli.size());
    if (!kRecord.Fields(file, count)) return false;
    if (file.IsReading()) {
        queuedStimuli.clear();
        // The stimuli are read one at a time because their length depends on the source kind.
        for (uint32_t i = 0; i < count; ++i) {
            KTStimulus stimulus;
            if (!SerializeStimulus(file, stimulus)) return false;
            queuedStimuli.push_back(stimulus);
        }
    } else {
        // Taken by reference, as writing a perception also shortens the height of the queued
        // stimulus itself.
        for (KTStimulus& stimulus : queuedStimuli)
            if (!SerializeStimulus(file, stimulus)) return false;
    }

    if (!kRecord.Fields(file, locked, queueWhileLocked)) return false;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return kRecord.Refused("no level is loaded");
    if (!grid->SerializeDoorRef(file, door) || !KTEngine::SerializeCurrentElementPointer(file, auxElement3))
        return false;
    if (!kRecord.Fields(file, stoppingAction, macroRestart)) return false;

    const bool civilian = KTElementKind::IsCivilian(owner->Kind());
    // A civilian never goes into the file with these walking flags. They are reported and cleared
    // in the running game as well, not just in what is written.
    if (!file.IsReading() && civilian && (defaultMoveFlags & CivilianWalkingFlags)) {
        ReportError(false, kSource, __LINE__, "Bad walking flags for civilians written!");
        defaultMoveFlags = static_cast<uint16_t>(defaultMoveFlags & ~CivilianWalkingFlags);
    }
    if (!kRecord.Fields(file, defaultMoveFlags)) return false;
    // The same check guards the way in, because the flags come from the file and need not have
    // passed the check on writing.
    if (file.IsReading() && civilian && (defaultMoveFlags & CivilianWalkingFlags)) {
        ReportError(false, kSource, __LINE__, "Bad walking flags for civilians read!");
        defaultMoveFlags = static_cast<uint16_t>(defaultMoveFlags & ~CivilianWalkingFlags);
    }
    // The record holds this field twice. Writing stores the same value in both places; on reading
    // the second one counts.
    uint8_t percentCachedAgain = percentCached;
    if (!kRecord.Fields(file, pendingRemark, cachedPercent, percentCached, percentCachedAgain)) return false;
    if (file.IsReading()) {
        percentCached = percentCachedAgain;
        // A remark being said when the game was saved is not said on.
        if (pendingRemark != NoRemark) {
            // No sound is playing to report the end of this remark. Left pending, it would make
            // PlayRemark refuse each later remark without the Interrupts flag. Its flags were read
            // much earlier in the record and go with it.
            pendingRemark = NoRemark;
            pendingRemarkFlags = 0;
        }
    }
    // The record of the derived class follows directly after the last base field, so a new base
    // field would shift it.
    return SerializeDerived(file);
}
