// The human's preparation of a command (requirement masks and the three planners) and its
// choice of the animations that move, start and stop a movement.

#include "game/elements/KTElementActorHuman.h"
#include "game/sequences/KTSequenceElement.h"

void KTElementActorHuman::GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA,
                                                 uint32_t& maskB, uint32_t& maskC)
{
    KTElementActor::GetCommandRequirements(command, maskA, maskB, maskC);
}

bool KTElementActorHuman::PlanCommandA(uint32_t mask, KTSequenceElement& command)
{
    return KTElementActor::PlanCommandA(mask, command);
}

bool KTElementActorHuman::PlanCommandB(uint32_t mask, KTSequenceElement& command)
{
    return KTElementActor::PlanCommandB(mask, command);
}

bool KTElementActorHuman::PlanCommandC(uint32_t mask, KTSequenceElement& command)
{
    return KTElementActor::PlanCommandC(mask, command);
}

int32_t KTElementActorHuman::SelectAnimationA(const KTSequenceElement& command)
{
    return KTElementActor::SelectAnimationA(command);
}

int32_t KTElementActorHuman::SelectAnimationB(const KTSequenceElement& command)
{
    return KTElementActor::SelectAnimationB(command);
}

int32_t KTElementActorHuman::SelectAnimationC(const KTSequenceElement& command)
{
    return KTElementActor::SelectAnimationC(command);
}
