/*
 * Turns one mouse record per update into a clamped position and a fresh set of edge bits. A click
 * is found by comparing the record with the buttons kept from the previous update, and a
 * per-button countdown decides whether a release is a single or a double click. The clamp box must
 * be set by SetDrawTarget or Reset before updates rely on it.
 */
#include "QFLibNG/QFUIPointer.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFThreadedInput.h"

bool QFUIPointer::Place(const QFGeoPoint2D& position, const QFGeoVector2D& hotSpot)
{
    m_position = position;
    m_hotSpot = hotSpot;
    return true;
}

void QFUIPointer::ClampToScreen()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const float width = draw ? draw->GetSurfaceWidth(0) : kDefaultWidth;
    const float height = draw ? draw->GetSurfaceHeight(0) : kDefaultHeight;
    m_clampBox = QFGeoBoundingBox2D(0, 0, width, height);
}

bool QFUIPointer::SetDrawTarget(int32_t surface)
{
    m_drawManager = QFDrawManager::GetInstance();
    m_target = surface;
    ClampToScreen();
    return true;
}

void QFUIPointer::ClampPosition()
{
    if (m_position.x < m_clampBox.min.x) m_position.x = m_clampBox.min.x;
    // The max corner is exclusive: with a width of 800, an x of 900 becomes 799.
    if (m_position.x >= m_clampBox.max.x) m_position.x = m_clampBox.max.x - 1;
    if (m_position.y < m_clampBox.min.y) m_position.y = m_clampBox.min.y;
    if (m_position.y >= m_clampBox.max.y) m_position.y = m_clampBox.max.y - 1;
}

bool QFUIPointer::Update(const QFMouseRecord& mouse, bool longWindow)
{
    m_position.x += mouse.dx;
    m_position.y += mouse.dy;
    ClampPosition();
    m_edges = 0;
    // Countdowns age before the releases are judged. A window of 15 set by one release therefore
    // accepts a second one up to 14 updates later; on the 15th it has reached 0 and a new click
    // begins.
    for (Button* b : {&m_left, &m_right, &m_middle})
        if (b->countdown > 0) --b->countdown;
    const uint16_t factor = longWindow ? kLongWindowFactor : 1;

    if (m_previousLeft && !mouse.button0) {
        if (m_left.countdown) {
            m_edges |= LeftDoubleClick;
            // Closing the window makes a quick third release a plain click again.
            m_left.countdown = 0;
        } else {
            m_edges |= LeftClick;
            m_left.countdown = static_cast<uint16_t>(m_left.reload * factor);
        }
    }
    if (mouse.button0) m_edges |= LeftHeld;

    // A right or middle double click keeps the window open: a third release is one again.
    if (m_previousRight && !mouse.button1) {
        if (m_right.countdown) {
            m_edges |= RightDoubleClick;
        } else {
            m_edges |= RightClick;
            m_right.countdown = static_cast<uint16_t>(m_right.reload * factor);
        }
    }
    if (mouse.button1) m_edges |= RightHeld;

    if (m_previousMiddle && !mouse.button2) {
        if (m_middle.countdown) {
            m_edges |= MiddleDoubleClick;
        } else {
            m_edges |= MiddleClick;
            m_middle.countdown = m_middle.reload;
        }
    }
    if (mouse.button2 && !m_previousMiddle) m_edges |= MiddlePressed;

    m_previousLeft = mouse.button0;
    m_previousRight = mouse.button1;
    m_previousMiddle = mouse.button2;
    return true;
}

void QFUIPointer::Reset()
{
    m_edges = 0;
    m_left.countdown = m_right.countdown = m_middle.countdown = 0;
    // With the previous buttons cleared, a button let go before the next update yields no click.
    m_previousLeft = m_previousRight = m_previousMiddle = 0;
    ClampToScreen();
}
