/*
 * Runs the keyboard and mouse devices and turns scan codes into characters. The constructor opens
 * the input system, Init creates and configures the devices, and Acquire must then succeed before
 * ReadKeyboard and ReadMouse can fetch records through the shared ReadDevice. Setup, acquiring and
 * reading hold one recursive mutex, since two threads use the object, and most failures are kept
 * as a code and a name for LastError and LastErrorName. The scan code functions at the end use
 * none of this state, only the platform's key tables and modifier state.
 */
#include "QFLibNG/QFInput.h"

#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformEvent.h"

QFInput* g_pQFInput = nullptr;

namespace {

using platform::InputDevice;
using platform::InputFailed;

// The devices' cooperative levels: the keyboard shared (or exclusive) in the foreground without
// the system key, the mouse exclusive or shared in the foreground.
constexpr uint32_t kKeyboardShared =
    platform::kInputNonExclusive | platform::kInputForeground | platform::kInputNoWindowsKey;  // 0x16
// InitKeyboard takes this level for the unbuffered keyboard and the shared one for the buffered
// keyboard.
constexpr uint32_t kKeyboardExclusive =
    platform::kInputExclusive | platform::kInputForeground | platform::kInputNoWindowsKey;    // 0x15
constexpr uint32_t kMouseExclusive = platform::kInputExclusive | platform::kInputForeground;  // 5
constexpr uint32_t kMouseShared = platform::kInputNonExclusive | platform::kInputForeground;  // 6

// Both results leave the device acquired: in DirectInput the false result means that it already
// was.
bool Acquired(int32_t result) { return result == platform::kInputOk || result == platform::kInputFalse; }

// The cast keeps the bits of a negative failure code, which is the form the name lookup takes.
std::string ResultName(int32_t result)
{
    std::string name;
    return DxErrorName(name, uint32_t(result));
}

}  // namespace

// When the system cannot be created, m_directInput stays null and Init refuses to go on; the
// object is still published in g_pQFInput, so callers can read the error from it.
QFInput::QFInput()
{
    platform::InputSystem& system = platform::InputSystem::Get();
    const int32_t result = system.Create();
    if (InputFailed(result)) {
        m_lastError = ErrCreateInterface;
        m_lastErrorName = ResultName(result);
        ReportError(false, "QFInput", __LINE__, "Creation of a Direct Input object has failed DxERR=%s",
                    m_lastErrorName.c_str());
    } else {
        m_directInput = &system;
        m_hasDirectInput = 1;
    }
    g_pQFInput = this;
}

// Takes no lock, so the input thread must have stopped using the object. Each device is unacquired
// before it is released, and the window is detached last, once no device needs its events.
QFInput::~QFInput()
{
    for (auto kind : {platform::InputDeviceKind::Keyboard, platform::InputDeviceKind::Mouse}) {
        // A reference to the member itself, so that the null stored below clears m_keyboard or
        // m_mouse and not a copy.
        InputDevice*& device = kind == platform::InputDeviceKind::Keyboard ? m_keyboard : m_mouse;
        if (!device) continue;
        if (m_acquired) device->Unacquire();
        m_directInput->ReleaseDevice(kind);
        device = nullptr;
    }
    if (m_directInput && m_window) m_directInput->AttachWindow(nullptr);
    // Cleared only while it still names this object, so that a newer instance stays reachable.
    if (g_pQFInput == this) g_pQFInput = nullptr;
}

// Records the failure and returns false, so that callers can return its result directly. It takes
// no lock itself: each caller already runs under m_mutex.
bool QFInput::Fail(uint8_t code, int32_t result)
{
    m_lastError = code;
    m_lastErrorName = ResultName(result);
    return false;
}

// Called by Init under the lock and with m_directInput set. The format, level and buffer size are
// set here because DirectInput wants them fixed before the device is acquired.
bool QFInput::InitKeyboard(bool buffered)
{
    int32_t result = m_directInput->CreateDevice(platform::InputDeviceKind::Keyboard, m_keyboard);
    if (InputFailed(result)) {
        Fail(ErrCreateKeyboard, result);
        return ReportError(false, "QFInput", __LINE__, "Creation of a Direct Input object has failed");
    }
    // Set as soon as the device exists: if a later step fails, the device and this flag stay, and
    // the destructor releases the device.
    m_hasKeyboard = 1;
    m_keyboardBuffered = buffered ? 1 : 0;
    result = m_keyboard->SetDataFormat(platform::InputDataFormat::Keyboard);
    if (InputFailed(result)) {
        Fail(ErrKeyboardFormat, result);
        return ReportError(false, "QFInput", __LINE__, "Setting the data format of the keyboard failed");
    }
    result = m_keyboard->SetCooperativeLevel(buffered ? kKeyboardShared : kKeyboardExclusive);
    if (InputFailed(result)) {
        Fail(ErrKeyboardCooperation, result);
        return ReportError(false, "QFInput", __LINE__,
                           "Setting the cooperation level of the keyboard failed (%s)",
                           m_lastErrorName.c_str());
    }
    // An unbuffered device keeps no records, so it needs no buffer size.
    if (!buffered) return true;
    result = m_keyboard->SetBufferSize(kBufferRecords);
    if (InputFailed(result)) {
        Fail(ErrKeyboardBufferSize, result);
        return ReportError(false, "QFInput", __LINE__, "Setting the buffer size failed");
    }
    return true;
}

// Follows the same steps as InitKeyboard, but the cooperative level comes from the caller, so
// buffering and exclusive use can be combined freely.
bool QFInput::InitMouse(bool buffered, uint32_t level)
{
    int32_t result = m_directInput->CreateDevice(platform::InputDeviceKind::Mouse, m_mouse);
    if (InputFailed(result)) {
        Fail(ErrCreateMouse, result);
        return ReportError(false, "QFInput", __LINE__, "Creation of a Direct Input object has failed");
    }
    m_hasMouse = 1;
    m_mouseBuffered = buffered ? 1 : 0;
    // The record format depends on the mode: eight buttons when buffered, four when not.
    result = m_mouse->SetDataFormat(buffered ? platform::InputDataFormat::Mouse8Buttons
                                             : platform::InputDataFormat::Mouse4Buttons);
    if (InputFailed(result)) {
        Fail(ErrMouseFormat, result);
        return ReportError(false, "QFInput", __LINE__, "Setting the data format of the mouse failed");
    }
    result = m_mouse->SetCooperativeLevel(level);
    if (InputFailed(result)) {
        Fail(ErrMouseCooperation, result);
        return ReportError(false, "QFInput", __LINE__, "Setting the cooperation level of the mouse failed");
    }
    if (!buffered) return true;
    result = m_mouse->SetBufferSize(kBufferRecords);
    if (InputFailed(result)) {
        Fail(ErrMouseBufferSize, result);
        return ReportError(false, "QFInput", __LINE__, "Setting the buffer size failed");
    }
    return true;
}

bool QFInput::IsAcquired() const
{
    std::lock_guard guard(m_mutex);
    return m_acquired != 0;
}

uint8_t QFInput::LastError() const
{
    std::lock_guard guard(m_mutex);
    return m_lastError;
}

// Returns a copy made under the lock, because another thread may replace the string at any moment.
std::string QFInput::LastErrorName() const
{
    std::lock_guard guard(m_mutex);
    return m_lastErrorName;
}

// A device is created only when one of its mode bits is set. For example, 0x45 gives a buffered,
// shared keyboard (0x01) and a buffered mouse (0x04) held exclusively (0x40).
bool QFInput::Init(uint16_t flags, platform::DisplayWindow* window)
{
    std::lock_guard guard(m_mutex);
    m_window = window;
    if (!m_directInput) return Fail(ErrCreateInterface, platform::kInputNotInitialized);
    // Attached before the devices are created, so that the window is in place when they are set
    // up.
    if (window) m_directInput->AttachWindow(window);
    if (flags & QFINPUT_KEYBOARD_BUFFERED) {
        if (flags & QFINPUT_KEYBOARD_EXCLUSIVE)
            return Fail(ErrConflictingFlags, platform::kInputInvalidParam);
        if (!InitKeyboard(true)) return false;
    } else if (flags & QFINPUT_KEYBOARD_EXCLUSIVE) {
        if (!InitKeyboard(false)) return false;
    }
    // The exclusive bit only chooses the level; without a buffered or unbuffered bit no mouse is
    // created.
    const uint32_t mouseLevel = (flags & QFINPUT_MOUSE_EXCLUSIVE) ? kMouseExclusive : kMouseShared;
    if (flags & QFINPUT_MOUSE_BUFFERED) {
        // Found only after the keyboard has been set up, which then stays in place although Init
        // fails.
        if (flags & QFINPUT_MOUSE_UNBUFFERED) return Fail(ErrConflictingFlags, platform::kInputInvalidParam);
        if (!InitMouse(true, mouseLevel)) return false;
    } else if (flags & QFINPUT_MOUSE_UNBUFFERED) {
        if (!InitMouse(false, mouseLevel)) return false;
    }
    return true;
}

// Switching on from the released state checks each device and stops at the first failure. Devices
// that do not exist are skipped, so with none at all the call succeeds and the flag stays 0.
bool QFInput::Acquire(bool on)
{
    std::lock_guard guard(m_mutex);
    if (on && !m_acquired) {
        for (InputDevice* device : {m_keyboard, m_mouse}) {
            if (!device) continue;
            const int32_t result = device->Acquire();
            if (!Acquired(result)) {
                // A device acquired before this one stays acquired, and the flag with it.
                return Fail(ErrAcquire, result);
            }
            // Set inside the loop, so that the flag is already right if the next device fails and
            // the destructor knows there is something to unacquire.
            m_lastError = ErrNone;
            m_acquired = 1;
        }
        return true;
    }
    if (on) {
        // Already acquired: acquiring again wins back a device that was lost meanwhile.
        for (InputDevice* device : {m_keyboard, m_mouse})
            if (device) device->Acquire();
        return true;
    }
    for (InputDevice* device : {m_keyboard, m_mouse})
        if (device) device->Unacquire();
    m_acquired = 0;
    m_lastError = ErrNone;
    return true;
}

// Does not release the mouse around the change, so it has to be called before Acquire. A missing
// mouse gives false without a report.
bool QFInput::SetMouseNotification(platform::Event* event)
{
    std::lock_guard guard(m_mutex);
    if (!m_mouse) return false;
    const int32_t result = m_mouse->SetEventNotification(event);
    if (InputFailed(result))
        return ReportError(false, "QFInput", __LINE__, "Unable to set event notification DxERR=%s",
                           ResultName(result).c_str());
    return true;
}

bool QFInput::SetKeyboardNotification(platform::Event* event)
{
    std::lock_guard guard(m_mutex);
    if (!m_keyboard) return false;
    // DirectInput refuses to change the event of an acquired device, so the keyboard is let go
    // first and taken back once the event is set.
    m_keyboard->Unacquire();
    const int32_t result = m_keyboard->SetEventNotification(event);
    if (InputFailed(result))
        return ReportError(false, "QFInput", __LINE__, "Unable to set event notification DxERR=%s",
                           ResultName(result).c_str());
    m_keyboard->Acquire();
    return true;
}

// The result and got answer different questions: got tells whether this call read a record, the
// result whether another one waits. The last record of a burst therefore gives got true and a
// result of false, so a caller must handle the record before it looks at the result.
bool QFInput::ReadDevice(InputDevice* device, bool keyboard, QFInputRecord& record, bool* got)
{
    std::lock_guard guard(m_mutex);
    if (got) *got = false;
    if (!device) return false;
    // Goes round again only when the device was lost and could be acquired again; every other path
    // returns.
    for (;;) {
        bool more = false;
        if (keyboard) {
            // The keyboard peeks first, so an empty buffer leaves the record as it was.
            uint32_t waiting = 0xFFFFFFFFu;
            const int32_t peek = device->GetDeviceData(nullptr, waiting, true);
            // If the peek fails and leaves the count untouched, it is not zero, so the read below
            // still runs and deals with the failure.
            if (waiting == 0) return false;
            // The count includes the record about to be read, so two waiting means that one is
            // left afterwards.
            more = !InputFailed(peek) && waiting >= 2;
        }
        // Read into a local first, so that the caller's record changes only when a record really
        // arrived.
        QFInputRecord read;
        uint32_t count = 1;
        const int32_t result = device->GetDeviceData(&read, count, false);
        if (InputFailed(result)) {
            m_lastError = ErrRead;
            if (result == platform::kInputLost && Acquired(device->Acquire())) continue;
            m_lastErrorName = ResultName(result);
            return false;
        }
        if (count == 1) {
            record = read;
            if (got) *got = true;
        }
        if (!keyboard) {
            uint32_t waiting = 0;
            // Counted after the read, so here one waiting record is enough.
            more = !InputFailed(device->GetDeviceData(nullptr, waiting, true)) && waiting >= 1;
        }
        return more;
    }
}

bool QFInput::ReadKeyboard(QFInputRecord& record, bool* got)
{
    return ReadDevice(m_keyboard, true, record, got);
}

bool QFInput::ReadMouse(QFInputRecord& record, bool* got) { return ReadDevice(m_mouse, false, record, got); }

// Both devices share one time limit, measured from the start. If the keyboard uses it all up, the
// mouse still gets one try, because the clock is looked at only after a failed one.
bool QFInput::Reacquire()
{
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.TickCount();
    bool all = true;
    for (InputDevice* device : {m_keyboard, m_mouse}) {
        if (!device) continue;
        while (!Acquired(device->Acquire())) {
            // The unsigned difference stays right when the tick count wraps round to zero.
            if (clock.TickCount() - start >= kReacquireTimeoutMs) {
                all = false;
                break;
            }
            clock.Sleep(kReacquireRetryMs);
        }
    }
    return all;
}

namespace {

// The characters and a terminator into output: the number of units written, terminator
// included; 0 when the output cannot hold them all.
int32_t WriteCharacters(const platform::KeyCharacters& typed, char16_t* output, int32_t length)
{
    // Checked before anything is written, so a short buffer is left untouched. Two characters need
    // a length of at least 3.
    if (!output || length < typed.count + 1) return 0;
    for (int32_t i = 0; i < typed.count; ++i) output[i] = typed.text[i];
    output[typed.count] = 0;
    return typed.count + 1;
}

}  // namespace

int32_t ScanCodeToChar(uint32_t scanCode, char16_t* output, int32_t length, int32_t capsMode)
{
    if (scanCode > 0xFF || platform::VirtualKeyOf(uint8_t(scanCode)) == 0) return 0;
    platform::KeyModifierState state = platform::CurrentKeyModifiers();
    // Mode 1 forces only caps lock on and leaves Shift as it is held; mode 2 clears both.
    if (capsMode == 1) state.capsLock = true;
    if (capsMode == 2) state.capsLock = state.shift = false;
    // Translated twice: a dead key waiting from before is used up by the first translation and
    // does not combine with this key; of a dead key itself the second gives its accent.
    platform::TranslateKey(uint8_t(scanCode), state);
    platform::KeyCharacters typed = platform::TranslateKey(uint8_t(scanCode), state);
    // At most one character is kept and a negative count becomes zero, so with enough room the
    // result is 2 for a key that types and 1 for one that does not.
    typed.count = typed.count > 0 ? 1 : 0;
    return WriteCharacters(typed, output, length);
}

int32_t ScanCodeToCharWithState(uint32_t scanCode, char16_t* output, const uint8_t* keyState, int32_t length)
{
    if (scanCode > 0xFF || !keyState) return 0;
    const auto down = [keyState](uint8_t code) { return (keyState[code] & 0x80) != 0; };
    // Only caps lock is kept from the live keyboard; the three modifiers below come from the
    // array, where the top bit of a byte means pressed.
    platform::KeyModifierState state = platform::CurrentKeyModifiers();
    state.shift = down(0x2A) || down(0x36);
    // The second code of this pair and of the next is the first with 0x80 added: the right-hand
    // key of the extended block.
    state.control = down(0x1D) || down(0x9D);
    state.alt = down(0x38) || down(0xB8);
    // Translated once: a dead key waits for the next key, and both characters of an accent that
    // does not combine with that key are kept.
    return WriteCharacters(platform::TranslateKey(uint8_t(scanCode), state), output, length);
}

uint32_t ScanCodeToVirtualKey(uint32_t scanCode)
{
    // Without the range test the cast would drop the high bits, and 0x11E would be looked up as
    // 0x1E, a different key.
    return scanCode > 0xFF ? 0 : platform::VirtualKeyOf(uint8_t(scanCode));
}
