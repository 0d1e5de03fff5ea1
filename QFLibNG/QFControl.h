#pragma once
// One interactive element of a widget: a box, a name, a tooltip and an interaction state. A
// control does its own hit testing and drawing; the drawing half of most controls comes from
// QFRenderedControl, the input half from each control class.

#include <cstdint>
#include <string>

#include "QFLibNG/QFDrawRecord.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIMessage.h"

class QFControl {
public:
    // The interaction states the base knows. A subclass sets Pressed again when the control
    // is pressed once more, and numbers further states of its own.
    enum InteractionState : int32_t { Normal = 0, Pressed = 1, PressedAgain = 2, Focused = 3 };

    QFControl() = default;
    virtual ~QFControl() = default;
    QFControl(const QFControl&) = delete;
    QFControl& operator=(const QFControl&) = delete;

    virtual void SetDrawTarget(int32_t surface) = 0;
    virtual void ReleaseResources() = 0;
    // Draws the control in its current state into the current back buffer.
    virtual void Update() = 0;
    // Forgets what was drawn, so that the next CollectDraw reports a change.
    virtual void Invalidate() = 0;
    virtual QFDrawRecord* CollectDraw(uint32_t frame) = 0;
    virtual QFUIMessage* HandlePointer(const QFPointerEvent& event) = 0;
    // An invalid box is not taken.
    virtual void SetBox(const QFGeoBoundingBox2D& box);
    // The box's minimum corner goes to the point; its size stays.
    virtual void MoveTo(const QFGeoPoint2D& point);
    virtual bool IsVisible() { return m_visible != 0; }
    virtual bool IsPressed() { return m_state == Pressed; }
    virtual bool IsFocused() { return m_state == Focused; }
    virtual bool IsCreated() { return m_created != 0; }
    virtual void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    virtual bool SetEnabled(bool enabled);
    virtual bool SetActive(bool active);
    // Pressed, unless pressed again already; false: Normal.
    virtual void SetPressed(bool pressed);
    // Writes FocusChanged. Losing the focus keeps a pressed control pressed.
    virtual void SetFocused(bool focused);

    // The box is taken only when valid.
    bool Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id);

    const QFGeoBoundingBox2D& Box() const { return m_box; }
    const std::u16string& Name() const { return m_name; }
    void SetName(const std::u16string& name) { m_name = name; }
    int32_t Id() const { return m_id; }
    bool IsEnabled() const { return m_enabled != 0; }
    bool IsActive() const { return m_active != 0; }
    int32_t State() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    QFUIMessage& Message() { return m_message; }
    QFDrawRecord& DrawRecord() { return m_drawRecord; }

    bool HasTooltip() const { return m_tooltip != 0; }
    void SetTooltip(bool on) { m_tooltip = on ? 1 : 0; }
    const std::u16string& TooltipText() const { return m_tooltipText; }
    void SetTooltipText(const std::u16string& text) { m_tooltipText = text; }
    // The manager fills the tooltip's box with the colour (a screen pixel) while the flag is set.
    bool HasTooltipFill() const { return m_tooltipFill != 0; }
    uint16_t TooltipFillColour() const { return m_tooltipFillColour; }
    void SetTooltipFill(bool fill, uint16_t colour)
    {
        m_tooltipFill = fill ? 1 : 0;
        m_tooltipFillColour = colour;
    }
    // A DirectInput scan code, 0 for none; game controls take its tap for a click.
    uint16_t HotKey() const { return m_hotKey; }
    void SetHotKey(uint16_t scanCode) { m_hotKey = scanCode; }

protected:
    uint8_t m_visible = 1;
    uint8_t m_enabled = 1;
    uint8_t m_active = 1;
    uint8_t m_created = 0;
    uint8_t m_tooltip = 0;
    uint16_t m_hotKey = 0;
    int32_t m_id = 0;
    std::u16string m_name;
    std::u16string m_tooltipText;
    QFGeoBoundingBox2D m_box;
    uint8_t m_tooltipFill = 0;
    uint16_t m_tooltipFillColour = 0;
    QFUIMessage m_message;
    QFDrawRecord m_drawRecord;
    int32_t m_state = Normal;
};
