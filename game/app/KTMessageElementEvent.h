#pragma once
// GameCommand::ElementEvent with two objects (character cards, portraits); the message owns neither.

#include "game/app/KTMessageCode.h"

class KTMessageElementEvent : public KTMessageCode {
public:
    static constexpr GameCommand Code = GameCommand::ElementEvent;

    KTMessageElementEvent(void* first, void* second, int32_t value)
        : KTMessageCode(Code, value), first(first), second(second)
    {
    }

    void* first;
    void* second;
};
