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

std::function<QFGeoPoint2D()>& CursorPositionSource()
{
    static std::function<QFGeoPoint2D()> source;
    return source;
}

enum GameCommand : int32_t {
    QuickLoad = 6,
    SetFlag7 = 7,
    SetFlag8 = 8,
    SetFlag9 = 9,
    ToggleSlowFrames = 10,
    ClearFlag7 = 11,
    ClearFlag8 = 12,
    ClearFlag9 = 13,
    ToggleDebugOverlay = 14,
    ToggleRecording = 17,
    InterfaceTookInput = 18,
    SetFlag19 = 19,
    ClearFlag19 = 20,
    BlockInput = 21,
    UnblockInput = 22,
    Refresh = 26,
    ActionDone = 27,
    CodeEntryEnd = 30,
    ToggleDisplay = 32,
    Minimise = 33,
    ResetAll = 39,
    InterfaceToggle = 49,
    SetFloorFromView = 50,
};

enum PointerCode : int32_t { Move = 1, WheelStep = 2, Buttons = 3, OtherMove = 5 };

enum ElementCommand : int32_t {
    Arm = 5,
    Disarm = 6,
    SelectionDone = 7,
    ArmOther = 9,
    SelectAlone = 13,
    SelectAloneVoice = 14,
    AddToSelection = 15,
    AddToSelectionVoice = 16,
    CentreAndSelect = 17,
    CentreAndSelectVoice = 18,
    Deselect = 19,
    Never = 22,
};

bool IsSelectionCommand(int32_t code) { return code >= SelectAlone && code <= Deselect; }

// Keeps the delivery depth right when a listener's handling unwinds.
struct DeliveryScope {
    explicit DeliveryScope(int32_t& depth) : depth(depth) { ++depth; }
    ~DeliveryScope() { --depth; }
    int32_t& depth;
};

bool Transfer(QFFile& file, void* data, uint32_t count)
{
    if (file.ReadWrite(data, count) >= 0) return true;
    return ReportError(false, "KTMessenger", __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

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

void KTMessenger::DeleteInstance() { delete g_messenger; }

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
        if (m_delivering > 0) {
            *active = nullptr;  // skipped from now on, compacted when the delivery ends
            m_removedWhileDelivering = true;
        } else {
            m_listeners.erase(active);
        }
        return;
    }
    const auto pending = std::find(m_pendingAdds.begin(), m_pendingAdds.end(), listener);
    if (pending != m_pendingAdds.end()) m_pendingAdds.erase(pending);
}

void KTMessenger::Dispatch(KTMessage& message)
{
    auto* point = message.category == KTMessage::Pointer ? dynamic_cast<KTMessagePoint*>(&message) : nullptr;
    if (point && inputBlock && (point->code == Move || point->code == Buttons)) return;

    KTMessengerDragDrop* dragDrop = KTMessengerDragDrop::Obtain();
    if (point && point->code == Buttons && dragDrop && dragDrop->IsDragging()) return;

    if (message.category == KTMessage::GameCommand) {
        if (auto* command = dynamic_cast<KTMessageCode*>(&message); command && !PreHandleGameCommand(*command)) return;
    } else if (point) {
        if (!PreHandlePointer(*point)) return;
    } else if (message.category == KTMessage::ElementCommand) {
        if (auto* command = dynamic_cast<KTMessageData*>(&message); command && !PreHandleElementCommand(*command)) {
            return;
        }
    }

    Deliver(message);
    PostHandle(message);
}

bool KTMessenger::PreHandleGameCommand(KTMessageCode& message)
{
    switch (message.code) {
    case QuickLoad: {
        KTMessageData disarm(Disarm, nullptr, 1);
        Dispatch(disarm);
        break;
    }
    case SetFlag7: modeFlag7 = true; break;
    case SetFlag8: modeFlag8 = true; break;
    case SetFlag9: modeFlag9 = true; break;
    case ToggleSlowFrames: slowFrames = !slowFrames; break;
    case ClearFlag7: modeFlag7 = false; break;
    case ClearFlag8: modeFlag8 = false; break;
    case ClearFlag9:
        if (!modeFlag9) return false;
        modeFlag9 = false;
        break;
    case ToggleDebugOverlay: debugOverlay = !debugOverlay; break;
    case ToggleRecording: recording = !recording; break;
    case InterfaceTookInput: interfaceTookInput = true; break;
    case SetFlag19: modeFlag19 = true; break;
    case ClearFlag19: modeFlag19 = false; break;
    case BlockInput: inputBlock = true; break;
    case UnblockInput: inputBlock = false; break;
    case ToggleDisplay:
        displayToggle = !displayToggle;
        message.value = displayToggle ? 1 : 0;
        break;
    case ResetAll: Reset(); break;
    default: break;
    }
    return true;
}

bool KTMessenger::PreHandlePointer(KTMessagePoint& message)
{
    switch (message.code) {
    case Move:
    case OtherMove:
        previousPosition = currentPosition;
        currentPosition = message.position;
        break;
    case WheelStep: return false;
    case Buttons:
        switch (message.value & (KTMessagePoint::LeftClick | KTMessagePoint::LeftDoubleClick | KTMessagePoint::LeftHeld)) {
        case KTMessagePoint::LeftClick:
            afterClick = false;
            armedAtClick = actionArmed;
            clickPosition = currentPosition;
            break;
        case KTMessagePoint::LeftDoubleClick:
            actionArmed = armedAtClick;
            currentPosition = clickPosition;
            afterClick = false;
            break;
        case KTMessagePoint::LeftHeld:
            heldStarted = !afterClick;
            afterClick = true;
            break;
        default: break;
        }
        break;
    default: break;
    }
    return true;
}

bool KTMessenger::PreHandleElementCommand(KTMessageData& message)
{
    KTMessengerWorld* world = KTMessengerWorld::Get();
    switch (message.code) {
    case Arm:
    case ArmOther:
        actionArmed = true;
        armedActionValue = message.value;
        break;
    case Disarm:
        if (!actionArmed) return false;
        actionArmed = false;
        break;
    case SelectAlone:
    case SelectAloneVoice:
    case CentreAndSelect:
    case CentreAndSelectVoice: {
        const bool voice = message.code == SelectAloneVoice || message.code == CentreAndSelectVoice;
        if (!message.element) {
            // Without an element, every player character is added in mission order.
            for (uint32_t i = 0; world && i < world->GetPCCount(); ++i) {
                KTMessageData add(AddToSelection, world->GetPC(i));
                Dispatch(add);
            }
            return false;
        }
        if (world && !world->IsPCReady(message.element)) return false;
        modeFlag9 = false;
        if (modeFlag7) {
            KTMessageData add(voice ? AddToSelectionVoice : AddToSelection, message.element);
            Dispatch(add);
            return false;
        }
        break;
    }
    case AddToSelection:
    case AddToSelectionVoice:
        // Readiness is the world's to tell: without a world nothing is ready.
        if (!world || !world->IsPCReady(message.element)) return false;
        modeFlag9 = false;
        break;
    case Deselect:
        if (!world) return false;
        if (message.element ? !world->IsSelected(message.element) : world->GetSelectionCount() == 0) return false;
        modeFlag9 = false;
        break;
    case Never: return false;
    default: break;
    }
    return true;
}

void KTMessenger::Deliver(KTMessage& message)
{
    {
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
    if (m_removedWhileDelivering) {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
        m_removedWhileDelivering = false;
    }
    m_listeners.insert(m_listeners.end(), m_pendingAdds.begin(), m_pendingAdds.end());
    m_pendingAdds.clear();
}

void KTMessenger::PostHandle(KTMessage& message)
{
    if (message.category == KTMessage::GameCommand) {
        auto* command = dynamic_cast<KTMessageCode*>(&message);
        if (!command) return;
        if (command->code == ActionDone) {
            KTMessageCode refresh(Refresh);
            Dispatch(refresh);
        } else if (command->code == CodeEntryEnd || command->code == Minimise) {
            KTMessageCode reset(ResetAll);
            Dispatch(reset);
        } else if (command->code == InterfaceToggle) {
            KTMessageCode floor(SetFloorFromView, command->value);
            Dispatch(floor);
        }
    } else if (message.category == KTMessage::ElementCommand) {
        auto* command = dynamic_cast<KTMessageData*>(&message);
        if (!command || !IsSelectionCommand(command->code)) return;
        KTMessageCode refresh(Refresh);
        Dispatch(refresh);
        KTMessageData done(SelectionDone, nullptr);
        Dispatch(done);
    }
}

void KTMessenger::UpdatePointerRepeat()
{
    if (currentPosition == previousPosition) {
        ++stillFrames;
    } else {
        stillFrames = 0;
        previousPosition = currentPosition;
    }
    interfaceTookInput = false;
}

void KTMessenger::Reset()
{
    modeFlag7 = modeFlag8 = modeFlag9 = modeFlag19 = false;
    worldFrozen = false;
    afterClick = false;
    interfaceTookInput = false;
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
    if (file.LastError() < 0) {
        return ReportError(false, "KTMessenger", __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
    }
    uint32_t constant = 1984;  // read back and ignored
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
    bool stored = inputBlock;
    if (!TransferFlag(file, stored)) return false;
    if (stored != inputBlock) {
        KTMessageCode follow(stored ? BlockInput : UnblockInput);
        Dispatch(follow);
    }
    return true;
}
