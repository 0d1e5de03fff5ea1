/*
 * Shows either a fixed surface or the resource's state picture, with -1 in the fixed picture
 * meaning the latter. Changing the choice clears both back buffers' drawn records, so neither
 * keeps the old picture.
 */
#include "game/ui/KTUIRendererPicture.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/ui/KTUIRendererPictures.h"

KTUIRendererPicture::~KTUIRendererPicture() = default;

void KTUIRendererPicture::SetPicture(int32_t surface)
{
    m_fixedPicture = surface;
    QFGeoPoint2D size;
    bool sized = false;
    if (surface != -1) {
        const QFGeoVector2D s = ktui::PictureSize(surface);
        size = QFGeoPoint2D(s.x, s.y);
        sized = true;
    } else if (m_resources && m_resourceId != -1) {
        sized = m_resources->GetResourceSize(static_cast<uint32_t>(m_resourceId), size);
    }
    // Without a known size the box stays as it was.
    if (sized)
        m_box = QFGeoBoundingBox2D(m_box.min, QFGeoPoint2D(m_box.min.x + size.x, m_box.min.y + size.y));
    SetDrawn(0, -1);
    SetDrawn(1, -1);
}

void KTUIRendererPicture::ResetPicture()
{
    m_fixedPicture = -1;
    SetDrawn(0, -1);
    SetDrawn(1, -1);
}

bool KTUIRendererPicture::SetState(int32_t state)
{
    // The hidden state goes to the base class even when a fixed picture is set.
    if (m_fixedPicture == -1 || state == NoState) return QFUIRendererBitmap::SetState(state);
    m_state = state;
    if (!m_drawManager) return false;
    return m_drawManager->Blit(m_fixedPicture, nullptr, m_target, &m_box, 0);
}
