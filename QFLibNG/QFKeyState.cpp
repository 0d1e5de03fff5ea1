/*
 * Compares each raw key array with the one before and derives a state and a repeat phase for each
 * key. A key whose raw byte did not change between down and up moves its repeat phase on and lets
 * a finished tap fall back to Up; a changed key becomes Down, Tapped or DoubleTapped. Since taps
 * last one update, Update should run once per interface step.
 */
#include "QFLibNG/QFKeyState.h"

#include <cstring>

#include "platform/PlatformClock.h"

QFKeyState::QFKeyState(uint32_t doubleTapMs) : m_doubleTapMs(doubleTapMs) {}

bool QFKeyState::Update(const uint8_t* raw)
{
    if (!m_initialised) {
        std::memcpy(m_raw, raw, sizeof m_raw);
        m_initialised = 1;
        return false;
    }
    // Saved before the loop changes anything, so that Changed compares this update with the last.
    std::memcpy(m_previous, m_state, sizeof m_state);
    m_changed = 0;
    for (int32_t k = 0; k < kKeys; ++k) {
        const bool down = raw[k] != 0;
        const bool was = m_raw[k] != 0;
        if (down == was) {
            if (down) {
                const uint32_t now = platform::GetClock().TickCount();
                switch (m_repeat[k]) {
                    case NotHeld:
                        m_repeat[k] = Held;
                        break;
                    case Held:
                        // A key pressed at tick 1000 pulses in the first update from 1401 on. The
                        // press time then moves to that pulse, and the next waits more than 50 ms
                        // from there.
                        if (now - m_pressTime[k] > kFirstRepeatMs) {
                            m_repeat[k] = Pulse;
                            m_pressTime[k] = now;
                        }
                        break;
                    case Pulse:
                        m_repeat[k] = HeldAgain;
                        break;
                    case HeldAgain:
                        if (now - m_pressTime[k] > kRepeatMs) {
                            m_repeat[k] = Pulse;
                            m_pressTime[k] = now;
                        }
                        break;
                    default:
                        break;
                }
            } else {
                m_repeat[k] = NotHeld;
            }
            if (m_state[k] == Tapped || m_state[k] == DoubleTapped) {
                m_state[k] = Up;
                m_changed = 1;
            }
            continue;
        }
        m_changed = 1;
        const uint32_t now = platform::GetClock().TickCount();
        if (down) {
            m_state[k] = Down;
            m_pressTime[k] = now;
            m_repeat[k] = NotHeld;
        } else if (m_state[k] == Down) {
            // Only a single tap stores its time. With a threshold of 300 and a tap at 1000, a
            // release at 1200 is a double tap and one at 1400 a new single tap.
            if (now - m_tapTime[k] > m_doubleTapMs) {
                m_state[k] = Tapped;
                m_tapTime[k] = now;
            } else {
                m_state[k] = DoubleTapped;
            }
        }
    }
    // Replaced only after the loop, which needs the old array for its comparison.
    std::memcpy(m_raw, raw, sizeof m_raw);
    return true;
}

int32_t QFKeyState::GetState(int32_t key) const { return InTable(key) ? m_state[key] : Up; }

bool QFKeyState::Changed(int32_t key) const { return InTable(key) && m_state[key] != m_previous[key]; }

int32_t QFKeyState::RepeatState(int32_t key) const { return InTable(key) ? m_repeat[key] : NotHeld; }

void QFKeyState::Clear()
{
    // Makes AnyChanged true until the next Update, although no key state has moved.
    m_changed = 1;
    std::memset(m_tapTime, 0, sizeof m_tapTime);
    std::memset(m_pressTime, 0, sizeof m_pressTime);
}
