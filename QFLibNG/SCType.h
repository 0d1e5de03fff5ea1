#pragma once
// The type of a script member: a kind byte, and for native game types their name.

#include <cstdint>
#include <string>

struct SCType {
    enum Kind : uint8_t { Bool = 1, Int = 2, Float = 3, Void = 4, Class = 7 };
    static constexpr uint32_t kMaxTypeName = 31;

    uint8_t kind = 0;
    std::string typeName;  // only for Class, e.g. "Actor"

    std::string GetTypeName() const;
};
