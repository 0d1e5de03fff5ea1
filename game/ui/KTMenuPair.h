#pragma once
// A page's result, or the running mission's end code with its argument: a code and a pointer
// that the code gives a meaning to.

#include <cstdint>

struct KTMenuPair {
    int32_t code = 0;
    void* data = nullptr;

    void Clear()
    {
        code = 0;
        data = nullptr;
    }
};
