#pragma once
// A message of the bus: built on the sender's stack, passed by reference, kept by nobody after
// the dispatch returns. The category says which of the derived kinds it is.

#include <cstdint>

class KTMessage {
public:
    enum Category : int32_t { GameCommand = 0, Pointer = 1, ElementCommand = 2 };

    KTMessage(int32_t category, int32_t value) : category(category), value(value) {}
    virtual ~KTMessage() = default;

    int32_t category;
    int32_t value;
};
