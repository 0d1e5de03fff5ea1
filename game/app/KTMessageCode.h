#pragma once
// A game command (category 0).

#include "game/app/KTCodes.h"
#include "game/app/KTMessage.h"

class KTMessageCode : public KTMessage {
public:
    explicit KTMessageCode(GameCommand code, int32_t value = 0)
        : KTMessage(MessageCategory::GameCommand, value), code(code)
    {
    }

    GameCommand code;
};
