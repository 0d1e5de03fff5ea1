#pragma once
// What a native entry gets: the machine's native argument buffer and its top.

#include <cstdint>
#include <cstring>

struct VMNativeStack {
    static constexpr int32_t kBytes = 48;  // 12 arguments

    uint8_t* buffer = nullptr;
    int32_t top = 0;

    // Takes the last count arguments off the buffer into args, first argument first, and
    // lowers the top; false, with nothing taken, when fewer were pushed.
    bool PopArguments(uint32_t* args, int32_t count)
    {
        if (count < 0 || top < 4 * count || top > kBytes) return false;
        top -= 4 * count;
        std::memcpy(args, buffer + top, static_cast<size_t>(4 * count));
        return true;
    }
};

using VMNativeFunction = uint32_t (*)(VMNativeStack* stack);
