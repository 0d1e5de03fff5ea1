/*
 * Tracks the pointer over one slider step and picks the step's picture from its visibility,
 * pointer state and selection. HandlePointer moves the state, and a click that ends a press calls
 * Select, which follows the links to clear the other steps. Answers point to the step's own
 * record, so the next report overwrites the last.
 */
#include "game/ui/KTMenuSoundStep.h"

#include "QFLibNG/QFUIPointer.h"

KTMenuSoundStep::~KTMenuSoundStep() = default;

QFUIMessage* KTMenuSoundStep::Report(QFUIMessageCode code)
{
    m_message = QFUIMessage{code, static_cast<QFControl*>(this), 0, nullptr};
    return &m_message;
}

QFUIMessage* KTMenuSoundStep::HandlePointer(const QFPointerEvent& event)
{
    if (!IsVisible()) return nullptr;
    const bool inside = m_box.ContainsHalfOpen(event.position);
    const bool held = (event.edges & QFUIPointer::LeftHeld) != 0;
    // A quick second click releases as a double click alone: it ends a press all the same.
    const bool clicked = (event.edges & (QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick)) != 0;
    switch (State()) {
        case Idle:
            if (!inside) return nullptr;
            // A button already held on arrival counts as a press, so dragging along the slider and
            // releasing selects the step under the pointer. PointerOver is answered on this entry
            // alone, not while the pointer rests.
            SetState(held ? Held : Over);
            return Report(QFUIMessageCode::PointerOver);
        case Over:
            if (!inside)
                SetState(Idle);
            else if (held)
                SetState(Held);
            return nullptr;
        case Held:
            if (!inside) {
                // Leaving drops the press; coming back with the button still held starts a new one
                // through Idle.
                SetState(Idle);
            } else if (clicked) {
                SetState(Over);
                Select(true);
                return Report(QFUIMessageCode::Activated);
            }
            return nullptr;
        case Released:
            if (inside)
                SetState(Held);
            else if (clicked)
                SetState(Idle);
            return nullptr;
        default:
            return nullptr;
    }
}

void KTMenuSoundStep::Select(bool selected)
{
    m_selected = selected ? 1 : 0;
    if (!selected) return;
    // The walk ends at a null link or on returning here, so a step without a link clears nothing
    // else.
    for (KTMenuSoundStep* other = m_link; other && other != this; other = other->m_link)
        other->m_selected = 0;
}

int32_t KTMenuSoundStep::GetState()
{
    if (!IsVisible()) return 0;
    int32_t picture = 1;
    if (State() == Over || State() == Released) picture = 2;
    if (State() == Held) picture = 3;
    // Selection is looked at before activity, so a selected idle step still shows picture 4 when
    // the control is inactive; pressed, it shows 6.
    if (m_selected) return picture + kSelectedOffset;
    if (picture == 1 && !IsActive()) return QFUIRenderer::NoState;
    return picture;
}
