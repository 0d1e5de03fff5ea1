#pragma once
// What the message bus asks of the mission world: its player characters, whether one is ready
// to be selected, and its selection. The world registers itself for the length of a mission;
// outside a mission there is none.

#include <cstdint>

class KTElement;

class KTMessengerWorld {
public:
    virtual ~KTMessengerWorld() = default;

    // The player characters in mission order.
    virtual uint32_t GetPCCount() = 0;
    virtual KTElement* GetPC(uint32_t index) = 0;
    // Alive and in its normal state.
    virtual bool IsPCReady(KTElement* element) = 0;
    // The selection list, searched from the front.
    virtual bool IsSelected(KTElement* element) = 0;
    virtual uint32_t GetSelectionCount() = 0;

    static KTMessengerWorld* Get();
    static void Set(KTMessengerWorld* world);  // nullptr when the mission ends
};
