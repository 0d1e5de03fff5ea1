#pragma once
// The menus' edit field: the engine's input field with the edit fields' menu sounds (bank 42:
// the pointer over it, a validated Return) and a focus target, so that the page's keyboard focus
// arriving on it starts the edit at once. While it edits it holds the pointer capture and the
// page's focus manager stays idle; once the edit is over the manager's shortcuts and navigation
// come back on. The savegame list, the popup and the profile list hold these.

#include <cstdint>

#include "QFLibNG/QFUIRendererInputField.h"
#include "QFLibNG/QFWidgetInputField.h"
#include "game/ui/KTFocusTarget.h"
#include "game/ui/KTWidgetSoundMap.h"

class KTMenuManager;

class KTWidgetEditField : public QFWidgetInputField<QFUIRendererInputField>, public KTFocusTarget {
public:
    // The field's picture: its looks 0 to 4 and the caret as picture 5.
    static constexpr int32_t kResource = 277;
    static constexpr const char* kEnabledFont = "MenuOptionsEnabled";
    static constexpr const char* kDisabledFont = "MenuOptionsDisabled";
    // Relative to the field's top-left corner.
    static constexpr float kTextBox[4] = {10, 10, 403, 20};
    static constexpr float kCaretOffset[2] = {-1, -5};

    KTWidgetEditField();
    ~KTWidgetEditField() override;

    using QFWidgetInputField::SetFocused;

    // Made at the position in the resource's size, with the manager's two option fonts.
    void Setup(const QFGeoPoint2D& position, KTMenuManager* manager);

    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;

    QFControl* GetControl() override { return this; }
    // Gaining the focus starts the edit on the interface the owner serves.
    QFUIMessage* SetFocused(uint8_t flag) override;

private:
    KTWidgetSoundMap m_sounds{MenuSoundBank::EditFields};
};
