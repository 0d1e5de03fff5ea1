#pragma once
// A state picture that alternates between two pictures for chosen states: each blinking state
// has a record of its period (in draws) and its two picture states.

#include <cstdint>
#include <map>

#include "QFLibNG/QFUIRenderer.h"

class KTUIRendererBlink : public QFUIRendererBitmap {
public:
    struct Blink {
        uint32_t period = 0;
        int32_t first = 0;
        int32_t second = 0;
    };

    KTUIRendererBlink() = default;
    ~KTUIRendererBlink() override;

    // Inserts or replaces the state's record; blinking on that state, the new one holds at once.
    void SetBlink(int32_t state, int32_t first, int32_t second, uint32_t period);
    // The number of records removed, 0 or 1.
    size_t RemoveBlink(int32_t state);
    // Always true.
    bool SetState(int32_t state);

    bool IsBlinking() const { return m_blinking != 0; }

private:
    uint32_t m_period = 0;
    int32_t m_first = 0;
    int32_t m_second = 0;
    int32_t m_blinkingState = 0;
    uint32_t m_counter = 0;
    uint8_t m_blinking = 0;
    std::map<int32_t, Blink> m_blinks;
};
