/*
 * Cross-fades a portrait from its previous state to the new one, a step per draw. Previous state,
 * current state and fade are kept for each back buffer, chosen by the frame number's lowest bit,
 * because each buffer has to go through the whole fade itself.
 */
#include "game/ui/KTUIRendererPortrait.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "game/ui/KTUIRendererPictures.h"

KTUIRendererPortrait::~KTUIRendererPortrait() = default;

bool KTUIRendererPortrait::DrawStateFaded(int32_t state, float opacity)
{
    const int32_t surface = ktui::StatePicture(m_resourceId, state);
    if (surface == 0)
        return ReportError(false, "KTUIRendererPortrait", __LINE__,
                           "Unable to retreive a surface for the portrait rendering.");
    // The fraction is cut off, so an opacity below 0.01 counts as 0 and succeeds without drawing.
    const auto percentage = static_cast<uint16_t>(opacity * 100);
    if (percentage == 0) return true;
    QFDrawManager* draw = m_drawManager ? m_drawManager : QFDrawManager::GetInstance();
    if (!draw) return false;
    if (percentage >= 100) return draw->Blit(surface, nullptr, 0, &m_box, QFBLIT_COLORKEY);
    return draw->BlitTranslucent(surface, nullptr, 0, &m_box, percentage, QFBLIT_COLORKEY);
}

bool KTUIRendererPortrait::SetState(int32_t state)
{
    const uint32_t b = m_frameNumber & 1;
    if (state != m_current[b]) {
        m_previous[b] = m_current[b];
        m_current[b] = state;
        m_state = state;
        m_fade[b] = 0;
    }
    if (state == NoState) {
        CurrentDrawn() = 0;
        return false;
    }
    bool result = true;
    // A hidden portrait (255) leaves nothing to fade from.
    if ((m_fade[b] < 1 || m_previous[b] == m_current[b]) && m_previous[b] != NoState)
        result = DrawStateFaded(m_previous[b], 1);
    if (m_previous[b] == m_current[b]) {
        CurrentDrawn() = ktui::StatePicture(m_resourceId, m_current[b]);
        return result;
    }
    if (m_fade[b] >= 1) {
        m_fade[b] = 1;
        // Making both states equal ends the fade, and later calls with this state take the settled
        // path above.
        m_previous[b] = m_current[b];
        CurrentDrawn() = ktui::StatePicture(m_resourceId, m_current[b]);
        return DrawStateFaded(m_current[b], 1);
    }
    // Still fading: this buffer must be drawn again next time.
    CurrentDrawn() = -1;
    result = DrawStateFaded(m_current[b], m_fade[b]);
    // Raised after drawing, so the first draw of a fade has opacity 0 and shows only the old
    // portrait.
    m_fade[b] += kFadeStep;
    return result;
}
