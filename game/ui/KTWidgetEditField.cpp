#include "game/ui/KTWidgetEditField.h"

#include "game/ui/KTFocusManager.h"
#include "game/ui/KTMenuManager.h"

KTWidgetEditField::KTWidgetEditField()
{
    m_sounds.Map(QFUIMessageCode::PointerOver, MenuSound::PointerOver);
    m_sounds.Map(QFUIMessageCode::Activated, MenuSound::Activate);
}

KTWidgetEditField::~KTWidgetEditField() = default;

void KTWidgetEditField::Setup(const QFGeoPoint2D& position, KTMenuManager* manager)
{
    CreateWithResource(u"", QFGeoBoundingBox2D(position.x, position.y, position.x, position.y), 0, kResource);
    QFFont* enabled = manager ? manager->GetFont(kEnabledFont) : nullptr;
    QFFont* disabled = manager ? manager->GetFont(kDisabledFont) : nullptr;
    m_line.SetFonts(enabled, disabled);
    m_renderer.SetLineBuffer(&m_line);
    m_renderer.SetTextBox(QFGeoBoundingBox2D(kTextBox[0], kTextBox[1], kTextBox[2], kTextBox[3]));
    m_renderer.SetCaretOffset(QFGeoVector2D(kCaretOffset[0], kCaretOffset[1]));
}

QFUIMessage* KTWidgetEditField::HandlePointer(const QFPointerEvent& event)
{
    QFUIMessage* answer = QFWidgetInputField::HandlePointer(event);
    m_sounds.Play(answer, State(), false);
    if (!IsEditing() && GetOwner()) {
        GetOwner()->SetShortcutsEnabled(1);
        GetOwner()->SetNavigationEnabled(1);
    }
    return answer;
}

QFUIMessage* KTWidgetEditField::SetFocused(uint8_t flag)
{
    // Losing the focus (the arrows moving on, the page resetting its focus) must not start an
    // edit that would hold the pointer on a field the player has left.
    if (!flag) return nullptr;
    BeginEdit(GetOwner() ? GetOwner()->GetUIRoot() : nullptr);
    return nullptr;
}
