#pragma once
// The menus' focusable push button over a rendered control: lit under the pointer, pressed
// while held, activated (Activated) when a press that began on it is released on it; a press
// dragged off and released elsewhere cancels. The keyboard focus (KTFocusItem) lights and
// presses it too, and its sounds (bank 2: the pointer over it, its activation) play once per
// interaction state. Only the picture's opaque pixels count as on the button.
//
// Interaction states: 0 idle, 1 pointer over it, 2 pressed with the pointer dragged off, 3
// pressed with the pointer on it. Looks (GetState): 0 hidden (drawn disabled), 1 normal, 2 lit,
// 3 pressed.

#include <algorithm>
#include <cstdint>

#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTFocusItem.h"
#include "game/ui/KTMenuPushHandling.h"
#include "game/ui/KTWidgetSoundMap.h"

template <class Base>
class KTMenuPushButtonLayer : public Base, public KTFocusItem {
public:
    enum ButtonState : int32_t { Idle = 0, Hover = 1, PressedOutside = 2, PressedOn = 3 };
    enum Look : int32_t { LookDisabled = 0, LookNormal = 1, LookLit = 2, LookPressed = 3 };
    // The keyboard's looks.
    enum KeyLook : int32_t { KeyNone = 0, KeyFocused = 1, KeyPressed = 3 };

    KTMenuPushButtonLayer()
    {
        m_sounds.Map(QFUIMessageCode::PointerOver, MenuSound::PointerOver);
        m_sounds.Map(QFUIMessageCode::Activated, MenuSound::Activate);
    }

    using Base::SetFocused;

    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        QFUIMessage* answer = nullptr;
        if (!this->IsVisible()) {
            this->SetState(Idle);
            answer = HandleDisabled(event);
        } else {
            switch (this->State()) {
                case Idle:
                    answer = HandleIdle(event);
                    break;
                case Hover:
                    answer = HandleHover(event);
                    break;
                case PressedOutside:
                    answer = HandlePressedOutside(event);
                    break;
                case PressedOn:
                    answer = HandlePressed(event);
                    break;
                default:
                    break;
            }
        }
        m_sounds.Play(answer, this->State(), false);
        return answer;
    }

    virtual QFUIMessage* HandleIdle(const QFPointerEvent& event)
    {
        if (HitTest(event) && !(event.edges & QFUIPointer::LeftHeld)) this->SetState(Hover);
        return nullptr;
    }
    virtual QFUIMessage* HandleHover(const QFPointerEvent& event)
    {
        if (!HitTest(event)) {
            this->SetState(Idle);
            return nullptr;
        }
        if (event.edges & QFUIPointer::LeftHeld) {
            this->SetState(PressedOn);
            if (event.owner) event.owner->SetCapture(this);
            return nullptr;
        }
        return Report(QFUIMessageCode::PointerOver);
    }
    virtual QFUIMessage* HandlePressed(const QFPointerEvent& event)
    {
        if (!HitTest(event)) {
            this->SetState(PressedOutside);
            return nullptr;
        }
        if (!(event.edges & kRelease)) return nullptr;
        ReleaseCapture(event);
        this->SetState(Hover);
        return Report(QFUIMessageCode::Activated);
    }
    // A release off the button, single or double, cancels the press and frees the pointer.
    virtual QFUIMessage* HandlePressedOutside(const QFPointerEvent& event)
    {
        if (HitTest(event)) {
            this->SetState(PressedOn);
        } else if (event.edges & kRelease) {
            ReleaseCapture(event);
            this->SetState(Idle);
        }
        return nullptr;
    }
    // So that the manager can show the tooltip of a button drawn disabled.
    virtual QFUIMessage* HandleDisabled(const QFPointerEvent& event)
    {
        return HitTest(event) ? Report(QFUIMessageCode::PointerOverDisabled) : nullptr;
    }

    // The keyboard's look wins when it is the larger.
    int32_t GetState() override
    {
        if (!this->IsVisible()) return LookDisabled;
        switch (std::max(this->State(), m_keyLook)) {
            case Idle:
                return LookNormal;
            case Hover:
                return m_hoverMuted ? LookNormal : LookLit;
            case PressedOutside:
                return LookLit;
            case PressedOn:
                return LookPressed;
            default:
                return QFUIRenderer::NoState;
        }
    }

    QFUIMessage* Activate() override
    {
        if (!this->IsVisible()) return nullptr;
        QFUIMessage* answer = Report(QFUIMessageCode::Activated);
        m_sounds.Play(answer, this->State(), false);
        return answer;
    }
    QFControl* GetControl() override { return this; }
    // Only option 1 mutes the hover look.
    void SetOption(uint8_t flag) override { m_hoverMuted = flag == 1; }
    bool HitTest(const QFPointerEvent& event) override
    {
        return KTMenuHitsPicture(*this, this->m_renderer, event.position);
    }
    bool IsDisabled() override { return this->State() == Idle; }
    // Gaining the focus sounds as the pointer coming over the button; losing it re-arms the
    // sound.
    QFUIMessage* SetFocused(uint8_t flag) override
    {
        m_keyLook = flag ? KeyFocused : KeyNone;
        if (!this->IsVisible()) return nullptr;
        if (!flag) {
            m_sounds.Play(nullptr, m_keyLook, false);
            return nullptr;
        }
        QFUIMessage* answer = Report(QFUIMessageCode::PointerOver);
        m_sounds.Play(answer, m_keyLook, false);
        return answer;
    }
    QFUIMessage* SetHighlight(uint8_t flag) override
    {
        m_keyLook = flag ? KeyPressed : KeyNone;
        return nullptr;
    }

    int32_t KeyLookValue() const { return m_keyLook; }
    bool HoverMuted() const { return m_hoverMuted; }

protected:
    static constexpr uint16_t kRelease = QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick;

    QFUIMessage* Report(QFUIMessageCode code)
    {
        this->m_message = QFUIMessage{code, static_cast<QFControl*>(this), 0, nullptr};
        return &this->m_message;
    }
    void ReleaseCapture(const QFPointerEvent& event)
    {
        if (event.owner) event.owner->SetCapture(nullptr);
    }

    KTWidgetSoundMap m_sounds{MenuSoundBank::Buttons};
    int32_t m_keyLook = KeyNone;
    bool m_hoverMuted = false;
};
