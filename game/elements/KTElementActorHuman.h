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
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTPerception.h"

class KTDoor;
class KTElementActorHuman;
class KTElementActorNPC;
class KTCharacterProfile;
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
constexpr int32_t Ammunition = 3;  // a reload's other object
constexpr int32_t TargetElement = 4;
constexpr int32_t TargetLocation = 5;
constexpr int32_t Flag = 6;
constexpr int32_t Direction = 7;
constexpr int32_t Duration = 9;
constexpr int32_t Message = 10;  // a script message and its two arguments after it
constexpr int32_t Location = 13;
constexpr int32_t Door = 32;  // the door's index in the grid's gate table
}  // namespace KTCommandField

// The point a fire or a throw aims at (the command's field 5), on the floor.
inline QFGeoPoint2D TargetPointOf(const KTSequenceElement& command)
{
    const QFVector3 at = KTSequenceElementGeneric::VectorOf(command, KTCommandField::TargetLocation);
    return QFGeoPoint2D(at.x, at.y);
}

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
    // The noise source is the human's own under its saved id too.
    void SetSavedId(int32_t id) override;

    // ---- Element and actor operations the human replaces ----
    // Stun recovery, the aware flag, the actor's tick, then what the human perceives.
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
    // The body's footprint: the grid's human extent about the point, and the path graph's size
    // class of that extent for the searches; the placement recomputed, the height offset set and
    // the previous position made the current one.
    void SetUpFootprint();
    // The body of a character of the profile: its figure's graphics (none for a profile naming no
    // figure), the outline's surface (the frame's width and the margin) and the footprint.
    void SetUpFigure(const KTCharacterProfile* profile, uint16_t outlineMargin);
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
    // The current walk's motion chosen again for its new style, its way points relabelled.
    void RestyleWalk(KTSequenceElement& command);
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
    // The held object dropped near the human; with stop the current action stops too
    // (KTElementActorHumanInventory.cpp).
    virtual void ScatterHeldObject(bool stop);
    // The carried body put down: on the carrier's point (keep place), else ahead of it.
    void DropCarriedBody(bool keepPlace = false);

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
    // The profile's signed bonus with the object that GetSkillValue adds; 0 without one.
    int32_t GetSkillModifier(const KTObjectProfile& object) const;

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
    // ---- The inventory (KTElementActorHumanInventory.cpp): the record's carried ids ----
    uint32_t GetInventoryCount() const;
    // The carried object at the index (below the count), -1 past it.
    int32_t GetInventoryObject(uint32_t index) const;
    // The first carried object of the type and subtype (0: any); with flag bit 0 only one with
    // rounds left or with ammunition of its subtype carried beside it. -1 for none.
    int32_t FindInventoryObject(int32_t type, int32_t subtype, uint32_t flags) const;
    bool HasInventoryObject(int32_t objectId) const;
    // The hands emptied when they hold that object.
    void DropHeldObjectIf(int32_t objectId);
    // Every carried object dropped near the human, or gone with it when it vanishes and is not
    // in a hand.
    virtual void ScatterInventory();
    // ---- end of the inventory ----

    // ---- Stun meter ----
    // SetStunMeter with the meter moved by the change.
    void AddStun(int32_t change, int32_t sourceId);
    // An NPC that sleeps unconscious from the start keeps its meter; the NPC class answers.
    virtual bool IsSleepingFromStart() const { return false; }

    // ---- The human's operations (slots 43 to 82) ----
    virtual void PlanHitReaction(KTSequenceElementDamage& command);
    virtual bool IsOffGuard() const { return false; }
    // Slot 81: a soldier that can join a fight; every other human answers false.
    virtual bool IsReadyToFight() const { return false; }
    virtual int32_t GetMaxHealth() const { return 100; }
    virtual uint16_t ReservedValue46() const { return 0; }
    virtual uint16_t ReservedValue47() const { return 0; }
    virtual void AwardPoints(int32_t /*skill*/, int32_t /*points*/) {}
    virtual void AdjustSkill(int32_t /*skill*/, int32_t /*change*/) {}
    virtual void ReservedHook50() {}
    bool IsFlaggedCharacter() const override;
    // The reach test of the command, with or without the distance check.
    virtual bool CanExecuteCommand(const KTSequenceElement& command, bool distanceCheck);
    // A blow: life lost, the stun gained (more on a human with little life left), a PC's
    // aggression booked against an NPC; a dead human takes no further hits.
    virtual void OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId, int32_t weaponId);
    // Life gained (kept between 0 and the maximum) and the meter lowered on the record alone.
    virtual void Heal(int32_t lifeGain, int32_t stunLoss);
    // The inventory's slots (KTElementActorHumanInventory.cpp): the object appended and owned,
    // or let go and taken out; the flag is the player character's.
    virtual bool AddInventoryObject(int32_t objectId, bool notify);
    virtual bool RemoveInventoryAt(uint32_t index, bool notify);
    virtual bool RemoveInventoryObject(int32_t objectId, bool notify);
    virtual bool CanCollect(int32_t /*objectId*/) const { return true; }
    virtual void PlayRemark(int32_t /*remark*/) {}
    void PlayVoiceLine(int32_t /*kind*/, uint32_t /*flags*/, int32_t /*index*/) override {}
    int32_t GetSide() const override = 0;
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
    // Fires the held weapon at the element (KTElementActorHumanPerception.cpp).
    virtual bool UseWeaponOn(int32_t targetId);
    virtual void Shoot(const QFVector3& aim, bool spread);
    virtual void CryOut() {}
    virtual void CheckRaisedWeapons() {}
    virtual void OnSightGained(KTDetectable& record) = 0;
    virtual void OnSightLost(KTDetectable& record) = 0;
    virtual void OnNoiseStart(KTDetectable& record) = 0;
    virtual void OnNoiseEnd(KTDetectable& record) = 0;
    bool IsEngaged() const override { return false; }
    virtual bool CanReact() const { return false; }
    bool MatchesClassMask(uint32_t mask) const override = 0;

    // ---- Firing ----
    // How the human can fire crouched at an element or a place; 2 when it can stay crouched
    // (KTElementActorHumanPerception.cpp).
    virtual int32_t CanFireCrouchedAt(int32_t targetId, const QFGeoPoint2D& location);

    // ---- Sight, hearing, line of fire and hit chance (KTElementActorHumanPerception.cpp) ----
    // A y difference on the map times this is a true distance (the inverse of GroundFactor).
    static constexpr float SightYFactor = 1.2207745f;
    static constexpr float BaseSightRange = 300.0f;
    // The single sight and fire tests reach this far.
    static constexpr float TestReach = 300.0f;
    // Squared: within this a shot needs no hit roll, the weapon's damage applies at once.
    static constexpr float PointBlank2 = 2500.0f;
    // A sight level rises by visibility x LevelGainPerVisibility + LevelGainBase a tick.
    static constexpr float LevelGainPerVisibility = 500.0f;
    static constexpr int32_t LevelGainBase = 200;
    // A missed shot's aim point moves this far across the line of fire.
    static constexpr float MissScatter = 20.0f;
    static constexpr float BulletSpeed = 150.0f;
    // The lists: 0 humans to watch, 1 bodies, 2 objects, 3 targets, 4 never filled.
    static constexpr uint32_t WatchList = 0, BodyList = 1, ObjectList = 2, TargetList = 3;
    // Appends a record (level 0, flags clear); a body already in list 1 is not added twice once
    // it was introduced. A list past the five takes nothing.
    bool AddDetectable(int32_t elementId, uint32_t list) override;
    bool IsInCategoryList(int32_t elementId, uint32_t list) const;
    // Removes the element's first record; false when there was none.
    bool RemoveFromCategoryList(int32_t elementId, uint32_t list) override;
    // The element's first record in the list, or null.
    KTDetectable* FindDetectable(int32_t elementId, uint32_t list);
    // The element of record index of list 0; -1 past its end.
    int32_t GetCategoryListEntry(uint32_t index) const;
    // The seen and heard flags and the level of every record of list 0 cleared.
    void ClearDetectionFlags();
    // The element is looked at anew: it enters list 0 as newly seen (the value is the asker's
    // and read by nobody).
    void RequestReaction(int32_t elementId, int32_t value);
    // The tick's update of the five lists: levels, seen and lost, heard and ended, each told to
    // the On... operations. Force runs it on a human that is not aware (all is lost).
    void UpdatePerception(bool force);
    // How well the point is seen from the eyes, 0 to 1, the sight range scaled by rangeFactor;
    // wideOpen lifts the limit of the half plane behind the human.
    float ComputeVisibility(const QFVector3& point, float rangeFactor, bool wideOpen) const;
    // The light factor of this human as a target: 0.3 in darkness to 1.5 in full light, 1.5
    // once it is seen.
    float GetLightFactor(bool alreadySeen) const;
    float GetVisibilityOf(const KTDetectable& record) const;
    // A clear sight line to the element's aiming point within 300.
    bool CanSeeElement(KTWorldElement& element) const;
    // A clear line of fire: close by the line alone, else ahead of the human within 300.
    bool CanHitElement(KTWorldElement& element) override;
    // A clear sight line to the element's floor point (raised by 10) within 300.
    bool TestLineToElement(KTWorldElement& element) const;
    // 300, 450 for a PC; a human that is not a civilian adds 50 per sight point.
    void ComputeRange();
    bool HearsNoiseOf(const KTElementActorHuman& source, float bonus) const;
    // A stimulus at the map point and height of that kind, heard within its range.
    bool CanHearStimulus(const QFGeoPoint2D& point, float height, uint32_t kind, float range) const;
    bool CanHearStimulus(const KTPerception& stimulus) const override
    {
        return CanHearStimulus(stimulus.position, stimulus.height, stimulus.kind, stimulus.range);
    }
    float HearingBonus() const { return 0.0f; }
    // What the observer takes the held object for: 0 nothing threatening, 2 a gun, 4 a club;
    // brass knuckles out of their blow do not threaten an observer on duty or wondering.
    int32_t GetHeldWeaponClass(const KTElementActorNPC& observer) const;
    bool CanAimAt(const QFVector3& point) const;
    bool CanAimAtElement(KTWorldElement& element) const;
    // 1 standing or 2 crouched: where the muzzle has a clear line to the point.
    uint16_t ChooseFiringPosture(const QFVector3& point) const;
    uint16_t ChooseFiringPostureFor(KTWorldElement& element) const;
    // Percent from the weapon's hit table by the distance's share of its range and the skill.
    int32_t HitChance(const KTObjectProfile& weapon, float distance, bool targetCrouched) const;
    // The aim point moved for a miss.
    void ScatterAimPoint(QFVector3& aim) const;
    // One projectile of a shot: a bullet fired by this human leaves the muzzle with the
    // velocity and flies in the running world.
    virtual void FireBullet(const QFVector3& muzzle, const QFVector3& velocity);
    // ---- end of sight, hearing, line of fire and hit chance ----

    // ---- The NPC's needs: death and the overhead icons ----
    // Death and the overhead icons are the human's (below); the NPC replaces both.
    // Shows a record (0 to 5) of the shared overhead-icon table with that picture.
    virtual void ShowOverheadIcon(uint32_t record, uint16_t icon);

    // ---- Action running (KTElementActorHumanActions.cpp) ----
    // One tick of the order's action: the human's own codes; the others go to the actor.
    int32_t RunAction(KTOrder* order) override;
    // What the actions do with objects (KTElementActorHumanInventory.cpp): the hands take the
    // object (-1 empties them); an object collected from the map (its id, -1 when refused), used
    // up by pieces, put down at the feet, thrown at a point or an element, or scattered near.
    virtual void SetHeldObject(int32_t objectId);
    virtual int32_t CollectObject(int32_t objectId);
    virtual void UseUpObject(int32_t objectId, int32_t pieces);
    virtual int32_t PutDownObject(int32_t objectId);
    virtual void ThrowObject(int32_t objectId, const QFVector3& target);
    virtual void ThrowObjectAt(int32_t objectId, int32_t targetId);
    virtual void ScatterObject(int32_t objectId);
    // What the actions read and write of an object: its carrier (-1 for none) and its rounds.
    virtual int32_t ObjectOwner(int32_t objectId) const;
    virtual int32_t ObjectCount(int32_t objectId) const;
    // The element's own count (an object's) stays reachable beside the count of a carried one.
    using KTElement::SetObjectCount;
    virtual void SetObjectCount(int32_t objectId, int32_t count);
    // A weapon's stun and knockback values of a blow; the object table names no column for
    // them yet, so a blow stuns and pushes nobody.
    virtual float WeaponStunValue(const KTObjectProfile& /*weapon*/) const { return 0.0f; }
    virtual float WeaponKnockbackValue(const KTObjectProfile& /*weapon*/) const { return 0.0f; }
    // The order whose partner object was collected: an upgrade keeps no owner when collected,
    // so the collect runs once per action rather than on every later tick. Not saved.
    int32_t collectedOrder = -1;
    // The stand-up order that began kneeling: a player character does not tell it. Not saved.
    int32_t riseFromKneelOrder = -1;

private:
    // The parts of RunAction: the target direction towards a map point (y weighted), the turn
    // of code 26, a reload's ammunition, the collect test of the partner object, firing, a
    // blow, a throw and a door.
    void FacePoint(const QFGeoPoint2D& point, float yWeight);
    int32_t RunTurn(KTOrder& order, bool first);
    void Reload(int32_t weaponId, int32_t ammunitionId);
    bool CollectInReach(int32_t objectId);
    int32_t RunFire(KTOrder& order, bool first, bool crouched);
    int32_t RunStrike(KTOrder& order, bool first);
    int32_t RunThrow(KTOrder& order, bool first, bool crouched);
    int32_t RunDoor(KTOrder& order, bool first, bool open);
    // The motion mode of a stop: a movement's final facing taken on the first tick.
    uint32_t ArrivalMode(const KTOrder& order, bool first);

    // ---- Actions on other characters, falls and carried bodies (KTElementActorHumanOnOthers.cpp) ----
    int32_t RunActionOnOthers(KTOrder& order, bool first);
    int32_t RunKnockdown(KTOrder& order, bool first);
    // One tick of a knocked-down body's slide: its motion step, while nothing blocks it.
    void SlideStep();
    int32_t RunLift(KTOrder& order, bool first);
    int32_t RunCarryWalk(KTOrder& order, bool first);
    int32_t RunTie(KTOrder& order, bool first);
    int32_t RunChloroform(KTOrder& order, bool first);
    int32_t RunHandcuff(KTOrder& order, bool first);
    int32_t RunTreat(KTOrder& order, bool first);
    int32_t RunBribe(KTOrder& order);
    int32_t RunFaceEachOther(bool first);
    // The carried body moves, turns and steps its animation with the carrier.
    void CarriedBodyFollows();
    // A player character's award for the held object: its skill and experience.
    void AwardForHeldObject();

public:
    // Whether the action code is one of the actions on others, falls and carried bodies.
    static bool IsActionOnOthers(int32_t code);
    // Every standing NPC and PC but the excluded one that the human's motion runs into, close
    // ahead of it in its area, is bumped: a small blow from the excluded human.
    void BumpBystanders(int32_t excludedId);
    // ---- end of action running ----

    // ---- What the world's queries and pairing read (the world's queries and stimuli) ----
    // The line and radius queries find a human at its body point.
    bool GetQueryPoint3D(QFVector3& out) const override
    {
        GetPosition3D(out);
        return true;
    }
    void SetIntroduced() override { introduced = 1; }
    bool IsPaired() const override { return paired != 0; }
    void SetPaired(bool on) override { paired = on ? 1 : 0; }
    void ClearGateFlag() override { gateFlag = 0; }
    // ---- end of what the world's queries read ----

    // ---- What the world's developer overlays read ----
    bool GetBodyPoints(QFVector3& target, QFVector3& eye, QFVector3& anchor) const override
    {
        GetTargetPoint3D(target);
        GetEyePosition(eye);
        GetFrameAnchorPoint(anchor, PostureHeight);
        return true;
    }
    bool GetNoiseSource(QFGeoPoint2D& point, uint16_t& radius) const override
    {
        point = noiseSource.position;
        radius = noiseSource.radius;
        return true;
    }
    // ---- end of what the overlays read ----

    // ---- The soldier's and the civilian's needs: an overhead icon at a frame ----
    // Shows a record of the shared overhead-icon table with that picture at that frame of it.
    virtual void ShowOverheadIconFrame(uint32_t record, uint16_t icon, uint16_t frame);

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

    // ---- Hits, damage, death and the interactions a human takes ----
    // (KTElementActorHumanDamage.cpp)
    static constexpr uint16_t HitReactionTicks = 5;
    // The meter's floor while the human may not wake through the meter falling.
    static constexpr int32_t HeldStunFloor = 30;
    static constexpr int32_t MaxStunMeter = 300;
    // The interaction kind of an acting character.
    static constexpr uint32_t ActorInteraction = 2;
    // The distance a character heals from.
    static constexpr float TreatDistance = 20.0f;
    // The stun stars' icons, by the meter: 13 below 20, 12 below 40, ..., 9 from 80.
    static constexpr uint16_t StunStarsIcon = 9;
    static constexpr uint32_t StunStarsFrames = 10;
    // Life and meter to 0, nothing perceived, a carried body put down; a soldier's killer
    // remarks, a PC that killed a soldier speaks.
    virtual void Die(int32_t killerId, int32_t objectId);
    // The meter set (0 to 300; never below 30 while escorted or lying bound or carried); a
    // human that wakes or is knocked out by it restarts its idle.
    void SetStunMeter(int32_t value, int32_t sourceId);
    // The perception brought up to date at once, as a knock-out and a death ask.
    void ForcePerceptionUpdate();
    bool AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId) override;
    // The cursor of an interaction from the actor over this human (a plaster, a body to take up).
    virtual void SetInteractionCursor(int32_t kind, int32_t actorId);
    bool Interact(int32_t kind, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags) override;
    // The overhead icons shared by every drawn element: a hidden flag, an icon and its frame.
    struct OverheadIcon {
        uint8_t hidden = 1;
        uint16_t icon = 0;
        uint32_t frame = 0;
    };
    static constexpr uint32_t OverheadIconCount = 6;
    static std::array<OverheadIcon, OverheadIconCount>& OverheadIcons();
    // The human's icons: the stun stars of an unconscious human not lying flat. skip: nothing
    // is drawn.
    virtual void PrepareOverheadIcons(bool& skip);
    // Operation 6: the table hidden, filled by PrepareOverheadIcons and, unless skipped, drawn
    // from above the eyes.
    void DrawOverheadIcons();
    // The shown records' pictures (resource picture by icon, state by frame), in record order,
    // each centred on the point's x and stacked upwards from its y (map coordinates), cut to
    // the scene's view and shaded onto the screen. The objects draw theirs the same way.
    static void DrawOverheadIconStack(const QFGeoPoint2D& bottom);
    static constexpr float OverheadIconsRaise = 15.0f;  // the stack's start above the eyes
    static constexpr float OverheadIconsGap = 3.0f;     // between two pictures of the stack
    static constexpr int32_t ScreenSurface = 0;
    // The pictures' pure blue halves what lies under it.
    static constexpr uint16_t OverheadIconsMarker = 0x1F;
    static constexpr uint16_t OverheadIconsPercent = 50;
    // ---- end of hits and damage ----

    // ---- The record, posture and placement (KTElementActorHumanRecord.cpp) ----
    // An NPC is heard three times as far.
    static constexpr float NpcNoiseFactor = 3.0f;
    // The 36-byte image of the noise source in the record.
    static constexpr uint32_t NoiseImageSize = 36;
    void RecomputePlacement() override { UpdatePlacement(); }
    // The actor's record first, then the human's own fields; false at the first part that
    // fails, the rest left as it was.
    bool Serialize(QFFile& file) override;
    // The noise source at the human's place, its radius by stance, posture and ground.
    void UpdateNoiseSource();
    // The posture change, then the world pairs a human that comes to lie (5 or 8) with the lying
    // humans near it, or re-pairs those near one that gets up.
    void SetPosture(uint16_t posture) override;
    // The repulsive shape sized by posture and pairing, at the human's place.
    void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>& lines,
                      const KTPlacementElement& mover) override;
    // The gate flag set while the human lies on a gate of kind 1 (unless it is set already).
    void MarkIfOnGate() override;
    // Bound to a passage, or on an area whose flags lock a position (0x2000).
    bool IsPositionLocked() const;
    bool CanLeaveArea() const;
    bool IsInFallAnimation() const;
    // The held object put away: inactive, and the hands empty.
    void ReleaseHeldObject();
    // A gun or club in hand follows the human's placement and animation, after each action tick.
    virtual void FollowCarrier();
    // Where the human leaves its passage or lift, and which way it then faces.
    struct ExitPlacement {
        QFGeoPoint2D point;
        uint16_t layer = 0;
        KTSector* area = nullptr;
        int32_t direction = 0;
    };
    void GetExitPlacement(ExitPlacement& out) const;
    // The distance from the map point to the anchor of the animation's frame in the current
    // direction; 0 when the sprite lacks the animation.
    float GetAnchorDistance(uint32_t animation) const;
    float GetMoveSpeed() const override;
    // Layer and area; a PC's carried body takes them too.
    void SetArea(uint16_t floor, KTSector* area) override;
    void AdjustCommandFlags(KTSequenceElement& command) override;
    // ---- end of the record and placement ----
};
