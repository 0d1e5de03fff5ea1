#pragma once
// The armed non-player character of the mission's "EVIL" chunk: gangsters, cops, feds and the
// other fighters. It is made from a row of the soldiers' table (life, skills, figure), carries
// the objects its record lists, takes its side and class bits from its character type, and
// keeps an attention meter that fills while a player character it can see notices it, showing
// above its head. A player character that kills it with a weapon, or drugs it, earns the
// weapon's experience. Other elements are named by id.

#include <cstdint>
#include <memory>

#include "game/data/KTCharacterProfile.h"
#include "game/elements/KTElementActorNPC.h"

class KTEngine;
class KTObjectProfile;
class KTSoldierProfile;
class KTStateHuman;

class KTElementActorSoldier : public KTElementActorNPC {
public:
    static constexpr const char* ClassName = "KTElementActorSoldier";
    // The attention meter: it rises by the noticing character's charisma level + 1 a tick up to
    // FastUntil, then by 1 a tick to Full, where it stays.
    static constexpr uint32_t FastUntil = 140;
    static constexpr uint32_t Full = 201;
    // The meter's pictures: filling (frame meter / 20), and full (frame by the attitude).
    static constexpr uint16_t FillingPicture = 343;
    static constexpr uint16_t FullPicture = 344;
    static constexpr uint16_t EngagedPicture = 285;
    static constexpr uint32_t AttitudeCount = 6;
    // The outline colour, and how much wider than the frame the outline surface is.
    static constexpr uint8_t OutlineRed = 115, OutlineGreen = 40, OutlineBlue = 203;
    static constexpr uint16_t OutlineMargin = 4;
    // An EVIL record's object entry with this id ends the entry.
    static constexpr uint32_t NoObject = 0xFFFFFFFF;
    // Chloroform sends a soldier to sleep: the drugging earns the object's experience.
    static constexpr uint32_t DruggingSubtype = 19;
    // The sight range before perception adds the profile's share.
    static constexpr float BaseSightRange = 300.0f;
    // The overhead icon record of the attention meter.
    static constexpr uint32_t AttentionRecord = 1;
    // Carried tied: out of reach of a reaction, as tied.
    static constexpr uint16_t CarriedTiedPosture = 11;

    explicit KTElementActorSoldier(bool shown = false);
    ~KTElementActorSoldier() override;

    // ---- Binding ----
    // The profile becomes the soldier's: a character record of its own with the profile's life
    // and skills, the outline colours, the sprite's graphics, the surfaces and the footprint;
    // with a world the soldier joins it. The idle action is not started.
    void InitFromProfile(const KTSoldierProfile* soldierProfile, KTEngine* world);
    const KTSoldierProfile* Profile() const { return profile; }
    void SetHighlightColours();

    // ---- Element operations the soldier replaces ----
    // The profile id, the NPC's part, 4 bytes not used, the carried objects and the attitude;
    // then the level's idle action starts.
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;
    // The meter and the noticing character, then the NPC's record.
    bool Serialize(QFFile& file) override;
    // The attention meter, the legal status of a calm soldier drawn into a fight, then the NPC.
    bool Update() override;
    void PrepareOverheadIcons(bool& skip) override;
    bool AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId) override;
    bool Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags) override;
    int32_t RunAction(KTOrder* order) override;
    // The NPC's death; a player character that killed it with a gun, club or throwable earns
    // the weapon's experience.
    void Die(int32_t killerId, int32_t weaponId) override;
    void GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA, uint32_t& maskB,
                                uint32_t& maskC) override;
    int32_t GetCommandClass(const KTSequenceElement& command) override;

    // ---- Human operations the soldier replaces ----
    bool IsOffGuard() const override;
    // Alive, conscious, neither lying bound nor carried, on the map, and calm, seeking or
    // fighting.
    bool IsReadyToFight() const override;
    int32_t GetMaxHealth() const override;
    // A hit passed to the NPC; a player character that drugs it to sleep earns the experience.
    void OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId) override;
    void Heal(int32_t lifeGain, int32_t stunLoss) override;
    // By character type: gangsters (and no type) side 0, hallicks side 2, all others side 1.
    int32_t GetSide() const override;
    void SetMoveMark(const QFGeoPoint2D&) override {}
    bool IsEngaged() const override;
    bool CanReact() const override;
    // Gangsters answer to bit 3, hallicks to bit 2, every other type to bit 4.
    bool MatchesClassMask(uint32_t mask) const override;
    bool HasCharacterType2() const override;

    // ---- The soldier's own operations ----
    // Slot 90 (the script's SetEscortable reaches it; its answer is not used) and slot 91.
    int32_t GetSkillLevel2() const;
    int32_t GetSkillLevel0() const;
    // A player character perceives the soldier: the one of the larger rank of those noticing it
    // in this tick (the later one on equal ranks) counts. Ignored out of action or off duty.
    void NoteThreat(int32_t pcId);
    // The first carried firearm in hand, else the first club; then the plain idle. Nothing
    // without either.
    void TakeWeaponInHand();
    KTCharacterType CharacterType() const;

    // ---- The fields ----
    uint32_t attitude = 0;
    const KTSoldierProfile* profile = nullptr;  // a row of the profile tables, not owned
    uint32_t attentionMeter = 0;
    int32_t noticingId = -1;  // the player character noted in this tick

private:
    // A carried object of the level record: made, placed with the soldier and taken into its
    // inventory; its level byte and, for keys, its count value kept. False when the world
    // cannot take it.
    bool AddLevelObject(const KTObjectProfile& object, uint8_t levelByte, uint32_t count, KTEngine& world);
    // The player character of that id earns the object's experience (its skill and points).
    static void AwardTo(int32_t pcId, const KTObjectProfile* object);
    void UpdateAttentionMeter();

    std::unique_ptr<KTStateHuman> m_record;
};
