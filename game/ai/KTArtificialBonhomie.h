#pragma once
// The civilians' AI: on top of the shared duty, a civilian flees what frightens it (a club, a
// shot, a body), looks round horrified, hides or panics, surrenders to a gun, follows its
// escort, and, when it is a reporter, photographs bodies and fights instead of fleeing them. A
// hostage stays put: it neither flees nor leaves its hiding place. Elements are named by id.

#include <cstdint>

#include "game/ai/KTArtificialIntelligenceBase.h"

class KTElementActorCivilian;

class KTArtificialBonhomie : public KTArtificialIntelligenceBase {
public:
    static constexpr const char* ClassName = BonhomieName;

    explicit KTArtificialBonhomie(KTElementActorNPC& npc);

    // ---- The AI's operations ----
    // Back to duty: later when the NPC is busy (the request comes back after its action), to
    // the escort when it has one, else the shared duty.
    void ResumeDuty(uint16_t argument) override;
    // Logged, the alert level by the state, and the actor script told (code 100 + state).
    void SetState(int32_t newState, int32_t newSubstate) override;
    // The first duty at the level's start: the post, the initial action, the route, the
    // objects lying at the civilian's feet.
    void Start() override;
    // Turning round horrified, and a walk that stalled sent again (every fourth call).
    void Update(uint32_t phase) override;
    void RefreshGoalPoint() override;
    void SetQuiet(bool quiet) override { notQuiet = quiet ? 0 : 1; }
    void ReservedHook10() override {}

    // ---- The civilian's own operations ----
    // Looks horrified at the point (turning at random) for minimum + rand() % range ticks,
    // then runs to hide; never with neverSurrender.
    void Flee(const KTMapPosition& from, uint16_t minimum, uint16_t range);
    // A soldier of another side than the civilians', in action, that the civilian sees.
    bool IsThreatened() const;
    // A reporter's photograph of the subject.
    void TakePhotograph(int32_t subject);
    void ReactToArmedCharacter(int32_t seen);
    void ReactToNoise(const KTStimulus& stimulus);
    void ReactToBody(int32_t body);
    int32_t GetEscort() const;
    // The engine's hostage list and the flag, together.
    void SetHostage(bool on);

    // ---- The fields, in the order of the record ----
    uint8_t startPending = 1;
    int32_t reservedElement = -1;
    uint8_t notQuiet = 1;
    uint16_t reservedWord = 0;
    uint16_t panicWord = 0;
    uint8_t hostage = 0;

protected:
    bool SerializeDerived(QFFile& file) override;
    void OnEventAccepted(KTStimulus& /*stimulus*/) override {}
    // The civilian's handling always answers false (the event was not refused).
    bool DispatchEvent(KTStimulus& stimulus) override;

private:
    bool HandleProgressEvent(const KTStimulus& stimulus);
    bool HandleControlEvent(const KTStimulus& stimulus);
    bool HandlePerceptionEvent(const KTStimulus& stimulus);
    bool IsReporter() const;
    bool IsEscorted() const { return GetEscort() >= 0; }
    // DEFAULT, WONDERING or SEEKING.
    bool IsCalm() const;
    KTElementActorCivilian* Civilian() const;
};
