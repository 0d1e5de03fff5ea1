/*
 * Swaps a requested state for one of two picture states by counting the draws made while that
 * state stays requested; states without a record go straight to the bitmap renderer.
 */
#include "game/ui/KTUIRendererBlink.h"

KTUIRendererBlink::~KTUIRendererBlink() = default;

void KTUIRendererBlink::SetBlink(int32_t state, int32_t first, int32_t second, uint32_t period)
{
    m_blinks[state] = Blink{period, first, second};
    if (m_blinking && m_blinkingState == state) {
        // The counter is kept, so the new period divides the draws already counted.
        m_period = period;
        m_first = first;
        m_second = second;
    }
}

size_t KTUIRendererBlink::RemoveBlink(int32_t state) { return m_blinks.erase(state); }

bool KTUIRendererBlink::SetState(int32_t state)
{
    if (m_blinking && state == m_blinkingState) {
        ++m_counter;
        // A period of 0 would divide by zero: such a record shows its first picture only.
        const bool second = m_period != 0 && (m_counter / m_period) % 2 == 1;
        QFUIRendererBitmap::SetState(second ? m_second : m_first);
        return true;
    }
    const auto found = m_blinks.find(state);
    if (found == m_blinks.end()) {
        QFUIRendererBitmap::SetState(state);
        return true;
    }
    m_blinking = 1;
    m_blinkingState = state;
    m_period = found->second.period;
    m_first = found->second.first;
    m_second = found->second.second;
    m_counter = 0;
    QFUIRendererBitmap::SetState(m_first);
    return true;
}
