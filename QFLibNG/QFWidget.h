#pragma once
// A window of the engine's interface: a box on the screen with a list of child controls. It
// passes pointer events, draw requests and moves on to its children and answers for them to
// the user-interface manager. It does not own its children, except that DeleteChildren
// deletes them.

#include <cstdint>
#include <string>

#include "QFLibNG/QFDrawRecord.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIMessage.h"
#include "QFLibNG/QFVector.h"

class QFControl;
class QFDrawManager;
class QFResourceManager;

class QFWidget {
public:
    QFWidget();
    virtual ~QFWidget() = default;
    QFWidget(const QFWidget&) = delete;
    QFWidget& operator=(const QFWidget&) = delete;

    // The box is taken only when valid; enables the widget and shows every child.
    virtual bool Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id);
    // Every child gets the surface, hidden ones too.
    virtual void SetDrawTarget(int32_t surface);
    // The widget's own record first when the pointer is inside its box, then the shown
    // children's answers in child order; null while the widget is invisible or disabled.
    virtual QFUIMessage* HandleInput(const QFPointerEvent& event);
    // The shown children's records in child order; null while the widget is invisible.
    virtual QFDrawRecord* CollectDraw(uint32_t frame);
    // Redraws every shown child in its current state.
    virtual void Update();
    // The shown children under the box draw again.
    virtual void InvalidateRect(const QFGeoBoundingBox2D& box);
    virtual void Invalidate();
    virtual const QFGeoBoundingBox2D& GetBox() { return m_box; }
    // Moves the box's minimum corner to the point through MoveChildren.
    virtual void MoveTo(const QFGeoPoint2D& point);
    // Every child, hidden ones too, moves with the box; then the box becomes the new one.
    virtual void MoveChildren(const QFGeoBoundingBox2D& box);
    // The control's box, relative to the widget, becomes absolute.
    virtual bool AddChild(QFControl* control);
    // The last child takes the removed one's place; null removes every child.
    virtual bool RemoveChild(QFControl* control);
    virtual bool HideChild(QFControl* control);
    virtual bool ShowChild(QFControl* control);
    virtual void DeleteChildren();
    virtual bool IsChildHidden(QFControl* control);
    // -1 when the control is not a child.
    virtual int32_t FindChild(QFControl* control);
    // The control that was at the index; null, with nothing changed, outside the list.
    virtual QFControl* ReplaceChild(int32_t index, QFControl* control);
    virtual bool IsVisible() { return m_visible != 0; }
    virtual void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    virtual bool HasTooltip() { return m_tooltip != 0; }

    // Appends every child whose name starts with the name (the empty name: every child).
    bool FindByName(const std::u16string& name, QFList<QFControl*>& found);

    const std::u16string& Name() const { return m_name; }
    int32_t Id() const { return m_id; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    void SetTooltip(bool on) { m_tooltip = on ? 1 : 0; }
    const std::u16string& TooltipText() const { return m_tooltipText; }
    void SetTooltipText(const std::u16string& text) { m_tooltipText = text; }
    uint32_t ChildCount() const { return m_children.Count(); }
    QFControl* ChildAt(uint32_t index) { return m_children.At(index); }
    int32_t Target() const { return m_target; }

protected:
    bool IsShown(QFControl* control) { return !IsChildHidden(control); }
    void ForgetHidden(QFControl* control);

    QFVector<QFControl*> m_children;
    std::u16string m_name;
    int32_t m_id = 0;
    // Identities only: an entry is never dereferenced.
    QFList<QFControl*> m_hidden;
    uint8_t m_visible = 1;
    uint8_t m_enabled = 1;
    uint8_t m_tooltip = 0;
    std::u16string m_tooltipText;
    QFGeoBoundingBox2D m_box;
    QFDrawManager* m_drawManager = nullptr;
    int32_t m_target = 0;
    QFResourceManager* m_resources;
    QFUIMessage m_message;
};
