/*
 * Draws a button's state picture and then its text over it, on one line centred in the box.
 * Without LoadFonts or SetFonts beforehand there is no font and the text is left out.
 */
#include "game/ui/KTUIRendererMenuButton.h"

#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/ui/KTMenuManager.h"

KTUIRendererMenuButton::~KTUIRendererMenuButton() = default;

void KTUIRendererMenuButton::LoadFonts(KTMenuManager* manager)
{
    if (!manager) return;
    m_enabledFont = manager->GetFont(kEnabledFont);
    m_disabledFont = manager->GetFont(kDisabledFont);
}

bool KTUIRendererMenuButton::Draw(int32_t state)
{
    if (!SetState(state)) return false;
    QFFont* font = state == 0 ? m_disabledFont : m_enabledFont;
    if (!font) return true;
    const float fontHeight = static_cast<float>(font->Height());
    // Half the spare height goes above the text: a box 30 high and a font of 14 put it 8 below the
    // top.
    const float top = m_box.min.y + (m_box.max.y - m_box.min.y - fontHeight) / 2;
    const QFGeoBoundingBox2D line(m_box.min.x, top, m_box.max.x, top + fontHeight);
    QFTextLayout layout;
    layout.Wrap(*font, m_text, line, QFTextLayout::Centred, 0);
    return true;
}
