#include "game/elements/KTElementActor.h"

#include "game/sequences/KTSequence.h"

void KTElementActor::ExecuteCommand(KTSequenceElement& /*command*/, int32_t /*type*/) {}

void KTElementActor::GetCommandRequirements(const KTSequenceElement& /*command*/, uint32_t& maskA,
                                            uint32_t& maskB, uint32_t& maskC)
{
    maskA = 0;
    maskB = 0;
    maskC = 0;
}

bool KTElementActor::PlanCommandA(uint32_t /*mask*/, KTSequenceElement& /*command*/) { return true; }

bool KTElementActor::PlanCommandB(uint32_t /*mask*/, KTSequenceElement& /*command*/) { return true; }

bool KTElementActor::PlanCommandC(uint32_t /*mask*/, KTSequenceElement& /*command*/) { return true; }

int32_t KTElementActor::GetCommandClass(const KTSequenceElement& /*command*/) { return 10; }

bool KTElementActor::ReceiveCommand(KTSequenceElement& /*command*/) { return false; }

void KTElementActor::OnCommandEnded(KTSequenceElement& /*command*/) {}

void KTElementActor::StopCurrentAction(uint32_t /*level*/) {}

int32_t KTElementActor::CompareCommands(const KTSequenceElement& /*current*/,
                                        const KTSequenceElement& /*incoming*/)
{
    return 3;
}

bool KTElementActor::CheckRequirements(KTSequenceElement& /*command*/) { return true; }

void KTElementActor::PlanMovement(KTSequenceElement& /*command*/) {}

bool KTElementActor::TakeFollowUp() { return false; }

void KTElementActor::EndOrder() {}

void KTElementActor::RestartSuspendedAction() {}

bool KTElementActor::IsCommandWaiting() const { return false; }

int32_t KTElementActor::GetActionType() const { return 25; }

void KTElementActor::SetOwnSequence(std::unique_ptr<KTSequence> sequence)
{
    followUpSequence = std::move(sequence);
}

void KTElementActor::AlignPathEnd(KTSequenceElement& /*command*/) {}
