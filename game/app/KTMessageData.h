#pragma once
// An element command (category 2) about one world element, or none.

#include "game/app/KTCodes.h"
#include "game/app/KTMessage.h"

class KTElement;

class KTMessageData : public KTMessage {
public:
    KTMessageData(ElementCommand code, KTElement* element, int32_t value = 0, void* second = nullptr)
        : KTMessage(MessageCategory::ElementCommand, value), code(code), element(element), second(second)
    {
    }

    ElementCommand code;
    KTElement* element;
    void* second;
};
