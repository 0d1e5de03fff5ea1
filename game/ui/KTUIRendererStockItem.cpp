/*
 * Draws an item slot in layers: the inherited button first, then the item's picture, its name and
 * its count. SetItem supplies the font and the kind beforehand; until then the kind is out of
 * range, and Draw warns and leaves just the button.
 */
#include "game/ui/KTUIRendererStockItem.h"

#include <cstdio>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTMenuPage.h"
#include "game/ui/KTUIRendererPictures.h"

KTUIRendererStockItem::~KTUIRendererStockItem() = default;

// A null page leaves no font, and Draw then stops after the picture.
void KTUIRendererStockItem::SetItem(KTMenuPage* page, int32_t kind)
{
    m_font = page ? page->GetFont(kFont) : nullptr;
    m_kind = kind;
}

bool KTUIRendererStockItem::Draw(int32_t state)
{
    if (!SetState(state)) return false;
    if (m_kind < 0 || m_kind >= kKinds) {
        ReportError(false, "KTUIRendererStockItem", __LINE__,
                    "A stock item of kind %d has no picture or name", m_kind);
        return true;
    }
    // Any state but 0 counts as lit: kind 3 uses picture state 6 when idle and 7 when lit.
    const int32_t picture = ktui::StatePicture(kItemPictures, m_kind * 2 + (state != 0 ? 1 : 0));
    if (picture != 0 && m_drawManager) {
        const QFGeoBoundingBox2D at =
            ktui::BoxAt({m_box.min.x + 3, m_box.min.y + 20}, ktui::PictureSize(picture));
        m_drawManager->BlitSoftware(picture, nullptr, m_target, &at, m_blendColour, m_blendPercentage,
                                    QFBLIT_COLORKEY);
    }
    if (!m_font) return true;
    QFGeoBoundingBox2D name(m_box.min.x + 3, m_box.min.y + 1, m_box.max.x - 3, m_box.max.y - 3);
    QFTextLayout layout;
    layout.Wrap(*m_font, GetMenuText(kNames[m_kind]), name, QFTextLayout::Centred, 0);
    if (m_count < kNoCount) {
        // The count takes the lowest 20 pixels of the name's box: a slot from 0 to 100 has its
        // name from 1 to 97 and its count from 77 to 97.
        name.min.y = name.max.y - 20;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(m_count));
        const std::u16string text(digits, digits + std::char_traits<char>::length(digits));
        QFTextLayout countLayout;
        countLayout.Wrap(*m_font, text, name, QFTextLayout::Centred, 5);
    }
    return true;
}
