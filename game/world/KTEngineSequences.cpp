// The commands that name no actor: the scripts record them for the world, which runs them when
// their sequence starts them. The camera's move and the timed list hold on to a command until
// the camera arrives or the steps have run out, and then end it, so that its sequence goes on.
#include <algorithm>

#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
// The fields the world reads of the commands it runs.
constexpr int32_t TicksField = 9;
constexpr int32_t CameraSpeedField = 14;
constexpr int32_t FreezeField = 35;

// A hold on a command by its id, resolved through the current sequence manager for each call.
class CommandHold final : public KTTimedElement {
public:
    explicit CommandHold(int32_t id) : m_id(id) {}
    // A command that is gone has nothing left to wait for.
    int32_t StepsLeft() const override
    {
        const KTSequenceElement* element = Element();
        return element ? element->FieldOr(TicksField, 1) : 1;
    }
    void SetStepsLeft(int32_t steps) override
    {
        if (auto* generic = dynamic_cast<KTSequenceElementGeneric*>(Element()))
            generic->AddField(TicksField, steps);
    }
    void End() override
    {
        m_ended = true;
        KTSequenceElement* element = Element();
        if (element && !KTCommandState::IsFinal(element->state)) element->SetState(KTCommandState::Done, 1);
    }
    bool Ended() const { return m_ended; }
    int32_t CommandId() const { return m_id; }

private:
    KTSequenceElement* Element() const
    {
        KTSequenceManager* manager = KTSequenceManager::Current();
        return manager ? manager->FindElement(m_id) : nullptr;
    }
    int32_t m_id;
    bool m_ended = false;
};

void Post(GameCommand code, int32_t value = 0)
{
    KTMessageCode message(code, value);
    KTMessenger::GetInstance()->Dispatch(message);
}
}  // namespace

KTEngine::ActorlessCommands::ActorlessCommands(KTEngine& owner) : world(owner) { SetCurrent(this); }

KTEngine::ActorlessCommands::~ActorlessCommands()
{
    if (Current() == this) SetCurrent(nullptr);
}

KTTimedElement* KTEngine::HoldCommand(KTSequenceElement& element)
{
    m_commandHolds.push_back(std::make_unique<CommandHold>(element.Id()));
    return m_commandHolds.back().get();
}

int32_t KTEngine::HeldCommandId(const KTTimedElement* hold) const
{
    const auto* command = dynamic_cast<const CommandHold*>(hold);
    return command ? command->CommandId() : -1;
}

void KTEngine::DropEndedHolds()
{
    std::erase_if(m_commandHolds, [](const std::unique_ptr<KTTimedElement>& hold) {
        return static_cast<const CommandHold&>(*hold).Ended();
    });
}

void KTEngine::RunSequence(KTSequenceElement& element)
{
    auto done = [&element] { element.SetState(KTCommandState::Done, 1); };
    // The point of a camera command (its field 13) travels as the command's target position.
    const QFGeoPoint2D point(element.targetPosition.x, element.targetPosition.y);
    switch (static_cast<WorldCommand>(element.type)) {
        case WorldCommand::LockUser:
            Post(GameCommand::BlockInput);
            done();
            break;
        case WorldCommand::UnlockUser:
            Post(GameCommand::UnblockInput);
            done();
            break;
        case WorldCommand::ScrollCamera:
            m_view.EndCameraElement();
            m_view.SetCameraElement(HoldCommand(element));
            FollowElement(-1);
            m_view.StartCameraMove(m_view.OriginFor(point),
                                   static_cast<uint16_t>(element.FieldOr(CameraSpeedField, 0)));
            break;
        case WorldCommand::JumpCamera:
            m_view.EndCameraElement();
            FollowElement(-1);
            m_view.SetPosition(m_view.OriginFor(point));
            m_view.SetBackgroundValid(false);
            done();
            Post(GameCommand::SetFloorFromView, static_cast<int32_t>(GetViewBand()));
            break;
        case WorldCommand::DisplayMap:
            done();
            break;
        case WorldCommand::Timer:
            AddTimedElement(HoldCommand(element));
            break;
        case WorldCommand::LockCameraOn: {
            m_view.EndCameraElement();
            const auto* derived = dynamic_cast<const KTSequenceElementDerived*>(&element);
            FollowElement(derived ? derived->value : element.targetElement);
            done();
            break;
        }
        case WorldCommand::ClearCameraLock:
            m_view.EndCameraElement();
            FollowElement(-1);
            done();
            break;
        case WorldCommand::FreezeAll:
        case WorldCommand::FreezeAllAlt:
            done();
            frozen = static_cast<uint8_t>(element.FieldOr(FreezeField, 0));
            break;
        default:
            break;
    }
}
