/*
 * Runs a non-player character's share of the game: level data and savegame, the tick, death, and
 * drawing. Update gives the human base its tick first, then passes control to TickAI, which works
 * the AI object, its two timers and its held-back stimuli; a frozen world, a lock or a pending
 * move result holds that part back. Timer deadlines are absolute world times, so StartAITimer,
 * Update and TickAI must agree on the world clock. Dying only raises the reintroduce flag, and a
 * later tick tells the other NPCs. Display picks the trail layers and their strength, and
 * DrawLayer paints them one by one through a single surface owned by the NPC.
 */
#include "game/elements/KTElementActorNPC.h"

#include <algorithm>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/data/KTCharacterProfile.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTScriptable.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTelementactornpc";
// The global counter of NPC numbers: never reset, so numbers go on over missions.
uint16_t g_nextNumber = 0;

// Hands on ReportError's answer, so a caller can leave with one return. The line it reports is the
// one in here, the same for each failed field.
bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// An element reference: the element's id, -1 for none. A field that fails is reported; the
// record goes on.
void SerializeElementRef(QFFile& file, int32_t& id)
{
    if (file.ReadWriteValue(id) < 0) Failed(file);
}

// Little-endian fields of the sight record's image.
template <class T>
void Put(std::array<uint8_t, KTNpcSightRecord::Size>& bytes, uint32_t at, T value)
{
    // memcpy because the image is a plain byte array with no promise of alignment for floats. It
    // copies the host's byte order, and the field's own type sets how many bytes are written, so
    // changing a type in the record changes the image.
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <class T>
void Get(const std::array<uint8_t, KTNpcSightRecord::Size>& bytes, uint32_t at, T& value)
{
    std::memcpy(&value, bytes.data() + at, sizeof value);
}

// Falls back to the default band when no engine exists, so an NPC can be constructed before there
// is a world.
uint16_t WorldPatrolBand()
{
    const KTEngine* world = KTEngine::Current();
    return world ? world->patrolBand : KTEngine::DefaultPatrolBand;
}

// The commands that keep an NPC busy.
bool IsBusyCommand(int32_t type)
{
    // The posture and the busy animation are tested separately in IsBusy; a new command that must
    // hold back the AI's release after a failed move belongs in this list.
    return type == 42 || type == 49 || type == 50 || type == 54 || type == 91;
}
}  // namespace

// ---- The sight record ----

std::array<uint8_t, KTNpcSightRecord::Size> KTNpcSightRecord::ToBytes() const
{
    // Starts zeroed, so the gaps between the fields come out as 0. Offsets here and in FromBytes
    // must stay in step, as nothing checks one against the other.
    std::array<uint8_t, Size> bytes{};
    Put(bytes, 0, flag0);
    Put(bytes, 9, flag9);
    Put(bytes, 10, value10);
    // Ten floats from byte 12: the last starts at 12 + 4 * 9 = 48 and ends at 51, just before
    // flag52.
    for (uint32_t i = 0; i < factors.size(); ++i) Put(bytes, 12 + 4 * i, factors[i]);
    Put(bytes, 52, flag52);
    Put(bytes, 56, value56);
    Put(bytes, 60, value60);
    Put(bytes, 64, flag64);
    Put(bytes, 68, value68);
    // The stride is 12 although only 8 bytes are written: a 4-byte type slot comes before each
    // pair. The third vector has its slot at 96, x at 100 and y at 104.
    for (uint32_t i = 0; i < vectors.size(); ++i) {
        Put(bytes, 76 + 12 * i, vectors[i].x);
        Put(bytes, 80 + 12 * i, vectors[i].y);
    }
    Put(bytes, 112, point.x);
    Put(bytes, 116, point.y);
    Put(bytes, 124, patrolNear);
    Put(bytes, 126, patrolFar);
    Put(bytes, 128, value128);
    Put(bytes, 130, value130);
    Put(bytes, 132, value132);
    Put(bytes, 136, distance136);
    for (uint32_t i = 0; i < values140.size(); ++i) Put(bytes, 140 + 4 * i, values140[i]);
    Put(bytes, 156, flag156);
    return bytes;
}

// Leaves elementId as it was; Serialize reads it from the file right after the image.
void KTNpcSightRecord::FromBytes(const std::array<uint8_t, Size>& bytes)
{
    Get(bytes, 0, flag0);
    Get(bytes, 9, flag9);
    Get(bytes, 10, value10);
    for (uint32_t i = 0; i < factors.size(); ++i) Get(bytes, 12 + 4 * i, factors[i]);
    Get(bytes, 52, flag52);
    Get(bytes, 56, value56);
    Get(bytes, 60, value60);
    Get(bytes, 64, flag64);
    Get(bytes, 68, value68);
    for (uint32_t i = 0; i < vectors.size(); ++i) {
        Get(bytes, 76 + 12 * i, vectors[i].x);
        Get(bytes, 80 + 12 * i, vectors[i].y);
    }
    Get(bytes, 112, point.x);
    Get(bytes, 116, point.y);
    Get(bytes, 124, patrolNear);
    Get(bytes, 126, patrolFar);
    Get(bytes, 128, value128);
    Get(bytes, 130, value130);
    Get(bytes, 132, value132);
    Get(bytes, 136, distance136);
    for (uint32_t i = 0; i < values140.size(); ++i) Get(bytes, 140 + 4 * i, values140[i]);
    Get(bytes, 156, flag156);
}

// ---- Construction ----

uint16_t KTElementActorNPC::NextNumber() { return g_nextNumber++; }

// The factory receives this object while the derived civilian or soldier is not yet built, so a
// virtual call made from there reaches the NPC's version and not the derived one. Each
// construction uses up a number, even for an NPC whose number a savegame then replaces. After
// 65535 the counter goes on at 0, so numbers are not unique for good.
KTElementActorNPC::KTElementActorNPC(uint32_t kind, bool shown, KTAIClass aiClass)
    : KTElementActorHuman(kind, shown)
{
    m_classCode = KTElementClassCode::Npc;
    npcNumber = NextNumber();
    ResetPatrolBand();
    sightRecord.distance136 = WorldPatrolBand();
    m_ai = KTArtificialIntelligence::Make(aiClass, *this);
    m_ai->eventTimerEnd = 0;
    m_ai->macroTimerEnd = 0;
    SetInWorld(true);
    activated = true;
}

// The surface belongs to the draw manager and is held here by its handle, so it has to be given
// back by hand; if the manager is already gone there is nothing to call.
KTElementActorNPC::~KTElementActorNPC()
{
    if (m_frameSurface >= 0)
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_frameSurface);
}

// ---- Values scripts set ----

int32_t KTElementActorNPC::GetNPCCustomValue(uint32_t index) const
{
    // The index is unsigned, so a negative number from a caller arrives as a huge one and is
    // refused by the same test. Index 9 is the last accepted.
    if (index >= CustomValueCount) {
        ReportError(false, kSource, __LINE__, "VERBOTEN : NPC custom value %u does not exist !", index);
        return 0;
    }
    return customValues[index];
}

void KTElementActorNPC::SetNPCCustomValue(uint32_t index, int32_t value)
{
    if (index >= CustomValueCount) {
        ReportError(false, kSource, __LINE__, "VERBOTEN : NPC custom value %u does not exist !", index);
        return;
    }
    customValues[index] = value;
}

void KTElementActorNPC::SetSpeakMessage(int32_t message)
{
    // Both setters write speakOnce, so a lasting message set after a one-time one does not inherit
    // its flag.
    speakMessage = message;
    speakOnce = 0;
}

void KTElementActorNPC::SetSpeakMessageOnce(int32_t message)
{
    speakMessage = message;
    speakOnce = 1;
}

// ---- Post, timers, countdown ----

void KTElementActorNPC::SetPostHere()
{
    // The mask keeps the direction within 0 to 15: 17 becomes 1 and -1 becomes 15.
    // postDirectionIndex is a separate saved field and is not updated here.
    postDirection.FromDirection16(static_cast<uint32_t>(m_placement.direction & 15), 1.0f);
    postPosition = MapPosition();
}

// Stores a deadline and not a remaining time: 30 ticks started at world time 500 give 530, which
// TickAI compares with the clock. Starting a running timer again replaces its deadline. An event
// timer of more than TimerHorizon ticks would fire at the next TickAI. Any other value of which
// does nothing.
void KTElementActorNPC::StartAITimer(uint32_t ticks, uint32_t which)
{
    const KTEngine* world = KTEngine::Current();
    const uint32_t now = world ? world->WorldTime() : 0;
    KTArtificialIntelligence& ai = *m_ai;
    if (which == MacroTimer) {
        ai.macroTimerEnd = now + ticks;
        ai.macroTimerOn = 1;
    } else if (which == EventTimer) {
        // The substate is noted when the timer starts, so it is the one the AI had then, whatever
        // it changes to before the deadline.
        ai.timerSubstate = ai.substate;
        ai.eventTimerEnd = now + ticks;
        ai.eventTimerOn = 1;
    }
}

// Only the flag goes down; the old deadline stays in place and has no effect until StartAITimer
// writes a new one.
void KTElementActorNPC::ClearAITimerFlag(uint32_t which)
{
    if (which == MacroTimer)
        m_ai->macroTimerOn = 0;
    else if (which == EventTimer)
        m_ai->eventTimerOn = 0;
}

// This getter changes state: while someone hears the NPC each call refills the countdown, even
// when the answer is 0 because the NPC is displayed. Update takes one off per tick, so the value
// runs out 100 ticks after the last refill.
uint16_t KTElementActorNPC::GetMarkCountdown()
{
    if (HeardCount() > 0) markCountdown = MarkCountdownStart;
    return IsDisplayed() ? 0 : markCountdown;
}

void KTElementActorNPC::ResetPatrolBand()
{
    // distance136 takes the same band in the constructor but is left alone here, so a later reset
    // does not touch it.
    const uint16_t band = WorldPatrolBand();
    sightRecord.patrolNear = band;
    sightRecord.patrolFar = band;
}

// Update asks this before it releases a failed move, so a wrong true here keeps the AI waiting.
// There may be no current command, hence the null test.
bool KTElementActorNPC::IsBusy() const
{
    if (Posture() == KTHumanPosture::Falling) return true;
    if (currentCommand && IsBusyCommand(currentCommand->type)) return true;
    return sprite.animation == BusyAnimation;
}

bool KTElementActorNPC::IsSleepingFromStart() const
{
    // Looks at the AI's present substate, so the answer turns false as soon as the AI leaves it.
    return m_ai->substate == KTAISubstate::SleepingUnconsciousFromStart;
}

// ---- Level data ----

bool KTElementActorNPC::LoadFromLevel(QFFile& file, KTEngine& world)
{
    // The human's data comes first in the stream. From here on the order and width of the reads
    // are the level format itself; skipping one field shifts all that follow.
    if (!KTElementActorHuman::LoadFromLevel(file, world)) return false;
    KTArtificialIntelligence& ai = *m_ai;
    // Signed: 0xFFFF is no way.
    int16_t route = 0, alertRoute = 0;
    uint8_t scriptFlag = 0;
    if (file.ReadWriteValue(route) < 0 || file.ReadWriteValue(alertRoute) < 0 ||
        file.ReadWriteValue(scriptFlag) < 0)
        return Failed(file);
    ai.routeWayId = route;
    ai.alertRouteWayId = alertRoute;
    if (scriptFlag == 1) {
        std::string name;
        // The name is read even when scripts are off, because the legal status comes right after
        // it in the file.
        if (!SerializeString(file, name)) return false;
        if (KTScriptable::ScriptsOn() && !name.empty()) SetScriptClass(name);
    }
    uint8_t status = 0, postFlag = 0;
    if (file.ReadWriteValue(status) < 0 || file.ReadWriteValue(postFlag) < 0) return Failed(file);
    legalStatus = status;
    // Cleared first, so an NPC whose post flag is not 1 ends up with a default point and not one
    // from an earlier load.
    ai.hidePoint = KTMapPosition();
    if (postFlag == 1) {
        uint16_t x = 0, y = 0, sectorIndex = 0, layer = 0;
        if (file.ReadWriteValue(x) < 0 || file.ReadWriteValue(y) < 0 ||
            file.ReadWriteValue(sectorIndex) < 0 || file.ReadWriteValue(layer) < 0)
            return Failed(file);
        KTSector* sector = nullptr;
        KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        // Also taken when there is no grid at all. The sector index equal to the count is already
        // out of range.
        if (grid && sectorIndex < grid->Sectors().Count()) {
            sector = grid->Sectors().At(sectorIndex);
        } else {
            // A post in a sector the level lacks is kept without a sector.
            ReportError(false, kSource, __LINE__, "VERBOTEN : NPC post sector %u does not exist !",
                        static_cast<unsigned>(sectorIndex));
        }
        ai.hidePoint = KTMapPosition(x, y, layer, sector);
    }
    return true;
}

// ---- Savegame ----

bool KTElementActorNPC::Serialize(QFFile& file)
{
    // One routine serves saving and loading: each ReadWrite call goes the way the file was opened.
    // The order of the calls is the save format. A failure part way leaves the fields read so far
    // changed.
    SerializeClassSignature(file, ClassName);
    if (file.ReadWriteValue(postDirectionIndex) < 0 || file.ReadWriteValue(npcNumber) < 0 ||
        file.ReadWriteValue(reintroduce) < 0 || file.ReadWriteValue(reservedD) < 0 ||
        file.ReadWriteValue(reservedA) < 0)
        return Failed(file);
    // When saving, this image is what goes out; when loading, it is overwritten by the file and
    // then unpacked.
    std::array<uint8_t, KTNpcSightRecord::Size> image = sightRecord.ToBytes();
    if (file.ReadWrite(image.data(), KTNpcSightRecord::Size) != 0) return Failed(file);
    if (file.IsReading()) sightRecord.FromBytes(image);
    SerializeElementRef(file, sightRecord.elementId);

    // The post position's image: its type slot and sector slot carry nothing; the sector
    // follows by its index in the grid's table.
    uint8_t post[20] = {};
    // Bytes 0 to 3 and 16 to 19 are the two empty slots, and 14 to 15 are a gap after the two-byte
    // layer. The copies rely on x and y being 4 bytes wide and the layer 2.
    std::memcpy(post + 4, &postPosition.x, 4);
    std::memcpy(post + 8, &postPosition.y, 4);
    std::memcpy(post + 12, &postPosition.layer, 2);
    if (file.ReadWrite(post, sizeof post) != 0) return Failed(file);
    if (file.IsReading()) {
        std::memcpy(&postPosition.x, post + 4, 4);
        std::memcpy(&postPosition.y, post + 8, 4);
        std::memcpy(&postPosition.layer, post + 12, 2);
    }
    // The sector is stored as an index into the grid's table, so the level must be loaded before
    // its savegame can be read or written.
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", "no level is loaded");
    if (!grid->SerializeSectorRef(file, postPosition.sector)) return false;
    postDirection.Serialize(file);

    if (!m_ai->SerializeLocalAI(file)) return false;
    if (file.ReadWriteValue(reservedB) < 0 || file.ReadWriteValue(reservedC) < 0 ||
        file.ReadWriteValue(markCountdown) < 0)
        return Failed(file);
    for (int32_t& value : customValues)
        if (file.ReadWriteValue(value) < 0) return Failed(file);
    if (file.ReadWriteValue(legalStatus) < 0) return Failed(file);

    // When loading, the value from the file replaces this one; the queue's size matters only for
    // saving.
    uint32_t count = static_cast<uint32_t>(interactionQueue.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (file.IsReading()) {
        interactionQueue.clear();
        // Each record takes 16 bytes: a count the file cannot hold is refused before anything
        // is allocated.
        const uint64_t left = file.Size() > static_cast<uint32_t>(file.Tell())
                                  ? static_cast<uint64_t>(file.Size()) - static_cast<uint32_t>(file.Tell())
                                  : 0;
        // Done in 64 bits because a 32-bit product could wrap: a count of 0x10000000 times 16
        // would become 0 and pass the test.
        if (static_cast<uint64_t>(count) * 16 > left)
            return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                               "interaction queue longer than the file");
        // Four fields of 4 bytes make the 16 used above: kind, pc, victim, tick. The saving branch
        // below must write them in the same order.
        for (uint32_t i = 0; i < count; ++i) {
            KTAggressionEvent record;
            uint32_t code = 0, value = 0;
            if (file.ReadWriteValue(code) < 0) return Failed(file);
            SerializeElementRef(file, record.pcId);
            SerializeElementRef(file, record.victimId);
            if (file.ReadWriteValue(value) < 0) return Failed(file);
            record.kind = static_cast<int32_t>(code);
            record.tick = value;
            interactionQueue.push_back(record);
        }
    } else {
        for (KTAggressionEvent& record : interactionQueue) {
            uint32_t code = static_cast<uint32_t>(record.kind);
            if (file.ReadWriteValue(code) < 0) return Failed(file);
            SerializeElementRef(file, record.pcId);
            SerializeElementRef(file, record.victimId);
            if (file.ReadWriteValue(record.tick) < 0) return Failed(file);
        }
    }
    if (file.ReadWriteValue(speakMessage) < 0 || file.ReadWriteValue(speakOnce) < 0) return Failed(file);
    SerializeElementRef(file, talkPartnerId);
    // The human's record comes last in the save, unlike in the level data, where it comes first.
    return KTElementActorHuman::Serialize(file);
}

// ---- The tick ----

bool KTElementActorNPC::Update()
{
    // Counted down before the human's tick, so it goes on even when that tick answers false and
    // the rest is left out.
    if (markCountdown > 0) --markCountdown;
    // Taken before the human's tick can change the sprite, so the history holds the state the
    // sprite had until now.
    sprite.PushAnimationHistory();
    if (!KTElementActorHuman::Update()) return false;
    KTEngine* world = KTEngine::Current();
    const bool frozen = world && world->frozen != 0;
    // Die raises this flag. In a frozen world it stays up, and the introduction happens once, on
    // the first tick that is not frozen.
    if (reintroduce && !frozen) {
        reintroduce = 0;
        IntroduceToAllNPCs();
    }
    KTArtificialIntelligence& ai = *m_ai;
    // A failed move keeps the AI waiting until the NPC is no longer busy. Only BusyFlag is
    // cleared, so other bits in moveResultFlags still block the AI in the test below.
    if (ai.moveFailedLatch && !IsBusy()) {
        ai.moveResultFlags = static_cast<uint8_t>(ai.moveResultFlags & ~KTArtificialIntelligence::BusyFlag);
        ai.moveFailedLatch = 0;
    }
    // The AI runs only with no move result pending, no lock and no freeze. Otherwise both
    // deadlines move on by one per tick: a timer due at 530 when the clock shows 500 is due at 540
    // after ten waiting ticks, so with a clock at 510 it still has 30 left.
    if (ai.moveResultFlags == 0 && ai.locked == 0 && !frozen) {
        TickAI(world ? world->WorldTime() : 0);
    } else {
        // The timers stand still while the AI waits.
        ++ai.eventTimerEnd;
        ++ai.macroTimerEnd;
    }
    return true;
}

void KTElementActorNPC::TickAI(uint32_t now)
{
    KTArtificialIntelligence& ai = *m_ai;
    // Each NPC's AI runs on one of sixteen phases, spread by the NPCs' numbers.
    const uint32_t phase = (now & 0xFF) - ((static_cast<uint32_t>(npcNumber) + PhaseOffset) & 0xFF);
    // NPC 3 has the offset 103, so at time 119 the phase is 16 and its AI updates; NPC 19 shares
    // those ticks. At time 7 the unsigned subtraction wraps, but its low four bits are still 0, so
    // the rhythm holds. The AI then receives that very large phase value. A dead NPC skips only
    // this update, not the timers or stimuli below.
    if (!IsDead() && (phase & UpdatePhaseMask) == 0) ai.Update(phase);
    if (ai.eventTimerOn) {
        // A deadline far ahead has wrapped or is corrupt: it fires rather than waiting forever.
        const int64_t ahead = static_cast<int64_t>(ai.eventTimerEnd) - static_cast<int64_t>(now);
        // Both times are widened to 64 bits, so the difference can be negative and an overdue
        // timer fires as well as one due exactly now.
        if (ahead <= 0 || ahead > static_cast<int64_t>(TimerHorizon)) {
            // The flag goes down before the event is sent, so a timer the AI starts while handling
            // it stays on.
            ai.eventTimerOn = 0;
            ai.SendEvent(KTAIEvent::Timer);
        }
    }
    // A macro timer that runs out in another substate lapses without running anything. Its flag
    // too is cleared first, so the macro can start the next wait. This timer has no horizon: a
    // distant deadline is simply waited for.
    if (ai.macroTimerOn && ai.macroTimerEnd <= now) {
        ai.macroTimerOn = 0;
        if (ai.substate == KTAISubstate::DefaultInMacro) ai.RunMacro(false);
    }
    // The conditions are tested again for each stimulus, since handling one may start a move or
    // lock the AI; the rest then waits for a later tick. The stimulus is copied and removed before
    // it is handled, so the handler can change the queue.
    while (!ai.queuedStimuli.empty() && ai.moveResultFlags == 0 && ai.locked == 0) {
        KTStimulus stimulus = ai.queuedStimuli.front();
        ai.PopQueuedStimulus();
        ai.HandleEvent(stimulus);
    }
}

// ---- Death ----

void KTElementActorNPC::Die(int32_t killerId, int32_t objectId)
{
    // A negative or unknown killer id leaves killer null: the death goes on, only without a
    // report. The test accepts any human killer, not just a player character.
    KTEngine* world = KTEngine::Current();
    KTWorldElement* killer = world && killerId >= 0 ? world->FindById(killerId) : nullptr;
    if (world && killer && KTElementKind::IsHuman(killer->Kind()))
        world->ReportPCAggression(*killer, *this, KTAggressionEvent::Kill);
    KTArtificialIntelligence& ai = *m_ai;
    // A soldier taken unawares (state 1, substates 60 and 39) while no soldier is on alert: a
    // companion of its killer remarks.
    const bool unawares = ai.state == 1 || ai.substate == 60 || ai.substate == 39;
    // Comes after unawares is worked out, because state and substate are about to change, and
    // before the remark, because its search through the world's NPCs may meet this one too.
    ai.SetAlertLevel(0, 1);
    if (unawares) RemarkOnTakenSoldier(killerId);
    ai.SetState(KTAIState::Sleeping, KTAISubstate::SleepingForever);
    // The other NPCs hear of the body through IntroduceToAllNPCs in a later Update, not here.
    reintroduce = 1;
    interactionQueue.clear();
    KTElementActorHuman::Die(killerId, objectId);
}

// A killer that is no player character, or an id that finds nobody, ends as a null pointer from
// the cast, and no remark is made.
void KTElementActorNPC::RemarkOnTakenSoldier(int32_t pcId)
{
    KTEngine* world = KTEngine::Current();
    if (!world || !KTElementKind::IsSoldier(Kind())) return;
    auto* pc = dynamic_cast<KTElementActorPC*>(FindHuman(pcId));
    if (!pc) return;
    // A single soldier at alert level 1 or 2 is enough to keep the companions quiet; other levels
    // do not count.
    for (int32_t id : world->Npcs()) {
        auto* soldier = dynamic_cast<KTElementActorNPC*>(FindHuman(id));
        if (soldier && KTElementKind::IsSoldier(soldier->Kind()) &&
            (soldier->AI().alertLevel == 1 || soldier->AI().alertLevel == 2))
            return;
    }
    pc->CallBuddyRemark(true);
}

// ---- Command classes and requirements ----

int32_t KTElementActorNPC::GetCommandClass(const KTSequenceElement& command)
{
    // A class already set on the command wins over the table below. The computed class is only
    // returned, not stored in the command.
    if (command.commandClass != KTSequenceElement::ClassNotComputed) return command.commandClass;
    switch (command.type) {
        case 74:
        case 75:
        case 118:
        case 119:
        case 120:
        case 122:
        case 123:
        case 129:
        case 130:
        case 131:
        case 138:
            return 8;
        case 121:
            return 3;
        default:
            return KTElementActorHuman::GetCommandClass(command);
    }
}

void KTElementActorNPC::GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA,
                                               uint32_t& maskB, uint32_t& maskC)
{
    // Types 119 to 123 and the others named in GetCommandClass are not included here and get the
    // human's requirements.
    if (command.type == 74 || command.type == 75 || command.type == 118) {
        // What the first two requirements ask of these the AI leaves to the commands: only
        // that they are there.
        maskA = 1;
        maskB = 1;
        maskC = 0;
        return;
    }
    KTElementActorHuman::GetCommandRequirements(command, maskA, maskB, maskC);
}

// ---- Display ----

void KTElementActorNPC::LayerIntensities(std::array<uint8_t, 5>& intensities, std::array<uint8_t, 5>& order)
{
    // Fills both arrays; the loop then scales the percentages in whole numbers. A layer at 80 with
    // a display value of 50 becomes 40, and at frame 16 of the fade 40 / 3 gives 13. Frames 0 to 7
    // divide by 1, so the fade starts at frame 8. A layer that rounds down to 0 is not drawn.
    sprite.GetTrailAlphas(intensities.data(), order.data());
    const uint32_t brightness = UpdateDisplayState();
    for (uint8_t& intensity : intensities) {
        uint32_t value = intensity * brightness / 100;
        // The dying fade: a third at frame 16, and less the longer it plays.
        if (sprite.animation == FadeAnimation && value != 0) value /= sprite.frame / 8 + 1;
        intensity = static_cast<uint8_t>(value);
    }
}

void KTElementActorNPC::Display()
{
    if (!activated) {
        pending2D = 0;
        pending3D = 0;
        sprite.drawn = 0;
        return;
    }
    // Asked before the view test, so footsteps outside the view are passed to the sound system
    // too.
    if (sprite.GetFrameSoundEvent() != 0)
        if (KTSound* sounds = KTSound::GetInstance())
            sounds->PlayFootstep(static_cast<uint32_t>(m_placement.material), m_placement.mapPosition);
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    if (sprite.IsInView(frame.viewBox)) {
        std::array<uint8_t, 5> intensities{}, order{0, 1, 2, 3, 4};
        LayerIntensities(intensities, order);
        uint32_t mode = KTFrameDrawMode::Shadowed;
        // A recent hit takes precedence over falling, so an NPC struck while it falls is drawn
        // red.
        if (hitReactionCounter > 0)
            mode = KTFrameDrawMode::Red;
        else if (Posture() == KTHumanPosture::Falling)
            mode = KTFrameDrawMode::Tinted;
        // order holds layer numbers, not strengths, and sets which layer is painted over which.
        // The bounds test keeps a number above 4 from indexing past the array.
        for (uint8_t layer : order)
            if (layer < intensities.size() && intensities[layer] > 0)
                DrawLayer(layer, intensities[layer], mode);
    }
    DrawOverheadIcons();
}

void KTElementActorNPC::DrawLayer(uint32_t layer, uint8_t intensity, uint32_t mode)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    // The trail layers are earlier states of the sprite, put back after the draw.
    if (layer > 0) sprite.ApplyHistory(layer);
    // Measured after the history has been applied, since an earlier state of the sprite may have
    // another size.
    const uint16_t w = sprite.GetAlignedWidth(), h = sprite.GetHeight();
    if (w > 0 && h > 0) {
        // The surface is kept between layers and frames while the size fits and is made anew only
        // when it changes. The handle goes back to -1 so that a failed creation does not leave a
        // deleted surface in use.
        if (m_frameSurface >= 0 &&
            (draw->GetSurfaceWidth(m_frameSurface) != w || draw->GetSurfaceHeight(m_frameSurface) != h)) {
            draw->DeleteSurface(m_frameSurface);
            m_frameSurface = -1;
        }
        const uint16_t key = KTFrameHolder::Instance() ? KTFrameHolder::Instance()->GetColourKey() : 0;
        if (m_frameSurface < 0) {
            m_frameSurface = draw->CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
            if (m_frameSurface >= 0) draw->SetColorKey(m_frameSurface, key);
        }
        if (m_frameSurface >= 0) {
            // Wipes out the previous layer. What the sprite leaves unpainted stays in the key
            // colour, which the blits below skip.
            draw->Fill(m_frameSurface, nullptr, key, 0);
            KTRenderParams params;
            params.surface = static_cast<uint32_t>(m_frameSurface);
            params.mode = mode;
            params.masking = 1;
            QFGeoBoundingBox2D source, destination;
            if (sprite.Draw(params) &&
                sprite.ClipToView(frame.viewBox, source, destination, frame.screenOffset)) {
                // Intensity is a percentage: 100 or more is copied as it is, anything less is
                // blended.
                if (intensity >= 100)
                    draw->Blit(m_frameSurface, &source, frame.surface, &destination, QFBLIT_COLORKEY);
                else
                    draw->BlitTranslucent(m_frameSurface, &source, frame.surface, &destination, intensity,
                                          QFBLIT_COLORKEY);
            }
        }
    }
    // Undoes ApplyHistory. The only early return stands before that call; one added in between
    // would leave the sprite in an old state for the rest of the game's code.
    if (layer > 0) sprite.RestoreSaved();
}

// The body of a civilian or a soldier made from its profile: the sprite's graphics, the outline
// surface, the footprint and the placement, and the sight range before perception adds to it.
void KTElementActorNPC::SetUpBody(const KTCharacterProfile* profile, uint16_t outlineMargin,
                                  float baseSightRange)
{
    SetUpFigure(profile, outlineMargin);
    // Set last, so this value stands whatever SetUpFigure does to the range.
    sightRange = baseSightRange;
}
