#pragma once
// A portrait that cross-fades: when its state changes, the old picture stays under the new one
// while the new one rises from 0 to 75 % in steps of 25 %, then the new one is drawn alone.
// Each back buffer keeps its own fade, since each is drawn every second frame.

#include <cstdint>

#include "QFLibNG/QFUIRenderer.h"

class KTUIRendererPortrait : public QFUIRenderer {
public:
    static constexpr float kFadeStep = 0.25f;

    KTUIRendererPortrait() = default;
    ~KTUIRendererPortrait() override;

    // Draws the state on the back surface, fading from the previous one; 255 draws nothing and
    // answers false.
    bool SetState(int32_t state);
    // Opacity 0 to 1; false (warned) when the state has no picture.
    bool DrawStateFaded(int32_t state, float opacity);

    float Fade(uint32_t buffer) const { return m_fade[buffer & 1]; }

private:
    int32_t m_current[2] = {0, 0};
    int32_t m_previous[2] = {0, 0};
    float m_fade[2] = {0, 0};
};
