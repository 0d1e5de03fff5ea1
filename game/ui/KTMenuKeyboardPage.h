#pragma once
// A menu page that the keyboard can run: the arrows, Return and shortcut keys through a focus
// manager of its own, over the records its controls give. Nearly every page derives from it.

#include <cstdint>

#include "game/ui/KTFocusManager.h"
#include "game/ui/KTMenuPage.h"

class KTMenuKeyboardPage : public KTMenuPage {
public:
    // Layout 1: the items form a row; 0: a column.
    KTMenuKeyboardPage(int32_t id, KTMenuManager* manager, uint8_t layout, uint8_t saveScreen);
    KTMenuKeyboardPage(int32_t id, KTMenuManager* manager, int32_t picture, uint8_t layout,
                       uint8_t copyScreen);
    ~KTMenuKeyboardPage() override = default;

    // Nothing, not even the keys, while the page is hidden or disabled (a page list above it
    // runs).
    QFUIMessage* HandleInput(const QFPointerEvent& event) override;
    // A full redraw also takes the keyboard focus away.
    void Invalidate() override;

    KTFocusManager& GetFocusManager() { return m_focus; }

private:
    KTFocusManager m_focus;
};
