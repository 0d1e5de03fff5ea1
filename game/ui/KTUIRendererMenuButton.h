#pragma once
// The menus' text buttons: the button's state picture, then its text centred in the enabled
// font, or in the disabled font for state 0 (a control made inactive is drawn in state 0).

#include <cstdint>

#include "QFLibNG/QFUIRenderer.h"

class KTMenuManager;
class QFFont;

class KTUIRendererMenuButton : public QFUIRendererButton {
public:
    static constexpr const char* kEnabledFont = "MenuButtonEnabled";
    static constexpr const char* kDisabledFont = "MenuButtonDisabled";

    KTUIRendererMenuButton() = default;
    ~KTUIRendererMenuButton() override;

    // The manager's fonts (not owned); nothing with a null manager.
    void LoadFonts(KTMenuManager* manager);
    // Fonts of the page's choosing in place of the menu button fonts (not owned).
    void SetFonts(QFFont* enabled, QFFont* disabled)
    {
        m_enabledFont = enabled;
        m_disabledFont = disabled;
    }
    // False when the button picture could not be drawn; without the state's font only the
    // picture is drawn.
    bool Draw(int32_t state);

    QFFont* EnabledFont() const { return m_enabledFont; }
    QFFont* DisabledFont() const { return m_disabledFont; }

protected:
    QFFont* m_enabledFont = nullptr;
    QFFont* m_disabledFont = nullptr;
};
