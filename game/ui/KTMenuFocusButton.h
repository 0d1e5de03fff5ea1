#pragma once
// The menus' check box (KTMenuFocusButton) and radio button (KTMenuFocusButtonEx): a picture
// with its caption that holds an on/off value, flips it when clicked and takes part in the
// page's keyboard focus. Pages set the value through QFControl::SetFocused (set-value here) and
// answer the Activated record of a box turned on; a box turned off reports ActivatedAgain.
// Radio buttons are linked in a ring: turning one on turns the others off, and clicking one that
// is on leaves it on.
//
// Interaction states: 5 pointer over, off; 6 idle, off; 7 pressed, off; 8 pointer over, on;
// 9 idle, on; 10 pressed, on. Looks (GetState): those of KTToggleLook, except that the keyboard
// focus shows look 2 and Return held on it look 3.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTFocusItem.h"
#include "game/ui/KTUIRendererMenuButton.h"
#include "game/ui/KTWidgetSoundMap.h"

class KTMenuManager;

class KTMenuFocusButton : public QFRenderedControl<KTUIRendererMenuButton>, public KTFocusItem {
public:
    enum ToggleState : int32_t {
        OffHover = 5,
        OffIdle = 6,
        OffPressed = 7,
        OnHover = 8,
        OnIdle = 9,
        OnPressed = 10,
    };
    // The keyboard's looks.
    static constexpr int32_t kFocusedLook = 2;
    static constexpr int32_t kHeldLook = 3;

    KTMenuFocusButton();
    ~KTMenuFocusButton() override;

    void Update() override { m_renderer.Draw(GetState()); }
    // The handler of the state, then the sound of its answer (once per state).
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // The pointer is over it.
    bool IsPressed() override { return State() == OffHover || State() == OnHover; }
    // Only the flag: the look follows it through GetState.
    void SetVisible(bool visible) override { m_visible = visible ? 1 : 0; }
    // The hover state of the current value, whatever the argument.
    void SetPressed(bool pressed) override;
    // Set-value: turns the box on or off without a record; a box turned off forgets its last
    // code, so that no click counts as a repeat of an earlier one.
    void SetFocused(bool on) override;
    int32_t GetState() override;
    // The renderer's pictures only: the box keeps its place and size.
    void SetResource(int32_t id) override { m_renderer.SetResource(id); }

    // Created with id 0 and the text as name and caption at the position, with the picture's
    // size; the renderer takes the menu button fonts from the manager.
    bool SetTextAndPicture(KTMenuManager* manager, const std::u16string& text, const QFGeoPoint2D& position,
                           int32_t resource);

    // The handlers of the interaction states.
    virtual QFUIMessage* HandleOffIdle(const QFPointerEvent& event);
    virtual QFUIMessage* HandleOffHover(const QFPointerEvent& event);
    virtual QFUIMessage* HandleOffPressed(const QFPointerEvent& event);
    virtual QFUIMessage* HandleOnIdle(const QFPointerEvent& event);
    virtual QFUIMessage* HandleOnHover(const QFPointerEvent& event);
    virtual QFUIMessage* HandleOnPressed(const QFPointerEvent& event);

    // The focus interface. Activate flips the value (no sound); IsDisabled is always true, so
    // the focus manager never takes the box for the one under the pointer.
    QFUIMessage* Activate() override;
    QFControl* GetControl() override { return this; }
    void SetOption(uint8_t) override {}
    bool HitTest(const QFPointerEvent& event) override;
    bool IsDisabled() override { return true; }
    // Gaining the focus reports ActivatedAgain.
    QFUIMessage* SetFocused(uint8_t flag) override;
    QFUIMessage* SetHighlight(uint8_t flag) override;

    bool IsOn() const { return m_on; }
    bool KeyFocused() const { return m_keyFocused; }
    bool KeyPressed() const { return m_keyPressed; }

protected:
    static bool Released(const QFPointerEvent& event);
    QFUIMessage* Report(QFUIMessageCode code);
    void ReleaseCapture(const QFPointerEvent& event);

    bool m_on = false;
    bool m_keyFocused = false;
    bool m_keyPressed = false;
    KTWidgetSoundMap m_sounds{MenuSoundBank::Buttons};
    // The DoubleClick record that follows ActivatedAgain after a double click on a box that is on.
    QFUIMessage m_doubleClick;
};

class KTMenuFocusButtonEx : public KTMenuFocusButton {
public:
    KTMenuFocusButtonEx() = default;
    ~KTMenuFocusButtonEx() override;

    // The next button of the group (not owned); pages link a group in a ring.
    void SetLink(KTMenuFocusButtonEx* link) { m_link = link; }
    KTMenuFocusButtonEx* Link() const { return m_link; }
    // Walking the links from this button, every member but the kept one that is on and idle is
    // turned off; the walk ends at the kept button, at a missing link, or back where it began.
    void DeselectGroup(const KTMenuFocusButtonEx* keep);

    // A button turned on turns the rest of its group off.
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // A button that is on stays on when clicked; it still reports ActivatedAgain.
    QFUIMessage* HandleOnPressed(const QFPointerEvent& event) override;
    // Only a button that is off and idle reacts: it is turned on and the rest of its group off.
    QFUIMessage* Activate() override;

private:
    void DeselectOthers();

    KTMenuFocusButtonEx* m_link = nullptr;
};
