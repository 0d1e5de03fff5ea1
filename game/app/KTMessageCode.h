#pragma once
// A game command (category 0).

#include "game/app/KTMessage.h"

class KTMessageCode : public KTMessage {
public:
    explicit KTMessageCode(int32_t code, int32_t value = 0) : KTMessage(GameCommand, value), code(code) {}

    int32_t code;
};
