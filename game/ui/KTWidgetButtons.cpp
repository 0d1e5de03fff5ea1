/*
 * Turns pointer events and hot keys into interaction states for push buttons and toggles, and
 * sends the messages attached to them. An event enters through HandlePointer, which settles the
 * state and, when there is something to report, calls one of the virtual On handlers. The message
 * layer overrides some of these to dispatch a message first, then passes on to the base handler,
 * which fills the control's single answer record. The toggle machine borrows the push machine's
 * hit test, hot key and hidden answer, but runs its own states beside a checked flag.
 */
#include "game/ui/KTWidgetButtons.h"

#include "game/app/KTMessenger.h"
#include "game/ui/KTMenuToggleLook.h"

namespace {

constexpr uint16_t kClickEdges = QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick;
constexpr uint16_t kRightEdges = QFUIPointer::RightClick | QFUIPointer::RightDoubleClick;

}  // namespace

// The push machine.

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::Answer(QFUIMessageCode code, int32_t value)
{
    // Each answer overwrites the same record, so the returned pointer shows only the latest one
    // and stays owned by the control. OnClick reads the previous code back from here, so an answer
    // can also affect the next click.
    this->m_message = QFUIMessage{code, this, value, nullptr};
    return &this->m_message;
}

template <class Rendered>
bool KTWidgetPushControl<Rendered>::HitTest(const QFGeoPoint2D& point)
{
    return KTMenuHitsPicture(*this, this->m_renderer, point);
}

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::HiddenAnswer(const QFPointerEvent& event)
{
    // The plain test, not the button renderer's: that one answers only for the picture drawn.
    const int32_t picture = this->m_renderer.QFUIRenderer::GetStateSurface(0);
    // The state is left alone while hidden. A picture number of 0 or below gives null even with
    // the pointer inside.
    if (this->HasTooltip() && HitTest(event.position) && picture > 0)
        return Answer(QFUIMessageCode::PointerOverDisabled);
    return nullptr;
}

template <class Rendered>
int32_t KTWidgetPushControl<Rendered>::HotKeyState(const QFPointerEvent& event) const
{
    // The key table is tested before it is used. Up lets both machines fall through to the hit
    // test.
    if (this->m_hotKey == 0 || !event.keys) return QFKeyState::Up;
    return event.keys->GetState(this->m_hotKey);
}

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::HandlePointer(const QFPointerEvent& event)
{
    if (!this->IsVisible()) return HiddenAnswer(event);
    const int32_t key = HotKeyState(event);
    // The hot key goes before the pointer, so a held key gives state 3 wherever the pointer is.
    if (key == QFKeyState::Down) {
        this->m_state = 3;
        return OnHold();
    }
    if (key == QFKeyState::Tapped || key == QFKeyState::DoubleTapped) {
        this->m_state = 2;
        return OnClick(event);
    }
    if (HitTest(event.position)) {
        // Held is tested before the click edges, so an event carrying both counts as a hold.
        if (event.edges & QFUIPointer::LeftHeld) {
            this->m_state = 3;
            return OnHold();
        }
        if (event.edges & kClickEdges) {
            this->m_state = 2;
            return OnClick(event);
        }
        if (event.edges & kRightEdges) {
            this->m_state = 1;
            return OnRightClick();
        }
        // In this machine only the hover depends on IsEnabled; a disabled control keeps the state
        // it had.
        if (!this->IsEnabled()) return nullptr;
        this->m_state = 1;
        return OnHover();
    }
    // Leaving is reported once: a button held in state 3 drops to 0 and answers PointerLeft when
    // the pointer moves off, and the next event outside finds 0 and gets null.
    if (this->m_state != 0) {
        this->m_state = 0;
        return OnLeave();
    }
    return nullptr;
}

template <class Rendered>
void KTWidgetPushControl<Rendered>::SetVisible(bool visible)
{
    // IsVisible has to be asked before the base call below changes it. Showing a control that is
    // already visible keeps its state, so a repeated call does not break off a hover or press.
    if (visible && !this->IsVisible()) this->m_state = 0;
    if (!visible) this->m_message.code = QFUIMessageCode::RightClicked;
    QFControl::SetVisible(visible);
}

template <class Rendered>
int32_t KTWidgetPushControl<Rendered>::GetState()
{
    if (!this->IsVisible()) return 0;
    int32_t look = QFUIRenderer::NoState;
    switch (this->m_state) {
        case 0:
            look = 1;
            break;
        case 1:
            look = 2;
            break;
        case 2:
        case 3:
            look = 3;
            break;
        default:
            break;
    }
    if (look == 1 && !this->IsActive()) return QFUIRenderer::NoState;
    return look;
}

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::OnLeave()
{
    return Answer(QFUIMessageCode::PointerLeft);
}

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::OnHover()
{
    return Answer(QFUIMessageCode::PointerOver);
}

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::OnClick(const QFPointerEvent& event)
{
    // The hot key decides first, as in the machine; an event that is neither keeps the code.
    QFUIMessageCode code = this->m_message.code;
    const int32_t key = HotKeyState(event);
    if (key == QFKeyState::Tapped)
        code = QFUIMessageCode::Activated;
    else if (key == QFKeyState::DoubleTapped)
        code = QFUIMessageCode::DoubleClick;
    else if (event.edges & QFUIPointer::LeftClick)
        code = QFUIMessageCode::Activated;
    else if (event.edges & QFUIPointer::LeftDoubleClick)
        code = QFUIMessageCode::DoubleClick;
    return Answer(code);
}

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::OnHold()
{
    return Answer(QFUIMessageCode::PointerOver);
}

template <class Rendered>
QFUIMessage* KTWidgetPushControl<Rendered>::OnRightClick()
{
    return Answer(QFUIMessageCode::RightClicked);
}

// The toggle machine.

template <class Push>
void KTWidgetToggleControl<Push>::Flip()
{
    // The flag changes first because the state is picked from its new value: 0 becomes 1 with
    // state 9, and 1 becomes 0 with state 6.
    m_checked = m_checked ? 0 : 1;
    this->m_state = m_checked ? 9 : 6;
}

template <class Push>
QFUIMessage* KTWidgetToggleControl<Push>::HandlePointer(const QFPointerEvent& event)
{
    if (!this->IsVisible()) return this->HiddenAnswer(event);
    const int32_t key = this->HotKeyState(event);
    if (key == QFKeyState::Down) {
        // The look of the state it will change to.
        this->m_state = m_checked ? 7 : 10;
        return OnHold();
    }
    // Either kind of tap flips the flag, unlike the mouse double click below, which leaves it
    // alone.
    if (key == QFKeyState::Tapped || key == QFKeyState::DoubleTapped) {
        Flip();
        return OnClick(event);
    }
    if (this->HitTest(event.position)) {
        if (event.edges & QFUIPointer::LeftHeld) {
            // The look of the present state, pressed.
            this->m_state = m_checked ? 10 : 7;
            return OnHold();
        }
        if (event.edges & QFUIPointer::LeftDoubleClick) return OnDoubleClick();
        if (event.edges & QFUIPointer::LeftClick) {
            Flip();
            return OnClick(event);
        }
        if (event.edges & kRightEdges) return OnRightClick();
        if (this->IsEnabled()) {
            this->m_state = m_checked ? 8 : 5;
            return OnHover();
        }
    }
    // Reached with the pointer off the picture or over a disabled toggle. The over and held looks
    // fall back to resting ones, and null is returned without a call to OnLeave.
    if (this->m_state == 5 || this->m_state == 7) this->m_state = 6;
    if (this->m_state == 8 || this->m_state == 10) this->m_state = 9;
    return nullptr;
}

template <class Push>
int32_t KTWidgetToggleControl<Push>::GetState()
{
    return KTToggleLook(this->m_state, this->IsVisible(), this->IsEnabled(), this->IsActive());
}

template <class Push>
void KTWidgetToggleControl<Push>::SetPressed(bool)
{
    // The argument is ignored: true and false both give 8 when checked and 5 when not.
    this->m_state = m_checked ? 8 : 5;
}

template <class Push>
void KTWidgetToggleControl<Push>::SetChecked(bool checked)
{
    if (checked && !m_checked) {
        m_checked = 1;
        if (this->m_state == 5) this->m_state = 8;
        if (this->m_state == 6) this->m_state = 9;
    } else if (!checked && m_checked) {
        m_checked = 0;
        // Replacing the last code makes the next click answer Activated rather than
        // ActivatedAgain.
        this->m_message.code = QFUIMessageCode::PointerOver;
        if (this->m_state == 8) this->m_state = 5;
        if (this->m_state == 9) this->m_state = 6;
    }
}

template <class Push>
QFUIMessage* KTWidgetToggleControl<Push>::OnLeave()
{
    return this->Answer(QFUIMessageCode::PointerLeft);
}

template <class Push>
QFUIMessage* KTWidgetToggleControl<Push>::OnHover()
{
    return this->Answer(QFUIMessageCode::PointerOver);
}

template <class Push>
QFUIMessage* KTWidgetToggleControl<Push>::OnClick(const QFPointerEvent&)
{
    // Read before Answer overwrites it. Two clicks with no other answer between them give
    // Activated, then ActivatedAgain; a hover in between writes PointerOver, so the second click
    // gives Activated too.
    const QFUIMessageCode last = this->m_message.code;
    const bool again = last == QFUIMessageCode::Activated || last == QFUIMessageCode::ActivatedAgain;
    return this->Answer(again ? QFUIMessageCode::ActivatedAgain : QFUIMessageCode::Activated, m_checked);
}

template <class Push>
QFUIMessage* KTWidgetToggleControl<Push>::OnHold()
{
    return this->Answer(QFUIMessageCode::PointerOver);
}

template <class Push>
QFUIMessage* KTWidgetToggleControl<Push>::OnRightClick()
{
    return this->Answer(QFUIMessageCode::RightClicked);
}

template <class Push>
QFUIMessage* KTWidgetToggleControl<Push>::OnDoubleClick()
{
    return this->Answer(QFUIMessageCode::ActivatedAgain, m_checked);
}

// The messages.

template <class Push>
void KTWidgetPushMessages<Push>::Send(KTMessage* message)
{
    if (message) KTMessenger::GetInstance()->Dispatch(*message);
}

template <class Toggle>
QFUIMessage* KTWidgetToggleMessages<Toggle>::OnClick(const QFPointerEvent& event)
{
    if (clickMessage) {
        // HandlePointer has already flipped the flag. Clicking an unchecked toggle makes m_checked
        // 1, so the message carries 0 while the record from the base handler carries 1.
        clickMessage->value = this->m_checked ? 0 : 1;
        KTMessenger::GetInstance()->Dispatch(*clickMessage);
    }
    return Toggle::OnClick(event);
}

template <class Toggle>
QFUIMessage* KTWidgetToggleMessages<Toggle>::OnRightClick()
{
    if (rightClickMessage) {
        // No flip precedes a right click, so the value describes the state the toggle already had.
        rightClickMessage->value = this->m_checked ? 0 : 1;
        KTMessenger::GetInstance()->Dispatch(*rightClickMessage);
    }
    return Toggle::OnRightClick();
}

template <class Toggle>
QFUIMessage* KTWidgetToggleMessages<Toggle>::OnDoubleClick()
{
    if (doubleClickMessage) {
        doubleClickMessage->value = this->m_checked;
        if (clickMessage) KTMessenger::GetInstance()->Dispatch(*clickMessage);
    }
    return Toggle::OnDoubleClick();
}

// The template bodies live in this source file, so other sources can link only against the
// combinations instantiated here. A new base for one of these templates needs its own line.
template class KTWidgetPushControl<KTMenuRenderedWidget>;
template class KTWidgetPushControl<KTMenuValueWidgetBase>;
template class KTWidgetToggleControl<KTWidgetButtonBase>;
template class KTWidgetToggleControl<KTWidgetActionButtonBase>;
template class KTWidgetPushMessages<KTWidgetButtonBase>;
template class KTWidgetPushMessages<KTWidgetActionButtonBase>;
template class KTWidgetToggleMessages<KTWidgetToggleBase>;
template class KTWidgetToggleMessages<KTWidgetActionToggleBase>;

KTWidgetButtonBase::~KTWidgetButtonBase() = default;
KTWidgetActionButtonBase::~KTWidgetActionButtonBase() = default;
KTWidgetToggleBase::~KTWidgetToggleBase() = default;
KTWidgetActionToggleBase::~KTWidgetActionToggleBase() = default;
// The message slots are raw pointers, so destroying a control does not delete its messages.
KTWidgetButton::~KTWidgetButton() = default;
KTWidgetActionButton::~KTWidgetActionButton() = default;
KTWidgetToggle::~KTWidgetToggle() = default;
KTWidgetActionToggle::~KTWidgetActionToggle() = default;
