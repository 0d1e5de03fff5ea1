#include "game/sequences/KTSequenceElementMovement.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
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

bool KTSequenceElementMovement::SerializeOwn(QFFile& file)
{
    if (file.ReadWriteValue(m_speed) < 0)
        return ReportError(false, "KTsequenceelement", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return true;
}

void KTSequenceElementMovement::SetMoveStyle(bool run, bool crouch)
{
    flags = run ? (flags | RunFlag) & ~WalkFlag : (flags | WalkFlag) & ~RunFlag;
    flags = crouch ? (flags | CrouchFlag) & ~UprightFlag : (flags | UprightFlag) & ~CrouchFlag;
    KTSequenceElement::SetMoveStyle(run, crouch);
}
