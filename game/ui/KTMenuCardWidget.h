#pragma once
// The scroll bar beside the character-card list. It scrolls nothing itself: it collects scroll
// steps, from its thumb dragged (in whole steps of the pixels one step moves the thumb, the
// remainder kept for the next move), from clicks above or below the thumb, and from the Up and
// Down keys while it has the keyboard, which the page takes each frame; and it reports Space
// (SelectionChanged). Main thread only.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTFocusTarget.h"
#include "game/ui/KTUIRendererScrollbar.h"

class KTMenuCardWidget : public QFRenderedControl<KTUIRendererScrollbar>, public KTFocusTarget {
public:
    static constexpr uint32_t kSpaceKey = 57;

    KTMenuCardWidget() = default;
    ~KTMenuCardWidget() override;

    using QFRenderedControl::SetFocused;

    // The bar at the point with the length, as wide as its picture; the control made at the
    // renderer's box.
    void Setup(const QFGeoPoint2D& origin, uint32_t length, int32_t resource);
    // The thumb placed for the list; the pixels per step kept (0 while the whole list shows).
    void SetRange(uint32_t total, uint32_t position, uint32_t visible);
    // The collected steps (negative up), reset.
    int32_t TakeScroll();
    int32_t TakeKeyScroll();

    void Update() override { m_renderer.Draw(GetState()); }
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    int32_t GetState() override { return 0; }
    void SetResource(int32_t id) override
    {
        m_renderer.SetPictureResource(id);
        m_box = m_renderer.Box();
    }
    // Id 0 becomes -1; a box without a width takes the renderer's.
    bool CreateWithResource(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                            int32_t resource) override;
    // The bar draws as a whole, which its renderer records as surface 0.
    QFDrawStatus CompareDrawn(int32_t state) override;

    QFControl* GetControl() override { return this; }
    QFUIMessage* SetFocused(uint8_t flag) override
    {
        m_keyboard = flag != 0;
        return nullptr;
    }

    bool IsDragging() const { return m_dragging; }
    float PixelsPerStep() const { return m_pixelsPerStep; }
    bool HasKeyboard() const { return m_keyboard; }

private:
    QFUIMessage* Report(QFUIMessageCode code);

    bool m_dragging = false;
    QFGeoPoint2D m_dragStart;
    float m_pixelsPerStep = 0;
    bool m_keyboard = false;
    int32_t m_scroll = 0;
    int32_t m_keyScroll = 0;
};
