/*
 * Passes picture changes to the renderer; SetPicture then copies the renderer's box, while
 * ResetPicture leaves the control's box alone.
 */
#include "game/ui/KTMenuStateWidget.h"

KTMenuStateWidgetBase::~KTMenuStateWidgetBase() = default;
KTMenuStateWidget::~KTMenuStateWidget() = default;
KTMenuPicture::~KTMenuPicture() = default;

void KTMenuStateWidget::SetPicture(int32_t surface)
{
    m_renderer.SetPicture(surface);
    m_box = m_renderer.Box();
}

void KTMenuStateWidget::ResetPicture() { m_renderer.ResetPicture(); }
