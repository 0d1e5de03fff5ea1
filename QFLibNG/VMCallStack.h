#pragma once
// The frames of the running calls and the parameters gathered for the next one. Popped frames
// keep their storage for the next push, so calls do not allocate once warm.

#include <cstddef>
#include <vector>

#include "QFLibNG/VMFrame.h"

struct VMCallStack {
    VMArray pending;
    std::vector<VMFrame> frames;  // frames[0 .. depth-1] are live; the last is the current one
    size_t depth = 0;

    VMFrame& Current() { return frames[depth - 1]; }

    VMFrame& Push(int32_t returnIndex, int32_t volatileSize)
    {
        if (depth == frames.size()) frames.emplace_back();
        VMFrame& f = frames[depth++];
        f.parameters.Swap(pending);
        pending.Clear();
        f.returnSlot = 0;
        f.returnIndex = returnIndex;
        f.volatileBlock.Resize(volatileSize, false);
        f.temporaryBlock.Clear();
        return f;
    }
    // The return index of the popped frame.
    int32_t Pop()
    {
        VMFrame& f = frames[--depth];
        return f.returnIndex;
    }
};
