/*
 * A minimal AI that records what it is told and takes no decisions. State, lock and remark calls
 * only set the inherited fields, which SerializeLocalAI then partly saves.
 */
#include "game/elements/KTArtificialIntelligenceStandIn.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"

namespace {
constexpr const char* kSource = "KTartificialintelligence";
}  // namespace

void KTArtificialIntelligenceStandIn::SetState(int32_t newState, int32_t newSubstate)
{
    state = newState;
    substate = newSubstate;
}

bool KTArtificialIntelligenceStandIn::HandleEvent(KTStimulus& stimulus)
{
    // Stores a copy, as the caller's stimulus may be a local one, as in SendEvent. Events are
    // taken even while locked.
    events.push_back(stimulus);
    return true;
}

void KTArtificialIntelligenceStandIn::PlayRemark(int32_t remark, uint16_t flags, int32_t variant)
{
    remarks.push_back({remark, flags, variant});
    // Nothing here sets this back to NoRemark.
    pendingRemark = remark;
    pendingRemarkFlags = flags;
}

void KTArtificialIntelligenceStandIn::Lock(bool queue)
{
    locked = 1;
    queueWhileLocked = queue ? 1 : 0;
}

bool KTArtificialIntelligenceStandIn::SerializeLocalAI(QFFile& file)
{
    SerializeClassSignature(file, LocalAITag);
    // The order of the fields is the record's format. The chain stops at the first failure, so a
    // failed read leaves the earlier fields already overwritten.
    if (file.ReadWriteValue(state) < 0 || file.ReadWriteValue(substate) < 0 ||
        file.ReadWriteValue(alertLevel) < 0 || file.ReadWriteValue(timerSubstate) < 0 ||
        file.ReadWriteValue(eventTimerOn) < 0 || file.ReadWriteValue(eventTimerEnd) < 0 ||
        file.ReadWriteValue(macroTimerOn) < 0 || file.ReadWriteValue(macroTimerEnd) < 0 ||
        file.ReadWriteValue(moveResultFlags) < 0 || file.ReadWriteValue(moveFailedLatch) < 0 ||
        file.ReadWriteValue(locked) < 0)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return true;
}
