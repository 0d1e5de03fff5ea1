#pragma once
// The interface's view of the keyboard: turns the raw array of 256 key bytes (DirectInput scan
// codes, non-zero while down) into per-key states with taps, double taps and auto-repeat
// pulses, timed on the platform clock's tick count.

#include <cstdint>

class QFKeyState {
public:
    static constexpr int32_t kKeys = 256;
    // After the press, the first repeat pulse comes in the first update more than this...
    static constexpr uint32_t kFirstRepeatMs = 400;
    // ...and then one in each update more than this after the previous pulse.
    static constexpr uint32_t kRepeatMs = 50;

    // Per-key states. Tapped and DoubleTapped last one update, then fall back to Up.
    enum State : int32_t {
        Up = 0,
        Down = 1,
        Tapped = 2,        // released more than the threshold after the key's last single tap
        DoubleTapped = 3,  // released within the threshold after that tap
    };
    // Per-key auto-repeat phases.
    enum Repeat : int32_t {
        NotHeld = 0,    // also the update of the press
        Held = 1,       // waiting for the first pulse
        Pulse = 2,      // a repeat pulse in this update
        HeldAgain = 3,  // waiting for the next pulse
    };

    // The double-tap threshold in milliseconds.
    explicit QFKeyState(uint32_t doubleTapMs);
    virtual ~QFKeyState() = default;

    // False on the first call, which only records the array (a key already down stays Up).
    bool Update(const uint8_t* raw);
    // A key outside 0..255 is Up and unchanged.
    int32_t GetState(int32_t key) const;
    bool Changed(int32_t key) const;
    bool AnyChanged() const { return m_changed != 0; }
    int32_t RepeatState(int32_t key) const;
    // The raw array of the last update.
    const uint8_t* Raw() const { return m_raw; }
    // Forgets the tap and press times; states, repeat phases and the raw array stay.
    void Clear();

private:
    static bool InTable(int32_t key) { return key >= 0 && key < kKeys; }

    uint8_t m_initialised = 0;
    uint8_t m_changed = 0;
    int32_t m_state[kKeys] = {};
    int32_t m_previous[kKeys] = {};
    int32_t m_repeat[kKeys] = {};
    uint32_t m_tapTime[kKeys] = {};
    uint32_t m_pressTime[kKeys] = {};
    uint32_t m_doubleTapMs;
    uint8_t m_raw[kKeys] = {};
};
