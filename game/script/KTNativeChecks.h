#pragma once
// What every native shares when it checks its arguments. A failed check is a warning of the
// error reporter from "KTScript" at the line of the check; the native then changes nothing and
// gives its failure value. Handles are resolved by the script host (KTScript); these helpers
// add the warning to the lookups that natives make again and again.

#include <cstdint>

#include "game/level/KTScriptHandle.h"

class KTWorldElement;

namespace KTScriptNatives {

// The warning of a failed check; never fatal.
void Warn(int32_t line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The registered element a handle names. For none, a handle of another kind or an element the
// registry does not hold, the text is reported and null given.
KTWorldElement* CheckedElement(uint32_t handle, int32_t line, const char* text);

// The handle of entry index of a table of count entries of that kind. -1 is none and gives
// none without a word; any other index outside the table reports the text and gives none.
uint32_t TableHandle(KTScriptHandle::Kind kind, int32_t index, uint32_t count, int32_t line,
                     const char* text);

}  // namespace KTScriptNatives
