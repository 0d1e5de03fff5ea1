/*
 * Puts keyboard control behind a page's normal input: the controls handle the event first, and the
 * focus manager then gets their message chain together with the event.
 */
#include "game/ui/KTMenuKeyboardPage.h"

#include "game/ui/KTMenuManager.h"

KTMenuKeyboardPage::KTMenuKeyboardPage(int32_t id, KTMenuManager* manager, uint8_t layout, uint8_t saveScreen)
    : KTMenuPage(id, manager, saveScreen), m_focus(layout)
{
}

KTMenuKeyboardPage::KTMenuKeyboardPage(int32_t id, KTMenuManager* manager, int32_t picture, uint8_t layout,
                                       uint8_t copyScreen)
    : KTMenuPage(id, manager, picture, copyScreen), m_focus(layout)
{
}

QFUIMessage* KTMenuKeyboardPage::HandleInput(const QFPointerEvent& event)
{
    if (!IsVisible() || !IsEnabled()) return nullptr;
    QFUIMessage* chain = QFWidget::HandleInput(event);
    return m_focus.HandleKeys(chain, event, GetManager()->GetUIRoot());
}

void KTMenuKeyboardPage::Invalidate()
{
    // Focus is dropped here, so calling this for a mere repaint also loses the player's place.
    m_focus.ResetFocus();
    QFWidget::Invalidate();
}
