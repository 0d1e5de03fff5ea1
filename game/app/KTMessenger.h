#pragma once
// The game's message bus: one object that hands a message at once to every registered
// listener, in registration order, and dispatches the follow-up messages it derives from it.
// There is no queue. Besides delivering, it keeps game-wide mode flags that several subsystems
// read directly, the pointer positions and the state of an armed action.
//
// Listeners may register or unregister while a message is being delivered: such changes wait
// until the outermost delivery ends, except that a listener removed meanwhile is never called
// again (it may already be gone).

#include <cstdint>
#include <functional>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"

class KTMessage;
class KTMessageCode;
class KTMessageData;
class KTMessageListener;
class KTMessagePoint;
class QFFile;

// The bus's game-wide flags, pointer positions and armed action: the state a savegame's read
// changes, which a read that fails puts back as it was.
struct KTMessengerState {
    // AlternateModeOn/Off: selection commands become additions to the selection, the quick
    // load takes "ExQuickSave", and the world's scrolling, clicks and the screenshot take their
    // alternate form.
    bool alternateMode = false;
    // ScrollFlagOn/Off and SecondScrollFlagOn/Off: read by the world's scrolling only, which
    // gives them their meaning; nothing in the shell acts on them.
    bool scrollFlag = false;
    bool secondScrollFlag = false;
    // ClickFlagOn/Off, also cleared by every selection command that gets through: read by the
    // world's left click and the screenshot, which give it its meaning.
    bool clickFlag = false;
    bool slowFrames = false;        // ToggleSlowFrames: frames paced at 240 ms
    bool displayToggle = false;     // ToggleDisplay; read by the elements' display
    bool reservedFlag = false;      // saved and loaded, changed by no message
    bool worldFrozen = false;       // no tick, no wait, no drawing; cleared by Reset
    bool debugOverlay = false;      // ToggleDebugOverlay
    bool nextDebugOverlay = false;  // written by the console, taken over by Reset
    bool heldStarted = false;
    bool afterClick = false;
    bool actionArmed = false;  // ArmAction and ArmOtherAction arm, DisarmAction disarms
    bool armedAtClick = false;
    bool recording = false;           // ToggleRecording; nothing acts on it
    bool inputBlock = false;          // BlockInput/UnblockInput: pointer moves and buttons are dropped
    bool interfaceTookInput = false;  // InterfaceTookInput; cleared by UpdatePointerRepeat
    int32_t armedActionValue = 0;
    QFGeoPoint2D currentPosition;
    QFGeoPoint2D previousPosition;
    QFGeoPoint2D clickPosition;
    int32_t stillFrames = 0;
};

class KTMessenger : public KTMessengerState {
public:
    static KTMessenger* GetInstance();
    // The bus made last, null after DeleteInstance; makes none.
    static KTMessenger* Existing();
    // The end of a mission: the next GetInstance makes a fresh bus. Listeners are not told.
    static void DeleteInstance();
    // Where Reset puts the pointer positions: the software cursor's position.
    static void SetCursorPositionSource(std::function<QFGeoPoint2D()> source);

    virtual ~KTMessenger();
    KTMessenger(const KTMessenger&) = delete;
    KTMessenger& operator=(const KTMessenger&) = delete;

    // No check for duplicates; removing takes the first entry, an absent one is ignored.
    void AddListener(KTMessageListener* listener);
    void RemoveListener(KTMessageListener* listener);
    // The replacement hears in the old listener's place (its own entry, if any, goes); the old
    // one is not called again. Without an entry of the old one, the replacement is added.
    void ReplaceListener(KTMessageListener* old, KTMessageListener* replacement);
    void Dispatch(KTMessage& message);

    // Once per frame: counts the frames in a row without a pointer move.
    void UpdatePointerRepeat();
    void Reset();

    // Part of the mission world's savegame: signature, reserved flag, 1984, display toggle;
    // both directions end with Reset.
    bool Serialize(QFFile& file);
    // Reading dispatches BlockInput or UnblockInput when the stored flag differs from the current one.
    bool SerializeInputBlock(QFFile& file);
    // The state a read changes, taken before it and put back when it failed.
    KTMessengerState State() const { return *this; }
    void RestoreState(const KTMessengerState& state) { static_cast<KTMessengerState&>(*this) = state; }

    // Each bus made gets the next number, from 1: a listener that outlives a bus tells by it
    // that the current one is fresh (a fresh bus may lie at the old one's address).
    uint64_t Serial() const { return m_serial; }

private:
    KTMessenger();

    // Each returns false when the message is dropped.
    bool PreHandleGameCommand(KTMessageCode& message);
    bool PreHandlePointer(KTMessagePoint& message);
    bool PreHandleElementCommand(KTMessageData& message);
    void Deliver(KTMessage& message);
    void PostHandle(KTMessage& message);
    void ApplyDeferredChanges();

    std::vector<KTMessageListener*> m_listeners;  // a removed entry is null until compacted
    std::vector<KTMessageListener*> m_pendingAdds;
    int32_t m_delivering = 0;
    bool m_removedWhileDelivering = false;
    uint64_t m_serial;
};
