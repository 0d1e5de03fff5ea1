#pragma once
// The in-game interface's clickable controls: push buttons and toggles, each over a bitmap
// picture (KTWidgetButton*, KTWidgetToggle*) or a blended button picture (KTWidgetAction*).
// A state machine turns the pointer's edges and the hot key into an interaction state, the
// picture drawn, and the record handed back to the interface root; the leaves also send the
// messages stored in their slots. The slots' messages belong to whoever filled them (the
// interface root).
//
// Push states: 0 normal, 1 pointer over (or right-clicked), 2 clicked, 3 held down. Toggle
// states run 5 to 10 as the toggle look names them (KTMenuToggleLook.h).

#include <cstdint>

#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTMessage.h"
#include "game/ui/KTMenuPushHandling.h"
#include "game/ui/KTMenuRenderedControls.h"

// The push machine over either rendered control.
template <class Rendered>
class KTWidgetPushControl : public Rendered {
public:
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // Showing a hidden control starts it over at state 0; hiding one writes code 4 into its
    // record.
    void SetVisible(bool visible) override;
    // 0 hidden; pictures 1 normal, 2 pointer over, 3 clicked or held; 255 for the normal look
    // of a control that is not active.
    int32_t GetState() override;

    virtual QFUIMessage* OnLeave();
    virtual QFUIMessage* OnHover();
    // The event tells a single click (code 2) from a double one (code 3).
    virtual QFUIMessage* OnClick(const QFPointerEvent& event);
    virtual QFUIMessage* OnHold();
    virtual QFUIMessage* OnRightClick();
    // Inside the box, on a pixel of the picture that is not the key.
    virtual bool HitTest(const QFGeoPoint2D& point);
    virtual int32_t GetResource() { return this->m_renderer.ResourceId(); }

protected:
    QFUIMessage* Answer(QFUIMessageCode code, int32_t value = 0);
    // The tooltip request of a hidden control under the pointer, or null.
    QFUIMessage* HiddenAnswer(const QFPointerEvent& event);
    // The hot key's state, Up without a hot key or a key table.
    int32_t HotKeyState(const QFPointerEvent& event) const;
};

// The toggle machine over either push base: a checked flag, states 5 to 10.
template <class Push>
class KTWidgetToggleControl : public Push {
public:
    KTWidgetToggleControl() { this->m_state = 6; }

    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // A toggle keeps its state when it is hidden or shown.
    void SetVisible(bool visible) override { QFControl::SetVisible(visible); }
    int32_t GetState() override;
    // The pointer-over look of the present state.
    void SetPressed(bool pressed) override;
    // The toolkit's focus slot checks the toggle.
    void SetFocused(bool focused) override { SetChecked(focused); }
    // Moves between the looks of the same interaction; sends nothing.
    virtual void SetChecked(bool checked);
    bool IsChecked() const { return m_checked != 0; }

    QFUIMessage* OnLeave() override;
    QFUIMessage* OnHover() override;
    // The flag is flipped already: value 1 while checked.
    QFUIMessage* OnClick(const QFPointerEvent& event) override;
    QFUIMessage* OnHold() override;
    QFUIMessage* OnRightClick() override;
    virtual QFUIMessage* OnDoubleClick();

protected:
    void Flip();

    uint8_t m_checked = 0;
};

class KTWidgetButtonBase : public KTWidgetPushControl<KTMenuRenderedWidget> {
public:
    ~KTWidgetButtonBase() override;
};

class KTWidgetActionButtonBase : public KTWidgetPushControl<KTMenuValueWidgetBase> {
public:
    ~KTWidgetActionButtonBase() override;
};

class KTWidgetToggleBase : public KTWidgetToggleControl<KTWidgetButtonBase> {
public:
    ~KTWidgetToggleBase() override;
};

class KTWidgetActionToggleBase : public KTWidgetToggleControl<KTWidgetActionButtonBase> {
public:
    ~KTWidgetActionToggleBase() override;
};

// Four slots: each pointer event sends its message when there is one.
template <class Push>
class KTWidgetPushMessages : public Push {
public:
    QFUIMessage* OnHover() override
    {
        Send(hoverMessage);
        return Push::OnHover();
    }
    QFUIMessage* OnClick(const QFPointerEvent& event) override
    {
        Send(clickMessage);
        return Push::OnClick(event);
    }
    QFUIMessage* OnHold() override
    {
        Send(holdMessage);
        return Push::OnHold();
    }
    QFUIMessage* OnRightClick() override
    {
        Send(rightClickMessage);
        return Push::OnRightClick();
    }

    KTMessage* hoverMessage = nullptr;
    KTMessage* clickMessage = nullptr;
    KTMessage* holdMessage = nullptr;
    KTMessage* rightClickMessage = nullptr;

protected:
    static void Send(KTMessage* message);
};

// Three slots. The click and right-click messages tell the new state: value 1 when the toggle
// is now unchecked, 0 when it is now checked.
template <class Toggle>
class KTWidgetToggleMessages : public Toggle {
public:
    QFUIMessage* OnClick(const QFPointerEvent& event) override;
    QFUIMessage* OnRightClick() override;
    // A filled double-click slot takes the checked flag as its value, and it is the click
    // message that goes out.
    QFUIMessage* OnDoubleClick() override;

    KTMessage* clickMessage = nullptr;
    KTMessage* doubleClickMessage = nullptr;
    KTMessage* rightClickMessage = nullptr;
};

class KTWidgetButton : public KTWidgetPushMessages<KTWidgetButtonBase> {
public:
    ~KTWidgetButton() override;
};

class KTWidgetActionButton : public KTWidgetPushMessages<KTWidgetActionButtonBase> {
public:
    ~KTWidgetActionButton() override;
};

class KTWidgetToggle : public KTWidgetToggleMessages<KTWidgetToggleBase> {
public:
    ~KTWidgetToggle() override;
};

class KTWidgetActionToggle : public KTWidgetToggleMessages<KTWidgetActionToggleBase> {
public:
    ~KTWidgetActionToggle() override;
};
