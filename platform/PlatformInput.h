#pragma once
// Keyboard and mouse as the engine's input layer reads them: buffered devices that
// hand out 16-byte records (offset, data, time stamp, sequence number) one at a time, signal an
// event when records arrive, are acquired and released by the game and lose their acquisition
// when the window loses the focus.
//
// The records come from SDL events pumped by the window's platform thread (HandleSdlEvent) or,
// in tests, straight from Inject. Keyboard offsets are the PC set-1 scan codes the game's key
// tables use (1 Escape, 57 Space, 200 up arrow...); mouse offsets are 0 X, 4 Y, 8 wheel and 12
// upwards for the buttons. Key and button data have bit 7 set while pressed; axes carry the
// signed relative movement, the wheel 120 per notch.

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>

union SDL_Event;

namespace platform {

class DisplayWindow;
class Event;

// Results of the device calls: the values of the interfaces the game was written against, so
// the error reporter's names of them stay meaningful. Negative values are failures.
enum InputResult : int32_t {
    kInputOk = 0,
    kInputFalse = 1,  // success with nothing to do (already acquired), or records were dropped
    kInputOtherAppHasPriority = int32_t(0x80070005),
    kInputNotAcquired = int32_t(0x8007000C),
    kInputNotInitialized = int32_t(0x80070015),
    kInputLost = int32_t(0x8007001E),
    kInputInvalidParam = int32_t(0x80070057),
    kInputAcquired = int32_t(0x800700AA),  // the call needs an unacquired device
    kInputNotBuffered = int32_t(0x80040207),
};
inline bool InputFailed(int32_t result) { return result < 0; }

struct InputRecord {
    uint32_t offset = 0;
    uint32_t data = 0;
    uint32_t timeStamp = 0;  // tick count of the platform clock
    uint32_t sequence = 0;   // one counter for both devices, increasing
};

enum class InputDeviceKind { Keyboard, Mouse };
enum class InputDataFormat { None, Keyboard, Mouse4Buttons, Mouse8Buttons };

// Bits of SetCooperativeLevel.
enum : uint32_t {
    kInputExclusive = 0x01,
    kInputNonExclusive = 0x02,
    kInputForeground = 0x04,
    kInputBackground = 0x08,
    kInputNoWindowsKey = 0x10,
};

// The calls a test can make fail once (InputSystem::InjectFault).
enum class InputCall {
    CreateInterface,
    CreateDevice,
    SetDataFormat,
    SetCooperativeLevel,
    SetBufferSize,
    Acquire,
    SetNotification,
    GetData
};

// Mouse offsets.
enum : uint32_t { kMouseX = 0, kMouseY = 4, kMouseWheel = 8, kMouseButton0 = 12 };
constexpr int32_t kWheelStep = 120;

class InputDevice {
public:
    explicit InputDevice(InputDeviceKind kind) : m_kind(kind) {}
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    InputDeviceKind Kind() const { return m_kind; }

    int32_t SetDataFormat(InputDataFormat format);
    int32_t SetCooperativeLevel(uint32_t flags);
    // Records kept between reads; 0 leaves the device unbuffered. Only while unacquired.
    int32_t SetBufferSize(uint32_t records);
    // Ok, or False when already acquired; fails while the window is in the background.
    int32_t Acquire();
    // False when it was not acquired.
    int32_t Unacquire();
    // The event is set whenever records arrive (null: none). Only while unacquired.
    int32_t SetEventNotification(Event* event);
    // Moves up to count waiting records into records, oldest first, and sets count to the
    // number moved. With peek the records stay; records may then be null, and count is set to
    // the number waiting. False instead of Ok when records were dropped since the last read.
    int32_t GetDeviceData(InputRecord* records, uint32_t& count, bool peek);

    // Appends a record as the device reports one: stamped, sequenced, kept only while acquired
    // and buffered (dropped when the buffer is full), and signals the notification.
    void Inject(uint32_t offset, uint32_t data);

    bool IsAcquired() const;
    uint32_t Waiting() const;
    uint32_t CooperativeLevel() const;
    InputDataFormat DataFormat() const;
    // How many times Acquire or Unacquire changed the device's state.
    uint32_t AcquireCount() const;

private:
    friend class InputSystem;
    void Reset();
    void LoseAcquisition();
    int32_t TakeFault(InputCall call);

    const InputDeviceKind m_kind;
    mutable std::mutex m_mutex;
    InputDataFormat m_format = InputDataFormat::None;
    uint32_t m_level = 0;
    uint32_t m_bufferSize = 0;
    bool m_acquired = false;
    bool m_lost = false;
    bool m_overflow = false;
    Event* m_notification = nullptr;
    std::deque<InputRecord> m_records;
    uint32_t m_acquireCount = 0;
};

// The input library's interface object: the two devices of the machine, fed from the window.
class InputSystem {
public:
    static InputSystem& Get();

    // The interface itself; fails only when a test injected a fault.
    int32_t Create();
    // Makes the device exist afresh (unacquired, empty, no format); out is null on failure.
    int32_t CreateDevice(InputDeviceKind kind, InputDevice*& out);
    void ReleaseDevice(InputDeviceKind kind);
    // Null while the device does not exist.
    InputDevice* Device(InputDeviceKind kind);

    // Feeds the devices from the window's platform thread and lets an exclusive mouse switch
    // the window to relative motion while acquired; null detaches.
    void AttachWindow(DisplayWindow* window);
    // One pumped event: keys, motion, wheel, buttons and the window's focus.
    void HandleSdlEvent(const SDL_Event& event);
    // Losing the foreground unacquires both devices (their next read reports the loss);
    // acquiring fails until it comes back.
    void SetForeground(bool foreground);
    bool IsForeground() const;

    // The next call of that kind on that device (kind is ignored for CreateInterface) answers
    // result instead of doing its work.
    void InjectFault(InputDeviceKind kind, InputCall call, int32_t result);
    // Tests start from no devices, no faults, foreground.
    void ResetForTests();

    uint32_t NextSequence();

private:
    InputSystem();
    friend class InputDevice;
    int32_t TakeFault(InputDeviceKind kind, InputCall call);
    void RelativeMouseChanged(InputDevice& device);

    mutable std::mutex m_mutex;
    InputDevice m_keyboard{InputDeviceKind::Keyboard};
    InputDevice m_mouse{InputDeviceKind::Mouse};
    bool m_keyboardExists = false;
    bool m_mouseExists = false;
    bool m_foreground = true;
    DisplayWindow* m_window = nullptr;
    uint64_t m_windowHandler = 0;
    uint32_t m_sequence = 0;
    std::array<std::array<int32_t, 8>, 2> m_faults{};
};

// The key code of an SDL scan code; 0 for a key the game's tables have no code for.
uint8_t KeyCodeFromSdlScancode(int32_t scancode);

// The character a key types in the current layout (the window's key map once the video is up,
// a US layout before), with our own shift and caps handling: caps lock shifts letters only.
// 0 for a key that types none.
char16_t KeyCharacter(uint8_t keyCode, bool shift, bool capsLock);
// The system's virtual key of a key code: letters and digits as their upper-case characters,
// function keys from 0x70; 0 for the extended keys and the keys with none.
uint8_t VirtualKeyOf(uint8_t keyCode);
struct KeyModifierState {
    bool shift = false;
    bool capsLock = false;
    bool control = false;
    bool alt = false;
};
// The keyboard's modifier state as the window last saw it.
KeyModifierState CurrentKeyModifiers();

// What one key types, as the system's key translation gives it: up to two characters.
struct KeyCharacters {
    char16_t text[2] = {};
    int32_t count = 0;
    bool dead = false;  // a dead key: it typed nothing and waits for the next key
};
// Translates a key with its modifiers. Control gives the control characters of the US layout
// (Ctrl+A 0x01 ... Ctrl+Z 0x1A, Ctrl+[ 0x1B, Ctrl+Enter 0x0A ...) and nothing for the other keys;
// Alt alone leaves the character as it is; Control and Alt together give nothing (the window's
// key map does not say what a layout's third level holds). A dead key (an accent the layout maps
// to a combining mark) types nothing and stays pending for this thread: the next key then gives
// the accented letter where Windows-1252 has one, the accent alone after a space, and otherwise
// both the accent and its own character.
KeyCharacters TranslateKey(uint8_t keyCode, const KeyModifierState& modifiers);
// The characters of a layout by key code in place of the window's key map, for tests of layouts
// with dead keys; null for the window's again. Either way the pending dead key is dropped.
using KeyLayout = char32_t (*)(uint8_t keyCode);
void SetKeyLayout(KeyLayout layout);

}  // namespace platform
