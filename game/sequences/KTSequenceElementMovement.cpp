#include "game/sequences/KTSequenceElementMovement.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"

KTSequenceElementMovement::KTSequenceElementMovement(int32_t actorId_, uint32_t flags_, float speed)
    : KTSequenceElementMovement(1, GoToType, actorId_, flags_, speed)
{
}

KTSequenceElementMovement::KTSequenceElementMovement(int32_t group_, int32_t type_, int32_t actorId_,
                                                     uint32_t flags_, float speed)
    : KTSequenceElement(group_, type_, actorId_), m_speed(speed)
{
    kind = KTSequenceKind::Movement;
    flags = flags_;
    direction = NoFacing;
}

void KTSequenceElementMovement::SetState(int32_t newState, uint16_t flag)
{
    if (type == WaitingForPathType &&
        (newState == KTCommandState::Waiting || newState == KTCommandState::Refused ||
         newState == KTCommandState::Ended)) {
        if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->CancelPathRequests(actorId);
        type = GoToType;
    }
    KTSequenceElement::SetState(newState, flag);
}

std::unique_ptr<KTSequenceElement> KTSequenceElementMovement::Clone()
{
    auto clone = std::make_unique<KTSequenceElementMovement>(group, type, actorId, flags, 1.0f);
    CopyBaseInto(*clone);
    clone->followUp = std::move(followUp);
    clone->targetPosition = targetPosition;
    clone->link = link;
    clone->argument = argument;
    clone->positions = positions;
    clone->guideStart = guideStart;
    clone->guideEnd = guideEnd;
    clone->targetElement = targetElement;
    clone->stopDistance = stopDistance;
    clone->direction = direction;
    clone->crossingAction = crossingAction;
    clone->motion = motion;
    clone->walkMotion = walkMotion;
    return clone;
}

bool KTSequenceElementMovement::SerializeOwn(QFFile& file, bool /*withLinks*/)
{
    if (file.ReadWriteValue(m_speed) < 0 || file.ReadWriteValue(targetElement) < 0 ||
        file.ReadWriteValue(flags) < 0 || file.ReadWriteValue(stopDistance) < 0 ||
        file.ReadWriteValue(direction) < 0 || file.ReadWriteValue(crossingAction) < 0 ||
        file.ReadWriteValue(argument) < 0)
        return ReportError(false, "KTSequenceElementMovement", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return targetPosition.Serialize(file);
}

void KTSequenceElementMovement::SetMoveStyle(bool run, bool crouch)
{
    flags = run ? (flags | RunFlag) & ~WalkFlag : (flags | WalkFlag) & ~RunFlag;
    flags = crouch ? (flags | CrouchFlag) & ~UprightFlag : (flags | UprightFlag) & ~CrouchFlag;
    KTSequenceElement::SetMoveStyle(run, crouch);
}
