// The commands that name no actor: the scripts record them for the world, which runs them when
// their sequence starts them. The camera's move and the timed list hold on to a command until
// the camera arrives or the steps have run out, and then end it, so that its sequence goes on.
#include <algorithm>

#include "game/app/KTGame.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTPageServices.h"
#include "game/level/KTMissionScriptProxy.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTScriptable.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
// The fields the world reads of the commands it runs.
constexpr int32_t SpeakerField = 0;
constexpr int32_t MovedField = 1;
constexpr int32_t TowardsPlusYField = 7;
constexpr int32_t CameraPointField = 13;
constexpr int32_t TicksField = 9;
constexpr int32_t MessageField = 10;  // and its two arguments after it
constexpr int32_t CameraSpeedField = 14;
constexpr int32_t ActionField = 15;
constexpr int32_t OfferedField = 16;
constexpr int32_t ActivatedField = 17;
constexpr int32_t ExclamationField = 19;
constexpr int32_t VariantField = 21;
constexpr int32_t NameField = 22;  // a menu text for the line's speaker; -1 the speaker's own name
constexpr int32_t PopupTextField = 23;
constexpr int32_t DialogueField = 24;
constexpr int32_t FreezeField = 35;
constexpr int32_t DoorField = 36;  // the door patch's position in the grid's patch table
constexpr int32_t LockField = 37;
constexpr int32_t OpenField = 38;

// A hold on a command by its id, resolved through the current sequence manager for each call.
class CommandHold final : public KTTimedElement {
public:
    // Keeps the id rather than a pointer, so a command that disappears while it is held is noticed
    // at the next lookup instead of leaving a dangling pointer here.
    explicit CommandHold(int32_t id) : m_id(id) {}
    // A command that is gone has nothing left to wait for.
    int32_t StepsLeft() const override
    {
        // The count lives in the command's own field, not in the hold. With no command, or with
        // the fallback in use, the answer is 1, not 0.
        const KTSequenceElement* element = Element();
        return element ? element->FieldOr(TicksField, 1) : 1;
    }
    // Only a generic command has the field to write to; for another kind, or a command that is
    // gone, the dynamic_cast gives null and the count is dropped.
    void SetStepsLeft(int32_t steps) override
    {
        if (auto* generic = dynamic_cast<KTSequenceElementGeneric*>(Element()))
            generic->SetField(TicksField, steps);
    }
    // Marks the hold first, even if its command is gone, so that DropEndedHolds can release it
    // later. A command already in a final state keeps that state and is not reported done a second
    // time.
    void End() override
    {
        m_ended = true;
        KTSequenceElement* element = Element();
        if (element && !KTCommandState::IsFinal(element->state)) element->SetState(KTCommandState::Done, 1);
    }
    bool Ended() const { return m_ended; }
    int32_t CommandId() const { return m_id; }

private:
    // Null when there is no current manager or it no longer knows the id, so callers must check
    // the result each time.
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

// Turns the command's door index into a patch. With three patches, 0 to 2 give a door, while 3 and
// the fallback of -1 give null. The sign is tested before the cast, which would turn -1 into a
// huge unsigned number.
KTPatch* KTEngine::RecordedDoor(const KTSequenceElement& element)
{
    const int32_t index = element.FieldOr(DoorField, -1);
    QFVector<KTPatch*>& patches = m_grid.Patches();
    // A command naming no patch of this level changes no door.
    if (index < 0 || static_cast<uint32_t>(index) >= patches.Count()) return nullptr;
    return patches.At(static_cast<uint32_t>(index));
}

// The command's field 1 names the element to move, and a nonzero field 7 selects the step towards
// larger y. An id that finds nothing moves nothing.
void KTEngine::MoveRecordedActor(const KTSequenceElement& element)
{
    if (KTWorldElement* moved = FindById(element.FieldOr(MovedField, -1)))
        NudgeElement(*moved, element.FieldOr(TowardsPlusYField, 0) != 0);
}

namespace {

// Shared last step of placing and nudging: the placement is updated first, and the element's depth
// is reset only once that is done.
void Settle(KTWorldElement& element, KTPositionInterface& placement)
{
    placement.Update();
    element.ResetDepth();
}

}  // namespace

void KTEngine::PlaceElement(KTWorldElement& element, const KTMapPosition& position)
{
    KTPlacementElement* placed = element.AsPlacement();
    if (!placed) return;
    KTPositionInterface& placement = placed->Placement();
    placement.SetMapPosition(position);
    Settle(element, placement);
}

// Shifts the element by one NudgeStep along y and leaves x alone; "up" means adding to y. An
// element without a placement stays where it is.
void KTEngine::NudgeElement(KTWorldElement& element, bool up)
{
    KTPlacementElement* placed = element.AsPlacement();
    if (!placed) return;
    KTPositionInterface& placement = placed->Placement();
    const float step = up ? NudgeStep : -NudgeStep;
    placement.SetMapPoint(QFGeoPoint2D(placement.mapPosition.x, placement.mapPosition.y + step));
    Settle(element, placement);
}

KTEngine::ActorlessCommands::ActorlessCommands(KTEngine& owner) : world(owner) { SetCurrent(this); }

// Clears the current entry only if it is still this object, so destroying an older instance does
// not unregister a newer one.
KTEngine::ActorlessCommands::~ActorlessCommands()
{
    if (Current() == this) SetCurrent(nullptr);
}

// The world owns the hold and the caller borrows the pointer. Since each hold is allocated on its
// own, the pointer survives growth of the vector, and it stays good until the hold has ended and
// DropEndedHolds runs.
KTTimedElement* KTEngine::HoldCommand(KTSequenceElement& element)
{
    m_commandHolds.push_back(std::make_unique<CommandHold>(element.Id()));
    return m_commandHolds.back().get();
}

// Gives -1 for null and for a timed element that is not a command hold, since the dynamic_cast
// yields null in both cases.
int32_t KTEngine::HeldCommandId(const KTTimedElement* hold) const
{
    const auto* command = dynamic_cast<const CommandHold*>(hold);
    return command ? command->CommandId() : -1;
}

// Frees holds apart from End, which only marks them, so a hold is not destroyed inside its own
// call. The static_cast relies on HoldCommand putting nothing but CommandHold objects in this
// list.
void KTEngine::DropEndedHolds()
{
    std::erase_if(m_commandHolds, [](const std::unique_ptr<KTTimedElement>& hold) {
        return static_cast<const CommandHold&>(*hold).Ended();
    });
}

// Carries out one command by its type. Each handled case marks the command done before it leaves,
// except ScrollCamera and Timer, whose holds do so later through End. A new case must do one or
// the other, or its sequence will wait on it.
void KTEngine::RunSequence(KTSequenceElement& element)
{
    auto done = [&element] { element.SetState(KTCommandState::Done, 1); };
    // The point of a camera command is its field 13.
    const QFGeoPoint2D point = KTSequenceElementGeneric::PointOf(element, CameraPointField);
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
            // The camera's earlier command is dealt with before the new hold takes its place.
            m_view.EndCameraElement();
            m_view.SetCameraElement(HoldCommand(element));
            // Following is switched off because CameraStep tries the follow first and may return
            // before it reaches the step towards a target.
            FollowElement(-1);
            // The speed is narrowed to 16 bits, so 70000 would arrive as 4464.
            m_view.StartCameraMove(m_view.OriginFor(point),
                                   static_cast<uint16_t>(element.FieldOr(CameraSpeedField, 0)));
            break;
        case WorldCommand::JumpCamera:
            m_view.EndCameraElement();
            FollowElement(-1);
            m_view.SetPosition(m_view.OriginFor(point));
            // A jump shares no usable strips with the old view, so UpdateView is made to choose
            // scroll state 3 and redraw the whole background.
            m_view.SetBackgroundValid(false);
            done();
            // Must come after SetPosition, because the band is read from the view's new place.
            Post(GameCommand::SetFloorFromView, static_cast<int32_t>(GetViewBand()));
            break;
        case WorldCommand::DisplayMap:
            done();
            break;
        case WorldCommand::Timer:
            // The command stays unfinished while the timed list counts down its field 9 through
            // the hold.
            AddTimedElement(HoldCommand(element));
            break;
        case WorldCommand::LockCameraOn: {
            m_view.EndCameraElement();
            const auto* derived = dynamic_cast<const KTSequenceElementDerived*>(&element);
            // A derived command carries the id to follow in its value; other kinds use their
            // target element.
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
            // Set after the command is done, so whatever reacts to its completion still sees the
            // old value. Only the low 8 bits are kept: 256 would become 0.
            frozen = static_cast<uint8_t>(element.FieldOr(FreezeField, 0));
            break;
        case WorldCommand::PlayDialog:
            // The command is marked done only after this call returns, and the input reset is
            // posted last.
            KTPageServices::Get().RunDialogue(element.FieldOr(DialogueField, -1));
            done();
            Post(GameCommand::ResetInput);
            break;
        case WorldCommand::DisplayPopupText:
            KTPageServices::Get().RunPopup(element.FieldOr(PopupTextField, -1));
            done();
            Post(GameCommand::ResetInput);
            break;
        case WorldCommand::SendMessage:
            // The message number comes from field 10 and its arguments from 11 and 12, each 0 by
            // default.
            KTMissionScriptProxy(this).ProcessMessage(element.FieldOr(MessageField, 0),
                                                      element.FieldOr(MessageField + 1, 0),
                                                      element.FieldOr(MessageField + 2, 0));
            done();
            break;
        case WorldCommand::LockRealDoor:
            // Without a matching door nothing is locked, yet the command still finishes, so a
            // wrong index does not stall the sequence.
            if (KTPatch* door = RecordedDoor(element))
                door->SetLocked(static_cast<uint8_t>(element.FieldOr(LockField, 0) != 0));
            done();
            break;
        case WorldCommand::SetRealDoorState:
            if (KTPatch* door = RecordedDoor(element))
                door->PlayAnimation(element.FieldOr(OpenField, 0) != 0 ? 1 : 0, true);
            done();
            break;
        case WorldCommand::AddExclamationToDiary:
            if (KTGame* game = KTGame::GetCurrent()) {
                KTWorldElement* speaker = FindById(element.FieldOr(SpeakerField, -1));
                // The line is added even when no speaker is found; the game then gets a null
                // element together with the name field.
                game->AddElementLine(speaker ? speaker->AsElement() : nullptr, element.FieldOr(NameField, -1),
                                     element.FieldOr(ExclamationField, 0), element.FieldOr(VariantField, 0));
            }
            done();
            break;
        case WorldCommand::AddPopupTextToDiary:
            if (KTGame* game = KTGame::GetCurrent())
                game->AddPopupLine(nullptr, element.FieldOr(NameField, -1),
                                   element.FieldOr(PopupTextField, -1));
            done();
            break;
        case WorldCommand::MoveActor:
            MoveRecordedActor(element);
            done();
            break;
        case WorldCommand::ActionAvailable:
            if (KTWorldElement* actor = FindById(element.ActorId())) {
                // One command serves both ways: a nonzero field 16 offers the action in field 15,
                // zero withdraws it.
                KTMessageData message(element.FieldOr(OfferedField, 0) != 0 ? ElementCommand::ActionOffered
                                                                            : ElementCommand::ActionWithdrawn,
                                      actor->AsElement(), element.FieldOr(ActionField, 0));
                KTMessenger::GetInstance()->Dispatch(message);
            }
            done();
            break;
        case WorldCommand::CharacterAvailable:
            if (KTWorldElement* actor = FindById(element.ActorId()))
                actor->SetActivated(element.FieldOr(ActivatedField, 0) != 0);
            done();
            break;
        // Run at once and never queued: left as they are, their sequences would never finish.
        case WorldCommand::InteractMessage:
        case WorldCommand::LastImmediate:
            done();
            break;
        // A type not listed above keeps its state; nothing here finishes it.
        default:
            break;
    }
}
