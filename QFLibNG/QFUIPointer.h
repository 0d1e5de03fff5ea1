#pragma once
// The interface's pointer: integrates the mouse's relative movement into a position clamped to
// the screen and turns the button bytes into edge bits (clicks, double clicks, held buttons)
// that the controls and the mission's frame loop read.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

class QFDrawManager;
struct QFMouseRecord;

class QFUIPointer {
public:
    // Edge bits, computed anew by each update. Clicks are releases outside a double-click
    // window. Left and right report "held" in every update they are down, the middle button
    // only in the update of its press.
    enum Edge : uint16_t {
        LeftClick = 0x0001,
        RightClick = 0x0002,
        MiddleClick = 0x0004,
        LeftDoubleClick = 0x0008,
        RightDoubleClick = 0x0010,
        MiddleDoubleClick = 0x0020,
        LeftHeld = 0x0040,
        RightHeld = 0x0080,
        MiddlePressed = 0x0100,
    };
    // Updates a double click may take after the first release...
    static constexpr uint16_t kDoubleClickUpdates = 15;
    // ...times this for left and right in the long window (where every frame routes an event).
    static constexpr uint16_t kLongWindowFactor = 10;
    // The screen when no draw manager exists.
    static constexpr float kDefaultWidth = 800;
    static constexpr float kDefaultHeight = 600;

    QFUIPointer() = default;
    virtual ~QFUIPointer() = default;

    bool Place(const QFGeoPoint2D& position, const QFGeoVector2D& hotSpot);
    // The clamp box becomes the screen: the size of surface 0.
    bool SetDrawTarget(int32_t surface);
    bool Update(const QFMouseRecord& mouse, bool longWindow);
    // Inside the clamp box: min <= p < max.
    void ClampPosition();
    // Edges, countdowns and the previous mouse cleared; the clamp box is the screen again.
    void Reset();

    const QFGeoPoint2D& Position() const { return m_position; }
    // Not clamped: callers keep the pointer in step with the software cursor.
    void SetPosition(const QFGeoPoint2D& position) { m_position = position; }
    const QFGeoVector2D& HotSpot() const { return m_hotSpot; }
    void SetHotSpot(const QFGeoVector2D& hotSpot) { m_hotSpot = hotSpot; }
    uint16_t Edges() const { return m_edges; }
    const QFGeoBoundingBox2D& ClampBox() const { return m_clampBox; }

private:
    struct Button {
        uint16_t countdown = 0;
        uint16_t reload = kDoubleClickUpdates;
    };
    void ClampToScreen();

    QFGeoPoint2D m_position;
    QFGeoVector2D m_hotSpot;
    QFGeoBoundingBox2D m_clampBox;
    uint16_t m_edges = 0;
    QFDrawManager* m_drawManager = nullptr;
    int32_t m_target = 0;
    // The buttons of the previous mouse record (1 while down): all the update compares.
    uint8_t m_previousLeft = 0;
    uint8_t m_previousRight = 0;
    uint8_t m_previousMiddle = 0;
    Button m_left;
    Button m_right;
    Button m_middle;
};
