#pragma once
// The characters of an editable one-line text with their pixel widths and the caret. A start
// record stands for the place before the first character, so the caret always stands on a
// record: the one after which the next character goes.

#include <cstdint>
#include <list>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class QFFont;

class QFTextLineBuffer {
public:
    // MoveCaret codes.
    static constexpr int32_t CaretRight = 0;
    static constexpr int32_t CaretLeft = 1;
    static constexpr int32_t CaretHome = 2;
    static constexpr int32_t CaretEnd = 3;
    // TextFitting directions: from the caret leftward, or from after it rightward.
    static constexpr int32_t BeforeCaret = 0;
    static constexpr int32_t AfterCaret = 1;

    QFTextLineBuffer();
    virtual ~QFTextLineBuffer() = default;
    QFTextLineBuffer(const QFTextLineBuffer&) = delete;
    QFTextLineBuffer& operator=(const QFTextLineBuffer&) = delete;

    // The widths are measured with the first font; the second is the renderer's other look.
    void SetFonts(QFFont* font, QFFont* secondFont)
    {
        m_font = font;
        m_secondFont = secondFont;
    }
    QFFont* Font() const { return m_font; }
    QFFont* SecondFont() const { return m_secondFont; }
    // The largest number of records, the start record included (-1: none): a maximum of M
    // allows M - 1 characters.
    void SetMaximum(int32_t maximum) { m_maximum = maximum; }
    int32_t Maximum() const { return m_maximum; }

    // The caret goes to the start.
    void SetText(const std::u16string& text);
    std::u16string GetText() const;
    // Kept when editing starts, put back when it is cancelled.
    void CacheText() { m_storedText = GetText(); }
    void ReloadText() { SetText(m_storedText); }
    // After the caret, which moves onto it; false (nothing changed) for 0 or at the maximum.
    bool InsertChar(uint16_t character);
    // -1: the character before the caret; i: character i. The start record stays.
    void DeleteAt(int32_t index);
    void MoveCaret(int32_t code);
    // -1 before the first character, n - 1 after the n-th.
    int32_t CaretIndex() const;
    // The caret's x offset in pixels: the widths up to and including its record.
    int32_t CaretOffset() const;
    int32_t CharCount() const { return static_cast<int32_t>(m_records.size()) - 1; }
    // The characters next to the caret whose widths sum to at most `width`, read left to right.
    std::u16string TextFitting(int32_t direction, int32_t width) const;
    // The caret goes to the end.
    void SetEditing(bool editing);
    bool IsEditing() const { return m_editing != 0; }
    // Rises with every change of the characters, so that a drawing can tell it is out of date.
    uint8_t EditCount() const { return m_edits; }

    QFGeoBoundingBox2D& OwnerBox() { return m_ownerBox; }

private:
    struct Record {
        uint16_t character = 0;
        int32_t width = 0;
    };
    int32_t WidthOf(uint16_t character) const;

    std::list<Record> m_records;
    std::list<Record>::iterator m_caret;
    QFFont* m_font = nullptr;
    QFFont* m_secondFont = nullptr;
    uint8_t m_editing = 0;
    int32_t m_maximum = -1;
    QFGeoBoundingBox2D m_ownerBox;
    std::u16string m_storedText;
    uint8_t m_edits = 0;
};
