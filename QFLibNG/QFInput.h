#pragma once
// The program's keyboard and mouse: sets the two devices up for buffered, event-notified
// reading, acquires and releases them as the application gains and loses the foreground, and
// reads their records one at a time for the input thread. One instance per process.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/PlatformInput.h"

namespace platform {
class DisplayWindow;
class Event;
}  // namespace platform

// One buffered device record: offset (keyboard: the key code; mouse: 0 X, 4 Y, 8 wheel, 12 and
// up the buttons), data (bit 7 set while pressed; axes: the signed movement), time stamp and
// sequence number. The same 16 bytes as the device's own record.
using QFInputRecord = platform::InputRecord;

class QFInput;
// Set by the constructor, cleared by the destructor.
extern QFInput* g_pQFInput;

// Bits of Init's flag word.
enum : uint16_t {
    QFINPUT_KEYBOARD_BUFFERED = 0x01,
    QFINPUT_KEYBOARD_EXCLUSIVE = 0x02,
    QFINPUT_MOUSE_BUFFERED = 0x04,
    QFINPUT_MOUSE_UNBUFFERED = 0x08,
    QFINPUT_MOUSE_EXCLUSIVE = 0x40,
};

// The character of a key in the current layout into output (with a terminator): the number
// of UTF-16 units written including the terminator (1 for a key that types nothing), 0 when
// the key has no virtual key or the output is too short. Caps mode 1 types letters in upper
// case, 2 as with neither shift nor caps lock, any other the keyboard's own state; Control and
// Alt as the keyboard holds them. A dead key waiting from before is used up, not combined.
int32_t ScanCodeToChar(uint32_t scanCode, char16_t* output, int32_t length, int32_t capsMode);
// What a key types with Shift, Control and Alt taken from a 256-byte key array (either key of
// each): Ctrl+A gives 0x01. A dead key types nothing and waits; the next key then gives the
// accented letter, or both the accent and its own character (3 units written with the
// terminator).
int32_t ScanCodeToCharWithState(uint32_t scanCode, char16_t* output, const uint8_t* keyState, int32_t length);
// 0 when the key maps to none.
uint32_t ScanCodeToVirtualKey(uint32_t scanCode);

// The DirectInput scan codes that the interface compares. The keys of the separate block share
// their base key's code with the top bit set (kExtendedKey).
namespace QFScanCode {
constexpr uint32_t Escape = 1;
constexpr uint32_t Return = 28;
constexpr uint32_t KeypadEnter = 156;
constexpr uint32_t Up = 200;
constexpr uint32_t Down = 208;
constexpr uint32_t kExtendedKey = 0x80;
}  // namespace QFScanCode

// The Windows virtual keys that ScanCodeToVirtualKey gives and the interface compares.
namespace QFVirtualKey {
constexpr uint32_t Backspace = 8;
constexpr uint32_t Tab = 9;
constexpr uint32_t Return = 13;
constexpr uint32_t Escape = 27;
constexpr uint32_t End = 35;
constexpr uint32_t Home = 36;
constexpr uint32_t Left = 37;
constexpr uint32_t Up = 38;
constexpr uint32_t Right = 39;
constexpr uint32_t Down = 40;
constexpr uint32_t Delete = 46;
}  // namespace QFVirtualKey

class QFInput {
public:
    // What failed last; 0 after a success.
    enum Error : uint8_t {
        ErrNone = 0,
        ErrCreateInterface = 1,
        ErrAcquire = 2,
        ErrConflictingFlags = 4,
        ErrCreateKeyboard = 5,
        ErrCreateMouse = 6,
        ErrKeyboardFormat = 7,
        ErrKeyboardCooperation = 8,
        ErrMouseFormat = 9,
        ErrMouseCooperation = 10,
        ErrRead = 11,
        ErrMouseBufferSize = 20,
        ErrKeyboardBufferSize = 21,
    };
    static constexpr uint32_t kBufferRecords = 16;
    // How long Reacquire keeps trying, and how long it rests between tries.
    static constexpr uint32_t kReacquireTimeoutMs = 250;
    static constexpr uint32_t kReacquireRetryMs = 10;

    QFInput();
    ~QFInput();
    QFInput(const QFInput&) = delete;
    QFInput& operator=(const QFInput&) = delete;

    static QFInput* GetInstance() { return g_pQFInput; }

    // Sets up the devices the flags ask for; false at the first failure (devices made before
    // stay). The window's events feed the devices from then on.
    bool Init(uint16_t flags, platform::DisplayWindow* window);
    // On: acquires both devices (false at the first failure). Off: releases both. The flag
    // always tells the truth about the devices.
    bool Acquire(bool on);
    // Only on unacquired devices: the keyboard's is set with it released and acquired again.
    bool SetMouseNotification(platform::Event* event);
    bool SetKeyboardNotification(platform::Event* event);
    // Each returns true when more records wait after the one read. A read with nothing waiting
    // leaves the record alone; got (when given) tells whether a record was read at all.
    bool ReadKeyboard(QFInputRecord& record, bool* got = nullptr);
    bool ReadMouse(QFInputRecord& record, bool* got = nullptr);
    // Tries to acquire each existing device until it succeeds or kReacquireTimeoutMs has
    // passed, resting between tries; true when every existing device is acquired.
    bool Reacquire();

    bool HasDirectInput() const { return m_hasDirectInput != 0; }
    bool HasKeyboard() const { return m_hasKeyboard != 0; }
    bool HasMouse() const { return m_hasMouse != 0; }
    bool IsKeyboardBuffered() const { return m_keyboardBuffered != 0; }
    bool IsMouseBuffered() const { return m_mouseBuffered != 0; }
    bool IsAcquired() const;
    uint8_t LastError() const;
    std::string LastErrorName() const;
    platform::DisplayWindow* Window() const { return m_window; }

private:
    bool Fail(uint8_t code, int32_t result);
    bool InitKeyboard(bool buffered);
    bool InitMouse(bool buffered, uint32_t level);
    bool ReadDevice(platform::InputDevice* device, bool keyboard, QFInputRecord& record, bool* got);

    // The main thread (window procedure, entry) and the input thread both acquire and read:
    // the flags and the last error are kept under this lock.
    mutable std::recursive_mutex m_mutex;
    platform::DisplayWindow* m_window = nullptr;
    platform::InputSystem* m_directInput = nullptr;
    platform::InputDevice* m_keyboard = nullptr;
    platform::InputDevice* m_mouse = nullptr;
    uint8_t m_hasDirectInput = 0;
    uint8_t m_hasKeyboard = 0;
    uint8_t m_keyboardBuffered = 0;
    uint8_t m_hasMouse = 0;
    uint8_t m_mouseBuffered = 0;
    uint8_t m_acquired = 0;
    uint8_t m_lastError = 0;
    std::string m_lastErrorName;
};
