#pragma once
// The two drawings of a character portrait: the life gauge (a ten-pixel band whose colour is
// the gauge picture's row of the life percentage, under the gauge's frame picture) and the
// column of skill stars (full stars, then stars of the missing skill, growing upwards from the
// sixth place).

#include <cstdint>

#include "QFLibNG/QFUIRenderer.h"

class KTUIRendererLifeGauge : public QFUIRendererButton {
public:
    // The band's height in pixels; the gauge picture holds one colour row per per cent, 0 to 100.
    static constexpr int32_t kBandRows = 10;

    // 255 draws nothing; a state without a gauge picture draws nothing and warns.
    bool SetState(int32_t state);
    void SetPercentage(uint16_t percentage) { m_percentage = percentage; }
    uint16_t Percentage() const { return m_percentage; }
    void SetGaugePicture(int32_t resource) { m_gaugePicture = resource; }
    int32_t GaugePicture() const { return m_gaugePicture; }

private:
    uint16_t m_percentage = 100;
    int32_t m_gaugePicture = -1;
};

class KTUIRendererStars : public QFUIRendererBitmap {
public:
    // Where the column starts: this many star heights below the box's top.
    static constexpr int32_t kFirstPlace = 5;
    // What the stars' shadowed blit darkens: pure blue of a picture at 50 %.
    static constexpr uint16_t kShadowColour = 31;
    static constexpr uint16_t kShadowStrength = 50;

    // (base + bonus - malus) stars of picture state 0, then malus stars of state 2; nothing (and
    // a warning) when one of the three states is missing.
    void Draw(int32_t state);
    // Whether any count changed.
    bool SetCounts(int32_t base, int32_t bonus, int32_t malus);
    int32_t Base() const { return m_base; }
    int32_t Bonus() const { return m_bonus; }
    int32_t Malus() const { return m_malus; }

private:
    int32_t m_base = 0;
    int32_t m_bonus = 0;
    int32_t m_malus = 0;
};
