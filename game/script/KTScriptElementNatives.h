#pragma once
// The natives that test what an element is.

#include <cstdint>

namespace KTScriptElementNatives {

// Slot 69: a registered player character. None is false without a word; a handle the
// registry does not hold is reported.
bool IsActorPC(uint32_t actor);

}  // namespace KTScriptElementNatives
