/*
 * Appends rows to the two-column list and changes their text in place.
 */
#include "game/ui/KTWidgetList.h"

KTWidgetListBase::~KTWidgetListBase() = default;
KTWidgetList::~KTWidgetList() = default;
KTWidgetMenuList::~KTWidgetMenuList() = default;

uint16_t KTWidgetList::AddRow(const std::u16string& text, const std::u16string& key, int32_t flags)
{
    // Measured once here with the row's flags; DrawEntry later draws with this stored count.
    const auto lines = static_cast<int32_t>(m_renderer.LineCount(text, static_cast<uint32_t>(flags)));
    return Append(KTWidgetListRow{key, text, lines, flags});
}

bool KTWidgetList::SetRowText(uint16_t row, const std::u16string& text)
{
    if (row >= Count()) return false;
    MutableEntry(row).text = text;
    MarkContentChanged();
    return true;
}
