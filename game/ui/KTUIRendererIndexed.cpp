/*
 * Draws a menu button, then lays a picture and a decimal number over its bottom-right corner. A
 * changed number clears the drawn record of both back buffers, since each holds its own copy of
 * the old number.
 */
#include "game/ui/KTUIRendererIndexed.h"

#include <cstdio>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/ui/KTUIRendererPictures.h"

KTUIRendererIndexed::~KTUIRendererIndexed() = default;

void KTUIRendererIndexed::SetIndex(uint32_t number)
{
    if (number == m_number) return;
    m_number = number;
    SetDrawn(0, -1);
    SetDrawn(1, -1);
}

bool KTUIRendererIndexed::Draw(int32_t state)
{
    // The button goes first, as its picture would otherwise cover the corner.
    if (!KTUIRendererMenuButton::Draw(state)) return false;
    const int32_t corner = ktui::StatePicture(kCornerPicture, 0);
    if (corner == 0) return false;
    const QFGeoVector2D size = ktui::PictureSize(corner);
    const QFGeoBoundingBox2D at = ktui::BoxAt({m_box.max.x - size.x, m_box.max.y - size.y}, size);
    if (m_drawManager) m_drawManager->Blit(corner, nullptr, 0, &at, QFBLIT_COLORKEY);
    if (m_enabledFont) {
        // A 32-bit number takes at most ten digits and the terminator, so it fits.
        char digits[24];
        std::snprintf(digits, sizeof digits, "%u", m_number);
        const std::u16string text(digits, digits + std::char_traits<char>::length(digits));
        const float fontHeight = static_cast<float>(m_enabledFont->Height());
        // Centres the text on the picture's height: 20 against a font of 12 starts 4 below its
        // top.
        const QFGeoPoint2D point(at.min.x, at.min.y + (size.y - fontHeight) / 2);
        QFTextLayout layout;
        layout.Layout(*m_enabledFont, text, point, QFTextLayout::Right);
    }
    return true;
}
