/*
 * Holds what the AI of civilians and soldiers has in common: making it, starting it with the
 * mission, comparing stimuli, logging, and the soldiers' alert. SetFactory fills three pointers
 * that Make, StartAll and Serialize read, so a factory has to be registered before Make is first
 * called. StartAll counts the soldiers per alert level; from then on SetAlertLevel moves a soldier
 * from one counter to another. TellSoundCounters copies those shared counters to the sound system,
 * and SoldiersAlert reduces them to the one level that decides the music.
 */
#include "game/elements/KTArtificialIntelligence.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"

#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTElementKind.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTArtificialIntelligence";

// All three stay null until SetFactory runs. Make treats a null factory as fatal, while StartAll
// and Serialize do without the other two.
KTArtificialIntelligence::Factory g_factory = nullptr;
KTArtificialIntelligence::Starter g_starter = nullptr;
KTArtificialIntelligence::GlobalRecord g_globalRecord = nullptr;

// The script's ids of the event codes 0 to 28.
constexpr int32_t kScriptIds[KTAIEvent::Count] = {
    0, 1, 2, 3, 4, 5, 6, 7, 56, 8, 9, 11, 12, 13, 14, 19, 20, 21, 33, 41, -2, 53, 54, 55, 57, 58, 59, 60, 61,
};
constexpr int32_t kNoScriptId = -2;

// Indexed by event code, like kScriptIds. If Count grows without a new entry in both tables, the
// missing name is a null pointer and the missing script id is 0.
constexpr const char* kEventNames[KTAIEvent::Count] = {
    "EVENT-VIEW",
    "EVENT-OUTOFVIEW",
    "EVENT-HEAR",
    "EVENT-REACHPOINT",
    "EVENT-COULDNT-REACHPOINT",
    "EVENT-DONE",
    "EVENT-IMPOSSIBLE",
    "EVENT-TIMER",
    "EVENT-???",
    "EVENT-SEESBODY",
    "EVENT-SEESOBJECT",
    "EVENT-SEESFRIENDINTROUBLE",
    "EVENT-FITAGAIN",
    "EVENT-GOTHIT",
    "EVENT-LOSE-CONSCIOUSNESS",
    "EVENT-AFTER-SCRIPT-GO-ON",
    "EVENT-RETURN-TO-DUTY",
    "EVENT-PANIC",
    "CALL-ALERT",
    "CALL-LOOKTHERE",
    "EVENT-STOP",
    "EVENT-ENEMY-RISES-WEAPON",
    "EVENT-ESCORT-START",
    "EVENT-ESCORT-END",
    "CALL-GRENADE",
    "EVENT-CORNICE-PROXIMITY-ALERT",
    "EVENT-VIEW-CIVILIAN-TO-KILL",
    "EVENT-HANDCUFFED",
    "EVENT-SEES-BROKEN-AQUARIUM",
};

// Exact comparison without tolerance: points that differ only by rounding count as different. For
// a map position, layer and sector are left out.
bool SamePoint(const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return a.x == b.x && a.y == b.y; }

// The counter of an alert level, null for a level outside 0 to 2.
int16_t* LevelCounter(int32_t level)
{
    // Only three counters exist, so any other level yields null, and callers skip the counting
    // instead of indexing outside the array.
    if (level < 0 || level > 2) return nullptr;
    return &KTArtificialIntelligence::soldiersAtLevel[static_cast<size_t>(level)];
}
}  // namespace

uint8_t KTArtificialIntelligence::invisiblePCs = 0;
uint8_t KTArtificialIntelligence::showRemarkTexts = 0;

const char* KTAIEvent::Name(int32_t code)
{
    if (code < 0 || code >= Count) return "EVENT-???";
    return kEventNames[code];
}

int32_t KTAIEvent::ScriptId(int32_t code)
{
    if (code < 0 || code >= Count) return kNoScriptId;
    return kScriptIds[code];
}

bool KTStimulus::operator==(const KTStimulus& other) const
{
    // The source kind is settled first because it decides which payload fields mean anything.
    // Sender and flag take no part in the comparison.
    if (event != other.event || sourceKind != other.sourceKind) return false;
    switch (sourceKind) {
        case KTStimulusSource::None:
            return true;
        case KTStimulusSource::Perception:
            return SamePoint(noise.position, other.noise.position) && noise.kind == other.noise.kind;
        case KTStimulusSource::Position2:
            return SamePoint(position2, other.position2);
        case KTStimulusSource::Element:
            return element3 == other.element3;
        case KTStimulusSource::PositionValue:
            return SamePoint(position4, other.position4) && value4 == other.value4;
        case KTStimulusSource::Value:
            return element5 == other.element5;
        case KTStimulusSource::ElementPair:
            return elementA6 == other.elementA6 && elementB6 == other.elementB6;
        case KTStimulusSource::PositionElement:
            return SamePoint(position7, other.position7) && element7 == other.element7;
        case KTStimulusSource::PositionValues:
            return SamePoint(position8, other.position8);
        case KTStimulusSource::Value16:
            return value9 == other.value9;
        case KTStimulusSource::Value11:
            return element11 == other.element11;
        default:
            return false;
    }
}

void KTArtificialIntelligence::SetFactory(Factory factory, Starter starter, GlobalRecord record)
{
    // The three are replaced together: a later call that omits the record also drops the one
    // registered before.
    g_globalRecord = record;
    g_factory = factory;
    g_starter = starter;
}

KTArtificialIntelligence::Factory KTArtificialIntelligence::GetFactory() { return g_factory; }

// Ownership of the new AI passes to the caller. The pointer is tested in the condition itself, so
// the last branch runs exactly when the factory returned null.
std::unique_ptr<KTArtificialIntelligence> KTArtificialIntelligence::Make(KTAIClass aiClass,
                                                                         KTElementActorNPC& owner)
{
    // The AI lives above the elements: an NPC without one could neither perceive nor act, and
    // saving it would write a record no game reads back.
    if (!g_factory)
        ReportError(true, kSource, __LINE__, "No AI factory is registered to make the %s of an NPC",
                    ClassNameOf(aiClass));
    else if (std::unique_ptr<KTArtificialIntelligence> made = g_factory(aiClass, owner))
        return made;
    else
        ReportError(true, kSource, __LINE__, "The AI factory made no %s for an NPC", ClassNameOf(aiClass));
    return nullptr;  // not reached: a fatal report does not return
}

const char* KTArtificialIntelligence::ClassNameOf(KTAIClass aiClass)
{
    return aiClass == KTAIClass::Bonhomie ? BonhomieName : MalignityName;
}

void KTArtificialIntelligence::StartAll(KTEngine& world)
{
    // Counted afresh: soldiers left alerted by the mission before must not set this one's
    // music.
    ResetAlertCounters();
    for (int32_t id : world.Npcs()) {
        auto* npc = dynamic_cast<KTElementActorNPC*>(world.FindById(id));
        // The same soldier test as in SetAlertLevel, so a counter lowered there was raised here.
        // Soldiers at levels 0, 0 and 2 give the counters 2, 0, 1.
        if (!npc || !KTElementKind::IsSoldier(npc->Kind())) continue;
        if (int16_t* counter = LevelCounter(npc->AI().alertLevel)) ++*counter;
    }
    TellSoundCounters();
    // Both the program-wide switch and the world's own copy are cleared, since the world reads
    // only its copy.
    invisiblePCs = 0;
    world.invisibility = 0;
    if (g_starter) g_starter(world);
    // A Start may add or remove NPCs: the list is walked as it stood.
    const std::vector<int32_t> npcs = world.Npcs();
    // Each id is looked up again, so an NPC removed by an earlier Start is passed over. One added
    // during the loop is not in the copied list and gets no Start here.
    for (int32_t id : npcs)
        if (auto* npc = dynamic_cast<KTElementActorNPC*>(world.FindById(id))) npc->AI().Start();
}

bool KTArtificialIntelligence::Serialize(QFFile& file)
{
    // A registered record replaces the fixed one entirely, signature included.
    if (g_globalRecord) return g_globalRecord(file);
    SerializeClassSignature(file, ClassName);
    // Written as 0; when reading, the file's count replaces it.
    uint32_t count = 0;
    if (file.ReadWriteValue(count) < 0)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    // A count above 0 announces records that the fixed form has no code to step over, so reading
    // on would take their bytes for the next record.
    if (file.IsReading() && count != 0)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                           "the AI record holds records this AI cannot read");
    return true;
}

void KTArtificialIntelligence::SetMoveResultFlags(uint8_t flags)
{
    moveResultFlags = static_cast<uint8_t>(moveResultFlags | flags);
    // The latch is only ever set here; clearing moveResultFlags does not clear it.
    if (flags & BusyFlag) moveFailedLatch = 1;
}

bool KTArtificialIntelligence::SendEvent(int32_t code)
{
    // The stimulus lives only for the duration of the call, so a HandleEvent that holds it back
    // has to keep a copy.
    KTStimulus stimulus;
    stimulus.sourceKind = KTStimulusSource::None;
    stimulus.event = code;
    stimulus.sender = -1;
    stimulus.flag = 0;
    stimulus.value9 = 0;
    return HandleEvent(stimulus);
}

void KTArtificialIntelligence::AddLogEntry(int32_t kind, int32_t value)
{
    const KTEngine* world = KTEngine::Current();
    // Without a running world the entry gets tick 0.
    log.push_back({kind, value, world ? world->WorldTime() : 0});
    if (log.size() > LogLength) log.erase(log.begin());
}

int32_t KTArtificialIntelligence::SoldiersAlert()
{
    // The highest occupied level wins, however few soldiers hold it: counters 5, 1, 0 give 1, and
    // 5, 1, 1 give 2.
    if (soldiersAtLevel[2] != 0) return 2;
    return soldiersAtLevel[1] != 0 ? 1 : 0;
}

void KTArtificialIntelligence::TellSoundCounters()
{
    KTSound* sound = KTSound::GetInstance();
    if (!sound) return;
    // The counters are signed and the sound's are not: without the clamp, -1 would arrive as
    // 65535.
    sound->alertedSoldiers = static_cast<uint16_t>(std::max<int16_t>(soldiersAtLevel[1], 0));
    sound->fightingSoldiers = static_cast<uint16_t>(std::max<int16_t>(soldiersAtLevel[2], 0));
}

void KTArtificialIntelligence::SetAlertLevel(int32_t level, uint32_t flags)
{
    if (KTElementKind::IsSoldier(owner->Kind()) && level != alertLevel) {
        // Taken before the counters move, so the music reacts only when the alert of all soldiers
        // changes. With two soldiers at level 2, the first to calm down leaves the alert at 2 and
        // the music alone; the second takes it from 2 to 0.
        const int32_t before = SoldiersAlert();
        if (int16_t* counter = LevelCounter(alertLevel)) --*counter;
        if (int16_t* counter = LevelCounter(level)) ++*counter;
        TellSoundCounters();
        const int32_t after = SoldiersAlert();
        KTSound* sound = KTSound::GetInstance();
        // The last branch serves two cases: an alert of 1, and a return to 0 without bit 0 of the
        // flags.
        if (after != before && sound) {
            if (after == 0 && (flags & 1))
                sound->StartFade(KTSound::kAlert);
            else if (after == 2)
                sound->StepFade(KTSound::kFight);
            else
                sound->StepFade(KTSound::kAlert);
        }
    }
    // Stored last because the counting above still needs the old level. For civilians this is the
    // only effect.
    alertLevel = level;
}

// Destroys the stimulus, so a caller that still needs it must copy it first.
void KTArtificialIntelligence::PopQueuedStimulus() { queuedStimuli.pop_front(); }
