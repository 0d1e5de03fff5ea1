#include "game/elements/KTArtificialIntelligence.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"

#include "game/elements/KTArtificialIntelligenceStandIn.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTElementKind.h"
#include "game/world/KTEngine.h"

namespace {
KTArtificialIntelligence::Factory g_factory = nullptr;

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

bool SamePoint(const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return a.x == b.x && a.y == b.y; }

// The counter of an alert level, null for a level outside 0 to 2.
int16_t* LevelCounter(int32_t level)
{
    if (level < 0 || level > 2) return nullptr;
    return &KTArtificialIntelligence::soldiersAtLevel[static_cast<size_t>(level)];
}
}  // namespace

const char* KTAIEvent::Name(int32_t code)
{
    if (code < 0 || code >= Count) return "EVENT-???";
    return kEventNames[code];
}

bool KTStimulus::operator==(const KTStimulus& other) const
{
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

void KTArtificialIntelligence::SetFactory(Factory factory) { g_factory = factory; }

KTArtificialIntelligence::Factory KTArtificialIntelligence::GetFactory() { return g_factory; }

std::unique_ptr<KTArtificialIntelligence> KTArtificialIntelligence::Make(KTAIClass aiClass,
                                                                         KTElementActorNPC& owner)
{
    if (g_factory) {
        std::unique_ptr<KTArtificialIntelligence> made = g_factory(aiClass, owner);
        if (made) return made;
    }
    return std::make_unique<KTArtificialIntelligenceStandIn>(owner);
}

const char* KTArtificialIntelligence::ClassNameOf(KTAIClass aiClass)
{
    return aiClass == KTAIClass::Bonhomie ? BonhomieName : MalignityName;
}

bool KTArtificialIntelligence::Serialize(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    uint32_t count = 0;
    if (file.ReadWriteValue(count) < 0)
        return ReportError(false, "KTArtificialIntelligence", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    if (file.IsReading() && count != 0)
        return ReportError(false, "KTArtificialIntelligence", __LINE__, "Serialize failed reason is %s",
                           "the AI record holds records this AI cannot read");
    return true;
}

void KTArtificialIntelligence::SetMoveResultFlags(uint8_t flags)
{
    moveResultFlags = static_cast<uint8_t>(moveResultFlags | flags);
    if (flags & BusyFlag) moveFailedLatch = 1;
}

bool KTArtificialIntelligence::SendEvent(int32_t code)
{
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
    log.push_back({kind, value, world ? world->WorldTime() : 0});
    if (log.size() > LogLength) log.erase(log.begin());
}

int32_t KTArtificialIntelligence::SoldiersAlert()
{
    if (soldiersAtLevel[2] != 0) return 2;
    return soldiersAtLevel[1] != 0 ? 1 : 0;
}

void KTArtificialIntelligence::SetAlertLevel(int32_t level, uint32_t /*flags*/)
{
    if (KTElementKind::IsSoldier(owner->Kind()) && level != alertLevel) {
        if (int16_t* counter = LevelCounter(alertLevel)) --*counter;
        if (int16_t* counter = LevelCounter(level)) ++*counter;
    }
    alertLevel = level;
}

KTStimulus KTArtificialIntelligence::TakeFirstStimulus()
{
    KTStimulus first = queuedStimuli.front();
    queuedStimuli.pop_front();
    return first;
}
