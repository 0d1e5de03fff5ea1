#pragma once
// The character the player leads: a human bound to a character record of the campaign, with a
// portrait in the interface, three sequence slots of prepared orders the player can launch
// later, and what the world, the interface and the scripts read of it (activated, highlighted,
// beam-me id, pending attack, seen soldiers, reinforcement countdown). Other elements are named
// by id; the slot sequences are the character's own until they run or are cleared.
//
// What it shows and says (its five-layer drawing, its tick, hits, death and voice lines) lives in
// KTElementActorPCDisplay.cpp; how it enters a mission and its savegame record in
// KTElementActorPCRecord.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/elements/KTElementActorHuman.h"

class KTBeamMePoint;
class KTCharacterProfile;
class KTEngine;
class KTFrameDictionary;
class KTSector;
class KTSequence;
class KTStateHuman;
struct KTRenderParams;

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
    // A savegame makes the carried objects again itself: its characters take none from the
    // campaign.
    enum class CampaignObjects : uint8_t { Take, Leave };
    void SetCharacter(KTStateHuman* record, KTEngine* world, bool notify,
                      CampaignObjects objects = CampaignObjects::Take);
    // The level's team loader: SetCharacter without a world.
    void BindCharacter(KTStateHuman* record) override { SetCharacter(record, nullptr, false); }
    // The objects the campaign keeps for the record, made in the world as this character's
    // inventory, in place of whatever the record carried before.
    void TakeCampaignObjects(KTEngine* world);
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
    bool SetSequenceSlotValues(uint32_t directCode, uint32_t slot, uint32_t value) override;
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
    // By character type: cops and feds side 1, hallicks side 2, all others side 0.
    int32_t GetSide() const override;
    bool CanReact() const override;
    bool MatchesClassMask(uint32_t mask) const override { return (mask & 1u) != 0; }
    int32_t GetSkillLevel2() const;
    int32_t GetSkillLevel0() const;

    // ---- Weapons, facing and perception (KTElementActorPCWeapons.cpp) ----
    // The order elements built here, and how far their aim points are raised for a weapon with
    // the scatter flag (its muzzle sits that much higher).
    static constexpr float ScatterAimRaise = 25.0f;
    // A PC that sees a soldier before the world's time passes this says nothing of it.
    static constexpr uint32_t QuietSightTime = 30;
    // The voice line of a soldier first seen.
    static constexpr int32_t SoldierSeenLine = 4;
    // The throw reach: this factor of the world's band value, tripled on the easiest level and
    // cut to 0.7 of it on the hardest.
    static constexpr float ThrowReach = 1.5f;
    // The held weapon used at the point (target -1 for none): a gun fires when the point lies
    // in its range and cone (true all the same when it does not), a raised throwable is thrown
    // (a grenade at most its range away, a knife only at a target). False with nothing held,
    // any other object, or a throwable not raised.
    bool OrderWeaponUse(const QFVector3& point, int32_t targetId);
    // The object used on the target (type 54: field 2 the target, 3 the object).
    bool OrderUseObject(int32_t targetId, int32_t objectId);
    // The target direction towards the point; false where the area or the animation forbids
    // turning.
    bool TryFaceTowards(const QFVector3& point);
    void FaceTowards(const QFVector3& point) override { TryFaceTowards(point); }
    // A gun in hand: taken from the inventory (49), raised with aim (51); without a gun the held
    // object is put away (50) and the answer is false.
    bool ReadyFirearm(bool aim);
    // The throw reach of the difficulty.
    static float ThrowReachFactor();
    // Whether a throw from the eyes reaches the point (slot 87), or the element's target point
    // (slot 86), with a free line.
    using KTElementActorHuman::CanThrowAt;
    using KTElementActorHuman::CanThrowTo;
    bool CanThrowTo(const QFVector3& point) const;
    bool CanThrowAt(KTWorldElement& target) const;
    // Soldiers seen are counted (a first sight after the quiet time is spoken of); the seen
    // and heard counters of what the character perceives go up and down.
    void OnSightGained(KTDetectable& record) override;
    void OnSightLost(KTDetectable& record) override;
    void OnNoiseStart(KTDetectable& record) override;
    void OnNoiseEnd(KTDetectable& record) override;

    // ---- Commands, inventory and experience (KTElementActorPCCommands.cpp) ----
    // A pending attack lasts while its target's stun meter stays at this or below.
    static constexpr uint32_t PendingStunLimit = 39;
    // The voice line of a movement's closing element.
    static constexpr int32_t MoveClosedLine = 3;
    // A skill level given by AdjustSkill is kept to this before the record keeps it to 5.
    static constexpr int32_t AdjustedSkillLimit = 7;
    // Upgrades raise skills below this level only.
    static constexpr uint32_t UpgradeLevelLimit = 7;
    // The menu text of an empty key or keycode removed.
    static constexpr int32_t EmptyKeyText = 416;
    // How long a scripted speech's text shows.
    static constexpr int32_t SpeechTextFrames = 100;
    // The fields of a scripted speech: its flags, line kind and line index (-1: any).
    static constexpr int32_t SpeechFlagsField = 20, SpeechKindField = 19, SpeechIndexField = 21;
    static constexpr int32_t SpeechWaitsFlag = 0x10, SpeechShowsTextFlag = 0x20;
    static constexpr uint32_t SpeechVoiceFlags = 4;
    bool ReceiveCommand(KTSequenceElement& command) override;
    void ExecuteCommand(KTSequenceElement& command, int32_t type) override;
    void GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA, uint32_t& maskB,
                                uint32_t& maskC) override;
    int32_t GetCommandClass(const KTSequenceElement& command) override;
    int32_t RunAction(KTOrder* order) override;
    void PlanHitReaction(KTSequenceElementDamage& command) override;
    bool CanExecuteCommand(const KTSequenceElement& command, bool distanceCheck) override;
    void OnCommandEnded(KTSequenceElement& command) override;
    bool AddInventoryObject(int32_t objectId, bool notify) override;
    bool RemoveInventoryAt(uint32_t index, bool notify) override;
    bool RemoveInventoryObject(int32_t objectId, bool notify) override;
    bool CanCollect(int32_t objectId) const override;
    // The object leaves the character (and its hands) for the receiver: a character's inventory
    // takes it, any other receiver only answers true.
    bool GiveObject(int32_t objectId, int32_t receiverId);
    void AwardPoints(int32_t skill, int32_t points) override;
    void AdjustSkill(int32_t skill, int32_t change) override;

    // ---- Display, portrait and voice (KTElementActorPCDisplay.cpp) ----
    // Voice line flags: 2 may interrupt the pause and a line still pending, 4 passes the pause
    // and the repeat test.
    static constexpr uint32_t VoiceInterrupts = 2;
    static constexpr uint32_t VoiceForced = 4;
    // After any character speaks, no line for this many world steps.
    static constexpr uint16_t VoicePauseSteps = 25;
    // A kind is not spoken again for this many drawn frames (the selection's longer).
    static constexpr uint16_t VoiceRepeatFrames = 75;
    static constexpr uint16_t SelectionRepeatFrames = 150;
    // The voice line kinds the character asks for itself.
    static constexpr uint16_t SelectedLine = 0, HitLine = 11, FallenLine = 12;
    static constexpr uint16_t BuddyHitLine = 13, BuddyDownLine = 14;
    // The fading animation, and how often the easiest difficulty heals a point.
    static constexpr uint32_t FadeAnimation = 455;
    static constexpr uint32_t RegenerationEvery = 100;
    // A companion remarks from closer than this.
    static constexpr float BuddyReach = 1000.0f;
    // The menu text of a fallen character, and what its death costs the campaign's score.
    static constexpr int32_t FallenText = 414;
    static constexpr int32_t FallenScore = 20;
    static constexpr int32_t SubtitleFrames = 100;
    // The selecting interaction and its cursor.
    static constexpr uint32_t SelectInteraction = 1;
    // The pending target's dotted line: squares of that half size every step, in that colour.
    static constexpr float PendingLineStep = 7.0f;
    static constexpr float PendingLineHalfSize = 2.0f;
    static constexpr uint16_t PendingLineColour = 0xF81F;

    // The records counted down, then the five layers in the sprite's order, the overhead icons
    // and the line to a pending target.
    void Display() override;
    // The sprite's history, the human's tick, then the easiest difficulty's healing.
    bool Update() override;
    KTSprite* GetSprite() override { return &sprite; }
    // The sprite's screen rectangle for the view; the outline request is cleared.
    void UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) override;
    // Kind 1 selects: a ready character not yet selected whose sprite the point hits.
    bool AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId) override;
    void SetInteractionCursor(int32_t kind, int32_t actorId) override;
    bool Interact(int32_t kind, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags) override;
    // The human's own death first (life, meter, awareness, perception, the carried body put
    // down), then the deselection, the buddy remark, the score and the subtitle.
    void Die(int32_t killerId, int32_t objectId) override;
    // A dead character takes no more; a blow shows on the life gauge and asks line 11 (12 when
    // it leaves no life); a knocked-out selected character is deselected.
    void OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId) override;
    void Heal(int32_t lifeGain, int32_t stunLoss) override;
    // The pause, repeat and voice level filters; a line spoken is played for this character.
    void PlayVoiceLine(int32_t kind, uint32_t flags, int32_t index) override;
    // The line of that kind ended (or never played): a speech command of it is done.
    void OnVoiceLineEnded(uint16_t kind);
    void CommandHook41(int32_t kind) override { OnVoiceLineEnded(static_cast<uint16_t>(kind)); }
    void OnSpeechEnded(uint16_t speechIndex) override { OnVoiceLineEnded(speechIndex); }
    // Whether the voice level speaks the kind (0 speaks none, above 8 every one).
    static bool VoiceLevelSpeaks(uint16_t level, uint16_t kind);
    // A companion near by remarks on this character: 13 (hit or killed an NPC) or 14 (down).
    void CallBuddyRemark(bool hitOrKilled);
    // The colour table of the current frame of the character's figure; null when the frame has
    // none (or there is no frame).
    KTFrameDictionary* GetFrameColourTable();
    // The portrait, through the interface.
    void ShowPortrait();
    void HidePortrait();
    bool IsPortraitVisible();
    // Whether a portrait is bound; its inventory's selection is cleared.
    bool IsPortraitIdle();
    void ShowSkillGaugeFor(int32_t actorId);
    void ShowSkillGauge(int32_t index);
    void ResetInventoryItemFlag(int32_t objectId);
    uint16_t GetFrameColorKey() const;

    // ---- Mission placement and the record (KTElementActorPCRecord.cpp) ----
    static constexpr uint16_t NoProjectionArea = 0xFFFF;
    static constexpr float ViewSize = 150.0f;
    // The team record's member placed at its point, bound, shown and started.
    void PrepareForMission(const KTBeamMePoint& point) override;
    // A record of the mission's "PRIS" chunk: a new character of the profile it names, placed and
    // started; null when the record cannot be read (with a warning). Its character record is
    // the character's own.
    static KTElementActorPC* LoadFromMission(QFFile& file);
    // The script flag and, when set, the class name; with scripts on the class is bound and its
    // "Initialize" runs. False when the file fails.
    static bool ReadScriptClass(QFFile& file, KTElementActorPC& pc);
    // The posture and stance of an initial action code.
    void SetInitialAction(uint32_t code);
    // The human's record, then the character's fields; false at the first that fails.
    bool Serialize(QFFile& file) override;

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
    // Where the pending target's dotted line starts, moved on by each frame's drawing.
    float pendingLinePhase = 0.0f;
    int32_t pendingWeaponId = -1;
    int32_t reinforcementCountdown = CountdownOff;
    KTSector* restZone = nullptr;
    uint32_t seenSoldiers = 0;
    uint32_t teamIndex = 0;
    // The character record of a character the mission file declares: its own.
    std::unique_ptr<KTStateHuman> ownRecord;

protected:
    // One layer of the figure at that alpha (0: nothing).
    virtual void DrawLayer(uint32_t layer, uint8_t alpha, KTRenderParams& params);
    // The dotted line from the character to its pending target, through the debug drawing.
    void DrawPendingTargetLine();

private:
    // False, with a warning, for an index past the three slots.
    bool CheckSlot(uint32_t slot) const;
    // Copies of a recorded sequence for a run; null when an element may not run.
    std::unique_ptr<KTSequence> CopyFollowUp(KTSequence& source);
    std::unique_ptr<KTSequence> CopyMain(KTSequence& source);
    bool RunDirect(uint32_t slot);
    bool RunRecorded(uint32_t slot);
    void PostSlotFailed(uint32_t slot);
    // The sprite's body of the profile: graphics, surfaces, footprint and placement.
    void SetUpBody(const KTCharacterProfile* profile);
    int32_t m_frameSurface = -1;  // the draw manager's surface the layers are drawn into
};
