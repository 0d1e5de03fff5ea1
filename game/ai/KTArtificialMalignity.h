#pragma once
// The soldiers' AI: on top of the shared duty, a soldier draws or puts away its gun at its post,
// switches to its alert route once it is stirred, feels a hostility toward each player character
// and one toward every other enemy, calls the soldiers round it to look where it found a body,
// takes cover, checks its line of fire, throws and picks up grenades, rates the places round it
// for a better position, goes for the objects it wants and closes in on an enemy through the
// entrances of its area. The events of the calm states, the fight's decisions and the search
// plan build on these (SearchPosition and AttackWith are their seams here). Elements are named by
// id; cover points and seek points are the level's, which outlive every soldier.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/ai/KTArtificialIntelligenceBase.h"

class KTCoverPoint;
class KTElementActorSoldier;
class KTSeekPoint;
class KTWaypointSpot;

// The substates the soldiers' own operations enter or test.
namespace KTAISubstate {
constexpr int32_t DefaultGoToPost = 8;
constexpr int32_t DefaultGoToRoute = 10;
constexpr int32_t DefaultEnRoute = 14;
constexpr int32_t DefaultShowingOrHidingFirearm = 20;
constexpr int32_t WonderingHeardStepsReactionTime = 24;
constexpr int32_t WonderingWatching = 25;
constexpr int32_t WonderingLooking1 = 26;
constexpr int32_t WonderingLooking2 = 27;
constexpr int32_t WonderingLooking3 = 28;
constexpr int32_t WonderingHesitatingCornice = 36;
constexpr int32_t SeekingSeekPoint = 40;
constexpr int32_t SeekingSeekPointWatching = 41;
constexpr int32_t SeekingBodyReactionTime = 42;
constexpr int32_t SeekingBody = 43;
constexpr int32_t SeekingBodyLookingDeadBody = 44;
constexpr int32_t SeekingBodyAwakeningSleeper = 45;
constexpr int32_t SeekingJustWatching = 46;
constexpr int32_t SeekingAlertReactionTime = 47;
constexpr int32_t SeekingFriendInTroubleReactionTime = 48;
constexpr int32_t SeekingRunningToFarEndOfCornice = 49;
constexpr int32_t SeekingRunningToNearEndOfCornice = 50;
constexpr int32_t SeekingInterceptingOnCornice = 51;
constexpr int32_t SeekingTakingObject = 52;
constexpr int32_t SeekingBrokenAquariumReactionTime = 53;
constexpr int32_t SeekingBrokenAquarium = 54;
constexpr int32_t SeekingBrokenAquariumWatching = 55;
constexpr int32_t SeekingSurroundingEnemy = 56;
constexpr int32_t AttackingReactionTimeRunning = 61;
constexpr int32_t AttackingShooting = 62;
constexpr int32_t AttackingShootingPause = 63;
constexpr int32_t AttackingLoading = 64;
constexpr int32_t AttackingChargingClub = 67;
constexpr int32_t AttackingGuardWaitingClub = 68;
constexpr int32_t AttackingHittingClub = 69;
constexpr int32_t AttackingHittingFirearm = 70;
constexpr int32_t AttackingRunningToCover = 71;
constexpr int32_t AttackingCovering = 72;
constexpr int32_t AttackingShootingFromCover = 73;
constexpr int32_t AttackingShootingFromCoverPause = 74;
constexpr int32_t AttackingLeavingCover = 75;
constexpr int32_t AttackingWaitingFriendInLineOfFire = 76;
constexpr int32_t AttackingLaunchingGrenade = 77;
constexpr int32_t AttackingApproachingCornice = 78;
constexpr int32_t AttackingWaitingCornice = 79;
constexpr int32_t AttackingApproaching = 80;
constexpr int32_t AttackingGrenadeAlertReactionTime = 81;
constexpr int32_t AttackingGrenadeAlertRunning = 82;
constexpr int32_t AttackingGrenadeAlertCovering = 83;
constexpr int32_t AttackingGrenadeAlertLeavingCover = 84;
constexpr int32_t AttackingGrenadeAlertLeavingCoverTurn = 85;
constexpr int32_t AttackingGrenadeAlertApproaching = 86;
constexpr int32_t AttackingGrenadeAlertTaking = 87;
constexpr int32_t AttackingGrenadeAlertThrowing = 88;
constexpr int32_t AttackingReactionTimeCivilianToKill = 89;
constexpr int32_t AttackingRunningToBetterPosition = 90;
constexpr int32_t AttackingRunningToBetterPositionTurn = 91;
constexpr int32_t AttackingTakingObject = 92;
constexpr int32_t AttackingDummyBehaviour = 93;
constexpr int32_t MenacingArrestingEnemy = 96;
constexpr int32_t MenacingArrestedEnemy = 97;
constexpr int32_t FleeingLookingHorrified = 100;
constexpr int32_t FleeingRunForHelp = 105;
constexpr int32_t FleeingAlerting = 106;
constexpr int32_t FleeingRunToGetNewWeapons = 108;
constexpr int32_t SurrenderingHandsUp = 111;
}  // namespace KTAISubstate

// The soldiers' attitudes (the script's SetAttitude, the level's EVIL record).
namespace KTSoldierAttitude {
constexpr int32_t Passive = 0;
constexpr int32_t Guard = 1;
constexpr int32_t Aggressive = 2;
constexpr int32_t Alarmist = 3;
constexpr int32_t Coward = 4;
constexpr int32_t Vengeful = 5;
}  // namespace KTSoldierAttitude

// The decisions taken at the end of a reaction time (none: 0).
namespace KTSoldierDecision {
constexpr int32_t None = 0;
constexpr int32_t ApproachCornice = 10;
constexpr int32_t Attack = 11;
constexpr int32_t HandsUp = 12;
constexpr int32_t RunForHelp = 13;
constexpr int32_t Ignore = 14;
constexpr int32_t Flee = 15;
}  // namespace KTSoldierDecision

// The fight's weapon modes: ChooseWeapon's and those DecideAttack adds (8, 9, 16).
namespace KTWeaponMode {
constexpr int32_t DrawGun = 1;
constexpr int32_t DrawClub = 2;
constexpr int32_t Shoot = 3;
constexpr int32_t Menace = 4;
constexpr int32_t Load = 5;
constexpr int32_t UseClub = 6;
constexpr int32_t NoWeapon = 7;
constexpr int32_t RunToCover = 8;
constexpr int32_t LeaveCover = 9;
constexpr int32_t BetterPosition = 16;
}  // namespace KTWeaponMode

// What HasCapability is asked.
namespace KTSoldierCapability {
constexpr uint32_t Fights = 0;
constexpr uint32_t Attacks = 1;
constexpr uint32_t Any = 2;
constexpr uint32_t RunsForHelp = 3;
constexpr uint32_t Flees = 4;
constexpr uint32_t ChasesLostEnemy = 5;
constexpr uint32_t Never = 6;
constexpr uint32_t TakesEvent = 7;
constexpr uint32_t ShowsGun = 8;
constexpr uint32_t Last = 8;
}  // namespace KTSoldierCapability

class KTArtificialMalignity : public KTArtificialIntelligenceBase {
public:
    static constexpr const char* ClassName = MalignityName;
    static constexpr uint32_t HostilitySlots = 5;
    // The saved plan's numbers of the own points and of no point, and the saved cover index of
    // none.
    static constexpr uint32_t OwnPointANumber = 1111;
    static constexpr uint32_t OwnPointBNumber = 2222;
    static constexpr uint32_t NoPointNumber = 6666;
    static constexpr uint16_t NoCoverIndex = 666;
    // The priority of a grenade called out, above every other event.
    static constexpr uint16_t GrenadePriority = 666;

    struct HostilitySlot {
        int32_t level = 0;
        int32_t pc = -1;
    };
    // A kind of object the soldier wants: its profile's type and subtype.
    struct WantedKind {
        int32_t type = 0;
        int32_t subtype = 0;
        bool operator==(const WantedKind&) const = default;
    };

    explicit KTArtificialMalignity(KTElementActorNPC& npc);
    ~KTArtificialMalignity() override;

    // ---- The AI's operations ----
    // Not on post or route, armed fight over: unless the gun is drawn or put away first, the
    // shared duty.
    void ResumeDuty(uint16_t argument) override;
    // Logged, the alert route once, the cover let go, the actor script told, the alert level by
    // the state, the woken flag.
    void SetState(int32_t newState, int32_t newSubstate) override;
    // The first duty at the level's start (see the .cpp for its steps).
    void Start() override;
    // Facing the target at the reaction time, an enemy near on a cornice, and a walk that
    // stalled sent again (every fourth call).
    void Update(uint32_t phase) override;
    // The fight's goal: a target in sight fought (or run from, by the attitude), else duty.
    void RefreshGoalPoint() override;
    bool StopsAfterMacro() override { return false; }
    void ReservedHook10() override {}
    void ReservedHook11(int32_t /*a*/, int32_t /*b*/) override {}

    // ---- The soldier's small operations ----
    // The gun shown at the post when the attitude and the post's action ask for it, else put
    // away; true when an action started (the soldier is then in DefaultShowingOrHidingFirearm).
    bool ShowOrHideFirearm();
    bool HasCapability(uint32_t capability) const;
    // The priority of the event being handled, by its code; codes without one leave it.
    void SetEventPriority(const KTStimulus& stimulus);
    static uint16_t EventPriorityOf(int32_t event);
    void LaunchHalfTimer(uint32_t ticks) { LaunchTimer(ticks / 2); }
    // The soldier element's attitude, which is the AI's; 0 for an owner that is no soldier.
    int32_t Attitude() const;
    void SetAttitude(int32_t value);

    // ---- Hostility ----
    // A slot for each of the first HostilitySlots player characters of the world, levels 0.
    void InitHostility();
    int32_t GetHostility(int32_t element) const;
    // Only ever raised; a player character without a slot changes nothing.
    void RaiseHostility(int32_t element, int32_t level);

    // ---- Calls between soldiers ----
    // CALL-LOOKTHERE to the calm soldiers nearer than the radius.
    void CallLookThere(const KTMapPosition& point, uint16_t radius);
    // The answer to a CALL-ALERT by the attitude; true when the soldier starts a search.
    bool ReactToLookThere(const KTStimulus& stimulus);
    void WatchPoint(const KTMapPosition& point);

    // ---- Cover ----
    // The nearest free cover point under 200 on the soldier's side of the target that protects
    // against it; null for none.
    KTCoverPoint* FindCoverPoint() const;
    // The held cover point let go, and the new one (if any) taken.
    void SetCoverPoint(KTCoverPoint* cover);

    // ---- Line of fire, grenades, cornices, hostages ----
    // No civilian or soldier of the shooter's side on the line to the element.
    bool HasClearShot(int32_t element) const;
    bool TryThrowGrenade();
    bool TryTakeGrenade(int32_t grenade);
    // CALL-GRENADE to every soldier within the grenade's blast, this one too.
    void SpreadGrenadeWarning(int32_t grenade);
    bool IsEnemyNearOnCornice() const;
    bool AttackNearestVisible();
    // The element attacked with the weapon ChooseWeapon gives (KTArtificialMalignityFight.cpp).
    virtual void AttackWith(int32_t element);

    // ---- Better position ----
    void CollectCandidatePositions(std::vector<KTMapPosition>& out) const;
    int32_t RatePosition(const KTMapPosition& position, const KTMapPosition& own) const;
    bool FindBetterPosition(KTMapPosition& out) const;

    // ---- Wanted objects ----
    void RemoveCarriedFromWishList(std::vector<WantedKind>& list) const;
    bool GoTakeWantedObject();
    KTWaypointSpot* FindPlaceOfWantedObject() const;

    // ---- Surrounding the enemy ----
    void SearchSector();

    // ---- Events of the calm states (KTArtificialMalignityEvents.cpp) ----
    bool HandleProgressEvent(const KTStimulus& stimulus);
    bool HandleSetbackEvent(const KTStimulus& stimulus);
    bool HandlePerceptionEvent(const KTStimulus& stimulus);
    void ReactToSeenEnemy(int32_t enemy);
    void ReactToNoise(const KTStimulus& stimulus);
    void ReactToBody(int32_t body);
    void ReactToFriendInTrouble(int32_t comrade, const KTMapPosition& position);
    void ReactToBrokenAquarium(int32_t aquarium);
    void ReactToObject(int32_t object);
    // Once per soldier, to its hide point; false without one (the point (0, 0)).
    bool RunForHelp(const KTMapPosition& position);
    void ExamineBody(int32_t body);
    // The next queued body still out of action, examined; false for none.
    bool ExamineNextBody();
    void HandleUnreachable();
    void CollectVisibleEnemies();
    // The nearest enemy in sight by the weighted distance and the flags' penalties; -1 for none.
    virtual int32_t PickTarget(uint16_t flags);
    // The ticks before a seen enemy is answered: the reaction value with a random draw, by the
    // difficulty.
    uint32_t ReactionTicks() const;
    // The character record's reaction value.
    int32_t ReactionValue() const;

    // ---- The fight (KTArtificialMalignityFight.cpp) ----
    // The decision at a reaction time by the attitude, what the enemy shows and the cornice;
    // it sets the alert level.
    virtual void ComputeDecision();
    // The decision acted on at the end of the reaction time.
    void ApplyDecision();
    // One step of the fight, which every attack substate comes back to; Decide is its entry
    // from the event handling, whose argument nobody reads.
    void DecideAttack();
    // The weapon modes both attack paths answer alike (drawing a gun or a club, reloading,
    // clubbing the element); false for the others, which each path answers its own way.
    bool ApplyWeaponChange(int32_t mode, int32_t object, int32_t element);
    virtual void Decide(int32_t entry);
    // The weapon mode (KTWeaponMode 1 to 7) and the object it needs, -1 for none.
    int32_t ChooseWeapon(int32_t& object);
    void Shoot(int32_t element);
    void ClubAttack(int32_t element);
    // SEES-FRIEND-IN-TROUBLE to the soldiers of the side off guard that see the soldier (by
    // sight) or have a line of fire to it.
    void SignalFriendsInTrouble(int32_t target, bool bySight);
    void CollectVisibleFriends();
    bool IsFriendShooting() const;
    // The rows of the fight's states: progress, perception and setbacks of ATTACKING, and the
    // progress of MENACING, FLEEING and SURRENDERING. False when the row is not theirs.
    bool HandleFightProgress(const KTStimulus& stimulus);
    void HandleFightPerception(const KTStimulus& stimulus);
    void HandleFightSetback(const KTStimulus& stimulus);
    // The enemy lost from view in a fight: watched, intercepted on its cornice, searched for or
    // a new decision.
    void LoseEnemy(int32_t element);
    // The grenade in hand thrown back at the floor by its thrower.
    void ThrowGrenadeBack();
    // The burst of a gun of that sub-kind with that many cartridges loaded (draws the game's
    // random numbers as the fight does).
    static int32_t BurstLength(int32_t subtype, int32_t loaded);

    // ---- The search plan (KTArtificialMalignitySearch.cpp) ----
    void SearchPosition(const KTMapPosition& center, float radius, uint32_t flags,
                        int32_t direction) override;
    void SearchAroundSelf();
    // Into the plan at its cheapest place in a path from the search centre.
    void InsertSearchPoint(KTSeekPoint* point);
    void GoToNextSearchPoint();
    // The look-around on arrival at a search point, and its next turn.
    void LookAroundAtSearchPoint();
    void LookAtNextDirection();

    // ---- The fields ----
    int32_t lastLostEnemy = -1;
    uint8_t reservedFlag = 0;
    uint8_t enemyLost = 0;
    int32_t reservedValue = 0;
    uint16_t priorityThreshold = 0;
    uint16_t reservedCounter = 0;
    uint16_t eventPriority = 0;
    KTMapPosition reservedPosition;
    int32_t reservedValue2 = 0;
    std::vector<int32_t> pendingBodies;
    uint8_t bodyRemarkDone = 0;
    // The level's seek points and the two own ones, in the order of the search.
    std::vector<KTSeekPoint*> searchPlan;
    std::unique_ptr<KTSeekPoint> ownSearchPointA;
    std::unique_ptr<KTSeekPoint> ownSearchPointB;
    KTMapPosition searchCenter;
    int32_t reservedValue3 = 0;
    KTSeekPoint* currentSearchPoint = nullptr;
    std::vector<int32_t> lookDirections;
    uint16_t searchFlags = 0;
    uint16_t startValue = 0;
    int32_t reservedValue4 = 0;
    int32_t reservedValue5 = 0;
    uint8_t alertRouteTaken = 0;
    std::vector<int32_t> examinedBodies;
    uint16_t reservedWord = 0;
    int32_t reservedValue6 = 0;
    uint8_t comradeAttacked = 0;
    std::array<HostilitySlot, HostilitySlots> hostility{};
    int32_t otherHostility = 0;
    KTCoverPoint* coverPoint = nullptr;  // the level's
    uint8_t hasGrenade = 0;
    std::vector<WantedKind> wishList;
    int32_t decision = 0;
    int32_t startHealth = 0;
    int32_t lastHealth = 0;
    std::vector<int32_t> enemiesInSight;
    std::vector<int32_t> friendsNearby;  // not saved
    std::vector<int32_t> enemiesNearby;  // not saved
    int32_t reservedValue7 = 0;
    uint8_t reservedFlag2 = 1;
    // Whether the soldier fights with its weapons is the interface's engaged byte, which the
    // soldier element's IsEngaged reads.

protected:
    // The soldier's record after the AI's.
    bool SerializeDerived(QFFile& file) override;
    void OnEventAccepted(KTStimulus& stimulus) override { SetEventPriority(stimulus); }
    bool DispatchEvent(KTStimulus& stimulus) override;

private:
    KTElementActorSoldier* Soldier() const;
    // Step 4 of a body's examination: the soldier has reached the body's place.
    void ArriveAtBody();
    // The slot of a player character: the one of its own team place when it holds it, else the
    // first that holds it; null for none.
    HostilitySlot* SlotOf(int32_t pc);
    const HostilitySlot* SlotOf(int32_t pc) const;
    // The saved number of a plan's point, and the point of a number read (own points by the
    // markers); null for a number that names none.
    uint32_t NumberOf(const KTSeekPoint* point) const;
    KTSeekPoint* PointOf(uint32_t number) const;
    // The stuck soldier's placement freed from the obstacles at the start, or the warning.
    void FreeFromObstacles();
};
