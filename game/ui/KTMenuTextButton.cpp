/*
 * Creates the button through CreateWithResource first and only then loads its fonts from the
 * manager.
 */
#include "game/ui/KTMenuTextButton.h"

KTMenuTextButton::~KTMenuTextButton() = default;

bool KTMenuTextButton::SetText(KTMenuManager* manager, const std::u16string& text, int32_t resource)
{
    CreateWithResource(text, QFGeoBoundingBox2D(0, 0), 0, resource);
    m_renderer.LoadFonts(manager);
    return true;
}
