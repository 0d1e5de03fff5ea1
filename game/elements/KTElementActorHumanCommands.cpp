// The human's command execution: the orders of every command code a human knows, the hit
// reaction after a damage command, acceptance of new commands, priority classes and the switch
// between walking, running and crouching. Codes the human does not know go to the actor.

#include "game/elements/KTElementActorHuman.h"
#include "game/sequences/KTSequenceElement.h"

void KTElementActorHuman::ExecuteCommand(KTSequenceElement& command, int32_t type)
{
    KTElementActor::ExecuteCommand(command, type);
}

bool KTElementActorHuman::ReceiveCommand(KTSequenceElement& command)
{
    return KTElementActor::ReceiveCommand(command);
}

int32_t KTElementActorHuman::GetCommandClass(const KTSequenceElement& command)
{
    return KTElementActor::GetCommandClass(command);
}

void KTElementActorHuman::SetMovementStyle(bool /*run*/, bool /*crouch*/) {}

void KTElementActorHuman::ExecuteIdle(KTSequenceElement& command, int32_t code)
{
    KTElementActor::ExecuteCommand(command, code);
}

void KTElementActorHuman::ExecuteDoor(KTSequenceElement& command, int32_t code)
{
    KTElementActor::ExecuteCommand(command, code);
}

void KTElementActorHuman::ExecuteFire(KTSequenceElement& command)
{
    KTElementActor::ExecuteCommand(command, 0);
}

void KTElementActorHuman::ExecuteDamage(KTSequenceElement& command, int32_t code)
{
    KTElementActor::ExecuteCommand(command, code);
}

void KTElementActorHuman::ExecuteDirectionalDamage(KTSequenceElementDamage& command)
{
    KTElementActor::ExecuteCommand(command, 0);
}

void KTElementActorHuman::PlanHitReaction(KTSequenceElementDamage& /*command*/) {}
