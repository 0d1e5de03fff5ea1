#pragma once
// The base of every character of a mission: NPCs (civilians and soldiers) and player
// characters. Beside the actor it keeps a character record (life, stun meter, carried objects,
// skills), one object in the hands, five lists of what it perceives, a noise source, a
// repulsive shape, and the link to the human it carries or that carries it. Those links and the
// held object are element ids resolved through the world for each call.
//
// The human turns commands into orders itself: its requirement masks, planners and movement
// animation tables (KTElementActorHumanTables.cpp), its command execution
// (KTElementActorHumanCommands.cpp), and its body geometry (KTElementActorHumanGeometry.cpp).
// The human is abstract: the concrete classes give the display, the side and the class mask.

#include <array>
#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/elements/KTDetectable.h"
#include "game/elements/KTElementActor.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTRepulsivePoint.h"

class KTDoor;
class KTElementActorHuman;
class KTObjectProfile;
class KTSequenceElementDamage;
class KTSequenceElementMovement;
class KTStateHuman;

// Where the human's noise comes from: a place, a kind and a radius.
struct KTNoiseSource {
    static constexpr uint32_t HumanKind = 2;
    KTMapPosition position;
    uint32_t kind = HumanKind;
    uint16_t radius = 0;
    uint32_t areaIndex = 0;
    int32_t ownerId = -1;  // the human making the noise
};

// The numbered fields of a generic command that the human reads.
namespace KTCommandField {
constexpr int32_t ThrowTarget = 0;  // the element a throw aims at
constexpr int32_t Item = 1;         // the object to throw or pick up
constexpr int32_t Object = 2;
constexpr int32_t TargetElement = 4;
constexpr int32_t TargetLocation = 5;
constexpr int32_t Flag = 6;
constexpr int32_t Direction = 7;
constexpr int32_t Duration = 9;
constexpr int32_t Location = 13;
constexpr int32_t Door = 32;  // the door's index in the grid's gate table
}  // namespace KTCommandField

// The postures of a human (the sprite's placement holds the current one).
namespace KTHumanPosture {
constexpr uint16_t None = 0;
constexpr uint16_t Standing = 1;
constexpr uint16_t Crouched = 2;
constexpr uint16_t Resting = 3;  // 15 rests too
constexpr uint16_t Falling = 4;  // knocked down
constexpr uint16_t Unconscious = 5;
constexpr uint16_t Tied = 6;
constexpr uint16_t Handcuffed = 7;
constexpr uint16_t Dead = 8;
// 9 to 12: carried, the carried forms of 5, 8, 6 and 7.
constexpr uint16_t Carrying = 13;  // a body
constexpr uint16_t FiringFromCrouch = 14;
constexpr uint16_t Kneeling = 16;
// The postures on the ground.
constexpr bool IsOnGround(uint32_t posture) { return posture >= 5 && posture <= 12; }
}  // namespace KTHumanPosture

class KTElementActorHuman : public KTElementActor {
public:
    static constexpr const char* ClassName = "KTElementActorHuman";
    static constexpr uint32_t DetectionListCount = 5;
    static constexpr float RepulsionInner = 10.0f;
    static constexpr float RepulsionRing = 15.0f;
    static constexpr float ContactRadius = 10.0f;
    // The stun meter falls by one every this many world ticks, the element id spreading the
    // humans over them.
    static constexpr uint32_t StunRecoveryEvery = 30;
    // The y weight of the 16-step directions on the map.
    static constexpr float GroundFactor = 0.81915206f;
    // The height callers pass to GetFrameAnchorPoint to get the posture's height.
    static constexpr float PostureHeight = -666.0f;

    KTElementActorHuman(uint32_t kind, bool shown);
    ~KTElementActorHuman() override;

    // ---- Element and actor operations the human replaces ----
    // Stun recovery, the aware flag, then the actor's tick.
    bool Update() override;
    bool IsMoving() const override;
    bool IsDead() const override;
    bool IsUnconscious() const override;
    KTLevelActor* CarriedElement() const override;
    bool IsCarried() const override { return captorId >= 0; }
    bool HoldsObject(const KTObjectProfile* object) const override;
    uint16_t GetPosture() const override { return Posture(); }
    KTSector* GetCurrentSector() const override { return m_placement.sector; }
    uint8_t GetStance() const override { return static_cast<uint8_t>(stance); }
    // The current area's corner byte: the level's corner records give it no outline of its own.
    bool OnCorneredArea() const;
    // The current area is a building.
    bool InBuilding() const;
    // A carrier: it carries this human and the gate flag clears. Null: the captor lets go and
    // this human turns the way the captor faces.
    void SetCaptor(KTElementActorHuman* carrier);

    // ---- Commands (KTElementActorHumanCommands.cpp) ----
    void ExecuteCommand(KTSequenceElement& command, int32_t type) override;
    bool ReceiveCommand(KTSequenceElement& command) override;
    int32_t GetCommandClass(const KTSequenceElement& command) override;
    void SetMovementStyle(bool run, bool crouch);
    // The parts of ExecuteCommand.
    void ExecuteIdle(KTSequenceElement& command, int32_t code);
    void ExecuteDoor(KTSequenceElement& command, int32_t code);
    void ExecuteFire(KTSequenceElement& command);
    void ExecuteDamage(KTSequenceElement& command, int32_t code);
    void ExecuteDirectionalDamage(KTSequenceElementDamage& command);
    // In postures 6, 7, 11 or 12, unconscious, dead or held by a captor.
    bool IsOutOfAction() const;
    // The turn of a knock-down: towards the grenade of a hit, the attacker of a plain hit, or
    // against the flight of the weapon of a hit from a direction.
    void TurnFromHit(const KTSequenceElementDamage& command);
    // Until objects and carried bodies are built, a fall leaves the hands and the body as they
    // are.
    virtual void ScatterHeldObject(bool /*stop*/) {}
    virtual void DropCarriedBody() {}

    // ---- Preparation and movement animations (KTElementActorHumanTables.cpp) ----
    void GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA, uint32_t& maskB,
                                uint32_t& maskC) override;
    bool PlanCommandA(uint32_t mask, KTSequenceElement& command) override;
    bool PlanCommandB(uint32_t mask, KTSequenceElement& command) override;
    bool PlanCommandC(uint32_t mask, KTSequenceElement& command) override;
    int32_t SelectAnimationA(const KTSequenceElement& command) override;
    int32_t SelectAnimationB(const KTSequenceElement& command) override;
    int32_t SelectAnimationC(const KTSequenceElement& command) override;

    // ---- Geometry (KTElementActorHumanGeometry.cpp) ----
    // Where others aim at this human.
    virtual void GetTargetPoint3D(QFVector3& out) const;
    // The body point used as a line end.
    void GetPosition3D(QFVector3& out) const;
    // Where the human sees from in that posture (0: the current one).
    void GetEyePosition(QFVector3& out, uint16_t posture = 0) const;
    // A point near the ground, for the weapon cone test.
    void GetLowTargetPoint(QFVector3& out) const;
    // The hand point of an animation in a direction, at the height of a posture. False (out
    // left at the map point) when the sprite lacks the animation.
    bool GetAnchorPoint(QFVector3& out, int32_t direction, uint32_t animation, uint16_t posture) const;
    // The hand point of the current frame; a height below 0 takes the current posture's.
    void GetFrameAnchorPoint(QFVector3& out, float height) const;
    float GetThrowRange(const KTObjectProfile& object, bool useSkillLevel) const;
    float GetWeaponDamage(const KTObjectProfile& object) const;
    // Whether a throw of the object at the element can start and reach it.
    bool CanThrowAt(const KTObjectProfile& object, const KTElement& target) const;
    bool CanThrowTo(const KTObjectProfile& object, const QFVector3& point) const;
    // The point, or the point on the throw range in the same direction; then CanThrowTo there.
    bool ClampThrowTarget(QFVector3& out, const KTObjectProfile& object, const QFVector3& point) const;
    // Frees a door this human was working and idles a partner, then the actor's end.
    void OnCommandEnded(KTSequenceElement& command) override;
    // The unit vector of the sprite's direction, y weighted by GroundFactor.
    QFGeoVector2D GetFacingVector() const;
    // The character's level with the object's skill, never below 0.
    virtual int32_t GetSkillValue(const KTObjectProfile& object) const;

    // ---- Reading commands ----
    // The door of field 32; null when the field names no door.
    static KTDoor* CommandDoor(const KTSequenceElement& command);
    // The other human of an interaction (a derived command's value, else its target element).
    static int32_t PartnerOf(const KTSequenceElement& command);
    // A human of the running world by id; null for none or another kind of element.
    static KTElementActorHuman* FindHuman(int32_t id);

    // ---- The held object and the carried objects ----
    // The held object's element and its profile; null for none.
    KTElement* HeldObject() const;
    const KTObjectProfile* HeldProfile() const;
    // The held profile's type and subtype; Nix (0) with nothing held.
    int32_t HeldType() const;
    int32_t HeldSubtype() const;
    // A gun or club in hand.
    bool HoldsWeapon() const;
    // The first carried object of that profile, -1 for none.
    int32_t FindInventoryByProfile(const KTObjectProfile* profile) const;

    // ---- Stun meter ----
    // Moves the meter by the change (never below 0); the record keeps its unconscious flag.
    void AddStun(int32_t change, int32_t sourceId);
    // An NPC that sleeps unconscious from the start keeps its meter; the NPC class answers.
    virtual bool IsSleepingFromStart() const { return false; }

    // ---- The human's operations (slots 43 to 82) ----
    virtual void PlanHitReaction(KTSequenceElementDamage& command);
    virtual bool IsOffGuard() const { return false; }
    virtual int32_t GetMaxHealth() const { return 100; }
    virtual uint16_t ReservedValue46() const { return 0; }
    virtual uint16_t ReservedValue47() const { return 0; }
    virtual void AwardPoints(int32_t /*skill*/, int32_t /*points*/) {}
    virtual void AdjustSkill(int32_t /*skill*/, int32_t /*change*/) {}
    virtual void ReservedHook50() {}
    virtual bool IsFlaggedCharacter() const;
    // The reach test of the command, with or without the distance check.
    virtual bool CanExecuteCommand(const KTSequenceElement& command, bool distanceCheck);
    // Until damage is built, a hit changes nothing here.
    virtual void OnHit(int32_t /*lifeDamage*/, int32_t /*stunDamage*/, int32_t /*attackerId*/,
                       int32_t /*weaponId*/)
    {
    }
    virtual void Heal(int32_t /*lifeGain*/, int32_t /*stunLoss*/) {}
    virtual bool AddInventoryObject(int32_t /*objectId*/, bool /*notify*/) { return false; }
    virtual bool RemoveInventoryAt(uint32_t /*index*/, bool /*notify*/) { return false; }
    virtual bool RemoveInventoryObject(int32_t /*objectId*/, bool /*notify*/) { return false; }
    virtual bool CanCollect(int32_t /*objectId*/) const { return true; }
    virtual void PlayRemark(int32_t /*remark*/) {}
    virtual void PlayVoiceLine(int32_t /*kind*/, uint32_t /*flags*/, int32_t /*index*/) {}
    virtual int32_t GetSide() const = 0;
    virtual bool ReservedQuery62() const { return false; }
    virtual int32_t ReservedQuery63() const { return 0; }
    virtual int32_t ReservedQuery64() const { return 0; }
    virtual void ReservedHook65() {}
    virtual void ReservedHook66() {}
    virtual void ReservedHook67() {}
    virtual void ReservedHook68() {}
    virtual void ReservedHook69() {}
    virtual int32_t ReservedQuery70() const { return 0; }
    virtual void SetMoveMark(const QFGeoPoint2D& /*point*/) {}
    // Until sight and fire are built, the human neither uses a weapon nor shoots.
    virtual bool UseWeaponOn(int32_t /*targetId*/) { return false; }
    virtual void Shoot(const QFVector3& /*aim*/, bool /*spread*/) {}
    virtual void CryOut() {}
    virtual void CheckRaisedWeapons() {}
    virtual void OnSightGained(KTDetectable& record) = 0;
    virtual void OnSightLost(KTDetectable& record) = 0;
    virtual void OnNoiseStart(KTDetectable& record) = 0;
    virtual void OnNoiseEnd(KTDetectable& record) = 0;
    virtual bool IsEngaged() const { return false; }
    virtual bool CanReact() const { return false; }
    virtual bool MatchesClassMask(uint32_t mask) const = 0;

    // ---- Firing ----
    // How the human can fire crouched at an element or a place; 2 when it can stay crouched.
    // Until sight is built, it always can.
    virtual int32_t CanFireCrouchedAt(int32_t /*targetId*/, const QFGeoPoint2D& /*location*/) { return 2; }

    // ---- The NPC's needs: death and the overhead icons ----
    // Until hits and death are built, a death and the overhead icons do nothing here; the NPC
    // replaces both.
    virtual void Die(int32_t /*killerId*/, int32_t /*objectId*/) {}
    virtual void PrepareOverheadIcons(bool& /*skip*/) {}
    // Shows a record (0 to 5) of the shared overhead-icon table with that picture.
    virtual void ShowOverheadIcon(uint32_t /*record*/, uint16_t /*icon*/) {}

    // ---- The soldier's and the civilian's needs: an overhead icon at a frame ----
    // Shows a record of the shared overhead-icon table with that picture at that frame of it.
    // Until the table is built, the picture goes to ShowOverheadIcon and the frame is dropped.
    virtual void ShowOverheadIconFrame(uint32_t record, uint16_t icon, uint16_t /*frame*/)
    {
        ShowOverheadIcon(record, icon);
    }

    // ---- The fields, in the order of the record ----
    std::vector<int32_t> sequenceReferences;  // ids of the referring sequence elements
    KTNoiseSource noiseSource;
    QFGeoBoundingBox2D noiseBox;
    uint8_t invisible = 0;
    uint8_t introduced = 0;
    std::array<std::vector<KTDetectable>, DetectionListCount> detections;
    KTStateHuman* character = nullptr;  // bound by the concrete class; not owned
    int32_t captorId = -1;
    int32_t carriedBodyId = -1;
    int32_t heldObjectId = -1;
    KTRepulsivePoint repulsiveShape;
    uint8_t paired = 0;
    uint16_t hitReactionCounter = 0;
    uint8_t initialAction = 0;
    uint8_t reserved = 0;
    uint32_t aware = 1;
    float sightRange = 0.0f;
};
