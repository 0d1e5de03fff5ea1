/*
 * Edits the line as a linked list, with the caret as an iterator into it, so changes elsewhere in
 * the list leave the caret valid. Widths are measured when a character is stored and are not
 * measured again when the font changes, so the fonts must be set before the text. CaretOffset sums
 * these stored widths, while TextFitting measures afresh.
 */
#include "QFLibNG/QFTextLineBuffer.h"

#include <iterator>

#include "QFLibNG/QFFont.h"

QFTextLineBuffer::QFTextLineBuffer() : m_records(1), m_caret(m_records.begin()) {}

int32_t QFTextLineBuffer::WidthOf(uint16_t character) const
{
    return m_font ? m_font->CharAdvance(character) + m_font->CharSpacing() : 0;
}

void QFTextLineBuffer::SetText(const std::u16string& text)
{
    // Replaces the old records, so the caret must be set again below. The maximum is not applied
    // here.
    m_records.assign(1, Record{});
    for (char16_t c : text) m_records.push_back({c, WidthOf(c)});
    m_caret = m_records.begin();
    // Wraps from 255 to 0: compare for a difference, not for order.
    ++m_edits;
}

std::u16string QFTextLineBuffer::GetText() const
{
    std::u16string text;
    for (auto it = std::next(m_records.begin()); it != m_records.end(); ++it)
        text += static_cast<char16_t>(it->character);
    return text;
}

bool QFTextLineBuffer::InsertChar(uint16_t character)
{
    if (character == 0) return false;
    // With a maximum of 4, three characters and the start record fill the list and a fourth
    // character is refused.
    if (m_maximum >= 0 && static_cast<int64_t>(m_records.size()) >= m_maximum) return false;
    m_caret = m_records.insert(std::next(m_caret), Record{character, WidthOf(character)});
    ++m_edits;
    return true;
}

void QFTextLineBuffer::DeleteAt(int32_t index)
{
    if (index < -1 || index >= CharCount()) return;
    if (index == -1) {
        if (m_caret == m_records.begin()) return;
        // erase returns the record after the erased one; the one before that is the caret's new
        // place.
        m_caret = std::prev(m_records.erase(m_caret));
    } else {
        const auto it = std::next(m_records.begin(), index + 1);
        // Moves the caret off the record first, or it would point to an erased one.
        if (it == m_caret) m_caret = std::prev(m_caret);
        m_records.erase(it);
    }
    ++m_edits;
}

void QFTextLineBuffer::MoveCaret(int32_t code)
{
    switch (code) {
        case CaretRight:
            if (std::next(m_caret) != m_records.end()) ++m_caret;
            break;
        case CaretLeft:
            if (m_caret != m_records.begin()) --m_caret;
            break;
        case CaretHome:
            m_caret = m_records.begin();
            break;
        case CaretEnd:
            m_caret = std::prev(m_records.end());
            break;
        default:
            break;
    }
}

int32_t QFTextLineBuffer::CaretIndex() const
{
    return static_cast<int32_t>(
               std::distance(m_records.cbegin(), std::list<Record>::const_iterator(m_caret))) -
           1;
}

int32_t QFTextLineBuffer::CaretOffset() const
{
    int32_t offset = 0;
    // Needs no end test, because the caret is on a record of the list.
    for (auto it = m_records.cbegin();; ++it) {
        offset += it->width;
        if (it == std::list<Record>::const_iterator(m_caret)) return offset;
    }
}

std::u16string QFTextLineBuffer::TextFitting(int32_t direction, int32_t width) const
{
    std::u16string text;
    int64_t used = 0;
    if (direction == BeforeCaret) {
        for (auto it = std::list<Record>::const_iterator(m_caret); it != m_records.cbegin(); --it) {
            used += WidthOf(it->character);
            // Stops at the first character that does not fit, so the result is one unbroken piece
            // next to the caret.
            if (used > width) break;
            text.insert(text.begin(), static_cast<char16_t>(it->character));
        }
    } else if (direction == AfterCaret) {
        for (auto it = std::next(std::list<Record>::const_iterator(m_caret)); it != m_records.cend(); ++it) {
            used += WidthOf(it->character);
            if (used > width) break;
            text += static_cast<char16_t>(it->character);
        }
    }
    return text;
}

void QFTextLineBuffer::SetEditing(bool editing)
{
    m_editing = editing ? 1 : 0;
    MoveCaret(CaretEnd);
}
