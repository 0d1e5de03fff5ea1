#pragma once
// The engine's user-interface manager for one screen family (the mission's interface, the menu
// pages): it holds the top-level widgets, sees every input event before the game does and hands
// it to them (or to the control that captured the pointer), keeps the key state and the pointer,
// picks the control whose tooltip shows and draws it, redraws what changed in each back buffer
// and presents the frame with the software cursor. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QFLibNG/QFDrawRecord.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFUIMessage.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFVector.h"

class QFControl;
class QFDrawManager;
class QFFont;
class QFWidget;
struct QFMouseRecord;

class QFUserInterface {
public:
    static constexpr uint32_t kDoubleTapMs = 500;
    static constexpr uint32_t kDefaultTooltipDelay = 75;
    // A tooltip that flips nowhere is wrapped into the rest of the screen, this many lines high.
    static constexpr int32_t kWrappedTooltipLines = 3;

    QFUserInterface();
    // The widgets stay their owners'.
    virtual ~QFUserInterface();
    QFUserInterface(const QFUserInterface&) = delete;
    QFUserInterface& operator=(const QFUserInterface&) = delete;

    // False for a widget already in the list; else appended and given the target surface.
    bool AddWidget(QFWidget* widget);
    // Null empties the list; false for a widget not in it. The capture and the tooltip item go
    // with the widget they belong to.
    bool RemoveWidgets(QFWidget* widget);
    // Null: every widget.
    void SetWidgetsVisible(QFWidget* widget, bool visible);
    // The widgets and the pointer (whose clamp box becomes the screen again) draw on the surface.
    bool SetDrawTarget(int32_t surface);
    // Not owned; attached to the manager's own picture cache.
    void SetTooltipFont(QFFont* font);
    void Reset();
    // False until the first routed event made the pointer. Not clamped.
    bool SetPointerPosition(const QFGeoPoint2D& position);
    bool SetPointerHotSpot(const QFGeoVector2D& hotSpot);

    // The head of the chain of what took the event, null when nothing did. The first call makes
    // the pointer, whatever busy says; busy asks no widget and hides the tooltip.
    QFUIMessage* RouteEvent(const QFMouseRecord& mouse, const uint8_t* keys, uint8_t busy);
    // Without a background every shown control is drawn; with one only what changed in the back
    // buffer the frame's lowest bit selects. Then the tooltip.
    void Update(uint32_t frame);
    // Both back buffers drawn anew from the background (frames n and n + 1, one Frame between);
    // the number becomes n + 2. Null: from 0.
    void RedrawAll(uint32_t* frame);
    // The box repainted from the background in both back buffers.
    void RedrawRegion(const QFGeoBoundingBox2D& box);
    // The back buffer presented with the software cursor.
    virtual void Frame();

    // Null before the first routed event.
    QFUIPointer* GetPointer() { return m_pointer.get(); }
    QFKeyState& GetKeyState() { return m_keys; }
    // Set by a control when it is pressed, cleared when it is released.
    QFControl* GetCapture() const { return m_capture; }
    void SetCapture(QFControl* control) { m_capture = control; }
    // 0: none (the interface is drawn over a scene redrawn every frame).
    int32_t GetBackgroundSurface() const { return m_background; }
    void SetBackgroundSurface(int32_t surface) { m_background = surface; }
    uint32_t GetTooltipDelay() const { return m_tooltipDelay; }
    void SetTooltipDelay(uint32_t delay) { m_tooltipDelay = delay; }
    QFFont* GetTooltipFont() const { return m_tooltipFont; }
    int32_t GetDrawTarget() const { return m_target; }
    uint32_t WidgetCount() const { return m_widgets.Count(); }
    QFWidget* WidgetAt(uint32_t index) { return m_widgets.At(index); }
    bool IsTooltipShown() const { return m_tooltipShown != 0; }
    // The control or widget the tooltip counts for (identity only), null for none.
    const void* GetTooltipItem() const { return m_tooltipItem; }
    uint32_t GetHoverCount() const { return m_hoverCount; }
    // The box the tooltip was last drawn in, in the back buffer of the lowest bit.
    const QFGeoBoundingBox2D& GetTooltipBox(uint32_t buffer) const { return m_tooltipBox[buffer & 1]; }
    bool IsTooltipDrawn(uint32_t buffer) const { return m_tooltipDrawn[buffer & 1] != 0; }
    uint32_t GetUpdateCounter() const { return m_updateCounter; }

private:
    void ChooseTooltip(QFUIMessage* chain);
    void HideTooltip();
    void DrawTooltip(uint32_t buffer);
    // The box from the background to the screen, same place.
    void RestoreFromBackground(const QFGeoBoundingBox2D* box);
    bool BelongsTo(QFWidget* widget, const void* item);

    QFVector<QFWidget*> m_widgets;
    QFKeyState m_keys{kDoubleTapMs};
    std::unique_ptr<QFUIPointer> m_pointer;
    QFDrawManager* m_drawManager = nullptr;
    int32_t m_target = 0;
    QFFont* m_tooltipFont = nullptr;
    // Identity only: compared with records' sources, never dereferenced.
    const void* m_tooltipItem = nullptr;
    uint32_t m_hoverCount = 0;
    uint32_t m_tooltipDelay = kDefaultTooltipDelay;
    uint8_t m_tooltipShown = 0;
    // Copies taken when the tooltip shows: its item may be deleted while it still shows.
    std::u16string m_tooltipText;
    uint8_t m_tooltipFill = 0;
    uint16_t m_tooltipFillColour = 0;
    QFGeoBoundingBox2D m_tooltipBox[2];
    uint8_t m_tooltipDrawn[2] = {0, 0};
    uint32_t m_updateCounter = 0;
    QFPictureSurfaceCache m_cache{0};
    int32_t m_background = 0;
    QFControl* m_capture = nullptr;
};
