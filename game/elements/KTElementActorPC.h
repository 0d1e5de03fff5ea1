#pragma once
// The character the player leads: a human bound to a character record of the campaign, with a
// portrait in the interface, three sequence slots of prepared orders the player can launch
// later, and what the world, the interface and the scripts read of it (activated, highlighted,
// beam-me id, pending attack, seen soldiers, reinforcement countdown). Other elements are named
// by id; the slot sequences are the character's own until they run or are cleared.
//
// Until its own display lands it draws as the plain player character did (KTPlainFigure).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTPlainElementFactory.h"

class KTEngine;
class KTSector;
class KTSequence;
class KTStateHuman;

// A voice line spoken lately: its kind and the frames since.
struct KTVoiceRecord {
    uint16_t kind = 0;
    uint16_t frames = 0;
};

// What a slot holds when it is a direct order rather than recorded sequences.
namespace KTSlotCode {
constexpr uint32_t None = 0;
constexpr uint32_t StopWithFlag = 1;  // the current action interrupted, its flag set
constexpr uint32_t Stop = 2;
constexpr uint32_t Interaction = 3;  // the slot's target takes an interaction
}  // namespace KTSlotCode

class KTElementActorPC : public KTElementActorHuman {
public:
    static constexpr const char* ClassName = "KTElementActorPC";
    static constexpr uint32_t SlotCount = 3;
    static constexpr uint32_t NoValue = 0xFFFFFFFF;
    static constexpr uint32_t NoBeamMeId = 0xFFFF;
    static constexpr uint16_t NoVoiceLine = 0xFFFF;
    static constexpr int32_t CountdownOff = -1;
    // The sequence element types the slots hold and add.
    static constexpr int32_t WalkType = 32;
    static constexpr int32_t WalkWithFollowUpType = 33;
    static constexpr int32_t StandUpType = 46;
    static constexpr int32_t CrouchType = 48;
    static constexpr int32_t ClosingType = 98;
    // A direct interaction: mode 2 at (0, 0); the flag word 8 asks first with 1, then with 8.
    static constexpr int32_t InteractionMode = 2;
    static constexpr uint16_t TwoStepFlags = 8;
    static constexpr uint16_t FirstStepFlags = 1;
    // The animation operation 26 asks about.
    static constexpr int32_t ReservedAnimation = 19;
    // The three outline colours.
    static constexpr uint8_t OutlineRed = 165, OutlineGreen = 255, OutlineBlue = 82;

    KTElementActorPC();
    ~KTElementActorPC() override;

    // ---- Binding ----
    // The record becomes the character's (not owned): its portrait is taken from the interface
    // in its inactive look, the sprite loads the profile's graphics, the held object is cleared,
    // the campaign's carried objects are handed over; with a world the character joins it, and
    // with notify the NPCs hear of it.
    void SetCharacter(KTStateHuman* record, KTEngine* world, bool notify);
    // The level's team loader: SetCharacter without a world.
    void BindCharacter(KTStateHuman* record) override { SetCharacter(record, nullptr, false); }
    // Not out of action and activated.
    bool IsReady() const override;
    bool OutOfAction() const override;
    void SetHighlighted(bool on);
    bool IsHighlighted() const { return highlighted != 0; }
    // Stores the flag and posts element command 11 (set) or 12 (cleared) about the character.
    void SetActivated(bool on) override;
    bool IsActivated() const override { return activated != 0; }

    // ---- The sequence slots (0 to 2; another index is refused with a warning) ----
    // The slot takes both sequences (owned from now on; the ones it held are deleted unless they
    // are the ones given again) and the value; its direct code and running flag are cleared.
    bool SetSequenceSlot(KTSequence* main, KTSequence* followUp, uint32_t slot, uint32_t value);
    // The slot cleared, then the direct code and the value stored.
    bool SetSequenceSlotValues(uint32_t directCode, uint32_t slot, uint32_t value);
    // A direct interaction with the target element (by id) and its flag word.
    bool SetSlotInteraction(uint32_t slot, int32_t targetId, uint16_t flagWord, uint32_t value);
    void ClearSequenceSlot(uint32_t slot) override;
    // Slots after the index move down by one; slot 2 is left empty (value -1).
    void ShiftSequenceSlots(uint32_t slot) override;
    // A direct order, or copies of the recorded sequences started (the slot's own deleted). When
    // it cannot run, element command 2 (value: the slot) is posted and the slot is kept: false.
    bool RunSlot(uint32_t slot) override;
    bool SlotInUse(uint32_t slot) const override;
    // A crouched character's walk ends standing: a type-46 element after the walk's sequence,
    // or after its first element's follow-up when that is a walk with one (made when missing).
    void AddClosingStep(KTSequence& sequence);

    // ---- What the world asks ----
    void SetReinforcementCountdown(int32_t steps) override { reinforcementCountdown = steps; }
    bool TickReinforcementCountdown() override;
    bool HasReservedElement() const override { return reservedElementId >= 0; }
    void ClearPendingTarget() override;
    bool HasPendingTarget() const override { return pendingTargetId >= 0; }
    void SetTeamIndex(int32_t index) override { teamIndex = static_cast<uint32_t>(index); }
    KTStateHuman* CharacterRecord() const override { return character; }
    void TurnFacingBy(int32_t steps) override;

    // ---- The operations the character replaces ----
    // Not read from the level.
    bool LoadFromLevel(QFFile&, KTEngine&) override { return true; }
    bool ReservedQuery26() const;
    int32_t GetMaxHealth() const override;
    // Until the character's own command test lands, it takes every command it is given.
    bool CanExecuteCommand(const KTSequenceElement&, bool) override { return true; }
    // By character type: cops and feds side 1, hallicks side 2, all others side 0.
    int32_t GetSide() const override;
    bool CanReact() const override;
    bool MatchesClassMask(uint32_t mask) const override { return (mask & 1u) != 0; }
    int32_t GetSkillLevel2() const;
    int32_t GetSkillLevel0() const;
    // A human, an object or a target the character sees is shown while any character sees it
    // (its seen counter). The rest of perception comes with the character's weapons and facing.
    void OnSightGained(KTDetectable& record) override;
    void OnSightLost(KTDetectable& record) override;
    void OnNoiseStart(KTDetectable&) override {}
    void OnNoiseEnd(KTDetectable&) override {}

    // ---- Drawing, as the plain player character ----
    void Display() override { m_figure.Display(); }
    bool Update() override;
    KTSprite* GetSprite() override { return m_figure.Sprite(); }
    void UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) override;

    // ---- The fields ----
    uint8_t activated = 1;
    uint8_t highlighted = 0;
    std::array<uint16_t, SlotCount> slotRunning{};
    std::array<std::unique_ptr<KTSequence>, SlotCount> slotMain;
    std::array<std::unique_ptr<KTSequence>, SlotCount> slotFollowUp;
    std::array<uint32_t, SlotCount> slotCode{};
    std::array<uint32_t, SlotCount> slotValue{NoValue, NoValue, NoValue};
    std::array<int32_t, SlotCount> slotTarget{-1, -1, -1};
    std::array<uint16_t, SlotCount> slotFlags{};
    uint16_t lastVoiceLine = NoVoiceLine;
    std::vector<KTVoiceRecord> voiceRecords;
    uint32_t afterImageCounter = 0;
    QFGeoPoint2D afterImagePoint;
    int32_t reservedElementId = -1;
    int32_t pendingTargetId = -1;
    int32_t pendingWeaponId = -1;
    int32_t reinforcementCountdown = CountdownOff;
    KTSector* restZone = nullptr;
    uint32_t seenSoldiers = 0;
    uint32_t teamIndex = 0;

private:
    // False, with a warning, for an index past the three slots.
    bool CheckSlot(uint32_t slot) const;
    // Copies of a recorded sequence for a run; null when an element may not run.
    std::unique_ptr<KTSequence> CopyFollowUp(KTSequence& source);
    std::unique_ptr<KTSequence> CopyMain(KTSequence& source);
    bool RunDirect(uint32_t slot);
    bool RunRecorded(uint32_t slot);
    void PostSlotFailed(uint32_t slot);

    KTPlainFigure m_figure;
};
