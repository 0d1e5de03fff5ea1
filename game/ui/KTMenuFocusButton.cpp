/*
 * Runs a six-state machine for on/off boxes. HandlePointer picks the handler by state; the handler
 * changes state, value and pointer capture and answers with a record, whose sound is then played.
 * Keyboard use comes in through Activate, SetFocused with a uint8_t and SetHighlight, bypassing
 * those handlers. The radio variant lets the base class act first, then corrects the result and
 * turns off the rest of its ring. Records live in members, so a caller must read one before the
 * next report overwrites it.
 */
#include "game/ui/KTMenuFocusButton.h"

#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTMenuPushHandling.h"
#include "game/ui/KTMenuToggleLook.h"

namespace {

bool Held(const QFPointerEvent& event) { return (event.edges & QFUIPointer::LeftHeld) != 0; }

bool HasCode(const QFUIMessage* chain, QFUIMessageCode code)
{
    for (; chain; chain = chain->next)
        if (chain->code == code) return true;
    return false;
}

}  // namespace

KTMenuFocusButton::KTMenuFocusButton()
{
    m_sounds.Map(QFUIMessageCode::PointerOver, MenuSound::PointerOver);
    m_sounds.Map(QFUIMessageCode::Activated, MenuSound::Activate);
    // Idle and off, to agree with m_on starting false.
    SetState(OffIdle);
}

KTMenuFocusButton::~KTMenuFocusButton() = default;

bool KTMenuFocusButton::Released(const QFPointerEvent& event)
{
    return (event.edges & (QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick)) != 0;
}

QFUIMessage* KTMenuFocusButton::Report(QFUIMessageCode code)
{
    m_message = QFUIMessage{code, static_cast<QFControl*>(this), 0, nullptr};
    return &m_message;
}

void KTMenuFocusButton::ReleaseCapture(const QFPointerEvent& event)
{
    if (event.owner) event.owner->SetCapture(nullptr);
}

QFUIMessage* KTMenuFocusButton::HandlePointer(const QFPointerEvent& event)
{
    QFUIMessage* answer = nullptr;
    switch (State()) {
        case OffIdle:
            answer = HandleOffIdle(event);
            break;
        case OffHover:
            answer = HandleOffHover(event);
            break;
        case OffPressed:
            answer = HandleOffPressed(event);
            break;
        case OnIdle:
            answer = HandleOnIdle(event);
            break;
        case OnHover:
            answer = HandleOnHover(event);
            break;
        case OnPressed:
            answer = HandleOnPressed(event);
            break;
        default:
            break;
    }
    // The state is read after the handler ran, so a click that turns the box on passes 9, not 7.
    m_sounds.Play(answer, State(), false);
    return answer;
}

QFUIMessage* KTMenuFocusButton::HandleOffIdle(const QFPointerEvent& event)
{
    // A pointer arriving with the button already down is ignored, so a press begun elsewhere
    // cannot slide onto the box and click it.
    if (!HitTest(event) || !IsVisible() || Held(event)) return nullptr;
    SetState(OffHover);
    return Report(QFUIMessageCode::PointerOver);
}

QFUIMessage* KTMenuFocusButton::HandleOffHover(const QFPointerEvent& event)
{
    if (HitTest(event)) {
        if (Held(event)) {
            SetState(OffPressed);
            // With the capture the box also gets the events outside it until the button is let go.
            if (event.owner) event.owner->SetCapture(this);
        }
    } else if (!Held(event)) {
        // Leaving with the button held keeps the hover state, so that returning still held presses
        // the box again; only with the button up does it go idle.
        SetState(OffIdle);
        m_on = false;
        if (Released(event)) ReleaseCapture(event);
    }
    return nullptr;
}

QFUIMessage* KTMenuFocusButton::HandleOffPressed(const QFPointerEvent& event)
{
    if (HitTest(event)) {
        if (!Released(event)) return nullptr;
        // The click ends in the idle state although the pointer is still over the box; the next
        // event there with the button up moves it to hover and reports PointerOver.
        SetState(OnIdle);
        m_on = true;
        ReleaseCapture(event);
        return Report(QFUIMessageCode::Activated);
    }
    // Sliding off while held only cancels the press: the state drops to hover and the capture is
    // kept.
    if (Held(event)) {
        SetState(OffHover);
        m_on = false;
    }
    return nullptr;
}

QFUIMessage* KTMenuFocusButton::HandleOnIdle(const QFPointerEvent& event)
{
    if (!HitTest(event) || !IsVisible() || Held(event)) return nullptr;
    SetState(OnHover);
    return Report(QFUIMessageCode::PointerOver);
}

QFUIMessage* KTMenuFocusButton::HandleOnHover(const QFPointerEvent& event)
{
    if (HitTest(event)) {
        if (Held(event)) {
            SetState(OnPressed);
            if (event.owner) event.owner->SetCapture(this);
        }
    } else if (!Held(event)) {
        SetState(OnIdle);
        m_on = true;
        if (Released(event)) ReleaseCapture(event);
    }
    return nullptr;
}

QFUIMessage* KTMenuFocusButton::HandleOnPressed(const QFPointerEvent& event)
{
    if (!HitTest(event)) {
        if (Held(event)) SetState(OnHover);
        return nullptr;
    }
    if (!Released(event)) return nullptr;
    const bool doubleClick = (event.edges & QFUIPointer::LeftDoubleClick) != 0;
    // A single click turns the box off, while a double click leaves it on.
    m_on = doubleClick;
    SetState(doubleClick ? OnIdle : OffIdle);
    ReleaseCapture(event);
    QFUIMessage* answer = Report(QFUIMessageCode::ActivatedAgain);
    if (doubleClick) {
        // A second member is needed because m_message already holds the ActivatedAgain record that
        // this one is chained to.
        m_doubleClick = QFUIMessage{QFUIMessageCode::DoubleClick, static_cast<QFControl*>(this), 0, nullptr};
        answer->next = &m_doubleClick;
    }
    return answer;
}

void KTMenuFocusButton::SetPressed(bool) { SetState(m_on ? OnHover : OffHover); }

// This bool overload sets the value and the uint8_t one the keyboard focus, so the argument's type
// decides which is called.
void KTMenuFocusButton::SetFocused(bool on)
{
    // Setting the value it already has does nothing. Otherwise hover maps to hover and idle to
    // idle: turning on takes 5 to 8 and 6 to 9.
    if (on && !m_on) {
        m_on = true;
        if (State() == OffHover) SetState(OnHover);
        if (State() == OffIdle) SetState(OnIdle);
    } else if (!on && m_on) {
        m_on = false;
        m_message.code = QFUIMessageCode::PointerOver;
        if (State() == OnHover) SetState(OffHover);
        if (State() == OnIdle) SetState(OffIdle);
    }
}

int32_t KTMenuFocusButton::GetState()
{
    // Held beats focused, and both beat the pointer's look: with both flags set the look is 3.
    if (m_keyPressed) return kHeldLook;
    if (m_keyFocused) return kFocusedLook;
    return KTToggleLook(State(), IsVisible(), IsEnabled(), IsActive());
}

bool KTMenuFocusButton::SetTextAndPicture(KTMenuManager* manager, const std::u16string& text,
                                          const QFGeoPoint2D& position, int32_t resource)
{
    if (!CreateWithResource(text, QFGeoBoundingBox2D(position), 0, resource)) return false;
    m_renderer.LoadFonts(manager);
    return true;
}

QFUIMessage* KTMenuFocusButton::Activate()
{
    if (!IsVisible()) return nullptr;
    // Only idle and on counts as on here; from the other states, hover included, the box ends idle
    // and on and reports Activated.
    if (State() == OnIdle) {
        m_on = false;
        SetState(OffIdle);
        return Report(QFUIMessageCode::ActivatedAgain);
    }
    m_on = true;
    SetState(OnIdle);
    return Report(QFUIMessageCode::Activated);
}

bool KTMenuFocusButton::HitTest(const QFPointerEvent& event)
{
    return KTMenuHitsPicture(*this, m_renderer, event.position);
}

QFUIMessage* KTMenuFocusButton::SetFocused(uint8_t flag)
{
    // The flag is stored even for a hidden box; only the report needs it visible.
    m_keyFocused = flag != 0;
    if (!IsVisible() || !flag) return nullptr;
    return Report(QFUIMessageCode::ActivatedAgain);
}

QFUIMessage* KTMenuFocusButton::SetHighlight(uint8_t flag)
{
    if (IsVisible()) m_keyPressed = flag != 0;
    return nullptr;
}

KTMenuFocusButtonEx::~KTMenuFocusButtonEx() = default;

void KTMenuFocusButtonEx::DeselectGroup(const KTMenuFocusButtonEx* keep)
{
    // In a ring A, B, C, a walk from B that keeps A visits B and C and stops at A. The check
    // against the start ends a ring that does not contain the kept button.
    for (KTMenuFocusButtonEx* member = this; member && member != keep;) {
        if (member->State() == OnIdle) {
            member->SetState(OffIdle);
            member->m_on = false;
        }
        member = member->m_link;
        if (member == this) break;
    }
}

void KTMenuFocusButtonEx::DeselectOthers()
{
    // Starting at the next button with this one as the kept one spares the button just turned on.
    if (m_link) m_link->DeselectGroup(this);
}

QFUIMessage* KTMenuFocusButtonEx::HandlePointer(const QFPointerEvent& event)
{
    QFUIMessage* answer = KTMenuFocusButton::HandlePointer(event);
    // The code is checked as well as the state, since a click on a button already on also ends
    // idle and on, but reports ActivatedAgain.
    if (State() == OnIdle && HasCode(answer, QFUIMessageCode::Activated)) DeselectOthers();
    return answer;
}

QFUIMessage* KTMenuFocusButtonEx::HandleOnPressed(const QFPointerEvent& event)
{
    QFUIMessage* answer = KTMenuFocusButton::HandleOnPressed(event);
    // The base handler has just turned the button off on a single click; putting it back keeps one
    // member of the group on. After a double click it is on already.
    if (State() == OffIdle) {
        SetState(OnIdle);
        m_on = true;
    }
    return answer;
}

QFUIMessage* KTMenuFocusButtonEx::Activate()
{
    // Past this check the base class can only take its turning-on branch, so activating a button
    // that is on gives no record.
    if (!IsVisible() || State() != OffIdle) return nullptr;
    QFUIMessage* answer = KTMenuFocusButton::Activate();
    DeselectOthers();
    return answer;
}
