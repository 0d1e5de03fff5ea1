#pragma once
// What the interface root asks of a character portrait (the controls its layout names "Slot"):
// the character bound to it, by element id, and the pieces the running mission reaches
// through it. The portrait control implements it.

#include <cstdint>

class KTPortraitSlot {
public:
    virtual ~KTPortraitSlot() = default;
    virtual bool IsBound() const = 0;
    // -1 when none is bound.
    virtual int32_t BoundActor() const = 0;
    virtual void Unbind() = 0;
    // The inventory strip marks the object as its selected item; -1 clears the mark.
    virtual void SelectItem(int32_t object) = 0;
    // While set, the portrait shows its car button in place of the inventory strip.
    virtual void SetCarFlag(uint8_t value) = 0;
};
