#pragma once
// A control that the keyboard can focus and activate. The focus manager holds no control and no
// record of its own: it combines the chains that these operations hand back.

#include <cstdint>

#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIMessage.h"

class QFControl;

class KTFocusItem {
public:
    KTFocusItem() = default;
    virtual ~KTFocusItem() = default;
    KTFocusItem(const KTFocusItem&) = delete;
    KTFocusItem& operator=(const KTFocusItem&) = delete;

    // What a click would do, and the report of it (the controls report Activated).
    virtual QFUIMessage* Activate() = 0;
    virtual QFControl* GetControl() = 0;
    // The hover mute: while set, the pointer resting on the item does not light it, so that an
    // item the keys left does not look focused.
    virtual void SetOption(uint8_t flag) = 0;
    // Whether the event's pointer position is on the item.
    virtual bool HitTest(const QFPointerEvent& event) = 0;
    virtual bool IsDisabled() = 0;
    // The keyboard-focus look.
    virtual QFUIMessage* SetFocused(uint8_t flag) = 0;
    // The pressed look, shown while Return or a shortcut key is held on the item.
    virtual QFUIMessage* SetHighlight(uint8_t flag) = 0;
};
