#pragma once
// The AI of the elements' tests: it takes every event and records it, keeps the alert counters
// (through the shared SetAlertLevel) and the timers (the NPC runs them), records the remarks it
// is asked to play, and saves a fixed record. A test that builds NPCs holds a RecordingAIScope
// while they are made; the NPC's own tests read what it told its AI through RecordingAI::Of.

#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActorNPC.h"

namespace elementstest {

class RecordingAI final : public KTArtificialIntelligence {
public:
    // A remark it was asked to play.
    struct Remark {
        int32_t number = 0;
        uint16_t flags = 0;
        int32_t variant = 0;
        bool operator==(const Remark&) const = default;
    };

    explicit RecordingAI(KTElementActorNPC& npc) : KTArtificialIntelligence(npc) {}

    // The recording AI of an NPC made while a RecordingAIScope was held.
    static RecordingAI& Of(KTElementActorNPC& npc) { return dynamic_cast<RecordingAI&>(npc.AI()); }
    static const RecordingAI& Of(const KTElementActorNPC& npc)
    {
        return dynamic_cast<const RecordingAI&>(npc.AI());
    }

    void ResumeDuty(uint16_t) override { ++dutyResumed; }
    void SetState(int32_t newState, int32_t newSubstate) override
    {
        state = newState;
        substate = newSubstate;
    }
    void Start() override {}
    void Update(uint32_t phase) override { updates.push_back(phase); }
    void RefreshGoalPoint() override {}
    bool HandleEvent(KTStimulus& stimulus) override
    {
        events.push_back(stimulus);
        return true;
    }
    // The remark becomes the one being spoken.
    void PlayRemark(int32_t remark, uint16_t flags, int32_t variant) override
    {
        remarks.push_back({remark, flags, variant});
        pendingRemark = remark;
        pendingRemarkFlags = flags;
    }
    void RunMacro(bool keepWayPoint) override { macroRuns.push_back(keepWayPoint); }
    void Lock(bool queue) override
    {
        locked = 1;
        queueWhileLocked = queue ? 1 : 0;
    }
    void Unlock() override { locked = 0; }
    // The tag, then state, substate, alert level, the timer substate, both timers, the order
    // result bytes and the lock.
    bool SerializeLocalAI(QFFile& file) override
    {
        SerializeClassSignature(file, LocalAITag);
        if (file.ReadWriteValue(state) < 0 || file.ReadWriteValue(substate) < 0 ||
            file.ReadWriteValue(alertLevel) < 0 || file.ReadWriteValue(timerSubstate) < 0 ||
            file.ReadWriteValue(eventTimerOn) < 0 || file.ReadWriteValue(eventTimerEnd) < 0 ||
            file.ReadWriteValue(macroTimerOn) < 0 || file.ReadWriteValue(macroTimerEnd) < 0 ||
            file.ReadWriteValue(moveResultFlags) < 0 || file.ReadWriteValue(moveFailedLatch) < 0 ||
            file.ReadWriteValue(locked) < 0)
            return ReportError(false, "RecordingAI", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
        return true;
    }
    void DrawLog() override {}

    // What it was told, in order.
    std::vector<KTStimulus> events;
    std::vector<uint32_t> updates;
    std::vector<Remark> remarks;
    std::vector<bool> macroRuns;
    uint32_t dutyResumed = 0;
};

// While alive, every NPC made gets a RecordingAI; no AI is registered after. A test that
// registered an AI of its own before (the AI's tests reuse the NPCs' fixture) keeps it.
class RecordingAIScope {
public:
    RecordingAIScope() : m_registers(KTArtificialIntelligence::GetFactory() == nullptr)
    {
        if (m_registers) KTArtificialIntelligence::SetFactory(&Make, nullptr);
    }
    ~RecordingAIScope()
    {
        if (m_registers) KTArtificialIntelligence::SetFactory(nullptr, nullptr);
    }
    RecordingAIScope(const RecordingAIScope&) = delete;
    RecordingAIScope& operator=(const RecordingAIScope&) = delete;

private:
    static std::unique_ptr<KTArtificialIntelligence> Make(KTAIClass, KTElementActorNPC& owner)
    {
        return std::make_unique<RecordingAI>(owner);
    }
    bool m_registers;
};

}  // namespace elementstest
