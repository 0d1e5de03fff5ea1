#pragma once
// A function of a script class: its name (the key of a call by name), its first quad and the
// size of the locals the host makes ready when it calls the function.

#include <cstdint>
#include <string>

struct SCFunction {
    virtual ~SCFunction() = default;

    std::string name;
    uint32_t entry = 0;
    uint32_t reserved1 = 0, reserved2 = 0, reserved3 = 0;
    uint32_t frameSize = 0;
    uint32_t reserved4 = 0;
};
