#pragma once
// The developer console as the running mission reaches it: lines printed on its overlay, the
// mission's world handed to it when the frame loop starts, the code entry's keys and its end
// with the mission.

#include "game/app/KTConsoleServices.h"

class KTCheatConsoleServices : public KTConsoleServices {
public:
    void PrintConsoleMarkup(const std::string& line) override;
    void GiveConsoleWorld() override;
    bool CheatConsoleKey(uint16_t key) override;
    void DeleteConsole() override;
};
