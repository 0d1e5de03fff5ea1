/*
 * Delivers messages synchronously: Dispatch decides whether a message is dropped, lets a
 * pre-handler for its category update the mode flags or replace the message, calls the listeners
 * and then sends the follow-ups. Pre- and post-handlers call Dispatch themselves, so deliveries
 * nest on the stack, and a depth counter tells when the listener list may change size again. Flags
 * change before the listeners run, so a listener that reads the bus sees the new state. A dropped
 * message reaches no listener and causes no follow-up. The serial counter and the cursor source
 * live outside the object and outlast it.
 */
#include "game/app/KTMessenger.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/app/KTMessengerWorld.h"

namespace {

KTMessenger* g_messenger = nullptr;
uint64_t g_lastSerial = 0;

// The function-local static is built on first use, so a source can be installed before any bus
// exists, and a bus made later still finds it.
std::function<QFGeoPoint2D()>& CursorPositionSource()
{
    static std::function<QFGeoPoint2D()> source;
    return source;
}

using G = GameCommand;
using E = ElementCommand;
using P = PointerCode;

// A range test: the selection commands must stay next to each other in ElementCommand, and a code
// inserted between SelectAlone and Deselect would also count as one.
bool IsSelectionCommand(ElementCommand code) { return code >= E::SelectAlone && code <= E::Deselect; }

// Keeps the delivery depth right when a listener's handling unwinds.
struct DeliveryScope {
    explicit DeliveryScope(int32_t& counter) : depth(counter) { ++depth; }
    ~DeliveryScope() { --depth; }
    int32_t& depth;
};

// The file's mode decides the direction, so the same call reads or writes; a negative result means
// failure.
bool Transfer(QFFile& file, void* data, uint32_t count)
{
    if (file.ReadWrite(data, count) >= 0) return true;
    return ReportError(false, "KTMessenger", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

// A flag takes one byte in the file, and any non-zero byte reads as true. When writing or on
// failure the flag keeps its value.
bool TransferFlag(QFFile& file, bool& flag)
{
    uint8_t byte = flag ? 1 : 0;
    if (!Transfer(file, &byte, 1)) return false;
    if (file.IsReading()) flag = byte != 0;
    return true;
}

}  // namespace

KTMessenger* KTMessenger::GetInstance()
{
    if (!g_messenger) g_messenger = new KTMessenger();
    return g_messenger;
}

KTMessenger* KTMessenger::Existing() { return g_messenger; }

// The destructor clears g_messenger, so a second call deletes null, which does nothing.
void KTMessenger::DeleteInstance() { delete g_messenger; }

// The counter is raised before it is copied and is not reset with the bus: the first bus gets 1,
// the one made after DeleteInstance gets 2.
KTMessenger::KTMessenger() : m_serial(++g_lastSerial) {}

void KTMessenger::SetCursorPositionSource(std::function<QFGeoPoint2D()> source)
{
    CursorPositionSource() = std::move(source);
}

KTMessenger::~KTMessenger()
{
    if (g_messenger == this) g_messenger = nullptr;
}

void KTMessenger::AddListener(KTMessageListener* listener)
{
    if (!listener) return;
    // Growing the list now would let the newcomer hear the message under way; it waits in
    // m_pendingAdds, so it also misses the nested messages of this delivery.
    if (m_delivering > 0) {
        m_pendingAdds.push_back(listener);
    } else {
        m_listeners.push_back(listener);
    }
}

void KTMessenger::RemoveListener(KTMessageListener* listener)
{
    if (!listener) return;
    const auto active = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (active != m_listeners.end()) {
        // Erasing here would shift the later entries under the index loop in Deliver, and the next
        // listener would be skipped.
        if (m_delivering > 0) {
            *active = nullptr;  // skipped from now on, compacted when the delivery ends
            m_removedWhileDelivering = true;
        } else {
            m_listeners.erase(active);
        }
        return;
    }
    // A listener added and removed within the same delivery is only in the pending list; left
    // there, it would be registered after it had asked to go.
    const auto pending = std::find(m_pendingAdds.begin(), m_pendingAdds.end(), listener);
    if (pending != m_pendingAdds.end()) m_pendingAdds.erase(pending);
}

void KTMessenger::ReplaceListener(KTMessageListener* old, KTMessageListener* replacement)
{
    if (!old || !replacement || old == replacement) return;
    // This must come before the search for the old listener: outside a delivery it erases an
    // entry, which would invalidate an iterator found earlier.
    RemoveListener(replacement);
    const auto at = std::find(m_listeners.begin(), m_listeners.end(), old);
    if (at != m_listeners.end()) {
        *at = replacement;
        return;
    }
    // The old listener may still be waiting in m_pendingAdds; it is taken out there, and the
    // replacement goes to the end, at once or when the delivery ends.
    RemoveListener(old);
    AddListener(replacement);
}

void KTMessenger::Dispatch(KTMessage& message)
{
    auto* point =
        message.category == MessageCategory::Pointer ? dynamic_cast<KTMessagePoint*>(&message) : nullptr;
    // Place still passes while input is blocked, so the position can be set by the program. A
    // blocked Move returns before the pre-handler, so currentPosition stays as it was.
    if (point && inputBlock && (point->code == P::Move || point->code == P::Buttons)) return;

    // Called for messages of other categories too, because obtaining the manager can create it and
    // register it as a listener before this message is delivered.
    KTMessengerDragDrop* dragDrop = KTMessengerDragDrop::Obtain();
    if (point && point->code == P::Buttons && dragDrop && dragDrop->IsDragging()) return;

    if (message.category == MessageCategory::GameCommand) {
        if (auto* command = dynamic_cast<KTMessageCode*>(&message);
            command && !PreHandleGameCommand(*command))
            return;
    } else if (point) {
        if (!PreHandlePointer(*point)) return;
    } else if (message.category == MessageCategory::ElementCommand) {
        if (auto* command = dynamic_cast<KTMessageData*>(&message);
            command && !PreHandleElementCommand(*command)) {
            return;
        }
    }

    // Follow-ups start only after every listener has been called, so they find the listeners' own
    // changes done.
    Deliver(message);
    PostHandle(message);
}

bool KTMessenger::PreHandleGameCommand(KTMessageCode& message)
{
    switch (message.code) {
        // The disarm is delivered in full before the listeners hear of the quick load; with no
        // action armed, the nested dispatch drops it.
        case G::QuickLoad: {
            KTMessageData disarm(E::DisarmAction, nullptr, 1);
            Dispatch(disarm);
            break;
        }
        case G::AlternateModeOn:
            alternateMode = true;
            break;
        case G::ScrollFlagOn:
            scrollFlag = true;
            break;
        case G::ClickFlagOn:
            clickFlag = true;
            break;
        case G::ToggleSlowFrames:
            slowFrames = !slowFrames;
            break;
        case G::AlternateModeOff:
            alternateMode = false;
            break;
        case G::ScrollFlagOff:
            scrollFlag = false;
            break;
        case G::ClickFlagOff:
            // Listeners hear ClickFlagOff only when the flag was set; a repeated one is dropped.
            if (!clickFlag) return false;
            clickFlag = false;
            break;
        case G::ToggleDebugOverlay:
            debugOverlay = !debugOverlay;
            break;
        case G::ToggleRecording:
            recording = !recording;
            break;
        case G::InterfaceTookInput:
            interfaceTookInput = true;
            break;
        case G::SecondScrollFlagOn:
            secondScrollFlag = true;
            break;
        case G::SecondScrollFlagOff:
            secondScrollFlag = false;
            break;
        case G::BlockInput:
            inputBlock = true;
            break;
        case G::UnblockInput:
            inputBlock = false;
            break;
        case G::ToggleDisplay:
            displayToggle = !displayToggle;
            // The sender's value is overwritten with the new state, so listeners get 1 or 0 and
            // need not read the flag.
            message.value = displayToggle ? 1 : 0;
            break;
        // The bus resets itself first, then the message goes on, so that listeners can clear their
        // own input state.
        case G::ResetInput:
            Reset();
            break;
        default:
            break;
    }
    return true;
}

bool KTMessenger::PreHandlePointer(KTMessagePoint& message)
{
    switch (message.code) {
        case P::Move:
        case P::Place:
            previousPosition = currentPosition;
            currentPosition = message.position;
            break;
        // Wheel steps stop here and reach no listener.
        case P::WheelStep:
            return false;
        case P::Buttons:
            // Only the left-button bits choose the case; right-button bits are masked out and the
            // message is still delivered. Two left bits at once match no case and change nothing
            // here.
            switch (message.value &
                    (PointerButton::LeftClick | PointerButton::LeftDoubleClick | PointerButton::LeftHeld)) {
                case PointerButton::LeftClick:
                    // The state before the listeners act on the click is kept, so that a following
                    // double click can go back to it.
                    afterClick = false;
                    armedAtClick = actionArmed;
                    clickPosition = currentPosition;
                    break;
                case PointerButton::LeftDoubleClick:
                    // The first click's handling may have disarmed the action or the pointer may
                    // have moved since; both are put back, so the double click acts where and as
                    // the click did.
                    actionArmed = armedAtClick;
                    currentPosition = clickPosition;
                    afterClick = false;
                    break;
                case PointerButton::LeftHeld:
                    // True for the first held message after a click only: the click clears
                    // afterClick, the first LeftHeld gives heldStarted true and sets afterClick,
                    // and the second gives false.
                    heldStarted = !afterClick;
                    afterClick = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return true;
}

bool KTMessenger::PreHandleElementCommand(KTMessageData& message)
{
    KTMessengerWorld* world = KTMessengerWorld::Get();
    switch (message.code) {
        case E::ArmAction:
        case E::ArmOtherAction:
            actionArmed = true;
            armedActionValue = message.value;
            break;
        case E::DisarmAction:
            // Listeners hear DisarmAction only when an action was armed, so it can be sent without
            // checking first.
            if (!actionArmed) return false;
            actionArmed = false;
            break;
        case E::SelectAlone:
        case E::SelectAloneWithVoice:
        case E::CentreAndSelect:
        case E::CentreAndSelectWithVoice: {
            const bool voice =
                message.code == E::SelectAloneWithVoice || message.code == E::CentreAndSelectWithVoice;
            if (!message.element) {
                // Without an element, every player character is added in mission order.
                for (uint32_t i = 0; world && i < world->GetPCCount(); ++i) {
                    KTMessageData add(E::AddToSelection, world->GetPC(i));
                    Dispatch(add);
                }
                // The additions stand in for this message. Each one passes its own readiness check
                // and sends its own Refresh and SelectionDone, so three ready characters cause
                // three rounds.
                return false;
            }
            // Without a world the command passes, unlike the additions below, which are then
            // dropped.
            if (world && !world->IsPCReady(message.element)) return false;
            clickFlag = false;
            // In the alternate mode an addition, with or without voice as asked, replaces the
            // command. The original is dropped, so the follow-ups are sent once, by the addition.
            if (alternateMode) {
                KTMessageData add(voice ? E::AddToSelectionWithVoice : E::AddToSelection, message.element);
                Dispatch(add);
                return false;
            }
            break;
        }
        case E::AddToSelection:
        case E::AddToSelectionWithVoice:
            // Readiness is the world's to tell: without a world nothing is ready.
            if (!world || !world->IsPCReady(message.element)) return false;
            clickFlag = false;
            break;
        case E::Deselect:
            if (!world) return false;
            // A null element stands for the whole selection, so the command is dropped when
            // nothing is selected; with an element, it is dropped when that one is not selected.
            if (message.element ? !world->IsSelected(message.element) : world->GetSelectionCount() == 0)
                return false;
            clickFlag = false;
            break;
        case E::Dropped:
            return false;
        default:
            break;
    }
    return true;
}

void KTMessenger::Deliver(KTMessage& message)
{
    {
        // The inner block ends before the depth is tested below, so the outermost delivery sees 0
        // there. A nested one goes from 2 back to 1 and leaves the list alone.
        DeliveryScope scope(m_delivering);
        // By index, reading the size again before each call: nested dispatches run in between.
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (KTMessageListener* listener = m_listeners[i]) listener->HandleEvent(message);
        }
    }
    if (m_delivering == 0) ApplyDeferredChanges();
}

void KTMessenger::ApplyDeferredChanges()
{
    // Null entries go first, then the waiting listeners are appended in the order they asked,
    // which keeps registration order.
    if (m_removedWhileDelivering) {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
        m_removedWhileDelivering = false;
    }
    m_listeners.insert(m_listeners.end(), m_pendingAdds.begin(), m_pendingAdds.end());
    m_pendingAdds.clear();
}

void KTMessenger::PostHandle(KTMessage& message)
{
    if (message.category == MessageCategory::GameCommand) {
        auto* command = dynamic_cast<KTMessageCode*>(&message);
        if (!command) return;
        // Each follow-up is a full dispatch with its own pre-handling; ResetInput, for example,
        // runs Reset on the bus before the listeners hear it.
        if (command->code == G::ActionDone) {
            KTMessageCode refresh(G::Refresh);
            Dispatch(refresh);
        } else if (command->code == G::EndEnterCode || command->code == G::Minimise) {
            KTMessageCode reset(G::ResetInput);
            Dispatch(reset);
        } else if (command->code == G::FloorToggle) {
            KTMessageCode floor(G::SetFloorFromView, command->value);
            Dispatch(floor);
        }
    } else if (message.category == MessageCategory::ElementCommand) {
        auto* command = dynamic_cast<KTMessageData*>(&message);
        if (!command || !IsSelectionCommand(command->code)) return;
        // Refresh is delivered completely before SelectionDone, so listeners of the latter find
        // the refresh done.
        KTMessageCode refresh(G::Refresh);
        Dispatch(refresh);
        KTMessageData done(E::SelectionDone, nullptr);
        Dispatch(done);
    }
}

void KTMessenger::UpdatePointerRepeat()
{
    if (currentPosition == previousPosition) {
        ++stillFrames;
    } else {
        stillFrames = 0;
        // Catching up here makes the next frame without a move count: a move gives 0, the two
        // still frames after it give 1 and 2.
        previousPosition = currentPosition;
    }
    interfaceTookInput = false;
}

// The armed action, inputBlock, slowFrames, displayToggle and recording are not touched, so they
// survive a reset.
void KTMessenger::Reset()
{
    alternateMode = scrollFlag = clickFlag = secondScrollFlag = false;
    worldFrozen = false;
    afterClick = false;
    interfaceTookInput = false;
    // The console's request is used once: the first Reset after it turns the overlay on, the next
    // one turns it off unless it was requested again.
    debugOverlay = nextDebugOverlay;
    nextDebugOverlay = false;
    const auto& source = CursorPositionSource();
    currentPosition = previousPosition = source ? source() : QFGeoPoint2D();
    clickPosition = QFGeoPoint2D(0, 0);
    stillFrames = 0;
}

bool KTMessenger::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTMessenger");
    // The signature's failure is picked up from the file's error state, before any field is
    // transferred.
    if (file.LastError() < 0) {
        return ReportError(false, "KTMessenger", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    uint32_t constant = 1984;  // read back and ignored
    // The short-circuit keeps the fields in file order and stops at the first failure; reordering
    // them would break existing savegames.
    if (!TransferFlag(file, reservedFlag) || !Transfer(file, &constant, sizeof constant) ||
        !TransferFlag(file, displayToggle)) {
        return false;
    }
    Reset();
    return true;
}

bool KTMessenger::SerializeInputBlock(QFFile& file)
{
    if (!file.IsReading()) return TransferFlag(file, inputBlock);
    // The stored flag is read into a local, because the change must go through a message for
    // listeners to hear it. With true stored and false current, BlockInput is dispatched, and its
    // pre-handling sets inputBlock.
    bool stored = inputBlock;
    if (!TransferFlag(file, stored)) return false;
    if (stored != inputBlock) {
        KTMessageCode follow(stored ? G::BlockInput : G::UnblockInput);
        Dispatch(follow);
    }
    return true;
}
