#pragma once
// A member variable of a script class: its type, name and offset in the member block.

#include <cstdint>
#include <string>

#include "QFLibNG/SCType.h"

struct SCMember {
    SCType type;
    std::string name;
    uint32_t offset = 0;
};
