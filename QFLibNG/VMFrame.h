#pragma once
// One active script function call.

#include <cstdint>

#include "QFLibNG/VMArray.h"

struct VMFrame {
    VMArray parameters;        // the argument bytes, in push order
    uint32_t returnSlot = 0;   // what the last callee returned into this frame
    int32_t returnIndex = -1;  // quad to go on at when popped; -1 returns to the host
    VMArray volatileBlock;     // locals
    VMArray temporaryBlock;    // temporaries
};
