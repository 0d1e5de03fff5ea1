/*
 * Draws a portrait's life band and its column of stars from picture resources looked up by state.
 * Both renderers take their values from setters called beforehand and draw at their box's top-left
 * corner, and a missing picture ends the drawing with a warning.
 */
#include "game/ui/KTUIRendererLifeGauge.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "game/ui/KTUIRendererPictures.h"

namespace {

constexpr const char* kSource = "KTWidgetPortrait";

void WarnMissing()
{
    ReportError(false, kSource, __LINE__, "Unable to retrieve a resource for the bitmap renderer");
}

}  // namespace

bool KTUIRendererLifeGauge::SetState(int32_t state)
{
    m_state = state;
    if (state == NoState) {
        CurrentDrawn() = 0;
        return false;
    }
    const int32_t gauge = ktui::StatePicture(m_gaugePicture, state);
    if (gauge == 0) {
        WarnMissing();
        return false;
    }
    if (m_drawManager) {
        const float width = ktui::PictureSize(gauge).x;
        const float row = static_cast<float>(m_percentage);
        // One pixel row of the gauge picture is the source for the whole band: at 40 per cent,
        // rows 40 to 41 are copied to ten successive lines.
        const QFGeoBoundingBox2D source(0, row, width, row + 1);
        for (int32_t i = 0; i < kBandRows; ++i) {
            const float y = m_box.min.y + static_cast<float>(i);
            const QFGeoBoundingBox2D line(m_box.min.x, y, m_box.min.x + width, y + 1);
            m_drawManager->Blit(gauge, &source, m_target, &line, 0);
        }
    }
    // The frame is drawn last so that it lies over the band.
    return QFUIRendererButton::SetState(state);
}

bool KTUIRendererStars::SetCounts(int32_t base, int32_t bonus, int32_t malus)
{
    // Compared before the members are overwritten, or no change would ever be seen.
    const bool changed = base != m_base || bonus != m_bonus || malus != m_malus;
    m_base = base;
    m_bonus = bonus;
    m_malus = malus;
    return changed;
}

void KTUIRendererStars::Draw(int32_t state)
{
    m_state = state;
    if (state == NoState) return;
    // All three states are looked up before the first star is drawn, so a missing one never leaves
    // half a column.
    int32_t pictures[3];
    for (int32_t i = 0; i < 3; ++i) {
        pictures[i] = ktui::StatePicture(m_resourceId, i);
        if (pictures[i] == 0) {
            WarnMissing();
            return;
        }
    }
    if (!m_drawManager) return;
    const QFGeoVector2D size = ktui::PictureSize(pictures[0]);
    // With stars 12 high and a box top of 100, the first star's top is at 160 and the next at 148.
    QFGeoPoint2D at(m_box.min.x, m_box.min.y + size.y * kFirstPlace);
    auto star = [&](int32_t picture) {
        const QFGeoBoundingBox2D box = ktui::BoxAt(at, size);
        m_drawManager->BlitSoftware(picture, nullptr, m_target, &box, kShadowColour, kShadowStrength,
                                    QFBLIT_COLORKEY);
        at.y -= size.y;
    };
    // Base 3, bonus 1 and malus 2 give two full stars and two of state 2 above them.
    const int32_t full = m_base + m_bonus - m_malus;
    if (full < 0) return;
    for (int32_t i = 0; i < full; ++i) star(pictures[0]);
    for (int32_t i = 0; i < m_malus; ++i) star(pictures[2]);
}
