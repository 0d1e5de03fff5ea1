#include "game/ui/KTMenuStateWidget.h"

#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUIPointer.h"

KTMenuStateWidgetBase::~KTMenuStateWidgetBase() = default;
KTMenuStateWidget::~KTMenuStateWidget() = default;
KTMenuPicture::~KTMenuPicture() = default;

QFUIMessage* KTMenuStateWidget::Press()
{
    const QFUIMessageCode last = m_message.code;
    const bool again = last == QFUIMessageCode::Activated || last == QFUIMessageCode::ActivatedAgain;
    m_message = QFUIMessage{again ? QFUIMessageCode::ActivatedAgain : QFUIMessageCode::Activated,
                            static_cast<QFControl*>(this), 0, nullptr};
    return &m_message;
}

QFUIMessage* KTMenuStateWidget::HandlePointer(const QFPointerEvent& event)
{
    if (!IsVisible()) return nullptr;
    if (m_box.ContainsHalfOpen(event.position) &&
        m_renderer.HitTest(QFGeoPoint2D(event.position.x - m_box.min.x, event.position.y - m_box.min.y))) {
        if (event.edges & QFUIPointer::LeftClick) return Press();
        m_message = QFUIMessage{QFUIMessageCode::PointerOver, static_cast<QFControl*>(this), 0, nullptr};
        return &m_message;
    }
    if (m_hotKey != 0 && event.keys) {
        const int32_t key = event.keys->GetState(m_hotKey);
        if (key == QFKeyState::Tapped || key == QFKeyState::DoubleTapped) return Press();
    }
    m_state = Normal;
    return nullptr;
}

void KTMenuStateWidget::SetPicture(int32_t surface)
{
    m_renderer.SetPicture(surface);
    m_box = m_renderer.Box();
}

void KTMenuStateWidget::ResetPicture() { m_renderer.ResetPicture(); }
