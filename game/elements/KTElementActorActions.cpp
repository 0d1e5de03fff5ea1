#include "game/elements/KTElementActor.h"

int32_t KTElementActor::RunAction(KTOrder* order)
{
    return order ? KTActionStatus::Running : KTActionStatus::Finished;
}

uint32_t KTElementActor::MoveStep(KTSequenceElement& /*command*/, KTOrder& /*order*/, int32_t /*action*/,
                                  uint32_t /*kind*/)
{
    return KTActionStatus::Running;
}

uint32_t KTElementActor::FollowStep(KTOrder& /*order*/, KTOrder* /*next*/, int32_t /*action*/,
                                    uint32_t /*kind*/)
{
    return KTActionStatus::Running;
}

void KTElementActor::CrossLinkWalk(KTSequenceElement& /*command*/, uint32_t /*side*/) {}

void KTElementActor::CrossLinkPlain(KTSequenceElement& /*command*/, uint32_t /*side*/) {}

void KTElementActor::CrossLinkCorner(KTSequenceElement& /*command*/, uint32_t /*side*/) {}

void KTElementActor::CrossLinkTyped(KTSequenceElement& /*command*/, uint32_t /*side*/, bool /*kindFlag*/) {}

void KTElementActor::FinishCrossing(KTSectorLink& /*link*/, uint32_t /*side*/) {}

void KTElementActor::UpdateBonds() {}

void KTElementActor::UpdateSectorWatchers() {}

void KTElementActor::SetActionState(uint16_t posture, int32_t newStance)
{
    SetPosture(posture);
    stance = newStance;
}

void KTElementActor::NormaliseStance(bool /*a*/, bool /*b*/) {}

void KTElementActor::Rest() {}
