#pragma once
// The focusable pictures of the campaign map: a push button of the menus drawn as picture 0 to
// 3 of its resource by look, with no caption (KTMenuFocusPicture); one that can blink between
// its looks 1 and 2 and carries child controls drawn, refreshed and invalidated with it
// (KTMenuBlinkPicture); and one that hands the interface a draw record only twice (once per
// back buffer) after each change (KTMenuMarkerButton).

#include <cstdint>
#include <vector>

#include "game/ui/KTMenuPushButtonLayer.h"
#include "game/ui/KTMenuRenderedControls.h"

class KTMenuFocusPicture : public KTMenuPushButtonLayer<KTMenuRenderedWidget> {
public:
    KTMenuFocusPicture() = default;
    ~KTMenuFocusPicture() override;
};

// Blinks only while idle: under the pointer or pressed it shows the button's looks. All the
// pictures of a page can blink in step on one millisecond counter of the page.
class KTMenuBlinkPicture : public KTMenuFocusPicture {
public:
    KTMenuBlinkPicture();
    ~KTMenuBlinkPicture() override;

    // The period in milliseconds; 0 changes the phase at every collection.
    void SetBlink(bool on, uint32_t period)
    {
        m_blinking = on;
        m_period = period;
    }
    // Not owned; null is ignored.
    void AddChild(QFControl* control);
    // Not owned; null: the platform clock's tick count.
    void SetClock(const uint32_t* clock) { m_clock = clock; }

    // Then the shown children.
    void Update() override;
    // The children too.
    void Invalidate() override;
    // A blink step first; when something is drawn, the children are invalidated so that they
    // are drawn again over the new picture.
    QFDrawRecord* CollectDraw(uint32_t frame) override;
    int32_t GetState() override;

    bool IsBlinking() const { return m_blinking; }
    // False: look 1, true: look 2.
    bool Phase() const { return m_phase; }
    const std::vector<QFControl*>& Children() const { return m_children; }

protected:
    // Blinks while idle only, unless `anyState`.
    void BlinkStep(bool anyState);
    QFDrawRecord* CollectBlinking(uint32_t frame);

    bool m_blinking = false;
    bool m_phase = false;
    uint32_t m_lastToggle;
    uint32_t m_period = 0;
    std::vector<QFControl*> m_children;
    const uint32_t* m_clock = nullptr;
};

// Blinks in every state. Costs one comparison per frame while nothing changes.
class KTMenuMarkerButton : public KTMenuBlinkPicture {
public:
    KTMenuMarkerButton() = default;
    ~KTMenuMarkerButton() override;

    // Null once both back buffers had their record since the last change of interaction state,
    // invalidation or blink phase.
    QFDrawRecord* CollectDraw(uint32_t frame) override;
    void Invalidate() override;

private:
    uint32_t m_collectCount = 0;
    int32_t m_lastState = 0;
};
