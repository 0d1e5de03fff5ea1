/*
 * Turns pointer and key events into two signed step counters, one for the thumb and clicks, one
 * for the Up and Down keys, which the owner drains through TakeScroll and TakeKeyScroll.
 * HandlePointer moves neither list nor thumb; the thumb is placed by SetRange, which also supplies
 * the pixels per step a drag needs before it can count.
 */
#include "game/ui/KTMenuCardWidget.h"

#include <cmath>
#include <cstdlib>

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTDragDropManager.h"

KTMenuCardWidget::~KTMenuCardWidget() = default;

void KTMenuCardWidget::Setup(const QFGeoPoint2D& origin, uint32_t length, int32_t resource)
{
    m_renderer.Create(origin, length, resource);
    // The renderer comes first because the control takes its box from it.
    CreateWithResource(u"", m_renderer.Box(), 0, resource);
}

void KTMenuCardWidget::SetRange(uint32_t total, uint32_t position, uint32_t visible)
{
    m_pixelsPerStep = m_renderer.SetRange(total, position, visible);
}

int32_t KTMenuCardWidget::TakeScroll()
{
    const int32_t steps = m_scroll;
    m_scroll = 0;
    return steps;
}

int32_t KTMenuCardWidget::TakeKeyScroll()
{
    const int32_t steps = m_keyScroll;
    m_keyScroll = 0;
    return steps;
}

bool KTMenuCardWidget::CreateWithResource(const std::u16string& name, const QFGeoBoundingBox2D& box,
                                          int32_t id, int32_t resource)
{
    Create(name, box, id == 0 ? -1 : id);
    m_renderer.SetPictureResource(resource);
    m_renderer.SetId(id == 0 ? -1 : id);
    if (m_box.max.x - m_box.min.x == 0) m_box = m_renderer.Box();
    return true;
}

QFDrawStatus KTMenuCardWidget::CompareDrawn(int32_t)
{
    // The state argument plays no part: -1 from the renderer asks for a clear and draw, 0 means up
    // to date.
    const int32_t drawn = m_renderer.GetDrawnSurface();
    if (drawn == -1) return QFDrawStatus::ClearAndDraw;
    return drawn == 0 ? QFDrawStatus::UpToDate : QFDrawStatus::Draw;
}

QFUIMessage* KTMenuCardWidget::Report(QFUIMessageCode code)
{
    // The record is a member, so the next report overwrites the one returned before.
    m_message = QFUIMessage{code, static_cast<QFControl*>(this), 0, nullptr};
    return &m_message;
}

QFUIMessage* KTMenuCardWidget::HandlePointer(const QFPointerEvent& event)
{
    if (IsKeyNewlyPressed(event, kSpaceKey)) return Report(QFUIMessageCode::SelectionChanged);
    if (m_keyboard) {
        if (IsKeyPressed(event, QFScanCode::Up)) {
            --m_keyScroll;
            return nullptr;
        }
        if (IsKeyPressed(event, QFScanCode::Down)) {
            ++m_keyScroll;
            return nullptr;
        }
    }
    // A running drag goes on outside the bar; anything else must hit it.
    if (!m_dragging && !m_box.ContainsHalfOpen(event.position)) return nullptr;
    const QFGeoBoundingBox2D& thumbInBar = m_renderer.ThumbBox();
    const QFGeoVector2D origin(m_renderer.Box().min.x, m_renderer.Box().min.y);
    // The thumb box is relative to the bar: a top of 20 in a bar at y 100 becomes 120.
    const QFGeoBoundingBox2D thumb(thumbInBar.min.x + origin.x, thumbInBar.min.y + origin.y,
                                   thumbInBar.max.x + origin.x, thumbInBar.max.y + origin.y);
    if (m_dragging) {
        // The releasing event ends the drag, yet its movement is still counted below.
        if (!(event.edges & QFUIPointer::LeftHeld)) {
            m_dragging = false;
            if (event.owner) event.owner->SetCapture(nullptr);
        }
        const float moved = std::trunc(event.position.y - m_dragStart.y);
        // While the whole list shows a step has no length: the drag counts none.
        if (m_pixelsPerStep > 0 && std::fabs(moved) > m_pixelsPerStep) {
            // With 10 pixels per step, a move of 25 gives 2 steps and shifts the start by 20,
            // leaving 5 for later.
            const auto steps = static_cast<int32_t>(moved / m_pixelsPerStep);
            m_scroll += steps;
            m_dragStart.y += static_cast<float>(steps) * m_pixelsPerStep;
        }
        return nullptr;
    }
    // An item being dragged across the bar must not grab the thumb.
    if ((event.edges & QFUIPointer::LeftHeld) && thumb.ContainsHalfOpen(event.position) &&
        !KTDragDropManager::GetInstance()->IsDragging()) {
        m_dragging = true;
        m_dragStart = event.position;
        if (event.owner) event.owner->SetCapture(this);
        return nullptr;
    }
    if (event.edges & (QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick)) {
        if (event.position.y < thumb.min.y)
            --m_scroll;
        else if (event.position.y > thumb.max.y)
            ++m_scroll;
    }
    return nullptr;
}
