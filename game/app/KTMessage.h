#pragma once
// A message of the bus: built on the sender's stack, passed by reference, kept by nobody after
// the dispatch returns. The category says which of the derived kinds it is.

#include <cstdint>

#include "game/app/KTCodes.h"

class KTMessage {
public:
    KTMessage(MessageCategory kind, int32_t number) : category(kind), value(number) {}
    virtual ~KTMessage() = default;

    MessageCategory category;
    int32_t value;
};
