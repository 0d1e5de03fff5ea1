#pragma once
// The non-player character that does not fight, of the mission's "CIVI" chunk: men, women, old
// men, children, reporters. It is made from a row of the civilians' table and a few flags of its
// record, and a player character may lead it away (escort), talk to it, or bribe it. An escorted
// civilian follows its escort on its own; a reporter's photograph briefly lights up whoever
// stands in front of it. Other elements are named by id.

#include <cstdint>
#include <memory>

#include "game/app/KTCodes.h"
#include "game/elements/KTElementActorNPC.h"

class KTCharacterProfile;
class KTEngine;
class KTStateHuman;

class KTElementActorCivilian : public KTElementActorNPC {
public:
    static constexpr const char* ClassName = "KTElementActorCivilian";
    // The outline colour, and how much wider than the frame the outline surface is.
    static constexpr uint8_t OutlineRed = 0, OutlineGreen = 190, OutlineBlue = 255;
    static constexpr uint16_t OutlineMargin = 6;
    static constexpr float BaseSightRange = 300.0f;
    // An escorted civilian standing still follows once its escort is farther than this
    // (squared), or in another sector, but not from beyond the second.
    static constexpr float FollowBeyondSquared = 13310.0f;
    static constexpr float FollowWithinSquared = 9e10f;
    static constexpr float FollowDistance = 100.0f;
    static constexpr uint32_t FollowFlags = 512;
    // The photograph: the pose (an action and the animation it plays), the frame of the flash
    // and the frame that ends it; the onlookers lit for that many ticks within that distance and
    // four steps of the civilian's facing.
    static constexpr int32_t PhotographAction = 633;
    static constexpr int32_t PoseAnimation = 425;
    static constexpr uint32_t FlashFrame = 10;
    static constexpr uint32_t PoseEndFrame = 15;
    static constexpr int32_t FlashTicks = 3;
    static constexpr float FlashReach = 300.0f;
    static constexpr int32_t FlashSteps = 4;
    // The stance while posing, and the command the photograph comes with.
    static constexpr int32_t PoseStance = 15;
    static constexpr int32_t PhotographCommand = static_cast<int32_t>(ActorCommand::NpcAct76);
    static constexpr int32_t OwnClassCommand = static_cast<int32_t>(ActorCommand::CivilianAct117);
    // The escort line's dot advances this far along the line each frame.
    static constexpr float EscortLineStep = 10.0f;
    // The dot itself: a square of that half size in that colour.
    static constexpr float EscortDotHalfSize = 2.0f;
    static constexpr uint16_t EscortDotColour = 0xABCD;
    static constexpr uint16_t EscortPicture = 313;
    static constexpr uint32_t EscortRecord = 5;
    // A bribe is paid in pieces: 6 less the skill value below 5, else 1.
    static constexpr int32_t BribePrice(int32_t skill) { return skill < 5 ? 6 - skill : 1; }

    explicit KTElementActorCivilian(bool shown = false);
    ~KTElementActorCivilian() override;

    // ---- Binding ----
    // The profile becomes the civilian's: a character record of its own, the sprite's graphics,
    // the surfaces, the footprint and the sight range; the level's idle starts; with a world the
    // civilian joins it.
    void InitFromProfile(const KTCharacterProfile* civilianProfile, KTEngine* world);
    const KTCharacterProfile* Profile() const { return profile; }

    // ---- Element operations the civilian replaces ----
    // The profile id, the NPC's part and the four flag bytes; then the level's idle starts.
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;
    // The civilian's fields, then the NPC's record.
    bool Serialize(QFFile& file) override;
    void PrepareOverheadIcons(bool& skip) override;
    bool AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId) override;
    void SetInteractionCursor(int32_t kind, int32_t actorId) override;
    bool Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags) override;
    void ExecuteCommand(KTSequenceElement& command, int32_t type) override;
    void GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA, uint32_t& maskB,
                                uint32_t& maskC) override;
    int32_t GetCommandClass(const KTSequenceElement& command) override;
    int32_t RunAction(KTOrder* order) override;
    // No longer escortable; the escort link stays.
    void Die(int32_t killerId, int32_t objectId) override;

    // ---- Human and NPC operations the civilian replaces ----
    int32_t GetSide() const override { return 1; }
    bool MatchesClassMask(uint32_t mask) const override { return (mask & 0x2u) != 0; }
    bool IsEscortable() const override { return escortable != 0; }
    int32_t GetEscort() const override { return escortId; }
    // The AI's change of escort: no event.
    void SetEscort(int32_t newEscortId) override { SetEscort(newEscortId, false); }
    // With notify, the AI hears of an escort that starts (event 22) or ends (23); a change from
    // one escort to another sends nothing.
    void SetEscort(int32_t newEscortId, bool notify);
    void SetEscortable(bool on) { escortable = on ? 1 : 0; }

    // ---- The photograph ----
    // Every other actor within reach in front of the civilian is lit for a few ticks.
    void FlashOnlookers();

    // ---- The fields ----
    const KTCharacterProfile* profile = nullptr;  // a row of the profile tables, not owned
    uint32_t talkValue = 0;
    uint32_t talkFlag = 0;  // a player character of side 1 may talk to the civilian
    uint8_t escortable = 0;
    int32_t escortId = -1;
    uint8_t raisesAlarm = 0;  // the civilians' AI calls the soldiers near it
    float escortLinePhase = 0.0f;

private:
    // The three interactions and whether their conditions hold for the player character (the
    // hit test apart).
    enum class Offer { None, Bribe, Escort, Talk };
    Offer OfferTo(const KTElementActorHuman& pc) const;
    // Neither dead nor unconscious, neither tied nor carried tied, and held by nobody.
    bool CanBeApproached() const;
    bool HitsSprite(const QFGeoPoint2D& point);
    // The walk of the player character to the civilian, followed by its command of that type
    // with the civilian as its value.
    void WalkUpFor(int32_t pcId, int32_t commandType);
    // An escorted civilian standing still starts after its escort when it is far enough.
    void FollowEscort();

    std::unique_ptr<KTStateHuman> m_record;
};
