#pragma once
// The renderer of an editable one-line field: the field's picture as a button draws it, the
// part of the line buffer's text around the caret that fits the text box, an optional suffix
// while not editing, and the caret picture (state picture 5) while editing.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFUIRenderer.h"

class QFTextLineBuffer;

class QFUIRendererInputField : public QFUIRendererButton {
public:
    // The state picture of the caret.
    static constexpr int32_t CaretPicture = 5;

    void SetDrawTarget(int32_t surface) override;
    // The text box keeps its place relative to the box's minimum corner.
    void SetBox(const QFGeoBoundingBox2D& box) override;

    // The buffer shown (not owned) and its two fonts.
    void SetLineBuffer(QFTextLineBuffer* buffer);
    // Relative to the box's minimum corner; false (reported, the text box kept) when it does not
    // lie inside the box.
    bool SetTextBox(const QFGeoBoundingBox2D& relative);
    const QFGeoBoundingBox2D& TextBox() const { return m_textBox; }
    // False when the picture or the caret could not be drawn, or in text mode 0.
    bool Draw(int32_t state);

    void SetSuffix(const std::u16string& suffix) { m_suffix = suffix; }
    void SetShowSuffix(bool show) { m_showSuffix = show ? 1 : 0; }
    // 0 only the picture, 1 the text in the first font, any other the second font.
    void SetTextMode(uint8_t mode) { m_textMode = mode; }
    // Added to the caret's place.
    void SetCaretOffset(const QFGeoVector2D& offset) { m_caretOffset = offset; }

private:
    std::u16string m_suffix;
    uint8_t m_showSuffix = 0;
    QFFont* m_firstFont = nullptr;
    QFFont* m_secondFont = nullptr;
    QFTextLineBuffer* m_buffer = nullptr;
    QFGeoBoundingBox2D m_textBox;
    uint8_t m_textMode = 1;
    QFGeoVector2D m_caretOffset;
};
