#pragma once
// A control that takes the keys itself while it holds the keyboard focus (lists, edit fields).
// Its focus manager becomes its owner when the target is added to it.

#include <cstdint>

#include "QFLibNG/QFUIMessage.h"

class KTFocusManager;
class QFControl;

class KTFocusTarget {
public:
    KTFocusTarget() = default;
    virtual ~KTFocusTarget() = default;
    KTFocusTarget(const KTFocusTarget&) = delete;
    KTFocusTarget& operator=(const KTFocusTarget&) = delete;

    virtual QFControl* GetControl() = 0;
    virtual QFUIMessage* SetFocused(uint8_t flag) = 0;

    // Null until a manager adds the target. While the manager handles keys, the target reaches
    // the interface through it (KTFocusManager::GetUIRoot).
    KTFocusManager* GetOwner() const { return m_owner; }
    void SetOwner(KTFocusManager* owner) { m_owner = owner; }

private:
    KTFocusManager* m_owner = nullptr;
};
