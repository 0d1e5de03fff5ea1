/*
 * Keeps a label's box equal to the one its renderer measures from the text, while holding the
 * label in its place.
 */
#include "game/ui/KTMenuStaticText.h"

KTMenuTextAreaBase::~KTMenuTextAreaBase() = default;
KTMenuTextLabelBase::~KTMenuTextLabelBase() = default;
KTMenuButton::~KTMenuButton() = default;
KTMenuTextArea::~KTMenuTextArea() = default;
KTMenuTextLabel::~KTMenuTextLabel() = default;

void KTMenuTextLabelBase::SetResource(int32_t id)
{
    m_renderer.SetFramePictures(id);
    m_box = m_renderer.Box();
}

void KTMenuTextLabelBase::SetText(const std::u16string& text)
{
    m_name = text;
    m_renderer.SetText(text);
    // Without two valid boxes there is no place to keep, so the control's box stays as it was.
    if (!m_box.IsValid() || !m_renderer.Box().IsValid()) return;
    m_renderer.MoveTo(m_box.min);
    m_box = m_renderer.Box();
}

bool KTMenuTextLabelBase::CreateWithResource(const std::u16string& name, const QFGeoBoundingBox2D& box,
                                             int32_t id, int32_t resource)
{
    Create(name, box, id);
    m_renderer.SetBox(box);
    // Resource 0 stands for no frame pictures, which the renderer is told as -1.
    m_renderer.SetFramePictures(resource == 0 ? -1 : resource);
    m_renderer.SetId(id);
    m_renderer.SetText(name);
    if (m_box.max.x - m_box.min.x == 0) m_box = m_renderer.Box();
    return true;
}
