#pragma once
// The non-player character: the common base of the civilian and the soldier. Beside the human
// it holds its AI (made by the AI's factory, one per NPC), the values scripts set on it (custom
// values, legal status, speak message), its post, a parameter record of its sight, and the acts
// of player characters it witnessed (its interaction queue). Each tick it updates its AI on one
// of sixteen phases by its number, runs the AI's two timers and hands the AI the stimuli it held
// back; what it perceives, the blows it takes and the ends of its commands become stimuli
// (KTElementActorNPCEvents.cpp). Other elements are named by id.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/level/KTMapPosition.h"

class KTCharacterProfile;
class QFFile;

// A parameter record of the NPC's sight, kept for the savegame as a 160-byte image. Nothing but
// ResetPatrolBand changes it after construction; the three vectors and the point have a type
// slot each that the image carries as 0 and reading skips.
struct KTNpcSightRecord {
    static constexpr uint32_t Size = 160;
    uint8_t flag0 = 0;       // byte 0 (bytes 1 to 8 unset)
    uint8_t flag9 = 1;       // byte 9
    uint16_t value10 = 154;  // bytes 10-11
    std::array<float, 10> factors{0.8f, 0.0f, 0.03927f, 0.3927f, 0.0f,
                                  0.5f, 0.5f, 0.87758f, 0.5f,    0.1f};  // bytes 12 to 51
    uint8_t flag52 = 0;                                                  // byte 52
    float value56 = 0.0f;                                                // bytes 56-59
    float value60 = 1.4f;                                                // bytes 60-63
    uint8_t flag64 = 0;                                                  // byte 64
    float value68 = 0.15f;                                               // bytes 68-71
    std::array<QFGeoPoint2D, 3> vectors;                                 // bytes 72 to 107
    QFGeoPoint2D point;                                                  // bytes 108 to 119
    int32_t elementId = -1;                                              // bytes 120-123, saved on its own
    uint16_t patrolNear = 0;                                             // bytes 124-125: the world's band
    uint16_t patrolFar = 0;                                              // bytes 126-127: the world's band
    uint16_t value128 = 1000;                                            // bytes 128-129
    uint16_t value130 = 10;                                              // bytes 130-131
    float value132 = 1.0f;                                               // bytes 132-135
    uint16_t distance136 = 0;                                            // bytes 136-137: the world's band
    std::array<uint32_t, 4> values140{};                                 // bytes 140 to 155
    uint8_t flag156 = 0;                                                 // byte 156

    // The image: every byte not set above is 0, the type slots and the element slot too.
    std::array<uint8_t, Size> ToBytes() const;
    // Takes the values back from an image; the type slots and the element slot are skipped.
    void FromBytes(const std::array<uint8_t, Size>& bytes);
};

// One box of the life gauge, in map units, and its colour.
struct KTLifeGaugeBox {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint8_t red = 0, green = 0, blue = 0;
};

class KTElementActorNPC : public KTElementActorHuman {
public:
    static constexpr const char* ClassName = "KTElementActorNPC";
    static constexpr uint32_t CustomValueCount = 10;
    static constexpr int32_t NoSpeakMessage = -1;
    static constexpr uint16_t MarkCountdownStart = 100;
    // A timer deadline farther ahead than this has wrapped or is corrupt: it fires at once.
    static constexpr uint32_t TimerHorizon = 1000000;
    // The AI's Update runs when the low bits of the tick phase are clear: every 16th tick.
    static constexpr uint32_t UpdatePhaseMask = 0x0F;
    static constexpr uint32_t PhaseOffset = 100;
    // Which of the AI's timers.
    static constexpr uint32_t EventTimer = 0;
    static constexpr uint32_t MacroTimer = 1;
    // The animation that fades a dying NPC out, and the one that keeps it busy.
    static constexpr uint32_t FadeAnimation = 455;
    static constexpr uint32_t BusyAnimation = 412;
    // The order that turns the NPC a step at a time towards its target direction.
    static constexpr uint32_t TurnStepAction = 420;
    // Cries: pain and death, soldiers' and civilians' remarks, with their flags.
    static constexpr int32_t PainRemarkSoldier = 18;
    static constexpr int32_t DeathRemarkSoldier = 19;
    static constexpr int32_t PainRemarkCivilian = 24;
    static constexpr int32_t DeathRemarkCivilian = 26;
    static constexpr uint16_t CryRemarkFlags = 2;
    // The remark command's fields, and its flag that waits for the remark's end.
    static constexpr int32_t RemarkField = 19;
    static constexpr int32_t RemarkFlagsField = 20;
    static constexpr int32_t RemarkVariantField = 21;
    static constexpr int32_t WaitForRemarkFlag = 0x10;
    // The talk command's fields, the line a character says first and how near it walks.
    static constexpr int32_t TalkMessageField = 10;
    static constexpr int32_t TalkScriptIndexField = 11;
    static constexpr int32_t TalkCharacterField = 12;
    static constexpr int32_t SpeakFirstRemark = 8;
    static constexpr float TalkDistance = 50.0f;
    // Interactions: the kind an actor's act has, the flag that plans it in the slowed world, the
    // stop of an interrupted act, and the animations whose reach the acts walk within.
    static constexpr uint32_t ActorInteraction = 2;
    static constexpr uint16_t PlanFlag = 8;
    static constexpr uint32_t ActorInterrupt = 6;
    static constexpr float StrikeReach = 0.8f;
    static constexpr int32_t StrikeAnimation = 313;
    static constexpr int32_t BindAnimation = 390;
    static constexpr int32_t ChloroformAnimation = 392;
    static constexpr int32_t DisarmAnimation = 393;
    static constexpr int32_t LifeGaugeOffset = 12;
    // The overhead icons: talk (by the campaign side), the legal status marks, witnessed acts.
    static constexpr uint16_t TalkIcon = 270;
    static constexpr uint16_t TalkIconOtherSide = 340;
    static constexpr uint16_t WantedIcon = 284;
    static constexpr uint16_t ProtectedIcon = 285;
    static constexpr uint16_t WitnessIcon = 270;
    static constexpr uint32_t StatusRecord = 2;
    static constexpr uint32_t WitnessRecord = 3;
    static constexpr uint32_t TalkRecord = 4;
    static constexpr int32_t WantedStatus = 2;
    static constexpr int32_t ProtectedStatus = 3;
    // The detection lists the events read.
    static constexpr uint32_t HumansList = 0;
    static constexpr uint32_t BodiesList = 1;
    static constexpr uint32_t ObjectsList = 2;
    static constexpr uint32_t TargetsList = 3;

    // The human with the kind word of the derived class; the AI of that class from the factory.
    KTElementActorNPC(uint32_t kind, bool shown, KTAIClass aiClass);
    ~KTElementActorNPC() override;

    KTArtificialIntelligence& AI() { return *m_ai; }
    const KTArtificialIntelligence& AI() const { return *m_ai; }
    // The developer's AI view.
    void DrawAILog() override { m_ai->DrawLog(); }

    // ---- Element operations the NPC replaces ----
    void Display() override;
    // The NPC's record, then the AI's own, then the human's (the human's answer is the NPC's).
    bool Serialize(QFFile& file) override;
    // The mark countdown, the human's tick, the introduction of a body, then the AI's tick.
    bool Update() override;
    // After the human's data: the AI's two route values, the script class, the legal status and
    // the AI's post.
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;
    void Die(int32_t killerId, int32_t objectId) override;
    int32_t GetCommandClass(const KTSequenceElement& command) override;
    void GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA, uint32_t& maskB,
                                uint32_t& maskC) override;
    bool IsSleepingFromStart() const override;
    int32_t LegalStatus() const override { return legalStatus; }
    // The acts of player characters the NPC witnessed.
    void QueueInteraction(const KTAggressionEvent& act) override { interactionQueue.push_back(act); }
    const std::vector<KTAggressionEvent>* WitnessedActs() const override { return &interactionQueue; }

    // ---- Events, remarks and interactions (KTElementActorNPCEvents.cpp) ----
    void PrepareOverheadIcons(bool& skip) override;
    bool AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId) override;
    // The cursor of an interaction of that kind by the actor.
    void SetInteractionCursor(int32_t kind, int32_t actorId) override;
    bool Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags) override;
    void OnCommandEnded(KTSequenceElement& command) override;
    void HandleScriptMessage(KTSequenceElement& command) override;
    void ExecuteCommand(KTSequenceElement& command, int32_t type) override;
    int32_t RunAction(KTOrder* order) override;
    // The remark R has finished.
    void CommandHook41(int32_t remark) override;
    // The sound system's end of a speech is the end of the remark of that row.
    void OnSpeechEnded(uint16_t speechIndex) override { CommandHook41(speechIndex); }
    void OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId) override;
    void Heal(int32_t lifeGain, int32_t stunLoss) override;
    void PlayRemark(int32_t remark) override;
    void CryOut() override;
    void CheckRaisedWeapons() override;
    void OnSightGained(KTDetectable& record) override;
    void OnSightLost(KTDetectable& record) override;
    void OnNoiseStart(KTDetectable& record) override;
    void OnNoiseEnd(KTDetectable&) override {}

    // Stimuli handed at once to the AI's HandleEvent; its answer.
    bool SendElementStimulus(int32_t code, int32_t elementId);                           // source kind 3
    bool SendValueStimulus(int32_t code, int32_t value);                                 // source kind 5
    bool SendValueStimulus11(int32_t code, int32_t value);                               // source kind 11
    bool SendPerceptionStimulus(int32_t code, const KTPerception& perception) override;  // source kind 1
    // Every other NPC of the world that does not hold this one in its bodies list adds it.
    void IntroduceToAllNPCs();
    // Every other NPC drops this one from its bodies list.
    void RemoveFromAllNPCs();
    // Stops the current action without the AI hearing of its end.
    void StopActionQuietly();
    // A speak message is set, the NPC is not out of action, and it is not fleeing (but hiding).
    bool HasSpeakMessage() const;
    // The interaction queue: appended by the world, read by index (below the count), tidied.
    void QueueInteraction(int32_t firstId, int32_t secondId, uint32_t code, uint32_t value);
    KTAggressionEvent GetInteractionRecord(uint32_t index) const { return interactionQueue[index]; }
    void TidyInteractionQueue();
    // Alive, conscious, not tied and not carried: a blow or chloroform can reach it.
    bool CanBeStruck() const;
    // The cursor of the actor's held object over this NPC; NoPending leaves the choice to the
    // human.
    uint16_t InteractionCursor(const KTElementActorHuman& actor) const;
    // The life bar at the NPC's map point: a black back, the filled fraction in the colour and a
    // line of it at half strength.
    std::array<KTLifeGaugeBox, 3> LifeGaugeBoxes(float fraction, int32_t offset, uint8_t red, uint8_t green,
                                                 uint8_t blue) const;
    void DrawLifeGauge(float fraction, int32_t offset, uint8_t red, uint8_t green, uint8_t blue);
    // The icons the NPC shows over its head, by record of the shared table (0: none).
    void OverheadIcons(std::array<uint16_t, 5>& icons) const;

    // ---- The NPC's operations (83 to 89) ----
    bool HasCharacterType2() const override { return false; }
    virtual bool IsEscortable() const { return false; }
    virtual int32_t GetEscort() const { return -1; }
    virtual void SetEscort(int32_t /*escortId*/) {}
    virtual int32_t ReservedQuery87() const { return -1; }
    virtual void ReservedHook88() {}
    virtual void ReservedHook89() {}

    // ---- Further operations ----
    int32_t GetNPCCustomValue(uint32_t index) const;
    void SetNPCCustomValue(uint32_t index, int32_t value);
    void SetLegalStatus(int32_t status) { legalStatus = status; }
    void SetSpeakMessage(int32_t message);
    void SetSpeakMessageOnce(int32_t message);
    // The post becomes the current place and the sprite's direction.
    void SetPostHere();
    // Timer 1 (macro) runs until world time + ticks; timer 0 (event) too, keeping the substate
    // to return to.
    void StartAITimer(uint32_t ticks, uint32_t which);
    void ClearAITimerFlag(uint32_t which);
    // 0 while displayed, else the countdown (forced to the start while a PC hears the NPC).
    uint16_t GetMarkCountdown() override;
    void InitMarkCountdown() override { markCountdown = MarkCountdownStart; }
    void ResetPatrolBand();
    // In posture 4, in commands 42, 49, 50, 54 or 91, or playing the busy animation.
    bool IsBusy() const;
    // The soldiers' AI calls these; they do nothing.
    void ReservedHookA(int32_t) {}
    void ReservedHookB(int32_t) {}

    // The global counter that numbers the NPCs (never reset; wraps at 65536).
    static uint16_t NextNumber();

    // ---- The fields, in the order of the record's owner ----
    std::array<int32_t, CustomValueCount> customValues{};
    uint32_t postDirectionIndex = 0;
    QFGeoVector2D postDirection;
    KTMapPosition postPosition;
    uint16_t npcNumber = 0;
    uint8_t reintroduce = 0;
    uint32_t reservedA = 0;
    uint32_t reservedB = 0;
    uint32_t reservedC = 0;
    uint16_t markCountdown = 0;
    int32_t speakMessage = NoSpeakMessage;
    uint8_t speakOnce = 0;
    int32_t talkPartnerId = -1;
    KTNpcSightRecord sightRecord;
    int32_t legalStatus = 0;
    uint32_t reservedD = 0;
    std::vector<KTAggressionEvent> interactionQueue;  // kind = code, pc and victim = the two elements

    // The five picture layers' intensities (percent) this frame, scaled by the display value and
    // the dying fade, and the order to draw them in.
    void LayerIntensities(std::array<uint8_t, 5>& intensities, std::array<uint8_t, 5>& order);

protected:
    // A soldier taken out unawares by a player character while no soldier stands on alert (1
    // or 2): a companion of that character remarks on it.
    void RemarkOnTakenSoldier(int32_t pcId);
    // The body of a concrete NPC made from its profile (null: no graphics): the sprite, the
    // outline surface with the margin, the footprint, the placement and the sight range.
    void SetUpBody(const KTCharacterProfile* profile, uint16_t outlineMargin, float baseSightRange);
    // One picture layer (0 the current frame, 1 to 4 the trail) at an intensity, in a draw mode.
    virtual void DrawLayer(uint32_t layer, uint8_t intensity, uint32_t mode);

private:
    // The AI's part of the tick: Update on the NPC's phase, the timers and the held-back stimuli.
    void TickAI(uint32_t now);
    bool SendStimulus(KTStimulus& stimulus);

    std::unique_ptr<KTArtificialIntelligence> m_ai;
    int32_t m_frameSurface = -1;  // the draw manager's surface the layers are drawn into
};
