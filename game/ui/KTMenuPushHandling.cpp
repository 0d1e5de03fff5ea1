/*
 * Answers a pointer event for a control, trying the picture under the pointer first and the hot
 * key second. The control's own message record is both the answer and the memory of the last one,
 * which Press reads to tell a first press from a repeated one.
 */
#include "game/ui/KTMenuPushHandling.h"

#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUIPointer.h"

namespace {

QFUIMessage* Press(QFControl& control)
{
    QFUIMessage& message = control.Message();
    // Read before the record is overwritten. Two presses in a row give Activated, then
    // ActivatedAgain; a PointerOver written between them makes the second Activated again.
    const QFUIMessageCode last = message.code;
    const bool again = last == QFUIMessageCode::Activated || last == QFUIMessageCode::ActivatedAgain;
    message = QFUIMessage{again ? QFUIMessageCode::ActivatedAgain : QFUIMessageCode::Activated, &control, 0,
                          nullptr};
    return &message;
}

}  // namespace

bool KTMenuHitsPicture(QFControl& control, QFUIRenderer& renderer, const QFGeoPoint2D& point)
{
    const QFGeoBoundingBox2D& box = control.Box();
    // The box is tested first, so the renderer is asked only about points inside it, counted from
    // the box's corner: x 110 in a box starting at 100 is asked as 10.
    return box.ContainsHalfOpen(point) &&
           renderer.HitTest(QFGeoPoint2D(point.x - box.min.x, point.y - box.min.y));
}

QFUIMessage* KTMenuPushHandling(QFControl& control, QFUIRenderer& renderer, const QFPointerEvent& event)
{
    if (!control.IsVisible()) return nullptr;
    if (KTMenuHitsPicture(control, renderer, event.position)) {
        if (event.edges & QFUIPointer::LeftClick) return Press(control);
        control.Message() = QFUIMessage{QFUIMessageCode::PointerOver, &control, 0, nullptr};
        return &control.Message();
    }
    if (control.HotKey() != 0 && event.keys) {
        const int32_t key = event.keys->GetState(control.HotKey());
        if (key == QFKeyState::Tapped || key == QFKeyState::DoubleTapped) return Press(control);
    }
    // The record stays as it was, so passing through here does not itself break a run of presses.
    control.SetState(QFControl::Normal);
    return nullptr;
}
