// The world as a listener of the message bus: game commands, pointer messages and element
// commands, each handled completely before the bus goes on to the next listener. Messages the
// world sends from here are delivered at once, to the world too.

#include <algorithm>
#include <cmath>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessage.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"

namespace {

constexpr uint32_t SlotCount = 3;
// The script value elements: their command, and the fields of the value and of its kind.
constexpr int32_t ScriptValueCommand = 105;
constexpr int32_t ValueField = 15;
constexpr int32_t KindField = 30;
constexpr float DebugStep = 1.0f;
constexpr float DebugTurn = 0.01f;
constexpr int32_t ReinforcementDelay = 100;
constexpr int32_t LeftEdges =
    PointerButton::LeftClick | PointerButton::LeftDoubleClick | PointerButton::LeftHeld;
constexpr int32_t RightEdges =
    PointerButton::RightClick | PointerButton::RightDoubleClick | PointerButton::RightHeld;

// The message lives on this stack frame, which is long enough because delivery ends before the
// call returns. For the same reason the world's lists may have changed by the time a caller goes
// on, so it has to copy first what it still needs.
void Dispatch(ElementCommand code, KTElement* element, int32_t value = 0)
{
    KTMessageData message(code, element, value);
    KTMessenger::GetInstance()->Dispatch(message);
}

}  // namespace

uint8_t KTEngine::bubbleDisplay = 0;

// Linear search by address. The pointer is compared and not followed, so one that belongs to no
// element of the world simply gives null, as a null argument does.
KTWorldElement* KTEngine::FindByElement(const KTElement* element) const
{
    if (!element) return nullptr;
    for (KTWorldElement* candidate : m_elements)
        if (candidate->AsElement() == element) return candidate;
    return nullptr;
}

// The category decides the concrete message type, so a sender must build the type that matches its
// category or the casts here read the wrong fields. True means that the category belongs to the
// world, even when the handler then ignores the particular code.
bool KTEngine::HandleEvent(KTMessage& message)
{
    switch (message.category) {
        case MessageCategory::GameCommand:
            HandleGameCommand(static_cast<const KTMessageCode&>(message));
            return true;
        case MessageCategory::Pointer:
            HandlePointer(static_cast<const KTMessagePoint&>(message));
            return true;
        case MessageCategory::ElementCommand:
            HandleElementCommand(static_cast<const KTMessageData&>(message));
            return true;
        default:
            return false;
    }
}

// True means that the debug values have used up the scroll command and the view must stay where it
// is. In alternate mode the command changes the third value or turns the point, otherwise it moves
// the first two values.
bool KTEngine::TuneDebugValues(GameCommand code)
{
    const KTMessenger* bus = KTMessenger::GetInstance();
    if (!scrollTuning || bus->scrollFlag || bus->secondScrollFlag) return false;
    if (bus->alternateMode) {
        switch (code) {
            case GameCommand::ScrollDown:
                // It steps down only from above 1, so the result stays positive: 1.5 becomes 0.5,
                // while 1.0 stays 1.0.
                if (debugValues[2] > DebugStep) debugValues[2] -= DebugStep;
                break;
            case GameCommand::ScrollUp:
                debugValues[2] += DebugStep;
                break;
            case GameCommand::ScrollRight:
                debugPoint.RotateScaled(DebugTurn, 1.0f);
                break;
            // Coming from ScrollStep this is ScrollLeft, as the other three codes it lets through
            // have cases of their own. It turns by the same angle as ScrollRight with the sign
            // changed.
            default:
                debugPoint.RotateScaled(-DebugTurn, 1.0f);
                break;
        }
        return true;
    }
    switch (code) {
        case GameCommand::ScrollDown:
            debugValues[1] += DebugStep;
            break;
        case GameCommand::ScrollUp:
            debugValues[1] -= DebugStep;
            break;
        case GameCommand::ScrollRight:
            debugValues[0] += DebugStep;
            break;
        default:
            debugValues[0] -= DebugStep;
            break;
    }
    return true;
}

// The filter comes first because TuneDebugValues takes a code it does not list for ScrollLeft. The
// view moves only when the tuning has declined the command.
void KTEngine::ScrollStep(GameCommand code)
{
    switch (code) {
        case GameCommand::ScrollDown:
        case GameCommand::ScrollUp:
        case GameCommand::ScrollRight:
        case GameCommand::ScrollLeft:
            break;
        default:
            return;
    }
    if (TuneDebugValues(code)) return;
    m_view.ScrollStep(code);
}

void KTEngine::HandleGameCommand(const KTMessageCode& message)
{
    switch (message.code) {
        case GameCommand::ScrollDown:
        case GameCommand::ScrollUp:
        case GameCommand::ScrollRight:
        case GameCommand::ScrollLeft:
            ScrollStep(message.code);
            break;
        case GameCommand::AlternateModeOn:
        case GameCommand::AlternateModeOff:
            if (m_view.TakesPointer()) {
                m_orders->UpdatePointer();
                m_orders->UpdatePointerCursor();
            }
            break;
        case GameCommand::InterfaceTookInput:
            ReleasePointer();
            break;
        case GameCommand::BlockInput: {
            m_view.SetPendingDrop(-1);
            // Copied before the Deselect, which is delivered at once and reaches this world's own
            // Deselect case. In the other order the copy would be taken after the selection was
            // dropped, and UnblockInput would have nothing to bring back.
            m_storedSelection = m_selection;
            Dispatch(ElementCommand::Deselect, nullptr);
            // Directly: the switch's jingles and pending targets are not for a block.
            m_slowed = 0;
            break;
        }
        case GameCommand::UnblockInput:
            // Works on a copy because each AddToSelection runs through the whole bus before the
            // loop goes on. Characters that left the world while input was blocked are not found
            // and stay out of the selection.
            for (int32_t id : std::vector<int32_t>(m_storedSelection))
                if (KTWorldElement* element = FindById(id))
                    Dispatch(ElementCommand::AddToSelection, element->AsElement());
            break;
        case GameCommand::LeaveMission:
            m_endNow = 1;
            break;
        case GameCommand::ResetInput:
            m_orders->ResetPointerState();
            m_orders->UpdatePointer();
            break;
        case GameCommand::ToggleSlowedWorld:
            SetSlowMotion(!m_slowed);
            break;
        case GameCommand::DragBegins:
            m_orders->BlockPointerForDrag();
            break;
        case GameCommand::InterfaceToggle:
            bubbleDisplay = message.value != 0 ? 1 : 0;
            break;
        case GameCommand::HeldKey: {
            KTInterfaceServices& ui = KTInterfaceServices::Get();
            for (int32_t id : std::vector<int32_t>(m_pcs)) {
                KTWorldElement* pc = FindById(id);
                if (!pc) continue;
                // The rating is worked out before it is shown, so the portrait gets the current
                // figure. Value 0 changes the display alone and leaves the last rating as it was.
                if (message.value != 0) {
                    RatePCAggression(*pc);
                    ui.SetPortraitRatingDisplay(pc->AsElement(), -1);
                } else {
                    ui.SetPortraitRatingDisplay(pc->AsElement(), 0);
                }
            }
            break;
        }
        case GameCommand::SecondInterfaceToggle:
            surrender = surrender ? 0 : 1;
            break;
        case GameCommand::FloorToggle: {
            QFGeoPoint2D position = m_view.Position();
            StepBand(position, message.value);
            SetViewPosition(position);
            m_view.SetScreenIntact(false);
            if (KTSound* sound = KTSound::GetInstance())
                sound->PlayJingle(message.value != 0 ? Jingle::SwitchDownstairs : Jingle::SwitchUpstairs);
            break;
        }
        default:
            break;
    }
}

// Moves and buttons count only while the view takes the pointer; the wheel does not ask. Left
// edges are handled before right ones, so one message can lead to both a left and a right order.
void KTEngine::HandlePointer(const KTMessagePoint& message)
{
    switch (message.code) {
        case PointerCode::Move:
            if (m_view.TakesPointer()) m_orders->UpdatePointer();
            return;
        case PointerCode::Buttons: {
            if (!m_view.TakesPointer()) return;
            // Brings the pointer state up to date before a click is handled, so that the order is
            // given for where the pointer is now rather than for the last move.
            m_orders->UpdatePointer();
            // Two edges of one button in one message match no case.
            switch (message.value & LeftEdges) {
                case PointerButton::LeftClick:
                    m_orders->OnLeftClick();
                    break;
                case PointerButton::LeftDoubleClick:
                    m_orders->OnLeftDoubleClick();
                    break;
                case PointerButton::LeftHeld:
                    m_orders->OnLeftHeld();
                    break;
                default:
                    break;
            }
            const int32_t right = message.value & RightEdges;
            if (right == PointerButton::RightClick || right == PointerButton::RightDoubleClick) {
                const KTMessenger* bus = KTMessenger::GetInstance();
                // A right click during scrolling gives no order. A left edge of the same message
                // has been dealt with by then, and a held right button is not stopped by
                // scrolling.
                if (bus->scrollFlag || bus->secondScrollFlag) return;
                m_orders->OnRightClick();
            } else if (right == PointerButton::RightHeld) {
                m_orders->OnRightHeld();
            }
            return;
        }
        case PointerCode::Wheel: {
            // Only the sign counts: 240 turns by 1 step, -120 by -1, and 0 counts as positive.
            // Moving elements are left out.
            const int32_t step = message.value >= 0 ? 1 : -1;
            for (int32_t id : std::vector<int32_t>(m_selection))
                if (KTWorldElement* element = FindById(id); element && !element->IsMoving())
                    element->TurnFacingBy(step);
            return;
        }
        default:
            return;
    }
}

// A message with an element applies the action to that character alone; without one it goes to
// every player character still found. HandleElementCommand has checked the value to be 0 to 2, so
// the conversion to unsigned cannot turn a negative number into a huge index.
void KTEngine::ForSlots(const KTMessageData& message,
                        const std::function<void(KTWorldElement&, uint32_t)>& apply)
{
    m_view.SetPendingDrop(-1);
    Dispatch(ElementCommand::DisarmAction, nullptr, 1);
    if (message.element) {
        if (KTWorldElement* pc = FindByElement(message.element))
            apply(*pc, static_cast<uint32_t>(message.value));
        else
            ReportError(false, "KTengine", __LINE__,
                        "VERBOTEN : A slot command names no character of the world !");
        return;
    }
    for (int32_t id : std::vector<int32_t>(m_pcs))
        if (KTWorldElement* pc = FindById(id)) apply(*pc, static_cast<uint32_t>(message.value));
}

// Checks the slot index first, then looks up the element once for all cases. A null element is no
// error at this point: some commands take it as all characters, while those that need one ask
// needsElement, which reports it.
void KTEngine::HandleElementCommand(const KTMessageData& message)
{
    const ElementCommand code = message.code;
    // SecondBandNotice does not use its index, yet it is turned away as well when that lies
    // outside 0 to 2. BandAnswer hands its index to ShiftSequenceSlots and so needs the same
    // check.
    const auto slotCommand = code == ElementCommand::BandCheck || code == ElementCommand::BandNotice ||
                             code == ElementCommand::SecondBandNotice || code == ElementCommand::BandAnswer;
    // Each character has three slots: another index would reach past them.
    if (slotCommand && (message.value < 0 || message.value >= static_cast<int32_t>(SlotCount))) {
        ReportError(false, "KTengine", __LINE__, "VERBOTEN : Sequence slot %d does not exist !",
                    message.value);
        return;
    }
    KTWorldElement* element = FindByElement(message.element);
    // The commands about one element need one of the world.
    const auto needsElement = [&]() {
        if (element) return true;
        ReportError(false, "KTengine", __LINE__,
                    "VERBOTEN : Element command %d names no element of the world !", static_cast<int>(code));
        return false;
    };
    KTSequenceManager* sequences = KTSequenceManager::Current();
    switch (code) {
        case ElementCommand::BandCheck:  // the slot buttons: the slot runs
            ForSlots(message, [](KTWorldElement& pc, uint32_t slot) {
                if (pc.SlotInUse(slot)) pc.RunSlot(slot);
            });
            break;
        case ElementCommand::BandNotice:  // the slot is cleared
            ForSlots(message, [](KTWorldElement& pc, uint32_t slot) {
                if (pc.SlotInUse(slot)) pc.ClearSequenceSlot(slot);
            });
            break;
        case ElementCommand::SecondBandNotice:  // every slot is cleared
            ForSlots(message, [](KTWorldElement& pc, uint32_t) {
                for (uint32_t slot = 0; slot < SlotCount; ++slot)
                    if (pc.SlotInUse(slot)) pc.ClearSequenceSlot(slot);
            });
            break;
        case ElementCommand::BandAnswer:  // every character drops the slot
            for (int32_t id : std::vector<int32_t>(m_pcs))
                if (KTWorldElement* pc = FindById(id))
                    pc->ShiftSequenceSlots(static_cast<uint32_t>(message.value));
            break;
        case ElementCommand::PcDeactivated: {
            // Three cases: a named character counts if it is in the selection, a message without
            // an element counts if anyone is selected, and an element the world does not know
            // never counts. So Deselect goes out only when there is something to drop.
            const bool selected = message.element
                                      ? element && std::find(m_selection.begin(), m_selection.end(),
                                                             element->Id()) != m_selection.end()
                                      : !m_selection.empty();
            if (selected) Dispatch(ElementCommand::Deselect, message.element);
            break;
        }
        case ElementCommand::SelectAlone:
        case ElementCommand::SelectAloneWithVoice:
            // Sent over the bus rather than called directly, so the other listeners learn of it
            // too. It goes out before the element is checked: an unknown element leaves nothing
            // selected.
            Dispatch(ElementCommand::Deselect, nullptr);
            if (needsElement())
                m_orders->Select(element->Id(), false, code == ElementCommand::SelectAloneWithVoice);
            break;
        case ElementCommand::AddToSelection:
        case ElementCommand::AddToSelectionWithVoice:
            if (needsElement())
                m_orders->Select(element->Id(), true, code == ElementCommand::AddToSelectionWithVoice);
            break;
        case ElementCommand::CentreAndSelect:
        case ElementCommand::CentreAndSelectWithVoice:
            if (!needsElement()) break;
            CenterViewOnElement(element->Id());
            m_orders->Select(element->Id(), false, code == ElementCommand::CentreAndSelectWithVoice);
            break;
        case ElementCommand::Deselect:
            // An id of -1 stands for the whole selection; BlockInput and SelectAlone get it by
            // sending no element.
            m_orders->Deselect(element ? element->Id() : -1);
            break;
        case ElementCommand::CentreOn:
            if (needsElement()) CenterViewOnElement(element->Id());
            break;
        case ElementCommand::PcDied:
            if (needsElement()) NoteLostPC(*element);
            break;
        case ElementCommand::ScriptValueOne:
        case ElementCommand::ScriptValueFive: {
            if (!needsElement() || !sequences) break;
            // Ownership passes on with the move into CreateSequence, so both fields must be added
            // before it and command must not be used after it.
            auto command = std::make_unique<KTSequenceElementGeneric>(1, ScriptValueCommand, element->Id());
            command->AddField(ValueField, message.value);
            command->AddField(KindField, code == ElementCommand::ScriptValueOne ? 1 : 5);
            sequences->CreateSequence(std::move(command));
            break;
        }
        case ElementCommand::Stance:
            m_orders->ApplyPostureCommand(message.value != 0, KTMessenger::GetInstance()->actionArmed);
            break;
        case ElementCommand::DeveloperKey: {
            // The map point under the pointer: the view's position plus the pointer's place on
            // the play ground.
            const QFGeoPoint2D& pointer = KTMessenger::GetInstance()->currentPosition;
            const QFGeoPoint2D corner = PlayGroundBox().min;
            const QFGeoPoint2D& view = m_view.Position();
            // For example, with the view at (1000, 400), the pointer at (330, 250) and the play
            // ground's corner at (10, 50), the target is (1320, 600). Without taking the corner
            // off, it would be (1330, 650).
            m_orders->MoveSelectionKeepingShape(
                QFGeoPoint2D(view.x + pointer.x - corner.x, view.y + pointer.y - corner.y));
            break;
        }
        case ElementCommand::StartReinforcements:
            if (needsElement()) element->SetReinforcementCountdown(ReinforcementDelay);
            break;
        case ElementCommand::CallReinforcements:
            if (needsElement()) CallReinforcements(element);
            break;
        case ElementCommand::UseObject:
        case ElementCommand::UseObjectForced: {
            if (!needsElement()) break;
            // The sender has to put a KTElement behind the message's second pointer. It is only
            // compared with the world's elements, and a missing or unknown object is passed on as
            // -1.
            const KTWorldElement* object = FindByElement(static_cast<const KTElement*>(message.second));
            m_orders->UseInventoryObject(element->Id(), object ? object->Id() : -1,
                                         code == ElementCommand::UseObjectForced);
            break;
        }
        case ElementCommand::PutAwayHeld:
            m_orders->PutAwayHeldObjects();
            break;
        case ElementCommand::NotifyInventories:
            m_orders->AlignSelectionWeapons();
            break;
        case ElementCommand::UseFromStrip: {
            if (!needsElement()) break;
            KTElement *target = nullptr, *object = nullptr;
            // The strip fills both pointers. The target is needed, so the order is dropped when
            // there is none or the world does not know it; the object may be missing and then goes
            // on as -1.
            if (!KTInterfaceServices::Get().TakeStripPendingUse(element->AsElement(), target, object) ||
                !target)
                break;
            const KTWorldElement* targetElement = FindByElement(target);
            const KTWorldElement* objectElement = FindByElement(object);
            if (targetElement)
                m_orders->OrderUseObject(element->Id(), targetElement->Id(),
                                         objectElement ? objectElement->Id() : -1);
            break;
        }
        default:
            break;
    }
}
