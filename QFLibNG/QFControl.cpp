/*
 * Keeps a control's box, flags and interaction state. The setters only record values; drawing and
 * input are left to subclasses, which read them.
 */
#include "QFLibNG/QFControl.h"

void QFControl::SetBox(const QFGeoBoundingBox2D& box)
{
    if (box.IsValid()) m_box = box;
}

void QFControl::MoveTo(const QFGeoPoint2D& point)
{
    if (!m_box.IsValid()) {
        m_box = QFGeoBoundingBox2D(point);
        return;
    }
    m_box.Translate(point - m_box.min);
}

bool QFControl::SetEnabled(bool enabled)
{
    m_enabled = enabled ? 1 : 0;
    return true;
}

bool QFControl::SetActive(bool active)
{
    m_active = active ? 1 : 0;
    return true;
}

void QFControl::SetPressed(bool pressed)
{
    if (!pressed)
        m_state = Normal;
    else if (m_state != PressedAgain)
        m_state = Pressed;
}

void QFControl::SetFocused(bool focused)
{
    m_message.code = QFUIMessageCode::FocusChanged;
    // Gaining the focus replaces any state, Pressed included. Losing it turns every state but
    // Pressed into Normal, so PressedAgain and a subclass's own states end here.
    if (focused)
        m_state = Focused;
    else
        m_state = m_state == Pressed ? Pressed : Normal;
}

bool QFControl::Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id)
{
    m_name = name;
    m_id = id;
    if (box.IsValid()) m_box = box;
    m_created = 1;
    return true;
}
