#pragma once
// The AI every NPC gets until the AI's owner registers its factory: it takes every event and
// records it, keeps the alert counters (through the shared SetAlertLevel) and the timers (the
// NPC runs them), records the remarks it is asked to play, and saves a fixed record. No AI
// derives from it.

#include <cstdint>
#include <vector>

#include "game/elements/KTArtificialIntelligence.h"

class KTArtificialIntelligenceStandIn final : public KTArtificialIntelligence {
public:
    // A remark it was asked to play.
    struct Remark {
        int32_t number = 0;
        uint16_t flags = 0;
        int32_t variant = 0;
        bool operator==(const Remark&) const = default;
    };

    explicit KTArtificialIntelligenceStandIn(KTElementActorNPC& npc) : KTArtificialIntelligence(npc) {}

    void ResumeDuty(uint16_t) override { ++dutyResumed; }
    void SetState(int32_t newState, int32_t newSubstate) override;
    void Start() override {}
    void Update(uint32_t phase) override { updates.push_back(phase); }
    void RefreshGoalPoint() override {}
    // Takes the event and logs it.
    bool HandleEvent(KTStimulus& stimulus) override;
    // The remark becomes the one being spoken.
    void PlayRemark(int32_t remark, uint16_t flags, int32_t variant) override;
    void RunMacro(bool keepWayPoint) override { macroRuns.push_back(keepWayPoint); }
    void Lock(bool queue) override;
    void Unlock() override { locked = 0; }
    // The tag, then state, substate, alert level, the timer substate, both timers and the order
    // result bytes.
    bool SerializeLocalAI(QFFile& file) override;
    void DrawLog() override {}

    // What it was told, in order.
    std::vector<KTStimulus> events;
    std::vector<uint32_t> updates;
    std::vector<Remark> remarks;
    std::vector<bool> macroRuns;
    uint32_t dutyResumed = 0;
};
