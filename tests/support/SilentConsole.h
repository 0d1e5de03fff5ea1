#pragma once
// A developer console for the tests of its callers: it prints nothing and ends the code entry at
// the first key. Doubles that watch some calls derive from it and replace only those.

#include <cstdint>
#include <string>

#include "game/app/KTConsoleServices.h"

namespace testsupport {

class SilentConsole : public KTConsoleServices {
public:
    void PrintConsoleMarkup(const std::string&) override {}
    void GiveConsoleWorld() override {}
    bool CheatConsoleKey(uint16_t) override { return false; }
    void DeleteConsole() override {}
};

}  // namespace testsupport
