#pragma once
// GameCommand::ElementEvent with two objects (character cards, portraits); the message owns neither.

#include "game/app/KTMessageCode.h"

class KTMessageElementEvent : public KTMessageCode {
public:
    static constexpr GameCommand Code = GameCommand::ElementEvent;

    KTMessageElementEvent(void* from, void* to, int32_t number)
        : KTMessageCode(Code, number), first(from), second(to)
    {
    }

    void* first;
    void* second;
};
