/*
 * Draws a one-line label whose box follows from its text, font and frame pictures. The setters end
 * in FitBox, which rebuilds the box at the origin, so the owner has to place the label again after
 * changing any of them. Draw then works from the box alone: black fill, edge pictures, text.
 */
#include "game/ui/KTUIRendererText.h"

#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/ui/KTUIRendererPictures.h"

KTUIRendererText::KTUIRendererText() { m_drawManager = QFDrawManager::GetInstance(); }

KTUIRendererText::~KTUIRendererText() = default;

void KTUIRendererText::SetStyle(QFFont* font)
{
    m_font = font;
    FitBox();
}

bool KTUIRendererText::SetFramePictures(int32_t resource)
{
    m_resourceId = resource;
    // A refused resource returns before FitBox, so the box keeps its size until the next fit.
    if (!m_resources || resource < 0 || m_resources->GetStateCount(static_cast<uint32_t>(resource)) != 2)
        return false;
    FitBox();
    return true;
}

void KTUIRendererText::SetText(const std::u16string& text)
{
    QFUIRenderer::SetText(text);
    FitBox();
}

void KTUIRendererText::FitBox()
{
    // Invalidated first, so that a label without text or font does not keep the box of an earlier
    // one.
    m_box.Invalidate();
    if (m_text.empty() || !m_font) return;
    float width = static_cast<float>(m_font->TextExtent(m_text) + 4);
    const float height = static_cast<float>(m_font->Height() + 4);
    QFGeoPoint2D pictures;
    // The pictures can only widen the box: a text 60 wide gives 64, and pictures 80.5 wide raise
    // that to 80.
    if (m_resources && m_resourceId >= 0 &&
        m_resources->GetResourceSize(static_cast<uint32_t>(m_resourceId), pictures) && pictures.x > width)
        width = std::trunc(pictures.x);
    m_box = QFGeoBoundingBox2D(0, 0, width, height);
}

bool KTUIRendererText::Draw(int32_t)
{
    if (!m_drawManager) return true;
    const float width = m_box.max.x - m_box.min.x;
    const float height = m_box.max.y - m_box.min.y;
    // The fill comes first because the pictures and the text are laid over it.
    m_drawManager->Fill(0, &m_box, 0, 0);
    // A frame resource without its top or bottom picture leaves that edge black.
    if (const int32_t top = ktui::StatePicture(m_resourceId, 0)) {
        const QFGeoVector2D size = ktui::PictureSize(top);
        const QFGeoBoundingBox2D at = ktui::BoxAt({m_box.min.x + (width - size.x) / 2, m_box.min.y}, size);
        m_drawManager->Blit(top, nullptr, 0, &at, 0);
    }
    if (const int32_t bottom = ktui::StatePicture(m_resourceId, 1)) {
        const QFGeoVector2D size = ktui::PictureSize(bottom);
        const QFGeoBoundingBox2D at =
            ktui::BoxAt({m_box.min.x + (width - size.x) / 2, m_box.max.y - size.y}, size);
        m_drawManager->Blit(bottom, nullptr, 0, &at, 0);
    }
    if (m_font) {
        const float fontHeight = static_cast<float>(m_font->Height());
        // The line's box is exactly one font height tall: in a box 16 high, a font of 12 starts 2
        // pixels down.
        const float top = m_box.min.y + (height - fontHeight) / 2;
        const QFGeoBoundingBox2D line(m_box.min.x, top, m_box.max.x, top + fontHeight);
        QFTextLayout layout;
        layout.Wrap(*m_font, m_text, line, QFTextLayout::Centred, 0);
    }
    return true;
}
