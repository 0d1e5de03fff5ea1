/*
 * Adds entries to the two lists, measuring each text before storing it, and looks up the selected
 * value.
 */
#include "game/ui/KTMenuListControl.h"

KTMenuDiaryText::~KTMenuDiaryText() = default;
KTMenuListBoxBase::~KTMenuListBoxBase() = default;

uint16_t KTMenuDiaryText::AddEntry(const std::u16string& text, const std::u16string& key, int32_t flags)
{
    // The flags take part in the measuring, so they must be final when the entry is added.
    const auto lines = static_cast<int32_t>(m_renderer.LineCount(text, static_cast<uint32_t>(flags)));
    return Append(KTMenuDiaryEntry{key, text, lines, flags});
}

uint16_t KTMenuListBoxBase::AddItem(const std::u16string& text, int32_t value, int32_t flags)
{
    const auto lines = static_cast<int32_t>(m_renderer.LineCount(text, static_cast<uint32_t>(flags)));
    return Append(KTMenuListBoxEntry{value, text, lines, flags});
}

int32_t KTMenuListBoxBase::GetSelectedValue()
{
    // An entry may itself carry 0; GetSelection tells the cases apart.
    if (m_selected == kNone || m_selected >= m_entries.Count()) return 0;
    return m_entries.At(m_selected).value;
}
