#pragma once
// The movement element of a sequence: the orders one actor walks in turn, with the flags and
// the speed of the walk. The actor is named by its element id; the sprite resolves it through
// the placement world for the one call that needs it.

#include <cstdint>

#include "game/sequences/KTSequenceElement.h"

class KTSequenceElementMovement : public KTSequenceElement {
public:
    static constexpr uint32_t MovementKind = KTSequenceKind::Movement;
    // The walk ends within the arrival distance of the target rather than on it.
    static constexpr uint32_t StopWithinReachFlag = GroundMeasureFlag;
    // The actor's go-to and the one its path is waited for.
    static constexpr int32_t GoToType = 32;
    static constexpr int32_t WaitingForPathType = 36;

    explicit KTSequenceElementMovement(int32_t actorId, uint32_t flags = 0, float speed = 1.0f);
    KTSequenceElementMovement(int32_t group, int32_t type, int32_t actorId, uint32_t flags, float speed);
    KTSequenceElementMovement() : KTSequenceElement(KTSequenceKind::Movement) { direction = NoFacing; }
    // The final direction (the inherited direction field) of a walk that asks for none: the
    // walker stops facing the way it walked.
    static constexpr int32_t NoFacing = -1;

    // A new movement of the same group, command and actor with the base copy and the walk's
    // members; the follow-up moves to the clone. The speed stays 1.
    std::unique_ptr<KTSequenceElement> Clone() override;

    float Speed() const { return m_speed; }
    float GetSpeedFactor() const override { return m_speed; }
    // A command still waiting for its path that ends or waits gives the path up: the manager
    // cancels the actor's requests and the command is a go-to again.
    void SetState(int32_t newState, uint16_t flag = 0) override;
    // Sets the style flags in pairs (run or walk, crouched or upright), then as every command.
    void SetMoveStyle(bool run, bool crouch) override;
    static constexpr uint32_t RunFlag = 0x40;
    static constexpr uint32_t CrouchFlag = 0x80;
    static constexpr uint32_t UprightFlag = 0x2000;
    static constexpr uint32_t WalkFlag = 0x4000;

    // The walk's main motion code, as a movement request gives it (19: an ordered walk); 0 for
    // none. Not saved yet: the movement's own record carries it once it has one.
    int32_t walkMotion = 0;
    // The moving loop the actor chose last (600 before any): its choice keeps it where no rule
    // of the actor applies. Not saved: the actor chooses again when it plans the walk anew.
    mutable int32_t motion = static_cast<int32_t>(KTOrder::NoAnimation);

protected:
    // The walk's members: the speed, the target element, the flags, the stop distance, the
    // facing, the crossing's action, the sector question and the target position.
    bool SerializeOwn(QFFile& file, bool withLinks) override;

private:
    float m_speed = 1.0f;
};
