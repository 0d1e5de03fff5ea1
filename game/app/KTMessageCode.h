/*
 * Adds a command code to the base message and fixes the category that Dispatch switches on.
 */
#pragma once
// A game command (category 0).

#include "game/app/KTCodes.h"
#include "game/app/KTMessage.h"

class KTMessageCode : public KTMessage {
public:
    explicit KTMessageCode(GameCommand command, int32_t number = 0)
        : KTMessage(MessageCategory::GameCommand, number), code(command)
    {
    }

    GameCommand code;
};
