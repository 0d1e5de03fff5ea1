/*
 * Draws a one-line text field and keeps its text box placed inside the control's box. Draw first
 * paints the field's picture through the button's SetState, then the text around the caret taken
 * from the line buffer, then the suffix, or the caret picture while editing. SetLineBuffer and
 * SetTextBox supply what Draw reads, so both come before it.
 */
#include "QFLibNG/QFUIRendererInputField.h"

#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLayout.h"
#include "QFLibNG/QFTextLineBuffer.h"

namespace {

const char* const kSource = "QFUIRendererInputField";

// The suffix ends this far left of the text box's right edge.
constexpr int32_t kSuffixGap = 6;

}  // namespace

void QFUIRendererInputField::SetDrawTarget(int32_t surface) { QFUIRendererButton::SetDrawTarget(surface); }

void QFUIRendererInputField::SetBox(const QFGeoBoundingBox2D& box)
{
    // Taken before the base call replaces m_box, because the offset must be measured from the old
    // corner.
    const QFGeoBoundingBox2D relative = m_textBox.OffsetBack(QFGeoVector2D(m_box.min.x, m_box.min.y));
    const bool hadTextBox = m_textBox.IsValid();
    QFUIRenderer::SetBox(box);
    if (hadTextBox) SetTextBox(relative);
}

void QFUIRendererInputField::SetLineBuffer(QFTextLineBuffer* buffer)
{
    // The font pointers are copied here, so a font given to the buffer later is seen only after
    // another SetLineBuffer.
    m_buffer = buffer;
    m_firstFont = buffer ? buffer->Font() : nullptr;
    m_secondFont = buffer ? buffer->SecondFont() : nullptr;
}

bool QFUIRendererInputField::SetTextBox(const QFGeoBoundingBox2D& relative)
{
    const QFGeoBoundingBox2D moved = relative.Offset(QFGeoVector2D(m_box.min.x, m_box.min.y));
    if (!relative.IsValid() || !m_box.ContainsValidBox(moved))
        return ReportError(false, kSource, __LINE__,
                           "Unable to set the new text field box : the relative given box is not inside the "
                           "widget bounding box");
    m_textBox = moved;
    return true;
}

bool QFUIRendererInputField::Draw(int32_t state)
{
    QFFont* font = m_textMode == 1 ? m_firstFont : m_secondFont;
    const float boxHeight = m_textBox.max.y - m_textBox.min.y;
    const QFGeoVector2D v(0, font ? (boxHeight - static_cast<float>(font->Ascent())) / 2 : 0);
    if (!SetState(state)) return false;
    if (m_textMode == 0 || !m_buffer) return false;
    const int32_t c = m_buffer->CaretOffset();
    const float w = m_textBox.max.x - m_textBox.min.x;
    // A caret beyond the right edge pulls the text left until the caret stands on that edge. With
    // w 100 and c 130 the shift is -30: the text before the caret gets 100 pixels, the text after
    // it 0.
    const int32_t shift =
        static_cast<float>(c) > w ? static_cast<int32_t>(std::trunc(w - static_cast<float>(c))) : 0;
    if (font) {
        const std::u16string left = m_buffer->TextFitting(QFTextLineBuffer::BeforeCaret, c + shift);
        const std::u16string right =
            m_buffer->TextFitting(QFTextLineBuffer::AfterCaret,
                                  static_cast<int32_t>(std::trunc(w - static_cast<float>(c + shift))));
        QFTextLayout layout;
        layout.Layout(*font, left + right, m_textBox.min + v, QFTextLayout::Left);
        if (m_showSuffix == 1 && !m_buffer->IsEditing()) {
            // A suffix 30 wide in a text box ending at x 200 starts at 200 - 36 = 164.
            const auto suffixWidth = static_cast<float>(font->TextExtent(m_suffix) + kSuffixGap);
            layout.Layout(*font, m_suffix, QFGeoPoint2D(m_textBox.max.x - suffixWidth, m_textBox.min.y) + v,
                          QFTextLayout::Left);
        }
    }
    if (!m_buffer->IsEditing()) return true;
    int32_t caret = 0;
    if (!m_resources ||
        !m_resources->GetStateSurface(static_cast<uint32_t>(m_resourceId), CaretPicture, caret) || caret == 0)
        return ReportError(false, kSource, __LINE__,
                           "Unable to retrieve a resource for the input field renderer");
    QFDrawManager* draw = m_drawManager ? m_drawManager : QFDrawManager::GetInstance();
    if (!draw) return true;
    // Uses the same shift as the text, so the caret stays between the two halves.
    QFGeoPoint2D at(m_textBox.min.x + static_cast<float>(c + shift), m_textBox.min.y);
    at += m_caretOffset;
    const QFGeoBoundingBox2D box(at.x, at.y, at.x + draw->GetSurfaceWidth(caret),
                                 at.y + draw->GetSurfaceHeight(caret));
    draw->BlitSoftware(caret, nullptr, m_target, &box, 0x001F, 65, QFBLIT_COLORKEY);
    return true;
}
