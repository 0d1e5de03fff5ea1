#pragma once
// The menus' push button: a picture with its caption drawn over it in the menu button fonts
// (the disabled one for a hidden button), the button of every page, popup and message box.

#include <cstdint>
#include <string>

#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTMenuPushButtonLayer.h"
#include "game/ui/KTUIRendererMenuButton.h"

class KTMenuManager;

class KTMenuTextButton : public KTMenuPushButtonLayer<QFRenderedControl<KTUIRendererMenuButton>> {
public:
    KTMenuTextButton() = default;
    ~KTMenuTextButton() override;

    using KTMenuPushButtonLayer::SetText;

    void Update() override { m_renderer.Draw(GetState()); }
    // Creates the button with id 0, the text as name and caption and the resource picture's
    // size at (0, 0), and takes its fonts from the manager; the page places it.
    bool SetText(KTMenuManager* manager, const std::u16string& text, int32_t resource);
};
