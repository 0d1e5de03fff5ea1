#pragma once
// An element command (category 2) about one world element, or none.

#include "game/app/KTCodes.h"
#include "game/app/KTMessage.h"

class KTElement;

class KTMessageData : public KTMessage {
public:
    KTMessageData(ElementCommand command, KTElement* about, int32_t number = 0, void* word = nullptr)
        : KTMessage(MessageCategory::ElementCommand, number), code(command), element(about), second(word)
    {
    }

    ElementCommand code;
    KTElement* element;
    void* second;
};
