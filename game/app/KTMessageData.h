#pragma once
// An element command (category 2) about one world element, or none.

#include "game/app/KTMessage.h"

class KTElement;

class KTMessageData : public KTMessage {
public:
    KTMessageData(int32_t code, KTElement* element, int32_t value = 0, void* second = nullptr)
        : KTMessage(ElementCommand, value), code(code), element(element), second(second)
    {
    }

    int32_t code;
    KTElement* element;
    void* second;
};
