#pragma once
// The movement element of a sequence: walk to a point, approach an element, step through a
// door or wait at one. It carries the target (a map position, an element or an area), the walk's
// motion and style, how far short of the target to stop, the facing at arrival, a speed and the
// follow-up to run on arrival. The actor plans it into orders and shapes them with the element's
// own operations: the first stretch takes the starting motion, the last the stopping one, and
// repeated orders merge. The actor is named by its element id and reached through the manager.

#include <cstdint>

#include "game/sequences/KTSequenceElement.h"

class KTSector;

class KTSequenceElementMovement : public KTSequenceElement {
public:
    static constexpr uint32_t MovementKind = KTSequenceKind::Movement;
    // The walk ends within the arrival distance of the target rather than on it.
    static constexpr uint32_t StopWithinReachFlag = GroundMeasureFlag;
    // The actor's go-to and the one its path is waited for.
    static constexpr int32_t GoToType = 32;
    static constexpr int32_t WaitingForPathType = 36;
    static constexpr int32_t WalkingType = 35;
    // The walk's motion of an element that has none of its own: the actor chooses.
    static constexpr int32_t NoMotion = static_cast<int32_t>(KTOrder::NoAnimation);
    // The motion of the player's ordered walks.
    static constexpr int32_t OrderedWalkMotion = 19;
    // The final direction (the inherited direction field) of a walk that asks for none: the
    // walker stops facing the way it walked.
    static constexpr int32_t NoFacing = -1;

    // The move flags that the element itself reads and sets.
    static constexpr uint32_t KeepStopDistanceFlag = FollowTargetFlag;  // 0x4, cleared by Cancel
    static constexpr uint32_t IntermediateFlag = 0x10;                  // no stopping stretch
    static constexpr uint32_t AreaTargetFlag = FromPositionsFlag;       // 0x20
    static constexpr uint32_t RunFlag = 0x40;
    static constexpr uint32_t CrouchFlag = 0x80;
    static constexpr uint32_t UprightFlag = 0x2000;
    static constexpr uint32_t WalkFlag = 0x4000;
    // y of a stopping stretch counts divided by cos 35 degrees.
    static constexpr float GroundFactor = 0.8191520571708679f;

    KTSequenceElementMovement() : KTSequenceElement(KTSequenceKind::Movement) { direction = NoFacing; }
    // The bare element of Clone: group, command and actor, nothing else.
    KTSequenceElementMovement(int32_t group, int32_t type, int32_t actorId);
    // A go-to of group 1 with the flags and the speed (the tests' and the actors' own).
    explicit KTSequenceElementMovement(int32_t actorId, uint32_t flags = 0, float speed = 1.0f);
    KTSequenceElementMovement(int32_t group, int32_t type, int32_t actorId, uint32_t flags, float speed);
    // To a point: layer and sector are the actor's current ones.
    static std::unique_ptr<KTSequenceElementMovement> ToPoint(int32_t group, int32_t type, int32_t actorId,
                                                              int32_t motion, const QFGeoPoint2D& point,
                                                              int32_t targetElement, float stopDistance,
                                                              uint32_t flags);
    static std::unique_ptr<KTSequenceElementMovement> ToPosition(int32_t group, int32_t type, int32_t actorId,
                                                                 int32_t motion, const KTMapPosition& target,
                                                                 int32_t targetElement, float stopDistance,
                                                                 uint32_t flags);
    // To the centre of the area's bounds, on its layer and in it; the flags gain 0x20.
    static std::unique_ptr<KTSequenceElementMovement> ToArea(int32_t group, int32_t type, int32_t actorId,
                                                             int32_t motion, KTSector* area,
                                                             float stopDistance, uint32_t flags);
    // To an element: no target position.
    static std::unique_ptr<KTSequenceElementMovement> Approach(int32_t group, int32_t type, int32_t actorId,
                                                               int32_t motion, int32_t targetElement,
                                                               float stopDistance, uint32_t flags);
    // A step to a position with a facing: no motion of its own (600, the actor chooses).
    static std::unique_ptr<KTSequenceElementMovement> StepWithFacing(int32_t group, int32_t type,
                                                                     int32_t actorId,
                                                                     const KTMapPosition& target,
                                                                     int32_t facing, uint32_t flags);
    // A motion and flags, no target (the step after a door).
    static std::unique_ptr<KTSequenceElementMovement> Plain(int32_t group, int32_t type, int32_t actorId,
                                                            int32_t motion, uint32_t flags);

    // A new movement of the same group, command and actor with the base copy and the walk's
    // members; the follow-up moves to the clone. The speed stays 1.
    std::unique_ptr<KTSequenceElement> Clone() override;

    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeedFactor() const override { return m_speed; }
    // A command still waiting for its path that ends or waits gives the path up; a walk that
    // waits plans its path again; a refusal or cancellation reaches the linked element and the
    // actor hears of every element of the follow-up.
    void SetState(int32_t newState, uint16_t flag = 0) override;
    // A running walk of a class at least the level stops short (or is done where its target's
    // sector stops directly); the stop distance is no longer kept on the way.
    void Cancel(uint32_t level) override;
    // The first order takes the stopping motion, the later ones go, and the first ends at most
    // 10 from the actor.
    void StopShort();
    // Sets the style flags in pairs (run or walk, crouched or upright), the actor chooses the
    // motion again and every order not played in place takes it; then as every command.
    void SetMoveStyle(bool run, bool crouch) override;
    // The motion becomes the value; then as every command.
    void SetMoveMode(int32_t value) override;
    // The first distance units of the way from the point take the motion (orders of
    // matchMotion only); 0 counts as 0.01.
    void RelabelStart(int32_t newMotion, int32_t matchMotion, float distance, const QFGeoPoint2D& from);
    // The last distance units plus the stop distance of the way, back from the last order of
    // matchMotion, take the motion; the leg from `to` serves when no earlier order is left.
    void RelabelEnd(int32_t newMotion, int32_t matchMotion, float distance, const QFGeoPoint2D& to);
    // The next element is the same actor's and a movement or a sector change.
    bool IsFollowedByMove() const;
    // An order of the motion and point of the one before it goes.
    void DropDuplicateOrders();

    // The walk's main motion code (19: an ordered walk; 600 none): the actor chooses it again
    // where its rules apply and keeps it where none does (through a const element, as it
    // reads the rest). Saved.
    mutable int32_t motion = NoMotion;
    KTSector* area = nullptr;             // the target area of an area walk (flag 0x20)
    KTSequenceElement* linked = nullptr;  // hears this element's refusal or cancellation

protected:
    // The walk's record: motion, stop distance, facing, flags, speed, target element, door,
    // area, target position, the follow-up (without links), and with links the linked element.
    bool SerializeOwn(QFFile& file, bool withLinks) override;

private:
    // The target's sector stops a walk at once (its direct-stop byte).
    bool TargetStopsDirectly() const;
    float m_speed = 1.0f;
};
